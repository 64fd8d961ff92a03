/*
 * Provides what the tests of the memory API share: a small parameter specification, an API object
 * that can be started and stopped, a model tree with its event manager, and a widget that records
 * deliveries. A test builds the tree first, starts the API, registers addresses and then connects
 * widgets with observe(). Deliveries to the widget end on the GUI thread, so tests run the event
 * loop through the two helpers at the end.
 */
#include "ModelServiceTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdlib>

#include "memapi/MemAPITask.h"
#include "modelservice/ModelServiceQObject.h"
#include "platform/appserver/AppServer.h"
#include "utilities/Helpers.h"

namespace modelservice_testing
{

namespace
{
const char* const kParamNames[3] = {"Level", "Type", "Mode"};
const char* const kTypeNames[4] = {"Off", "Hall", "Room", "Plate"};
} // namespace

const char* Spec8::parameterName(unsigned short index, unsigned char)
{
    return index < 3 ? kParamNames[index] : nullptr;
}

// Number of selectable positions: four type names for index 1, three steps for index 2, and 0 for
// index 0, which is a plain range.
unsigned int Spec8::sum(unsigned short index)
{
    return index == 1 ? 4u : index == 2 ? 3u : 0u;
}

unsigned char Spec8::initial(unsigned short index)
{
    return index == 0 ? 64 : index == 1 ? 1 : 20;
}

unsigned char Spec8::maximum(unsigned short index)
{
    return index == 0 ? 127 : index == 1 ? 3 : 30;
}

unsigned char Spec8::minimum(unsigned short index)
{
    return index == 2 ? 10 : 0;
}

const char* Spec8::nameFromIndex(unsigned short, unsigned char, unsigned char, unsigned int position)
{
    return position < 4 ? kTypeNames[position] : nullptr;
}

const char* Spec8::nameFromValue(unsigned short, unsigned char, unsigned char, const unsigned char& value)
{
    return value < 4 ? kTypeNames[value] : nullptr;
}

// Index 2 holds 10, 20 and 30, which map to positions 0, 1 and 2. The subtraction relies on values
// of at least 10, the minimum for that index.
unsigned int Spec8::indexFromValue(unsigned short index, const unsigned char& value)
{
    return index == 2 ? value / 10u - 1u : value;
}

// Inverse of indexFromValue: position 1 of index 2 gives 20.
unsigned char Spec8::valueFromIndex(unsigned short index, unsigned int position)
{
    return static_cast<unsigned char>(index == 2 ? (position + 1u) * 10u : position);
}

TestMemAPI::TestMemAPI() = default;

TestMemAPI::~TestMemAPI()
{
    // Skips the stop when a test has already made it.
    if (apiMutex() && !isTerminated())
        stop();
}

// The API is initialized before the assistant and the companion are attached to it.
void TestMemAPI::start(bool withCompanion)
{
    m_server = CAppServer::Instance();
    initialize();
    setAssistant(new TestAssistant(this));
    if (withCompanion)
        setQself(new ModelServiceQObject(this));
    else
        setQself(new QObject);
}

void TestMemAPI::stop()
{
    // Announced before terminate(), so a commit that still runs drops its changes.
    MAPI_closingDown(true);
    terminate();
    if (m_server)
        m_server->release();
    // Cleared so that the server is released once for each start().
    m_server = nullptr;
}

HRESULT TestMemAPI::QueryInterface(CFUUIDBytes, void** out)
{
    if (out)
        *out = nullptr;
    return E_NOINTERFACE;
}

void TestMemAPI::updateInside(short element, short param, short channel)
{
    // Counts the report, then lets the normal handling go on.
    ++insideReports;
    ModelServiceIMemAPI::updateInside(element, param, channel);
}

TreeFixture::TreeFixture()
{
    ::setenv("EVTSRV_STOP_FIFO", "0", 0);
    ::setenv("EVTSRV_STOP_SOCKET", "0", 0);
    ::setenv("EVTSRV_STOP_THREAD", "0", 0);
    // The manager comes after the environment settings, which do not replace values already set,
    // and before the tree, which receives a pointer to it.
    manager = std::make_unique<EvtSrv::EventPortManager>(EvtSrv::ConBehave_Default);
    tree = std::make_unique<TestTree>(manager.get());
    tree->startAsLocalServer("Model_ServiceTest", false);
}

TreeFixture::~TreeFixture()
{
    // The tree goes first, as it was built on the manager.
    tree.reset();
    manager.reset();
}

int ProbeWidget::connectMemAPI()
{
    if (memAPIReady() && m_memAPI)
    {
        // Keeps the widget silent while it is being registered. Without a ready API nothing is
        // registered, and the answer is still success.
        ++silenceCounter();
        m_memAPI->MAPI_registerObserver(this, observerId(), nullptr);
        --silenceCounter();
    }
    return IMemAPI::kSuccess;
}

int ProbeWidget::process(const Q_UINT8*, int, Q_UINT32)
{
    // Off the GUI thread the call is only passed on as an event, so counting and onProcess happen
    // on the GUI thread.
    if (!NS_Utilities::mainThreadRunning())
        return MAPI_postObserverEvent(m_memAPI, this);
    {
        // Released before onProcess runs, so the callback may itself call calls().
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_calls;
    }
    if (onProcess)
        onProcess();
    return IMemAPI::kSuccess;
}

int ProbeWidget::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

void observe(IMemAPI& api, ProbeWidget& widget, short element, short param, short channel)
{
    // The API and the address must be in place before connectMemAPI() registers the widget.
    widget.setMemAPI(&api);
    widget.element = element;
    widget.param = param;
    widget.channel = channel;
    widget.connectMemAPI();
}

bool processEventsUntil(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition())
    {
        // Gives up after ten seconds, so a missing delivery fails the test instead of hanging it.
        if (timer.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void drainEvents()
{
    // Several passes, because handling one event can post another.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace modelservice_testing
