/*
 * Fills the lists of the store dialogs with the places a voice or a multi can be written to, and
 * translates the list's cursor back into a bank and number. Each list constructor reads the data
 * once through the memory API, adds the items and records in the same pass where each one points.
 * That record is looked up by item index, so items and records must keep the same order. The
 * shared base ties the list to a separate scroll bar and two folder buttons.
 */
#include <QAbstractButton>
#include <QScrollBar>

#include "importstore/PlaceText.h"
#include "importstore/StoreUserBankList.h"
#include "memapi/EditorAddresses.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/FontAdjust.h"

namespace StoreUserBankLists_cpp
{
// Addresses read by number: kEditorState (220) and kMultiPartVoice (48, channel = part).
using EditorAddresses::kBankSelectLsb;
using EditorAddresses::kBankSelectMsb;
using EditorAddresses::kEditorState;
using EditorAddresses::kMultiPartVoice;
using EditorAddresses::kProgramNumber;
using EditorAddresses::kSelectPart;
using EditorAddresses::kVoiceCommon;
// Parameter numbers, each valid only within its own address: kMultiNumber is read under
// kEditorState, kVoiceType under kVoiceCommon.
constexpr short kMultiNumber = 3;
constexpr short kVoiceType = 2;
} // namespace StoreUserBankLists_cpp

// --- StoreUserBankList ---------------------------------------------------------------------------------

StoreUserBankList::StoreUserBankList(QWidget* parent, R7QIMemAPI* api) : UserBankList(parent, api)
{
    // Creates the scroll bar and the folder buttons, so it has to run before the connections and
    // focus proxies below use them.
    setupUi(this);
    list->setFixedSize(kListSize);
    connect(list.data(), &CLibraryList::scrollChanged, this, &StoreUserBankList::scrollUpdate);
    // This and the connection above form a loop between list and scroll bar. It settles because a
    // scroll bar emits valueChanged only when its value really changes.
    connect(scrollBar, &QScrollBar::valueChanged, list.data(), &CLibraryList::setScrollOffset);
    connect(buttonFolderUp, &QAbstractButton::clicked, list.data(), &CLibraryList::folderUp);
    connect(buttonFolderDown, &QAbstractButton::clicked, list.data(), &CLibraryList::folderDown);
    // Clicking the scroll column leaves the keyboard focus on the list.
    scrollBar->setFocusProxy(list);
    buttonFolderUp->setFocusProxy(list);
    buttonFolderDown->setFocusProxy(list);
    NS_Utilities::adjustFont(this);
}

StoreUserBankList::~StoreUserBankList() = default;

void StoreUserBankList::scrollUpdate()
{
    if (!list)
        return;
    // A list shorter than its view gives a maximum below 0, which the scroll bar makes a range of 0 to 0.
    scrollBar->setRange(0, list->lineCount() - list->pageLines());
    // The range is set before the value, because setValue clamps to the range in force. With 40
    // lines and 12 visible, the range is 0 to 28; an offset of 28 set under an older, smaller
    // range would be cut.
    scrollBar->setPageStep(list->pageLines());
    scrollBar->setValue(list->scrollOffset());
}

// --- StoreVoiceUserBankList ----------------------------------------------------------------------------

const QString StoreVoiceUserBankList::NoVoiceName = QStringLiteral("---");
const QString StoreVoiceUserBankList::NoCategory = QStringLiteral("---");

StoreVoiceUserBankList::StoreVoiceUserBankList(QWidget* parent, R7QIMemAPI* api)
    : StoreUserBankList(parent, api)
{
    using namespace StoreUserBankLists_cpp;
    // The columns are added before the API check, so a list without an API is empty but keeps its
    // layout. Their order must match the texts from createBankItem, which follow the number column
    // of the base class.
    list->addColumn(QStringLiteral("Category"), 103, Qt::AlignHCenter | Qt::AlignVCenter);
    list->addColumn(QStringLiteral("Sub"), 90, Qt::AlignHCenter | Qt::AlignVCenter);
    if (!memApi)
        return;
    (void)memApi->MAPI_getVoiceList(voices);
    const int part = memApi->MAPI_getIndParam(kEditorState, kSelectPart, 0, false, nullptr);
    // The selected part serves as the channel, so the bank select, program and voice type below
    // all belong to that part.
    const auto channel = static_cast<short>(part);
    const int msb = memApi->MAPI_getIndParam(kMultiPartVoice, kBankSelectMsb, channel, false, nullptr);
    const int lsb = memApi->MAPI_getIndParam(kMultiPartVoice, kBankSelectLsb, channel, false, nullptr);
    const int program = memApi->MAPI_getIndParam(kMultiPartVoice, kProgramNumber, channel, false, nullptr);

    unsigned int currentBank = 0;
    bool known = memApi->MAPI_getVoiceBankFromMSBLSB(static_cast<unsigned int>(msb),
                                                     static_cast<unsigned int>(lsb), &currentBank) == 0;
    // A bank select that names no bank: the part's own voice type decides which banks are offered, and no
    // place gets the cursor.
    const bool drum = known
                          ? memApi->MAPI_getVoiceBankType(static_cast<VoiceBank::Bank>(currentBank))
                          : memApi->MAPI_getIndParam(kVoiceCommon, kVoiceType, channel, false, nullptr) != 0;

    // Counts the items added so far and therefore equals the index of the next one. Skipped banks
    // must not advance it, or the cursor would land on the wrong place.
    int counter = 0;
    int cursor = -1;
    for (auto bank = voices.cbegin(); bank != voices.cend(); ++bank)
    {
        const auto id = static_cast<VoiceBank::Bank>(bank.key());
        // Offers only banks of the same type as the part's voice, drum or not, that also accept a
        // store.
        if (memApi->MAPI_getVoiceBankType(id) != drum || !memApi->MAPI_canStoreVoiceBank(id))
            continue;
        QString folder;
        if (memApi->MAPI_getVoiceBankName(bank.key(), &folder) != 0)
            continue;
        for (auto place = bank.value().cbegin(); place != bank.value().cend(); ++place)
        {
            const auto number = static_cast<int>(place.key());
            if (known && bank.key() == currentBank && number == program)
                cursor = counter;
            QString name;
            QStringList subTexts;
            createBankItem(place.value(), number, name, subTexts);
            list->addItem(folder, name, subTexts, 0, false, false, false);
            // Must follow each addItem directly: getVoiceBankNumber uses the list's item index to
            // look up this entry.
            programs.append(VoiceProgram{id, number});
            ++counter;
        }
    }
    // The cursor moves only after the filling, when its item surely exists. It stays unset when
    // the part's current voice is not among the offered places, as with a voice from a bank that
    // cannot be stored to.
    if (cursor >= 0)
        list->moveCursor(cursor);
}

StoreVoiceUserBankList::~StoreVoiceUserBankList() = default;

// Splits a voice text into its name, the part after the last colon, and a category code, the part
// before the first. Without a colon the whole text is the name and both categories show the
// placeholder.
void StoreVoiceUserBankList::createBankItem(const QString& text, int number, QString& name,
                                            QStringList& subTexts) const
{
    // Keeping empty parts guarantees at least one element even for an empty text, which first()
    // and last() below rely on.
    const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    name = parts.last().isEmpty() ? NoVoiceName : parts.last();
    QString category = NoCategory;
    QString subCategory = NoCategory;
    if (parts.size() > 1 && memApi)
    {
        // Only the first category counts; a code that is no number is 0.
        bool ok = false;
        // The code packs two numbers, the category in the multiples of 16 and the subcategory in
        // the remainder: "35:Name" gives 35 / 16 = 2 and 35 % 16 = 3.
        unsigned int code = parts.first().toUInt(&ok, 10);
        if (!ok)
            code = 0;
        (void)memApi->MAPI_getVoiceCategoryName(code / 16, &category);
        (void)memApi->MAPI_getVoiceSubCategoryName(code / 16, code % 16, &subCategory);
    }
    subTexts = QStringList{ImportStoreText::placeText(number), category, subCategory};
}

// An index outside the record leaves both outputs untouched. Either pointer may be null if the
// caller does not need that value.
bool StoreVoiceUserBankList::getVoiceBankNumber(int item, VoiceBank::Bank* bank, int* number) const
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

bool StoreVoiceUserBankList::getCurrentVoiceBankNumber(VoiceBank::Bank* bank, int* number) const
{
    return list && getVoiceBankNumber(list->getCursorItem(), bank, number);
}

// --- StoreMixingUserBankList ---------------------------------------------------------------------------

const QString StoreMixingUserBankList::UserBank = QStringLiteral("User");

StoreMixingUserBankList::StoreMixingUserBankList(QWidget* parent, R7QIMemAPI* api)
    : StoreUserBankList(parent, api)
{
    using namespace StoreUserBankLists_cpp;
    if (!memApi)
        return;
    QMap<unsigned int, QString> multis;
    (void)memApi->MAPI_getMultiList(multis);
    const int current = memApi->MAPI_getIndParam(kEditorState, kMultiNumber, 0, false, nullptr);
    int counter = 0;
    int cursor = -1;
    for (auto multi = multis.cbegin(); multi != multis.cend(); ++multi)
    {
        // The map runs in ascending key order, so the multis appear sorted by number.
        const auto number = static_cast<int>(multi.key());
        if (number == current)
            cursor = counter;
        list->addItem(UserBank, multi.value(), QStringList{ImportStoreText::placeText(number)}, 0, false,
                      false, false);
        numbers.append(multi.key());
        ++counter;
    }
    if (cursor >= 0)
        list->moveCursor(cursor);
}

StoreMixingUserBankList::~StoreMixingUserBankList() = default;

bool StoreMixingUserBankList::getMixingNumber(int item, int* number) const
{
    if (item < 0 || item >= numbers.size())
        return false;
    if (number)
        *number = static_cast<int>(numbers.at(item));
    // The key is unsigned, so one above the int range turns negative in the cast and is refused,
    // although the output has been written by then. Callers must go by the return value.
    return static_cast<int>(numbers.at(item)) >= 0;
}

bool StoreMixingUserBankList::getCurrentMixingNumber(int* number) const
{
    return list && getMixingNumber(list->getCursorItem(), number);
}
