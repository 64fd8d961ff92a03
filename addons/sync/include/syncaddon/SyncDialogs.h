#pragma once
// The transfer dialogs of the add-on: the automatic sync dialog (entry 7) and the data sync dialog (entry 6).
#include "syncaddon/BulkDialog.h"
#include "syncaddon/SyncDialog.h"
