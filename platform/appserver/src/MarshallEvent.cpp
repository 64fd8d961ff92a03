#include "platform/appserver/AppServer.h"

#include <utility>

TMarshallEvent::TMarshallEvent(QObject* target, Call call)
    : QEvent(eventType()), m_target(target), m_withTarget(target != nullptr), m_call(call)
{
}

TMarshallEvent::TMarshallEvent(QObject* target, IntCall call, int value)
    : QEvent(eventType()), m_target(target), m_withTarget(target != nullptr), m_intCall(call), m_values{value}
{
}

TMarshallEvent::TMarshallEvent(QObject* target, ThreeIntCall call, int first, int second, int third)
    : QEvent(eventType()), m_target(target), m_withTarget(target != nullptr),
      m_threeIntCall(call), m_values{first, second, third}
{
}

TMarshallEvent::TMarshallEvent(QObject* target, TextCall call, const QString& text)
    : QEvent(eventType()), m_target(target), m_withTarget(target != nullptr), m_textCall(call), m_text(text)
{
}

TMarshallEvent::TMarshallEvent(QObject* target, std::function<void()> function)
    : QEvent(eventType()), m_target(target), m_withTarget(target != nullptr), m_function(std::move(function))
{
}

TMarshallEvent::~TMarshallEvent() = default;

QEvent::Type TMarshallEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void TMarshallEvent::dispatch()
{
    if (m_dispatched)
        return;
    m_dispatched = true;
    QObject* target = m_target.data();
    if (m_withTarget && !target)
        return; // the target died on the way
    if (m_call)
        m_call(target);
    else if (m_intCall)
        m_intCall(target, m_values[0]);
    else if (m_threeIntCall)
        m_threeIntCall(target, m_values[0], m_values[1], m_values[2]);
    else if (m_textCall)
        m_textCall(target, m_text);
    else if (m_function)
        m_function();
}
