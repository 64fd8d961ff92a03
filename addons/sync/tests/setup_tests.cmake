# The tests of the editor setup dialog, the MIDI port setup panel and the USB port preferences (paths relative
# to addons/sync), and what else the add-on's test program links for them: the simulated instrument of the
# end-to-end tests (their shared rig), and the component host's test helpers for the user's settings and the
# loopback MIDI layer.
set(SYNC_SETUP_TEST_SOURCES
  tests/SetupTestSupport.cpp
  tests/SetupTestSupport.h
  tests/EndToEndTestSupport.cpp
  tests/EndToEndTestSupport.h
  ${PROJECT_SOURCE_DIR}/genericeditor/tests/HostedComponent.cpp
  tests/SetupEndToEndTest.cpp
  tests/SetupRenderTest.cpp
  tests/SetupTest.cpp
  tests/SetupUpperTest.cpp)
add_library(sync_setup_test_deps INTERFACE)
target_include_directories(sync_setup_test_deps INTERFACE ${PROJECT_SOURCE_DIR}/genericeditor/tests)
target_link_libraries(sync_setup_test_deps INTERFACE siminstrument genericeditor)
set(SYNC_SETUP_TEST_LIBS sync_setup_test_deps)
