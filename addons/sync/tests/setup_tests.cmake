# The tests of the setup dialog and the MIDI port setup panel.
set(sync_setup_test_sources
  tests/SetupTestSupport.cpp
  tests/SetupTestSupport.h
  tests/SetupTest.cpp
  tests/SetupUpperTest.cpp)
