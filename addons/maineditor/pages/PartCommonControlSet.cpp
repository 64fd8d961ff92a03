/*
 * Runs the page of six controller sets, each joining a source, a destination, a depth fader, a
 * graph and a scale of three labels. A new source redraws its set's scale through drawSet and
 * drawScale, a new depth goes straight from fader to graph, and a new destination re-evaluates
 * which widgets are visible. Notifiers on system and insertion settings refresh the pop-ups whose
 * texts depend on them. setPart repeats the drawing for all six sets, because the widgets' signals
 * alone do not cover a change of part. Visibility is decided in widgetShowHide, which the mode,
 * voice type and destination paths all reach.
 */
#include "pages/PartCommonControlSet.h"

#include <array>

#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/Fader.h"
#include "widgets/LabelDisplay.h"
#include "widgets/LineGraphs.h"
#include "widgets/OnOffButton.h"
#include "widgets/PluralButtons.h"
#include "widgets/PopupDial.h"
#include "widgets/Skins.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace PartCommonControlSet_cpp
{

// Graph type by source: pitch bend, ribbon and the two assign controllers are centred (0), the modulation
// wheel, aftertouch, foot controllers and switch, breath controller and the assignable functions start at
// zero (1).
constexpr std::array<int, 12> kGraphTypes = {0, 1, 1, 1, 1, 0, 1, 0, 0, 1, 1, 1};
// The type for a source outside the table. drawScale treats just type 0 as centred, so this one
// gets the labels 0, 64 and 127.
constexpr int kNoSourceGraphType = 2;

const char* const textZero = "0";
const char* const textPlus63 = "+63";
// Written without a plus sign because it labels the middle of the scale from 0 to 127, not a
// positive offset.
const char* const textPlus64 = "64";
const char* const textPlus127 = "127";
const char* const textMinus64 = "-64";

// The system settings whose controller numbers the source texts carry.
const char* const kControlNumbers[9] = {
    "00kSystemParam8/kRbControlNumber",         "00kSystemParam8/kFc1ControlNumber",
    "00kSystemParam8/kFc2ControlNumber",        "00kSystemParam8/kFsAssign",
    "00kSystemParam8/kAssign1ControlNumber",    "00kSystemParam8/kAssign2ControlNumber",
    "00kSystemParam8/kAssignableSwitch1Assign", "00kSystemParam8/kAssignableSwitch2Assign",
    "00kSystemParam8/kBcControlNumber"};

// The insertion effect types whose parameters the destination texts name.
const char* const kInsertionTypes[3] = {"FEkVoiceInsertionParam16/kTypeIndex",
                                        "FE00kVoiceInsertionBlockParam16/kTypeIndex",
                                        "FE01kVoiceInsertionBlockParam16/kTypeIndex"};

// The addresses excludeDiffModeCopyParameterList returns, in this order. Its reserve call repeats
// the count, so a new entry should change both.
const char* const kReceiveSwitches[18] = {"FEkMultiPartParam8/kReceiveProgramChange",
                                          "FEkMultiPartParam8/kReceivePb",
                                          "FEkMultiPartParam8/kReceiveAt",
                                          "FEkMultiPartParam8/kReceiveControlChange",
                                          "FEkMultiPartParam8/kReceiveBankSelect",
                                          "FEkMultiPartParam8/kReceiveVolumeExpression",
                                          "FEkMultiPartParam8/kReceivePan",
                                          "FEkMultiPartParam8/kReceiveMw",
                                          "FEkMultiPartParam8/kReceiveFc1",
                                          "FEkMultiPartParam8/kReceiveFc2",
                                          "FEkMultiPartParam8/kReceiveFs",
                                          "FEkMultiPartParam8/kReceiveRb",
                                          "FEkMultiPartParam8/kReceiveAssignableKnob1",
                                          "FEkMultiPartParam8/kReceiveAssignableKnob2",
                                          "FEkMultiPartParam8/kReceiveAssignableSwitch1",
                                          "FEkMultiPartParam8/kReceiveAssignableSwitch2",
                                          "FEkMultiPartParam8/kReceiveBc",
                                          "FEkMultiPartParam8/kReceiveSustainSostenute"};

// Has a pop-up process itself again with no input. It serves the cases where the pop-up's value is
// unchanged but the settings behind its texts are not.
void refresh(CVPopup* popup)
{
    popup->process(nullptr, 0, 0);
}

} // namespace PartCommonControlSet_cpp

const char* const PartCommonControlSet::MultiBackground = ":/img/editor/frul_bak_controlset.png";
const char* const PartCommonControlSet::VoiceBackground = ":/img/editor/frul_bak_voi_controlset.png";

// The connections are made here and not in initialize, so a repeated initialise cannot double
// them.
PartCommonControlSet::PartCommonControlSet(MainEditorIEditorExtensions* mainWindow) : CPartEditor(mainWindow)
{
    setupUi(this);

    // The control change button also decides whether the individual controller buttons are
    // visible, so toggling it runs the whole visibility pass.
    connect(ctrlChangeBtn, SIGNAL(toggled(bool)), this, SLOT(widgetShowHide()));

    const std::array<CFader*, 6> faders = {controllerSetDepthSlider1, controllerSetDepthSlider2,
                                           controllerSetDepthSlider3, controllerSetDepthSlider4,
                                           controllerSetDepthSlider5, controllerSetDepthSlider6};
    const std::array<CDepth*, 6> graphs = {depthGraph1, depthGraph2, depthGraph3,
                                           depthGraph4, depthGraph5, depthGraph6};
    // Fader and graph are paired by position, so both arrays must keep the same order.
    for (std::size_t n = 0; n < faders.size(); ++n)
        connect(faders[n], SIGNAL(valueChanged(int)), graphs[n], SLOT(setDepthParam(int)));

    // The signal carries the new source but not which pop-up sent it, so each pop-up has a slot of
    // its own that supplies the set number.
    connect(controlSource1, SIGNAL(valueChanged(int)), this, SLOT(changedControlSource1(int)));
    connect(controlSource2, SIGNAL(valueChanged(int)), this, SLOT(changedControlSource2(int)));
    connect(controlSource3, SIGNAL(valueChanged(int)), this, SLOT(changedControlSource3(int)));
    connect(controlSource4, SIGNAL(valueChanged(int)), this, SLOT(changedControlSource4(int)));
    connect(controlSource5, SIGNAL(valueChanged(int)), this, SLOT(changedControlSource5(int)));
    connect(controlSource6, SIGNAL(valueChanged(int)), this, SLOT(changedControlSource6(int)));

    // The destination decides whether a set's element switches are shown, so a change of any
    // destination re-evaluates them.
    for (CVPopup* destination :
         {controllerSetDestination1, controllerSetDestination2, controllerSetDestination3,
          controllerSetDestination4, controllerSetDestination5, controllerSetDestination6})
        connect(destination, SIGNAL(valueChanged(int)), this, SLOT(widgetShowHide()));
}

// The notifiers are not kept in members, because the page never reads their values: they just
// trigger the slots. Without a memory API there is nothing to watch and none are made.
void PartCommonControlSet::initialize(R7QIMemAPI* api)
{
    using namespace PartCommonControlSet_cpp;
    CPartEditor::initialize(api);
    if (!memAPI)
        return;
    for (const char* address : kControlNumbers)
        (void)CSimpleNotifier::Create(*memAPI, this, QString::fromLatin1(address), 0,
                                      SLOT(updateControlNumber()));
    for (const char* address : kInsertionTypes)
        (void)CSimpleNotifier::Create(*memAPI, this, QString::fromLatin1(address), 0,
                                      SLOT(updateInsertionParam()));
}

void PartCommonControlSet::setPart(int newPart)
{
    // Declared first so that it lives through the base class's changes and the six redraws below.
    LateUpdater late(this);
    // Must come before the drawing, which reads the pop-ups and faders and would otherwise use the
    // values of the previous part.
    CPartEditor::setPart(newPart);
    // A pop-up reports only a changed value: a set whose source or depth equals the one shown before (or the
    // pop-up's first value) is drawn here.
    const std::array<CVPopup*, 6> sources = {controlSource1, controlSource2, controlSource3,
                                             controlSource4, controlSource5, controlSource6};
    const std::array<CFader*, 6> faders = {controllerSetDepthSlider1, controllerSetDepthSlider2,
                                           controllerSetDepthSlider3, controllerSetDepthSlider4,
                                           controllerSetDepthSlider5, controllerSetDepthSlider6};
    const std::array<CDepth*, 6> graphs = {depthGraph1, depthGraph2, depthGraph3,
                                           depthGraph4, depthGraph5, depthGraph6};
    for (std::size_t n = 0; n < sources.size(); ++n)
    {
        // The arrays count from 0 and the sets from 1, so n = 0 draws set 1 and n = 5 draws set 6.
        drawSet(static_cast<int>(n) + 1, sources[n]->value());
        graphs[n]->setDepthParam(faders[n]->value());
    }
    // Needed for the same reason as the redraws: a destination equal to the previous part's sends
    // no signal, yet the new part may differ in other ways that affect visibility.
    widgetShowHide();
}

QList<QString> PartCommonControlSet::excludeDiffModeCopyParameterList() const
{
    QList<QString> list;
    list.reserve(18);
    for (const char* address : PartCommonControlSet_cpp::kReceiveSwitches)
        list.append(QString::fromLatin1(address));
    return list;
}

// Looks the source up after checking both bounds, so any integer is accepted. Source 5 gives 0,
// source 9 gives 1, and -1 or 12 gives the type for no source.
int PartCommonControlSet::searchGraphType(int source)
{
    using namespace PartCommonControlSet_cpp;
    if (source < 0 || source >= static_cast<int>(kGraphTypes.size()))
        return kNoSourceGraphType;
    return kGraphTypes[static_cast<std::size_t>(source)];
}

// Sets a graph's type and the matching labels together, so that the two agree. Source 0 is centred
// and reads -64, 0, +63; source 1 reads 0, 64, 127. If any of the four widgets is null, nothing is
// changed.
void PartCommonControlSet::drawScale(CDepth* graph, CLabelDisplay* left, CLabelDisplay* center,
                                     CLabelDisplay* right, int source)
{
    using namespace PartCommonControlSet_cpp;
    if (!graph || !left || !center || !right)
        return;
    const int type = searchGraphType(source);
    graph->setGraphType(type);
    const bool centred = type == 0;
    left->setAlignment(centred ? Qt::AlignLeft | Qt::AlignVCenter
                               : Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignVCenter);
    left->setText(QString::fromLatin1(centred ? textMinus64 : textZero));
    center->setText(QString::fromLatin1(centred ? textZero : textPlus64));
    right->setText(QString::fromLatin1(centred ? textPlus63 : textPlus127));
}

// Maps a set number from 1 to 6 to that set's graph and labels. Other numbers are ignored.
void PartCommonControlSet::drawSet(int set, int source)
{
    switch (set)
    {
    case 1:
        drawScale(depthGraph1, depthLabelLeft1, depthLabelCenter1, depthLabelRight1, source);
        break;
    case 2:
        drawScale(depthGraph2, depthLabelLeft2, depthLabelCenter2, depthLabelRight2, source);
        break;
    case 3:
        drawScale(depthGraph3, depthLabelLeft3, depthLabelCenter3, depthLabelRight3, source);
        break;
    case 4:
        drawScale(depthGraph4, depthLabelLeft4, depthLabelCenter4, depthLabelRight4, source);
        break;
    case 5:
        drawScale(depthGraph5, depthLabelLeft5, depthLabelCenter5, depthLabelRight5, source);
        break;
    case 6:
        drawScale(depthGraph6, depthLabelLeft6, depthLabelCenter6, depthLabelRight6, source);
        break;
    default:
        break;
    }
}

// Works everything out from the current mode, voice type and widget values and keeps no state, so
// it may be called at any time and as often as needed.
void PartCommonControlSet::widgetShowHide()
{
    LateUpdater late(this);
    CPartEditor::widgetShowHide();
    const bool drum = isDrumVoice();
    const bool multi = !isVoiceMode();
    const std::array<std::pair<CPluralButtons*, CVPopup*>, 6> sets = {
        {{elementSW1, controllerSetDestination1},
         {elementSW2, controllerSetDestination2},
         {elementSW3, controllerSetDestination3},
         {elementSW4, controllerSetDestination4},
         {elementSW5, controllerSetDestination5},
         {elementSW6, controllerSetDestination6}}};
    for (const auto& [switches, destination] : sets)
    {
        const int value = destination->value();
        // Element switches make sense for a destination inside the element range, both ends
        // included, and never for a drum voice. Each set is judged by its own destination, so some
        // sets may show them while others do not.
        switches->setVisible(!drum && value >= kFirstElementDestination && value <= kLastElementDestination);
    }

    // The element type is spelled out because a bare braced list in a range for needs all entries
    // to have the same pointer type.
    for (QWidget* w :
         std::initializer_list<QWidget*>{programChangebtn, pitchBandBtn, chAfterTouchBtn, ctrlChangeBtn})
        w->setVisible(multi);
    // The controller buttons depend on two conditions: multi mode and a checked control change
    // button. In voice mode they stay hidden whatever the button's state.
    const bool controllers = multi && ctrlChangeBtn->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{bankSelectBtn, voluceBtn, panBtn, mWBtn, fc1Btn, fc2Btn, fsBtn,
                                         rBBtn, akn1Btn, akn2Btn, asw1Btn, asw2Btn, bcBtn})
        w->setVisible(controllers);
    // Sustain has one condition more than the group above: a drum voice in multi mode with control
    // change on shows the other controllers but not this button.
    sustainBtn->setVisible(!drum && controllers);
}

void PartCommonControlSet::updateMode()
{
    // The base class comes first, since isVoiceMode is read below for both the picture and the
    // visibility.
    CPartEditor::updateMode();
    setBackgroundPixmap(NS_Widgets::skinPixmap(
        QString::fromLatin1(isVoiceMode() ? VoiceBackground : MultiBackground), QSize(515, 540)));
    widgetShowHide();
}

// The destination texts are refreshed before the visibility pass, which then hides the element
// switches and sustain for a drum voice or brings them back.
void PartCommonControlSet::updateVoiceType()
{
    CPartEditor::updateVoiceType();
    for (CVPopup* destination :
         {controllerSetDestination1, controllerSetDestination2, controllerSetDestination3,
          controllerSetDestination4, controllerSetDestination5, controllerSetDestination6})
        PartCommonControlSet_cpp::refresh(destination);
    widgetShowHide();
}

// All six pop-ups are refreshed whichever setting changed, as the slot is not told which one it
// was. No visibility pass follows, because none of the visibility rules depends on a source.
void PartCommonControlSet::updateControlNumber()
{
    for (CVPopup* source :
         {controlSource1, controlSource2, controlSource3, controlSource4, controlSource5, controlSource6})
        PartCommonControlSet_cpp::refresh(source);
}

// Refreshes the destinations, whose texts name the parameters of the insertion effects, and then
// re-evaluates the widgets that depend on the destination values.
void PartCommonControlSet::updateInsertionParam()
{
    for (CVPopup* destination :
         {controllerSetDestination1, controllerSetDestination2, controllerSetDestination3,
          controllerSetDestination4, controllerSetDestination5, controllerSetDestination6})
        PartCommonControlSet_cpp::refresh(destination);
    widgetShowHide();
}

// This slot and the five after it differ only in the set number they add. They redraw the scale
// and leave the depth value in the graph to the fader's own connection.
void PartCommonControlSet::changedControlSource1(int source)
{
    drawSet(1, source);
}

void PartCommonControlSet::changedControlSource2(int source)
{
    drawSet(2, source);
}

void PartCommonControlSet::changedControlSource3(int source)
{
    drawSet(3, source);
}

void PartCommonControlSet::changedControlSource4(int source)
{
    drawSet(4, source);
}

void PartCommonControlSet::changedControlSource5(int source)
{
    drawSet(5, source);
}

// Set 6 is the highest number drawSet handles. A further set would need a case there, a slot like
// this one and an entry in each of the six-widget lists.
void PartCommonControlSet::changedControlSource6(int source)
{
    drawSet(6, source);
}
