/*
 * Builds one memory API for the whole test program on first use and keeps it, the server and the
 * fake connection together in a single object. The free functions reach the API and the connection
 * through that object, so a host type or parameter set by one test is still there for the next. A
 * global test environment deletes it after the last test.
 */
#include "MainEditorTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "maineditor/MainEditorIEditorExtensions.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"

namespace MainEditorTesting
{

namespace MainEditorTestSupport_cpp
{

struct ProgramApi
{
    ProgramApi()
    {
        server = CAppServer::Instance();
        R7QFactory* factory = MemAPI_Factory();
        void* out = nullptr;
        // The void pointer has to go back to the requested interface type before the dynamic cast
        // can look for the wider one.
        if (factory->QueryInterface(IID_IMemAPI, &out) == 0)
            api = dynamic_cast<R7QIMemAPI*>(static_cast<IMemAPI*>(out));
        factory->Release();
        if (api)
            api->MAPI_setVSTConnectInterface(&connection);
    }
    ~ProgramApi()
    {
        if (api)
        {
            // The connection is a member of this object, so the API must drop its pointer before
            // it goes away.
            api->MAPI_setVSTConnectInterface(nullptr);
            api->Release();
        }
        if (server)
            server->release();
    }
    CAppServer* server = nullptr;
    R7QIMemAPI* api = nullptr;
    HostConnection connection;
};

// Handing out the slot itself lets the teardown clear it without creating an API that no test
// asked for.
ProgramApi*& programApiSlot()
{
    static ProgramApi* instance = nullptr;
    return instance;
}

ProgramApi& programApi()
{
    ProgramApi*& instance = programApiSlot();
    if (!instance)
        instance = new ProgramApi;
    return *instance;
}

// The memory API goes after the last test, while the application still exists.
class ProgramApiEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        delete programApiSlot();
        programApiSlot() = nullptr;
        QCoreApplication::processEvents();
    }
};

// Registered during static initialisation, before the tests run; the test framework owns and
// deletes the environment.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ProgramApiEnvironment);

} // namespace MainEditorTestSupport_cpp

R7QIMemAPI& memoryApi()
{
    return *MainEditorTestSupport_cpp::programApi().api;
}

HostConnection& hostConnection()
{
    return MainEditorTestSupport_cpp::programApi().connection;
}

void setHostType(VSTHostType::HostType type)
{
    hostConnection().hostType = type;
}

int param(short element, short param, short channel)
{
    return memoryApi().MAPI_getIndParam(element, param, channel, false, nullptr);
}

void setParam(short element, short param, short channel, int value)
{
    memoryApi().MAPI_setIndParam(element, param, channel, value, memoryApi().MAPI_dirtyAllFlags(nullptr),
                                 IMemAPI::ePostUpdate);
}

int RecordingServices::CS_mainWidget(QWidget** widget)
{
    if (!widget || !mainWidget)
        return kFailed;
    *widget = mainWidget;
    return 0;
}

int RecordingServices::CS_menuObject(const QString& title, QMenu** menu)
{
    // The title must match with its ampersand.
    if (!menu || !editMenu || title != QStringLiteral("&Edit"))
        return kFailed;
    *menu = editMenu;
    return 0;
}

int RecordingServices::CS_showHelp(const QString& name)
{
    // The name is recorded even when the answer is a failure.
    helpShown.append(name);
    return helpResult;
}

MainEditorIEditorExtensions* makeWindow(IClientServices* services, ManualClock* clock)
{
    auto* window =
        new MainEditorIEditorExtensions(false, nullptr, services, nullptr, nullptr, Qt::WindowFlags());
    // The lambda keeps the pointer, so the clock must outlive the window's use of it. A null clock
    // leaves the window's own in place.
    if (clock)
        window->setSlideClock([clock] { return clock->now; });
    window->EX_postInitialize(&memoryApi());
    return window;
}

} // namespace MainEditorTesting
