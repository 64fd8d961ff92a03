#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

#include "platform/qtoptserver_export.h"

class QApplication;
class QThread;
class TMarshallEvent;

// The application server: the process's one Qt application, shared by every editor library, with its GUI
// thread (the thread of the application object) and a dispatcher that runs posted calls there.
//
// Instance adopts the application that exists (the standalone program's, a host's, a test's) or creates one
// on the calling thread, which then is the GUI thread; without a display (neither DISPLAY nor
// WAYLAND_DISPLAY, and no QT_QPA_PLATFORM) the created application draws offscreen. Every Instance counts one
// use, every release gives one up. The last release deletes an application the server created (on the GUI
// thread; off it the application is kept and the fact reported; once the process exits, from a static
// object's destructor, it is left to the process's end); an adopted application is never deleted.
// Events run whenever the GUI thread runs Qt's event loop or processes events.
//
// Instance, release and usageCount may be called from any thread; one lock guards the count and the created
// application, and it is not held while the application is deleted. A lock of its own guards the dispatcher
// from a post under way to its deletion; it is held for neither more nor less than that.
//
// Posted calls wait for the GUI thread in a queue of the server's own, under a std::mutex, and never in Qt's
// queue of posted events: a worker thread hands a call over without touching the GUI thread's Qt queue (whose
// lock the thread sanitizer cannot see, so that every such hand-over looked like a race to it). A post from a
// worker wakes the GUI thread through an eventfd that the dispatcher watches; a post on the GUI thread itself
// has Qt post the dispatcher a note to run the queue, so that QCoreApplication::sendPostedEvents runs it too.
class QTOPTSERVER_EXPORT CAppServer
{
public:
    static CAppServer* Instance();
    void release();
    int usageCount() const;

    // Whether the editor can make widgets: the process's application is a QApplication. A host whose
    // application is a QCoreApplication (a scanner's) can load, list and initialise the editor all the same,
    // and hears nothing of it; only a call that is about to make widgets asks, and when it cannot, the reason
    // is reported (once a process) and the caller makes none.
    static bool widgetsPossible();

    // A lengthy action begins: the wait cursor shows until the GUI thread's next turn of the event loop. From
    // another thread the call is posted to the GUI thread. Nothing happens without a GUI application.
    static void PrepareForBusyAction();

    // A QObject on the GUI thread. A TMarshallEvent posted to it runs its call there; calls run in posting
    // order. Null until the first Instance; it lives as long as the application and goes with it (on the GUI
    // thread). Off the GUI thread the pointer read here may be freed at any moment: post with
    // postMarshallEvent, which holds the dispatcher while it posts.
    static std::atomic<QObject*> s_marshallDispatcher;

    // Queues the event for the dispatcher, from any thread, even while the application goes away: true when
    // queued; false, with the event deleted, when there is no dispatcher. The dispatcher is not deleted while
    // a post to it is under way. The GUI thread sends each queued event to the dispatcher (through its event
    // filters) in posting order, when its event loop runs or it processes events; events still queued when
    // the dispatcher goes are deleted undelivered.
    static bool postMarshallEvent(TMarshallEvent* event);
    // Has `call` run on the GUI thread while `target` lives, for a worker that would otherwise make a queued
    // call (a queued signal, QMetaObject::invokeMethod): through postMarshallEvent, or, before there is a
    // dispatcher, as a queued call on the target's thread.
    static void postCall(QObject* target, std::function<void()> call);
    // Runs `call` at once when the caller is on `target`'s thread, and from any other thread as postCall: for
    // a signal a worker raises whose receivers live on the GUI thread.
    static void runOrPostCall(QObject* target, std::function<void()> call);
    // Connects `signal`, raised on any thread (a watchdog's time-out), so that each emission has `slot` run
    // on the GUI thread while `receiver` lives, through postCall.
    template <typename Sender, typename Signal, typename Receiver>
    static QMetaObject::Connection connectToGuiThread(const Sender* sender, Signal signal, Receiver* receiver,
                                                      void (Receiver::*slot)())
    {
        return QObject::connect(
            sender, signal, receiver,
            [receiver, slot] { postCall(receiver, [receiver, slot] { (receiver->*slot)(); }); },
            Qt::DirectConnection);
    }
    // Runs the calls queued so far, on the GUI thread (elsewhere it does nothing), for a caller that needs
    // them done before it goes on.
    static void runPostedCalls();
    // The GUI thread (the dispatcher's), or null when there is no dispatcher.
    static QThread* guiThread();

private:
    CAppServer() = default;

    mutable std::mutex m_mutex; // guards m_uses and m_ownApplication
    int m_uses = 0;
    QApplication* m_ownApplication = nullptr;
};

// A call carried to the GUI thread: a target object and a plain function taking it, with no further argument,
// an int, three ints or a text, or a function object that needs the target alive. Posted with
// CAppServer::postMarshallEvent (or given to CAppServer::s_marshallDispatcher as a Qt event), it calls the
// function once on the GUI thread. The queue owns the event and deletes it; the target is not owned.
//
// The target is held by a guarded pointer: when a target given at posting has been destroyed before the event
// is delivered, the function is not called (it would get a dangling pointer). A null target posted on purpose
// still reaches the function. An event deleted undelivered (its receiver or the application went away) calls
// nothing.
//
// The call lets go of the target, the text and the function object (with what it captured) as soon as it has
// been made, on the GUI thread: whoever deletes the event afterwards (Qt's loop, for an event that went
// through Qt's queue) destroys nothing of the caller's. In the thread sanitizer build the event also tells
// the sanitizer of its hand-over (made on the posting thread, delivered on the GUI thread), which Qt's queue
// orders out of its sight.
class QTOPTSERVER_EXPORT TMarshallEvent : public QEvent
{
public:
    using Call = void (*)(QObject* target);
    using IntCall = void (*)(QObject* target, int value);
    using ThreeIntCall = void (*)(QObject* target, int first, int second, int third);
    using TextCall = void (*)(QObject* target, const QString& text);

    TMarshallEvent(QObject* target, Call call);
    TMarshallEvent(QObject* target, IntCall call, int value);
    TMarshallEvent(QObject* target, ThreeIntCall call, int first, int second, int third);
    TMarshallEvent(QObject* target, TextCall call, const QString& text);
    TMarshallEvent(QObject* target, std::function<void()> function);
    ~TMarshallEvent() override;

    // The event type of every TMarshallEvent.
    static QEvent::Type eventType();

    // Makes the call, once; further calls do nothing. The dispatcher calls it on the GUI thread.
    void dispatch();

private:
    QPointer<QObject> m_target;
    bool m_withTarget;
    Call m_call = nullptr;
    IntCall m_intCall = nullptr;
    ThreeIntCall m_threeIntCall = nullptr;
    TextCall m_textCall = nullptr;
    std::function<void()> m_function;
    int m_values[3] = {0, 0, 0};
    QString m_text;
    bool m_dispatched = false;
};
