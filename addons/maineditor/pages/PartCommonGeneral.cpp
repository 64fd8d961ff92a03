/*
 * Decides which controls of a part's general page are visible and which texts its micro tuning
 * pop-up and label carry. Changes of mode, voice type, part, output or scale all lead to
 * widgetShowHide, which recomputes visibility from the current state. The scale has a second path:
 * two notifiers made in initialize call updateMicroTuningScale, which finds the name to show and
 * points the name notifier at the user table in use. The EQ controls share one target set that
 * reports a band number, and the page passes it to the marker. Until initialize has run with an
 * API, the scale code has nothing to read and is skipped.
 */
#include "pages/PartCommonGeneral.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRegularExpression>
#include <QStringList>

#include "maineditor/MainEditorIEditorExtensions.h"
#include "maineditor/NameLabels.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/EqCurveVariants.h"
#include "widgets/Fader.h"
#include "widgets/LabelDisplay.h"
#include "widgets/LineGraphs.h"
#include "widgets/PopupDial.h"
#include "widgets/Skins.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace PartCommonGeneral_cpp
{

const char* const kScaleAddress = "FEkVoiceCommonParam8/kMicroTuningScale";
const char* const kTableNameAddress = "FDkSystemMicroTuning/kName";
// The user micro tuning tables by name: table n is block n - 1 of the name's element 18 + n.
const char* const kUserScalePattern = "^User[1-8]$";
constexpr int kUserTableElementBase = 18;
constexpr int kUserTableNameParam = 1;
// The output selects that route the part to the main outputs, where the dry level and the sends apply.
constexpr int kOutputMainL = 0;
constexpr int kOutputMainR = 4;

// The scales (value - minimum) that have a root: PureMajor, PureMinor, Werckmeist, Kirnberger, Vallot&Yng and
// the three Arabic scales. Equal, the quarter and eighth tones, Indian and the user tables have none.
bool scaleHasRoot(int index)
{
    // The index is relative to the parameter's minimum, so callers subtract that first. Anything
    // outside the list, negative numbers included, has no root.
    switch (index)
    {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 10:
    case 11:
    case 12:
        return true;
    default:
        return false;
    }
}

QList<HandleInfo> buildHandleInfoArray()
{
    // The last argument of each handle is its band, the same 0, 1 and 2 that the constructor gives
    // to appendHandleTarget. The markers share one y and stand 71 pixels apart (304, 375, 446).
    const QColor Red(255, 0, 0, 255);
    const QColor Green(0, 255, 0, 255);
    const QColor Purple(204, 0, 255, 255);
    const QPoint handleRedPoint(304, 302);
    const QPoint handleGreenPoint(375, 302);
    const QPoint handlePurplePoint(446, 302);
    const HandleInfo RedHandle(handleRedPoint, PartCommonGeneral::HandleSize, Red, 0);
    const HandleInfo GreenHandle(handleGreenPoint, PartCommonGeneral::HandleSize, Green, 1);
    const HandleInfo PurpleHandle(handlePurplePoint, PartCommonGeneral::HandleSize, Purple, 2);
    return {RedHandle, GreenHandle, PurpleHandle};
}

void showAll(std::initializer_list<QWidget*> widgets, bool visible)
{
    // Pointers are used without a null check, so the lists may hold only widgets that setupUi has
    // created.
    for (QWidget* w : widgets)
        w->setVisible(visible);
}

} // namespace PartCommonGeneral_cpp

const QSize PartCommonGeneral::HandleSize(5, 5);
const char* const PartCommonGeneral::MultiBackground = ":/img/editor/frul_bak_general.png";
const char* const PartCommonGeneral::VoiceBackground = ":/img/editor/frul_bak_voi_general.png";

HandleTable& PartCommonGeneral::handleInfoArray()
{
    // A function-local static: the table object is constructed on the first call and then shared
    // by every instance of the page.
    static HandleTable table(&PartCommonGeneral_cpp::buildHandleInfoArray);
    return table;
}

PartCommonGeneral::PartCommonGeneral(MainEditorIEditorExtensions* mainWindow)
    : CPartEditor(mainWindow), mainWindow(mainWindow), eqSet(this)
{
    // Everything below names widgets of the form, so setupUi has to run before the marker, the
    // connections and the EQ set are prepared.
    keepOnReplace = true;
    setupUi(this);
    NameLabels::cutNameWithEllipsis(labelMicroTuningName);
    marker = std::make_unique<HandleMarker>(this, handleInfoArray(), HandleSize);

    // The offset slider drives the graph through two signals, its position for the line and its
    // value for the offset; the depth slider needs only its value.
    connect(senseOffsetSlider, SIGNAL(changePos(int)), velocitySenseGraph, SLOT(offsetDrawLinePos(int)));
    connect(senseDepthSlider, SIGNAL(valueChanged(int)), velocitySenseGraph, SLOT(depthValue(int)));
    connect(senseOffsetSlider, SIGNAL(valueChanged(int)), velocitySenseGraph, SLOT(offsetValue(int)));
    // The curve reports the handle under the mouse straight to showStateHandle. The knobs and
    // fields reach the same slot through the handler given to eqSet below, so both routes light
    // the same marker.
    connect(c3BandEqCurve, SIGNAL(mouseOnHandle(int)), this, SLOT(showStateHandle(int)));
    connect(outputSelect, SIGNAL(valueChanged(int)), this, SLOT(widgetShowHide()));

    eqSet.setEqCurve(c3BandEqCurve);
    // The lambda holds a bare this pointer, which is why the destructor takes the handler away
    // again.
    eqSet.setHandleChanged([this](int handle) { showStateHandle(handle); });
    // A knob and its text field get the same band number: 0 low, 1 mid, 2 high. The numbers must
    // match the order of the marker table, or the wrong column is marked.
    appendHandleTarget(dialLowFreq, 0);
    appendHandleTarget(textLowFreq, 0);
    appendHandleTarget(dialLowGain, 0);
    appendHandleTarget(textLowGain, 0);
    appendHandleTarget(dialMidFreq, 1);
    appendHandleTarget(textMidFreq, 1);
    appendHandleTarget(dialMidGain, 1);
    appendHandleTarget(textMidGain, 1);
    appendHandleTarget(dialMidQ, 1);
    appendHandleTarget(textMidQ, 1);
    appendHandleTarget(dialHighFreq, 2);
    appendHandleTarget(textHighFreq, 2);
    appendHandleTarget(dialHighGain, 2);
    appendHandleTarget(textHighGain, 2);
}

PartCommonGeneral::~PartCommonGeneral()
{
    // The label was registered by its pointer in updateMicroTuningScale, so it is taken out of the
    // list while it still exists.
    if (mainWindow)
        mainWindow->removeInfoMessageList(labelMicroTuningName);
    // Cleared before the members go, so that eqSet cannot call showStateHandle on a page that is
    // half destroyed.
    eqSet.setHandleChanged(nullptr);
}

bool PartCommonGeneral::eventFilter(QObject* watched, QEvent* event)
{
    return filterTargetEvent({&eqSet}, watched, event);
}

void PartCommonGeneral::initialize(R7QIMemAPI* api)
{
    using namespace PartCommonGeneral_cpp;
    // The base call comes first because memAPI is tested right after it. Without an API both
    // notifiers stay null, and the scale code tests for that.
    CPartEditor::initialize(api);
    if (memAPI)
    {
        // Starts at block 0; updateMicroTuningScale moves it to the block of the selected user
        // table. Both notifiers call the same slot, so a new scale and a renamed table take the
        // same path.
        microTuningNameNotifier = CSimpleNotifier::Create(
            *memAPI, this, QString::fromLatin1(kTableNameAddress), 0, SLOT(updateMicroTuningScale()));
        microTuningScaleNotifier = CSimpleNotifier::Create(*memAPI, this, QString::fromLatin1(kScaleAddress),
                                                           part, SLOT(updateMicroTuningScale()));
    }
    updateVoiceType();
}

void PartCommonGeneral::setPart(int newPart)
{
    // The base has to bind the part first, as the visibility rules read the output select's value
    // and the scale notifier.
    CPartEditor::setPart(newPart);
    widgetShowHide();
}

QList<QString> PartCommonGeneral::excludeDiffModeCopyParameterList() const
{
    // These addresses all lie in the multi part block. The voice common block, where the scale
    // address lies, is not in the list.
    return {QStringLiteral("FEkMultiPartParam8/kReceiveChannel"),
            QStringLiteral("FEkMultiPartParam8/kVoiceToArpTypeSwitch"),
            QStringLiteral("FEkMultiPartParam8/kOutputSelect"),
            QStringLiteral("FEkMultiPartParam8/kVoicePanOnOff"),
            QStringLiteral("FEkMultiPartParam8/kVelocitySenseDepth"),
            QStringLiteral("FEkMultiPartParam8/kVelocitySenseOffset"),
            QStringLiteral("FEkMultiPartParam8/kNoteLimitLow"),
            QStringLiteral("FEkMultiPartParam8/kNoteLimitHigh"),
            QStringLiteral("FEkMultiPartParam8/kVelocityLimitLow"),
            QStringLiteral("FEkMultiPartParam8/kVelocityLimitHigh"),
            QStringLiteral("FEkMultiPartParam8/kDetune"),
            QStringLiteral("FEkMultiPartParam8/kFegSustainLevel"),
            QStringLiteral("FEkMultiPartParam8/kDryLevel")};
}

// The page's rules run after the base's, so they have the last word on a widget that both touch.
// Each group is set from the current state whether it is shown or hidden, so the slot can be
// called at any time and in any order with the other updates.
void PartCommonGeneral::widgetShowHide()
{
    using namespace PartCommonGeneral_cpp;
    LateUpdater late(this);
    CPartEditor::widgetShowHide();
    const bool voice = isVoiceMode();
    const bool drum = isDrumVoice();
    const int output = outputSelect->value();
    const bool mainOutput = output == kOutputMainL || output == kOutputMainR;

    showAll({partMode,
             keyAssign,
             microTuning,
             labelMicroTuningName,
             portamentSwitch,
             portamentMode,
             portamentoTime,
             textPortamentoTime,
             portamentTimeMode,
             portamentTimeSlopeDial,
             portamentTimeSlopeText,
             aegSustainLevel,
             textAegSustainLevel,
             aegRelease,
             textAegRelease,
             filterAttackTime,
             textFilterAttackTime,
             filterDecay,
             textFilterDecay,
             filterRelease,
             textFilterRelease,
             filterDepth,
             textFilterDepth},
            !drum);
    showAll({rcvChannel, voiceToArpTypeSwitch, arpPlayOnly, outputSelect, voiceELPan, noteVelocityLimit,
             detune, textDetune},
            !voice);
    // Needs both conditions, unlike the other filter controls above, which a normal voice also
    // shows in voice mode.
    showAll({filterSustainLevel, textFilterSustainLevel}, !drum && !voice);
    // Hidden in just one of the four combinations, a drum voice in voice mode; a drum part in
    // multi mode keeps it.
    showAll({noteShift, textNoteShift}, !(drum && voice));
    // Voice mode has no output select, so there the sends stay visible whatever its value, while
    // the dry level is hidden. In multi mode output 2, for example, hides all three and output 4
    // shows them.
    showAll({dryLevel, textDryLevel}, !voice && mainOutput);
    showAll({choSend, textChoSend, revSend, textRevSend}, voice || mainOutput);

    if (microTuningScaleNotifier)
    {
        // Stays false for a drum voice, so the root is then hidden together with the scale pop-up.
        bool root = false;
        if (!drum && memAPI)
        {
            const int minimum = memAPI->MAPI_getIndParamMin(microTuningScaleNotifier->element,
                                                            microTuningScaleNotifier->param,
                                                            microTuningScaleNotifier->channel, nullptr);
            // With a minimum of 1, for example, a value of 11 gives index 10, a scale with a root,
            // and a value of 1 gives index 0, which has none.
            root = scaleHasRoot(microTuningScaleNotifier->getValue() - minimum);
        }
        microTuningRoot->setVisible(root);
    }
    outputSelect->process(nullptr, 0, 0);
}

void PartCommonGeneral::updateMode()
{
    // The base call precedes the reading of isVoiceMode. The visibility rules follow because most
    // of them depend on the mode.
    CPartEditor::updateMode();
    setBackgroundPixmap(NS_Widgets::skinPixmap(
        QString::fromLatin1(isVoiceMode() ? VoiceBackground : MultiBackground), QSize(515, 540)));
    widgetShowHide();
}

// Rebuilds the labels of the scale pop-up, one for each value from minimum to maximum, both
// included. No value may be skipped, since a label's place in the list stands for value - minimum.
void PartCommonGeneral::updateVoiceType()
{
    using namespace PartCommonGeneral_cpp;
    CPartEditor::updateVoiceType();
    widgetShowHide();
    if (!microTuningScaleNotifier || !memAPI)
        return;
    // The pop-up is hidden for a drum voice, so its labels are emptied and the name lookup is left
    // out. The visibility rules have already been applied above.
    if (isDrumVoice())
    {
        microTuning->setLabels(QString());
        return;
    }
    const short element = microTuningScaleNotifier->element;
    const short param = microTuningScaleNotifier->param;
    const auto channel = static_cast<short>(part);
    const int minimum = memAPI->MAPI_getIndParamMin(element, param, channel, nullptr);
    const int maximum = memAPI->MAPI_getIndParamMax(element, param, channel, nullptr);
    const QRegularExpression user(QString::fromLatin1(kUserScalePattern));
    QStringList labels;
    int preset = 0;
    for (int value = minimum; value <= maximum; ++value)
    {
        // Declared inside the loop so that each value starts from an empty text and cannot inherit
        // the one before it.
        QString text;
        (void)memAPI->MAPI_getDisplayStringForValue(channel, 0, &text, nullptr, value, 0, element, param);
        // The counter advances only on presets. Texts "Equal", "PureMajor", "User1" become
        // "Pre1;Pre2;User1". A text that does not match the pattern exactly, even an empty one,
        // counts as a preset.
        if (!user.match(text).hasMatch())
            text = QString::asprintf("Pre%d", ++preset);
        labels << text;
    }
    microTuning->setLabels(labels.join(QLatin1Char(';')));
    updateMicroTuningScale();
}

void PartCommonGeneral::updateMicroTuningScale()
{
    using namespace PartCommonGeneral_cpp;
    if (memAPI && microTuningScaleNotifier && microTuningNameNotifier)
    {
        QString text;
        (void)memAPI->MAPI_getDisplayStringForValue(
            static_cast<short>(part), 0, &text, nullptr, microTuningScaleNotifier->getValue(),
            microTuningScaleNotifier->channel, microTuningScaleNotifier->element,
            microTuningScaleNotifier->param);
        // A preset does not match and keeps its display text, so the label can read "PureMajor"
        // while the pop-up shows "Pre2".
        const QRegularExpression user(QString::fromLatin1(kUserScalePattern));
        if (user.match(text).hasMatch())
        {
            bool ok = false;
            // Works on a copy, because remove changes the string in place and text is still needed
            // if the number is rejected.
            const int table = QString(text).remove(QRegularExpression(QStringLiteral("^User"))).toInt(&ok);
            // "User3" gives table 3: the notifier moves to block 2 and the name is read from block
            // 2 of element 21. The range check keeps the block within 0 to 7.
            if (ok && table >= 1 && table <= 8)
            {
                (void)memAPI->MAPI_assignServerBlock(microTuningNameNotifier, table - 1);
                QString name;
                (void)memAPI->MAPI_getDisplayStringForValue(0, 0, &name, nullptr, table - 1, 0,
                                                            static_cast<short>(kUserTableElementBase + table),
                                                            static_cast<short>(kUserTableNameParam));
                text = name;
            }
        }
        labelMicroTuningName->setText(text);
        if (mainWindow)
            mainWindow->appendInfoMessageList(labelMicroTuningName,
                                              QStringLiteral("Micro Tuning Name\n  ") + text);
    }
    // Runs even when the names could not be looked up; the root control depends on the scale that
    // has just changed.
    widgetShowHide();
}

void PartCommonGeneral::showStateHandle(int state)
{
    if (marker)
        marker->showStateHandle(state);
}

void PartCommonGeneral::appendHandleTarget(CPopupDial* dial, int handle)
{
    // The slots are passed as text, so they must go on matching the names and signatures of the
    // page's own slots; a mismatch shows up only at run time. Text fields have no pop-up, so the
    // other overload passes none.
    eqSet.appendHandleTarget(dial, handle, SLOT(targetPopupOpened(CPopupDial*)),
                             SLOT(targetPopupClosed(CPopupDial*)));
}

void PartCommonGeneral::appendHandleTarget(CTextSlider* field, int handle)
{
    eqSet.appendHandleTarget(field, handle);
}

void PartCommonGeneral::updateTargetHandle()
{
    eqSet.updateTargetHandle();
}

void PartCommonGeneral::targetPopupOpened(CPopupDial* dial)
{
    // The page only relays the pop-up's signal; eqSet works out the band and answers through the
    // handler set in the constructor.
    eqSet.targetPopupOpened(dial);
}

void PartCommonGeneral::targetPopupClosed(CPopupDial* dial)
{
    eqSet.targetPopupClosed(dial);
}
