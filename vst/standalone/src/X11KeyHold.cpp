#include "X11KeyHold.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdint>

namespace x11_key_hold
{

const QByteArray kXcbEvent = QByteArrayLiteral("xcb_generic_event_t");
// The bit the X server sets in the type of an event a client sent.
constexpr std::uint8_t kSentBit = 0x80;
// A key sent again comes back within a turn of the X server; should one never come (the server refused it),
// the keys held behind it go on after this long of the event loop's time.
constexpr int kReturnLimitMs = 2000;

std::uint8_t typeOf(std::uint8_t responseType)
{
    return static_cast<std::uint8_t>(responseType & ~kSentBit);
}

bool sameKey(const xcb_key_press_event_t& one, const xcb_key_press_event_t& other)
{
    return typeOf(one.response_type) == typeOf(other.response_type) && one.detail == other.detail &&
           one.time == other.time && one.state == other.state && one.event == other.event;
}

// Whether the X window is one of the program's windows now.
bool ownWindow(xcb_window_t id)
{
    for (const QWindow* window : QGuiApplication::allWindows())
        if (window->handle() && window->winId() == id)
            return true;
    return false;
}

} // namespace x11_key_hold
using x11_key_hold::kReturnLimitMs;
using x11_key_hold::kSentBit;
using x11_key_hold::kXcbEvent;
using x11_key_hold::ownWindow;
using x11_key_hold::sameKey;
using x11_key_hold::typeOf;

X11KeyHold::X11KeyHold()
{
    m_bound.setSingleShot(true);
    QObject::connect(&m_bound, &QTimer::timeout, &m_bound, [this] { giveUpWaiting(); });
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        m_connection = x11->connection();
}

X11KeyHold::~X11KeyHold()
{
    QObject::disconnect(m_targetWatch);
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11KeyHold::hold()
{
    if (!m_connection)
        return;
    m_holding = true;
    m_passing = nullptr;
    if (!m_installed)
    {
        m_installed = true;
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

void X11KeyHold::letThrough(QWindow* window)
{
    m_passing = window;
}

void X11KeyHold::handTo(QWindow* window)
{
    if (!m_holding)
        return;
    m_holding = false;
    m_passing = nullptr;
    m_handing = true;
    QObject::disconnect(m_targetWatch);
    m_target = window;
    if (window)
        m_targetWatch = QObject::connect(window, &QObject::destroyed, &m_bound, [this] { targetGone(); });
    sendHeld();
    stopWhenDone();
}

void X11KeyHold::drop()
{
    if (!m_holding)
        return;
    m_holding = false;
    m_passing = nullptr;
    m_held.clear();
    // A hand-over of an earlier hold ends by itself once its keys are back.
    if (m_handing)
        return;
    if (m_installed)
    {
        m_installed = false;
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool X11KeyHold::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != kXcbEvent || !message)
        return false;
    const std::uint8_t type = typeOf(static_cast<const xcb_generic_event_t*>(message)->response_type);
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto& key = *static_cast<const xcb_key_press_event_t*>(message);
    if (key.response_type & kSentBit)
    {
        // One of the keys sent again, back in order: Qt takes it as typed.
        if (!m_sent.empty() && sameKey(key, m_sent.front()))
        {
            m_sent.pop_front();
            if (!m_sent.empty())
                m_bound.start(kReturnLimitMs);
            stopWhenDone();
        }
        return false;
    }
    if (!m_holding && !m_handing)
        return false;
    if (m_holding && passes(key.event))
        return false;
    m_held.push_back(key);
    if (!m_holding)
        sendHeld();
    return true;
}

bool X11KeyHold::passes(xcb_window_t id) const
{
    if (!m_passing || !m_passing->handle())
        return false;
    // The window passed, or a pop-up over it (its file name's completions, a list opened from it), which
    // takes the keyboard while it shows.
    for (const QWindow* window : QGuiApplication::allWindows())
        if (window->handle() && window->winId() == id)
        {
            for (const QWindow* over = window; over; over = over->transientParent())
                if (over == m_passing)
                    return true;
            return window->type() == Qt::Popup;
        }
    return false;
}

void X11KeyHold::sendHeld()
{
    if (m_held.empty())
        return;
    xcb_window_t target = XCB_WINDOW_NONE;
    if (m_target && m_target->handle())
        target = static_cast<xcb_window_t>(m_target->winId());
    while (!m_held.empty())
    {
        xcb_key_press_event_t key = m_held.front();
        m_held.pop_front();
        if (target != XCB_WINDOW_NONE)
            key.event = target;
        else if (!ownWindow(key.event))
            continue;
        key.response_type = typeOf(key.response_type);
        const std::uint32_t mask =
            key.response_type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
        xcb_send_event(m_connection, 0, key.event, mask, reinterpret_cast<const char*>(&key));
        m_sent.push_back(key);
    }
    xcb_flush(m_connection);
    if (!m_sent.empty() && !m_bound.isActive())
        m_bound.start(kReturnLimitMs);
}

void X11KeyHold::targetGone()
{
    // What was sent to it went with it; the keys held behind go to their own windows, where they still are.
    m_sent.clear();
    m_target = nullptr;
    if (!m_holding)
        sendHeld();
    stopWhenDone();
}

void X11KeyHold::giveUpWaiting()
{
    // The keys held behind go on; those still under way pass as they come.
    m_sent.clear();
    if (!m_holding)
        sendHeld();
    m_sent.clear();
    stopWhenDone();
}

void X11KeyHold::stopWhenDone()
{
    // Keys held for a hold begun meanwhile stay held for it.
    if (!m_handing || !m_sent.empty() || (!m_holding && !m_held.empty()))
        return;
    m_handing = false;
    m_bound.stop();
    QObject::disconnect(m_targetWatch);
    m_target = nullptr;
    if (m_installed && !m_holding)
    {
        m_installed = false;
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}
