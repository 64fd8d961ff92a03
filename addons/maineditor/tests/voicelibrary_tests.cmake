# The tests of the voice library panel and its lists: sources of maineditor_tests, relative to
# addons/maineditor/tests/.
set(MAINEDITOR_VOICELIBRARY_TEST_SOURCES
  LibraryPanelsRoadTest.cpp
  LibraryVoiceRoadTest.cpp
  LibraryVoiceTest.cpp
  PageCopyPasteTest.cpp
  VoiceLibraryListsTest.cpp
  VoiceTransferTest.cpp)
