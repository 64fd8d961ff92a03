#pragma once
// InWindowDrag: a drag and drop carried out by the editor's own widgets, for an editor whose window lies
// inside another program's window (the plug-in's editor in a host). The window system's drag cannot serve
// there: it looks for its drop site from the screen's top-level windows down, finds the host's window, and
// talks to the host instead of to the editor's own widgets beneath the pointer; and Qt's QDrag::exec runs a
// loop of its own inside the host's event handling, which the host neither expects nor waits out.
//
// The drag runs on the events the editor gets anyway: the button pressed on the source stays down, so every
// move and the release come to the editor's window (the X server's pointer grab of a press). An event filter
// on the application takes the moves (they reach no widget while the drag runs), finds the widget under the
// pointer that accepts drops in any visible window of the editor, and hands it the same drag enter, move,
// leave and drop events the window system's drag gives (Qt's order: an enter is followed by a move; a drop
// only where the last answer accepted). The release itself goes on to the widget after the drop, as after
// the window system's drag. Escape, a press of a button, a move without the left button, or the end of the
// source widget cancel the drag. start() returns at once: no loop of its own runs.
//
// The drag owns its MIME data and its picture window, and deletes itself (deleteLater) once finished;
// finished is called once, with the action of the drop (IgnoreAction when nothing took it), unless the source
// widget went first. GUI thread only.

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QMimeData;
class QWidget;

class InWindowDrag final : public QObject
{
    Q_OBJECT

public:
    using Finished = std::function<void(Qt::DropAction)>;

    // Starts a drag from the source (which must have the left button down on it). The drag is a child of the
    // source and takes the MIME data; it answers nullptr, and deletes the data, when either is missing.
    static InWindowDrag* start(QWidget* source, QMimeData* mimeData, const QPixmap& picture,
                               Qt::DropActions actions, Finished finished);
    // Whether the widget's window lies inside another program's window (a window Qt did not make).
    static bool insideForeignWindow(const QWidget* widget);
    // Whether any shown window of the application lies inside another program's window.
    static bool anyWindowInsideForeignWindow();

    ~InWindowDrag() override;
    InWindowDrag(const InWindowDrag&) = delete;
    InWindowDrag& operator=(const InWindowDrag&) = delete;

    const QMimeData* mimeData() const { return m_mimeData.get(); }
    // The widget that has the drag now (it accepted the enter), or nullptr.
    QWidget* target() const { return m_entered ? m_target.data() : nullptr; }
    // The picture's window (for tests).
    QWidget* pictureWindow() const;
    bool isFinished() const { return m_finished; }

    // Ends the drag without a drop.
    void cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InWindowDrag(QWidget* source, QMimeData* mimeData, const QPixmap& picture, Qt::DropActions actions,
                 Finished finished);
    // The widget accepting drops under the global position, and the position in it.
    QWidget* widgetAt(const QPoint& global, QPoint* local) const;
    void moveTo(const QPoint& global, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void dropAt(const QPoint& global, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void leaveTarget();
    void showCursor();
    void finish(Qt::DropAction action);
    // Takes the filter away and puts the cursor and the picture away; once.
    void tidy();

    QPointer<QWidget> m_source;
    std::unique_ptr<QMimeData> m_mimeData;
    Qt::DropActions m_actions;
    Finished m_whenFinished;
    std::unique_ptr<QLabel> m_picture;
    QPointer<QWidget> m_target;
    bool m_entered = false;
    bool m_accepted = false;
    Qt::DropAction m_action = Qt::IgnoreAction;
    bool m_finished = false;
    bool m_tidied = false;
    bool m_cursorSet = false;
};
