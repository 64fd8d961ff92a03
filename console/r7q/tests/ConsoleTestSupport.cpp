// The thread sanitizer build of the console tests: its suppressions, and Qt's own event dispatcher in place
// of the GLib one, whose allocator hands memory between threads in ways the sanitizer cannot follow.

#if defined(__SANITIZE_THREAD__)
#include <cstdlib>

namespace ConsoleTest
{
// Before main makes the application, which chooses the dispatcher.
[[maybe_unused]] const int withoutGlib = setenv("QT_NO_GLIB", "1", 1);
} // namespace ConsoleTest

// Qt wakes a finished thread's waiters, and reads the thread object's meta object as the thread ends, inside
// its own (uninstrumented) mutex; the sanitizer cannot see either ordered before the thread object's
// destruction, which waits for the thread. The device-link receive tests' counting watchdog is such a thread
// object too.
//
// A queued call (a signal emitted on one thread to an object that lives on another: a watchdog's time-out,
// the sync managers' progress and reports from the receive worker) travels as an event that Qt allocates on
// the emitting thread, with the arguments' copies, and posts to the receiver's thread, whose dispatch reads
// the arguments and then deletes the event. Qt's posted-event queue orders the two under a mutex inside
// libQt6Core, which the sanitizer does not see. Only those accesses are excused: Qt's deletion of a delivered
// event (no frame of uninstrumented Qt is in a stack except as the caller of an intercepted call, so this
// matches only what the delivery loop itself frees), and the argument reads at the top of the sync managers'
// dispatch (race_top: the slots they call stay checked).
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "race:QWaitCondition::wakeAll\n"
           "race:ConsoleTest::FakeWatchdog::metaObject\n"
           "race:receive_test_support::CountingWatchdog::metaObject\n"
           "race:QCoreApplicationPrivate::sendPostedEvents\n"
           "race_top:QtPrivate::FunctorCall<*SyncManager::*)(int)>::call\n"
           "race_top:SyncManager::qt_static_metacall\n";
}
#endif

#include "ConsoleTestSupport.h"

#include <QDataStream>
#include <QElapsedTimer>

#include "memapi/ParamInfo.h"
#include "utilities/Helpers.h"

namespace ConsoleTest
{

ValueWidget::ValueWidget(IMemAPI* api, short element, short param, short channel)
{
    setMemAPI(api);
    (void)setMemAPIaddress(element, param, channel);
    (void)connectMemAPI();
    setConnected(true);
    if (auto* product = dynamic_cast<R7QIMemAPI*>(api); product && product->MAPI_qself())
        installEventFilter(product->MAPI_qself());
}

int ValueWidget::connectMemAPI()
{
    if (memAPIReady() && m_memAPI)
    {
        ++silenceCounter();
        m_memAPI->MAPI_registerObserver(this, observerId(), nullptr);
        --silenceCounter();
    }
    return IMemAPI::kSuccess;
}

int ValueWidget::value() const
{
    return m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
}

void ValueWidget::setValue(int newValue)
{
    (void)m_memAPI->MAPI_setIndParam(element, param, channel, newValue, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
}

int ValueWidget::process(const Q_UINT8* rawData, int operation, Q_UINT32)
{
    if (!NS_Utilities::mainThreadRunning())
        return MAPI_postObserverEvent(m_memAPI, this);
    switch (operation)
    {
    case kProxyChanged:
        ++alerts;
        break;
    case kProxyCopy:
        TParamInfoWriter(*this, value(), reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData)));
        break;
    case kProxyReset:
        setValue(m_memAPI->MAPI_getIndParamDefault(element, param, channel, false, nullptr));
        break;
    default:
        break;
    }
    return IMemAPI::kSuccess;
}

bool processEventsUntil(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition())
    {
        if (timer.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace ConsoleTest
