#pragma once

#include "RecordingMemAPI.h"

namespace widget_bench
{

// The recording memory API with the increment/decrement mode a test sets, counting the display-text
// requests and keeping the table id of the last one. The value choosers read both.
class ChooserMemAPI : public RecordingMemAPI
{
public:
    int incDecMode = 0;
    mutable int lastTable = -1;
    mutable int displayRequests = 0;

    int MAPI_incDecMode() const override { return incDecMode; }
    int MAPI_getDisplayStringForValue(short channel, int table, QString* text, QPixmap* pixmap, int value,
                                      int zero, short element, short param) const override
    {
        lastTable = table;
        ++displayRequests;
        return RecordingMemAPI::MAPI_getDisplayStringForValue(channel, table, text, pixmap, value, zero,
                                                              element, param);
    }
};

} // namespace widget_bench
