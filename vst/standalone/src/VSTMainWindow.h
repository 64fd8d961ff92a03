#pragma once
// The standalone program's main window: it holds the plug-in's editor view (its central widget is the host
// view the view is attached to) and passes keys, the wheel and the window's activation to the view in the
// VST 3 form. It closes on Ctrl+W through the same path as any close, and the plug-in may refuse a close. The
// view is told when the program gains or loses the activation, not when a window of the program over this one
// (a message box) takes it, so that such a window keeps the keys.
//
// The editor's widgets live in this window and this Qt: a key goes to the focus widget and, when no widget
// takes it, up its parents to this window; a wheel step likewise from the widget under the pointer. The
// window hands the view only what no widget of the editor has had (a key while the focus is on no widget in
// the view's container, a wheel step over none), and never what comes back to it while the view hands an
// event on: each key reaches the widgets, the view and the window once, and menu shortcuts keep working
// from every widget, as Qt resolves them before any widget sees the key.
//
// Until the editor is ready (while its menu bar, in the view's container, is disabled after the view was
// attached) the window holds the keys pressed in it, shortcuts included, and hands them on in order once the
// editor is ready, as if they were pressed then: a key typed before is neither lost nor given to an editor
// that cannot take it yet. A view without a menu bar is ready at once. A dialog of the editor that shows
// meanwhile (a widget with NS_Utilities::kEditorDialogProperty, which locks the bar while it shows: the
// start's synchronisation) takes the keys: those held when it shows are handed to it at once, in order, and
// those typed while it shows go their way at once (its Stop, Start and Close, the window's Ctrl+W); none is
// held for later. The window tells once that the editor is ready (editorReady).
//
// A command of the editor on its way to a modal dialog (counted in the window's
// NS_Utilities::kDialogComingProperty: a File command between its menu trigger and its run, 50 ms later) has
// the keys typed meanwhile held for its own dialog (NS_Utilities::kDialogComingOwnProperty: Open's file to
// open, Save's file to save under): once that dialog takes the activation they are handed to it in order (to
// its focus widget: the file name field) before any key typed to it after them, and none is handed on after
// it. Any other modal dialog the command shows first (whether to save the changes, the file to save under
// that a Yes to it asks for) gets only the keys typed while it shows: a key typed ahead would answer a
// question nobody has read, or name the file the document is saved under; the held keys wait behind it.
// Once the command has run without its own dialog, they are dropped when another dialog showed meanwhile or
// a dialog of the editor shows then (the new document's sync), and otherwise (nothing came between: Save of
// a document with its file) handed on as typed, where the focus is then. On X the keys are held where the X
// server hands them over (X11KeyHold), so that a key still addressed to this window when the dialog shows,
// which Qt would drop as the dialog blocks the window, reaches the dialog too.
//
// A message box of the editor over this window stays centred on it while it shows, also when the window
// moves after the box came up (a box shown at the start, before the window manager placed the window).
//
// GUI thread only.

#include <QEvent>
#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <memory>

class QKeyEvent;
class QMoveEvent;
class X11KeyHold;
class QResizeEvent;
class QWheelEvent;
class QtHostView;

namespace Steinberg::Vst
{
class VSTPlugProvider;
}

// A VST 3 virtual key code and its character (0 for none).
struct VirtualKeyCharacterPair
{
    std::int16_t virtualKey;
    char character;
};

class VSTMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The provider is borrowed and may be null.
    explicit VSTMainWindow(Steinberg::Vst::VSTPlugProvider* provider);
    ~VSTMainWindow() override;

    // An action of the window with that shortcut, triggering the slot of the window.
    void installShortcut(const QString& keySequence, const char* slot);

    // Qt's key event in the VST 3 form: a character, a virtual key code and the modifier bits. False when the
    // event or an out pointer is null.
    static bool convertQtKeyEventToVSTKeyEvent(const QKeyEvent* event, char16_t* character,
                                               std::int16_t* virtualKey, std::int16_t* modifiers);
    // The distance the wheel event gives the view: its delta over 120, or over 2 for a device with fine steps
    // (one that sends pixel deltas or scroll phases); integer division.
    static float wheelDistance(const QWheelEvent* event);

    // The host view over the central widget, which the view is attached to.
    QtHostView* hostView() const { return m_hostView.get(); }
    QWidget* viewContainer() const { return centralWidget(); }

    // From now until the editor is ready, the keys pressed in the window are held (called once the view is
    // attached). Whether the editor is ready is looked at again on the next turn of the event loop, on every
    // key and whenever a menu bar in the window is enabled.
    void holdKeysUntilReady();
    // Whether the editor was ready (once ready, the window holds no key again).
    bool editorIsReady() const { return m_ready; }
    // The keys held now (in this Qt; on X those held before Qt reads them are not counted).
    std::size_t heldKeys() const { return m_held.size(); }
    // Whether the keys are held for a command's dialog now.
    bool holdingForADialog() const { return m_dialogHold == DialogHold::Waiting; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Once, when the editor is ready after holdKeysUntilReady.
    void editorReady();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Whether an event for the receiver went through the editor's widgets (those in the view's container) on
    // its way to this window.
    bool passedTheEditor(const QWidget* receiver) const;
    void forwardKey(QKeyEvent* event, bool press);
    // Whether the object is this window or a widget in it.
    bool inThisWindow(const QObject* object) const;
    // True, and the editor counted ready, when no menu bar in the view's container (one that shows with the
    // window) is disabled.
    bool checkReady();
    // Whether a dialog of the editor shows in the view's container.
    bool dialogShows() const;
    // Moves the message boxes shown over this window to its centre.
    void centreMessageBoxes();
    // Hands the oldest held key on (to the focus widget, else this window; to the focus widget of the modal
    // dialog that took them), the next one on the next turn, once the editor is ready or while a dialog of
    // the editor shows, and not while a command's dialog is awaited.
    void deliverHeldKey();
    void stopHolding();
    // The application's event filter is on while keys are held for the start or for a command's dialog.
    void updateFilter();
    // The count of commands on their way to a dialog changed.
    void dialogComingChanged();
    // The keys held for a command's dialog go to the modal dialog (null: on as typed).
    void handHeldKeysTo(QWidget* dialog);
    // The keys held for a command's dialog go nowhere.
    void dropHeldKeys();
    // Whether the modal dialog is the own dialog of the command counted last: a file dialog of its kind.
    bool isCommandsOwnDialog(const QWidget* dialog) const;

    // Set while an event is handed to the view.
    class Forwarding
    {
    public:
        explicit Forwarding(bool& flag) : m_flag(flag) { m_flag = true; }
        ~Forwarding() { m_flag = false; }
        Forwarding(const Forwarding&) = delete;
        Forwarding& operator=(const Forwarding&) = delete;

    private:
        bool& m_flag;
    };

    // A key held until the editor is ready.
    struct HeldKey
    {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool autoRepeat;
        quint32 nativeScanCode;
        quint32 nativeVirtualKey;
        quint32 nativeModifiers;
    };

    // Keys held for a command's dialog: none; held until a modal dialog takes the activation or the command
    // has run (Waiting); being handed to that dialog, or on (Handing).
    enum class DialogHold
    {
        None,
        Waiting,
        Handing
    };

    Steinberg::Vst::VSTPlugProvider* m_provider;
    bool m_forwarding = false;
    // Set by holdKeysUntilReady, cleared once the editor is ready and every held key was handed on.
    bool m_holding = false;
    bool m_ready = false;
    // Set while a held key is handed on, so that the filter lets it pass.
    int m_delivering = 0;
    std::deque<HeldKey> m_held;
    bool m_filtering = false;
    // Whether the window counts a command on its way to a dialog.
    bool m_dialogComing = false;
    DialogHold m_dialogHold = DialogHold::None;
    // Set when a modal dialog other than the command's own took the activation while Waiting.
    bool m_passedOver = false;
    // The modal dialog the held keys are handed to while Handing; null: on as typed.
    QPointer<QWidget> m_handTarget;
    std::unique_ptr<X11KeyHold> m_nativeHold;
    std::unique_ptr<QtHostView> m_hostView;
};
