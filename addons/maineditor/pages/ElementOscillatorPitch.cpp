#include "pages/ElementOscillatorPitch.h"

#include <QEvent>
#include <QStringList>

#include "maineditor/MainEditorIEditorExtensions.h"
#include "maineditor/NameLabels.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/Skins.h"

namespace ElementOscillatorPitch_cpp
{

const QSize kPageSize(515, 540);
const QSize kArrowSize(11, 7);
const char* const kNormalBackground = ":/img/editor/frul_bak_pitch_osc.png";
const char* const kDrumBackground = ":/img/editor/frul_bak_pitch_osc_drum.png";
const char* const kArrowImages[6] = {
    ":/img/editor/frul_efc_arw_gre_off.png", ":/img/editor/frul_efc_arw_blu_off.png",
    ":/img/editor/frul_efc_arw_ore_off.png", ":/img/editor/frul_efc_arw_gre_on.png",
    ":/img/editor/frul_efc_arw_blu_on.png",  ":/img/editor/frul_efc_arw_ore_on.png"};

// The part output "drum": every drum key has an output of its own.
constexpr int kPartOutputDrum = 4;

const char* const kOpenedSlot = SLOT(targetPopupOpened(CPopupDial*));
const char* const kClosedSlot = SLOT(targetPopupClosed(CPopupDial*));

} // namespace ElementOscillatorPitch_cpp

const char* const ElementOscillatorPitch::ElementKeyName[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                                                "F#", "G",  "G#", "A",  "A#", "B"};
const char* const ElementOscillatorPitch::NoCategory = "--";

ElementOscillatorPitch::ElementOscillatorPitch(MainEditorIEditorExtensions* mainWindow)
    : CElementEditor(mainWindow), mainWindow(mainWindow), pitchTargetSet(this)
{
    setupUi(this);
    NameLabels::cutNameWithEllipsis(labelWaveName);

    // The three envelopes lie on each other: amplitude at the bottom, filter over it, pitch on top.
    filterEG->setParent(voiceAmplitude);
    filterEG->move(0, 0);
    filterEG->show();
    pitchEG->setParent(filterEG);
    pitchEG->move(0, 0);
    pitchEG->show();
    pitchTargetSet.setGraph(pitchEG);

    // The library-open marker; the part tree shows it while the wave library is open.
    openWaveLibrary->hide();

    connect(pitchCenterKey, SIGNAL(changePos(int)), pitchFollowGraph, SLOT(centerNotePos(int)));
    connect(pitchKeyFollowSens, SIGNAL(changePos(int)), pitchFollowGraph, SLOT(sensitivityParam(int)));
    connect(timeCenterKey, SIGNAL(changePos(int)), timeFollowGraph, SLOT(centerNotePos(int)));
    connect(timeKeyFollowSens, SIGNAL(changePos(int)), timeFollowGraph, SLOT(sensitivityParam(int)));
    connect(tempoSyncButton, SIGNAL(toggled(bool)), this, SLOT(widgetShowHide()));
    connect(outputSelect, SIGNAL(valueChanged(int)), this, SLOT(widgetShowHide()));
    connect(labelWaveLibrary, SIGNAL(clicked()), this, SLOT(showWaveLibrary()));

    struct Stage
    {
        CPopupDial* timeDial;
        CTextSlider* timeField;
        CPopupDial* levelDial;
        CTextSlider* levelField;
    };
    const Stage stages[5] = {{pegHoldTime, textHoldTime, pegHoldLevel, textPegHoldLevel},
                             {pegAttackTime, textAttackTime, pegAttackLevel, textPegAttackLevel},
                             {pegDecay1Time, textDecay1Time, pegDecay1Level, textPegDecay1Level},
                             {pegDecay2Time, textDecay2Time, pegDecay2Level, textPegDecay2Level},
                             {pegReleaseTime, textReleaseTime, pegReleaseLevel, textPegReleaseLevel}};
    for (int index = 0; index < 5; ++index)
    {
        appendHandleTarget(stages[index].timeDial, index);
        appendHandleTarget(stages[index].timeField, index);
        appendHandleTarget(stages[index].levelDial, index);
        appendHandleTarget(stages[index].levelField, index);
    }

    normalBackground =
        NS_Widgets::skinPixmap(QString::fromLatin1(ElementOscillatorPitch_cpp::kNormalBackground),
                               ElementOscillatorPitch_cpp::kPageSize);
    drumBackground = NS_Widgets::skinPixmap(QString::fromLatin1(ElementOscillatorPitch_cpp::kDrumBackground),
                                            ElementOscillatorPitch_cpp::kPageSize);
    for (int i = 0; i < 6; ++i)
        routingArrowImages[i] =
            NS_Widgets::skinPixmap(QString::fromLatin1(ElementOscillatorPitch_cpp::kArrowImages[i]),
                                   ElementOscillatorPitch_cpp::kArrowSize);
}

ElementOscillatorPitch::~ElementOscillatorPitch()
{
    if (mainWindow)
        mainWindow->removeInfoMessageList(labelWaveLibrary);
}

bool ElementOscillatorPitch::eventFilter(QObject* watched, QEvent* event)
{
    return filterTargetEvent({&pitchTargetSet}, watched, event);
}

void ElementOscillatorPitch::initialize(R7QIMemAPI* api)
{
    if (api)
    {
        waveSelectNotifier = CSimpleNotifier::Create(
            *api, this, QStringLiteral("FCkVoiceElementParam8/kWaveSelect"), part, SLOT(updateWave()));
        waveNumberNotifier = CSimpleNotifier::Create(
            *api, this, QStringLiteral("FCkVoiceElementParam16/kWaveNumber"), part, SLOT(updateWave()));
    }
    CElementEditor::initialize(api);
    if (!memAPI)
        return;
    partOutputNotifier =
        CSimpleNotifier::Create(*memAPI, this, QStringLiteral("FEkMultiPartParam8/kOutputSelect"), part,
                                SLOT(partOutputSelectChanged(int)));
    elementOutNotifier =
        CSimpleNotifier::Create(*memAPI, this, QStringLiteral("FCkVoiceElementParam8/kInsertionEffectSwitch"),
                                part, SLOT(elementOutChanged(int)));
    elementAssignNotifier =
        CSimpleNotifier::Create(*memAPI, this, QStringLiteral("FCkVoiceElementParam8/kElementAssign"), part,
                                SLOT(elementSwChanged(int)));
    partInsertionNotifier = CSimpleNotifier::Create(
        *memAPI, this, QStringLiteral("FEkMultiPartParam8/kInsertionSwitch"), part, SLOT(widgetShowHide()));
}

void ElementOscillatorPitch::refresh()
{
    updateWave();
}

void ElementOscillatorPitch::setPartElement(int newPart, int newElement)
{
    CElementEditor::setPartElement(newPart, newElement);
    widgetShowHide();
    updateWave();
}

void ElementOscillatorPitch::updateMode()
{
    CElementEditor::updateMode();
    widgetShowHide();
    updateWave();
}

void ElementOscillatorPitch::updateVoiceType()
{
    widgetShowHide();
    updateWave();
}

QList<QString> ElementOscillatorPitch::excludeDiffModeCopyParameterList() const
{
    return {QStringLiteral("FCkVoiceElementParam8/kOutputSelect")};
}

void ElementOscillatorPitch::updateWave()
{
    const int bank = waveSelectNotifier ? waveSelectNotifier->getValue() : 0;
    const int number = waveNumberNotifier ? waveNumberNotifier->getValue() : 0;
    QString bankName;
    QString waveName;
    if (memAPI)
    {
        (void)memAPI->MAPI_getWaveBankName(static_cast<unsigned int>(bank), &bankName);
        (void)memAPI->MAPI_getWaveName(static_cast<unsigned int>(bank), static_cast<unsigned int>(number),
                                       &waveName);
    }

    const QStringList pieces = waveName.split(QLatin1Char(':'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    const QString name = pieces.last();
    QString category;
    if (pieces.size() > 1)
    {
        bool isNumber = false;
        unsigned int code = pieces.first().toUInt(&isNumber, 10);
        if (!isNumber)
            code = 0;
        // A category the memory API does not know leaves the text empty.
        if (memAPI)
            (void)memAPI->MAPI_getWaveCategoryName(code >> 4, &category);
    }
    else
    {
        category = QString::fromLatin1(NoCategory);
    }
    const QString numberText = QString::asprintf("%d", number);

    labelWaveBank->setText(bankName);
    labelCategory->setText(category);
    labelWaveNumber->setText(numberText);
    labelWaveName->setText(name);

    QString first;
    const QString keyName = QString::fromLatin1(ElementKeyName[((element % 12) + 12) % 12]);
    const int octave = element / 12;
    if (isVoiceMode())
        first = drumVoice ? QString::asprintf("Drum Key %s%d\n", qPrintable(keyName), octave)
                          : QString::asprintf("Element%d\n", element + 1);
    else
        first = drumVoice
                    ? QString::asprintf("Part%d - Drum Key %s%d\n", part + 1, qPrintable(keyName), octave)
                    : QString::asprintf("Part%d - Element%d\n", part + 1, element + 1);
    waveInfo = first + QStringLiteral("  ") + category + QLatin1Char('\n') + QStringLiteral("  ") + bankName +
               QStringLiteral(" : ") + numberText + QLatin1Char('\n') + QStringLiteral("  ") + name +
               QLatin1Char('\n');
    if (mainWindow)
        mainWindow->appendInfoMessageList(labelWaveLibrary, waveInfo);
    labelWaveLibrary->repaint();
}

void ElementOscillatorPitch::widgetShowHide()
{
    LateUpdater guard(this);
    const bool drum = drumVoice;
    const bool routed = elementOut != 0;
    const int keyOut = outputSelect->value();
    const bool sync = tempoSyncButton->isChecked();

    bool directOut = false;
    bool drumOuts = false;
    bool insertionOff = false;
    if (isVoiceMode())
    {
        directOut = !drum;
        drumOuts = drum;
    }
    else
    {
        directOut = partOutput == 0;
        drumOuts = partOutput == ElementOscillatorPitch_cpp::kPartOutputDrum;
        insertionOff = partInsertionNotifier && partInsertionNotifier->getValue() == 0;
    }

    // The picture is exchanged only when the voice type changed: the frame rebuilds its buffer for each.
    const QPixmap& background = drum ? drumBackground : normalBackground;
    if (backgroundPixmap().cacheKey() != background.cacheKey())
        setBackgroundPixmap(background);

    QWidget* const normalOnly[] = {saModePopup,
                                   elmGroup,
                                   pixmapTempo,
                                   tempoSyncButton,
                                   velocityLimit,
                                   textLowVelocityLimit,
                                   textHighVelocityLimit,
                                   tempoPopup,
                                   noteLimit,
                                   textLowNoteLimit,
                                   textHighNoteLimit,
                                   textKeyonDelay,
                                   textVeloCrossFade,
                                   velocityCrossFade,
                                   fineScalingSensitivity,
                                   randomPitchDepth,
                                   textFineScalingTune,
                                   textRandomTune,
                                   pitchFollowGraph,
                                   pitchCenterKey,
                                   pitchKeyFollowSens,
                                   textCenterKey,
                                   textKeyFollow,
                                   PEGFrame};
    for (QWidget* widget : normalOnly)
        widget->setVisible(!drum);
    QWidget* const drumOnly[] = {assignMode, receiveNoteOffButton, alternateGroup, textAlternateGroup,
                                 elementOutBtnGroup};
    for (QWidget* widget : drumOnly)
        widget->setVisible(drum);

    bool sends = false;
    if (drum)
    {
        if ((routed && !insertionOff) || directOut)
            sends = !routed || insertionOff;
        else
            sends = keyOut == 0 && drumOuts;
    }
    for (QWidget* widget : {static_cast<QWidget*>(dialChorusSend), static_cast<QWidget*>(textChorusSend),
                            static_cast<QWidget*>(dialReverbSend), static_cast<QWidget*>(textReverbSend)})
        widget->setVisible(sends);
    outputSelect->setVisible(drum && drumOuts && (!routed || insertionOff));

    keyOnDelay->setVisible(!drum && !sync);
    textKeyonDelay->setVisible(!drum && !sync);
    tempoPopup->setVisible(!drum && sync);
    pixmapTempo->setVisible(!drum && sync);

    pitchEG->raise();
}

void ElementOscillatorPitch::partOutputSelectChanged(int value)
{
    if (value == partOutput)
        return;
    partOutput = value;
    widgetShowHide();
}

void ElementOscillatorPitch::elementOutChanged(int value)
{
    if (value == elementOut)
        return;
    elementOut = value;
    widgetShowHide();
}

void ElementOscillatorPitch::elementSwChanged(int value)
{
    const bool lit = value != 0;
    if (lit == elementSw)
        return;
    elementSw = lit;
    const int offset = elementSw ? 3 : 0;
    btnElementOutA->setCombinedImage(routingArrowImages[offset]);
    btnElementOutB->setCombinedImage(routingArrowImages[offset + 1]);
    btnElementOutThru->setCombinedImage(routingArrowImages[offset + 2]);
}

void ElementOscillatorPitch::showWaveLibrary()
{
    if (mainWindow)
        mainWindow->waveLibrary(element);
}

void ElementOscillatorPitch::appendHandleTarget(CPopupDial* dial, int index)
{
    pitchTargetSet.appendHandleTarget(dial, index, ElementOscillatorPitch_cpp::kOpenedSlot,
                                      ElementOscillatorPitch_cpp::kClosedSlot);
}

void ElementOscillatorPitch::appendHandleTarget(CTextSlider* field, int index)
{
    pitchTargetSet.appendHandleTarget(field, index);
}

void ElementOscillatorPitch::updateTargetHandle()
{
    pitchTargetSet.updateTargetHandle();
}

void ElementOscillatorPitch::targetPopupOpened(CPopupDial* dial)
{
    pitchTargetSet.targetPopupOpened(dial);
}

void ElementOscillatorPitch::targetPopupClosed(CPopupDial* dial)
{
    pitchTargetSet.targetPopupClosed(dial);
}
