#include "VSTMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWheelEvent>

#include "VSTHost.h"
#include "platform/appserver/HostView.h"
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
using namespace vst_main_window;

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
    // Ctrl on this platform where the original uses the command key.
    installShortcut(QStringLiteral("Ctrl+W"), SLOT(close()));
}

VSTMainWindow::~VSTMainWindow()
{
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

void VSTMainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && m_provider)
        (void)m_provider->notifyFocus(QApplication::activeWindow() != nullptr);
    QMainWindow::changeEvent(event);
}
