#include "VSTMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWheelEvent>

#include "VSTHost.h"
#include "platform/appserver/HostView.h"

namespace vst_main_window
{

struct KeyRow
{
    int qtKey;
    VirtualKeyCharacterPair pair;
};

// The key table: the VST 3 virtual keys 1 to 71 with their Qt keys; the editor server reads the same table
// the other way. Rows whose Qt key is Qt::Key_unknown have no Qt equivalent.
constexpr KeyRow kVirKeyPair[] = {
    {Qt::Key_Backspace, {1, 0}},   {Qt::Key_Tab, {2, 0}},         {Qt::Key_Clear, {3, 0}},
    {Qt::Key_Return, {4, 0}},      {Qt::Key_Pause, {5, 0}},       {Qt::Key_Escape, {6, 0}},
    {Qt::Key_Space, {7, 0}},       {Qt::Key_unknown, {8, 0}},     {Qt::Key_End, {9, 0}},
    {Qt::Key_Home, {10, 0}},       {Qt::Key_Left, {11, 0}},       {Qt::Key_Up, {12, 0}},
    {Qt::Key_Right, {13, 0}},      {Qt::Key_Down, {14, 0}},       {Qt::Key_PageUp, {15, 0}},
    {Qt::Key_PageDown, {16, 0}},   {Qt::Key_Select, {17, 0}},     {Qt::Key_Printer, {18, 0}},
    {Qt::Key_Enter, {19, 0}},      {Qt::Key_Print, {20, 0}},      {Qt::Key_Insert, {21, 0}},
    {Qt::Key_Delete, {22, 0}},     {Qt::Key_Help, {23, 0}},       {Qt::Key_0, {24, '0'}},
    {Qt::Key_1, {25, '1'}},        {Qt::Key_2, {26, '2'}},        {Qt::Key_3, {27, '3'}},
    {Qt::Key_4, {28, '4'}},        {Qt::Key_5, {29, '5'}},        {Qt::Key_6, {30, '6'}},
    {Qt::Key_7, {31, '7'}},        {Qt::Key_8, {32, '8'}},        {Qt::Key_9, {33, '9'}},
    {Qt::Key_Asterisk, {34, '*'}}, {Qt::Key_Plus, {35, '+'}},     {Qt::Key_Comma, {36, ','}},
    {Qt::Key_Minus, {37, '-'}},    {Qt::Key_Period, {38, '.'}},   {Qt::Key_Slash, {39, '/'}},
    {Qt::Key_F1, {40, 0}},         {Qt::Key_F2, {41, 0}},         {Qt::Key_F3, {42, 0}},
    {Qt::Key_F4, {43, 0}},         {Qt::Key_F5, {44, 0}},         {Qt::Key_F6, {45, 0}},
    {Qt::Key_F7, {46, 0}},         {Qt::Key_F8, {47, 0}},         {Qt::Key_F9, {48, 0}},
    {Qt::Key_F10, {49, 0}},        {Qt::Key_F11, {50, 0}},        {Qt::Key_F12, {51, 0}},
    {Qt::Key_NumLock, {52, 0}},    {Qt::Key_ScrollLock, {53, 0}}, {Qt::Key_Shift, {54, 0}},
    {Qt::Key_Control, {55, 0}},    {Qt::Key_Alt, {56, 0}},        {Qt::Key_Equal, {57, 0}},
    {Qt::Key_unknown, {58, 0}},    {Qt::Key_unknown, {59, 0}},    {Qt::Key_unknown, {60, 0}},
    {Qt::Key_unknown, {61, 0}},    {Qt::Key_unknown, {62, 0}},    {Qt::Key_unknown, {63, 0}},
    {Qt::Key_unknown, {64, 0}},    {Qt::Key_F13, {65, 0}},        {Qt::Key_F14, {66, 0}},
    {Qt::Key_F15, {67, 0}},        {Qt::Key_F16, {68, 0}},        {Qt::Key_F17, {69, 0}},
    {Qt::Key_F18, {70, 0}},        {Qt::Key_F19, {71, 0}},
};
static_assert(sizeof kVirKeyPair / sizeof kVirKeyPair[0] == 71);

// The lookup from Qt key to virtual key and character: filled while a main window exists.
QHash<int, VirtualKeyCharacterPair>& qtKeyPair()
{
    static QHash<int, VirtualKeyCharacterPair> table;
    return table;
}
int g_windows = 0;

// VST 3 modifier bits.
constexpr std::int16_t kShift = 1;
constexpr std::int16_t kAlternate = 2;
constexpr std::int16_t kCommand = 4;
constexpr std::int16_t kControl = 8;

constexpr int kWheelStep = 120;
constexpr int kFineWheelStep = 2;

} // namespace vst_main_window
using namespace vst_main_window;

VSTMainWindow::VSTMainWindow(Steinberg::Vst::VSTPlugProvider* provider)
    : QMainWindow(nullptr), m_provider(provider)
{
    if (g_windows++ == 0)
        for (const KeyRow& row : kVirKeyPair)
            if (row.qtKey != Qt::Key_unknown)
                qtKeyPair().insert(row.qtKey, row.pair);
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
        bits |= kShift;
    if (qt & Qt::AltModifier)
        bits |= kAlternate;
    if (qt & Qt::ControlModifier)
        bits |= kCommand;
    if (qt & Qt::MetaModifier)
        bits |= kControl;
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

void VSTMainWindow::keyPressEvent(QKeyEvent* event)
{
    char16_t character = 0;
    std::int16_t virtualKey = 0;
    std::int16_t modifiers = 0;
    if (convertQtKeyEventToVSTKeyEvent(event, &character, &virtualKey, &modifiers) && m_provider)
        (void)m_provider->notifyKeyDown(character, virtualKey, modifiers);
}

void VSTMainWindow::keyReleaseEvent(QKeyEvent* event)
{
    char16_t character = 0;
    std::int16_t virtualKey = 0;
    std::int16_t modifiers = 0;
    if (convertQtKeyEventToVSTKeyEvent(event, &character, &virtualKey, &modifiers) && m_provider)
        (void)m_provider->notifyKeyUp(character, virtualKey, modifiers);
}

void VSTMainWindow::wheelEvent(QWheelEvent* event)
{
    if (m_provider)
        (void)m_provider->notifyWheel(wheelDistance(event));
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
