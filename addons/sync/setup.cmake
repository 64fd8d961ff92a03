# The editor setup dialog, the MIDI port setup panel and the USB port preferences: their sources, headers and
# forms (paths relative to addons/sync), compiled into the add-on's class library beside the other dialogs.
set(SYNC_SETUP_SOURCES
  include/syncaddon/FormWidgets.h
  include/syncaddon/R7QUtils.h
  include/syncaddon/Setup.h
  include/syncaddon/SetupUpper.h
  src/Setup.cpp
  src/SetupUpper.cpp
  src/SetupUpperPorts.cpp)
set(SYNC_SETUP_FORMS
  forms/setup.ui
  forms/setupUpper.ui)
