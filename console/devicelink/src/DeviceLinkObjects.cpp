#include "devicelink/DeviceLinkObjects.h"

#include "devicelink/MidiPortNameManager.h"
#include "devicelink/SendBridges.h"
#include "devicelink/TimerThread.h"

CDeviceLinkObjects& CDeviceLinkObjects::installed()
{
    static CDeviceLinkObjects factory;
    return factory;
}

namespace
{

// The factory in use from the loading of the library on.
[[maybe_unused]] const bool installedAtLoad =
    (R7QDeviceLinkFactory::install(&CDeviceLinkObjects::installed()), true);

} // namespace

IMidiPortNameManager* CDeviceLinkObjects::createPortNameManager(R7QIMemAPI& api)
{
    return new CMidiPortNameManager(api);
}

void CDeviceLinkObjects::destroy(IMidiPortNameManager* manager)
{
    delete manager;
}

CMA::SendMessageBridge* CDeviceLinkObjects::createSendMessageBridge(ModelServiceIMemAPI* api)
{
    return new CEditorSendMessage(api);
}

QThread* CDeviceLinkObjects::createWatchdog(int intervalMs)
{
    return new CTimerThread(intervalMs);
}

void CDeviceLinkObjects::arm(QThread* watchdog)
{
    if (auto* timer = qobject_cast<CTimerThread*>(watchdog))
        timer->startTimer();
}

void CDeviceLinkObjects::disarm(QThread* watchdog)
{
    if (auto* timer = qobject_cast<CTimerThread*>(watchdog))
        timer->stopTimer();
}
