# The voice library: the rows of its category and bank lists (and, with the panel bases, its panel). Sources
# of the main editor's static library, relative to addons/maineditor/.
set(MAINEDITOR_VOICELIBRARY_SOURCES
  library/InWindowDrag.cpp
  library/InWindowDrag.h
  library/LibraryVoice.cpp
  library/LibraryVoice.h
  library/VoiceLibraryLists.cpp
  library/VoiceLibraryLists.h
  library/VoiceRecord.cpp
  library/VoiceRecord.h
  library/VoiceTransfer.cpp)
# The panel's header reaches the panel base's form through the base; the form is compiled by the rule of
# librarypanel.cmake.
set_source_files_properties(library/LibraryVoice.h library/LibraryVoice.cpp library/VoiceTransfer.cpp PROPERTIES
  SKIP_AUTOUIC ON)
