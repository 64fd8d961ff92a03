#include "standins/Keyboard.h"

#include <QPainter>

#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "widgets/Keyboard.h"

namespace Keyboard_cpp
{

// The on-screen keyboard: the 88 keys from A-1 to C7 in the middle of the panel.
constexpr int kLowestNote = 21;
// Notes 21 to 108 make 108 - 21 + 1 = 88 keys, 52 of them white; the width set in the constructor
// relies on that 52.
constexpr int kHighestNote = 108;
constexpr int kWhiteKeyWidth = 17;

} // namespace Keyboard_cpp

Keyboard::Keyboard(QWidget* parent, MainEditorIEditorExtensions* window)
    : CStandInPanel(parent, window, QStringLiteral("Keyboard"), QSize(1014, 109))
{
    using namespace Keyboard_cpp;
    m_keys = new CKeyboard(this, "keyboard");
    m_keys->setNoteNumMin(kLowestNote);
    m_keys->setNoteNumMax(kHighestNote);
    // An octave spans seven white keys, 7 * 17 = 119 pixels, so this must follow the white key
    // width.
    m_keys->setOctaveWidth(7 * kWhiteKeyWidth);
    m_keys->setWhiteKeySize(QSize(kWhiteKeyWidth, 70));
    m_keys->setBlackKeySize(QSize(10, 44));
    // 52 * 17 + 4 = 888 pixels wide from x = 60, so the keys end at 948 within the panel's 1014.
    m_keys->setGeometry(60, 26, 52 * kWhiteKeyWidth + 4, 74);
    m_otherFilter = new CMixerOtherEventFilter(window, this);
    m_keyFilter = new CKeyboardEventFilter(window, this);
    // Only the panel's filter goes in now; the drum-key filter waits for updateVoiceChange to find
    // a drum voice.
    if (window)
        window->eventFilterInstall(this, m_otherFilter);
}

Keyboard::~Keyboard()
{
    // Qt drops a destroyed filter from the objects it watches, so neither has to be removed first.
    delete m_keyFilter;
    delete m_otherFilter;
}

void Keyboard::setPart(int part)
{
    record(QStringLiteral("setPart(%1)").arg(part));
}

void Keyboard::compareMode(bool on)
{
    record(QStringLiteral("compareMode(%1)").arg(on ? QStringLiteral("true") : QStringLiteral("false")));
    setCompareTint(compareTintOf(mainWindow(), on));
}

void Keyboard::voiceMode(bool on)
{
    record(QStringLiteral("voiceMode(%1)").arg(on ? QStringLiteral("true") : QStringLiteral("false")));
}

void Keyboard::allNoteOff()
{
    record(QStringLiteral("allNoteOff"));
}

void Keyboard::noteOnReceive(int channel, int key, int velocity)
{
    record(QStringLiteral("noteOnReceive(%1,%2,%3)").arg(channel).arg(key).arg(velocity));
}

void Keyboard::noteOffReceive(int channel, int key, int velocity)
{
    record(QStringLiteral("noteOffReceive(%1,%2,%3)").arg(channel).arg(key).arg(velocity));
}

void Keyboard::doDrumInitializekey()
{
    record(QStringLiteral("doDrumInitializekey"));
}

void Keyboard::doDrumInitializeKeyWithWav()
{
    record(QStringLiteral("doDrumInitializeKeyWithWav"));
}

void Keyboard::updateVoiceChange()
{
    record(QStringLiteral("updateVoiceChange"));
    // Without a main window the voice counts as not a drum voice.
    const bool drum = mainWindow() && mainWindow()->isDrumVoice();
    m_keys->setDrumMode(drum);
    if (drum == m_keyFilterInstalled)
        return;
    // Installed last, the drum-key filter answers before the panel's own on the keyboard.
    if (drum)
        m_keys->installEventFilter(m_keyFilter);
    else
        m_keys->removeEventFilter(m_keyFilter);
    // Tells the next call whether the filter is on the keys; going from one drum voice to another
    // then leaves the filter order alone.
    m_keyFilterInstalled = drum;
}

// Takes a position in global coordinates. Besides answering, a true result makes the key found
// there the mouse element; a false one leaves the selection as it was.
bool Keyboard::canDrumInitialize(const QPoint& global)
{
    MainEditorIEditorExtensions* window = mainWindow();
    if (!window || !window->isDrumVoice() || !window->canVoiceInitialize())
        return false;
    const int key = m_keys->getKeyFromPos(m_keys->mapFromGlobal(global));
    if (key == CKeyboard::kNoKey || !m_keys->checkElementRange(key))
        return false;
    m_keys->setMouseElement(key);
    return true;
}

void Keyboard::saveState(KeepState& state) const
{
    state = KeepState();
    state.monitor = m_monitor ? 1 : 0;
}

void Keyboard::loadState(const KeepState& state)
{
    setMonitor(state.monitor != 0);
}

void Keyboard::setMonitor(bool on)
{
    // Kept even when the window or the memory API is absent, so that initialize can pass it on
    // later.
    m_monitor = on;
    if (mainWindow() && boundMemAPI())
        mainWindow()->setNoteMonitor(on);
}

void Keyboard::initialize(R7QIMemAPI* memApi)
{
    CStandInPanel::initialize(memApi);
    // Only a monitor that is on is passed on; an off setting sends nothing here.
    if (m_monitor && mainWindow())
        mainWindow()->setNoteMonitor(true);
}

void Keyboard::paintEvent(QPaintEvent* event)
{
    CStandInPanel::paintEvent(event);
    QPainter painter(this);
    // Moves the origin to the keyboard's corner, since the keys are drawn on this panel and not by
    // the child widget's own painter.
    painter.translate(m_keys->pos());
    NS_Widgets::paintKeyboardPanel(painter, *m_keys, QColor(235, 235, 235), QColor(30, 30, 30),
                                   QColor(90, 90, 90));
}
