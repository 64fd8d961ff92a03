#pragma once

#include "console/console_export.h"
#include "r7q/DeviceLinkFactory.h"

// The device link's factory of the objects the memory API, its assistant and its editor QObject own: the
// port-name manager, the core's send bridge and the watchdogs (CTimerThread; arm is startTimer, disarm
// stopTimer). The objects of the device link not built yet are made by none (the base's answers).
//
// One instance is installed when the console library loads; tests install their own factories over it and put
// it back. Its operations run on the thread that builds or tears down the owner.
class CONSOLE_EXPORT CDeviceLinkObjects : public R7QDeviceLinkFactory
{
public:
    IMidiPortNameManager* createPortNameManager(R7QIMemAPI& api) override;
    void destroy(IMidiPortNameManager* manager) override;
    CMA::SendMessageBridge* createSendMessageBridge(ModelServiceIMemAPI* api) override;
    QThread* createWatchdog(int intervalMs) override;
    void arm(QThread* watchdog) override;
    void disarm(QThread* watchdog) override;

    // The instance the library installs.
    static CDeviceLinkObjects& installed();
};
