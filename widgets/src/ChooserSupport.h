#pragma once

#include <QString>

#include "memapi/MemProxy.h"

class QAbstractSlider;
class QWidget;

// What the value choosers (the spin button, the value popup with its spin part and list window) share inside
// the library. GUI thread only.
namespace NS_Widgets::Choosers
{

// True when the proxy has a memory API, is bound and its address is ready.
bool boundAndReady(const TMemProxy& proxy);

// The start of a ranged chooser's notification: sets the slider's range to the parameter's, silently (a value
// the new range moves is not written back), and answers the parameter's current value.
int takeRangeAndValue(TMemProxy& proxy, QAbstractSlider& slider);

// The display text of a value of the proxy's parameter: MAPI_getDisplayStringForValue with the channel plus
// the entry's first index, the table id, the value, 0, the element and the parameter; the picture it may
// give is dropped. Empty when the proxy has no memory API or the memory API has no text.
QString displayText(const TMemProxy& proxy, int tableId, int value);

// The value a non-refresh operation takes: NS_Widgets::valueForOperation (ValueWidgetSupport.h).

// Binds a proxy to an address another widget resolved: unbinds it when it was bound, stores the memory API,
// installs the memory API's event filter on the widget once, copies the address and the parsed entries,
// marks it bound and applies the connection for the channel (which registers it as observer when it is one).
void assignServer(TMemProxy& proxy, QWidget* widget, IMemAPI* api, int channel,
                  const IMemAPI::TSingleAddress& address, const IMemAPI::TCompleteAddress& parsed);

} // namespace NS_Widgets::Choosers
