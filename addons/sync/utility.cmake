# The hardware utility dialog and the VSTi setup dialog: their forms, headers and sources (paths relative to
# addons/sync), compiled into the add-on's class library beside the other dialogs. Included once the class
# library exists.
set(SYNC_UTILITY_FORMS
  forms/utility.ui
  forms/setupVSTi.ui)
# The forms' connections are made by signature, so a form can name a slot its frame class declares.
qt_wrap_ui(sync_utility_forms ${SYNC_UTILITY_FORMS} OPTIONS -c string)
target_sources(syncaddon PRIVATE
  ${sync_utility_forms}
  ${SYNC_UTILITY_FORMS}
  include/syncaddon/SetupVSTi.h
  include/syncaddon/Utility.h
  src/SetupVSTi.cpp
  src/Utility.cpp)
