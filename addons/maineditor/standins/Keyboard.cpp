#include "standins/Keyboard.h"

#include "maineditor/MainEditorIEditorExtensions.h"

Keyboard::Keyboard(QWidget* parent, MainEditorIEditorExtensions* window)
    : CStandInPanel(parent, window, QStringLiteral("Keyboard"), QSize(1014, 109))
{
}

Keyboard::~Keyboard() = default;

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
}

bool Keyboard::canDrumInitialize(const QPoint&)
{
    return false;
}

void Keyboard::saveState(KeepState& state) const
{
    state = KeepState();
    state.monitor = m_monitor ? 1 : 0;
}

void Keyboard::loadState(const KeepState& state)
{
    m_monitor = state.monitor != 0;
}
