#pragma once
// The controller's periodic timer on the host's run loop: every period it calls the controller's
// notificationEvent on the run loop's thread (the host's GUI thread). Without a run loop it never fires.
//
// Made, started, stopped and destroyed on the host's main thread; once stopped (or destroyed) no tick comes.

#include "vst3lite/RunLoop.h"

class VstR7qController;

class VstTimer
{
public:
    VstTimer(VstR7qController* controller, Steinberg::IRunLoop* runLoop, Steinberg::uint32 periodMs);
    // Stops the timer and lets it go.
    ~VstTimer();
    VstTimer(const VstTimer&) = delete;
    VstTimer& operator=(const VstTimer&) = delete;

    // False without a run loop or when it refuses the timer.
    bool timerStart();
    void timerStop();
    bool isRunning() const { return m_timer->isRunning(); }

private:
    Steinberg::IPtr<Steinberg::HostTimer> m_timer;
};
