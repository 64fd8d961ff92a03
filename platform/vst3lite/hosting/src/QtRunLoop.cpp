/*
 * Keeps plug-in timers and descriptor watches in two containers and calls their handlers from Qt's
 * event loop or from advance. Registration stores a counted reference, while the Qt connections
 * capture the bare handler pointer and look it up again on each signal, so an entry that is gone
 * is not called. Callbacks may change either container, so each call is made through a local
 * reference and no iterator is used after it.
 */
#include "vst3lite/hosting/QtRunLoop.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

namespace Steinberg::Vst::Hosting
{

QtRunLoop::QtRunLoop(Clock clock) : m_clock(clock), m_owner(std::make_unique<QObject>()) {}

// clear drops the handlers while all members still exist; m_owner then goes and deletes the Qt
// objects whose deleteLater has not been served yet.
QtRunLoop::~QtRunLoop()
{
    clear();
}

tresult PLUGIN_API QtRunLoop::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IRunLoop)
    return FObject::queryInterface(iid, obj);
}

// Without an application object this is false, so registration is refused then too.
bool QtRunLoop::onGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

tresult PLUGIN_API QtRunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd)
{
    if (!handler || fd < 0)
        return kInvalidArgument;
    if (!onGuiThread())
        return kResultFalse;
    // Only the pair of handler and descriptor must be unique.
    for (const Watch& watch : m_watches)
        if (watch.handler.get() == handler && watch.fd == fd)
            return kResultFalse;
    Watch watch;
    watch.handler = handler;
    watch.fd = fd;
    watch.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, m_owner.get());
    QObject::connect(watch.notifier, &QSocketNotifier::activated, m_owner.get(),
                     [this, handler, fd]
                     {
                         // The handler may unregister itself; it stays alive until its call returns.
                         for (const Watch& w : m_watches)
                         {
                             if (w.handler.get() == handler && w.fd == fd)
                             {
                                 // The callback may erase or move the elements of m_watches, which
                                 // leaves w dangling; hence the copy before the call and the
                                 // return right after it.
                                 IPtr<IEventHandler> keep = w.handler;
                                 keep->onFDIsSet(fd);
                                 return;
                             }
                         }
                     });
    m_watches.push_back(std::move(watch));
    return kResultOk;
}

tresult PLUGIN_API QtRunLoop::unregisterEventHandler(IEventHandler* handler)
{
    if (!handler)
        return kInvalidArgument;
    if (!onGuiThread())
        return kResultFalse;
    bool found = false;
    for (auto it = m_watches.begin(); it != m_watches.end();)
    {
        if (it->handler.get() != handler)
        {
            ++it;
            continue;
        }
        found = true;
        // Deletion comes later, so the notifier is silenced at once.
        it->notifier->setEnabled(false);
        // Deleted once control is back in the event loop: this may run inside the notifier's own signal.
        it->notifier->deleteLater();
        // This drops the run loop's reference and may end the handler; from here on the pointer
        // serves only for comparison.
        it = m_watches.erase(it);
    }
    return found ? kResultOk : kResultFalse;
}

QtRunLoop::Timer* QtRunLoop::findTimer(ITimerHandler* handler)
{
    for (auto& [order, timer] : m_timers)
        if (timer.handler.get() == handler)
            return &timer;
    return nullptr;
}

tresult PLUGIN_API QtRunLoop::registerTimer(ITimerHandler* handler, TimerInterval milliseconds)
{
    if (!handler || milliseconds == 0)
        return kInvalidArgument;
    if (!onGuiThread() || findTimer(handler))
        return kResultFalse;
    Timer timer;
    timer.handler = handler;
    timer.period = milliseconds;
    // Only advance reads this; with the real clock m_now stays 0 and the QTimer keeps the time.
    timer.due = m_now + milliseconds;
    timer.order = m_nextOrder++;
    if (m_clock == Clock::Real)
    {
        timer.qtimer = new QTimer(m_owner.get());
        timer.qtimer->setTimerType(Qt::PreciseTimer);
        // QTimer takes an int, so a longer period is capped at the largest one instead of turning
        // negative.
        timer.qtimer->setInterval(static_cast<int>(std::min<TimerInterval>(milliseconds, 0x7FFFFFFF)));
        QObject::connect(timer.qtimer, &QTimer::timeout, m_owner.get(), [this, handler] { fire(handler); });
        timer.qtimer->start();
    }
    m_timers.emplace(timer.order, std::move(timer));
    return kResultOk;
}

void QtRunLoop::dropTimer(std::map<std::uint64_t, Timer>::iterator it)
{
    if (QTimer* qtimer = it->second.qtimer)
    {
        qtimer->stop();
        // This may run inside the timer's own signal.
        qtimer->deleteLater();
    }
    m_timers.erase(it);
}

tresult PLUGIN_API QtRunLoop::unregisterTimer(ITimerHandler* handler)
{
    if (!handler)
        return kInvalidArgument;
    if (!onGuiThread())
        return kResultFalse;
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
    {
        if (it->second.handler.get() == handler)
        {
            dropTimer(it);
            return kResultOk;
        }
    }
    return kResultFalse;
}

void QtRunLoop::fire(ITimerHandler* handler)
{
    Timer* timer = findTimer(handler);
    if (!timer)
        return;
    // onTimer may unregister the handler, which erases the entry that timer points to.
    IPtr<ITimerHandler> keep = timer->handler;
    keep->onTimer();
}

bool QtRunLoop::advance(TimerInterval milliseconds)
{
    if (m_clock != Clock::Manual || !onGuiThread())
        return false;
    // The target itself is included: with a timer due at 250, advance(49) from 200 stops at 249
    // and fires nothing, and advance(1) then fires it.
    const TimerInterval target = m_now + milliseconds;
    for (;;)
    {
        // The earliest due timer; the map's order settles ties by registration.
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
            if (it->second.due <= target && (next == m_timers.end() || it->second.due < next->second.due))
                next = it;
        if (next == m_timers.end())
            break;
        // The callback sees its own due time as now, so a timer of 15 ms registered in a tick at
        // 20 falls due at 35, even when the target is 60.
        m_now = next->second.due;
        // The next due time is set before the callback, because the callback may erase this entry
        // and invalidate the iterator.
        next->second.due += next->second.period;
        // The callback may change the timers; the search starts again after it.
        IPtr<ITimerHandler> keep = next->second.handler;
        keep->onTimer();
    }
    // The time left after the last tick counts as well.
    m_now = target;
    return true;
}

void QtRunLoop::clear()
{
    while (!m_timers.empty())
        dropTimer(m_timers.begin());
    for (Watch& watch : m_watches)
    {
        watch.notifier->setEnabled(false);
        watch.notifier->deleteLater();
    }
    m_watches.clear();
}

} // namespace Steinberg::Vst::Hosting
