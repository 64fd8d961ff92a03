# The tests of the transfer dialogs (paths relative to addons/sync): the progress bar, the automatic sync
# dialog, the data sync dialog and the automatic sync against the simulated instrument.
set(SYNC_DIALOGS_TEST_SOURCES
  tests/SyncDialogsTestSupport.cpp
  tests/SyncDialogsTestSupport.h
  tests/SyncBarTest.cpp
  tests/SyncDialogTest.cpp
  tests/BulkDialogTest.cpp
  tests/SyncDialogsRenderTest.cpp
  tests/SyncDialogEndToEndTest.cpp)
# It reaches into the instrument's core, whose names clash with the add-on's in one batch.
set(SYNC_DIALOGS_STANDALONE_TEST_SOURCES tests/SyncDialogEndToEndTest.cpp)
