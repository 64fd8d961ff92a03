/*
 * Connects the controls of a part's LFO page with the waveform graph and the step sliders, and
 * shows only the controls that the current settings use. User edits travel by signal from each
 * control to the graph, the sliders or both, while setPart pushes the step count by hand.
 * widgetShowHide is the common end of the sync, step count and destination changes, and also hands
 * the graph the speed in force. Insertion effect changes arrive through notifiers and only refresh
 * the destination pop-ups. The delay, fade and hold controls share one target set tied to the
 * graph.
 */
#include "pages/PartCommonLFO.h"

#include <QEvent>

#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/CommonLFO.h"
#include "widgets/OnOffButton.h"
#include "widgets/PluralButtons.h"
#include "widgets/PluralSliders.h"
#include "widgets/PopupDial.h"
#include "widgets/RadioButton.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace PartCommonLFO_cpp
{

// The insertion effect types whose parameters the box destinations name.
const char* const kInsertionTypes[3] = {"FEkVoiceInsertionParam16/kTypeIndex",
                                        "FE00kVoiceInsertionBlockParam16/kTypeIndex",
                                        "FE01kVoiceInsertionBlockParam16/kTypeIndex"};

// Holds a pointer to member instead of a widget, so one constant table can serve every page; the
// constructor resolves it with this->*.
struct Template
{
    COnOffButton* PartCommonLFO::*button;
    const char* info;
};

// The template buttons and their info texts, in the order of registration.
const Template kTemplates[8] = {
    {&PartCommonLFO::templateAll0, "User LFO Template\n  all 0"},
    {&PartCommonLFO::templateAllMinus64, "User LFO Template\n  all -64"},
    {&PartCommonLFO::templateAll63, "User LFO Template\n  all 63"},
    {&PartCommonLFO::templateSawup, "User LFO Template\n  saw Up"},
    {&PartCommonLFO::templateSawdown, "User LFO Template\n  saw down"},
    {&PartCommonLFO::templateEvenstep, "User LFO Template\n  even step"},
    {&PartCommonLFO::templateOddstep, "User LFO Template\n  odd step"},
    {&PartCommonLFO::templateRandom, "User LFO Template\n  random"},
};

void refresh(CVPopup* popup)
{
    // Called directly with a null first argument and zeros, since no destination value has
    // changed, only the texts that name the effect parameters.
    popup->process(nullptr, 0, 0);
}

} // namespace PartCommonLFO_cpp

PartCommonLFO::PartCommonLFO(MainEditorIEditorExtensions* mainWindow)
    : CPartEditor(mainWindow), mainWindow(mainWindow), timeSet(this)
{
    using namespace PartCommonLFO_cpp;
    keepOnReplace = true;
    setupUi(this);
    // The graph is a widget of the form, so this has to follow setupUi.
    timeSet.setGraph(lfoGraph);

    // Slope and step count each go to both the graph and the step sliders, which keeps the two
    // pictures in agreement.
    connect(lfoSlope, SIGNAL(valueChanged(int)), lfoGraph, SLOT(userSlope(int)));
    connect(lfoTotalStep, SIGNAL(valueChanged(int)), lfoGraph, SLOT(userStep(int)));
    connect(userLfo, SIGNAL(sliderValueChanged(QList<int>&)), lfoGraph, SLOT(userValues(QList<int>&)));
    connect(lfoPhase, SIGNAL(memoryAPIValueChange(int)), lfoGraph, SLOT(changePhase(int)));
    connect(lfoSlope, SIGNAL(valueChanged(int)), userLfo, SLOT(sliderSlopeChange(int)));
    // The template buttons act on the step sliders alone. The graph is not connected to them; it
    // gets step values through sliderValueChanged above.
    connect(templateAll63, SIGNAL(clicked(bool)), userLfo, SLOT(sliderAll63()));
    connect(templateAll0, SIGNAL(clicked(bool)), userLfo, SLOT(sliderDefault()));
    connect(templateAllMinus64, SIGNAL(clicked(bool)), userLfo, SLOT(sliderAllMinus64()));
    connect(templateSawup, SIGNAL(clicked(bool)), userLfo, SLOT(sliderSawup()));
    connect(templateSawdown, SIGNAL(clicked(bool)), userLfo, SLOT(sliderSawdown()));
    connect(templateEvenstep, SIGNAL(clicked(bool)), userLfo, SLOT(sliderEvenstep()));
    connect(templateOddstep, SIGNAL(clicked(bool)), userLfo, SLOT(sliderOddstep()));
    connect(templateRandom, SIGNAL(clicked(bool)), userLfo, SLOT(sliderRandom()));
    connect(lfoTotalStep, SIGNAL(valueChanged(int)), userLfo, SLOT(sliderStepChange(int)));
    connect(lfoSpeed, SIGNAL(memoryAPIValueChange(int)), lfoGraph, SLOT(changeInterval(int)));
    // Each wave button reports on its own, so a new one has to be added to this list or the graph
    // will not follow it.
    for (CRadioButton* wave : {triRadio, triPlusRadio, sawupRadio, sawdownRadio, squ14Radio, squ132Radio,
                               squRadio, squ23Radio, squ34Radio, trpzdRadio, sh1Radio, sh2Radio, userRadio})
        connect(wave, SIGNAL(valueChanged(int)), lfoGraph, SLOT(changeWave(int)));
    connect(playMode, SIGNAL(valueChanged(int)), lfoGraph, SLOT(changePlaymode(int)));
    connect(tempoSpeed, SIGNAL(valueChanged(int)), lfoGraph, SLOT(changeTempoSpeed(int)));
    // The way back for the slope: a change that starts in the step sliders is carried to the slope
    // control.
    connect(userLfo, SIGNAL(slopeChanged(int)), lfoSlope, SLOT(valueChange(int)));
    // These five controls decide what widgetShowHide shows, so each of them triggers it.
    connect(lfoSync, SIGNAL(toggled(bool)), this, SLOT(widgetShowHide()));
    connect(lfoTotalStep, SIGNAL(valueChanged(int)), this, SLOT(widgetShowHide()));
    connect(lfoBox1Destination, SIGNAL(valueChanged(int)), this, SLOT(widgetShowHide()));
    connect(lfoBox2Destination, SIGNAL(valueChanged(int)), this, SLOT(widgetShowHide()));
    connect(lfoBox3Destination, SIGNAL(valueChanged(int)), this, SLOT(widgetShowHide()));

    // A knob and its text field share the number of one graph handle: 0 delay, 1 fade-in, 2 hold,
    // 3 fade-out.
    appendHandleTarget(lfoDelay, 0);
    appendHandleTarget(textDelay, 0);
    appendHandleTarget(lfoFadein, 1);
    appendHandleTarget(textFadein, 1);
    appendHandleTarget(lfoHold, 2);
    appendHandleTarget(textHold, 2);
    appendHandleTarget(lfoFadeout, 3);
    appendHandleTarget(textFadeout, 3);

    // Index i holds the field of step i + 1. widgetShowHide relies on this order when it hides the
    // tail of the list.
    stepFields = {textUserLFO1,  textUserLFO2,  textUserLFO3,  textUserLFO4,  textUserLFO5,  textUserLFO6,
                  textUserLFO7,  textUserLFO8,  textUserLFO9,  textUserLFO10, textUserLFO11, textUserLFO12,
                  textUserLFO13, textUserLFO14, textUserLFO15, textUserLFO16};

    if (mainWindow)
    {
        for (const Template& t : kTemplates)
            mainWindow->appendInfoMessageList(this->*t.button, QString::fromLatin1(t.info));
    }
}

PartCommonLFO::~PartCommonLFO()
{
    using namespace PartCommonLFO_cpp;
    if (mainWindow)
    {
        // Must name the same buttons as kTemplates: a template added there needs its removal here,
        // while the button still exists.
        for (COnOffButton* button : {templateAll0, templateAllMinus64, templateAll63, templateSawup,
                                     templateSawdown, templateEvenstep, templateOddstep, templateRandom})
            mainWindow->removeInfoMessageList(button);
    }
}

bool PartCommonLFO::eventFilter(QObject* watched, QEvent* event)
{
    return filterTargetEvent({&timeSet}, watched, event);
}

void PartCommonLFO::initialize(R7QIMemAPI* api)
{
    using namespace PartCommonLFO_cpp;
    // The base call comes first, as memAPI is tested right after it.
    CPartEditor::initialize(api);
    if (!memAPI)
        return;
    // All three notifiers call the same slot. The page keeps no pointer to them because, unlike
    // the scale notifiers of the general page, their values are not read here.
    for (const char* address : kInsertionTypes)
        (void)CSimpleNotifier::Create(*memAPI, this, QString::fromLatin1(address), 0,
                                      SLOT(updateInsertionParam()));
}

void PartCommonLFO::setPart(int newPart)
{
    CPartEditor::setPart(newPart);
    // Once the part is bound, the graph and the sliders are given its step count directly, so they
    // do not depend on a valueChanged signal, for instance when the old and new parts have equal
    // counts.
    userLfo->valueChange(false);
    lfoGraph->userStep(lfoTotalStep->value());
    userLfo->sliderStepChange(lfoTotalStep->value());
    widgetShowHide();
}

void PartCommonLFO::widgetShowHide()
{
    LateUpdater late(this);
    CPartEditor::widgetShowHide();
    partCommonLFODrum->setVisible(!isDrumVoice());

    // The parameter's value is converted to a number of steps first. With 6 steps, indexes 0 to 5
    // are shown and 6 to 15 hidden. A count above the 16 fields leaves their visibility as it was.
    const int count = CPluralSliders::getSliderCount(lfoTotalStep->value());
    if (count <= stepFields.size())
    {
        for (int i = 0; i < stepFields.size(); ++i)
            stepFields.at(i)->setVisible(i < count);
    }

    // The comparison is strict: the last effect destination itself still hides the element
    // switches, and the next value shows them.
    frameLFO1ElementSwMod->setVisible(lfoBox1Destination->value() > kLastEffectDestination);
    frameLFO2ElementSwMod->setVisible(lfoBox2Destination->value() > kLastEffectDestination);
    frameLFO3ElementSwMod->setVisible(lfoBox3Destination->value() > kLastEffectDestination);

    // Tempo and free speed exclude each other: sync leaves only the tempo control, otherwise the
    // speed and random speed controls with their fields appear.
    const bool sync = lfoSync->isChecked();
    tempoSpeed->setVisible(sync);
    lfoSpeed->setVisible(!sync);
    textLFOSpeed->setVisible(!sync);
    randomSpeed->setVisible(!sync);
    textRandomSpeed->setVisible(!sync);

    // The graph receives the value of the control now in use before changeSpeed switches its mode,
    // so it does not go on with a speed from the other control.
    if (sync)
        lfoGraph->changeTempoSpeed(tempoSpeed->value());
    else
        lfoGraph->changeInterval(lfoSpeed->value());
    lfoGraph->changeSpeed(sync);
}

void PartCommonLFO::updateVoiceType()
{
    CPartEditor::updateVoiceType();
    // Refreshed before the visibility rules, which read the values of these same pop-ups.
    updateInsertionParam();
    widgetShowHide();
}

void PartCommonLFO::updateInsertionParam()
{
    // The slot is not told which effect changed, so all three pop-ups are refreshed each time.
    PartCommonLFO_cpp::refresh(lfoBox1Destination);
    PartCommonLFO_cpp::refresh(lfoBox2Destination);
    PartCommonLFO_cpp::refresh(lfoBox3Destination);
}

void PartCommonLFO::appendHandleTarget(CPopupDial* dial, int handle)
{
    // The slot texts must match the page's own slots below, as they are resolved only at run time.
    // The text field overload has no pop-up to follow.
    timeSet.appendHandleTarget(dial, handle, SLOT(targetPopupOpened(CPopupDial*)),
                               SLOT(targetPopupClosed(CPopupDial*)));
}

void PartCommonLFO::appendHandleTarget(CTextSlider* field, int handle)
{
    timeSet.appendHandleTarget(field, handle);
}

void PartCommonLFO::updateTargetHandle()
{
    timeSet.updateTargetHandle();
}

void PartCommonLFO::targetPopupOpened(CPopupDial* dial)
{
    // Relays to timeSet, which keeps track of the targets; the page holds no state of its own for
    // them.
    timeSet.targetPopupOpened(dial);
}

void PartCommonLFO::targetPopupClosed(CPopupDial* dial)
{
    timeSet.targetPopupClosed(dial);
}
