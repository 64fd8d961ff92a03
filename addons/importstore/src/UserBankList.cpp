/*
 * Shows the user's voice banks as a list and, in the import dialog, lets voices or whole banks be
 * dropped on it. The base class owns the list and its right-click menu filter and passes selection
 * changes on; the import variant adds scrolling, the bank contents and the drop handling. A drop
 * travels from the list's hooks through free callbacks to the owning widget, which decodes the
 * drag data, asks the dialog whether the import is possible and then has the dialog carry it out.
 * Items and the record of their bank and number share one index.
 */
#include "importstore/UserBankList.h"

#include <QMimeData>
#include <QScrollBar>
#include <QShowEvent>

#include <cstring>

#include "importstore/Import.h"
#include "importstore/ImportList.h"
#include "importstore/ImportStoreEventFilters.h"
#include "importstore/PlaceText.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/FontAdjust.h"

// --- UserBankList --------------------------------------------------------------------------------------

UserBankList::UserBankList(QWidget* parent, R7QIMemAPI* api) : QWidget(parent), memApi(api)
{
    list = new CLibraryList(this, QStringLiteral("Bank/Name"), 135, Qt::AlignLeft | Qt::AlignVCenter, false,
                            -1, false, true);
    list->addColumn(QStringLiteral("No."), 56, Qt::AlignRight | Qt::AlignVCenter);
    list->move(kListPoint);
    // Connects signal to signal, so the dialogs listen to this widget and need not know the inner
    // list.
    connect(list.data(), &CLibraryList::selectChanged, this, &UserBankList::selectChanged);
    filter = new CUserBankEventFilter(this, parent);
    list->installEventFilter(filter);
}

// The filter is taken off the list before it is deleted, so no event reaches a dead filter. The
// list is tested because it may already be gone.
UserBankList::~UserBankList()
{
    if (list)
        list->removeEventFilter(filter);
    delete filter;
}

void UserBankList::allOpen()
{
    if (list)
        list->allOpen();
}

void UserBankList::allClose()
{
    if (list)
        list->allClose();
}

void UserBankList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Moves the keyboard focus to the inner list whenever the widget appears, so keys work without
    // a click first.
    if (list)
        list->setFocus(Qt::OtherFocusReason);
}

// --- ImportUserBankList --------------------------------------------------------------------------------

ImportUserBankList::ImportUserBankList(QWidget* parent, R7QIMemAPI* api) : UserBankList(parent, api)
{
    setupUi(this);
    list->setFixedSize(kListSize);
    list->setAcceptDrops(true);
    // The hooks are plain functions without an object, so each callback finds its widget again
    // through the list's parent.
    list->folderDragHook = &folderDragCallback;
    list->itemDragHook = &itemDragCallback;
    list->folderDropHook = &folderDropCallback;
    list->itemDropHook = &itemDropCallback;
    connect(list.data(), &CLibraryList::scrollChanged, this, &ImportUserBankList::scrollUpdate);
    connect(scrollBar, &QScrollBar::valueChanged, list.data(), &CLibraryList::setScrollOffset);
    connect(buttonFolderUp, &QAbstractButton::clicked, list.data(), &CLibraryList::folderUp);
    connect(buttonFolderDown, &QAbstractButton::clicked, list.data(), &CLibraryList::folderDown);
    scrollBar->setFocusProxy(list);
    buttonFolderUp->setFocusProxy(list);
    buttonFolderDown->setFocusProxy(list);
    NS_Utilities::adjustFont(this);
    if (!memApi)
        return;
    (void)memApi->MAPI_getVoiceList(voices);
    for (auto bank = voices.cbegin(); bank != voices.cend(); ++bank)
    {
        const auto id = static_cast<VoiceBank::Bank>(bank.key());
        QString bankName;
        // Banks that cannot be stored to, or whose name cannot be read, are left out, so every
        // item is a possible import target.
        if (!memApi->MAPI_canStoreVoiceBank(id) || memApi->MAPI_getVoiceBankName(bank.key(), &bankName) != 0)
            continue;
        for (auto voice = bank->cbegin(); voice != bank->cend(); ++voice)
        {
            const int number = static_cast<int>(voice.key());
            list->addItem(bankName, ImportStoreText::displayName(voice.value()),
                          {ImportStoreText::placeText(number)}, 0, true, false, false);
            // Appended in step with addItem, because getVoiceBankNumber looks places up by item
            // index.
            programs.append({id, number});
        }
    }
    scrollUpdate();
}

bool ImportUserBankList::getVoiceBankNumber(int item, VoiceBank::Bank* bank, int* number) const
{
    if (item < 0 || item >= programs.size())
        return false;
    const VoiceProgram& program = programs.at(item);
    if (bank)
        *bank = program.bank;
    if (number)
        *number = program.number;
    return program.number >= 0;
}

bool ImportUserBankList::getCurrentVoiceBankNumber(VoiceBank::Bank* bank, int* number) const
{
    return list && getVoiceBankNumber(list->getCursorItem(), bank, number);
}

void ImportUserBankList::scrollUpdate()
{
    if (!list)
        return;
    scrollBar->setRange(0, list->lineCount() - list->pageLines());
    scrollBar->setPageStep(list->pageLines());
    scrollBar->setValue(list->scrollOffset());
}

// Gives null unless the direct parent is the import dialog. readDragData refuses the data in that
// case, so the drop methods may use the result unchecked once it has returned true.
Import* ImportUserBankList::importDialog() const
{
    return dynamic_cast<Import*>(parentWidget());
}

// Decodes the drag data: an 8-byte window token, a folder flag at byte 8, a 32-bit count at byte
// 12 and, from byte 16, one 32-bit index per dragged entry. Numbers are copied in the machine's
// own byte order. The index list is changed only after every check has passed, but the folder flag
// may be written before a later check fails.
bool ImportUserBankList::readDragData(const QMimeData* mime, bool* folder, QList<int>* indices) const
{
    if (!mime)
        return false;
    const QByteArray data = mime->data(ImportList::ImportMimeSignature);
    // The smallest valid block is the 16-byte header plus one 4-byte index. This also covers the
    // fixed-position reads below.
    if (data.size() < 20)
        return false;
    const Import* dialog = importDialog();
    if (!dialog)
        return false;
    quint64 token = 0;
    std::memcpy(&token, data.constData(), sizeof token);
    // Accepts only drags that carry this dialog's own token, since the indices mean nothing in
    // another window's list.
    if (token != dialog->windowToken())
        return false;
    *folder = data.at(8) != 0;
    qint32 count = 0;
    std::memcpy(&count, data.constData() + 12, sizeof count);
    if (count < 1)
        return false;
    // The length the count implies, in 64 bits: a count near the 32-bit limit must not wrap to a small size.
    const qint64 expected = 16 + 4 * static_cast<qint64>(count);
    // Three entries need exactly 28 bytes. In 32 bits a count of 1073741825 would wrap to 20 and
    // match a one-entry block.
    if (static_cast<qint64>(data.size()) != expected)
        return false;
    if (*folder && count != 1)
        return false;
    indices->clear();
    indices->reserve(count);
    for (qint32 i = 0; i < count; ++i)
    {
        qint32 index = 0;
        std::memcpy(&index, data.constData() + 16 + 4 * static_cast<qsizetype>(i), sizeof index);
        indices->append(index);
    }
    return true;
}

bool ImportUserBankList::canFolderDrop(int item, const QMimeData* mime, Qt::DropAction* action) const
{
    bool folder = false;
    QList<int> indices;
    if (!readDragData(mime, &folder, &indices) || !folder)
        return false;
    // A folder drag carries a single index, so the first one stands for the whole bank.
    if (!importDialog()->canImport(indices.first(), item))
        return false;
    if (action)
        *action = Qt::CopyAction;
    return true;
}

bool ImportUserBankList::canItemDrop(int item, const QMimeData* mime, Qt::DropAction* action) const
{
    // Starts as true so that the test rejects the data unless the decoding really found an item
    // drag.
    bool folder = true;
    QList<int> indices;
    if (!readDragData(mime, &folder, &indices) || folder)
        return false;
    // Tests only the first dragged entry against the target; the remaining indices go to doImport
    // with it.
    if (!importDialog()->canImport(indices.first(), item))
        return false;
    if (action)
        *action = Qt::CopyAction;
    return true;
}

void ImportUserBankList::doFolderDrop(int item, const QMimeData* mime)
{
    bool folder = false;
    QList<int> indices;
    if (!readDragData(mime, &folder, &indices) || !folder)
        return;
    // Decodes the data anew but does not ask canImport again; folderDropCallback does that just
    // before calling here.
    list->flashFolder(item);
    (void)importDialog()->doBankImport(indices.first(), item);
}

void ImportUserBankList::doItemDrop(int item, const QMimeData* mime)
{
    bool folder = true;
    QList<int> indices;
    if (!readDragData(mime, &folder, &indices) || folder)
        return;
    // Flashes one target per dragged entry, starting at the drop position. If three are dragged
    // and the list returns only two places, mid() gives those two.
    list->flashItems(list->getSinceItemList(item).mid(0, indices.size()));
    (void)importDialog()->doImport(indices, item);
}

// --- The drop callbacks --------------------------------------------------------------------------------

namespace UserBankList_cpp
{
// Finds the widget behind a list, or null for a missing list or another kind of parent; the
// callbacks then refuse.
ImportUserBankList* owner(CLibraryList* list)
{
    return list ? dynamic_cast<ImportUserBankList*>(list->parentWidget()) : nullptr;
}
} // namespace UserBankList_cpp

bool folderDragCallback(CLibraryList* list, int item, const QMimeData* mime, Qt::DropAction* action)
{
    ImportUserBankList* target = UserBankList_cpp::owner(list);
    return target && target->canFolderDrop(item, mime, action);
}

bool itemDragCallback(CLibraryList* list, int item, const QMimeData* mime, Qt::DropAction* action)
{
    ImportUserBankList* target = UserBankList_cpp::owner(list);
    return target && target->canItemDrop(item, mime, action);
}

// Checks the drop again before carrying it out, as the target may differ from the last one tested.
// True means the drop was taken, not that the import succeeded.
bool folderDropCallback(CLibraryList* list, int item, const QMimeData* mime, Qt::DropAction* action)
{
    ImportUserBankList* target = UserBankList_cpp::owner(list);
    if (!target || !target->canFolderDrop(item, mime, action))
        return false;
    target->doFolderDrop(item, mime);
    return true;
}

bool itemDropCallback(CLibraryList* list, int item, const QMimeData* mime, Qt::DropAction* action)
{
    ImportUserBankList* target = UserBankList_cpp::owner(list);
    if (!target || !target->canItemDrop(item, mime, action))
        return false;
    target->doItemDrop(item, mime);
    return true;
}
