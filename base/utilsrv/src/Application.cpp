/*
 * Drives registered applications from a single event loop. Each pass dispatches events first, then
 * ticks the applications, and a tick asks loopBack for another pass before it advances the timers.
 * Two flags steer this: the manager's running flag ends the loop, while each application's looping
 * flag only withdraws its own vote. initLoop must set the latter before the first tick.
 */
#include "utilsrv/Application.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "evtsrv/EventPortManager.h"

namespace UtilSrv
{

// --- ApplicationManager ---

ApplicationManager::ApplicationManager(unsigned int connectionBehave)
    : portManager(std::make_unique<EvtSrv::EventPortManager>(connectionBehave))
{
}

// Defined here because the unique_ptr needs the complete EventPortManager type, which the header
// only forward-declares.
ApplicationManager::~ApplicationManager() = default;

void ApplicationManager::finish()
{
    portManager.reset();
}

void ApplicationManager::addApplication(Application* application)
{
    applications.push_back(application);
}

void ApplicationManager::removeApplication(Application* application)
{
    auto it = std::find(applications.begin(), applications.end(), application);
    if (it != applications.end())
        applications.erase(it);
}

void ApplicationManager::loop(int period, bool holdWhileSuspended)
{
    // Overwrites an exitLoop made earlier; runLoop leaves the flag alone and makes no pass if it
    // is clear.
    running = true;
    runLoop(period, holdWhileSuspended);
}

void ApplicationManager::runLoop(int period, bool holdWhileSuspended)
{
    // Iterates over a copy, so initLoop may add or remove applications. One added later is not
    // initialised here.
    for (Application* application : std::vector<Application*>(applications))
        application->initLoop();
    if (!portManager)
        return;

    // This reference and the lock last until the loop returns, so finish must not be called before
    // then.
    EvtSrv::EventPortManager& events = *portManager;
    // Held for the whole loop; the port manager lets it go only while it waits for events.
    std::lock_guard<std::recursive_mutex> lock(events.mutex);
    bool wanted = true;
    while (running && wanted)
    {
        events.receiveEvent(period);
        // When this block is skipped, wanted stays true and only the running flag can end the
        // loop.
        if (!applications.empty() && !(holdWhileSuspended && events.getSuspendCount() != 0))
        {
            wanted = false;
            // An application may leave the manager while it is ticked.
            for (Application* application : std::vector<Application*>(applications))
                if (application->tick(period))
                    wanted = true;
        }
        events.finishActiveTerm(period);
    }
}

void ApplicationManager::exitLoop()
{
    running = false;
}

void ApplicationManager::registerExtensionLibrary(const char* name, const char* library)
{
    extensionLibraries.push_back({name, library});
}

const char* ApplicationManager::getExtensionLibrary(const char* name) const
{
    // A null name on either side matches nothing.
    for (const ExtensionLibraryInfo& info : extensionLibraries)
        if (info.name && name && std::strcmp(info.name, name) == 0)
            return info.library;
    return nullptr;
}

unsigned int ApplicationManager::getExtensionLibrarySum() const
{
    return static_cast<unsigned int>(extensionLibraries.size());
}

// --- Application ---

Application::Application(ApplicationManager* manager)
    : manager(manager), timerManager(std::make_unique<TimerManager>())
{
    if (manager)
        manager->addApplication(this);
}

Application::~Application()
{
    if (manager)
        manager->removeApplication(this);
    timerManager.reset();
}

bool Application::loopBack()
{
    return false;
}

void Application::exitLoop()
{
    looping = false;
}

void Application::initLoop()
{
    looping = true;
}

bool Application::tick()
{
    if (!looping)
        return false;
    if (loopBack())
        return true;
    looping = false;
    return false;
}

bool Application::tick(int milliseconds)
{
    // Taken before the timers run, so an exitLoop called from an expire shows in the next pass's
    // answer.
    const bool wanted = tick();
    timerManager->tick(milliseconds);
    return wanted;
}

} // namespace UtilSrv
