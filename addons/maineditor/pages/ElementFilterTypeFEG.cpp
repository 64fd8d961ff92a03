#include "pages/ElementFilterTypeFEG.h"

#include <QEvent>

#include "widgets/EnvelopeEdit.h"
#include "widgets/Fader.h"
#include "widgets/FilterEdit.h"
#include "widgets/LabelDisplay.h"
#include "widgets/LineGraphs.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

const QString ElementFilterTypeFEG::textResonance = QStringLiteral("Resonance");
const QString ElementFilterTypeFEG::textWidth = QStringLiteral("Width");

namespace ElementFilterTypeFEG_layout
{

// Which groups of the filter section show, the caption over the resonance dial and the type the filter graph
// draws.
struct Layout
{
    bool typePopup = true;
    bool cutoff = true;
    bool distance = true;
    bool resonance = true;
    bool resonanceSensitivityAndKeyFollow = true;
    bool gain = true;
    bool highPass = true;
    bool highPassKeyFollow = true;
    bool envelope = true;
    bool width = false;
    int graphType = 0;
};

Layout layoutFor(bool drum, int type)
{
    Layout l;
    l.graphType = type;
    if (drum)
    {
        // A drum key: cutoff, resonance and the high-pass cutoff only, drawn as the first low pass.
        l.typePopup = false;
        l.distance = false;
        l.resonanceSensitivityAndKeyFollow = false;
        l.gain = false;
        l.highPassKeyFollow = false;
        l.envelope = false;
        l.graphType = 0;
        return l;
    }
    switch (type)
    {
    case 0:
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
    case 12:
        l.distance = false;
        l.highPass = false;
        l.highPassKeyFollow = false;
        break;
    case ElementFilterTypeFEG::kLpf12:
        l.distance = false;
        break;
    case ElementFilterTypeFEG::kLpf6:
        l.distance = false;
        l.resonance = false;
        break;
    case ElementFilterTypeFEG::kBpfWide:
        l.distance = false;
        l.highPass = false;
        l.highPassKeyFollow = false;
        l.width = true;
        break;
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
        l.highPass = false;
        l.highPassKeyFollow = false;
        break;
    case ElementFilterTypeFEG::kThru:
        l.cutoff = false;
        l.distance = false;
        l.resonance = false;
        l.resonanceSensitivityAndKeyFollow = false;
        l.highPass = false;
        l.highPassKeyFollow = false;
        break;
    default:
        // A value outside the instrument's types: everything stays in reach.
        break;
    }
    return l;
}

void showAll(std::initializer_list<QWidget*> widgets, bool visible)
{
    for (QWidget* w : widgets)
        w->setVisible(visible);
}

} // namespace ElementFilterTypeFEG_layout

ElementFilterTypeFEG::ElementFilterTypeFEG(MainEditorPageHost* mainEditor)
    : CElementEditor(mainEditor), typeSet(this), fegSet(this)
{
    setupUi(this);
    typeSet.setGraph(filterGraph);
    fegSet.setGraph(filterEG);

    // One area for the three envelopes: amplitude at the bottom, pitch above, the filter envelope on top,
    // where it takes the mouse.
    pitchEG->setParent(voiceAmplitude);
    pitchEG->move(0, 0);
    filterEG->setParent(pitchEG);
    filterEG->move(0, 0);
    pitchEG->show();
    filterEG->show();

    connect(filterType, SIGNAL(valueChanged(int)), this, SLOT(updateVoiceType()));
    connect(cutoffKeyFollowSens, &CFader::changePos, cutoffkeyFollowGraph, &CFollow::sensitivityParam);
    connect(hpfkeyFollow, &CFader::changePos, hpfkeyFollowGraph, &CFollow::sensitivityParam);
    connect(timeCenterKey, &CFader::changePos, timeFollowGraph, &CFollow::centerNotePos);
    connect(timeKeyFollowSens, &CFader::changePos, timeFollowGraph, &CFollow::sensitivityParam);

    registerTargets();
}

ElementFilterTypeFEG::~ElementFilterTypeFEG() = default;

void ElementFilterTypeFEG::setPartElement(int newPart, int newElement)
{
    CElementEditor::setPartElement(newPart, newElement);
    widgetShowHide();
}

void ElementFilterTypeFEG::updateVoiceType()
{
    CElementEditor::updateVoiceType();
    widgetShowHide();
}

void ElementFilterTypeFEG::widgetShowHide()
{
    using namespace ElementFilterTypeFEG_layout;
    LateUpdater late(this);
    CElementEditor::widgetShowHide();

    const Layout l = layoutFor(isDrumVoice(), filterType->value());
    resonanseWidth->setText(l.width ? textWidth : textResonance);
    filterGraph->setType(l.graphType);

    showAll({filterType}, l.typePopup);
    showAll({filterCutoff, textCutoffFrequency, filterCutoffVeloSense, textFilterCutoffVelocitySensitivity},
            l.cutoff);
    showAll({filterDistance, textFilterDistance}, l.distance);
    showAll({filterResonance, textFilterResonance}, l.resonance);
    showAll({filterResonanceVeloSensitivity, textFilterResonanceVeloSensitivity, cutoffkeyFollowGraph,
             textCutoffKeyFollowSensitivity, cutoffKeyFollowSens},
            l.resonanceSensitivityAndKeyFollow);
    showAll({filterGain, textFilterGain}, l.gain);
    showAll({hpfCutoffFrequency, textHpfCutoff}, l.highPass);
    showAll({hpfkeyFollowGraph, hpfkeyFollow, textHpfCutoffKeyFollowSensitivity}, l.highPassKeyFollow);
    showAll({FEGFrame}, l.envelope);

    filterEG->raise();
}

// --- target sets ----------------------------------------------------------------------------------------

void ElementFilterTypeFEG::registerTargets()
{
    appendHandleTargetType(filterCutoff, 0);
    appendHandleTargetType(textCutoffFrequency, 0);
    appendHandleTargetType(filterResonance, 0);
    appendHandleTargetType(textFilterResonance, 0);
    appendHandleTargetType(filterDistance, 1);
    appendHandleTargetType(textFilterDistance, 1);

    const struct
    {
        CPopupDial* time;
        CTextSlider* timeField;
        CPopupDial* level;
        CTextSlider* levelField;
    } stages[] = {
        {fegHoldTime, textHoldTime, fegHoldLevel, textFegHoldLevel},
        {fegAttackTime, textAttackTime, fegAttackLevel, textFegAttackLevel},
        {fegDecay1Time, textDecay1Time, fegDecay1Level, textFegDecay1Level},
        {fegDecay2Time, textDecay2Time, fegDecay2Level, textFegDecay2Level},
        {fegReleaseTime, textReleaseTime, fegReleaseLevel, textFegReleaseLevel},
    };
    int index = 0;
    for (const auto& stage : stages)
    {
        appendHandleTargetFEG(stage.time, index);
        appendHandleTargetFEG(stage.timeField, index);
        appendHandleTargetFEG(stage.level, index);
        appendHandleTargetFEG(stage.levelField, index);
        ++index;
    }
}

bool ElementFilterTypeFEG::eventFilter(QObject* watched, QEvent* event)
{
    return filterTargetEvent({&typeSet, &fegSet}, watched, event);
}

void ElementFilterTypeFEG::appendHandleTargetType(CPopupDial* dial, int index)
{
    typeSet.appendHandleTarget(dial, index, SLOT(targetTypePopupOpened(CPopupDial*)),
                               SLOT(targetTypePopupClosed(CPopupDial*)));
}

void ElementFilterTypeFEG::appendHandleTargetType(CTextSlider* field, int index)
{
    typeSet.appendHandleTarget(field, index);
}

void ElementFilterTypeFEG::appendHandleTargetFEG(CPopupDial* dial, int index)
{
    fegSet.appendHandleTarget(dial, index, SLOT(targetFEGPopupOpened(CPopupDial*)),
                              SLOT(targetFEGPopupClosed(CPopupDial*)));
}

void ElementFilterTypeFEG::appendHandleTargetFEG(CTextSlider* field, int index)
{
    fegSet.appendHandleTarget(field, index);
}

void ElementFilterTypeFEG::updateTargetTypeHandle()
{
    typeSet.updateTargetHandle();
}

void ElementFilterTypeFEG::updateTargetFEGHandle()
{
    fegSet.updateTargetHandle();
}

void ElementFilterTypeFEG::targetTypePopupOpened(CPopupDial* dial)
{
    typeSet.targetPopupOpened(dial);
}

void ElementFilterTypeFEG::targetTypePopupClosed(CPopupDial* dial)
{
    typeSet.targetPopupClosed(dial);
}

void ElementFilterTypeFEG::targetFEGPopupOpened(CPopupDial* dial)
{
    fegSet.targetPopupOpened(dial);
}

void ElementFilterTypeFEG::targetFEGPopupClosed(CPopupDial* dial)
{
    fegSet.targetPopupClosed(dial);
}
