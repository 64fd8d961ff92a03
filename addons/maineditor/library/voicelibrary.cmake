# The voice library: the rows of its category and bank lists (and, with the panel bases, its panel). Sources
# of the main editor's static library, relative to addons/maineditor/.
set(MAINEDITOR_VOICELIBRARY_SOURCES
  library/VoiceLibraryLists.cpp
  library/VoiceLibraryLists.h)
