/*
 * Ties a HostTimer on the given run loop to the controller's notificationEvent; timerStart starts
 * it, and timerStop or destruction stops it.
 */
#include "vstplugin/VstTimer.h"

#include "vstplugin/VstR7qController.h"

using Steinberg::HostTimer;
using Steinberg::IPtr;
using Steinberg::IRunLoop;
using Steinberg::uint32;

// The callback holds the bare controller pointer, so the controller must outlive this object.
VstTimer::VstTimer(VstR7qController* controller, IRunLoop* runLoop, uint32 periodMs)
    : m_timer(IPtr<HostTimer>::adopt(
          new HostTimer(runLoop, periodMs, [controller] { controller->notificationEvent(); })))
{
}

VstTimer::~VstTimer()
{
    m_timer->stop();
}

bool VstTimer::timerStart()
{
    return m_timer->start();
}

void VstTimer::timerStop()
{
    m_timer->stop();
}
