/*
 * Connects the amplitude controls of one element or drum key to the points of an envelope graph
 * and arranges the page for the voice type, mode and switches. The constructor registers the stage
 * controls with the target set under point numbers, and pointer events and dial pop-ups are then
 * passed to that set. Changes of element, mode, voice type, pan switch or half damper end in
 * widgetShowHide, which works out targets, graphs and visible controls from the current state.
 * Separately, two faders jointly steer the second time key-follow line through positions the page
 * stores.
 */
#include "pages/ElementAmplitudeLevelPanAEG.h"

#include <QEvent>

#include <algorithm>

#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/EnvelopeEdit.h"
#include "widgets/Fader.h"
#include "widgets/LineGraphs.h"
#include "widgets/OnOffButton.h"
#include "widgets/PixmapSlider.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace ElementAmplitudeLevelPanAEG_layout
{

const char* const kVoicePanAddress = "FEkMultiPartParam8/kVoicePanOnOff";

void showAll(std::initializer_list<QWidget*> widgets, bool visible)
{
    for (QWidget* w : widgets)
        w->setVisible(visible);
}

// A fader position as the page keeps it: a fader reports pixels along its travel, so anything outside that
// travel did not come from it and is held at its ends (the sums the page forms then stay small numbers).
int travelPosition(const CFader* fader, int position)
{
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // With a travel of 76, a position of 90 becomes 76 and -5 becomes 0.
    return std::clamp(position, 0, std::max(0, fader->available()));
}

} // namespace ElementAmplitudeLevelPanAEG_layout

ElementAmplitudeLevelPanAEG::ElementAmplitudeLevelPanAEG(MainEditorPageHost* mainEditor)
    : CElementEditor(mainEditor), targetSet(this)
{
    setupUi(this);
    targetSet.setGraph(voiceAmplitude);

    // The pitch envelope lies on the filter envelope; widgetShowHide lays the amplitude graph on top.
    pitchEG->setParent(filterEG);
    pitchEG->move(0, 0);
    pitchEG->show();

    connect(levelKeyFollowSens, &CFader::changePos, levelkeyFollowGraph, &CFollow::sensitivityParam);
    connect(timeCenterKey, &CFader::changePos, timeKeyFollowGraph, &CFollow::centerNotePos);
    connect(timeKeyFollowSens, &CFader::changePos, timeKeyFollowGraph, &CFollow::sensitivityParam);
    connect(timeCenterKey, &CFader::changePos, timeKeyFollowGraph2, &CFollow::centerNotePos);
    // The first graph takes the sensitivity straight from the fader. The second also depends on
    // the release adjustment, so its value goes through a slot that combines the two.
    connect(timeKeyFollowSens, &CFader::changePos, this,
            &ElementAmplitudeLevelPanAEG::timeKeyFollowSensitivityChanged);
    connect(timeKeyFollowReleaseAdj, &CFader::changePos, this,
            &ElementAmplitudeLevelPanAEG::timeKeyFollowReleaseAdjChanged);
    connect(halfDamper, &COnOffButton::toggled, this, &ElementAmplitudeLevelPanAEG::widgetShowHide);

    registerTargets();
}

ElementAmplitudeLevelPanAEG::~ElementAmplitudeLevelPanAEG() = default;

void ElementAmplitudeLevelPanAEG::initialize(R7QIMemAPI* api)
{
    CElementEditor::initialize(api);
    // Without an API no notifier is made here, yet the layout below must still be worked out.
    if (api)
        panNotifier = CSimpleNotifier::Create(
            *api, this, QString::fromLatin1(ElementAmplitudeLevelPanAEG_layout::kVoicePanAddress), part,
            SLOT(widgetShowHide()));
    widgetShowHide();
}

void ElementAmplitudeLevelPanAEG::setPartElement(int newPart, int newElement)
{
    CElementEditor::setPartElement(newPart, newElement);
    widgetShowHide();
}

void ElementAmplitudeLevelPanAEG::updateMode()
{
    CElementEditor::updateMode();
    widgetShowHide();
}

void ElementAmplitudeLevelPanAEG::updateVoiceType()
{
    CElementEditor::updateVoiceType();
    widgetShowHide();
}

void ElementAmplitudeLevelPanAEG::widgetShowHide()
{
    using ElementAmplitudeLevelPanAEG_layout::showAll;
    LateUpdater late(this);
    CElementEditor::widgetShowHide();

    const bool drum = isDrumVoice();
    const bool normal = !drum;
    const bool pan = isVoiceMode() || (panNotifier && panNotifier->getValue() != 0);

    // The drum graph has three points: attack 0, decay 1 1, decay 2 2.
    changeTargetHandle(aegAttackTime, drum ? 0 : 1);
    // Each run sets the index for the current voice type, so going back from drum to normal
    // restores it. Initial level, attack level, decay 2 level, release and sustain keep their
    // normal indices, because a drum key hides those controls.
    changeTargetHandle(textAttackTime, drum ? 0 : 1);
    for (QWidget* w : {static_cast<QWidget*>(aegDecay1Time), static_cast<QWidget*>(textDecay1Time),
                       static_cast<QWidget*>(aegDecay1Level), static_cast<QWidget*>(textAegDecay1Level)})
        changeTargetHandle(w, drum ? 1 : 2);
    changeTargetHandle(aegDecay2Time, drum ? 2 : 3);
    changeTargetHandle(textDecay2Time, drum ? 2 : 3);

    showAll({ampVelocityCurve, pixmapAmpCurve, textAmpVelocityCurve, ampOffset, textAmpOffset,
             levelkeyFollowGraph, levelKeyFollowSens, textLevelKeyFollowSensitivity},
            normal);
    showAll({ampPan, textAmpPan, ampAlternatePan, textAmpAlternatePan, ampRandomPan, textAmpRandomPan}, pan);
    showAll({ampScallingPan, textAmpScallingPan}, pan && normal);

    // A drum key's graph stands alone where the stack was; a normal element's lies on the pitch envelope,
    // which lies on the filter envelope. Re-parenting hides a widget: it is shown again at once.
    QWidget* graphParent = drum ? static_cast<QWidget*>(this) : static_cast<QWidget*>(pitchEG);
    if (voiceAmplitude->parentWidget() != graphParent)
        voiceAmplitude->setParent(graphParent);
    // Positions count from the parent's corner: on the page the graph takes the filter envelope's
    // place, while inside the pitch envelope it starts at 0, 0.
    voiceAmplitude->move(drum ? filterEG->pos() : QPoint(0, 0));
    voiceAmplitude->show();
    voiceAmplitude->raise();

    // For a drum key the amplitude graph has left the stack by now; as a child it would vanish
    // along with the hidden envelopes.
    showAll({filterEG, pitchEG}, normal);
    voiceAmplitude->setEnvelopeType(drum ? CEnvelopeEdit::kDrumAmplitude : CEnvelopeEdit::kAmplitude);

    showAll({aegReleaseTime, textReleaseTime, aegInitLevel, textAegInitLevel, aegAttackLevel,
             textAegAttackLevel, aegDecay2Level, textAegDecay2Level, halfDamper},
            normal);
    // The half damper's toggled signal calls this method again, which keeps the sustain controls
    // in step. The voice type is tested as well, since hiding the switch does not uncheck it.
    showAll({aegSustainTime, textAegSustainTime}, halfDamper->isChecked() && normal);
    showAll({aegTimeVeloSense, textAegTimeVeloSense, aegTimeVelocitySegment, timeKeyFollowGraph,
             timeKeyFollowGraph2, timeCenterKey, timeKeyFollowSens, timeKeyFollowReleaseAdj,
             textTimeKeyFollowCenterNote, textTimeKeyFollowSensitivity, textTimeKeyFollowReleaseAdjustment},
            normal);
}

void ElementAmplitudeLevelPanAEG::timeKeyFollowSensitivityChanged(int position)
{
    sensitivityPosition = ElementAmplitudeLevelPanAEG_layout::travelPosition(timeKeyFollowSens, position);
    // At the centre of 38 the adjustment cancels out: sensitivity 50 with adjustment 38 gives 50,
    // and with 48 it gives 60. The sum can fall below 0, as 10 with 0 gives -28, and is passed on
    // as it is.
    timeKeyFollowGraph2->sensitivityParam(sensitivityPosition + releaseAdjustPosition - kReleaseAdjustCentre);
}

void ElementAmplitudeLevelPanAEG::timeKeyFollowReleaseAdjChanged(int position)
{
    // Each slot updates only its own stored position and uses the last one of the other, so the
    // faders may report in either order. Until they report, the positions count as 0 and 38.
    releaseAdjustPosition =
        ElementAmplitudeLevelPanAEG_layout::travelPosition(timeKeyFollowReleaseAdj, position);
    timeKeyFollowGraph2->sensitivityParam(releaseAdjustPosition + sensitivityPosition - kReleaseAdjustCentre);
}

// --- target set -----------------------------------------------------------------------------------------

void ElementAmplitudeLevelPanAEG::registerTargets()
{
    // These are the indices of a normal element; widgetShowHide changes the ones a drum key needs.
    // The time and level controls of a stage share an index, so each of them stands for the same
    // point.
    appendHandleTarget(aegInitLevel, 0);
    appendHandleTarget(textAegInitLevel, 0);
    appendHandleTarget(aegAttackTime, 1);
    appendHandleTarget(aegAttackLevel, 1);
    appendHandleTarget(textAttackTime, 1);
    appendHandleTarget(textAegAttackLevel, 1);
    appendHandleTarget(aegDecay1Time, 2);
    appendHandleTarget(aegDecay1Level, 2);
    appendHandleTarget(textDecay1Time, 2);
    appendHandleTarget(textAegDecay1Level, 2);
    appendHandleTarget(aegDecay2Time, 3);
    appendHandleTarget(aegDecay2Level, 3);
    appendHandleTarget(textDecay2Time, 3);
    appendHandleTarget(textAegDecay2Level, 3);
    appendHandleTarget(aegReleaseTime, 4);
    appendHandleTarget(textReleaseTime, 4);
    appendHandleTarget(aegSustainTime, 5);
    appendHandleTarget(textAegSustainTime, 5);
}

bool ElementAmplitudeLevelPanAEG::eventFilter(QObject* watched, QEvent* event)
{
    return filterTargetEvent({&targetSet}, watched, event);
}

void ElementAmplitudeLevelPanAEG::appendHandleTarget(CPopupDial* dial, int index)
{
    // The slots are passed as text and looked up at run time, so renaming one still compiles but
    // breaks its connection.
    targetSet.appendHandleTarget(dial, index, SLOT(targetPopupOpened(CPopupDial*)),
                                 SLOT(targetPopupClosed(CPopupDial*)));
}

void ElementAmplitudeLevelPanAEG::appendHandleTarget(CTextSlider* field, int index)
{
    targetSet.appendHandleTarget(field, index);
}

void ElementAmplitudeLevelPanAEG::changeTargetHandle(QWidget* target, int index)
{
    targetSet.changeTargetHandle(target, index);
}

void ElementAmplitudeLevelPanAEG::updateTargetHandle()
{
    targetSet.updateTargetHandle();
}

void ElementAmplitudeLevelPanAEG::targetPopupOpened(CPopupDial* dial)
{
    targetSet.targetPopupOpened(dial);
}

void ElementAmplitudeLevelPanAEG::targetPopupClosed(CPopupDial* dial)
{
    targetSet.targetPopupClosed(dial);
}
