/*
 * Runs applications, taken from shared libraries or from functions passed in, on one thread per
 * manager. A LauncherStarter first gives its managers a PortFinder from the loader; loop() then
 * calls the init entries on the caller's thread and starts the threads, and exitLoop() stops and
 * joins them in reverse order. The fin entries run on the manager's own thread once runLoop
 * returns. Both init and fin entries run with the mutex of the manager's EventPortManager held.
 */
#include "utilsrv/Launcher.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "evtsrv/EventPortManager.h"
#include "evtsrv/PortFinder.h"
#include "jstd/JDebug.h"

// The loop that runs once makes the two calls a single statement, so the macro can stand under an
// if without braces; __LINE__ is that of the place of use.
#define UTILSRV_REPORT(...)                                                                                  \
    do                                                                                                       \
    {                                                                                                        \
        JSTD::JDebug::dumpError("%s:%d [%s] ", "utilsrv/Launcher", __LINE__, "");                            \
        JSTD::JDebug::dumpError(__VA_ARGS__);                                                                \
    } while (0)

namespace UtilSrv
{

namespace utilsrv_launcher
{

// An address inside this library, for asking the loader where the library lies.
void libraryAnchor() {}

// Copies at most n characters of text to the end of the area.
void appendCut(char* area, std::size_t areaSize, const char* text, std::size_t n)
{
    // The area must already hold a terminated string. One byte is kept back for the terminator: an
    // area of 10 holding "abc" has room for 10 - 1 - 3 = 6 more characters.
    const std::size_t used = std::strlen(area);
    const std::size_t room = areaSize - 1 - used;
    const std::size_t length = std::min({text ? std::strlen(text) : 0, n, room});
    std::memcpy(area + used, text, length);
    area[used + length] = '\0';
}

} // namespace utilsrv_launcher
using utilsrv_launcher::appendCut;
using utilsrv_launcher::libraryAnchor;

// --- DLLoader ---

DLLoader::DLLoader() = default;

DLLoader::DLLoader(const char* path)
{
    open(path);
}

DLLoader::~DLLoader()
{
    close();
}

void DLLoader::open(const char* path)
{
    // RTLD_LAZY leaves functions unresolved until their first call. After a failure library is
    // null, and function() then answers null.
    library = dlopen(path, RTLD_LAZY);
    if (!library)
    {
        const char* error = dlerror();
        UTILSRV_REPORT("DLLoader failed to open library [%s] / error [%s].\n", path ? path : "",
                       error ? error : "");
    }
}

void* DLLoader::function(const char* symbol)
{
    if (!library)
        return nullptr;
    (void)dlerror();
    // dlsym may return null for a symbol that exists, so failure is told by dlerror; the call
    // before this one clears an older message that would otherwise be taken for a new error.
    void* address = dlsym(library, symbol);
    if (const char* error = dlerror())
        UTILSRV_REPORT("DLLoader failed to get function [%s] / error [%s].\n", symbol ? symbol : "", error);
    return address;
}

void DLLoader::close()
{
    // Addresses got through function() must not be used after this. Resetting the handle keeps the
    // destructor from closing the library a second time.
    if (library)
        dlclose(library);
    library = nullptr;
}

// --- PortFinderLoader ---

PortFinderLoader::~PortFinderLoader() = default;

EvtSrv::PortFinder* PortFinderLoader::createPortFinder()
{
    using Create = EvtSrv::PortFinder* (*)();
    auto create = reinterpret_cast<Create>(function("launcher_createPortFinder"));
    return create ? create() : nullptr;
}

// A finder must go back to the loader that made it, whose library holds the matching destroy
// entry.
void PortFinderLoader::destroyPortFinder(EvtSrv::PortFinder* finder)
{
    using Destroy = void (*)(EvtSrv::PortFinder*);
    if (auto destroy = reinterpret_cast<Destroy>(function("launcher_destroyPortFinder")))
        destroy(finder);
}

// --- invokers ---

LauncherAppInvoker::LauncherAppInvoker(const char* name, int argumentCount, char** arguments)
    : name(name), argumentCount(std::clamp(argumentCount, 0, MaxArguments))
{
    // The parameter hides the member here, so this tests the count as passed, before clamping.
    if (argumentCount > MaxArguments)
        UTILSRV_REPORT("LauncherAppInvoker:: [%s] has %d arguments; only the first %d are kept.\n",
                       name ? name : "", argumentCount, MaxArguments);
    if (!arguments)
        this->argumentCount = 0;
    // Only the pointers are copied; the strings must live as long as the application uses them.
    for (int i = 0; i < this->argumentCount; ++i)
        this->arguments[i] = arguments[i];
}

LauncherAppInvoker::~LauncherAppInvoker() = default;

LauncherStaticAppInvoker::LauncherStaticAppInvoker(const char* name, int argumentCount, char** arguments,
                                                   InitFunction initFunction, FinFunction finFunction)
    : LauncherAppInvoker(name, argumentCount, arguments), initFunction(initFunction), finFunction(finFunction)
{
}

LauncherStaticAppInvoker::~LauncherStaticAppInvoker() = default;

void* LauncherStaticAppInvoker::init(ApplicationManager* manager)
{
    if (initFunction)
        handle = initFunction(argumentCount, arguments, manager);
    return handle;
}

void LauncherStaticAppInvoker::fin()
{
    if (finFunction)
        finFunction(handle);
}

LauncherDynamicAppInvoker::LauncherDynamicAppInvoker(const char* name, int argumentCount, char** arguments)
    : LauncherAppInvoker(name, argumentCount, arguments)
{
    // The name picks a file in the program's own library folder and nothing else.
    if (!name || name[0] == '\0' || std::strchr(name, '/'))
    {
        UTILSRV_REPORT("LauncherDynamicAppInvoker:: refused application name [%s].\n", name ? name : "");
        return;
    }
    const std::string path = getLibraryFolder() + addName(LibrarySuffix, false);
    open(path.c_str());
}

LauncherDynamicAppInvoker::~LauncherDynamicAppInvoker() = default;

// The name "clock" with the suffix "_init" gives "clock_init"; the name is cut at MaxNameLength
// and the suffix at 64 characters. The result points into the member nameArea, which the next call
// overwrites, so use or copy it first.
const char* LauncherDynamicAppInvoker::addName(const char* suffix, bool)
{
    nameArea[0] = '\0';
    appendCut(nameArea, sizeof nameArea, name, MaxNameLength);
    appendCut(nameArea, sizeof nameArea, suffix, 64);
    return nameArea;
}

void* LauncherDynamicAppInvoker::init(ApplicationManager* manager)
{
    using Init = void* (*)(int, char**, ApplicationManager*);
    auto entry = reinterpret_cast<Init>(function(addName("_init", false)));
    if (!entry)
        return nullptr;
    handle = entry(argumentCount, arguments, manager);
    // Set even when the entry returned null, since fin() goes by whether the entry ran and not by
    // the handle.
    started = true;
    return handle;
}

void LauncherDynamicAppInvoker::fin()
{
    // An application whose start entry never ran is not finished.
    if (!started)
        return;
    using Fin = void (*)(void*);
    if (auto entry = reinterpret_cast<Fin>(function(addName("_fin", false))))
        entry(handle);
    started = false;
}

std::string LauncherDynamicAppInvoker::getLibraryFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&libraryAnchor), &info) || !info.dli_fname)
        return "/";
    char resolved[PATH_MAX];
    // realpath follows symbolic links, so the folder is that of the real file; if it fails, the
    // loader's own name serves. "/opt/x/lib/a.so" gives "/opt/x/lib/", the slash kept so that a
    // file name can be appended.
    std::string path = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("/") : path.substr(0, slash + 1);
}

// --- LauncherApplicationManager ---

std::atomic<unsigned int> LauncherApplicationManager::uniqueIdCounter{0};

LauncherApplicationManager::LauncherApplicationManager(unsigned int connectionBehave)
    : ApplicationManager(connectionBehave)
{
    // The atomic counter keeps managers built on different threads apart: the first adds "0-" to
    // the identity, the second "1-".
    const unsigned int id = uniqueIdCounter++;
    portManager->setIdentity(portManager->getIdentity() + std::to_string(id) + "-");
}

LauncherApplicationManager::~LauncherApplicationManager()
{
    finish();
    while (!invokers.empty())
        invokers.pop_back();
}

unsigned int LauncherApplicationManager::peekUniqueIdCounter()
{
    return uniqueIdCounter.load();
}

void LauncherApplicationManager::notifyExitLoop() {}

// Replaces the whole identity, the number added by the constructor included.
void LauncherApplicationManager::setPortName(const char* name)
{
    if (portManager)
        portManager->setIdentity(name ? name : "");
}

void LauncherApplicationManager::addAppInvoker(LauncherAppInvoker* invoker)
{
    if (invoker)
        invokers.emplace_back(invoker);
}

unsigned int LauncherApplicationManager::getAppInvokerSum() const
{
    return static_cast<unsigned int>(invokers.size());
}

void LauncherApplicationManager::invokeInit()
{
    for (auto& invoker : invokers)
        invoker->init(this);
}

// Reverse of invokeInit, so an application finishes before those started ahead of it.
void LauncherApplicationManager::invokeFin()
{
    for (auto it = invokers.rbegin(); it != invokers.rend(); ++it)
        (*it)->fin();
}

void LauncherApplicationManager::initPortFinder(PortFinderLoader* loader)
{
    EvtSrv::PortFinder* finder = loader ? loader->createPortFinder() : nullptr;
    if (!finder)
        return;
    portFinder = finder;
    if (portManager)
        portManager->setPortFinder(finder);
}

void LauncherApplicationManager::finPortFinder(PortFinderLoader* loader)
{
    if (!portFinder)
        return;
    // The port manager lets go of the finder before the loader destroys it, so it is not left with
    // a dead pointer.
    if (portManager)
        portManager->clearPortFinder(portFinder);
    if (loader)
        loader->destroyPortFinder(portFinder);
    portFinder = nullptr;
}

void LauncherApplicationManager::setScheduling(Thread::_PolicyType policy, Thread::_PriorityType priority,
                                               int offset)
{
    // Only stored here; loop() reads the values when it creates the thread, so set them before
    // that.
    explicitScheduling = true;
    policyType = policy;
    priorityType = priority;
    priorityOffset = offset;
}

// --- LauncherStarter ---

LauncherStarter::LauncherStarter(const std::vector<LauncherApplicationManager*>& managers,
                                 PortFinderLoader* loader)
    : managers(managers), loader(loader)
{
    if (loader)
        for (LauncherApplicationManager* manager : managers)
            manager->initPortFinder(loader);
}

LauncherStarter::~LauncherStarter()
{
    if (loader)
        for (auto it = managers.rbegin(); it != managers.rend(); ++it)
            (*it)->finPortFinder(loader);
}

void LauncherStarter::loop() const
{
    for (LauncherApplicationManager* manager : managers)
    {
        EvtSrv::EventPortManager* events = manager->getEventPortManager();
        // A manager without an EventPortManager gets neither init nor a thread.
        if (!events)
            continue;
        {
            std::lock_guard<std::recursive_mutex> lock(events->mutex);
            manager->invokeInit();
        }
        // Running from here on: an exitLoop that comes before the thread reaches its loop still ends it.
        manager->running = true;
        if (manager->explicitScheduling)
            manager->thread = std::make_unique<Thread>(launcher_loop, manager, manager->policyType,
                                                       manager->priorityType, manager->priorityOffset);
        else
            manager->thread = std::make_unique<Thread>(launcher_loop, manager);
    }
}

void LauncherStarter::exitLoop() const
{
    for (auto it = managers.rbegin(); it != managers.rend(); ++it)
    {
        LauncherApplicationManager* manager = *it;
        manager->exitLoop();
        // Waiting here lets this manager's fin entries end before the next manager is told to
        // stop. join() also clears the thread's attached mark, so reset() does not cancel it.
        if (manager->thread)
        {
            (void)manager->thread->join();
            manager->thread.reset();
        }
    }
}

void* LauncherStarter::launcher_loop(void* argument)
{
    auto* manager = static_cast<LauncherApplicationManager*>(argument);
    manager->runLoop(manager->loopPeriod, true);
    // Finishing belongs to this thread, after the loop has ended; notifyExitLoop comes last, with
    // the mutex released.
    if (EvtSrv::EventPortManager* events = manager->getEventPortManager())
    {
        std::lock_guard<std::recursive_mutex> lock(events->mutex);
        manager->invokeFin();
    }
    manager->notifyExitLoop();
    return nullptr;
}

} // namespace UtilSrv
