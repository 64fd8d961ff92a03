# The tests of the editor page bases, the info area and the mode and online panel: sources of maineditor_tests,
# relative to addons/maineditor/tests/.
set(MAINEDITOR_PAGE_TEST_SOURCES
  EditorPagesTest.cpp
  InfoAreaTest.cpp
  ModeSyncTest.cpp
  PagesTestSupport.cpp
  PagesTestSupport.h)
