#include "importstore/StoreDialogs.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QImage>
#include <QKeySequence>
#include <QMessageBox>
#include <QPainter>
#include <QTimerEvent>

#include "importstore/StoreUserBankList.h"
#include "memapi/EditorAddresses.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "utilities/FontAdjust.h"
#include "widgets/Captions.h"
#include "widgets/Express.h"

namespace StoreDialogs_cpp
{
// Addresses the dialogs read or set by number: kEditorState (220), kEditFlag (219).
using EditorAddresses::kEditFlag;
using EditorAddresses::kEditFlagAll;
using EditorAddresses::kEditFlagVoice;
using EditorAddresses::kEditorState;
using EditorAddresses::kSelectPart;

// A copy of the image whose alpha is the image's own scaled by grey / 255: an opaque image becomes a plain
// alpha of grey, its transparent parts stay transparent.
QPixmap faded(const QPixmap& image, int grey)
{
    if (image.isNull())
        return {};
    QImage result = image.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(result.rect(), QColor(0, 0, 0, grey));
    painter.end();
    return QPixmap::fromImage(result);
}

// Sets an edit flag as a notifier would: the all-dirty mask and the update post action.
void setEditFlag(R7QIMemAPI* api, short param, short channel, int value)
{
    (void)api->MAPI_setIndParam(kEditFlag, param, channel, value, api->MAPI_dirtyAllFlags(nullptr),
                                IMemAPI::ePostUpdate);
}
} // namespace StoreDialogs_cpp

// --- StoreSuperClass -----------------------------------------------------------------------------------

StoreSuperClass::StoreSuperClass(QWidget* parent) : QFrame(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("storeSuperClass"));
    setupUi(this);
    NS_Utilities::adjustFont(this);
    NS_Widgets::CCaptionLayer::install(this);
    btnStore->setVisible(false);
    frameEnter->hide();
    connect(btnStore, &QAbstractButton::clicked, this, &StoreSuperClass::accept);
    installShortcut("Escape", SLOT(cancel()));
    installShortcut("Return", SLOT(accept()));
    installShortcut("Enter", SLOT(accept()));
    pulseTimer = startTimer(kPulseIntervalMs);
    enter = QPixmap(QStringLiteral(":/img/frul_bak_enter.png"));
    for (int k = 1; k <= 9; ++k)
        fades[static_cast<std::size_t>(k - 1)] = StoreDialogs_cpp::faded(enter, fadeGrey(k));
}

StoreSuperClass::~StoreSuperClass() = default;

R7QIMemAPI* StoreSuperClass::memapi() const
{
    return nullptr;
}

void StoreSuperClass::installShortcut(const char* keys, const char* slot)
{
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
    connect(action, SIGNAL(triggered()), this, slot);
    addAction(action);
}

void StoreSuperClass::initialize()
{
    memApi = memapi();
    if (!memApi)
        return;
    // The notifier calls modeChanged once while it binds, before it is kept: that call does nothing.
    CSimpleNotifier* notifier = CSimpleNotifier::Create(
        *memApi, this, QStringLiteral("00kEditorState/kModeOnHardwareSide"), 0, SLOT(modeChanged()));
    modeNotifier = notifier;
    modeAtOpening = notifier ? notifier->getValue() : 0;
}

void StoreSuperClass::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != pulseTimer)
    {
        QFrame::timerEvent(event);
        return;
    }
    phase = phase <= 18 ? phase + 1 : 0;
    if (phase == 0)
        frameEnter->setBackgroundPixmap(enter);
    else if (phase <= 9)
        frameEnter->setBackgroundPixmap(fadeLevel(10 - phase));
    else if (phase == 10)
        frameEnter->setBackgroundPixmap(QPixmap());
    else
        frameEnter->setBackgroundPixmap(fadeLevel(phase - 10));
}

void StoreSuperClass::showStoreControls(bool on)
{
    btnStore->setVisible(on);
    frameEnter->setVisible(on);
}

void StoreSuperClass::abortNameEdit()
{
    storeNameEdit->forceAbort();
    setFocus(Qt::OtherFocusReason);
}

void StoreSuperClass::modeChanged()
{
    if (!modeNotifier || modeNotifier->getValue() == modeAtOpening)
        return;
    // The instrument left the mode the dialog was opened in: a name being typed is discarded, not written.
    if (storeNameEdit->isEditing())
        abortNameEdit();
    close();
}

void StoreSuperClass::accept()
{
    if (storeNameEdit->isEditing())
    {
        // The first Return commits the name being typed; the next one stores.
        storeNameEdit->finishEditing();
        setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!btnStore->isHidden() && doStore())
        close();
}

void StoreSuperClass::cancel()
{
    if (storeNameEdit->isEditing())
    {
        abortNameEdit();
        return;
    }
    close();
}

// --- StoreVoice ----------------------------------------------------------------------------------------

StoreVoice::StoreVoice(QWidget* parent) : StoreSuperClass(parent)
{
    multiNameLabel->hide();
}

StoreVoice::~StoreVoice() = default;

void StoreVoice::initialize()
{
    using namespace StoreDialogs_cpp;
    StoreSuperClass::initialize();
    if (!memApi)
        return;
    part = memApi->MAPI_getIndParam(kEditorState, kSelectPart, 0, false, nullptr);
    storeNameEdit->setNamedAddress(QStringLiteral("FEkVoiceCommon/kName"));
    (void)memApi->MAPI_assignServerPart(storeNameEdit, part);
    list = new StoreVoiceUserBankList(this, memApi);
    list->move(kBankListPosition);
    list->show();
    connect(list, &UserBankList::selectChanged, this, &StoreVoice::selectChanged);
    // The notifier calls selectChanged once while it binds, before it is kept: the store controls hide.
    CSimpleNotifier* notifier = CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkVoiceCommon/kType"),
                                                        part, SLOT(selectChanged()));
    typeNotifier = notifier;
    voiceTypeAtOpening = notifier ? notifier->getValue() : 0;
    selectChanged();
}

void StoreVoice::selectChanged()
{
    const bool onPlace = list && list->libraryList() && list->libraryList()->getCursorItem() >= 0;
    showStoreControls(onPlace && typeNotifier && typeNotifier->getValue() == voiceTypeAtOpening);
}

void StoreVoice::allOpen()
{
    if (list)
        list->allOpen();
}

void StoreVoice::allClose()
{
    if (list)
        list->allClose();
}

bool StoreVoice::doStore()
{
    using namespace StoreDialogs_cpp;
    VoiceBank::Bank bank = VoiceBank::kNormalUser1;
    int number = 0;
    if (!memApi || !list || !list->getCurrentVoiceBankNumber(&bank, &number))
        return false;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const bool storeShown = !btnStore->isHidden();
    showStoreControls(false);
    repaint();

    const int result = memApi->MAPI_isVoiceMode() ? memApi->MAPI_storeVoice(bank, number)
                                                  : memApi->MAPI_storeMixVoice(part, bank, number);
    if (result == 0)
    {
        // The part's voice now lives in the bank: it is no longer an unsaved edit, but the document changed.
        setEditFlag(memApi, kEditFlagVoice, static_cast<short>(part), 0);
        setEditFlag(memApi, kEditFlagAll, 0, 1);
        (void)memApi->MAPI_flushUndoBuffers();
    }

    showStoreControls(storeShown);
    QApplication::restoreOverrideCursor();
    if (result != 0)
    {
        // A refused store must not look done: the edit marks and the undo history stay, and the user is told.
        QString code;
        (void)memApi->MAPI_translateErrorCode(result, &code);
        (void)NS_Utilities::showMessageBox(QMessageBox::Warning, this, QString(),
                                           tr("The voice could not be stored.\n\n%1").arg(code));
    }
    return true;
}

// --- StoreMixing ---------------------------------------------------------------------------------------

StoreMixing::StoreMixing(QWidget* parent) : StoreSuperClass(parent) {}

StoreMixing::~StoreMixing() = default;

void StoreMixing::initialize()
{
    StoreSuperClass::initialize();
    if (!memApi)
        return;
    storeNameEdit->setNamedAddress(QStringLiteral("00kMultiCommonName/kName"));
    (void)memApi->MAPI_assignServer(storeNameEdit, -1, -1, -1);
    list = new StoreMixingUserBankList(this, memApi);
    list->move(kBankListPosition);
    list->show();
    connect(list, &UserBankList::selectChanged, this, &StoreMixing::selectChanged);
    // Offline the dialog closes at once: this call sees the current state.
    (void)CSimpleNotifier::Create(*memApi, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                  SLOT(updateOnlineState(int)));
    selectChanged();
}

void StoreMixing::selectChanged()
{
    showStoreControls(list && list->libraryList() && list->libraryList()->getCursorItem() >= 0);
}

void StoreMixing::allOpen()
{
    if (list)
        list->allOpen();
}

void StoreMixing::allClose()
{
    if (list)
        list->allClose();
}

void StoreMixing::updateOnlineState(int state)
{
    if (state == 2)
        return;
    if (storeNameEdit->isEditing())
        abortNameEdit();
    close();
}

bool StoreMixing::doStore()
{
    int number = 0;
    if (!memApi || !list || !list->getCurrentMixingNumber(&number))
        return false;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const bool storeShown = !btnStore->isHidden();
    showStoreControls(false);
    repaint();
    (void)memApi->MAPI_storeMulti(number);
    showStoreControls(storeShown);
    QApplication::restoreOverrideCursor();
    return true;
}
