/*
 * Fills the two lists with voices, auditions a committed voice on the target part, and renames
 * voices, marks favourites and saves presets. setPart takes a snapshot of the part first; a commit
 * then reaches programChange, which auditions at once or leaves the request to voiceChangeRequest.
 * Deciding keeps the audition, while cancelClose writes the snapshot back. The lists report item
 * indices, which are looked up in bankPrograms, categoryPrograms or categorySorted, so these must
 * be refilled together with their list. The flags sending, changeRequested and auditioned tell
 * commits and closes what is still under way.
 */
#include "library/LibraryVoice.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDrag>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QTimer>

#include <optional>

#include "library/LibraryList.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "platform/appserver/ForeignWindowWrapper.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "utilities/FontAdjust.h"
#include "widgets/Express.h"
#include "widgets/NameEditor.h"

namespace LibraryVoiceDetail
{

using VoiceLibraryLists::bankRows;
using VoiceLibraryLists::categoryRows;
using VoiceLibraryLists::currentVoice;
using VoiceLibraryLists::Row;
using VoiceLibraryLists::Rows;

constexpr int kRetryMs = 100;
constexpr int kOkFlashMs = 200;
constexpr int kNameLength = 20;

// Parameter addresses the panel reads and writes.
using EditorAddresses::kBankSelectLsb;
using EditorAddresses::kBankSelectMsb;
using EditorAddresses::kEditFlag;
using EditorAddresses::kEditFlagVoice;
using EditorAddresses::kEditorState;
using EditorAddresses::kMultiPartVoice;
using EditorAddresses::kOnline;
using EditorAddresses::kOnlineValue;
using EditorAddresses::kProgramNumber;
using EditorAddresses::kVoiceCommon;
constexpr short kName = 1;
// The bulk that covers every voice bank.
constexpr int kAllVoiceBanksBulk = 11;

// Both closes set part to -1, which fails here, so after them nothing is auditioned, renamed or
// restored until setPart names a part again.
bool validPart(int part)
{
    return part >= 0 && part <= 15;
}

// The native view of the host window that embeds the main window; 0 when there is none.
long hostView(MainEditorIEditorExtensions* window)
{
    IClientServices* services = window ? window->infoClientServices() : nullptr;
    QWidget* widget = nullptr;
    if (!services || services->CS_mainWidget(&widget) != 0 || !widget)
        return 0;
    // The handle belongs to the parent of the widget the services report. With a parent of another
    // class, or none, the cast gives null and the result is 0, as for a missing service.
    auto* wrapper = qobject_cast<CForeignWindowWrapper*>(widget->parentWidget());
    return wrapper ? wrapper->nativeViewHandle() : 0;
}

// Adds the rows in their order. The list numbers its items by addition and the callers look those
// numbers up in rows.programs, so the order must not change on the way.
void addRows(CLibraryList* list, const Rows& rows)
{
    for (const Row& row : rows.rows)
        list->addItem(row.folder, row.name, row.subTexts, row.group, row.folderFlag, row.checked,
                      row.checkable);
}

} // namespace LibraryVoiceDetail

LibraryVoice::LibraryVoice(QWidget* parent, MainEditorIEditorExtensions* mainEditor)
    : LibraryProgram(parent, mainEditor)
{
    using namespace LibraryVoiceDetail;
    setObjectName(QStringLiteral("LibraryVoice"));
    label->setBackgroundPixmap(QPixmap(QStringLiteral(":/img/library/frul_txt_voice_lib.png")));

    // A lit picture of the OK button, laid exactly over closeOK and hidden until flashOk shows it.
    okFlash = new QLabel(this);
    okFlash->setGeometry(closeOK->geometry());
    auto* lit = new CExpress(okFlash);
    lit->setGeometry(QRect(0, 0, okFlash->width(), okFlash->height()));
    const QPixmap ok(QStringLiteral(":/img/library/frul_nsw_lib_ok.png"));
    // The lit state is the lowest strip of the picture, as high as the button: from a picture 60
    // pixels high and a button of 20, the copy starts at y 40. If the picture can't be loaded, the
    // label keeps no background.
    if (!ok.isNull())
        lit->setBackgroundPixmap(
            ok.copy(QRect(0, ok.height() - okFlash->height(), okFlash->width(), okFlash->height())));
    okFlash->hide();

    const Qt::Alignment nameAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    categoryList =
        new CLibraryList(this, QStringLiteral("Category/Name"), 135, nameAlignment, false, -1, true, true);
    categoryList->setGeometry(LibraryListRect);
    categoryList->addColumn(QStringLiteral("Sub"), 90, Qt::AlignHCenter | Qt::AlignVCenter);
    categoryList->addColumn(QStringLiteral("Bank"), 79, Qt::AlignHCenter | Qt::AlignVCenter);
    categoryList->addColumn(QStringLiteral("No."), 56, Qt::AlignRight | Qt::AlignVCenter);
    categoryList->hide();

    bankList = new CLibraryList(this, QStringLiteral("Bank/Name"), 135, nameAlignment, true, -1, true, true);
    bankList->setGeometry(LibraryListRect);
    bankList->addColumn(QStringLiteral("No."), 56, Qt::AlignRight | Qt::AlignVCenter);
    bankList->addColumn(QStringLiteral("Category"), 103, Qt::AlignHCenter | Qt::AlignVCenter);
    bankList->addColumn(QStringLiteral("Sub"), 90, Qt::AlignHCenter | Qt::AlignVCenter);
    bankList->hide();

    for (CLibraryList* list : {categoryList, bankList})
    {
        if (mainEditor)
        {
            connect(list, SIGNAL(selectChanged()), mainEditor, SLOT(updateMenuEnable()));
            connect(list, SIGNAL(moved()), mainEditor, SLOT(updateMenuEnable()));
        }
        connect(list, SIGNAL(nameSelected(int)), this, SLOT(doRename(int)));
    }
    // Both lists can start a voice drag, but only the bank list gets the folder, item and drop
    // hooks.
    categoryList->dragHook = dragVoiceCallback;
    bankList->dragHook = dragVoiceCallback;
    bankList->folderDragHook = folderDragCallback;
    bankList->itemDragHook = itemDragCallback;
    bankList->folderDropHook = folderDropCallback;
    bankList->itemDropHook = itemDropCallback;
    // Without it no drag reaches the hooks above.
    bankList->setAcceptDrops(true);
    connect(categoryList, SIGNAL(toggled(int, bool)), this, SLOT(favoriteChangeCategory(int, bool)));
    connect(bankList, SIGNAL(toggled(int, bool)), this, SLOT(favoriteChangeBank(int, bool)));
}

LibraryVoice::~LibraryVoice() = default;

void LibraryVoice::setRetryTimer(RetryTimer timer)
{
    retryTimer = std::move(timer);
}

// Calls the slot of this panel once after msec milliseconds. A timer given through setRetryTimer
// takes over the whole job and receives the same SLOT() text; otherwise Qt's single-shot timer
// runs it.
void LibraryVoice::retry(int msec, const char* slot)
{
    if (retryTimer)
        retryTimer(msec, this, slot);
    else
        QTimer::singleShot(msec, this, slot);
}

// --- targeting and auditioning ----------------------------------------------------------------------------

void LibraryVoice::flashOk()
{
    okFlash->show();
    // repaint draws at once instead of waiting for the event loop, so the lit button appears
    // before the caller goes on with its work.
    okFlash->repaint();
    if (mainEditor)
        NS_Utilities::flushScreen(LibraryVoiceDetail::hostView(mainEditor));
    // With okFlash itself as the receiver, the pending hide lapses if the label is destroyed
    // first.
    QTimer::singleShot(LibraryVoiceDetail::kOkFlashMs, okFlash, SLOT(hide()));
}

// Makes newPart the target and takes the snapshot that cancelClose needs: edit flag, voice data,
// bank and program. Tries on the former part are kept first, because the new snapshot overwrites
// the old one and they could no longer be taken back. A part outside 0 to 15 gets no snapshot.
// With silent set, the lists are not rebuilt.
void LibraryVoice::setPart(int newPart, bool silent)
{
    using namespace LibraryVoiceDetail;
    // The previous target keeps its auditioned voice; the lit OK says so.
    if (auditioned)
    {
        flashOk();
        keepTries();
    }
    part = newPart;
    auditioned = false;
    if (memAPI && validPart(part))
    {
        const auto channel = static_cast<short>(part);
        savedEditFlag = memAPI->MAPI_getIndParam(kEditFlag, kEditFlagVoice, channel, false, nullptr);
        // In voice mode the voice is read at index 0, whatever the part; otherwise the blocks are
        // read by part number. cancelClose has the same two branches, so a block added to one of
        // them must be added to the other, and the mode must be the same at both times: the other
        // branch would write blocks that were not read here.
        if (memAPI->MAPI_isVoiceMode())
        {
            (void)memAPI->MAPI_getMultiParam(savedMulti);
            (void)memAPI->MAPI_getArpeggioParam(savedArpeggio);
            (void)memAPI->MAPI_getVoiceParam(savedVoice, 0);
            (void)memAPI->MAPI_getInitialMultiParam(savedInitialMulti);
            (void)memAPI->MAPI_getInitialArpeggioParam(savedInitialArpeggio);
            (void)memAPI->MAPI_getInitialVoiceParam(0, savedInitialVoice);
        }
        else
        {
            (void)memAPI->MAPI_getMultiWithVoiceParam(savedMultiWithVoice, part);
            (void)memAPI->MAPI_getArpeggioPartParam(savedArpeggioPart, part);
            (void)memAPI->MAPI_getVoiceParam(savedVoice, part);
            (void)memAPI->MAPI_getInitialVoiceParam(part, savedInitialVoice);
        }
        // The address of the voice is saved besides its data, because cancelClose first changes
        // back to that voice and then lays the saved blocks over it.
        savedBankMsb = memAPI->MAPI_getIndParam(kMultiPartVoice, kBankSelectMsb, channel, false, nullptr);
        savedBankLsb = memAPI->MAPI_getIndParam(kMultiPartVoice, kBankSelectLsb, channel, false, nullptr);
        savedProgramNumber =
            memAPI->MAPI_getIndParam(kMultiPartVoice, kProgramNumber, channel, false, nullptr);
    }
    if (!silent)
        updateListView();
}

// Translates the bank into its MSB and LSB and changes the part's voice within a trial step.
// Returns false, with nothing sent, when there is no memory API, the part is out of range or the
// bank has no such address.
bool LibraryVoice::auditionVoice(quint32 bank, quint32 number)
{
    unsigned int msb = 0;
    unsigned int lsb = 0;
    if (!memAPI || !LibraryVoiceDetail::validPart(part) ||
        memAPI->MAPI_getVoiceMSBLSBFromBank(bank, &msb, &lsb) != 0)
        return false;
    // A commit or a close that arrives while the change runs finds this set and puts itself off.
    // The inner block ends the trial step before the flag falls.
    sending = true;
    {
        const TrialStep trial(*this);
        (void)memAPI->MAPI_voiceChange(part, msb, lsb, number, true, false);
    }
    sending = false;
    // Set whatever the voice change returned, so that cancelling restores the part after a failed
    // change too.
    auditioned = true;
    return true;
}

void LibraryVoice::voiceChange(int bank, int number)
{
    // Checked before the casts, since -1 would become 4294967295 as a quint32.
    if (bank < 0 || number < 0)
        return;
    (void)auditionVoice(quint32(bank), quint32(number));
}

// Gives the voices behind the list shown, in item order, or null while the view is 0. The pointer
// leads to a member that every rebuild refills, so it should not be held across one.
const QList<LibraryVoice::VoiceProgram>* LibraryVoice::currentPrograms() const
{
    if (view == 2)
        return &bankPrograms;
    if (view == 1)
        return &categoryPrograms;
    return nullptr;
}

void LibraryVoice::programChange(int index)
{
    const QList<VoiceProgram>* programs = currentPrograms();
    if (!programs || index < 0 || index >= programs->size())
        return;
    // A copy, which stays valid even if the list is rebuilt while the change runs.
    const VoiceProgram voice = programs->at(index);
    if (!sending && !changeRequested)
    {
        (void)auditionVoice(voice.bank, voice.number);
        return;
    }
    // A change runs: only the latest voice asked for follows it.
    pendingBank = voice.bank;
    pendingNumber = voice.number;
    // One timer serves all waiting commits. If B, C and D arrive while A is being sent, B starts
    // the timer, C and D merely overwrite the pending voice, and D alone is auditioned after A.
    if (!changeRequested)
    {
        changeRequested = true;
        retry(LibraryVoiceDetail::kRetryMs, SLOT(voiceChangeRequest()));
    }
}

void LibraryVoice::voiceChangeRequest()
{
    if (!changeRequested)
        return;
    if (sending)
    {
        retry(LibraryVoiceDetail::kRetryMs, SLOT(voiceChangeRequest()));
        return;
    }
    // Cleared before the audition, not after it: a commit arriving meanwhile then starts a timer
    // of its own. If the flag were still up, that commit would be stored without a timer and lost
    // when the flag fell.
    changeRequested = false;
    (void)auditionVoice(pendingBank, pendingNumber);
}

// --- deciding and cancelling ------------------------------------------------------------------------------

void LibraryVoice::decideClose()
{
    // Closing now would leave out the voice still waiting or cut into a running change, so the
    // close comes back every 100 ms until both flags are down.
    if (sending || changeRequested)
    {
        retry(LibraryVoiceDetail::kRetryMs, SLOT(decideClose()));
        return;
    }
    // The name field commits its rename when it loses the focus; the panel stays open.
    if (nameEditor && nameEditor->isVisible())
    {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    if (memAPI)
        (void)memAPI->MAPI_flushUndoBuffers();
    LibrarySuperClass::decideClose();
    part = -1;
}

// Takes the audition back in two steps: a change to the bank and program saved by setPart, then
// the saved blocks written over the result. Without an audition nothing is written and the panel
// just closes.
void LibraryVoice::cancelClose()
{
    using namespace LibraryVoiceDetail;
    // The restoring has to follow the last audition; a voice still waiting would otherwise be sent
    // over the restored part.
    if (sending || changeRequested)
    {
        retry(kRetryMs, SLOT(cancelClose()));
        return;
    }
    if (memAPI && auditioned && validPart(part))
    {
        // The completed change gives the part a fresh initial voice and clears its edit flag; the saved
        // blocks and flag go back over that, with MIDI held until the guard brings the instrument in line.
        const TrialStep trial(*this);
        (void)memAPI->MAPI_voiceChange(part, unsigned(savedBankMsb), unsigned(savedBankLsb),
                                       unsigned(savedProgramNumber), true, false);
        // Built only with a main window. Being declared after trial, it is destroyed before it, so
        // what its destructor does still falls within the trial step, and after updates are
        // enabled again.
        std::optional<MainEditorIEditorExtensions::LateSynchronizer> batch;
        if (mainEditor)
            batch.emplace(mainEditor, false);
        (void)memAPI->MAPI_setUpdatesEnabled(false);
        // In both branches the initial blocks go in before the current ones. The edit flag follows
        // after the branches, as the last write, so that none of the block writes can leave it at
        // another value.
        if (memAPI->MAPI_isVoiceMode())
        {
            (void)memAPI->MAPI_setInitialVoiceParam(0, savedInitialVoice);
            (void)memAPI->MAPI_setInitialArpeggioParam(savedInitialArpeggio);
            (void)memAPI->MAPI_setInitialMultiParam(savedInitialMulti);
            (void)memAPI->MAPI_setVoiceParam(savedVoice, 0);
            (void)memAPI->MAPI_setArpeggioParam(savedArpeggio);
            (void)memAPI->MAPI_setMultiParam(savedMulti);
        }
        else
        {
            (void)memAPI->MAPI_setInitialVoiceParam(part, savedInitialVoice);
            (void)memAPI->MAPI_setVoiceParam(savedVoice, part);
            (void)memAPI->MAPI_setArpeggioPartParam(savedArpeggioPart, part);
            (void)memAPI->MAPI_setMultiWithVoiceParam(savedMultiWithVoice, part);
        }
        (void)memAPI->MAPI_setIndParam(kEditFlag, kEditFlagVoice, static_cast<short>(part), savedEditFlag,
                                       memAPI->MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostUpdate);
        (void)memAPI->MAPI_setUpdatesEnabled(true);
    }
    if (memAPI)
        (void)memAPI->MAPI_flushUndoBuffers();
    LibrarySuperClass::cancelClose();
    part = -1;
}

void LibraryVoice::cancel()
{
    // While the name field is open, cancelling the panel does nothing: the panel and its audition
    // stay.
    if (nameEditor && nameEditor->isVisible())
        return;
    cancelClose();
}

void LibraryVoice::closeEvent(QCloseEvent* event)
{
    LibrarySuperClass::closeEvent(event);
    // The base leaves this switch as it is. Turning it off here lifts the filter, so the panel
    // opens unfiltered the next time.
    buttonFavorite->setChecked(false);
}

// --- the lists --------------------------------------------------------------------------------------------

void LibraryVoice::refreshList()
{
    updateListView();
}

// Works from voiceList, which must have been read just before. The position of a record in
// categorySorted is also the item index that updateCategoryList and favoriteChangeCategory use.
void LibraryVoice::createVoiceCategoryList()
{
    categorySorted.clear();
    if (memAPI)
        categorySorted = VoiceLibraryLists::categorySorted(*memAPI, voiceList);
}

void LibraryVoice::createCategoryItem(const QString& bankName, const VoiceInfoCategorySorted& record,
                                      QString& folder, QStringList& subTexts)
{
    if (memAPI)
        VoiceLibraryLists::categoryItem(*memAPI, bankName, record, &folder, &subTexts);
}

void LibraryVoice::createBankItem(const QString& entry, int number, QString& name, QStringList& subTexts)
{
    if (memAPI)
        VoiceLibraryLists::bankItem(*memAPI, entry, quint32(number), &name, &subTexts);
}

void LibraryVoice::createCategoryList()
{
    using namespace LibraryVoiceDetail;
    if (!categoryList)
        return;
    // Cursor and voice are noted before the clearing below, after which the index would no longer
    // lead to a voice.
    const int cursorItem = categoryList->getCursorItem();
    std::optional<VoiceProgram> cursorVoice;
    if (cursorItem >= 0 && cursorItem < categoryPrograms.size())
        cursorVoice = categoryPrograms.at(cursorItem);

    categoryList->clearItem();
    categoryPrograms.clear();
    voiceList.clear();
    Rows rows;
    VoiceProgram current;
    bool hasCurrent = false;
    if (memAPI)
    {
        (void)memAPI->MAPI_getVoiceList(voiceList);
        createVoiceCategoryList();
        rows = categoryRows(*memAPI, categorySorted, part);
        hasCurrent = currentVoice(*memAPI, part, &current);
    }
    else
    {
        // Without this, records of an earlier fill would remain beside an empty list.
        categorySorted.clear();
    }
    addRows(categoryList, rows);
    categoryPrograms = rows.programs;
    categoryList->restoreCondition();
    // A negative currentRow leaves the cursor where restoreCondition put it. Otherwise the voice
    // decides: if the part's voice stands in rows 12 and 340, currentRow is 12 and the cursor was
    // on 340, it stays on 340 instead of jumping to 12.
    if (rows.currentRow >= 0)
    {
        // A cursor already on the part's voice stays on its row.
        if (cursorVoice && hasCurrent && *cursorVoice == current)
            categoryList->moveCursor(cursorItem);
        else
            categoryList->moveCursor(rows.currentRow);
    }
}

void LibraryVoice::createBankList()
{
    using namespace LibraryVoiceDetail;
    if (!bankList)
        return;
    bankList->clearItem();
    bankPrograms.clear();
    voiceList.clear();
    Rows rows;
    if (memAPI)
    {
        (void)memAPI->MAPI_getVoiceList(voiceList);
        rows = bankRows(*memAPI, voiceList, part);
    }
    addRows(bankList, rows);
    bankPrograms = rows.programs;
    bankList->restoreCondition();
    // The cursor goes straight to the row of the part's voice; the check for a cursor already on
    // that voice is made in the category list alone.
    if (rows.currentRow >= 0)
        bankList->moveCursor(rows.currentRow);
}

// Brings names and favourite marks up to date in place. No item is added, removed or moved, so the
// indices keep their meaning, and only the records that differ from the memory API's values are
// touched.
void LibraryVoice::updateCategoryList()
{
    if (!memAPI || !categoryList)
        return;
    for (size_t i = 0; i < categorySorted.size(); ++i)
    {
        VoiceInfoCategorySorted& record = categorySorted[i];
        QString entry;
        if (memAPI->MAPI_getVoiceName(record.bank, record.number, &entry) != 0)
            continue;
        const QString name = VoiceLibraryLists::splitEntry(entry).name;
        bool favorite = false;
        (void)memAPI->MAPI_getVoiceFavoritesFlag(record.bank, record.number, &favorite);
        if (name == record.name && favorite == record.favorite)
            continue;
        QString bankName;
        // The record changes only after this lookup has succeeded. If it fails, the old values
        // stay, and the next call sees the difference and tries again.
        if (memAPI->MAPI_getVoiceBankName(record.bank, &bankName) != 0)
            continue;
        record.name = name;
        record.favorite = favorite;
        QString folder;
        QStringList subTexts;
        createCategoryItem(bankName, record, folder, subTexts);
        categoryList->updateItem(int(i), name, subTexts, favorite);
    }
    categoryList->update();
}

void LibraryVoice::updateBankList()
{
    if (!memAPI || !bankList)
        return;
    voiceList.clear();
    (void)memAPI->MAPI_getVoiceList(voiceList);
    // Counts the items in the order of voiceList, across the banks: if the first bank holds 128
    // voices, they are items 0 to 127 and the next bank starts at 128. A bank whose name can't be
    // read takes up no index.
    int index = 0;
    for (auto bank = voiceList.cbegin(); bank != voiceList.cend(); ++bank)
    {
        QString bankName;
        if (memAPI->MAPI_getVoiceBankName(bank.key(), &bankName) != 0)
            continue;
        for (auto voice = bank->cbegin(); voice != bank->cend(); ++voice, ++index)
        {
            bool favorite = false;
            (void)memAPI->MAPI_getVoiceFavoritesFlag(bank.key(), voice.key(), &favorite);
            QString name;
            QStringList subTexts;
            createBankItem(voice.value(), int(voice.key()), name, subTexts);
            bankList->updateItem(index, name, subTexts, favorite);
        }
    }
    bankList->update();
}

void LibraryVoice::favoriteChangeCategory(int index, bool on)
{
    if (!memAPI || index < 0 || size_t(index) >= categorySorted.size())
        return;
    // Only the memory API gets the new flag. The record keeps the old one until updateCategoryList
    // notices the difference and refreshes the row.
    const VoiceInfoCategorySorted& record = categorySorted[size_t(index)];
    (void)memAPI->MAPI_setVoiceFavoritesFlag(record.bank, record.number, on);
}

void LibraryVoice::favoriteChangeBank(int index, bool on)
{
    if (!memAPI || index < 0 || index >= bankPrograms.size())
        return;
    const VoiceProgram& voice = bankPrograms.at(index);
    (void)memAPI->MAPI_setVoiceFavoritesFlag(voice.bank, voice.number, on);
}

// --- renaming ---------------------------------------------------------------------------------------------

bool LibraryVoice::canRename(const QPoint& globalPos) const
{
    if ((view != 1 && view != 2) || !listView)
        return false;
    const QPoint at = listView->mapFromGlobal(globalPos);
    // Remembered even when the answer turns out to be no: doRename falls back on this item when it
    // is called with a negative index. A rename needs a voice of a user bank and a pointer on the
    // name itself, not elsewhere in the row.
    renameIndex = listView->getItem(at);
    const QList<VoiceProgram>* programs = currentPrograms();
    if (!programs || renameIndex < 0 || renameIndex >= programs->size() ||
        !VoiceLibraryLists::isUserBank(programs->at(renameIndex).bank))
        return false;
    return listView->getItemNameRect(renameIndex).contains(at);
}

bool LibraryVoice::canRenameAtMenu() const
{
    return canRename(QCursor::pos());
}

void LibraryVoice::doRename(int index)
{
    if (index >= 0)
        renameIndex = index;
    const QList<VoiceProgram>* programs = currentPrograms();
    // No rename starts during a drag, nor for an index that the current list does not have.
    if (!programs || !listView || !memAPI || drag || renameIndex < 0 || renameIndex >= programs->size())
        return;
    const VoiceProgram voice = programs->at(renameIndex);
    QString entry;
    if (!VoiceLibraryLists::isUserBank(voice.bank) ||
        memAPI->MAPI_getVoiceName(voice.bank, voice.number, &entry) != 0)
        return;

    // The blocker keeps clicks from the rest of the panel while the name is edited. The field is
    // raised after it, further down, or it would be covered as well.
    slideBlocker->raise();
    slideBlocker->show();
    listView->moveCursor(renameIndex);

    if (!nameEditor)
    {
        nameEditor = new CNameEditor(this, nullptr);
        connect(nameEditor, SIGNAL(abortEdit()), this, SLOT(nameEditorAbort()));
        connect(nameEditor, SIGNAL(acceptEdit()), this, SLOT(nameEditorAccept()));
        QFont font(QStringLiteral("Ferrule font 7 Reg"));
        font.setPixelSize(7);
        font.setStyleStrategy(QFont::PreferQuality);
        font.setWeight(QFont::Normal);
        font.setStyle(QFont::StyleNormal);
        font.setUnderline(false);
        font.setStrikeOut(false);
        nameEditor->setFont(font);
        QPalette palette = nameEditor->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        {
            palette.setColor(group, QPalette::Base, QColor(204, 255, 255));
            palette.setColor(group, QPalette::Text, QColor(10, 14, 21));
            palette.setColor(group, QPalette::Highlight, QColor(0, 51, 153));
            palette.setColor(group, QPalette::HighlightedText, QColor(0, 255, 255));
        }
        nameEditor->setPalette(palette);
        nameEditor->setFrame(false);
        nameEditor->setMaxLength(LibraryVoiceDetail::kNameLength);
    }
    else
    {
        nameEditor->setParent(this);
    }
    const QString name = VoiceLibraryLists::splitEntry(entry).name;
    // The name's rectangle is in list coordinates and the field is a child of the panel, so the
    // list's position is added. With the list at x 12, a name at x 20 and 100 wide moves to x 32;
    // the left edge then goes out by 2 to x 30, and the width becomes 102 as the right edge stays.
    QRect area = listView->getItemNameRect(renameIndex).translated(listView->pos());
    area.setLeft(area.left() - 2);
    nameEditor->setGeometry(area);
    nameEditor->setText(name);
    nameEditor->raise();
    nameEditor->show();
    nameEditor->activateWindow();
    nameEditor->setFocus(Qt::OtherFocusReason);
}

void LibraryVoice::nameEditorAccept()
{
    using namespace LibraryVoiceDetail;
    if (!nameEditor)
    {
        slideBlocker->hide();
        return;
    }
    const QList<VoiceProgram>* programs = currentPrograms();
    unsigned int msb = 0;
    unsigned int lsb = 0;
    QString entry;
    // The new name reaches the slot through the part: the part changes to the voice, gets the
    // name, and is stored back into the same slot. The order matters, since a name set before the
    // change would be lost to it and a store before the naming would save the old name.
    if (programs && listView && memAPI && validPart(part) && renameIndex >= 0 &&
        renameIndex < programs->size())
    {
        const VoiceProgram voice = programs->at(renameIndex);
        if (VoiceLibraryLists::isUserBank(voice.bank) &&
            memAPI->MAPI_getVoiceMSBLSBFromBank(voice.bank, &msb, &lsb) == 0 &&
            memAPI->MAPI_getVoiceName(voice.bank, voice.number, &entry) == 0)
        {
            // The part takes the renamed voice as a try, which Cancel takes back like any other; the name
            // stored into the slot below stands either way.
            sending = true;
            {
                const TrialStep trial(*this);
                (void)memAPI->MAPI_voiceChange(part, msb, lsb, voice.number, true, false);
                (void)memAPI->MAPI_setStringParam(kVoiceCommon, kName, static_cast<short>(part),
                                                  nameEditor->text());
            }
            sending = false;
            auditioned = true;
            const auto bank = static_cast<VoiceBank::Bank>(voice.bank);
            if (memAPI->MAPI_isVoiceMode())
                (void)memAPI->MAPI_storeVoice(bank, int(voice.number));
            else
                (void)memAPI->MAPI_storeMixVoice(part, bank, int(voice.number));
            // The rows are refreshed in place, which spares the list the clearing and refilling of
            // a full rebuild.
            if (view == 2)
                updateBankList();
            else if (view == 1)
                updateCategoryList();
        }
    }
    // Also reached when one of the checks above fails: the typed name is then dropped, and the
    // panel is free again either way.
    nameEditor->hide();
    slideBlocker->hide();
}

// Ends the edit without storing anything; the slot and the part keep what they had.
void LibraryVoice::nameEditorAbort()
{
    if (nameEditor)
        nameEditor->hide();
    slideBlocker->hide();
}

// --- favourites and presets -------------------------------------------------------------------------------

void LibraryVoice::doClearAllFavorites()
{
    using namespace LibraryVoiceDetail;
    if (!memAPI)
        return;
    // The overlay goes up before the clearing, which runs with MIDI sending stopped; an instrument
    // that is online then gets the result as a bulk.
    if (mainEditor)
        mainEditor->waitBulk(true, true);
    (void)memAPI->MAPI_setStopSendMidi(true);
    (void)memAPI->MAPI_clearAllVoiceFavoritesFlag();
    (void)memAPI->MAPI_setStopSendMidi(false);
    if (memAPI->MAPI_getIndParam(kEditorState, kOnline, 0, false, nullptr) == kOnlineValue)
    {
        // The main window lowers the wait overlay when the bulk ends.
        (void)memAPI->MAPI_prepareBulk(static_cast<Bulk::BulkType>(kAllVoiceBanksBulk));
        (void)memAPI->MAPI_sendNextBulk();
    }
    else if (mainEditor)
    {
        // Offline no bulk starts, so there is no end of one to lower the overlay, and it comes
        // down here.
        mainEditor->waitBulk(false, true);
    }
    updateListView();
}

bool LibraryVoice::canSaveVSTPreset() const
{
    if (!listView)
        return false;
    const QList<int> selected = listView->getSelectItemList();
    const QList<VoiceProgram>* programs = currentPrograms();
    if (selected.isEmpty() || !programs)
        return false;
    // Every selected voice has to qualify: one index out of range, one bank that has no preset
    // files, or one voice block that is missing or empty makes the answer false for the whole
    // selection.
    for (int index : selected)
    {
        if (!memAPI || index < 0 || index >= programs->size())
            return false;
        const VoiceProgram voice = programs->at(index);
        QByteArray block;
        if (!VoiceLibraryLists::isPresetFileBank(voice.bank) ||
            memAPI->MAPI_getBankVoiceParam(block, static_cast<VoiceBank::Bank>(voice.bank),
                                           int(voice.number)) != 0 ||
            block.isEmpty())
            return false;
    }
    return true;
}

void LibraryVoice::doSaveVSTPreset()
{
    if (!listView)
        return;
    listView->flashSelect();
    const QList<int> selected = listView->getSelectItemList();
    const QList<VoiceProgram>* programs = currentPrograms();
    if (selected.isEmpty() || !programs || !memAPI)
        return;
    // What was written, and where, is said: the files are the host's presets, which its preset menu loads.
    QStringList written;
    int failed = 0;
    // Unlike canSaveVSTPreset, this passes over entries that don't qualify. They count neither as
    // written nor as failed, so a selection made up of them ends without a message.
    for (int index : selected)
    {
        if (index < 0 || index >= programs->size())
            continue;
        const VoiceProgram voice = programs->at(index);
        if (!VoiceLibraryLists::isPresetFileBank(voice.bank))
            continue;
        const QString path = memAPI->MAPI_saveUserBankAsHostPreset(static_cast<VoiceBank::Bank>(voice.bank),
                                                                   int(voice.number));
        if (path.isEmpty())
            ++failed;
        else
            written.append(path);
    }
    if (written.isEmpty() && failed == 0)
        return;
    QString text;
    // The plural text is filled in two steps: for 3 voices the first arg puts 3 in place of %1,
    // and the paths then take %2. In the singular text the paths take %1 themselves.
    if (!written.isEmpty())
        text = (written.size() == 1
                    ? QStringLiteral("Saved the voice as a host preset:\n%1\n\nLoad it from the "
                                     "host's preset menu.")
                    : QStringLiteral("Saved %1 voices as host presets:\n%2\n\nLoad them from the "
                                     "host's preset menu.")
                          .arg(written.size()))
                   .arg(written.join(QLatin1Char('\n')));
    if (failed > 0)
    {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += failed == 1 ? QStringLiteral("A voice could not be saved as a host preset.")
                            : QStringLiteral("%1 voices could not be saved as host presets.").arg(failed);
    }
    // It is a warning only when nothing was saved. If 2 voices were written and 1 failed, the
    // message is informational and holds both sentences.
    NS_Utilities::showMessageBox(written.isEmpty() ? QMessageBox::Warning : QMessageBox::Information, this,
                                 QStringLiteral("Save VST Preset"), text);
}
