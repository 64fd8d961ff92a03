# The tests of the editor setup dialog, the MIDI port setup panel and the USB port preferences (paths relative
# to addons/sync), and what else the add-on's test program links for them.
set(SYNC_SETUP_TEST_SOURCES
  tests/SetupTestSupport.cpp
  tests/SetupTestSupport.h
  tests/SetupTest.cpp
  tests/SetupUpperTest.cpp)
set(SYNC_SETUP_TEST_LIBS)
