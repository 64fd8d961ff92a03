// The main window's modal states: the mixing and the voice compare with their batches, the batch and paint
// guards, the overlays that cover the editor while the instrument is busy (its own compare or audition, a
// job, a bulk, a synchronisation with its progress bar), the mode and voice-type follow-ups, and the note
// lamps. Everything runs on the GUI thread except the note callbacks, which only post to it.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include "devicelink/AutoSyncManager.h"
#include "maineditor/Editor.h"
#include "maineditor/InfoArea.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "maineditor/ModeSync.h"
#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "memapi/Notifiers.h"
#include "mixer/MixerADzNetL.h"
#include "mixer/MixerADzNetS.h"
#include "mixer/MixerFamily.h"
#include "mixer/MixerPartL.h"
#include "mixer/MixerPartS.h"
#include "mixer/MixerVoiceL.h"
#include "mixer/MixerVoiceS.h"
#include "panels/Keyboard.h"
#include "panels/TreeAndInfo.h"
#include "platform/appserver/AppServer.h"
#include "r7q/EditorMidi.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/FontAdjust.h"

namespace CompareAndLock_cpp
{

// The result that CS_mainWidget must give before the returned pointer is used.
constexpr int kOk = 0;
// Index within kSystemParam8 of the channel that voice mode listens to; the next constant is the
// index of each part's own channel within kMultiPartParam8.
constexpr short kBasicReceiveChannel = 5;
constexpr short kReceiveChannel = 2;
// As the basic receive channel this value matches notes of every channel.
constexpr int kAllChannels = 16;
// Notes outside 21 to 108 are dropped before they are posted, so note - kLowestNote runs from 0 to
// 87 and can index the key states.
constexpr int kLowestNote = 21;
constexpr int kHighestNote = 108;
constexpr int kParts = 16;
// Positions in the Edit menu, used to set the tick of the two compare entries.
constexpr int kMultiCompareEntry = 13;
constexpr int kVoiceCompareEntry = 14;
// How long the end of a synchronisation stays on display, in milliseconds: one second after
// success, five after an error.
constexpr int kCompleteDelay = 1000;
constexpr int kErrorDelay = 5000;
constexpr int kMenuEnableDelay = 10;

const QColor kScreenLockColor(255, 153, 0, 153);
const QColor kPleaseWaitColor(255, 153, 0, 51);
const QColor kSyncBackgroundColor(0, 0, 0, 128);
const QColor kSyncFrameColor(255, 153, 0, 255);
const QColor kSyncBarColor(255, 153, 0, 102);
const QColor kSyncTextColor(255, 153, 0, 255);
const QColor kSyncErrorColor(204, 0, 0, 255);

QString syncErrorText(Bulk::Error error)
{
    switch (error)
    {
    case Bulk::kErrorTimeOut:
        return QStringLiteral("Communicate Time Out Error");
    case Bulk::kErrorFirmware:
        return QStringLiteral("Firmware Version Error");
    case Bulk::kErrorPort:
        return QStringLiteral("Port Open Error");
    case Bulk::kErrorHardware:
        return QStringLiteral("Incorrect Hardware");
    // Also serves kErrorSync, which completeSync reports for an end below 100 percent.
    default:
        return QStringLiteral("Synchronize Error");
    }
}

QFont syncFont()
{
    QFont font(QStringLiteral("Ferrule font 10"));
    font.setPixelSize(10);
    font.setStyleStrategy(QFont::PreferQuality);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return NS_Utilities::deviceFont(font);
}

QPixmap overlayPixmap(const QSize& size, const QColor& fill, const QString& image)
{
    // The picture is centred at its own size, so one that is larger is cut on both sides: 140
    // pixels on a width of 100 start at -20. If the picture cannot be loaded, the plain fill
    // remains.
    QPixmap pixmap(size);
    pixmap.fill(fill);
    const QPixmap picture(image);
    if (!picture.isNull())
    {
        QPainter painter(&pixmap);
        painter.drawPixmap((pixmap.width() - picture.width()) / 2, (pixmap.height() - picture.height()) / 2,
                           picture);
    }
    return pixmap;
}

} // namespace CompareAndLock_cpp

using CompareAndLock_cpp::kAllChannels;
using CompareAndLock_cpp::kBasicReceiveChannel;
using CompareAndLock_cpp::kCompleteDelay;
using CompareAndLock_cpp::kErrorDelay;
using CompareAndLock_cpp::kHighestNote;
using CompareAndLock_cpp::kLowestNote;
using CompareAndLock_cpp::kMultiCompareEntry;
using CompareAndLock_cpp::kOk;
using CompareAndLock_cpp::kParts;
using CompareAndLock_cpp::kPleaseWaitColor;
using CompareAndLock_cpp::kReceiveChannel;
using CompareAndLock_cpp::kScreenLockColor;
using CompareAndLock_cpp::kSyncBackgroundColor;
using CompareAndLock_cpp::kSyncBarColor;
using CompareAndLock_cpp::kSyncErrorColor;
using CompareAndLock_cpp::kSyncFrameColor;
using CompareAndLock_cpp::kSyncTextColor;
using CompareAndLock_cpp::kVoiceCompareEntry;
using CompareAndLock_cpp::overlayPixmap;
using CompareAndLock_cpp::syncErrorText;
using CompareAndLock_cpp::syncFont;
using EditorAddresses::kEditFlag;
using EditorAddresses::kEditFlagAll;
using EditorAddresses::kEditFlagVoice;
using EditorAddresses::kEditorState;
using EditorAddresses::kMultiPartParam8;
using EditorAddresses::kOnline;
using EditorAddresses::kOnlineValue;
using EditorAddresses::kSystemParam8;

// --- Guards --------------------------------------------------------------------------------------------

MainEditorIEditorExtensions::LateSynchronizer::LateSynchronizer(MainEditorIEditorExtensions* window_,
                                                                bool wait)
    : window(window_), api(window_ ? window_->memapi() : nullptr)
{
    // Together with the destructor this brackets a batch of changes: the wait overlay goes up and
    // sending stops here, and the end of the scope turns sending on again and starts one bulk for
    // the result.
    if (wait && window)
        window->waitBulk(true, true);
    if (api)
        api->MAPI_setStopSendMidi(true);
}

MainEditorIEditorExtensions::LateSynchronizer::~LateSynchronizer()
{
    if (!api || !window)
        return;
    // Sending has to be on again before the destructor sends anything itself.
    api->MAPI_setStopSendMidi(false);
    // An inactive batch or an instrument that is not online gets no bulk, so the overlay is taken
    // down here.
    if (!active || api->MAPI_getIndParam(kEditorState, kOnline, 0, false, nullptr) != kOnlineValue)
    {
        window->waitBulk(false, true);
        return;
    }
    // Brings the overlay up if the constructor was told not to, and does nothing if it is up
    // already. It stays up when the destructor ends, as the bulk has only been started. Solo and
    // mute go out as parameter changes ahead of the bulk.
    window->waitBulk(true, true);
    (void)api->MAPI_parameterChangeSend(R7QEditorMidi::kSoloAdrs);
    (void)api->MAPI_parameterChangeSend(R7QEditorMidi::kMuteAdrs);
    (void)api->MAPI_abortBulk();
    (void)api->MAPI_prepareBulk(Bulk::kCurrentBulk);
    (void)api->MAPI_sendNextBulk();
}

// Pairs the two update calls by scope, so an early return between them cannot leave the count
// unbalanced.
MainEditorIEditorExtensions::LateUpdater::LateUpdater(MainEditorIEditorExtensions* window_) : window(window_)
{
    if (window)
        window->incUpdatesEnabled();
}

MainEditorIEditorExtensions::LateUpdater::~LateUpdater()
{
    if (window)
        window->decUpdatesEnabled();
}

// The same pair without a scope: each call with true needs a later one with false.
void MainEditorIEditorExtensions::modeChanging(bool on)
{
    if (on)
        incUpdatesEnabled();
    else
        decUpdatesEnabled();
}

// Replaces the timer behind the delayed calls of this window; an empty function brings QTimer
// back.
void MainEditorIEditorExtensions::setSingleShot(SingleShot shot)
{
    singleShot = std::move(shot);
}

void MainEditorIEditorExtensions::runSingleShot(int msec, std::function<void()> call)
{
    if (singleShot)
        singleShot(msec, this, std::move(call));
    else
        QTimer::singleShot(msec, this, std::move(call));
}

// --- Compares ------------------------------------------------------------------------------------------

void MainEditorIEditorExtensions::setCompareCheck(int position, bool on)
{
    if (QAction* action = getMenuAction(QCoreApplication::translate("mainEditorAddOn", "&Edit"), position))
    {
        // Made checkable first, since an action shows its tick only then.
        action->setCheckable(true);
        action->setChecked(on);
    }
}

void MainEditorIEditorExtensions::updateModeMenus()
{
    const QString edit = QCoreApplication::translate("mainEditorAddOn", "&Edit");
    // 13 is the mixing compare, which compareToggle refuses to start in voice mode.
    for (const int position : {6, 10, 13})
        if (QAction* action = getMenuAction(edit, position))
            action->setVisible(!voiceMode);
    if (QAction* action = getMenuAction(edit, 7))
        action->setText(
            QCoreApplication::translate("CEventFilter", voiceMode ? "I&nitialize Current Voice..."
                                                                  : "I&nitialize Current Part Voice..."));
    restartMenuEnableTimer();
}

void MainEditorIEditorExtensions::comparePanels(bool multi, bool on)
{
    // Switches the display side only; the values in memory are changed by the MAPI calls of the
    // callers.
    if (modeSync)
        modeSync->compareMode(on);
    if (multi)
    {
        // The element type is spelled out because the pointers have different classes and no
        // common type could be deduced. The voice compare below leaves out the two ADzNet mixers.
        for (IMixerFamily* mixer : std::initializer_list<IMixerFamily*>{
                 mixerPartS, mixerPartL, mixerADzNetS, mixerADzNetL, mixerVoiceS, mixerVoiceL})
            if (mixer)
                mixer->multiCompareMode(on);
    }
    else
    {
        for (IMixerFamily* mixer :
             std::initializer_list<IMixerFamily*>{mixerPartS, mixerPartL, mixerVoiceS, mixerVoiceL})
            if (mixer)
                mixer->voiceCompareMode(on);
    }
    if (treeAndInfo)
        treeAndInfo->compareMode(on);
    if (keyboard)
        keyboard->compareMode(on);
    if (currentPage)
        currentPage->compareMode(on);
}

void MainEditorIEditorExtensions::showIdleCompareText(const QString& text)
{
    // The info area shows a new idle text at once when nothing else holds the display.
    setInfoHideMessage(text);
}

// Starts or ends one of the two compares. Each refusal sets the menu tick back to the real state,
// because a click on a checkable action has already flipped it.
void MainEditorIEditorExtensions::compareToggle(bool multi)
{
    const int position = multi ? kMultiCompareEntry : kVoiceCompareEntry;
    // A reference, so the flip further down writes multiCompare or voiceCompare itself.
    bool& running = multi ? multiCompare : voiceCompare;
    if (!memAPI)
    {
        setCompareCheck(position, running);
        return;
    }
    // Only a start has conditions; a running compare may be ended with the library open or on
    // another tab.
    if (!running)
    {
        bool allowed;
        // There must be an edit to compare with. The mixing compare asks for the overall edit
        // flag; the voice compare asks for the flag of the selected part, or of part 0 in voice
        // mode, and outside voice mode also needs edit area 1.
        if (multi)
            allowed = readParam(kEditFlag, kEditFlagAll, 0) != 0 && !libraryOpen && !voiceMode;
        else
            allowed =
                readParam(kEditFlag, kEditFlagVoice, static_cast<short>(voiceMode ? 0 : selectedPart)) != 0 &&
                !libraryOpen && mixerTab == 1 && (selectedEditArea == 1 || voiceMode);
        if (!allowed)
        {
            setCompareCheck(position, running);
            return;
        }
    }
    // With the left button down, perhaps in the middle of a drag on a control, neither a start nor
    // an end is accepted.
    if (QApplication::mouseButtons() & Qt::LeftButton)
    {
        setCompareCheck(position, running);
        return;
    }
    // At most one compare runs at a time. The other one is ended first, with a batch of its own;
    // that nested call finds this compare's flag still false, so it does not call back.
    if (multi && voiceCompare)
        compareToggle(false);
    else if (!multi && multiCompare)
        compareToggle(true);

    QWidget* main = nullptr;
    if (!clientServices || clientServices->CS_mainWidget(&main) != kOk)
        main = nullptr;
    running = !running;
    compareKind = multi ? 0 : 1;
    // The part is fixed at the start and used again at the end: a compare begun on part 3 is ended
    // on part 3 even if part 5 has been selected since.
    if (!multi && running)
        comparePart = voiceMode ? 0 : selectedPart;
    {
        // The inner braces matter: the batch ends at their close, after panels and memory have
        // switched, so the bulk it starts carries the new state.
        LateSynchronizer batch(this, true);
        if (main)
            main->setUpdatesEnabled(false);
        // The panels learn of the mode before the memory swaps its values, so they are already in
        // compare mode when changes reach them.
        comparePanels(multi, running);
        if (multi)
            (void)memAPI->MAPI_compareMultiParam(running);
        else
            (void)memAPI->MAPI_compareVoiceParam(comparePart, running);
        showIdleCompareText(!running ? QString()
                            : multi  ? QStringLiteral("Mixing Compare")
                                     : QStringLiteral("Voice Compare"));
        updateMenuEnable(true);
        if (main)
            main->setUpdatesEnabled(true);
        setFocus(Qt::OtherFocusReason);
    }
    setCompareCheck(position, running);
}

void MainEditorIEditorExtensions::doMultiCompare()
{
    compareToggle(true);
}

void MainEditorIEditorExtensions::doVoiceCompare()
{
    compareToggle(false);
}

// Ends the voice compare without the toggle's batch: no overlay, no bulk, no check of the mouse
// button, and the memory gets an abort in place of the switch back.
void MainEditorIEditorExtensions::abortVoiceCompare()
{
    if (!memAPI || !voiceCompare)
        return;
    // Cleared before the panels and the menu are updated, so whatever reads the flag during those
    // calls sees the compare as ended.
    voiceCompare = false;
    QWidget* main = nullptr;
    if (!clientServices || clientServices->CS_mainWidget(&main) != kOk)
        main = nullptr;
    if (main)
        main->setUpdatesEnabled(false);
    comparePanels(false, false);
    (void)memAPI->MAPI_compareVoiceAbort(comparePart);
    showIdleCompareText(QString());
    updateMenuEnable(true);
    if (main)
        main->setUpdatesEnabled(true);
    setFocus(Qt::OtherFocusReason);
    setCompareCheck(kVoiceCompareEntry, false);
}

void MainEditorIEditorExtensions::cancelCompare()
{
    // The toggle would start a compare that is not running, so the flag is tested first.
    if (multiCompare)
        doMultiCompare();
    if (voiceCompare)
        doVoiceCompare();
}

void MainEditorIEditorExtensions::cancelLibrary()
{
    if (libraryOpen)
        screenShift(false, AreaLibrary);
}

// --- Overlays ------------------------------------------------------------------------------------------

void MainEditorIEditorExtensions::abortEdit()
{
    // Acts only on a focus inside this window; a field being edited elsewhere is left alone.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != this && !isAncestorOf(focus)))
        return;
    if (auto* line = qobject_cast<QLineEdit*>(focus))
    {
        // Taking the focus away ends the typing in the field before an overlay covers it; the
        // parent gets the focus so that it does not land in another field.
        line->clearFocus();
        if (QWidget* parent = line->parentWidget())
            parent->setFocus(Qt::OtherFocusReason);
    }
}

// Common switch of the three overlays that cover the whole main window. Each kind has its own
// state, label, saved focus and list of disabled actions. Calls are not counted: two with on need
// a single off, and a repeated call does nothing.
void MainEditorIEditorExtensions::overlaySwitch(OverlayKind kind, bool on, bool changeSyncReadyFlag)
{
    bool& state = kind == OverlayLock ? lockOverlay : kind == OverlayJob ? jobOverlay : bulkWait;
    if (!clientServices || state == on)
        return;
    state = on;
    QWidget* main = nullptr;
    if (clientServices->CS_mainWidget(&main) != kOk || !main)
        return;
    QPointer<QLabel>& label = kind == OverlayLock ? lockLabel : kind == OverlayJob ? jobLabel : waitLabel;
    QPointer<QWidget>& focus = savedFocus[kind];
    // Painting is held back until label, picture and focus are all in place, so no half-built
    // state shows.
    main->setUpdatesEnabled(false);
    if (on)
    {
        // Note-ons are stopped before anything else and allowed again only after the label is
        // hidden, so the stop spans the whole time the overlay shows.
        if (kind == OverlayBulk && memAPI)
            (void)memAPI->MAPI_stopRecieveNoteOn(true);
        abortEdit();
        // The token is taken only when it is free: one held already is its holder's (a bulk sender, a
        // synchronisation), which gives it back itself.
        if (kind == OverlayBulk)
            bulkWaitHoldsSync = changeSyncReadyFlag && memAPI && memAPI->MAPI_trySetSyncReadyFlag();
        // Read after abortEdit, so a line edit that has just lost the focus is not the widget that
        // gets it back.
        focus = main->focusWidget();
        // A child of the main window, not of this one, so it covers the other editors' panels too.
        if (!label)
            label = new QLabel(main);
        label->hide();
        label->setGeometry(QRect(QPoint(0, 0), main->size()));
        label->raise();
        const QString image = kind == OverlayLock  ? QStringLiteral(":/img/common/frul_txt_paralocked.png")
                              : kind == OverlayJob ? QStringLiteral(":/img/common/frul_txt_job.png")
                                                   : QStringLiteral(":/img/common/frul_txt_please_wait.png");
        label->setPixmap(
            overlayPixmap(main->size(), kind == OverlayBulk ? kPleaseWaitColor : kScreenLockColor, image));
        enablePanelUpdates();
        label->show();
        // The label takes the keyboard away from the covered widget, but only if something in the
        // main window had the focus.
        if (focus)
            label->setFocus(Qt::OtherFocusReason);
    }
    else
    {
        if (kind == OverlayBulk && memAPI)
        {
            (void)memAPI->MAPI_allReceivedBulkProcess();
            // Given back only if this overlay took the flag itself, and only after the received
            // bulks have been processed, so no new holder can start in between.
            if (changeSyncReadyFlag && bulkWaitHoldsSync)
                (void)memAPI->MAPI_resetSyncReadyFlag();
            bulkWaitHoldsSync = false;
        }
        if (label)
        {
            // Done before the hide, while the label can still hold the focus. If the focus has
            // moved elsewhere meanwhile, it stays there.
            if (focus && focus->isVisible() && label->hasFocus())
                focus->setFocus(Qt::OtherFocusReason);
            label->hide();
        }
        if (kind == OverlayBulk && memAPI)
            (void)memAPI->MAPI_stopRecieveNoteOn(false);
    }
    main->setUpdatesEnabled(true);
    // Drawn at once, not on the next event turn, so the message is seen even if the caller goes on
    // to keep the GUI thread busy.
    if (on && kind == OverlayBulk && label)
        label->repaint();
    for (QObject* object : main->children())
    {
        auto* widget = qobject_cast<QWidget*>(object);
        // Only children that are editor windows are blocked; labels and other plain widgets are
        // passed over.
        if (!widget || !dynamic_cast<IEditorExtensions*>(widget))
            continue;
        if (!on)
        {
            widget->removeEventFilter(this);
            continue;
        }
        widget->installEventFilter(this);
        // Only actions that are enabled now are noted, so one that was disabled before the overlay
        // is not enabled by its end.
        for (QAction* action : widget->actions())
            if (action->isEnabled())
            {
                action->setEnabled(false);
                disabledActions[kind].append(action);
            }
    }
    if (!on)
    {
        // An action may have been destroyed while the overlay was up; its QPointer is then null
        // and is skipped.
        for (const QPointer<QAction>& action : disabledActions[kind])
            if (action)
                action->setEnabled(true);
        disabledActions[kind].clear();
    }
    if (memAPI)
        (void)memAPI->MAPI_lockMenuBar(on);
}

void MainEditorIEditorExtensions::selfLock(bool on)
{
    // The lock and job overlays pass false, as only the bulk overlay deals with the sync-ready
    // flag.
    overlaySwitch(OverlayLock, on, false);
}

void MainEditorIEditorExtensions::selfJob(bool on)
{
    overlaySwitch(OverlayJob, on, false);
}

void MainEditorIEditorExtensions::waitBulk(bool on, bool changeSyncReadyFlag)
{
    overlaySwitch(OverlayBulk, on, changeSyncReadyFlag);
}

// Compare and audition share one lock overlay, which goes only when both are off. With both on,
// ending the compare calls selfLock(true), which changes nothing; ending the audition then calls
// selfLock(false).
void MainEditorIEditorExtensions::selfCompare(bool on)
{
    if (selfCompareOn == on)
        return;
    selfCompareOn = on;
    selfLock(on || selfAuditionOn);
}

void MainEditorIEditorExtensions::selfAudition(bool on)
{
    if (selfAuditionOn == on)
        return;
    selfAuditionOn = on;
    selfLock(selfCompareOn || on);
}

void MainEditorIEditorExtensions::updateOnline()
{
    // Once the instrument is not online, its own compare and audition are taken as over. If both
    // were on, the first block leaves the lock up for the audition and the second one lifts it.
    if (memAPI && readParam(kEditorState, kOnline, 0) != kOnlineValue)
    {
        if (selfCompareOn)
        {
            selfCompareOn = false;
            selfLock(selfAuditionOn);
        }
        if (selfAuditionOn)
        {
            selfAuditionOn = false;
            selfLock(selfCompareOn);
        }
    }
    updateSelectPart(false);
    restartMenuEnableTimer();
}

void MainEditorIEditorExtensions::updateVoiceType()
{
    // Only the voice type is read below, yet all three notifiers must be there before the update
    // runs.
    if (!voiceTypeNotifier || !bankMsbNotifier || !bankLsbNotifier || !memAPI)
        return;
    drumVoice = voiceTypeNotifier->getValue() != 0;
    if (keyboard)
        keyboard->updateVoiceChange();
    restartMenuEnableTimer();
}

void MainEditorIEditorExtensions::endOverlaysOnHide()
{
    // Both flags are cleared directly, since going through selfCompare would keep the lock up for
    // an audition that is still on.
    selfCompareOn = false;
    selfAuditionOn = false;
    selfLock(false);
    selfJob(false);
    waitBulk(false, false);
    waitSync(false);
    // The overlays are the window's siblings: a hide of the window's parent is still going through them
    // (Qt hides a widget's children from a copy of their list), so they go on the next turn.
    for (QPointer<QLabel>* label : {&lockLabel, &jobLabel, &waitLabel})
        if (QLabel* overlay = label->data())
        {
            *label = nullptr;
            // The pointer is already null here, so an overlay switched on before the deletion
            // makes a new label and does not reuse the dying one.
            overlay->deleteLater();
        }
}

// --- Synchronisation display ---------------------------------------------------------------------------

void MainEditorIEditorExtensions::translucentScreenSync()
{
    if (!memAPI || syncWait)
        return;
    // A synchronisation holds the sync-ready flag: when it can be taken here, none runs (give it back; a
    // look begins no transfer).
    if (memAPI->MAPI_tryHoldSyncReadyFlag())
    {
        (void)memAPI->MAPI_resetSyncReadyFlag();
        return;
    }
    // The flag may also be held by something else, such as a bulk, so the manager's own state
    // decides whether there is a synchronisation to show.
    CAutoSyncManager* manager = memAPI->MAPI_getAutoSyncManager();
    if (!manager || (manager->state() != CAutoSyncManager::kStateWaitingIdentity &&
                     manager->state() != CAutoSyncManager::kStateSyncing))
        return;
    // UniqueConnection makes Qt refuse a second identical link, so progress is never handled twice
    // after a repeated call.
    connect(manager, SIGNAL(syncProgress(int)), this, SLOT(progressSync(int)), Qt::UniqueConnection);
    connect(manager, SIGNAL(syncError(Bulk::Error)), this, SLOT(errorSync(Bulk::Error)),
            Qt::UniqueConnection);
    // The abort signal carries the percentage reached, and completeSync tells a full end from an
    // early one by it.
    connect(manager, SIGNAL(syncAbort(int)), this, SLOT(completeSync(int)), Qt::UniqueConnection);
    syncConnected = true;
    waitSync(true);
}

void MainEditorIEditorExtensions::disconnectSync()
{
    if (!syncConnected)
        return;
    syncConnected = false;
    // The null signal and slot match everything, so the three links from the manager to this
    // window go in one call.
    if (CAutoSyncManager* manager = memAPI ? memAPI->MAPI_getAutoSyncManager() : nullptr)
        disconnect(manager, nullptr, this, nullptr);
}

// Shows or removes the synchronisation overlay. Unlike the other three it is a child of this
// window and covers only this one.
void MainEditorIEditorExtensions::waitSync(bool on)
{
    if (syncWait == on)
        return;
    syncWait = on;
    setUpdatesEnabled(false);
    if (on)
    {
        if (memAPI)
            (void)memAPI->MAPI_stopRecieveNoteOn(true);
        abortEdit();
        if (!syncLabel)
        {
            syncLabel = new QLabel(this);
            // The window also sees the label's events, as the label lies on top of everything else
            // here.
            syncLabel->installEventFilter(this);
        }
        syncLabel->hide();
        syncLabel->setGeometry(QRect(QPoint(0, 0), size()));
        syncLabel->raise();
        syncLabel->setPixmap(syncPixmap(true));
        enablePanelUpdates();
        syncLabel->show();
        syncLabel->raise();
        syncLabel->repaint();
    }
    else
    {
        if (syncLabel)
        {
            syncLabel->hide();
            // Deleted on a later event turn, and the pointer is cleared at once, so progressSync
            // and the two end displays find no label and return.
            syncLabel->deleteLater();
            syncLabel = nullptr;
        }
        if (memAPI)
            (void)memAPI->MAPI_stopRecieveNoteOn(false);
    }
    setUpdatesEnabled(true);
    if (memAPI)
        (void)memAPI->MAPI_lockMenuBar(syncWait);
}

QPixmap MainEditorIEditorExtensions::syncPixmap(bool image) const
{
    // The end displays leave the wait picture out and keep the same fill.
    return overlayPixmap(size(), kPleaseWaitColor,
                         image ? QStringLiteral(":/img/common/frul_txt_please_wait.png") : QString());
}

void MainEditorIEditorExtensions::drawSyncFrame(QPixmap& pixmap, const QColor& frame, const QColor& text,
                                                const QString& label) const
{
    QPainter painter(&pixmap);
    painter.setPen(frame);
    const QRect outer = MainEditorInfoArea::SyncBarRect;
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the -1 keeps
    // the line inside the bar: a width of 100 is passed as 99 and covers columns 0 to 99. The
    // second rectangle thickens the frame to two pixels.
    painter.drawRect(outer.adjusted(0, 0, -1, -1));
    painter.drawRect(outer.adjusted(1, 1, -2, -2));
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(syncFont());
    painter.setPen(text);
    painter.drawText(outer, Qt::AlignCenter, label);
}

void MainEditorIEditorExtensions::progressSync(int percent)
{
    // A progress signal that arrives after the overlay has ended is ignored.
    if (!syncWait || !syncLabel)
        return;
    QPixmap pixmap = syncPixmap(true);
    // Rounded down to whole pixels: with a bar 150 wide, 33 percent is 49.5 and gives 49. The rest
    // of the width is filled with the background colour.
    const int bar = static_cast<int>(MainEditorInfoArea::SyncBarRect.width() * percent * 0.01);
    {
        QPainter painter(&pixmap);
        // Source mode replaces the pixels with their alpha; the default mode would blend the bar
        // with the fill and the picture beneath.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(
            QRect(MainEditorInfoArea::SyncBarRect.left() + bar, MainEditorInfoArea::SyncBarRect.top(),
                  MainEditorInfoArea::SyncBarRect.width() - bar, MainEditorInfoArea::SyncBarRect.height()),
            kSyncBackgroundColor);
        painter.fillRect(QRect(MainEditorInfoArea::SyncBarRect.left(), MainEditorInfoArea::SyncBarRect.top(),
                               bar, MainEditorInfoArea::SyncBarRect.height()),
                         kSyncBarColor);
    }
    drawSyncFrame(pixmap, kSyncFrameColor, kSyncTextColor, QStringLiteral("Synchronizing"));
    syncLabel->raise();
    syncLabel->setPixmap(pixmap);
    syncLabel->repaint();
}

void MainEditorIEditorExtensions::completeSync(int percent)
{
    if (!syncWait || !syncLabel)
        return;
    if (percent < 100)
    {
        // An end below 100 without an error before it: the error's look and its time, or the overlay and
        // its menu lock would stay for good.
        errorSync(Bulk::kErrorSync);
        return;
    }
    QPixmap pixmap = syncPixmap(false);
    {
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(MainEditorInfoArea::SyncBarRect, kSyncBarColor);
    }
    drawSyncFrame(pixmap, kSyncFrameColor, kSyncTextColor, QStringLiteral("Complete"));
    syncLabel->setPixmap(pixmap);
    syncLabel->repaint();
    syncLabel->raise();
    // The result stays visible for the delay while the overlay keeps covering the window. If the
    // overlay has ended by then, waitSync(false) returns at once.
    runSingleShot(kCompleteDelay, [this] { waitSync(false); });
    // The synchronisation is over, so later signals of the manager must not draw over the result.
    disconnectSync();
}

void MainEditorIEditorExtensions::errorSync(Bulk::Error error)
{
    if (!syncWait || !syncLabel)
        return;
    QPixmap pixmap = syncPixmap(false);
    {
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(MainEditorInfoArea::SyncBarRect, kSyncBackgroundColor);
    }
    drawSyncFrame(pixmap, kSyncErrorColor, kSyncErrorColor, syncErrorText(error));
    syncLabel->raise();
    syncLabel->setPixmap(pixmap);
    syncLabel->repaint();
    runSingleShot(kErrorDelay, [this] { waitSync(false); });
    // Cutting the links here also keeps an abort signal that follows the error from replacing its
    // text and starting a second delay.
    disconnectSync();
}

// --- Notes ---------------------------------------------------------------------------------------------

void MainEditorIEditorExtensions::noteOnCallBack(QObject* receiver, int channel, int note, int velocity)
{
    // The receiver comes as a plain QObject; a null one or one of another class fails the cast and
    // the note is dropped.
    if (auto* window = qobject_cast<MainEditorIEditorExtensions*>(receiver))
        window->noteOnReceive(channel, note, velocity);
}

void MainEditorIEditorExtensions::noteOffCallBack(QObject* receiver, int channel, int note, int velocity)
{
    if (auto* window = qobject_cast<MainEditorIEditorExtensions*>(receiver))
        window->noteOffReceive(channel, note, velocity);
}

// The receive thread only posts: one queue to the GUI thread keeps the order of every channel's notes.
void MainEditorIEditorExtensions::noteOnReceive(int channel, int note, int velocity)
{
    if (note < kLowestNote || note > kHighestNote)
        return;
    // In MIDI a note-on with velocity 0 is a note-off, so it takes that path and lights nothing.
    if (velocity == 0)
    {
        noteOffReceive(channel, note, 0);
        return;
    }
    // Channel and note are captured by value, because this call returns before the GUI thread runs
    // the lambda.
    CAppServer::postCall(this, [this, channel, note] { noteOnGui(channel, note); });
}

void MainEditorIEditorExtensions::noteOffReceive(int channel, int note, int velocity)
{
    if (note < kLowestNote || note > kHighestNote)
        return;
    // Posted even if no such note-on was seen; noteOffGui compares with the states stored by
    // noteOnGui.
    CAppServer::postCall(this, [this, channel, note, velocity] { noteOffGui(channel, note, velocity); });
}

void MainEditorIEditorExtensions::noteOnGui(int channel, int note)
{
    if (!memAPI)
        return;
    const int key = note - kLowestNote;
    if (voiceMode)
    {
        // In voice mode a single channel counts: with the basic channel at 3 a note on channel 5
        // is ignored, while 16 lets every channel through.
        const int basic = readParam(kSystemParam8, kBasicReceiveChannel, 0);
        if (basic != channel && basic != kAllChannels)
            return;
        if (mixerVoiceS)
            mixerVoiceS->updateNoteOn(true);
        if (mixerVoiceL)
            mixerVoiceL->updateNoteOn(true);
        voiceNoteState = channel;
        if (keyboard)
            keyboard->noteOnReceive(channel, note, 1);
        // Remembers which channel lit the key, so that only a note-off of that channel releases
        // it.
        keyNoteState[key] = channel;
        return;
    }
    // The loop does not stop at the first match, as several parts may share a channel: with parts
    // 0 and 3 both on channel 2, one note lights both lamps.
    for (int part = 0; part < kParts; ++part)
    {
        if (readParam(kMultiPartParam8, kReceiveChannel, static_cast<short>(part)) != channel)
            continue;
        if (mixerPartL)
            mixerPartL->updateNoteOn(part, true);
        if (mixerPartS)
            mixerPartS->updateNoteOn(part, true);
        channelNoteState[part] = channel;
        // The keyboard shows only the selected part, while the lamps follow all of them.
        if (part == selectedPart)
        {
            if (keyboard)
                keyboard->noteOnReceive(channel, note, 1);
            keyNoteState[key] = channel;
        }
    }
}

void MainEditorIEditorExtensions::noteOffGui(int channel, int note, int velocity)
{
    const int key = note - kLowestNote;
    if (!voiceMode)
    {
        // Goes by the channel stored at note-on, not by the current setting. If part 3 was lit by
        // channel 2 and has been moved to channel 4 since, the note-off on channel 2 still puts
        // its lamp out.
        for (int part = 0; part < kParts; ++part)
            if (channelNoteState[part] == channel)
            {
                if (mixerPartL)
                    mixerPartL->updateNoteOn(part, false);
                if (mixerPartS)
                    mixerPartS->updateNoteOn(part, false);
            }
    }
    else if (voiceNoteState == channel)
    {
        if (mixerVoiceS)
            mixerVoiceS->updateNoteOn(false);
        if (mixerVoiceL)
            mixerVoiceL->updateNoteOn(false);
    }
    // A note-off of another channel on the same key leaves the key lit, as the last channel that
    // pressed it owns it.
    if (keyNoteState[key] == channel && keyboard)
        keyboard->noteOffReceive(channel, note, velocity);
}
