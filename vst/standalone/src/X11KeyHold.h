#pragma once
// Keys held where the X server hands them to the program, before Qt reads them, and sent again later.
//
// Qt gives a window that a modal dialog blocks no key at all: a key the X server still addressed to the main
// window, typed before the dialog took the focus (the window manager, or Qt itself without one, gives it a
// moment after it shows), is dropped without a trace. Held here, it is sent again to the dialog once the
// dialog has the focus, as the X server sends an event on a client's behalf; Qt reads such an event as a
// typed key, with the modifiers it carries.
//
// hold() starts holding every key press and release the X server sends the program. handTo() sends the held
// keys again, in order: to a window of the program, or each to the window it was meant for; until the last
// of them has come back, the keys typed meanwhile are held too and sent after them, so that none overtakes
// them. Then holding ends (a hold begun meanwhile keeps its own keys). drop() ends holding and forgets the
// keys held instead. While holding, letThrough() lets the keys addressed to one window and its pop-ups pass
// (a dialog the person answers meanwhile). A target window destroyed before its keys came back ends the
// hand-over: the keys still held go to their own windows, where those still are. Should a key sent again not
// come back within two seconds of the event loop's time, the keys held behind it go on without waiting for
// it.
//
// Nothing is held where Qt does not run on X (another platform, or offscreen). GUI thread only.

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <deque>

#include <xcb/xcb.h>

class X11KeyHold final : public QAbstractNativeEventFilter
{
public:
    X11KeyHold();
    ~X11KeyHold() override;
    X11KeyHold(const X11KeyHold&) = delete;
    X11KeyHold& operator=(const X11KeyHold&) = delete;

    // Holds every key from now on; nothing where keys cannot be held.
    void hold();
    // While holding, the keys the X server addresses to this window (a dialog that has the keyboard) or to a
    // pop-up over it pass; the others are still held.
    void letThrough(QWindow* window);
    // Sends the held keys again to the window (null: each to its own) and ends holding once they are back.
    void handTo(QWindow* window);
    // Ends holding and forgets the keys held (a hand-over still under way goes on).
    void drop();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void sendHeld();
    // Whether a key the X server addresses to that window passes while holding.
    bool passes(xcb_window_t id) const;
    void targetGone();
    void giveUpWaiting();
    void stopWhenDone();

    xcb_connection_t* m_connection = nullptr;
    bool m_installed = false;
    bool m_holding = false;
    // Set by handTo until every key sent again is back.
    bool m_handing = false;
    QPointer<QWindow> m_target;
    QPointer<QWindow> m_passing;
    QMetaObject::Connection m_targetWatch;
    // Bounds the wait for the keys sent again (and is the context of the connections).
    QTimer m_bound;
    // As the X server sent them.
    std::deque<xcb_key_press_event_t> m_held;
    // As sent again, awaiting their return in order.
    std::deque<xcb_key_press_event_t> m_sent;
};
