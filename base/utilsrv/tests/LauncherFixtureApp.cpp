// An application library for the launcher tests, built as "<FIXTURE_NAME>.so" next to the service
// libraries. The full build exports the start and end entries and the two port-finder entries; the bare
// build (FIXTURE_BARE) lacks the start entry and counts the calls of its end entry.

#include "evtsrv/PortFinder.h"
#include "utilsrv/Application.h"

#define FIXTURE_JOIN2(a, b) a##b
#define FIXTURE_JOIN(a, b) FIXTURE_JOIN2(a, b)
#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

namespace launcher_fixture_app
{

// Wants pass after pass until its manager's loop is told to end.
class LoopingApplication : public UtilSrv::Application
{
public:
    using UtilSrv::Application::Application;
    bool loopBack() override { return true; }
};

class FixtureFinder : public EvtSrv::PortFinder
{
public:
    EvtSrv::_CarrierKind getCarrierKind() override { return EvtSrv::CarrierKind_Socket; }
    bool canConnect(const char*) override { return false; }
    bool getAddress(const char*, char*, unsigned short&) override { return false; }
    void makeLink(const char*, unsigned short) override {}
    void destroyLink(const char*, unsigned short) override {}
};

} // namespace launcher_fixture_app

#ifndef FIXTURE_BARE

// Hangs a looping application on the manager; leaves the first argument and the argument count with the
// manager's extension libraries, where the tests look for them.
FIXTURE_EXPORT void* FIXTURE_JOIN(FIXTURE_NAME, _init)(int argc, char** argv,
                                                       UtilSrv::ApplicationManager* manager)
{
    static const char* const counts[] = {"0", "1",  "2",  "3",  "4",  "5",  "6",  "7", "8",
                                         "9", "10", "11", "12", "13", "14", "15", "16"};
    manager->registerExtensionLibrary("fixture-init", argc > 0 ? argv[0] : "");
    manager->registerExtensionLibrary("fixture-argc", argc >= 0 && argc <= 16 ? counts[argc] : "?");
    return new launcher_fixture_app::LoopingApplication(manager);
}

FIXTURE_EXPORT void FIXTURE_JOIN(FIXTURE_NAME, _fin)(void* handle)
{
    auto* application = static_cast<launcher_fixture_app::LoopingApplication*>(handle);
    application->getManager()->registerExtensionLibrary("fixture-fin", "done");
    delete application;
}

FIXTURE_EXPORT EvtSrv::PortFinder* launcher_createPortFinder()
{
    return new launcher_fixture_app::FixtureFinder;
}

FIXTURE_EXPORT void launcher_destroyPortFinder(EvtSrv::PortFinder* finder)
{
    delete finder;
}

#else

// A variable in a linkage block is a definition without the "extern" an initialiser would be warned of.
extern "C"
{
    __attribute__((visibility("default"))) int FIXTURE_JOIN(FIXTURE_NAME, _fin_calls) = 0;
}

FIXTURE_EXPORT void FIXTURE_JOIN(FIXTURE_NAME, _fin)(void*)
{
    ++FIXTURE_JOIN(FIXTURE_NAME, _fin_calls);
}

#endif
