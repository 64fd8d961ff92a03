#include "maineditor/ModeSync.h"

#include <QLabel>
#include <QPixmap>

#include "devicelink/AutoSyncManager.h"
#include "devicelink/IdentityRequest.h"
#include "maineditor/CompareColors.h"
#include "maineditor/MainEditorHosts.h"
#include "memapi/HostInterfaces.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

namespace ModeSync_cpp
{
// The preference that says whether a synchronisation opened from the online button runs automatically.
constexpr int kAutoSyncPreference = 566;
// The online button's strip: rows 0 to 2 for the online states, row 3 while synchronising.
constexpr int kStripRows = 4;
constexpr int kSyncingRow = 3;
} // namespace ModeSync_cpp
using namespace ModeSync_cpp;

ModeSync::ModeSync(QWidget* parent, MainEditorPageHost* mainEditor)
    : QFrame(parent, Qt::WindowFlags()), mainEditor(mainEditor)
{
    setupUi(this);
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

void ModeSync::updateOnlineButton()
{
    const int rowHeight = onlinePixmap->height() / kStripRows;
    int row = syncing ? kSyncingRow : onlineState;
    if (row < 0 || row >= kStripRows)
        row = 0;
    bgOnline->setBackgroundPixmap(onlinePixmap->copy(0, row * rowHeight, onlinePixmap->width(), rowHeight));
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
    onlineState = state;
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
