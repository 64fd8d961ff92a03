#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "krvsyssrv_export.h"
#include "utilsrv/Timer.h"

namespace EvtSrv
{
class EventPortManager;
}

namespace UtilSrv
{

class Application;

// ApplicationManager: the main loop of a program built on the event service.
//
// Owns one event port manager and runs its dispatch in a loop. The applications hung on it (not owned) are
// ticked once per pass, each with its timer manager, which advances by the loop period whatever time really
// passed. With applications the loop ends in the first pass in which none wants another; exitLoop ends it
// after the current pass, from any thread. The loop holds the port manager's mutex except while the port
// manager waits for events; other threads that touch the port manager take the same mutex.
class KRVSYSSRV_EXPORT ApplicationManager
{
public:
    static constexpr int defaultLoopPeriod = 10; // milliseconds

    struct ExtensionLibraryInfo
    {
        const char* name;    // not owned
        const char* library; // not owned
    };

    explicit ApplicationManager(unsigned int connectionBehave);
    virtual ~ApplicationManager();
    ApplicationManager(const ApplicationManager&) = delete;
    ApplicationManager& operator=(const ApplicationManager&) = delete;

    // Destroys the port manager now.
    void finish();
    void addApplication(Application* application);
    void removeApplication(Application* application);
    // Runs passes of period milliseconds; with hold, a suspended port manager stops the applications and
    // their timers (events are still dispatched).
    void loop(int period, bool holdWhileSuspended);
    void exitLoop();

    void registerExtensionLibrary(const char* name, const char* library);
    // The library of the first record with that name, or null.
    const char* getExtensionLibrary(const char* name) const;
    unsigned int getExtensionLibrarySum() const;

    EvtSrv::EventPortManager* getEventPortManager() const { return portManager.get(); }
    const std::vector<Application*>& getApplications() const { return applications; }
    bool isRunning() const { return running.load(); }

protected:
    // The loop without setting the running flag: for a starter that sets it before the loop's thread runs,
    // so that an exitLoop made before the thread got here is not lost.
    void runLoop(int period, bool holdWhileSuspended);

    std::vector<Application*> applications;
    std::unique_ptr<EvtSrv::EventPortManager> portManager;
    std::atomic<bool> running{false};
    std::vector<ExtensionLibraryInfo> extensionLibraries;
};

// Application: one application of a manager's loop, with its own timers.
//
// Hangs itself on its manager when built and takes itself off when destroyed, which also destroys its
// timer manager and the timers on it. tick answers whether the application wants another pass: false once
// its loop flag is clear, else loopBack's answer (a false answer clears the flag).
class KRVSYSSRV_EXPORT Application
{
public:
    explicit Application(ApplicationManager* manager);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Whether the application wants another pass; the base answers false.
    virtual bool loopBack();
    virtual void exitLoop();
    virtual void initLoop();
    virtual bool tick();
    // tick, then the timers advance by the milliseconds.
    bool tick(int milliseconds);

    ApplicationManager* getManager() const { return manager; }
    TimerManager& getTimerManager() { return *timerManager; }
    bool isLooping() const { return looping; }

private:
    ApplicationManager* manager;
    std::unique_ptr<TimerManager> timerManager;
    bool looping = false;
};

} // namespace UtilSrv
