/*
 * Runs a synchronisation between editor and instrument from a dialog with a setup panel and a
 * progress bar. initialize fetches the manager and builds the panel; startSync stores the panel's
 * choices, copies them into the manager's settings and starts it. The manager's signals then drive
 * the bar and m_state through setNext, setProgress, setError and endSync. updateGUI derives the
 * buttons, the guard and the meaning of Escape from m_state, so the state must be set before it is
 * called. terminate ends a running sync and saves the preferences.
 */
#include "syncaddon/SyncDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QPixmap>
#include <QSettings>
#include <QTimer>
#include <QTimerEvent>

#include "devicelink/AutoSyncManager.h"
#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "syncaddon/EnterHighlight.h"
#include "syncaddon/SetupUpper.h"
#include "syncaddon/SyncBar.h"
#include "utilities/FontAdjust.h"
#include "utilities/Helpers.h"
#include "widgets/BgFrame.h"
#include "widgets/Captions.h"
#include "widgets/Express.h"
#include "widgets/OnOffButton.h"
#include "widgets/RadioButton.h"
#include "widgets/ValuePopup.h"

namespace SyncDialog_cpp
{
// The editor mode, "00kEditorState/kMode": 0 voice mode, 5 multi mode.
constexpr int kVoiceMode = 0;
constexpr int kRestartDelayMs = 1;
constexpr int kCloseDelayMs = 500;
constexpr int kCallOffDelayMs = 2000;
// The same text as in setup_vsti::applicationName, so both dialogs open the same user settings; a
// change to one alone would split them.
const char* const kApplicationName = "TarnlowEditor";

void qtSingleShot(int msec, QObject* context, std::function<void()> call)
{
    // Qt drops the call if the context is destroyed first, so a lambda that captures the dialog
    // does not run after its end.
    QTimer::singleShot(msec, context, std::move(call));
}

R7QEditorMidi::SyncDirection directionOf(const QAbstractButton* fromInstrument)
{
    return fromInstrument->isChecked() ? R7QEditorMidi::kSyncFromInstrument
                                       : R7QEditorMidi::kSyncToInstrument;
}
} // namespace SyncDialog_cpp
using EditorAddresses::kEditorState;
using EditorAddresses::kMode;
using SyncDialog_cpp::directionOf;
using SyncDialog_cpp::kApplicationName;
using SyncDialog_cpp::kCallOffDelayMs;
using SyncDialog_cpp::kCloseDelayMs;
using SyncDialog_cpp::kRestartDelayMs;
using SyncDialog_cpp::kVoiceMode;
using SyncDialog_cpp::qtSingleShot;

const QPoint SyncDialog::kBarPoint(220, 426);
const QPoint SyncDialog::kSetupUpperMovePoint(225, 81);
// An alpha of 128 out of 255 lets about half of the panel's colour through.
const QColor SyncDialog::kGuardColor(86, 47, 58, 128);
const char* const SyncDialog::CURRENT_SYSTEM = "Global";
const char* const SyncDialog::CURRENT_VOICE = "Current Voice";
const char* const SyncDialog::CURRENT_MIX = "Current Mix";
const char* const SyncDialog::VOICE = "Voice";

SyncDialog::SyncDialog(QWidget* parent) : QFrame(parent), m_singleShot(&qtSingleShot)
{
    setupUi(this);
    NS_Utilities::adjustFont(this);
    NS_Widgets::CCaptionLayer::install(this);
    // The frame stands for the old destructive-close window flag.
    setAttribute(Qt::WA_DeleteOnClose);

    QPixmap guard(guiGurad->size());
    guard.fill(kGuardColor);
    guiGurad->setBackgroundPixmap(guard);
    // The guard dims the setup panel while a sync runs and takes its clicks: its words stay in sight.
    guiGurad->setProperty(NS_Widgets::kDimmingOverlayProperty, true);

    m_bar = new SyncBar(this, SyncBar::TypeSync);
    m_bar->move(kBarPoint);

    connect(btnClose, SIGNAL(clicked()), this, SLOT(close()));
    connect(btnStart, SIGNAL(clicked()), this, SLOT(startSync()));
    connect(btnStop, SIGNAL(clicked()), this, SLOT(abortSync()));
    installShortcut(QStringLiteral("Escape"), SLOT(close()));
    installShortcut(QStringLiteral("Return"), SLOT(startSync()));
    installShortcut(QStringLiteral("Enter"), SLOT(startSync()));

    m_enter = std::make_unique<SyncEnterHighlight>(this, frameEnter);
}

SyncDialog::~SyncDialog()
{
    // Lifts the open prevention set by terminate, once this window is well gone.
    if (m_editorObject)
    {
        // The editor is the timer's context because this dialog is about to be gone. The lambda
        // keeps its own QPointer, which turns null if the editor is destroyed in the meantime.
        QPointer<R7QQObject> editor = m_editorObject;
        runSingleShot(kCallOffDelayMs, editor.data(),
                      [editor]
                      {
                          if (editor)
                              editor->callOffPreventOpenSyncDialog();
                      });
    }
}

void SyncDialog::setSingleShot(SingleShot shot)
{
    // An empty function brings back the Qt timer, so runSingleShot can call m_singleShot without a
    // check.
    m_singleShot = shot ? std::move(shot) : SingleShot(&qtSingleShot);
}

void SyncDialog::runSingleShot(int msec, QObject* context, std::function<void()> call)
{
    m_singleShot(msec, context, std::move(call));
}

void SyncDialog::installShortcut(const QString& key, const char* slot)
{
    SyncDialogKeys::installShortcut(this, key, slot);
}

int SyncDialog::editorMode()
{
    R7QIMemAPI* api = memapi();
    return api ? api->MAPI_getIndParam(kEditorState, kMode, 0, false, nullptr) : kVoiceMode;
}

void SyncDialog::initialize()
{
    R7QIMemAPI* api = memapi();
    // Without the memory API there is no panel and no manager, which is why startSync and
    // updateGUI test setupUpper.
    if (!api)
        return;
    m_manager = api->MAPI_getAutoSyncManager();
    setupUpper = new SetupUpper(this, api);
    setupUpper->move(kSetupUpperMovePoint);
    // Connected before the preferences are loaded, so a port status reported during loading
    // already reaches updateGUI.
    connect(setupUpper, SIGNAL(updatePortEnable()), this, SLOT(updateGUI()));
    // As a child of the panel, sized to it and raised, the guard covers the panel's controls and
    // moves with them.
    guiGurad->setParent(setupUpper);
    guiGurad->setGeometry(setupUpper->rect());
    guiGurad->raise();
    setupUpper->loadPrefsFromMemAPI();
    setupUpper->show();
    updateGUI();
    m_bar->setPercent(0);
    (void)api->MAPI_signalSlot(SIGNAL(syncDialogStart()), this, SLOT(startSync()), true);
    (void)api->MAPI_signalSlot(SIGNAL(syncDialogRestart()), this, SLOT(restartSync()), true);
}

void SyncDialog::connectManager()
{
    // One connection each, however often a sync is started: a sync that ended complete leaves them connected.
    disconnectManager();
    if (!m_manager)
        return;
    connect(m_manager, &CSyncManager::syncNext, this, &SyncDialog::setNext);
    connect(m_manager, &CSyncManager::syncProgress, this, &SyncDialog::setProgress);
    connect(m_manager, &CSyncManager::syncError, this, &SyncDialog::setError);
    connect(m_manager, &CSyncManager::syncAbort, this, &SyncDialog::endSync);
    m_connected = true;
}

void SyncDialog::disconnectManager()
{
    if (!m_manager || !m_connected)
        return;
    disconnect(m_manager, &CSyncManager::syncNext, this, &SyncDialog::setNext);
    disconnect(m_manager, &CSyncManager::syncProgress, this, &SyncDialog::setProgress);
    disconnect(m_manager, &CSyncManager::syncError, this, &SyncDialog::setError);
    disconnect(m_manager, &CSyncManager::syncAbort, this, &SyncDialog::endSync);
    m_connected = false;
}

void SyncDialog::startSync()
{
    // The Return and Enter shortcuts and the editor's start signals come here too, so a hidden
    // start button must also refuse them. A restart gets through because restartSync has replaced
    // kRunning.
    if (btnStart->isHidden() || !setupUpper || !setupUpper->portEnable || m_state == kRunning)
        return;
    m_state = kIdle;
    setUpdatesEnabled(false);
    updateGUI();
    setUpdatesEnabled(true);
    // Nothing to start without the memory API's manager: the dialog stays idle.
    if (!m_manager)
        return;
    if (!setupUpper->savePrefsToMemAPI())
        return;
    // Connected before start(), so a signal sent from inside that call is not lost.
    connectManager();
    CSyncManager::SyncSetting* items = m_manager->syncSettings;
    items[CSyncManager::kSettingGlobal].direction = directionOf(setupUpper->btnMasterPC);
    items[CSyncManager::kSettingGlobal].enabled = setupUpper->btnMaster->isChecked();
    items[CSyncManager::kSettingCurrent].direction = directionOf(setupUpper->btnCurrentPC);
    items[CSyncManager::kSettingCurrent].enabled = setupUpper->btnCurrent->isChecked();
    items[CSyncManager::kSettingVoices].direction = directionOf(setupUpper->btnVoicePC);
    items[CSyncManager::kSettingVoices].enabled = setupUpper->btnVoice->isChecked();
    m_manager->deviceNumber = setupUpper->lstDeviceNumber->value();
    // The state becomes kRunning only after start() has succeeded. If it returns false, the dialog
    // keeps its start button.
    if (m_manager->start())
    {
        m_state = kRunning;
        updateGUI();
    }
}

void SyncDialog::restartSync()
{
    m_state = kRestarting;
    updateGUI();
    // The start goes through the event loop, so the sender of the restart signal gets control back
    // first.
    runSingleShot(kRestartDelayMs, this, [this] { startSync(); });
}

void SyncDialog::abortSync()
{
    if (m_manager)
    {
        m_manager->abort();
        m_manager->endSyncAbort(false);
    }
    // Only a run that was cut short empties the bar; after a complete sync it keeps its final
    // value.
    if (m_state == kRunning)
        m_bar->setPercent(0);
    m_state = kStopped;
    updateGUI();
    disconnectManager();
}

void SyncDialog::stopTransfer()
{
    // Unlike abortSync, this leaves an idle, finished or restarting dialog in its state.
    if (m_state == kRunning)
        abortSync();
}

void SyncDialog::setNext(CSyncManager::SyncFeature feature, R7QEditorMidi::SyncDirection)
{
    QString item;
    switch (feature)
    {
    case CSyncManager::kFeatureVoices:
        item = QString::fromLatin1(VOICE);
        break;
    case CSyncManager::kFeatureCurrentBulk:
    case CSyncManager::kFeatureCurrentVoiceNumber:
        // The mode is asked for at each item, so the label follows the editor. Any mode but 0
        // reads as a mix.
        item = QString::fromLatin1(editorMode() != kVoiceMode ? CURRENT_MIX : CURRENT_VOICE);
        break;
    case CSyncManager::kFeatureGlobalBulk:
    case CSyncManager::kFeatureGlobalParameters:
        item = QString::fromLatin1(CURRENT_SYSTEM);
        break;
    // An unlisted feature leaves the item empty, and the bar then shows its plain message.
    default:
        break;
    }
    m_bar->setAdditionalMessage(item);
}

void SyncDialog::setProgress(int percent)
{
    // Progress that arrives after a stop or during a restart is dropped, so it cannot refill the
    // bar.
    if (m_state == kRunning)
        m_bar->setPercent(percent);
}

void SyncDialog::setError(Bulk::Error error)
{
    m_bar->setError(error);
    // Must come before updateGUI: in kRunning that call would set kNoError on the bar and wipe out
    // the alert just shown.
    m_state = kStopped;
    updateGUI();
    disconnectManager();
}

void SyncDialog::endSync(int percent)
{
    // An end below 100 percent changes nothing here; abortSync and setError do their own clean-up.
    if (percent < 100)
        return;
    m_bar->setPercent(percent);
    // The old sync's end must not close the window that the restarted one is about to use.
    if (m_state == kRestarting)
        return;
    // closeEvent refuses to close in kRunning, so the delayed close depends on this state.
    m_state = kFinished;
    updateGUI();
    runSingleShot(kCloseDelayMs, this, [this] { close(); });
}

void SyncDialog::updateGUI()
{
    setUpdatesEnabled(false);
    const char* escape = SLOT(close());
    switch (m_state)
    {
    case kRunning:
        SyncDialogButtons::showTransfer(*this, true);
        // Removes the alert of an earlier run; setError also puts the bar back to 0 percent.
        m_bar->setError(Bulk::kNoError);
        // While a sync runs, close() would be refused, so Escape aborts the sync instead.
        escape = SLOT(abortSync());
        break;
    case kFinished:
        SyncDialogButtons::showTransfer(*this, false);
        escape = SLOT(abortSync());
        break;
    case kIdle:
    case kStopped:
    case kRestarting:
    {
        // Start is offered only when the panel exists and reports usable ports; startSync tests
        // the same flag.
        const bool offered = setupUpper && setupUpper->portEnable;
        btnStart->setVisible(offered);
        frameEnter->setVisible(offered);
        btnStop->hide();
        guiGurad->hide();
        btnClose->show();
        break;
    }
    default:
        break;
    }
    SyncDialogKeys::replaceEscape(this, escape);
    setUpdatesEnabled(true);
    if (setupUpper)
        setupUpper->setUpdatesEnabled(true);
    repaint();
}

void SyncDialog::terminate()
{
    // A running sync is ended first, so the preferences below are stored with no transfer of this
    // dialog under way.
    if (m_state == kRunning)
        abortSync();
    R7QIMemAPI* api = memapi();
    if (!api)
        return;
    // Kept for the destructor, which uses it to lift the prevention set on the next line.
    m_editorObject = qobject_cast<R7QQObject*>(api->MAPI_qself());
    (void)api->MAPI_preventOpenSyncDialog(true);
    if (setupUpper)
        (void)setupUpper->savePrefsToMemAPI();
    // Comes after the panel has stored its choices, so the preferences handed over already hold
    // them.
    if (IPrefsQuery* prefs = api->MAPI_prefs())
    {
        QSettings settings(QSettings::UserScope, QString::fromUtf8(NS_Utilities::settingsOrganization()),
                           QString::fromLatin1(kApplicationName));
        (void)prefs->setDefaultPreferences(settings);
    }
    api->MAPI_changeLatencyTrigger();
}

void SyncDialog::closeEvent(QCloseEvent* event)
{
    // An accepted close would delete the dialog, because of WA_DeleteOnClose, while the manager is
    // still sending. The user has to stop the sync first.
    if (m_state == kRunning)
    {
        event->ignore();
        return;
    }
    QFrame::closeEvent(event);
}

void SyncDialog::timerEvent(QTimerEvent* event)
{
    // The Enter highlight sees each timer first, and those it does not handle go on to QFrame.
    if (!m_enter || !m_enter->timerEvent(event))
        QFrame::timerEvent(event);
}
