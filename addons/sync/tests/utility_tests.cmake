# The tests of the hardware utility dialog and the VSTi setup dialog (paths relative to addons/sync), added to
# the add-on's test program.
tarnlow_test_sources(sync_addon_tests
  tests/SetupVSTiTest.cpp
  tests/UtilityTest.cpp)
