#pragma once

#include "platform/appserver/AppServer.h"

class QObject;

namespace MemAPI
{

// Posts a call of fn(target) to the application server's GUI-thread dispatcher. The target is moved to the
// GUI thread first when it lives elsewhere and has no parent. False, with nothing posted, when there is no
// dispatcher (no application server yet).
bool postToGuiThread(QObject* target, TMarshallEvent::Call fn);

} // namespace MemAPI
