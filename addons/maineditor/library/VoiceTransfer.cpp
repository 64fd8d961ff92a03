// The voice library's copy, paste, drag and drop of voice records.
#include <QClipboard>
#include <QDrag>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QSet>

#include <algorithm>
#include <optional>
#include <vector>

#include "library/InWindowDrag.h"
#include "library/LibraryList.h"
#include "library/LibraryVoice.h"
#include "library/VoiceRecord.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/FontAdjust.h"

namespace VoiceTransferDetail
{

// Rows a drag picture shows at most.
constexpr int kDragRows = 15;
// Each name is measured in this box, but its drawn row takes its size from the measured bounds.
constexpr int kNameAreaWidth = 300;
constexpr int kNameAreaHeight = 10;

// The count rule of every acceptance check: any number of voices without search text, exactly one with it.
bool countRuleHolds(const VoiceRecord::Record& record, const QString& searchText)
{
    // VoiceRecord::read already refuses a record without entries, so without search text every
    // record that was read passes.
    const qsizetype count = record.entries.size();
    return searchText.isEmpty() ? count >= 1 : count == 1;
}

// The list must be a direct child of the panel. With any other parent this gives null, and the
// hooks below then do nothing or refuse.
LibraryVoice* panelOf(CLibraryList* list)
{
    return list ? dynamic_cast<LibraryVoice*>(list->parentWidget()) : nullptr;
}

// Shows the wait cursor for the life of the guard.
class WaitCursor
{
public:
    // Qt stacks override cursors, so each set needs exactly one restore. Copying is disabled
    // because a copy would restore a second time.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace VoiceTransferDetail

// --- list hooks -------------------------------------------------------------------------------------------

void dragVoiceCallback(CLibraryList* list)
{
    if (LibraryVoice* panel = VoiceTransferDetail::panelOf(list))
        panel->dragVoice();
}

bool folderDragCallback(CLibraryList* list, int index, const QMimeData* mimeData, Qt::DropAction* action)
{
    LibraryVoice* panel = VoiceTransferDetail::panelOf(list);
    return panel && panel->canFolderDrop(index, mimeData, action);
}

bool itemDragCallback(CLibraryList* list, int index, const QMimeData* mimeData, Qt::DropAction* action)
{
    LibraryVoice* panel = VoiceTransferDetail::panelOf(list);
    return panel && panel->canItemDrop(index, mimeData, action);
}

bool folderDropCallback(CLibraryList* list, int index, const QMimeData* mimeData, Qt::DropAction* action)
{
    LibraryVoice* panel = VoiceTransferDetail::panelOf(list);
    // The drop is tested again with the current record and rows, independent of what an earlier
    // drag-over answered.
    if (!panel || !panel->canFolderDrop(index, mimeData, action))
        return false;
    if (panel->bankList)
        panel->bankList->flashFolder(index);
    panel->setMimeData(mimeData, index, false);
    return true;
}

bool itemDropCallback(CLibraryList* list, int index, const QMimeData* mimeData, Qt::DropAction* action)
{
    LibraryVoice* panel = VoiceTransferDetail::panelOf(list);
    if (!panel || !panel->canItemDrop(index, mimeData, action))
        return false;
    // doItemDrop flashes the target rows itself, so unlike the folder hook nothing is flashed
    // here.
    panel->doItemDrop(index, mimeData);
    return true;
}

// --- the writer -------------------------------------------------------------------------------------------

quint64 LibraryVoice::windowId() const
{
    // The main window's token; a panel without one (tests) is its own editor window.
    QObject* window = mainEditor ? static_cast<QObject*>(mainEditor)
                                 : static_cast<QObject*>(const_cast<LibraryVoice*>(this));
    return VoiceRecord::windowToken(window);
}

int LibraryVoice::createMimeData(QMimeData** mimeData, QStringList* names) const
{
    // Cleared before the early returns, so a caller that gets 0 also finds a null pointer and has
    // nothing to delete.
    if (mimeData)
        *mimeData = nullptr;
    const QList<VoiceProgram>* programs = currentPrograms();
    if ((view != 1 && view != 2) || !memAPI || !programs || !listView)
        return 0;

    VoiceRecord::Record record;
    record.windowId = windowId();
    // Adds an entry only when both the voice data and the name could be read; otherwise the record
    // is unchanged. cleanName brings the name into the form the reader accepts.
    auto pack = [this, &record](const VoiceProgram& voice) -> bool
    {
        QByteArray block;
        QString name;
        const auto bank = static_cast<VoiceBank::Bank>(voice.bank);
        if (memAPI->MAPI_getBankVoiceParam(block, bank, int(voice.number)) != 0 ||
            memAPI->MAPI_getVoiceName(voice.bank, voice.number, &name) != 0)
            return false;
        record.entries.append(
            VoiceRecord::Entry{voice.bank, voice.number, VoiceRecord::cleanName(name), block});
        return true;
    };

    const QList<int> selected = listView->getSelectItemList();
    if (!selected.isEmpty())
    {
        // The bank of the first selected row in range, taken before that voice is read; every
        // later packed voice from another bank marks the record as mixed.
        std::optional<quint32> reference;
        for (int row : selected)
        {
            if (row < 0 || row >= programs->size())
                continue;
            const VoiceProgram voice = programs->at(row);
            if (!reference)
                reference = voice.bank;
            if (!pack(voice))
                continue;
            // The size is 1 only right after the first successful pack, so that voice decides the
            // drum flag for the whole record.
            if (record.entries.size() == 1)
                record.drum = VoiceLibraryLists::isDrumBank(voice.bank);
            if (voice.bank != *reference)
                record.mixedBanks = true;
            if (names && names->size() < VoiceTransferDetail::kDragRows)
            {
                // The picture shows the name without its category code: "35:Pad" becomes "Pad".
                // Without a colon lastIndexOf gives -1, and mid(0) keeps the whole text.
                const QString text = QString::fromLatin1(record.entries.last().name);
                names->append(text.mid(text.lastIndexOf(QLatin1Char(':')) + 1));
            }
        }
    }
    else
    {
        // With nothing selected the whole bank under the cursor is packed, which needs the bank
        // view.
        if (view != 2 || !bankList)
            return 0;
        // The folder is given as a row, used here as an index into bankPrograms to find its bank.
        const int first = bankList->getCursorFolder();
        if (first < 0 || first >= bankPrograms.size())
            return 0;
        const quint32 bank = bankPrograms.at(first).bank;
        record.wholeBank = true;
        record.drum = VoiceLibraryLists::isDrumBank(bank);
        for (const VoiceProgram& voice : bankPrograms)
            if (voice.bank == bank)
                (void)pack(voice);
        QString bankName;
        if (names && memAPI->MAPI_getVoiceBankName(bank, &bankName) == 0)
            names->append(bankName);
    }
    // An empty record is never handed out, since the reader would refuse it.
    if (record.entries.isEmpty())
        return 0;
    // Without mimeData the call only collects the names and the count. Otherwise the new object
    // belongs to the caller.
    if (mimeData)
        *mimeData = VoiceRecord::toMimeData(record);
    return int(record.entries.size());
}

// --- copy and paste ---------------------------------------------------------------------------------------

bool LibraryVoice::canCopy() const
{
    if (!listView)
        return false;
    // Follows createMimeData: a selection comes first, and only the bank view can fall back to a
    // whole bank.
    if (!listView->getSelectItemList().isEmpty())
        return true;
    return view == 2 && bankList && bankList->getCursorFolder() >= 0;
}

void LibraryVoice::doCopy()
{
    if (!listView)
        return;
    listView->flashSelect();
    QMimeData* mime = nullptr;
    // The clipboard takes ownership of the MIME data. When nothing could be packed, its old
    // content stays.
    if (createMimeData(&mime, nullptr) > 0 && mime)
        QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

bool LibraryVoice::acceptsAt(const VoiceRecord::Record& record, int row) const
{
    if (row < 0 || row >= bankPrograms.size())
        return false;
    const quint32 bank = bankPrograms.at(row).bank;
    // Drum records fit only bank 15, the one user bank that is also a drum bank; normal records
    // fit 8 to 11 and 16. With search text a whole bank of several voices is refused by the count
    // rule.
    return VoiceLibraryLists::isUserBank(bank) && record.drum == VoiceLibraryLists::isDrumBank(bank) &&
           VoiceTransferDetail::countRuleHolds(record, searchWord->text());
}

bool LibraryVoice::canPaste() const
{
    if (view != 2 || !bankList)
        return false;
    const std::optional<VoiceRecord::Record> record =
        VoiceRecord::read(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
    if (!record)
        return false;
    // A whole bank goes to the folder under the cursor, selected voices start at the item under
    // it. Both answers are rows, and acceptsAt refuses one that is out of range.
    const int target = record->wholeBank ? bankList->getCursorFolder() : bankList->getCursorItem();
    return acceptsAt(*record, target);
}

void LibraryVoice::doPaste()
{
    if (view != 2 || !memAPI || !bankList)
        return;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    const std::optional<VoiceRecord::Record> record = VoiceRecord::read(mime);
    if (!record)
        return;
    const int target = record->wholeBank ? bankList->getCursorFolder() : bankList->getCursorItem();
    // The tests of canPaste are repeated, because the clipboard, the cursor or the search text may
    // have changed since it was asked.
    if (!acceptsAt(*record, target))
        return;
    if (record->wholeBank)
        bankList->flashFolder(target);
    else
        bankList->flashItems(bankList->getSinceItemList(target).mid(0, record->entries.size()));
    // The true flag keeps setMimeData from treating voices of the same bank as a move, so a paste
    // overwrites the target rows and leaves the source where it was.
    setMimeData(mime, target, true);
}

// --- drag -------------------------------------------------------------------------------------------------

QPixmap LibraryVoice::dragPixmap(const QStringList& names)
{
    using namespace VoiceTransferDetail;
    QFont font(QStringLiteral("Ferrule font 7 Reg"));
    font.setPixelSize(7);
    font.setStyleStrategy(QFont::PreferQuality);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font = NS_Utilities::deviceFont(font);
    const QFontMetrics metrics(font);
    const QStringList shown = names.mid(0, kDragRows);
    std::vector<QRect> bounds;
    bounds.reserve(size_t(shown.size()));
    int width = 0;
    int height = 0;
    // All names are measured first, because the pixmap needs its final size before anything can be
    // painted on it.
    for (const QString& name : shown)
    {
        bounds.push_back(
            metrics.boundingRect(QRect(0, 0, kNameAreaWidth, kNameAreaHeight), Qt::AlignLeft, name));
        width = std::max(width, bounds.back().width());
        height += bounds.back().height() + 3;
    }
    // Without names the height would be 0, giving a null pixmap that cannot be painted on; the
    // lower limit of 1 prevents that.
    QPixmap pixmap(std::max(width + 4, 1), std::max(height, 1));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(font);
    int top = 0;
    for (qsizetype i = 0; i < shown.size(); ++i)
    {
        const QRect& bound = bounds[size_t(i)];
        // Each row is fainter than the one above: row 0 gets 192, row 1 gets 179 and row 14 gets
        // 12. Row 15 would reach 0 and later ones would go negative, so kDragRows must not grow
        // without changing this formula.
        const int alpha = int((2880 - 192 * i) / 15);
        // The background is 4 pixels wider and 3 higher than the text, which is drawn 2 pixels in
        // from the left and top. The 3 extra pixels must match the height summed while measuring.
        painter.fillRect(QRect(0, top, bound.width() + 4, bound.height() + 3), QColor(34, 113, 169, alpha));
        painter.setPen(QColor(255, 255, 255, alpha));
        painter.drawText(QRect(2, top + 2, bound.width(), bound.height()), Qt::AlignLeft, shown.at(i));
        top += bound.height() + 3;
    }
    return pixmap;
}

void LibraryVoice::dragVoice()
{
    // No second drag starts while one is running, and none while the name editor is open.
    if (drag || (nameEditor && nameEditor->isVisible()) || !listView)
        return;
    QMimeData* mime = nullptr;
    QStringList names;
    // createMimeData returns a count above 0 only together with an object, so leaving here leaks
    // nothing.
    if (createMimeData(&mime, &names) <= 0 || !mime)
        return;
    // The automatic setting uses the editor's own drag widgets when a window of the editor sits
    // inside a foreign window, and otherwise the system drag.
    const bool ownWidgets = dragRoad == DragRoad::editorWidgets ||
                            (dragRoad == DragRoad::automatic && InWindowDrag::anyWindowInsideForeignWindow());
    if (ownWidgets)
    {
        // It runs on after this returns; the list is its source and ends it with itself.
        QPointer<CLibraryList> list = listView;
        drag = InWindowDrag::start(listView, mime, dragPixmap(names), Qt::CopyAction | Qt::MoveAction,
                                   [list](Qt::DropAction result)
                                   {
                                       // The callback can run long after dragVoice has returned,
                                       // so it holds the list through a QPointer, which turns null
                                       // if the list is destroyed. A drag that ends without a drop
                                       // commits the cursor instead.
                                       if (result == Qt::IgnoreAction && list)
                                           list->cursorCommit();
                                   });
        return;
    }
    auto* run = new QDrag(this);
    // Set before exec, which runs an event loop: a further dragVoice call arriving during the drag
    // then returns at once.
    drag = run;
    // The drag takes ownership of the MIME data.
    run->setMimeData(mime);
    run->setPixmap(dragPixmap(names));
    const Qt::DropAction result = run->exec(Qt::CopyAction | Qt::MoveAction);
    // Qt deletes the drag itself once the window system is through with it, which may be after exec.
    drag = nullptr;
    if (result == Qt::IgnoreAction && listView)
        listView->cursorCommit();
}

// --- drops ------------------------------------------------------------------------------------------------

bool LibraryVoice::canFolderDrop(int index, const QMimeData* mimeData, Qt::DropAction* action) const
{
    const std::optional<VoiceRecord::Record> record = VoiceRecord::read(mimeData);
    if (!record || index < 0 || index >= bankPrograms.size())
        return false;
    const quint32 bank = bankPrograms.at(index).bank;
    if (!record->wholeBank || !acceptsAt(*record, index))
        return false;
    // A bank dropped onto itself in the same window is refused, as it would only be overwritten
    // with its own voices. The same bank number from another window is a different source and is
    // accepted.
    if (record->windowId == windowId() && record->entries.front().bank == bank)
        return false;
    if (action)
        *action = Qt::CopyAction;
    return true;
}

bool LibraryVoice::canItemDrop(int index, const QMimeData* mimeData, Qt::DropAction* action) const
{
    const std::optional<VoiceRecord::Record> record = VoiceRecord::read(mimeData);
    if (!record || index < 0 || index >= bankPrograms.size())
        return false;
    if (record->wholeBank || !acceptsAt(*record, index))
        return false;
    // Without an action pointer the answer covers only the record and the target bank; the tests
    // for dropping onto a dragged voice and for a possible move are left out.
    if (!action)
        return true;
    if (!bankList)
        return false;
    const VoiceProgram target = bankPrograms.at(index);
    const bool own = record->windowId == windowId();
    // A drop onto one of the dragged voices is refused, since the target must be a place outside
    // the dragged set.
    if (own)
        for (const VoiceRecord::Entry& entry : record->entries)
            if (entry.bank == target.bank && entry.number == target.number)
                return false;
    // Only voices of one bank, dropped into that same bank of the same window, are moved;
    // everything else is copied over the target rows. setMimeData decides by the same conditions,
    // so a change here must be made there too.
    const bool move = own && !record->mixedBanks && record->entries.front().bank == target.bank;
    if (move)
    {
        // A move that would lose or double voices of the bank is refused here already.
        QList<quint32> folder;
        // A row that is out of range or belongs to another bank becomes quint32(-1). That can
        // never equal its position, so moveOrder refuses the folder.
        for (int row : bankList->getFolderItemList(index))
            folder.append(row >= 0 && row < bankPrograms.size() && bankPrograms.at(row).bank == target.bank
                              ? bankPrograms.at(row).number
                              : quint32(-1));
        QList<quint32> moved;
        for (const VoiceRecord::Entry& entry : record->entries)
            moved.append(entry.bank == target.bank ? entry.number : quint32(-1));
        // A trial run: only whether an order exists matters here, so no insert position is asked
        // for.
        if (moveOrder(folder, moved, target.number, nullptr).isEmpty())
            return false;
    }
    *action = move ? Qt::MoveAction : Qt::CopyAction;
    return true;
}

void LibraryVoice::doFolderDrop(int index, const QMimeData* pMimeData)
{
    if (bankList)
        bankList->flashFolder(index);
    setMimeData(pMimeData, index, false);
}

void LibraryVoice::doItemDrop(int index, const QMimeData* pMimeData)
{
    if (bankList && index >= 0 && index < bankPrograms.size())
    {
        // Read here only to learn how many rows to flash; setMimeData reads and checks the data
        // again before writing.
        const std::optional<VoiceRecord::Record> record = VoiceRecord::read(pMimeData);
        if (record)
            bankList->flashItems(bankList->getSinceItemList(index).mid(0, record->entries.size()));
    }
    setMimeData(pMimeData, index, false);
}

// --- the reader -------------------------------------------------------------------------------------------

QList<quint32> LibraryVoice::moveOrder(const QList<quint32>& folder, const QList<quint32>& moved,
                                       quint32 target, int* insert)
{
    // Computes the bank's new order, where order[k] is the old number of the voice that ends up at
    // k. With 8 voices, moving 1 and 2 onto 5 keeps 0, 3, 4, 5, 6, 7; three of these lie before 5,
    // so the result is 0, 3, 4, 1, 2, 5, 6, 7 with insert 3. An empty list means the move is
    // impossible, and *insert is then left alone.
    const qsizetype size = folder.size();
    // The folder must list every number at its own position, because numbers are used as positions
    // from here on. A folder holding only voices 3 and 7 is refused at its first row.
    for (qsizetype k = 0; k < size; ++k)
        if (folder[k] != quint32(k))
            return {};
    if (moved.isEmpty() || target >= quint32(size))
        return {};
    QSet<quint32> seen;
    for (quint32 number : moved)
    {
        // A number beyond the folder or listed twice would make the order longer than the bank and
        // duplicate a voice.
        if (number >= quint32(size) || seen.contains(number))
            return {};
        seen.insert(number);
    }
    QList<quint32> kept;
    int before = 0;
    for (quint32 number : folder)
    {
        if (seen.contains(number))
            continue;
        // The moved block goes in front of the target voice. Counting only kept voices allows for
        // the gaps left by moved ones: moving 5 onto 1 gives insert 1 and the order 0, 5, 1, 2, 3,
        // 4 and so on.
        if (number < target)
            ++before;
        kept.append(number);
    }
    QList<quint32> order = kept.mid(0, before);
    order.append(moved);
    order.append(kept.mid(before));
    if (insert)
        *insert = before;
    return order;
}

bool LibraryVoice::moveInBank(const VoiceRecord::Record& record, int* index)
{
    // Makes room for the moved voices by shifting the others, then points *index at the first free
    // row; writing the moved voices is left to the caller. On false nothing has been written and
    // *index is unchanged.
    const QList<int> rows = bankList->getFolderItemList(*index);
    const quint32 bank = bankPrograms.at(*index).bank;
    QList<quint32> folder;
    for (int row : rows)
    {
        if (row < 0 || row >= bankPrograms.size() || bankPrograms.at(row).bank != bank)
            return false;
        folder.append(bankPrograms.at(row).number);
    }
    QList<quint32> moved;
    for (const VoiceRecord::Entry& entry : record.entries)
    {
        // The banks are compared entry by entry, since the record's mixedBanks flag is only what
        // its writer claimed.
        if (entry.bank != bank)
            return false;
        moved.append(entry.number);
    }
    int insert = 0;
    const QList<quint32> order = moveOrder(folder, moved, bankPrograms.at(*index).number, &insert);
    if (order.isEmpty())
        return false;
    const int count = int(moved.size());
    const int size = int(order.size());
    // Every voice that changes place outside the moved ones is read before anything is written, so a
    // failed read leaves the bank as it was.
    struct Shift
    {
        int to;
        QByteArray block;
        QByteArray name;
    };
    std::vector<Shift> shifts;
    auto collect = [&](int k) -> bool
    {
        // A voice that keeps its place needs neither reading nor writing. When 1 and 2 move onto
        // 5, only places 1 and 2 are collected, from the old voices 3 and 4.
        if (order[k] == quint32(k))
            return true;
        QByteArray block;
        QString name;
        if (memAPI->MAPI_getBankVoiceParam(block, static_cast<VoiceBank::Bank>(bank), int(order[k])) != 0 ||
            memAPI->MAPI_getVoiceName(bank, order[k], &name) != 0)
            return false;
        shifts.push_back(Shift{k, block, VoiceRecord::cleanName(name)});
        return true;
    };
    // The two loops cover the places on both sides of the moved block. The block itself, from
    // insert to insert + count - 1, is skipped because its voices come from the record.
    for (int k = 0; k < insert; ++k)
        if (!collect(k))
            return false;
    for (int k = size - 1; k >= insert + count; --k)
        if (!collect(k))
            return false;
    // moveOrder has ensured that position and program number agree, so the position serves
    // directly as the number to write to.
    for (Shift& shift : shifts)
        (void)memAPI->MAPI_setBankVoiceParam(shift.name.constData(), shift.block,
                                             static_cast<VoiceBank::Bank>(bank), shift.to);
    // At least one voice is moved, so insert is below the folder's size and this row exists.
    const int landing = int(rows.at(insert));
    *index = landing;
    return true;
}

QList<int> LibraryVoice::writeEntries(const VoiceRecord::Record& record, const QList<int>& rows)
{
    QList<int> written;
    // Entries and rows are paired by position up to the shorter list: five voices dropped where
    // three rows remain write three, and the other two are dropped.
    const qsizetype walk = std::min(rows.size(), record.entries.size());
    for (qsizetype i = 0; i < walk; ++i)
    {
        const int row = rows.at(i);
        // The entry of a skipped row is passed over with it, so later entries keep their own rows.
        if (row < 0 || row >= bankPrograms.size())
            continue;
        const VoiceProgram voice = bankPrograms.at(row);
        // An empty block, the mark of an empty slot, is passed to the memory API like any other.
        QByteArray block = record.entries.at(i).data;
        (void)memAPI->MAPI_setBankVoiceParam(record.entries.at(i).name.constData(), block,
                                             static_cast<VoiceBank::Bank>(voice.bank), int(voice.number));
        written.append(row);
    }
    return written;
}

void LibraryVoice::setMimeData(const QMimeData* mimeData, int index, bool paste)
{
    // The guard lives to the end of the function, so the wait cursor also covers the list update.
    const VoiceTransferDetail::WaitCursor wait;
    const std::optional<VoiceRecord::Record> record = VoiceRecord::read(mimeData);
    // The target must be a user bank of the record's kind; the count rule is the callers' (a drop and a
    // paste check it with the search text they saw).
    const bool writable = record && memAPI && bankList && index >= 0 && index < bankPrograms.size() &&
                          VoiceLibraryLists::isUserBank(bankPrograms.at(index).bank) &&
                          record->drum == VoiceLibraryLists::isDrumBank(bankPrograms.at(index).bank);
    // The entries fill the folder's rows from the top, by position and not by the numbers stored
    // in the record. The bulk send starts only after all of them are written.
    if (writable && record->wholeBank)
    {
        (void)writeEntries(*record, bankList->getFolderItemList(index));
        bankList->selectFolder(index);
        (void)memAPI->MAPI_synchronousBulkSendStart();
    }
    else if (writable)
    {
        // A move needs the same window and the same single bank, and the call must come from a
        // drop; a paste is always a copy.
        const bool move = record->windowId == windowId() && !record->mixedBanks &&
                          record->entries.front().bank == bankPrograms.at(index).bank && !paste;
        // A copy skips moveInBank through the short circuit. A move must shift the other voices
        // first, and if that fails, nothing is written, sent or selected.
        if (!move || moveInBank(*record, &index))
        {
            // Taken only now because moveInBank may have changed index: with 1 and 2 dropped onto
            // 5, writing starts at the row of 3, where the gap was made.
            const QList<int> targets = bankList->getSinceItemList(index);
            (void)writeEntries(*record, targets);
            (void)memAPI->MAPI_synchronousBulkSendStart();
            if (!targets.isEmpty())
            {
                // The row list can run on past the written voices, so it is cut to the number of
                // entries; mid copes with a shorter list.
                bankList->selectItems(targets.mid(0, record->entries.size()));
                const VoiceProgram first = bankPrograms.at(targets.front());
                (void)auditionVoice(first.bank, first.number);
            }
        }
    }
    // Reached on every path, also when the record was refused or the move failed.
    updateBankList();
}
