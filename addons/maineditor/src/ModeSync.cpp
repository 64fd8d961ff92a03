#include "maineditor/ModeSync.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "devicelink/AutoSyncManager.h"
#include "devicelink/IdentityRequest.h"
#include "maineditor/CompareColors.h"
#include "maineditor/MainEditorHosts.h"
#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "memapi/Notifiers.h"
#include "platform/midi/MidiServices.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "transport/MIDITransport.h"
#include "widgets/Captions.h"

namespace ModeSync_cpp
{
// The preference that says whether a synchronisation opened from the online button runs automatically.
constexpr int kAutoSyncPreference = EditorAddresses::kPrefAutoSyncStart;
// The online button's strip: rows 0 to 2 for the online states, row 3 while synchronising.
constexpr int kStripRows = 4;
constexpr int kSyncingRow = 3;
// While a box of the start is open, or the instrument is not heard yet, the start looks again after this
// time.
constexpr int kStartRetryMs = 100;
// How long the start waits with a locked menu bar for the instrument to be heard (two heartbeat periods of
// the watchdog).
constexpr int kStartWaitMs = 6000;
// How long the start looks for the instrument to be heard (a machine under load, or a checking build, hears
// it well after the menu bar was given back).
constexpr int kStartLookMs = 120000;
} // namespace ModeSync_cpp
using ModeSync_cpp::kAutoSyncPreference;
using ModeSync_cpp::kStartLookMs;
using ModeSync_cpp::kStartRetryMs;
using ModeSync_cpp::kStartWaitMs;
using ModeSync_cpp::kStripRows;
using ModeSync_cpp::kSyncingRow;

ModeSync::ModeSync(QWidget* parent, MainEditorPageHost* mainEditor)
    : QFrame(parent, Qt::WindowFlags()), mainEditor(mainEditor)
{
    setupUi(this);
    NS_Widgets::CCaptionLayer::install(this);
    compareMask = new QLabel(this, Qt::WindowFlags());
    compareMask->setGeometry(0, 0, width(), height());
    compareMask->hide();
    onlinePixmap = new QPixmap(QStringLiteral(":/img/sync/frul_nsw_on_offline.png"));
    connect(btnOnline, SIGNAL(clicked()), this, SLOT(onlineClicked()));
    // The button shows the offline row until the first state arrives.
    updateOnlineButton();
}

ModeSync::~ModeSync()
{
    delete onlinePixmap;
}

void ModeSync::initialize(R7QIMemAPI* api)
{
    memAPI = api;
    if (!memAPI)
        return;
    onlineNotifier = CSimpleNotifier::Create(*memAPI, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                             SLOT(onlineChanged(int)), nullptr, nullptr);
    (void)memAPI->MAPI_assignServer(this, -1, -1, -1);
}

QString ModeSync::instrumentName() const
{
    // The editor's port pair (1) names the instrument it opened: "KORVEL Tarnlow A Port4" is a Tarnlow A.
    if (!memAPI)
        return QString();
    const auto* accessor = dynamic_cast<const IMIDIPortAccessor*>(memAPI->MAPI_ioProxy(1));
    if (!accessor)
        return QString();
    static const QRegularExpression model(QStringLiteral("\\bTarnlow [AB]\\b"));
    for (int direction = 0; direction < 2; ++direction)
    {
        const QRegularExpressionMatch found =
            model.match(accessor->portName(memAPI->currentPortIdentity(1, direction)));
        if (found.hasMatch())
            return found.captured(0);
    }
    return QString();
}

QString ModeSync::onlineText() const
{
    if (syncing)
        return QStringLiteral("SYNC...");
    switch (onlineState)
    {
    case 2:
        return QStringLiteral("ONLINE");
    case 1:
        // The instrument is heard, the editor is not online with it: a click synchronises.
        return QStringLiteral("CONNECT");
    default:
        return QStringLiteral("OFFLINE");
    }
}

void ModeSync::updateOnlineButton()
{
    const int rowHeight = onlinePixmap->height() / kStripRows;
    int row = syncing ? kSyncingRow : onlineState;
    if (row < 0 || row >= kStripRows)
        row = 0;
    QPixmap face = onlinePixmap->copy(0, row * rowHeight, onlinePixmap->width(), rowHeight);
    // The state in words on the button, with the instrument while one is heard, shortened to what fits.
    const QString state = onlineText();
    const QString instrument = onlineState > 0 || syncing ? instrumentName() : QString();
    QStringList texts;
    if (!instrument.isEmpty())
        texts << state + QLatin1Char(' ') + instrument.toUpper()
              << state + QLatin1Char(' ') + instrument.right(1);
    texts << state;
    const QFont font = NS_Widgets::captionFont();
    const QFontMetrics metrics(font);
    QString shown = texts.last();
    for (const QString& text : std::as_const(texts))
        if (metrics.horizontalAdvance(text) <= face.width() - 4)
        {
            shown = text;
            break;
        }
    {
        QPainter painter(&face);
        painter.setFont(font);
        painter.setPen(row == 0 ? QColor(220, 220, 220) : QColor(0, 0, 0));
        painter.drawText(face.rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
    shownOnlineText = shown;
    bgOnline->setBackgroundPixmap(face);
    // The tooltip says the same in a sentence; the instrument is named when its port tells which it is.
    const QString which = instrument.isEmpty() ? QStringLiteral("the instrument") : instrument;
    QString tip;
    if (syncing)
        tip = QStringLiteral("Synchronising with ") + which;
    else if (onlineState == 2)
        tip = QStringLiteral("Online with ") + which;
    else if (onlineState == 1)
        tip = QStringLiteral("Offline: ") + which + QStringLiteral(" is connected, not online");
    else
        tip = QStringLiteral("Offline: no instrument is connected");
    btnOnline->setToolTip(tip);
}

void ModeSync::setOnlinePixmap(const QPixmap& strip)
{
    *onlinePixmap = strip;
    updateOnlineButton();
}

void ModeSync::onlineClicked()
{
    if (!onlineNotifier || !memAPI)
        return;
    const int state = onlineNotifier->getValue();
    if (state == 2)
    {
        (void)memAPI->MAPI_changeOffline();
        return;
    }
    if (state != 0 && state != 1)
        return;
    IPrefsQuery* prefs = memAPI->MAPI_prefs();
    if (!prefs)
        return;
    (void)memAPI->MAPI_preventOpenSyncDialog(false);
    const int automatic = prefs->getProperty(kAutoSyncPreference).toInt();
    (void)memAPI->MAPI_openSyncDialog(automatic != 0, false, false);
    // The sync-ready flag is taken while a synchronisation runs.
    R7QQObject* editor = memAPI->editorObject();
    if (editor && editor->isBulkTransmitting())
    {
        watchSynchronisation(true);
        syncing = true;
        updateOnlineButton();
    }
}

void ModeSync::beginStart()
{
    if (startAsked || !memAPI || memAPI->MAPI_getVSTHostType() != VSTHostType::kStandaloneHost)
        return;
    startAsked = true;
    startWaiting = true;
    startDeadline.setRemainingTime(kStartLookMs);
    // The menu bar stays locked until the start's synchronisation has its own dialog (or is not wanted), so
    // that the editor counts as ready for keys only after the start.
    startLocked = true;
    (void)memAPI->MAPI_lockMenuBar(true);
    // Waiting for an instrument that is not there ends after the heartbeat watchdog's time; one heard later
    // is synchronised then.
    QTimer::singleShot(kStartWaitMs, this, [this] { endStartLock(); });
    // Posted: behind the load of the file the program handed over at its start.
    QMetaObject::invokeMethod(
        this, [this] { runStartSynchronisation(); }, Qt::QueuedConnection);
}

void ModeSync::endStartLock()
{
    if (!startLocked || !memAPI)
        return;
    startLocked = false;
    (void)memAPI->MAPI_lockMenuBar(false);
}

void ModeSync::runStartSynchronisation()
{
    if (!startWaiting || !memAPI)
        return;
    // Until the instrument is heard the opening stays prevented: a heartbeat then marks it heard (1) and
    // opens nothing. Until kStartLookMs after the start it looks at the state again after a short time (the
    // notifier's call for a change of the state is not promised to come: a slow machine hears the instrument
    // late); later, the start goes on from onlineChanged.
    const int state = onlineNotifier ? onlineNotifier->getValue() : onlineState;
    if (state == 2)
    {
        startWaiting = false;
        endStartLock();
        return;
    }
    if (state != 1)
    {
        if (!startDeadline.hasExpired())
            QTimer::singleShot(kStartRetryMs, this, [this] { runStartSynchronisation(); });
        return;
    }
    // A box of the start (a file that could not be opened) is answered first.
    if (QApplication::activeModalWidget())
    {
        QTimer::singleShot(kStartRetryMs, this, [this] { runStartSynchronisation(); });
        return;
    }
    startWaiting = false;
    if (IPrefsQuery* prefs = memAPI->MAPI_prefs())
    {
        (void)memAPI->MAPI_preventOpenSyncDialog(false);
        // What answers on the loopback (the simulated instrument) holds nothing of a person's: the start
        // synchronises it with the document it opened, a new one included, so the editor comes online at
        // once. A real instrument gets the opening's own rules: a new, untouched document is never sent to it
        // unasked (the dialog waits for START).
        const char* driver = MIDIDriverName();
        const bool simulated = driver && std::strcmp(driver, "loopback") == 0;
        (void)memAPI->MAPI_openSyncDialog(prefs->getProperty(kAutoSyncPreference).toInt() != 0, simulated,
                                          false);
    }
    // The synchronisation's dialog holds the bar now, as long as it shows.
    endStartLock();
}

void ModeSync::watchSynchronisation(bool on)
{
    if (!memAPI)
        return;
    CIdentityRequest* identity = memAPI->MAPI_getIdentityRequest();
    CAutoSyncManager* autoSync = memAPI->MAPI_getAutoSyncManager();
    if (on)
    {
        if (identity)
            connect(identity, &CIdentityRequest::emitTimeOutErr, this, &ModeSync::syncCompleted,
                    Qt::UniqueConnection);
        if (autoSync)
            connect(autoSync, &CAutoSyncManager::syncAbort, this, &ModeSync::syncCompleted,
                    Qt::UniqueConnection);
        return;
    }
    if (identity)
        disconnect(identity, &CIdentityRequest::emitTimeOutErr, this, &ModeSync::syncCompleted);
    if (autoSync)
        disconnect(autoSync, &CAutoSyncManager::syncAbort, this, &ModeSync::syncCompleted);
}

void ModeSync::onlineChanged(int state)
{
    // The standalone program's standard output says when the editor comes online and when it leaves, for a
    // person at the terminal and for the scripts that start it.
    if (memAPI && memAPI->MAPI_getVSTHostType() == VSTHostType::kStandaloneHost &&
        (state == 2) != (onlineState == 2))
    {
        const QString instrument = instrumentName();
        const QString line =
            state == 2 ? QStringLiteral("Online with %1.")
                             .arg(instrument.isEmpty() ? QStringLiteral("the instrument") : instrument)
                       : QStringLiteral("Offline.");
        std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stdout);
    }
    onlineState = state;
    if (startWaiting && state == 1)
        QTimer::singleShot(0, this, [this] { runStartSynchronisation(); });
    if (state != 0 && syncing)
    {
        watchSynchronisation(false);
        syncing = false;
    }
    updateOnlineButton();
}

void ModeSync::syncCompleted()
{
    watchSynchronisation(false);
    syncing = false;
    updateOnlineButton();
}

void ModeSync::compareMode(bool on)
{
    if (!on)
    {
        compareMask->hide();
        return;
    }
    QPixmap tint(size());
    tint.fill(Qt::transparent);
    const int kind = mainEditor ? mainEditor->currentCompareKind() : MainEditorPageHost::kNoCompare;
    if (kind == MainEditorPageHost::kMixingCompare)
        tint.fill(MultiCompareColor);
    else if (kind == MainEditorPageHost::kVoiceCompare)
        tint.fill(VoiceCompareColor);
    compareMask->setPixmap(tint);
    compareMask->show();
}
