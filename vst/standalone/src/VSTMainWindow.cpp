#include "VSTMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDynamicPropertyChangeEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include "VSTHost.h"
#include "X11KeyHold.h"
#include "platform/appserver/HostView.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "vstserver/KeyTable.h"

namespace vst_main_window
{

// The lookup from Qt key to virtual key and character: filled while a main window exists.
QHash<int, VirtualKeyCharacterPair>& qtKeyPair()
{
    static QHash<int, VirtualKeyCharacterPair> table;
    return table;
}
int g_windows = 0;

constexpr int kWheelStep = 120;
constexpr int kFineWheelStep = 2;

} // namespace vst_main_window
using vst_main_window::g_windows;
using vst_main_window::kFineWheelStep;
using vst_main_window::kWheelStep;
using vst_main_window::qtKeyPair;

VSTMainWindow::VSTMainWindow(Steinberg::Vst::VSTPlugProvider* provider)
    : QMainWindow(nullptr), m_provider(provider)
{
    if (g_windows++ == 0)
        for (const VstKeys::KeyRow& row : VstKeys::kKeyTable)
            if (row.qtKey != Qt::Key_unknown)
                qtKeyPair().insert(row.qtKey, {row.virtualKey, row.character});
    auto* container = new QWidget(this);
    setCentralWidget(container);
    m_hostView = std::make_unique<QtHostView>(container);
    m_nativeHold = std::make_unique<X11KeyHold>();
    // Ctrl on this platform where the original uses the command key.
    installShortcut(QStringLiteral("Ctrl+W"), SLOT(close()));
}

VSTMainWindow::~VSTMainWindow()
{
    m_dialogHold = DialogHold::None;
    stopHolding();
    m_nativeHold.reset();
    if (--g_windows == 0)
        qtKeyPair().clear();
    m_hostView.reset();
}

void VSTMainWindow::installShortcut(const QString& keySequence, const char* slot)
{
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(keySequence));
    connect(action, SIGNAL(triggered()), this, slot);
    addAction(action);
}

bool VSTMainWindow::convertQtKeyEventToVSTKeyEvent(const QKeyEvent* event, char16_t* character,
                                                   std::int16_t* virtualKey, std::int16_t* modifiers)
{
    if (!event || !character || !virtualKey || !modifiers)
        return false;
    const int key = event->key();
    const auto found = qtKeyPair().constFind(key);
    if (found != qtKeyPair().constEnd())
    {
        *virtualKey = found->virtualKey;
        *character = static_cast<char16_t>(static_cast<unsigned char>(found->character));
    }
    else
    {
        *character = static_cast<char16_t>(key & 0xFFFF);
        if ((key >= 0x30 && key <= 0x39) || (key >= 0x41 && key <= 0x5A))
            *virtualKey = static_cast<std::int16_t>(key + 80);
        else if (key == 0x20)
            *virtualKey = 7;
        else
            *virtualKey = 0;
    }
    const Qt::KeyboardModifiers qt = event->modifiers();
    std::int16_t bits = 0;
    if (qt & Qt::ShiftModifier)
        bits |= VstKeys::kShift;
    if (qt & Qt::AltModifier)
        bits |= VstKeys::kAlternate;
    if (qt & Qt::ControlModifier)
        bits |= VstKeys::kCommand;
    if (qt & Qt::MetaModifier)
        bits |= VstKeys::kControl;
    *modifiers = bits;
    return true;
}

float VSTMainWindow::wheelDistance(const QWheelEvent* event)
{
    if (!event)
        return 0.0f;
    const bool fineSteps = !event->pixelDelta().isNull() || event->phase() != Qt::NoScrollPhase;
    const QPoint delta =
        fineSteps && !event->pixelDelta().isNull() ? event->pixelDelta() : event->angleDelta();
    const int along = delta.y() != 0 ? delta.y() : delta.x();
    return static_cast<float>(along / (fineSteps ? kFineWheelStep : kWheelStep));
}

bool VSTMainWindow::passedTheEditor(const QWidget* receiver) const
{
    const QWidget* container = viewContainer();
    return receiver && container && receiver != container && container->isAncestorOf(receiver);
}

void VSTMainWindow::forwardKey(QKeyEvent* event, bool press)
{
    char16_t character = 0;
    std::int16_t virtualKey = 0;
    std::int16_t modifiers = 0;
    // What the editor's widgets had already, and what comes back while the view hands a key on, is left.
    if (m_forwarding || !m_provider || passedTheEditor(QApplication::focusWidget()) ||
        !convertQtKeyEventToVSTKeyEvent(event, &character, &virtualKey, &modifiers))
    {
        event->ignore();
        return;
    }
    const Forwarding forwarding(m_forwarding);
    const Steinberg::tresult handled = press ? m_provider->notifyKeyDown(character, virtualKey, modifiers)
                                             : m_provider->notifyKeyUp(character, virtualKey, modifiers);
    event->setAccepted(handled == Steinberg::kResultOk);
}

bool VSTMainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() ==
            NS_Utilities::kDialogComingProperty)
        dialogComingChanged();
    return QMainWindow::event(event);
}

void VSTMainWindow::keyPressEvent(QKeyEvent* event)
{
    forwardKey(event, true);
}

void VSTMainWindow::keyReleaseEvent(QKeyEvent* event)
{
    forwardKey(event, false);
}

void VSTMainWindow::wheelEvent(QWheelEvent* event)
{
    if (m_forwarding || !m_provider || passedTheEditor(childAt(event->position().toPoint())))
    {
        event->ignore();
        return;
    }
    const Forwarding forwarding(m_forwarding);
    event->setAccepted(m_provider->notifyWheel(wheelDistance(event)) == Steinberg::kResultOk);
}

void VSTMainWindow::closeEvent(QCloseEvent* event)
{
    if (m_provider && !m_provider->terminatePlugin())
    {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void VSTMainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    centreMessageBoxes();
}

void VSTMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    centreMessageBoxes();
}

void VSTMainWindow::centreMessageBoxes()
{
    const QPoint centre = frameGeometry().center();
    for (QWidget* top : QApplication::topLevelWidgets())
    {
        auto* box = qobject_cast<QMessageBox*>(top);
        if (!box || !box->isVisible() || !box->parentWidget() || box->parentWidget()->window() != this)
            continue;
        const QSize size = box->frameGeometry().size();
        box->move(centre - QPoint(size.width() / 2, size.height() / 2));
    }
}

void VSTMainWindow::changeEvent(QEvent* event)
{
    // The view is told whether the program is active. The activation that moves to another window of the
    // program over this one (a message box of the editor) is not told: the view's answer, its editor made the
    // active window again with the focus, would take the keyboard from that window while it waits for an
    // answer.
    if (event->type() == QEvent::ActivationChange && m_provider)
        if (const QWidget* active = QApplication::activeWindow(); !active || active == this)
            (void)m_provider->notifyFocus(active != nullptr);
    QMainWindow::changeEvent(event);
}

void VSTMainWindow::holdKeysUntilReady()
{
    m_ready = false;
    m_holding = true;
    updateFilter();
    QTimer::singleShot(0, this,
                       [this]
                       {
                           if (m_holding && !m_ready)
                               (void)checkReady();
                       });
}

void VSTMainWindow::updateFilter()
{
    const bool wanted = m_holding || m_dialogHold != DialogHold::None;
    if (wanted == m_filtering)
        return;
    m_filtering = wanted;
    // Application-wide: a key reaches the window's native window and its focus widget before this window,
    // and its shortcut is looked for before either; a dialog's activation goes to the dialog.
    if (wanted)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void VSTMainWindow::dialogComingChanged()
{
    const bool coming = property(NS_Utilities::kDialogComingProperty).toInt() > 0;
    if (coming == m_dialogComing)
        return;
    m_dialogComing = coming;
    if (coming)
    {
        // Keys still being handed on from before wait behind those typed from now on for the dialog.
        m_dialogHold = DialogHold::Waiting;
        m_handTarget = nullptr;
        m_passedOver = false;
        m_nativeHold->hold();
        updateFilter();
        return;
    }
    if (m_dialogHold != DialogHold::Waiting)
        return;
    // The command has run without its own dialog. After a dialog that was not for them (a question, the file
    // to save under that its Yes asked for), or with one of the editor's showing now (the new document's
    // sync), they were typed for what is gone: dropped. A command that showed nothing ran as if at once: they
    // go on as typed.
    if (m_passedOver || dialogShows())
        dropHeldKeys();
    else
        handHeldKeysTo(nullptr);
}

bool VSTMainWindow::isCommandsOwnDialog(const QWidget* dialog) const
{
    const auto* files = qobject_cast<const QFileDialog*>(dialog);
    if (!files)
        return false;
    switch (
        static_cast<NS_Utilities::CommandDialog>(property(NS_Utilities::kDialogComingOwnProperty).toInt()))
    {
    case NS_Utilities::CommandDialog::OpenFile:
        return files->acceptMode() == QFileDialog::AcceptOpen;
    case NS_Utilities::CommandDialog::SaveFile:
        return files->acceptMode() == QFileDialog::AcceptSave;
    case NS_Utilities::CommandDialog::None:
        break;
    }
    return false;
}

void VSTMainWindow::dropHeldKeys()
{
    m_dialogHold = DialogHold::None;
    m_handTarget = nullptr;
    m_held.clear();
    m_nativeHold->drop();
    updateFilter();
    // Keys typed from now on go their way (or wait for the editor while the start's hold lasts).
    QTimer::singleShot(0, this, &VSTMainWindow::deliverHeldKey);
}

void VSTMainWindow::handHeldKeysTo(QWidget* dialog)
{
    m_dialogHold = DialogHold::Handing;
    m_handTarget = dialog;
    // On the next turn: the dialog's activation (or the command) ends first.
    QTimer::singleShot(0, this, &VSTMainWindow::deliverHeldKey);
}

bool VSTMainWindow::inThisWindow(const QObject* object) const
{
    if (const auto* widget = qobject_cast<const QWidget*>(object))
        return widget == this || isAncestorOf(widget);
    return object && object == windowHandle();
}

bool VSTMainWindow::dialogShows() const
{
    if (const QWidget* container = viewContainer())
        for (const QWidget* widget : container->findChildren<QWidget*>())
            if (widget->isVisible() && widget->property(NS_Utilities::kEditorDialogProperty).toBool())
                return true;
    return false;
}

bool VSTMainWindow::checkReady()
{
    if (m_ready)
        return true;
    if (const QWidget* container = viewContainer())
        for (const QMenuBar* bar : container->findChildren<QMenuBar*>())
            if (bar->isVisibleTo(this) && !bar->isEnabled())
                return false;
    m_ready = true;
    QTimer::singleShot(0, this, &VSTMainWindow::deliverHeldKey);
    emit editorReady();
    return true;
}

bool VSTMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A modal dialog of the program that takes the activation while keys are held for a command's dialog: the
    // command's own (a file dialog of its kind) takes them. Any other (whether to save the changes first, the
    // file to save under that a Yes to that asks for, whether to replace a file, why a file was not written)
    // gets only the keys typed while it shows: a key typed ahead for the command's dialog would answer a
    // question the person has not read, or name the wrong file. The keys held stay held behind it.
    if (type == QEvent::WindowActivate)
    {
        auto* dialog = qobject_cast<QWidget*>(watched);
        if (m_dialogHold == DialogHold::Waiting && dialog && dialog != this && dialog->isWindow() &&
            dialog == QApplication::activeModalWidget())
        {
            if (isCommandsOwnDialog(dialog))
                handHeldKeysTo(dialog);
            else
            {
                m_passedOver = true;
                m_nativeHold->letThrough(dialog->windowHandle());
            }
        }
        return false;
    }
    if (type == QEvent::EnabledChange)
    {
        if (m_holding && !m_ready && qobject_cast<QMenuBar*>(watched) && inThisWindow(watched))
            (void)checkReady();
        return false;
    }
    // A dialog of the editor that shows before the editor is ready takes the keys held so far, in order, as
    // if they were typed now.
    if (type == QEvent::Show)
    {
        if (m_holding && !m_ready && !m_held.empty() && inThisWindow(watched) &&
            watched->property(NS_Utilities::kEditorDialogProperty).toBool())
            QTimer::singleShot(0, this, &VSTMainWindow::deliverHeldKey);
        return false;
    }
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) ||
        m_delivering > 0 || !inThisWindow(watched))
        return false;
    // Keys for a command's dialog are held until it takes them, and behind those being handed to it.
    if (m_dialogHold == DialogHold::None)
    {
        if (!m_holding)
            return false;
        // Ready with nothing held: the key goes its way at once.
        if (m_held.empty() && checkReady())
        {
            stopHolding();
            return false;
        }
        // A key typed while a dialog of the editor shows (the start's synchronisation) is the dialog's: it
        // goes its way at once (the dialog's Stop, Start and Close, the window's Ctrl+W; the editor's other
        // keys are locked meanwhile) and is never handed on later. Only while keys held before are still
        // being handed to the dialog does it wait behind them.
        if (m_held.empty() && dialogShows())
            return false;
    }
    if (type == QEvent::ShortcutOverride)
    {
        // Taken here, so that no shortcut is looked for: the key itself comes next and is held.
        event->accept();
        return true;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    m_held.push_back({type, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                      key->nativeScanCode(), key->nativeVirtualKey(), key->nativeModifiers()});
    return true;
}

void VSTMainWindow::stopHolding()
{
    m_holding = false;
    updateFilter();
}

void VSTMainWindow::deliverHeldKey()
{
    // Keys held for a command's dialog wait for it (a key handed on before opened a command's dialog: those
    // after it are that dialog's). A hand-over posted before holdKeysUntilReady began again waits for the
    // editor to be ready again, or for a dialog of the editor to take the keys.
    if (m_dialogHold == DialogHold::Waiting ||
        (m_dialogHold == DialogHold::None && !m_ready && !dialogShows()))
        return;
    if (m_held.empty())
    {
        if (m_dialogHold == DialogHold::Handing)
        {
            // Those held before this Qt read them follow, to the dialog while it shows.
            m_dialogHold = DialogHold::None;
            m_nativeHold->handTo(m_handTarget && m_handTarget->isVisible() ? m_handTarget->windowHandle()
                                                                           : nullptr);
            m_handTarget = nullptr;
            updateFilter();
        }
        // A dialog took them: keys typed after it went are held for the editor again.
        else if (m_ready)
            stopHolding();
        return;
    }
    const HeldKey held = m_held.front();
    m_held.pop_front();
    // The next one on the next turn of the event loop, which a key that opens a modal dialog runs too: the
    // keys after it go where the focus is then, as they would have gone when pressed now.
    QTimer::singleShot(0, this, &VSTMainWindow::deliverHeldKey);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    if (m_dialogHold == DialogHold::Handing && m_handTarget && m_handTarget->isVisible())
        target = m_handTarget->focusWidget() ? m_handTarget->focusWidget() : m_handTarget.data();
    QKeyEvent event(held.type, held.key, held.modifiers, held.nativeScanCode, held.nativeVirtualKey,
                    held.nativeModifiers, held.text, held.autoRepeat);
    const QPointer<VSTMainWindow> self(this);
    ++m_delivering;
    // A press the system did not send looks for its shortcut first, as a typed one does.
    QApplication::sendEvent(target, &event);
    if (self)
        --m_delivering;
}
