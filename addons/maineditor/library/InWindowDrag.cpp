/*
 * Runs a drag and drop among the application's own widgets without the window system's drag: an
 * event filter on the application turns mouse input into drag enter, move, leave and drop events
 * sent straight to the widgets. start() creates the drag, moveTo() finds the target and keeps its
 * last answer (entered, accepted, action), and dropAt() or cancel() ends it through finish(),
 * which reports the result. That stored answer also picks the cursor and decides whether a release
 * becomes a drop. The object is a child of the source widget and deletes itself after finishing.
 */
#include "library/InWindowDrag.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace InWindowDragDetail
{

bool handleInsideForeignWindow(const QWidget* top)
{
    // Without a native handle there is no parent chain to climb, so the answer is false; the climb
    // starts at the handle's parent, not at the window itself.
    const QWindow* handle = top ? top->windowHandle() : nullptr;
    for (const QWindow* window = handle ? handle->parent() : nullptr; window; window = window->parent())
        if (window->type() == Qt::ForeignWindow)
            return true;
    return false;
}

Qt::CursorShape cursorOf(bool canDrop, Qt::DropAction action)
{
    // A refusal outranks the action. Any accepted action other than a move, a link for instance,
    // shows the copy cursor.
    if (!canDrop)
        return Qt::ForbiddenCursor;
    return action == Qt::MoveAction ? Qt::DragMoveCursor : Qt::DragCopyCursor;
}

} // namespace InWindowDragDetail

InWindowDrag* InWindowDrag::start(QWidget* source, QMimeData* mimeData, const QPixmap& picture,
                                  Qt::DropActions actions, Finished finished)
{
    if (!source || !mimeData)
    {
        // The drag owns the data from the call on, so it is deleted here too when no drag starts.
        // The callback is not called in that case; the null return is the only sign.
        delete mimeData;
        return nullptr;
    }
    return new InWindowDrag(source, mimeData, picture, actions, std::move(finished));
}

bool InWindowDrag::insideForeignWindow(const QWidget* widget)
{
    return widget && InWindowDragDetail::handleInsideForeignWindow(widget->window());
}

bool InWindowDrag::anyWindowInsideForeignWindow()
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    return std::any_of(tops.begin(), tops.end(),
                       [](const QWidget* top)
                       { return top->isVisible() && InWindowDragDetail::handleInsideForeignWindow(top); });
}

InWindowDrag::InWindowDrag(QWidget* source, QMimeData* mimeData, const QPixmap& picture,
                           Qt::DropActions actions, Finished finished)
    : QObject(source), m_source(source), m_mimeData(mimeData), m_actions(actions),
      m_whenFinished(std::move(finished))
{
    if (!picture.isNull())
    {
        // As the window system's drag shows it: a window of its own that no input reaches, at the pointer.
        m_picture = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint |
                                                          Qt::WindowTransparentForInput |
                                                          Qt::WindowDoesNotAcceptFocus);
        m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_picture->setAttribute(Qt::WA_ShowWithoutActivating);
        m_picture->setAttribute(Qt::WA_TranslucentBackground);
        m_picture->setPixmap(picture);
        m_picture->resize(picture.size());
        if (const QBitmap mask = picture.mask(); !mask.isNull())
            m_picture->setMask(mask);
        m_picture->move(QCursor::pos());
        m_picture->show();
    }
    // Filtering at the application shows the drag the events of every widget, whichever one had
    // the press.
    QCoreApplication::instance()->installEventFilter(this);
    showCursor();
}

InWindowDrag::~InWindowDrag()
{
    // Destroyed while still running, for example with its source, the drag sends the target its
    // leave but does not call the callback.
    if (!m_finished)
        leaveTarget();
    tidy();
}

QWidget* InWindowDrag::pictureWindow() const
{
    return m_picture.get();
}

void InWindowDrag::cancel()
{
    if (m_finished)
        return;
    // The target hears its leave before the callback reports IgnoreAction.
    leaveTarget();
    finish(Qt::IgnoreAction);
}

QWidget* InWindowDrag::widgetAt(const QPoint& global, QPoint* local) const
{
    // Qt's answer first, where it knows the top-level window under the pointer (it does not for a window
    // inside another program's); then the editor's own windows, those inside another program's window last,
    // as the others lie over it.
    QList<QWidget*> windows;
    const QWindow* under = QGuiApplication::topLevelAt(global);
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops)
        if (under && top->windowHandle() == under)
            windows.append(top);
    for (bool embedded : {false, true})
        for (QWidget* top : tops)
            if (!windows.contains(top) && InWindowDragDetail::handleInsideForeignWindow(top) == embedded)
                windows.append(top);
    for (QWidget* top : windows)
    {
        // The drag's own picture lies at the pointer and would otherwise be found at every move.
        if (!top->isVisible() || top == m_picture.get() || top->windowType() == Qt::ToolTip ||
            top->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        const QPoint at = top->mapFromGlobal(global);
        if (!top->rect().contains(at))
            continue;
        // The first window that holds the point decides, even when nothing in it takes drops.
        QWidget* widget = top->childAt(at);
        if (!widget)
            widget = top;
        // Climbs to the nearest enabled widget that takes drops: over a plain label in an
        // accepting frame, the frame is the target. The climb ends at the window, so a dialog
        // never passes the drag to the widget that is its parent.
        while (widget && !(widget->acceptDrops() && widget->isEnabled()))
            widget = widget->isWindow() ? nullptr : widget->parentWidget();
        if (widget && local)
            *local = widget->mapFromGlobal(global);
        return widget;
    }
    return nullptr;
}

void InWindowDrag::moveTo(const QPoint& global, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    if (m_picture)
        m_picture->move(global);
    QPoint local;
    QWidget* widget = widgetAt(global, &local);
    // A widget that refused the enter stays the target with m_entered false, so it gets no moves,
    // no leave and no second enter until the pointer has been elsewhere.
    if (widget != m_target)
    {
        leaveTarget();
        m_target = widget;
        m_entered = false;
        m_accepted = false;
        m_action = Qt::IgnoreAction;
        if (widget)
        {
            QDragEnterEvent enter(local, m_actions, m_mimeData.get(), buttons, modifiers);
            QCoreApplication::sendEvent(widget, &enter);
            // The handler may have destroyed the widget, so the target is looked at again after
            // the event.
            m_entered = m_target && enter.isAccepted();
            m_accepted = m_entered;
            m_action = enter.dropAction();
        }
    }
    // An enter is always followed by a move, which starts with the answer the last event gave.
    if (m_target && m_entered)
    {
        QDragMoveEvent move(local, m_actions, m_mimeData.get(), buttons, modifiers);
        // If the enter was accepted with a copy, the move starts accepted with a copy, and a
        // handler that leaves the event alone keeps that answer.
        move.setDropAction(m_action);
        move.setAccepted(m_accepted);
        QCoreApplication::sendEvent(m_target, &move);
        m_accepted = move.isAccepted();
        m_action = move.dropAction();
    }
    if (!m_target)
        m_entered = false;
    showCursor();
}

void InWindowDrag::dropAt(const QPoint& global, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    Qt::DropAction result = Qt::IgnoreAction;
    QPoint local;
    // A release over another widget than the last move's goes through moveTo() first, so the new
    // target gets its enter and move before the drop.
    if (widgetAt(global, &local) != m_target || !m_target)
        moveTo(global, buttons, modifiers);
    if (m_target && m_entered && m_accepted && m_action != Qt::IgnoreAction)
    {
        QDropEvent drop(m_target->mapFromGlobal(global), m_actions, m_mimeData.get(), buttons, modifiers);
        drop.setDropAction(m_action);
        // The drop ends the target's part: no leave follows it.
        m_entered = false;
        QCoreApplication::sendEvent(m_target, &drop);
        // A drop the target does not accept is reported as IgnoreAction, whatever the moves had
        // promised.
        if (drop.isAccepted())
            result = drop.dropAction();
    }
    else
        leaveTarget();
    finish(result);
}

void InWindowDrag::leaveTarget()
{
    // The state is copied and cleared before the event goes out, so a nested call finds no target
    // and sends no second leave.
    QPointer<QWidget> target = m_target;
    const bool entered = m_entered;
    m_target = nullptr;
    m_entered = false;
    m_accepted = false;
    m_action = Qt::IgnoreAction;
    if (target && entered)
    {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(target, &leave);
    }
}

void InWindowDrag::showCursor()
{
    const Qt::CursorShape shape =
        InWindowDragDetail::cursorOf(m_entered && m_accepted && m_action != Qt::IgnoreAction, m_action);
    // Override cursors stack in Qt: the first call pushes one and later calls replace it, so the
    // single restore in tidy() balances any number of moves.
    if (m_cursorSet)
        QGuiApplication::changeOverrideCursor(shape);
    else
        QGuiApplication::setOverrideCursor(shape);
    m_cursorSet = true;
}

void InWindowDrag::finish(Qt::DropAction action)
{
    if (m_finished)
        return;
    // Set first, so that events arriving from here on pass the filter and a further cancel() does
    // nothing.
    m_finished = true;
    tidy();
    // The callback runs last and from a local, with filter, cursor and picture already gone: it
    // may open a dialog, or delete the source and this object with it.
    Finished finished = std::move(m_whenFinished);
    deleteLater();
    if (finished)
        finished(action);
}

void InWindowDrag::tidy()
{
    // Both finish() and the destructor come here; a second restore would take away a cursor
    // somebody else had set.
    if (m_tidied)
        return;
    m_tidied = true;
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    if (m_cursorSet)
        QGuiApplication::restoreOverrideCursor();
    m_cursorSet = false;
    m_picture.reset();
}

bool InWindowDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (m_finished)
        return false;
    // The window gets each event before the widget Qt hands it to: the window's copy passes, so that Qt keeps
    // its account of the pointer, and the widget's copy is the drag's.
    if (!watched->isWidgetType())
        return false;
    switch (event->type())
    {
    case QEvent::MouseMove:
    {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton))
        {
            // A move without the left button means its release never arrived here, so the drag
            // ends without a drop.
            cancel();
            return false;
        }
        moveTo(mouse->globalPosition().toPoint(), mouse->buttons(), mouse->modifiers());
        return true;
    }
    case QEvent::MouseButtonRelease:
    {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return true;
        dropAt(mouse->globalPosition().toPoint(), mouse->buttons(), mouse->modifiers());
        // The release goes on to the widget that had the press, as after the window system's drag.
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Any further press, of whichever button, abandons the drag and is swallowed.
        cancel();
        return true;
    case QEvent::Wheel:
        return true;
    case QEvent::ShortcutOverride:
        // No shortcut fires while the drag runs.
        event->accept();
        return true;
    case QEvent::KeyPress:
        // The accepted override above makes Qt deliver the key as a plain press, so Escape arrives
        // here even where a shortcut uses it.
        if (static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape)
            cancel();
        return true;
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}
