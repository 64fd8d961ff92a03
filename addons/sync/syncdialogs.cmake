# The transfer dialogs: the progress bar, the automatic sync dialog and the data sync (bulk) dialog, their
# sources, headers and forms (paths relative to addons/sync), compiled into the add-on's class library.
set(SYNC_DIALOGS_SOURCES
  include/syncaddon/BulkDialog.h
  include/syncaddon/SyncBar.h
  include/syncaddon/SyncDialog.h
  include/syncaddon/SyncDialogs.h
  src/BulkDialog.cpp
  src/SyncBar.cpp
  src/SyncDialog.cpp)
set(SYNC_DIALOGS_FORMS
  forms/bulkDialog.ui
  forms/syncBar.ui
  forms/syncDialog.ui)
