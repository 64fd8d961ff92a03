#pragma once
// The value popup of the forms: its header reads its list window inline, so the list window's class comes
// first.
#include "widgets/ValuePopupList.h"

#include "widgets/ValuePopup.h"
