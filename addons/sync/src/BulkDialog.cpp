/*
 * Moves the user's chosen groups of data between the editor and the instrument in one direction,
 * through the memory API's data sync manager. initialize() fetches that manager, connects its
 * signals and watches the instrument's online state and mode. startTransmit() writes the checked
 * choices into the manager's settings and starts it; from then on the manager's signals drive the
 * bar and m_state. updateGUI() derives the visible buttons, messages and the Escape action from
 * m_state, the online state and the two modes, so a change of any of these must be followed by a
 * call to it.
 */
#include "syncaddon/BulkDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QTimer>
#include <QTimerEvent>
#include <QVariant>

#include <algorithm>
#include <chrono>

#include "devicelink/AutoSyncManager.h"
#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"
#include "r7qutils/R7QUtils.h"
#include "syncaddon/EnterHighlight.h"
#include "syncaddon/SyncBar.h"
#include "utilities/FontAdjust.h"
#include "utilities/Helpers.h"
#include "widgets/BgFrame.h"
#include "widgets/Captions.h"
#include "widgets/Express.h"
#include "widgets/OnOffButton.h"
#include "widgets/PluralButtons.h"
#include "widgets/RadioButton.h"

namespace BulkDialog_cpp
{
using EditorAddresses::kEditorState;
using EditorAddresses::kMode;
constexpr int kVoiceMode = 0;
constexpr int kMultiMode = 5;
constexpr int kArrowFrames = 2;
constexpr int kCloseDelayMs = 500;
// A transfer that ends at once leaves the window, complete, on screen this long after its start, so that the
// user reads that it is done rather than sees the window vanish.
constexpr qint64 kShownCompleteAfterStartMs = 2000;
constexpr int kUserBanks = 4;
// Preference 0: the MIDI device number.
constexpr int kPrefDeviceNumber = 0;

// The context ties the call to the dialog's life: Qt drops it when the context object is destroyed
// before the time is up.
void qtSingleShot(int msec, QObject* context, std::function<void()> call)
{
    QTimer::singleShot(msec, context, std::move(call));
}

// A steady clock, so a change of the system time during a transfer cannot distort the elapsed
// time. Only differences between two readings mean anything.
qint64 steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool voiceOrMultiMode(int mode)
{
    return mode == kVoiceMode || mode == kMultiMode;
}
} // namespace BulkDialog_cpp
using BulkDialog_cpp::kArrowFrames;
using BulkDialog_cpp::kCloseDelayMs;
using BulkDialog_cpp::kPrefDeviceNumber;
using BulkDialog_cpp::kShownCompleteAfterStartMs;
using BulkDialog_cpp::kUserBanks;
using BulkDialog_cpp::kVoiceMode;
using BulkDialog_cpp::qtSingleShot;
using BulkDialog_cpp::steadyMilliseconds;
using BulkDialog_cpp::voiceOrMultiMode;

const QPoint BulkDialog::kBarPoint(220, 366);
const QColor BulkDialog::kGuardColor(86, 47, 58, 128);
const char* const BulkDialog::CURRENT_SYSTEM = "Global";
const char* const BulkDialog::CURRENT_VOICE = "Current Voice";
const char* const BulkDialog::CURRENT_MIX = "Current Mix";
const char* const BulkDialog::NORMAL_USER1 = "Normal User 1";
const char* const BulkDialog::NORMAL_USER2 = "Normal User 2";
const char* const BulkDialog::NORMAL_USER3 = "Normal User 3";
const char* const BulkDialog::NORMAL_USER4 = "Normal User 4";
const char* const BulkDialog::DRUM_USER = "Drum User";
const char* const BulkDialog::PRESET_FAVORITEF_FLAG = "Preset(Favorites)";

BulkDialog::BulkDialog(QWidget* parent)
    : QFrame(parent), m_singleShot(&qtSingleShot), m_clock(&steadyMilliseconds)
{
    setupUi(this);
    NS_Utilities::adjustFont(this);
    NS_Widgets::CCaptionLayer::install(this);
    // The frame stands for the old destructive-close window flag.
    setAttribute(Qt::WA_DeleteOnClose);
    lblMessage1->hide();
    lblMessage2->hide();

    m_rightArrow = std::make_unique<QPixmap>(QStringLiteral(":/img/frul_arw_r_set.png"));
    m_leftArrow = std::make_unique<QPixmap>(QStringLiteral(":/img/frul_arw_l_set.png"));

    QPixmap guard(guiGurad->size());
    guard.fill(kGuardColor);
    guiGurad->setBackgroundPixmap(guard);
    // The guard dims the choices while a transfer runs and takes their clicks: their words stay in sight,
    // dimmed with them. It lies over the captions of the form (at the same place, on the dialog itself) and
    // under the bar, which shows the transfer at full strength.
    guiGurad->setProperty(NS_Widgets::kDimmingOverlayProperty, true);
    guiGurad->setParent(this);
    guiGurad->move(bulkBackground->mapTo(this, guiGurad->pos()));
    // Raised before the bar is created: a newer child is stacked above its older siblings, so the
    // bar ends up over the guard without a raise of its own.
    guiGurad->raise();

    m_bar = new SyncBar(this, SyncBar::TypeBulk);
    m_bar->move(kBarPoint);

    // These connections name their slots as text, so a renamed slot still compiles and fails only
    // at run time.
    connect(btnTransmit, SIGNAL(toggled(bool)), this, SLOT(setDirection(bool)));
    connect(btnStart, SIGNAL(clicked()), this, SLOT(startTransmit()));
    connect(btnStop, SIGNAL(clicked()), this, SLOT(cancelTransmit()));
    connect(btnClear, SIGNAL(clicked()), this, SLOT(clearClicked()));
    connect(btnAll, SIGNAL(clicked()), this, SLOT(allClicked()));
    connect(btnCurrentMix, SIGNAL(toggled(bool)), this, SLOT(buttonChanged()));
    connect(btnMaster, SIGNAL(toggled(bool)), this, SLOT(buttonChanged()));
    connect(btnDrumUserBank, SIGNAL(toggled(bool)), this, SLOT(buttonChanged()));
    connect(btnPresetFavorites, SIGNAL(toggled(bool)), this, SLOT(buttonChanged()));
    connect(btnsNormalUserBank, SIGNAL(onOffChanged()), this, SLOT(buttonChanged()));
    installShortcut(QStringLiteral("Escape"), SLOT(close()));
    installShortcut(QStringLiteral("Return"), SLOT(startTransmit()));
    installShortcut(QStringLiteral("Enter"), SLOT(startTransmit()));
    m_enter = std::make_unique<SyncEnterHighlight>(this, frameEnter);

    // The defaults; the add-on applies a kept choice afterwards.
    btnTransmit->click();
    // The defaults come after the connections, the arrow pictures and the bar, because a toggled
    // button runs setDirection() or buttonChanged() at once and setDirection() uses all of those.
    // updateGUI() must not be reached from here: it asks memapi(), which is still pure virtual
    // while this constructor runs.
    btnCurrentMix->setChecked(true);
}

// Defined here because SyncEnterHighlight is a complete type in this place, which its smart
// pointer needs to delete it.
BulkDialog::~BulkDialog() = default;

void BulkDialog::setSingleShot(SingleShot shot)
{
    m_singleShot = shot ? std::move(shot) : SingleShot(&qtSingleShot);
}

void BulkDialog::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(&steadyMilliseconds);
}

void BulkDialog::installShortcut(const QString& key, const char* slot)
{
    SyncDialogKeys::installShortcut(this, key, slot);
}

// The editor's own mode, to be compared with m_hardwareMode, the instrument's. Without a memory
// API it answers voice mode.
int BulkDialog::editorMode()
{
    R7QIMemAPI* api = memapi();
    return api ? api->MAPI_getIndParam(BulkDialog_cpp::kEditorState, BulkDialog_cpp::kMode, 0, false, nullptr)
               : kVoiceMode;
}

// The chosen direction gets picture 1 of its arrow strip and the other direction picture 0:
// transmit gives right 1 and left 0, receive gives right 0 and left 1.
void BulkDialog::setDirection(bool isTransmit)
{
    labelTransmit->setBackgroundPixmap(
        R7Q_Utils::extractPixmap(*m_rightArrow, isTransmit ? 1 : 0, kArrowFrames));
    labelReceive->setBackgroundPixmap(
        R7Q_Utils::extractPixmap(*m_leftArrow, isTransmit ? 0 : 1, kArrowFrames));
    m_bar->setDirection(isTransmit);
}

// Start needs no update here: each of the four single buttons that really changes emits toggled,
// which runs buttonChanged().
void BulkDialog::allOnOff(bool on)
{
    btnCurrentMix->setChecked(on);
    btnMaster->setChecked(on);
    btnDrumUserBank->setChecked(on);
    btnPresetFavorites->setChecked(on);
    btnsNormalUserBank->setAllButtonOn(on);
}

void BulkDialog::allClicked()
{
    allOnOff(true);
}

void BulkDialog::clearClicked()
{
    allOnOff(false);
}

// Call it once, when memapi() can answer: a second call would connect the manager's signals again
// and run every slot twice per signal. Without a memory API it leaves the manager and both
// notifiers unset, and startTransmit() then does nothing.
void BulkDialog::initialize()
{
    R7QIMemAPI* api = memapi();
    if (!api)
        return;
    m_manager = api->MAPI_getDataSyncManager();
    m_onlineNotifier = CSimpleNotifier::Create(*api, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                               SLOT(updateState()), nullptr, nullptr);
    m_modeNotifier = CSimpleNotifier::Create(*api, this, QStringLiteral("00kEditorState/kModeOnHardwareSide"),
                                             0, SLOT(updateState()), nullptr, nullptr);
    if (m_manager)
    {
        connect(m_manager, &CSyncManager::syncNext, this, &BulkDialog::setBulkType);
        connect(m_manager, &CSyncManager::syncProgress, this, &BulkDialog::setProgress);
        connect(m_manager, &CSyncManager::syncError, this, &BulkDialog::setError);
        connect(m_manager, &CSyncManager::syncAbort, this, &BulkDialog::endSync);
    }
    m_state = kIdle;
    if (m_onlineNotifier && m_modeNotifier)
    {
        // The values are read at once, so the first updateGUI() works with the present state
        // instead of waiting for a change.
        readNotifiers();
        updateGUI();
    }
}

void BulkDialog::readNotifiers()
{
    m_online = m_onlineNotifier->getValue();
    m_hardwareMode = m_modeNotifier->getValue();
}

// Both notifiers share this slot and do not say which of them changed, so both values are read
// again. The test also covers a notification that comes while initialize() has made only the first
// of them.
void BulkDialog::updateState()
{
    if (!m_onlineNotifier || !m_modeNotifier)
        return;
    readNotifiers();
    updateGUI();
}

// Shows Start only if at least one choice could be transferred now. This also governs the
// keyboard, since startTransmit() refuses while Start is hidden. Current and Global count only in
// voice or multi mode: with the instrument in mode 5 a checked Global is enough, in mode 3 a drum,
// favourites or user bank choice is needed.
void BulkDialog::buttonChanged()
{
    if (m_online == 0)
    {
        btnStart->hide();
        frameEnter->hide();
        return;
    }
    bool anyUser = false;
    for (bool on : btnsNormalUserBank->states())
        anyUser = anyUser || on;
    const bool modeAllows = voiceOrMultiMode(m_hardwareMode);
    // isHidden() reports only an explicit hide. isVisible() would be false for every child until
    // the dialog itself is on screen, and Start would be hidden wrongly.
    const bool possible = (btnCurrentMix->isChecked() && !btnCurrentMix->isHidden() && modeAllows) ||
                          (btnMaster->isChecked() && !btnMaster->isHidden() && modeAllows) ||
                          btnDrumUserBank->isChecked() || btnPresetFavorites->isChecked() || anyUser;
    btnStart->setVisible(possible);
    frameEnter->setVisible(possible);
}

void BulkDialog::updateGUI()
{
    // Painting is held back until all widgets have their new state, then repaint() draws them
    // together, so no half-changed window appears.
    setUpdatesEnabled(false);
    const int mode = editorMode();
    if (m_online != 0)
    {
        lblMessage1->hide();
        // Current and Global depend on the mode, so they are offered only while editor and
        // instrument agree. Their visibility must be settled before the switch below, because
        // buttonChanged() reads it.
        lblMessage2->setVisible(mode != m_hardwareMode);
        btnCurrentMix->setVisible(mode == m_hardwareMode);
        btnMaster->setVisible(mode == m_hardwareMode);
    }
    else
    {
        lblMessage1->show();
        lblMessage2->hide();
        btnCurrentMix->show();
    }
    const char* escape = SLOT(close());
    switch (m_state)
    {
    case kIdle:
    case kCancelled:
    case kFailed:
        buttonChanged();
        btnStop->hide();
        guiGurad->hide();
        btnClose->show();
        // Only idle and running clear the bar's error. After a failure the text stays readable
        // although Start may be offered again.
        if (m_state == kIdle)
            m_bar->setError(Bulk::kNoError);
        break;
    case kRunning:
        SyncDialogButtons::showTransfer(*this, true);
        m_bar->setError(Bulk::kNoError);
        // closeEvent() refuses to close during a transfer, so Escape has to cancel it instead.
        escape = SLOT(cancelTransmit());
        break;
    case kFinished:
        SyncDialogButtons::showTransfer(*this, false);
        escape = SLOT(cancelTransmit());
        break;
    default:
        break;
    }
    SyncDialogKeys::replaceEscape(this, escape);
    setUpdatesEnabled(true);
    repaint();
}

// Return and Enter come here without passing through the button, so a hidden Start must be tested
// explicitly.
void BulkDialog::startTransmit()
{
    if (btnStart->isHidden())
        return;
    R7QIMemAPI* api = memapi();
    if (!api)
        return;
    (void)api->MAPI_flushUndoBuffers();
    // Going through idle first clears the error of an earlier attempt from the bar.
    m_state = kIdle;
    updateGUI();
    // Nothing to start without the memory API's manager: the dialog stays idle.
    if (!m_manager)
        return;
    const int mode = editorMode();
    const R7QEditorMidi::SyncDirection direction =
        btnTransmit->isChecked() ? R7QEditorMidi::kSyncToInstrument : R7QEditorMidi::kSyncFromInstrument;
    CSyncManager::SyncSetting* items = m_manager->syncSettings;
    // The voices setting has no control in this dialog, so its direction is left untouched.
    for (int item = 0; item < CSyncManager::kSettingCount; ++item)
        if (item != CSyncManager::kSettingVoices)
            items[item].direction = direction;
    // A button hidden by a mode mismatch keeps its check mark, so the modes are tested again. With
    // Global checked, the editor in mode 0 and the instrument in mode 5, Global stays disabled.
    const bool sameMode = mode == m_hardwareMode;
    items[CSyncManager::kSettingGlobal].enabled = btnMaster->isChecked() && sameMode;
    items[CSyncManager::kSettingCurrent].enabled =
        btnCurrentMix->isChecked() && sameMode && voiceOrMultiMode(m_hardwareMode);
    const QList<bool> users = btnsNormalUserBank->states();
    // Relies on the four user bank settings being numbered in sequence: bank 2 writes the entry
    // kSettingUserNormal1 + 2.
    if (users.size() >= kUserBanks)
        for (int bank = 0; bank < kUserBanks; ++bank)
            items[CSyncManager::kSettingUserNormal1 + bank].enabled = users.at(bank);
    items[CSyncManager::kSettingUserDrum].enabled = btnDrumUserBank->isChecked();
    items[CSyncManager::kSettingPresetFavorites].enabled = btnPresetFavorites->isChecked();
    const IPrefsQuery* prefs = api->MAPI_prefs();
    m_manager->deviceNumber = prefs ? prefs->getProperty(kPrefDeviceNumber).toInt() : 0;
    if (!m_manager->start())
        return;
    // start() may already have emitted an error or the completion before it returned. The state is
    // then kFailed or kFinished and must not be overwritten with kRunning.
    if (m_state == kIdle)
    {
        m_state = kRunning;
        m_startedAt = m_clock();
        updateGUI();
    }
}

// Turns the manager's current item into the bar's caption. The current data is named after the
// editor's mode, and a feature not listed here clears the caption.
void BulkDialog::setBulkType(CSyncManager::SyncFeature feature, R7QEditorMidi::SyncDirection)
{
    QString name;
    switch (feature)
    {
    case CSyncManager::kFeatureGlobalBulk:
    case CSyncManager::kFeatureGlobalParameters:
        name = QString::fromLatin1(CURRENT_SYSTEM);
        break;
    case CSyncManager::kFeatureCurrentBulk:
    case CSyncManager::kFeatureCurrentVoiceNumber:
        name = QString::fromLatin1(editorMode() != kVoiceMode ? CURRENT_MIX : CURRENT_VOICE);
        break;
    case CSyncManager::kFeatureUserNormal1:
        name = QString::fromLatin1(NORMAL_USER1);
        break;
    case CSyncManager::kFeatureUserNormal2:
        name = QString::fromLatin1(NORMAL_USER2);
        break;
    case CSyncManager::kFeatureUserNormal3:
        name = QString::fromLatin1(NORMAL_USER3);
        break;
    case CSyncManager::kFeatureUserNormal4:
        name = QString::fromLatin1(NORMAL_USER4);
        break;
    case CSyncManager::kFeatureUserDrum:
        name = QString::fromLatin1(DRUM_USER);
        break;
    case CSyncManager::kFeaturePresetFavorites:
        name = QString::fromLatin1(PRESET_FAVORITEF_FLAG);
        break;
    default:
        break;
    }
    m_bar->setAdditionalMessage(name);
}

// Progress that arrives after a cancel or an error is dropped, so it cannot overwrite what the bar
// shows by then.
void BulkDialog::setProgress(int percent)
{
    if (m_state == kRunning && NS_Utilities::mainThreadRunning())
        m_bar->setPercent(percent);
}

void BulkDialog::setError(Bulk::Error error)
{
    // The first cause stays on the bar.
    if (m_state == kFailed && error != Bulk::kNoError)
        return;
    m_bar->setError(error);
    m_state = kFailed;
    updateGUI();
}

// Connected to syncAbort, which also reports an early end. Below 100 nothing happens here:
// cancelTransmit() and setError() set the state for those cases.
void BulkDialog::endSync(int percent)
{
    if (percent < 100)
        return;
    m_bar->setPercent(percent);
    m_state = kFinished;
    updateGUI();
    if (R7QIMemAPI* api = memapi())
        (void)api->MAPI_allReceivedBulkProcess();
    // A transfer that took 300 ms leaves 2000 - 300 = 1700, so the window closes after 1700 ms.
    // One that took 5000 ms gives -3000, and the 500 ms minimum applies.
    const qint64 untilReadable = kShownCompleteAfterStartMs - (m_clock() - m_startedAt);
    m_singleShot(static_cast<int>(std::max<qint64>(kCloseDelayMs, untilReadable)), this, [this] { close(); });
}

void BulkDialog::cancelTransmit()
{
    if (m_manager)
    {
        m_manager->abort();
        m_manager->endSyncAbort(false);
    }
    // Tested before m_state changes, so only a cancel of a running transfer resets the bar;
    // cancelling after completion leaves the percentage as it is.
    if (m_state == kRunning && NS_Utilities::mainThreadRunning())
        m_bar->setPercent(0);
    m_state = kCancelled;
    updateGUI();
}

void BulkDialog::stopTransfer()
{
    if (m_state == kRunning)
        cancelTransmit();
}

// A running transfer has to end here before the window is closed, since closeEvent() would
// otherwise refuse.
void BulkDialog::terminate()
{
    if (m_state == kRunning)
        cancelTransmit();
}

void BulkDialog::closeEvent(QCloseEvent* event)
{
    if (m_state == kRunning)
    {
        // Ignoring the event also keeps the object alive, as an accepted close would delete it.
        event->ignore();
        return;
    }
    QFrame::closeEvent(event);
}

// The glow's timer belongs to this dialog, so its ticks arrive here; the highlight claims its own
// and the rest go to the base class.
void BulkDialog::timerEvent(QTimerEvent* event)
{
    if (!m_enter || !m_enter->timerEvent(event))
        QFrame::timerEvent(event);
}

void BulkDialog::saveState(KeepState& state) const
{
    state.direction =
        btnTransmit->isChecked() ? R7QEditorMidi::kSyncToInstrument : R7QEditorMidi::kSyncFromInstrument;
    state.current = btnCurrentMix->isChecked();
    state.global = btnMaster->isChecked();
    const QList<bool> users = btnsNormalUserBank->states();
    // A bank the button group does not report is kept as off.
    for (int bank = 0; bank < kUserBanks; ++bank)
        state.normalUser[bank] = bank < users.size() && users.at(bank);
    state.drumUser = btnDrumUserBank->isChecked();
    state.presetFavourites = btnPresetFavorites->isChecked();
}

void BulkDialog::loadState(const KeepState& state)
{
    // A click, unlike a direct call of setDirection(), moves the button and the arrows together.
    // Any other direction value leaves the present choice.
    if (state.direction == R7QEditorMidi::kSyncFromInstrument)
        btnReceive->click();
    else if (state.direction == R7QEditorMidi::kSyncToInstrument)
        btnTransmit->click();
    btnCurrentMix->setChecked(state.current);
    btnMaster->setChecked(state.global);
    for (int bank = 0; bank < kUserBanks; ++bank)
        btnsNormalUserBank->setOn(state.normalUser[bank], bank);
    btnDrumUserBank->setChecked(state.drumUser);
    btnPresetFavorites->setChecked(state.presetFavourites);
}
