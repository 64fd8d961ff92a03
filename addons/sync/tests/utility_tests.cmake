# The tests of the hardware utility dialog and the VSTi setup dialog (paths relative to addons/sync), added to
# the add-on's test program; the end-to-end test uses the simulated instrument the setup tests link.
tarnlow_test_sources(sync_addon_tests
  tests/SetupVSTiTest.cpp
  tests/UtilityEndToEndTest.cpp
  tests/UtilityTest.cpp)
