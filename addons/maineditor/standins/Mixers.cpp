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

CVoiceMixerStandIn::CVoiceMixerStandIn(QWidget* parent, MainEditorIEditorExtensions* window,
                                       const QString& label, bool wide)
    : CMixerStandIn(parent, window, label, wide)
{
    selectADzNet = formButton(this, "selectADzNet", QStringLiteral("A/D"), 70);
}

void CVoiceMixerStandIn::setVoicePart()
{
    record(QStringLiteral("setVoicePart"));
}

void CVoiceMixerStandIn::setMultiCommon()
{
    record(QStringLiteral("setMultiCommon"));
}

void CVoiceMixerStandIn::voiceCompareMode(bool on)
{
    record(QStringLiteral("voiceCompareMode(%1)").arg(onOff(on)));
    setCompareTint(on ? VoiceCompareColor : QColor());
}

void CVoiceMixerStandIn::updateNoteOn(bool on)
{
    record(QStringLiteral("updateNoteOn(%1)").arg(onOff(on)));
}

void CVoiceMixerStandIn::noteStatusClear()
{
    record(QStringLiteral("noteStatusClear"));
}

void CVoiceMixerStandIn::voiceLibraryOpen(bool open)
{
    record(QStringLiteral("voiceLibraryOpen(%1)").arg(onOff(open)));
    m_voiceMarker = open;
}

MixerVoiceL::MixerVoiceL(QWidget* parent, MainEditorIEditorExtensions* window)
    : CVoiceMixerStandIn(parent, window, QStringLiteral("MixerVoiceL"), true)
{
    StandInStrips::buildVoiceMixer(this, window);
}

CADzNetMixerStandIn::CADzNetMixerStandIn(QWidget* parent, MainEditorIEditorExtensions* window,
                                         const QString& label, bool wide)
    : CMixerStandIn(parent, window, label, wide)
{
    selectPart = formButton(this, "selectPart", QStringLiteral("Part"), 70);
}

void CADzNetMixerStandIn::setPart(int part)
{
    record(QStringLiteral("setPart(%1)").arg(part));
}

void CADzNetMixerStandIn::setMultiCommon()
{
    record(QStringLiteral("setMultiCommon"));
}

void CADzNetMixerStandIn::voiceMode(bool on)
{
    record(QStringLiteral("voiceMode(%1)").arg(onOff(on)));
}

MixerADzNetL::MixerADzNetL(QWidget* parent, MainEditorIEditorExtensions* window)
    : CADzNetMixerStandIn(parent, window, QStringLiteral("MixerADzNetL"), true)
{
    StandInStrips::buildADzNetMixer(this, window);
}
