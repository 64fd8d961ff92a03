# The editor setup dialog and the MIDI port setup panel with its port preferences: their forms and classes.
set(sync_setup_forms
  forms/setup.ui
  forms/setupUpper.ui)
set(sync_setup_sources
  include/sync/FormWidgets.h
  include/sync/R7QUtils.h
  include/sync/Setup.h
  include/sync/SetupUpper.h
  src/Setup.cpp
  src/SetupUpper.cpp
  src/SetupUpperPorts.cpp)
