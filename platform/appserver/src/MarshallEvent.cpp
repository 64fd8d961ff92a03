#include "platform/appserver/AppServer.h"

#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace marshall_event
{
// The event's hand-over from the thread that made it to the one that delivers or deletes it. A queue that the
// sanitizer sees (the application server's own) orders the two anyway; Qt's queue of posted events does it
// under a lock the sanitizer cannot see.
void madeOnThisThread([[maybe_unused]] TMarshallEvent* event)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(event);
#endif
}

void takenOnThisThread([[maybe_unused]] TMarshallEvent* event)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(event);
#endif
}
} // namespace marshall_event
using marshall_event::madeOnThisThread;
using marshall_event::takenOnThisThread;

TMarshallEvent::TMarshallEvent(QObject* target, Call call)
    : QEvent(eventType()), m_target(target), m_withTarget(target != nullptr), m_call(call)
{
    madeOnThisThread(this);
}

TMarshallEvent::TMarshallEvent(QObject* target, IntCall call, int value)
    : QEvent(eventType()), m_target(target), m_withTarget(target != nullptr), m_intCall(call), m_values{value}
{
    madeOnThisThread(this);
}

TMarshallEvent::TMarshallEvent(QObject* target, ThreeIntCall call, int first, int second, int third)
    : QEvent(eventType()), m_target(target), m_withTarget(target != nullptr),
      m_threeIntCall(call), m_values{first, second, third}
{
    madeOnThisThread(this);
}

TMarshallEvent::TMarshallEvent(QObject* target, TextCall call, const QString& text)
    : QEvent(eventType()), m_target(target), m_withTarget(target != nullptr), m_textCall(call), m_text(text)
{
    madeOnThisThread(this);
}

TMarshallEvent::TMarshallEvent(QObject* target, std::function<void()> function)
    : QEvent(eventType()), m_target(target), m_withTarget(target != nullptr), m_function(std::move(function))
{
    madeOnThisThread(this);
}

TMarshallEvent::~TMarshallEvent()
{
    takenOnThisThread(this);
}

QEvent::Type TMarshallEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void TMarshallEvent::dispatch()
{
    takenOnThisThread(this);
    if (m_dispatched)
        return;
    m_dispatched = true;
    // What the call carries goes with this frame, once the call is made.
    const QPointer<QObject> guarded = std::exchange(m_target, nullptr);
    const QString text = std::exchange(m_text, QString());
    const std::function<void()> function = std::exchange(m_function, nullptr);
    QObject* target = guarded.data();
    if (m_withTarget && !target)
        return; // the target died on the way
    if (m_call)
        m_call(target);
    else if (m_intCall)
        m_intCall(target, m_values[0]);
    else if (m_threeIntCall)
        m_threeIntCall(target, m_values[0], m_values[1], m_values[2]);
    else if (m_textCall)
        m_textCall(target, text);
    else if (function)
        function();
}
