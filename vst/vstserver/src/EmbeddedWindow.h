#pragma once
// CEmbeddedWindow: the editor's place inside a host's X11 window. A plain widget with a native window of its
// own whose parent is the host's window (a foreign QWindow); a QtHostView over it is the parent view the
// editor's page is activated in. When the editor's window inside changes its size, the container follows and
// the host is told through the resize callback.
//
// The keyboard: a host that embeds a foreign X window keeps the X input focus on a window of its own, and not
// every host hands the keys on through the view's key calls. A mouse press in the editor therefore gives the
// container the X input focus, as a click gives a top-level window the keyboard; keys then reach the editor's
// focus widget as they do in the standalone program. A key that no widget of the editor uses comes back to
// the container, which sends it on to the host's window (a press, and the release of a press sent on), so the
// host's own keys (its transport's Space) still work while the editor has the keyboard; while a text entry
// has the focus every key stays in the editor, as in the standalone program. A key goes on at most once: only
// one the keyboard made goes on, never one another client sent into the editor's window (a host may send back
// every key it gets, the editor's own among them), nor one that came through the view's key calls (the host
// has the answer of those calls). The presses sent on are forgotten when the container loses the X input
// focus, and a press that stays in the editor forgets the one of its key sent before.
//
// Qt runs on the host's GUI thread. Where the host's thread already iterates the GLib context Qt's event
// dispatcher works on (GTK hosts), Qt's timers, sockets and X events run there by themselves, and
// processEvents only delivers posted events: iterating that context from inside the host's own dispatch
// would run the host's handlers within the plug-in's call. Everywhere else processEvents runs Qt's pending
// events once, without waiting, from the host's run loop. GUI thread only.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>

#include "vstapi/EditorConnect.h"

class QtHostView;
namespace embedded_window
{
class InputWatcher;
}

class CEmbeddedWindow final : public QObject, public VstIEmbeddedWindow
{
public:
    // Null when the application is not on X11 or the window does not exist.
    static CEmbeddedWindow* create(std::uint64_t nativeWindow, std::int32_t width, std::int32_t height,
                                   VstEmbeddedResizeCallback resized, void* userData);

    void release() override;
    void* hostView() override;
    void setSize(std::int32_t width, std::int32_t height) override;
    std::int32_t displayDescriptor() override;
    void processEvents() override;

    QWidget* container() const { return m_container.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CEmbeddedWindow(QWindow* foreign, std::uint32_t root, std::int32_t width, std::int32_t height,
                    VstEmbeddedResizeCallback resized, void* userData);
    ~CEmbeddedWindow() override;

    QPointer<QWindow> m_foreign;
    QPointer<QWidget> m_container;
    std::unique_ptr<QtHostView> m_hostView;
    std::unique_ptr<embedded_window::InputWatcher> m_input;
    VstEmbeddedResizeCallback m_resized;
    void* m_userData;
};
