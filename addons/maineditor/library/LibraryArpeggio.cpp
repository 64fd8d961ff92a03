/*
 * Fills two lists from the instrument's arpeggio catalogue and turns a picked row into an arpeggio
 * change for one part and switch. setPartSF must run before the lists mean anything: it fetches
 * the parameter address that currentKey reads, takes the snapshot and has the list rebuilt. Each
 * rebuild appends rows and keys in step, so the row number a list reports finds its key in
 * programChange. The changed flag links a pick to the closing: decideClose and cancelClose touch
 * the instrument's data only when it is set.
 */
#include "library/LibraryArpeggio.h"

#include <QPixmap>

#include <optional>

#include "library/CatalogueEntry.h"
#include "library/LibraryList.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/EditorAddresses.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"

namespace LibraryArpeggioDetail
{
using EditorAddresses::kBankSelectLsb;
using EditorAddresses::kBankSelectMsb;
using EditorAddresses::kEditFlag;
using EditorAddresses::kEditFlagVoice;
using EditorAddresses::kMultiPartVoice;
using EditorAddresses::kProgramNumber;
// The bulk of the user arpeggios' names.
constexpr int kUserArpeggioNamesBulk = 13;

// Both lists share one geometry and take one selected item at a time. The last two arguments keep
// the committed row highlighted and make key moves commit without the list's delay. The sort
// column picks the text that orders a folder's rows: 1 is the first sub-text, -1 keeps the order
// of addition.
CLibraryList* makeList(QWidget* panel, const QString& title, int sortColumn)
{
    auto* list =
        new CLibraryList(panel, title, 135, Qt::AlignLeft | Qt::AlignVCenter, false, sortColumn, true, true);
    list->setGeometry(LibraryListRect);
    return list;
}
} // namespace LibraryArpeggioDetail

QString LibraryArpeggio::numberText(unsigned int key)
{
    // The user arpeggios count from 1 again: key 8191 shows as 8191, key 8192 as 1, key 8200 as 9.
    return QString::number(key > 8191 ? key - 8191 : key);
}

LibraryArpeggio::LibraryArpeggio(QWidget* parent, MainEditorIEditorExtensions* mainEditor)
    : LibraryProgram(parent, mainEditor)
{
    using namespace LibraryArpeggioDetail;
    setObjectName(QStringLiteral("LibraryArpeggio"));
    label->setBackgroundPixmap(QPixmap(QStringLiteral(":/img/library/frul_txt_arp_lib.png")));
    frameFavorite->hide();
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Sort column 1 orders the rows of a category by their sub-category, the first text that
    // createCategoryList hands over. The columns must be added before any row, because addItem
    // ignores a sort column the list does not have yet.
    categoryList = makeList(this, QStringLiteral("Category/Name"), 1);
    categoryList->addColumn(QStringLiteral("Sub"), 73, centre);
    categoryList->addColumn(QStringLiteral("Bank"), 73, centre);
    categoryList->addColumn(QStringLiteral("No."), 24, right);
    categoryList->hide();
    bankList = makeList(this, QStringLiteral("Bank/Name"), -1);
    bankList->addColumn(QStringLiteral("No."), 24, right);
    bankList->addColumn(QStringLiteral("Category"), 83, centre);
    bankList->addColumn(QStringLiteral("Sub"), 73, centre);
    bankList->hide();
}

LibraryArpeggio::~LibraryArpeggio() = default;

void LibraryArpeggio::initialize(R7QIMemAPI* memApi)
{
    LibraryProgram::initialize(memApi);
    if (memApi)
        (void)CSimpleNotifier::Create(*memApi, this, QStringLiteral("00kArpeggioCommonParam8/kIndex"), 0,
                                      SLOT(updateSF()));
}

void LibraryArpeggio::setPartSF(int newPart, int newSf)
{
    using namespace LibraryArpeggioDetail;
    // The address of the switch's type parameter comes first, since currentKey reads through it
    // when updateListView rebuilds the list at the end. Without a memory API only the target is
    // noted, and the lists come out empty.
    part = newPart;
    sf = newSf;
    changed = false;
    if (memAPI)
    {
        (void)memAPI->MAPI_getArpeggioAssignTypeParam(unsigned(sf), &typeTable, &typeParam);
        const auto channel = static_cast<short>(part);
        savedEditFlag = memAPI->MAPI_getIndParam(kEditFlag, kEditFlagVoice, channel, false, nullptr);
        // The snapshot has two shapes, and cancelClose must write back the same blocks under the
        // same test. In voice mode the whole multi and the initial multi and arpeggio blocks are
        // kept; otherwise the multi is kept only for this part, together with its voice.
        if (memAPI->MAPI_isVoiceMode())
        {
            (void)memAPI->MAPI_getMultiParam(multiData);
            (void)memAPI->MAPI_getArpeggioParam(arpeggioData);
            (void)memAPI->MAPI_getVoiceParam(voiceData, 0);
            (void)memAPI->MAPI_getInitialMultiParam(initialMultiData);
            (void)memAPI->MAPI_getInitialArpeggioParam(initialArpeggioData);
            (void)memAPI->MAPI_getInitialVoiceParam(0, initialVoiceData);
        }
        else
        {
            (void)memAPI->MAPI_getMultiWithVoiceParam(multiWithVoiceData, part);
            (void)memAPI->MAPI_getArpeggioParam(arpeggioData);
            (void)memAPI->MAPI_getVoiceParam(voiceData, part);
            (void)memAPI->MAPI_getInitialVoiceParam(part, initialVoiceData);
        }
        // Bank and program are kept apart from the blocks because cancelClose first selects the
        // voice again by these three numbers and then lays the saved blocks over it.
        savedBankMsb = memAPI->MAPI_getIndParam(kMultiPartVoice, kBankSelectMsb, channel, false, nullptr);
        savedBankLsb = memAPI->MAPI_getIndParam(kMultiPartVoice, kBankSelectLsb, channel, false, nullptr);
        savedProgram = memAPI->MAPI_getIndParam(kMultiPartVoice, kProgramNumber, channel, false, nullptr);
    }
    updateListView();
}

int LibraryArpeggio::currentKey() const
{
    // The memory API must be there: callers check it first. The answer is a catalogue key, where 0
    // means off; the list builders let a negative answer match no row.
    return memAPI->MAPI_getIndParam(typeTable, typeParam, static_cast<short>(part), false, nullptr);
}

void LibraryArpeggio::categoryNames(const QString& text, QString* name, QString* category,
                                    QString* subCategory) const
{
    const CatalogueEntry::Parts parts = CatalogueEntry::split(text, NoArpeggioName());
    *name = parts.name;
    // The code packs two numbers, the category above the low four bits and the sub-category in
    // them: code 35 gives category 2 and sub-category 3. A text without a code gets the dashes for
    // both.
    if (!parts.hasCode)
    {
        *category = NoCategory();
        *subCategory = NoCategory();
        return;
    }
    // Each lookup starts from an empty text: a code outside the name tables must not show the names of the
    // row before.
    category->clear();
    subCategory->clear();
    (void)memAPI->MAPI_getArpeggioCategoryName(parts.code >> 4, category);
    (void)memAPI->MAPI_getArpeggioSubCategoryName(parts.code & 15, subCategory);
}

void LibraryArpeggio::createCategoryList()
{
    // Rows and keys are emptied and filled together, so row n of the list belongs to
    // categoryKeys[n]. An entry whose bank has no name is left out of both, which keeps the
    // numbers in step.
    categoryList->clearItem();
    categoryKeys.clear();
    arpeggioList.clear();
    if (!memAPI)
    {
        categoryList->restoreCondition();
        return;
    }
    (void)memAPI->MAPI_getArpeggioList(arpeggioList);
    const int current = currentKey();
    int cursor = -1;
    for (auto entry = arpeggioList.cbegin(); entry != arpeggioList.cend(); ++entry)
    {
        QString bankName;
        if (memAPI->MAPI_getArpeggioBankName(bankOf(entry.key()), &bankName) != 0)
            continue;
        // The size before the append is the number of the row about to be added. The test for a
        // negative value comes first, as the cast would turn it into a large key.
        if (current >= 0 && entry.key() == unsigned(current))
            cursor = int(categoryKeys.size());
        QString name;
        QString category;
        QString subCategory;
        categoryNames(entry.value(), &name, &category, &subCategory);
        categoryList->addItem(category, name, QStringList{subCategory, bankName, numberText(entry.key())}, 0,
                              false, false, false);
        categoryKeys.append(entry.key());
    }
    if (current == 0)
        cursor = int(categoryKeys.size());
    QString bank0;
    (void)memAPI->MAPI_getArpeggioBankName(0, &bank0);
    categoryList->addItem(NoCategory(), OffName(), QStringList{NoCategory(), bank0, NoNumber()}, 0, false,
                          false, false);
    categoryKeys.append(0);
    // The cursor is placed last, since restoreCondition clears the cursor and selection and
    // filters the rows again, and moveCursor passes over a row that is filtered out.
    categoryList->restoreCondition();
    if (cursor >= 0)
        categoryList->moveCursor(cursor);
}

void LibraryArpeggio::createBankList()
{
    bankList->clearItem();
    bankKeys.clear();
    arpeggioList.clear();
    if (!memAPI)
    {
        bankList->restoreCondition();
        return;
    }
    (void)memAPI->MAPI_getArpeggioList(arpeggioList);
    const int current = currentKey();
    // The off row comes first here, so a current key of 0 is row 0 from the start and the loop
    // below looks only for keys above 0. In the category list that row comes last instead.
    int cursor = current == 0 ? 0 : -1;
    QString bank0;
    (void)memAPI->MAPI_getArpeggioBankName(0, &bank0);
    bankList->addItem(bank0, OffName(), QStringList{NoNumber(), NoCategory(), NoCategory()}, 0, false, false,
                      false);
    bankKeys.append(0);
    for (auto entry = arpeggioList.cbegin(); entry != arpeggioList.cend(); ++entry)
    {
        QString bankName;
        if (memAPI->MAPI_getArpeggioBankName(bankOf(entry.key()), &bankName) != 0)
            continue;
        if (current > 0 && entry.key() == unsigned(current))
            cursor = int(bankKeys.size());
        QString name;
        QString category;
        QString subCategory;
        categoryNames(entry.value(), &name, &category, &subCategory);
        bankList->addItem(bankName, name, QStringList{numberText(entry.key()), category, subCategory}, 0,
                          false, false, false);
        bankKeys.append(entry.key());
    }
    bankList->restoreCondition();
    if (cursor >= 0)
        bankList->moveCursor(cursor);
}

void LibraryArpeggio::programChange(int index)
{
    // The index is a row number of the list on view, so the matching key list must be chosen. A
    // row outside it, or another view, changes nothing. The inner block ends the trial step before
    // changed is set.
    const QList<unsigned int>& keys = view == 2 ? bankKeys : categoryKeys;
    if (!memAPI || (view != 1 && view != 2) || index < 0 || index >= keys.size())
        return;
    {
        const TrialStep trial(*this);
        (void)memAPI->MAPI_arpeggioChange(part, sf, keys.at(index));
    }
    changed = true;
}

void LibraryArpeggio::decideClose()
{
    // The undo buffers are emptied only after a pick; closing without one leaves the undo history
    // as it was.
    if (memAPI && changed)
        (void)memAPI->MAPI_flushUndoBuffers();
    LibrarySuperClass::decideClose();
}

void LibraryArpeggio::cancelClose()
{
    using namespace LibraryArpeggioDetail;
    if (memAPI && changed)
    {
        // The order matters: the voice change loads a voice for the part, so the saved blocks must
        // follow it to bring back the edits that were on it, and the edit flag goes last so that
        // it ends at its saved value. Updates stay off in between. The synchroniser and then the
        // trial step end with this block, before the base class closes the panel.
        const TrialStep trial(*this);
        std::optional<MainEditorIEditorExtensions::LateSynchronizer> late;
        if (mainEditor)
            late.emplace(mainEditor, false);
        (void)memAPI->MAPI_setUpdatesEnabled(false);
        (void)memAPI->MAPI_voiceChange(part, unsigned(savedBankMsb), unsigned(savedBankLsb),
                                       unsigned(savedProgram), true, false);
        if (memAPI->MAPI_isVoiceMode())
        {
            (void)memAPI->MAPI_setInitialVoiceParam(0, initialVoiceData);
            (void)memAPI->MAPI_setInitialArpeggioParam(initialArpeggioData);
            (void)memAPI->MAPI_setInitialMultiParam(initialMultiData);
            (void)memAPI->MAPI_setArpeggioParam(arpeggioData);
            (void)memAPI->MAPI_setVoiceParam(voiceData, 0);
            (void)memAPI->MAPI_setMultiParam(multiData);
        }
        else
        {
            (void)memAPI->MAPI_setInitialVoiceParam(part, initialVoiceData);
            (void)memAPI->MAPI_setArpeggioParam(arpeggioData);
            (void)memAPI->MAPI_setVoiceParam(voiceData, part);
            (void)memAPI->MAPI_setMultiWithVoiceParam(multiWithVoiceData, part);
        }
        (void)memAPI->MAPI_setIndParam(kEditFlag, kEditFlagVoice, static_cast<short>(part), savedEditFlag,
                                       memAPI->MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostUpdate);
        (void)memAPI->MAPI_setUpdatesEnabled(true);
    }
    LibrarySuperClass::cancelClose();
}

void LibraryArpeggio::refreshList()
{
    // The button stays hidden until acquiredList shows it again, so a second request cannot be
    // started from it meanwhile. The slot is attached before the bulk is requested, so its end
    // cannot be missed.
    buttonRefresh->hide();
    if (mainEditor)
        mainEditor->waitBulk(true, true);
    if (!memAPI)
        return;
    (void)memAPI->MAPI_signalSlot(SIGNAL(bulkEnd(bool)), this, SLOT(acquiredList()), true);
    (void)memAPI->MAPI_prepareBulk(
        static_cast<Bulk::BulkType>(LibraryArpeggioDetail::kUserArpeggioNamesBulk));
    (void)memAPI->MAPI_requestNextBulk();
}

void LibraryArpeggio::acquiredList()
{
    // The slot is detached first, so that the end of some other bulk does not rebuild the list.
    // The next refresh attaches it again.
    if (memAPI)
        (void)memAPI->MAPI_signalSlot(SIGNAL(bulkEnd(bool)), this, SLOT(acquiredList()), false);
    updateListView();
    buttonRefresh->setVisible(online);
}

void LibraryArpeggio::updateSF()
{
    if (isVisible())
        decideClose();
}
