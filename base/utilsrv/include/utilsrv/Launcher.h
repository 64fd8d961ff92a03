#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "krvsyssrv_export.h"
#include "utilsrv/Application.h"
#include "utilsrv/Thread.h"

namespace EvtSrv
{
class PortFinder;
}

namespace UtilSrv
{

// DLLoader: one library opened with the platform's dynamic loader (lazy binding). A library that cannot be
// opened, or a symbol that is missing, is reported and answers null.
class KRVSYSSRV_EXPORT DLLoader
{
public:
    DLLoader();
    explicit DLLoader(const char* path);
    virtual ~DLLoader();
    DLLoader(const DLLoader&) = delete;
    DLLoader& operator=(const DLLoader&) = delete;

    // Does not close a library opened before.
    void open(const char* path);
    void* function(const char* symbol);
    void close();

    bool isOpen() const { return library != nullptr; }

protected:
    void* library = nullptr; // the loader's handle
};

// PortFinderLoader: takes the port finder of the socket carrier from a library, through its entry points
// "launcher_createPortFinder" (no arguments, answers a finder) and "launcher_destroyPortFinder" (the finder).
class KRVSYSSRV_EXPORT PortFinderLoader : public DLLoader
{
public:
    using DLLoader::DLLoader;
    ~PortFinderLoader() override;

    EvtSrv::PortFinder* createPortFinder();
    void destroyPortFinder(EvtSrv::PortFinder* finder);
};

class ApplicationManager;

// LauncherAppInvoker: brings one application into a launcher manager; its init answers the application's
// handle, its fin ends it. Keeps up to MaxArguments argument pointers (not the texts), followed by a null.
class KRVSYSSRV_EXPORT LauncherAppInvoker
{
public:
    static constexpr int MaxArguments = 16;

    LauncherAppInvoker(const char* name, int argumentCount, char** arguments);
    virtual ~LauncherAppInvoker();
    LauncherAppInvoker(const LauncherAppInvoker&) = delete;
    LauncherAppInvoker& operator=(const LauncherAppInvoker&) = delete;

    virtual void* init(ApplicationManager* manager) = 0;
    virtual void fin() = 0;

    const char* getName() const { return name; }
    int getArgumentCount() const { return argumentCount; }
    char** getArguments() { return arguments; }
    void* getHandle() const { return handle; }

protected:
    const char* name; // not owned
    int argumentCount;
    char* arguments[MaxArguments + 1] = {};
    void* handle = nullptr;
};

// LauncherStaticAppInvoker: an application given by the program as a pair of functions.
class KRVSYSSRV_EXPORT LauncherStaticAppInvoker : public LauncherAppInvoker
{
public:
    using InitFunction = void* (*)(int argumentCount, char** arguments, ApplicationManager* manager);
    using FinFunction = void (*)(void* handle);

    LauncherStaticAppInvoker(const char* name, int argumentCount, char** arguments, InitFunction initFunction,
                             FinFunction finFunction);
    ~LauncherStaticAppInvoker() override;

    void* init(ApplicationManager* manager) override;
    void fin() override;

private:
    InitFunction initFunction;
    FinFunction finFunction;
};

// LauncherDynamicAppInvoker: an application in a shared library named after it, with the entry points
// name + "_init" and name + "_fin". At most the first 63 characters of the name are used. The library is
// opened by absolute path from the folder of the program's own libraries (the folder of this library), never
// through the loader's search path; a name with a '/' is refused. A missing library or entry point is
// reported: init then answers null, and fin calls the end entry only when the start entry ran.
class KRVSYSSRV_EXPORT LauncherDynamicAppInvoker : public LauncherAppInvoker, public DLLoader
{
public:
    static constexpr std::size_t MaxNameLength = 63;
    static constexpr const char* LibrarySuffix = ".so";

    LauncherDynamicAppInvoker(const char* name, int argumentCount, char** arguments);
    ~LauncherDynamicAppInvoker() override;

    // The name area set to the name followed by the suffix (each part at most 64 characters); the flag has
    // no effect.
    const char* addName(const char* suffix, bool flag);
    void* init(ApplicationManager* manager) override;
    void fin() override;

    // The folder the application libraries are opened from, with a trailing '/'.
    static std::string getLibraryFolder();

private:
    // The name (cut) followed by a suffix.
    char nameArea[MaxNameLength + 64 + 1] = {};
    // The start entry ran: only then is the end entry called.
    bool started = false;
};

// LauncherApplicationManager: an application manager that runs in a thread of its own, started by a
// LauncherStarter, with the applications of its invokers. Each manager gets a number from a process-wide
// counter, appended with "-" to its port manager's identity, so that the client names its port manager
// makes up differ from those of other managers. Owns the invokers added to it and the thread of its loop.
class KRVSYSSRV_EXPORT LauncherApplicationManager : public ApplicationManager
{
public:
    explicit LauncherApplicationManager(unsigned int connectionBehave);
    ~LauncherApplicationManager() override;

    // Called when the loop has ended; nothing here.
    virtual void notifyExitLoop();

    void setPortName(const char* name);
    void addAppInvoker(LauncherAppInvoker* invoker);
    unsigned int getAppInvokerSum() const;
    void invokeInit();
    void invokeFin();
    void initPortFinder(PortFinderLoader* loader);
    void finPortFinder(PortFinderLoader* loader);

    void setScheduling(Thread::_PolicyType policy, Thread::_PriorityType priority, int offset);
    void setLoopPeriod(int milliseconds) { loopPeriod = milliseconds; }
    int getLoopPeriod() const { return loopPeriod; }
    EvtSrv::PortFinder* getPortFinder() const { return portFinder; }

    // The value the next manager will take.
    static unsigned int peekUniqueIdCounter();

private:
    friend class LauncherStarter;

    std::vector<std::unique_ptr<LauncherAppInvoker>> invokers;
    EvtSrv::PortFinder* portFinder = nullptr;
    bool explicitScheduling = false;
    Thread::_PolicyType policyType = Thread::PolicyOther;
    Thread::_PriorityType priorityType = static_cast<Thread::_PriorityType>(0);
    int priorityOffset = 0;
    int loopPeriod = defaultLoopPeriod;
    std::unique_ptr<Thread> thread;

    static std::atomic<unsigned int> uniqueIdCounter;
};

// LauncherStarter: starts the loops of its managers, one thread each, and stops them.
//
// With a port-finder loader it installs a port finder in every manager when built and removes them when
// destroyed. loop initialises each manager's applications under its port manager's mutex and starts its
// thread; each thread runs the loop and then ends the applications (fin, last first) under the same mutex.
// exitLoop stops the loops one by one, last first, and waits for each thread.
class KRVSYSSRV_EXPORT LauncherStarter
{
public:
    LauncherStarter(const std::vector<LauncherApplicationManager*>& managers, PortFinderLoader* loader);
    ~LauncherStarter();
    LauncherStarter(const LauncherStarter&) = delete;
    LauncherStarter& operator=(const LauncherStarter&) = delete;

    void loop() const;
    void exitLoop() const;

    // The thread function of a manager's loop.
    static void* launcher_loop(void* manager);

private:
    std::vector<LauncherApplicationManager*> managers; // not owned
    PortFinderLoader* loader;
};

} // namespace UtilSrv
