#include "standins/Mixers.h"

#include <QPushButton>

#include "maineditor/CompareColors.h"
#include "standins/MixerStrips.h"

namespace Mixers_cpp
{

// The mixer band is 522 pixels high; the narrow mixers are 290 wide, the wide ones 805.
constexpr int kBandHeight = 522;
constexpr int kNarrowWidth = 290;
constexpr int kWideWidth = 805;

QSize mixerSize(bool wide)
{
    return QSize(wide ? kWideWidth : kNarrowWidth, kBandHeight);
}

QPushButton* formButton(QWidget* parent, const char* name, const QString& text, int x)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, kBandHeight - 22, 60, 18);
    return button;
}

QString onOff(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace Mixers_cpp

using namespace Mixers_cpp;

CMixerStandIn::CMixerStandIn(QWidget* parent, MainEditorIEditorExtensions* window, const QString& label,
                             bool wide)
    : CStandInPanel(parent, window, label, mixerSize(wide)), m_stretched(wide)
{
}

void CMixerStandIn::stretch(bool wide)
{
    record(QStringLiteral("stretch(%1)").arg(onOff(wide)));
    m_stretched = wide;
}

void CMixerStandIn::setFocusSelect()
{
    record(QStringLiteral("setFocusSelect"));
}

void CMixerStandIn::multiCompareMode(bool on)
{
    record(QStringLiteral("multiCompareMode(%1)").arg(onOff(on)));
    setCompareTint(on ? MultiCompareColor : QColor());
}

void CMixerStandIn::refresh()
{
    record(QStringLiteral("refresh"));
}

CPartMixerStandIn::CPartMixerStandIn(QWidget* parent, MainEditorIEditorExtensions* window,
                                     const QString& label, bool wide)
    : CMixerStandIn(parent, window, label, wide)
{
    buttonMuteAll = formButton(this, "buttonMuteAll", QStringLiteral("Mute all"), 4);
    selectADzNet = formButton(this, "selectADzNet", QStringLiteral("A/D"), 70);
}

void CPartMixerStandIn::setPart(int part)
{
    record(QStringLiteral("setPart(%1)").arg(part));
    if (part >= 0 && part <= 15)
        m_checkedPart = part;
}

void CPartMixerStandIn::setMultiCommon()
{
    record(QStringLiteral("setMultiCommon"));
    m_checkedPart = -1;
}

void CPartMixerStandIn::voiceCompareMode(bool on)
{
    record(QStringLiteral("voiceCompareMode(%1)").arg(onOff(on)));
    setCompareTint(on ? VoiceCompareColor : QColor());
}

void CPartMixerStandIn::updateNoteOn(int part, bool on)
{
    record(QStringLiteral("updateNoteOn(%1,%2)").arg(part).arg(onOff(on)));
}

void CPartMixerStandIn::noteStatusClear(int part)
{
    record(QStringLiteral("noteStatusClear(%1)").arg(part));
}

void CPartMixerStandIn::voiceLibraryOpen(int part, bool open)
{
    record(QStringLiteral("voiceLibraryOpen(%1,%2)").arg(part).arg(onOff(open)));
    m_voiceMarkers[part] = open;
}

void CPartMixerStandIn::multiLibraryOpen(bool open)
{
    record(QStringLiteral("multiLibraryOpen(%1)").arg(onOff(open)));
    m_multiMarker = open;
}

MixerPartL::MixerPartL(QWidget* parent, MainEditorIEditorExtensions* window)
    : CPartMixerStandIn(parent, window, QStringLiteral("MixerPartL"), true)
{
    StandInStrips::buildPartMixer(this, window);
}
