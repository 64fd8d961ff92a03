/*
 * Shows the voices of one editor file in two lists, by bank and by category, and supplies rows,
 * voice data and drags to the import dialog. makeListFromFile reads the file once, adds each voice
 * to both lists and to the matching record lists, and keeps the bytes, from which getVoiceData
 * later takes single voices. A row number is an index into the record list of the current view, so
 * it is valid only until the view changes or another file is read. setCurrentView also decides
 * which list the scroll bar and folder buttons drive; a drag carries row numbers and the dialog's
 * token.
 */
#include "importstore/ImportList.h"

#include <QDrag>
#include <QFont>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

#include "contsrv/Data.h"
#include "importstore/Import.h"
#include "importstore/ImportStoreAddOn.h"
#include "importstore/ImportStoreEventFilters.h"
#include "importstore/PlaceText.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/FontAdjust.h"

namespace ImportList_cpp
{
// The voice's main category parameter (kVoiceCommonParam8/kVoiceCategory1Main).
constexpr short kCategoryElement = 62;
constexpr short kCategoryParam = 1;
// Content numbers: MSB 63 with an LSB of 128 or more is the mixing bank, 63/60.
constexpr unsigned int kMixingMask = 0xFFFF8000u;
constexpr unsigned int kMixingKey = 0x3F8000u;
constexpr unsigned int kMixingLsb = 60;
// Marks user and mixing voices. getVoiceContentNumber uses the range below to decide what can be
// imported.
constexpr unsigned int kBankSelectMsb = 63;
// The user and mixing bank places.
constexpr unsigned int kFirstUserContent = 0x3F0800u;
constexpr unsigned int kLastUserContent = 0x3FFFFFu;
// Bytes 0 to 7 of the drag data hold the window token, byte 8 the bank flag, 9 to 11 zeros and 12
// to 15 the count. Row numbers of four bytes each follow, in the machine's own byte order, so
// three voices make 28 bytes.
constexpr int kHeaderSize = 16;
constexpr int kMaxPictureLines = 15;
constexpr int kMaxCategoryFolders = 256;

// A content number holds the MSB in bits 16 to 23, the LSB in bits 8 to 15 and the voice number
// below. 0x3F0805 gives 63 and 8; 0x3F8003 has an LSB of 128 and so gives 63 and 60.
void decode(unsigned int content, unsigned int* msb, unsigned int* lsb)
{
    if ((content & kMixingMask) == kMixingKey)
    {
        *msb = kBankSelectMsb;
        *lsb = kMixingLsb;
        return;
    }
    *msb = (content >> 16) & 0xFF;
    *lsb = (content >> 8) & 0xFF;
}

bool isDrumBank(VoiceBank::Bank bank)
{
    return bank == VoiceBank::kDrumGM || bank == VoiceBank::kDrumPreset || bank == VoiceBank::kDrumUser;
}

CLibraryList* makeList(QWidget* parent, const QString& title, bool multiSelect, int sortColumn)
{
    auto* list = new CLibraryList(parent, title, 135, Qt::AlignLeft | Qt::AlignVCenter, multiSelect,
                                  sortColumn, false, true);
    return list;
}
// A host's preset file (what the voice library's Save VST Preset writes): its header starts with "VST3".
bool isHostPreset(const ContSrv::Data& file)
{
    // The size is checked first, so that a file shorter than four bytes is not read past its end.
    return file.payloadSize() >= 4 && std::memcmp(file.payloadBytes(), "VST3", 4) == 0;
}
} // namespace ImportList_cpp

const QString ImportList::ImportMimeSignature = QStringLiteral("application/x-korvel-vst_tarnlow-import");
const QString ImportList::NoVoiceName = QStringLiteral("---");
const QString ImportList::NoCategory = QStringLiteral("---");

ImportList::ImportList(QWidget* parent, R7QIMemAPI* api, ListView view)
    : QWidget(parent), memApi(api), m_view(view)
{
    using namespace ImportList_cpp;
    setupUi(this);
    NS_Utilities::adjustFont(this);
    m_filter = new CImportEventFilter(this, parent);

    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The columns added here must keep the order of the texts that makeListFromFile passes to
    // addItem: number, category and sub category for this list; sub category, bank and number for
    // the category list.
    m_bankList = makeList(stack, QStringLiteral("Bank/Name"), true, -1);
    m_bankList->addColumn(QStringLiteral("No."), 56, right);
    m_bankList->addColumn(QStringLiteral("Category"), 103, centre);
    m_bankList->addColumn(QStringLiteral("Sub"), 90, centre);
    m_categoryList = makeList(stack, QStringLiteral("Category/Name"), false, 1);
    m_categoryList->addColumn(QStringLiteral("Sub"), 90, centre);
    m_categoryList->addColumn(QStringLiteral("Bank"), 79, centre);
    m_categoryList->addColumn(QStringLiteral("No."), 56, right);
    // The order matters: the bank list becomes page 0 of the stack and the category list page 1,
    // the numbers used with setCurrentIndex.
    for (CLibraryList* list : {m_bankList, m_categoryList})
    {
        list->hide();
        list->setFixedSize(stack->size());
        list->dragHook = &dragVoiceCallback;
        connect(list, &CLibraryList::selectChanged, this, &ImportList::selectChanged);
        stack->addWidget(list);
        list->installEventFilter(m_filter);
    }
    stack->setCurrentIndex(view == categoryView ? 1 : 0);
}

ImportList::~ImportList()
{
    // The lists are child widgets and are destroyed after this body, so they still exist here and
    // must let go of the filter before it is deleted.
    for (CLibraryList* list : {m_bankList, m_categoryList})
        list->removeEventFilter(m_filter);
    delete m_filter;
}

CLibraryList* ImportList::getLibraryList(ListView view) const
{
    return view == categoryView ? m_categoryList : m_bankList;
}

CLibraryList* ImportList::currentList() const
{
    return getLibraryList(m_view);
}

const QList<ImportList::VoiceProgram>& ImportList::getVoiceProgramList(ListView view) const
{
    // makeListFromFile indexes m_lists with the enum value itself, so bankView has to be 0 and
    // categoryView 1 for both ways to agree.
    return m_lists[view == categoryView ? 1 : 0];
}

const QList<ImportList::VoiceProgram>& ImportList::getCurrentVoiceProgramList() const
{
    return getVoiceProgramList(m_view);
}

// Everything from the previous file is dropped first, and path and bytes are stored only at the
// end. After a failure both lists therefore hold no voices and getVoiceData refuses; lastStatus
// and lastReason tell why. A file without any usable voice still counts as read.
bool ImportList::makeListFromFile(const QString& path)
{
    using namespace ImportList_cpp;
    m_path.clear();
    m_file.reset();
    m_lastReason.clear();
    m_lists[0].clear();
    m_lists[1].clear();
    m_bankList->clearItem();
    m_categoryList->clearItem();
    m_lastStatus = 0;
    if (!memApi)
    {
        m_lastStatus = ImportStoreStatus::kFailure;
        return false;
    }

    int status = 0;
    const int lowest = memApi->MAPI_getIndParamMin(kCategoryElement, kCategoryParam, 0, &status);
    int highest = memApi->MAPI_getIndParamMax(kCategoryElement, kCategoryParam, 0, &status);
    // A range beyond any category table is cut to the codes an entry can name (one byte, / 16).
    highest = std::min(highest, lowest + kMaxCategoryFolders - 1);
    // The folders are made before any voice is added, so they stand in the order of the category
    // codes, including categories the file does not use.
    for (int category = lowest; category <= highest; ++category)
    {
        QString name;
        (void)memApi->MAPI_getVoiceCategoryName(static_cast<unsigned int>(category), &name);
        m_categoryList->addFolder(name, false);
    }

    // The file's one read: the voices the dialog imports later are taken from these bytes.
    std::shared_ptr<ContSrv::Data> file;
    m_lastStatus = memApi->MAPI_readVoiceFile(path, file, &m_lastReason);
    if (m_lastStatus < 0 || !file)
    {
        // Covers a call that reports success but delivers no data: its status of 0 or more is
        // lowered to the failure code.
        m_lastStatus = std::min(m_lastStatus, ImportStoreStatus::kFailure);
        return false;
    }
    std::map<unsigned int, std::string> entries;
    m_lastStatus = memApi->MAPI_getVoiceListFromFileData(path, *file, entries);
    if (m_lastStatus < 0)
    {
        if (isHostPreset(*file))
            m_lastReason = QStringLiteral("It is a host preset of a voice (as the voice library's Save VST "
                                          "Preset writes one), not a voice "
                                          "file: load it from the host's preset menu.");
        return false;
    }

    // The map is sorted by content number, so the voices of a bank arrive in rising order. Entries
    // whose numbers name no bank are skipped in both lists alike.
    for (const auto& [content, text] : entries)
    {
        unsigned int msb = 0;
        unsigned int lsb = 0;
        decode(content, &msb, &lsb);
        unsigned int bankValue = 0;
        if (memApi->MAPI_getVoiceBankFromMSBLSB(msb, lsb, &bankValue) != 0)
            continue;
        QString bankName;
        if (memApi->MAPI_getVoiceBankName(bankValue, &bankName) != 0)
            continue;
        const auto bank = static_cast<VoiceBank::Bank>(bankValue);
        // The mixing bank keeps its number in the low four bits: 0x3F8003 is number 3. Other banks
        // use the whole low byte.
        const int number = static_cast<int>(bank == VoiceBank::kMixing ? content & 0x0F : content & 0xFF);
        const QString numberText = ImportStoreText::placeText(number);

        const QString entryText = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
        // An entry reads "code:name". Keeping empty parts makes "35:" end in an empty name, shown
        // as "---", while a text without a colon is all name and has no category.
        const QStringList parts = entryText.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        QString name = parts.last();
        if (name.isEmpty())
            name = NoVoiceName;
        QString category = NoCategory;
        QString subCategory = NoCategory;
        if (parts.size() > 1)
        {
            bool ok = false;
            // The decimal code holds the main category times 16 plus the sub category: 35 gives
            // main 2 and sub 3. A code that is not a number counts as 0.
            unsigned int code = parts.first().toUInt(&ok, 10);
            if (!ok)
                code = 0;
            category.clear();
            subCategory.clear();
            (void)memApi->MAPI_getVoiceCategoryName(code / 16, &category);
            (void)memApi->MAPI_getVoiceSubCategoryName(code / 16, code % 16, &subCategory);
        }

        // Keeps the unsplit entry text, because the import hands it to the memory API together
        // with the voice data.
        const VoiceProgram program{content, bank, bankName, number, name, entryText};
        m_categoryList->addItem(category, name, {subCategory, bankName, numberText}, 0, true, false, false);
        // Each addItem needs its append in the same pass, or the list's row numbers would no
        // longer match the records.
        m_lists[categoryView].append(program);
        m_bankList->addItem(bankName, name, {numberText, category, subCategory}, isDrumBank(bank) ? 1 : 0,
                            true, false, false);
        m_lists[bankView].append(program);
    }
    m_path = path;
    m_file = std::move(file);
    currentList()->setFocus(Qt::OtherFocusReason);
    scrollUpdate();
    return true;
}

// Both branches must name the same four connections. One left behind would let the scroll bar or a
// folder button go on moving the hidden list.
void ImportList::bindList(CLibraryList* list, bool bind)
{
    if (bind)
    {
        connect(list, &CLibraryList::scrollChanged, this, &ImportList::scrollUpdate);
        connect(scrollBar, &QScrollBar::valueChanged, list, &CLibraryList::setScrollOffset);
        connect(buttonFolderUp, &QAbstractButton::clicked, list, &CLibraryList::folderUp);
        connect(buttonFolderDown, &QAbstractButton::clicked, list, &CLibraryList::folderDown);
        return;
    }
    disconnect(list, &CLibraryList::scrollChanged, this, &ImportList::scrollUpdate);
    disconnect(scrollBar, &QScrollBar::valueChanged, list, &CLibraryList::setScrollOffset);
    disconnect(buttonFolderUp, &QAbstractButton::clicked, list, &CLibraryList::folderUp);
    disconnect(buttonFolderDown, &QAbstractButton::clicked, list, &CLibraryList::folderDown);
}

void ImportList::setCurrentView(ListView view)
{
    // Must come before m_view changes, since currentList() depends on it. It also prevents doubled
    // connections when the same view is set again; on the first call there is nothing to
    // disconnect, which does no harm.
    bindList(currentList(), false);
    m_view = view == categoryView ? categoryView : bankView;
    stack->setCurrentIndex(m_view == categoryView ? 1 : 0);
    // Done while no list is bound: setRange can cut the old value and emit valueChanged, which
    // would otherwise scroll the new list before its own offset is read.
    scrollUpdate();
    CLibraryList* list = currentList();
    bindList(list, true);
    list->release();
    scrollBar->setFocusProxy(list);
    buttonFolderUp->setFocusProxy(list);
    buttonFolderDown->setFocusProxy(list);
    // The selection now comes from the other list, so the dialog has to decide again whether to
    // show its import button.
    emit selectChanged();
}

void ImportList::scrollUpdate()
{
    const CLibraryList* list = currentList();
    // The range is set before the value, because the scroll bar cuts a value to its range. 100
    // lines with 30 on a page give 0 to 70; a list that fits gives 0 to 0.
    scrollBar->setRange(0, std::max(0, list->lineCount() - list->pageLines()));
    scrollBar->setPageStep(list->pageLines());
    scrollBar->setValue(list->scrollOffset());
}

void ImportList::search(const QString& text)
{
    currentList()->search(text);
}

void ImportList::allOpen()
{
    currentList()->allOpen();
}

void ImportList::allClose()
{
    currentList()->allClose();
}

void ImportList::doCategory()
{
    emit clickCategory();
}

void ImportList::doBank()
{
    emit clickBank();
}

// The number is written even when the answer is false for a voice outside the user and mixing
// places, so callers must check the result. 0x3F0805 passes, 0x3F0005 does not.
bool ImportList::getVoiceContentNumber(int index, unsigned int* contentNumber) const
{
    const QList<VoiceProgram>& voices = getCurrentVoiceProgramList();
    if (index < 0 || index >= voices.size())
        return false;
    const unsigned int content = voices.at(index).contentNumber;
    if (contentNumber)
        *contentNumber = content;
    return content >= ImportList_cpp::kFirstUserContent && content <= ImportList_cpp::kLastUserContent;
}

bool ImportList::getVoiceBankNumber(int index, VoiceBank::Bank* bank, int* number) const
{
    const QList<VoiceProgram>& voices = getCurrentVoiceProgramList();
    if (index < 0 || index >= voices.size())
        return false;
    const VoiceProgram& voice = voices.at(index);
    if (bank)
        *bank = voice.bank;
    if (number)
        *number = voice.number;
    return voice.number >= 0;
}

bool ImportList::getCurrentVoiceBankNumber(VoiceBank::Bank* bank, int* number) const
{
    return getVoiceBankNumber(currentList()->getCursorItem(), bank, number);
}

bool ImportList::getVoiceName(int index, QString* entryText, QString* name) const
{
    const QList<VoiceProgram>& voices = getCurrentVoiceProgramList();
    if (index < 0 || index >= voices.size())
        return false;
    if (entryText)
        *entryText = voices.at(index).entryText;
    if (name)
        *name = voices.at(index).name;
    return true;
}

VoiceBank::Bank ImportList::getBankFromContentNumber(unsigned int contentNumber) const
{
    unsigned int msb = 0;
    unsigned int lsb = 0;
    ImportList_cpp::decode(contentNumber, &msb, &lsb);
    unsigned int bank = 0;
    // Bank select numbers that name no bank answer -1.
    if (!memApi || memApi->MAPI_getVoiceBankFromMSBLSB(msb, lsb, &bank) != 0)
        return static_cast<VoiceBank::Bank>(-1);
    return static_cast<VoiceBank::Bank>(bank);
}

// Works on the bytes kept from the read, so the file on disk may have changed or gone since. The
// status is stored even though the method is const; Import::doImport fetches it after a failure.
bool ImportList::getVoiceData(QByteArray* data, unsigned int contentNumber) const
{
    if (!memApi || !data || !m_file)
    {
        m_lastStatus = ImportStoreStatus::kFailure;
        return false;
    }
    m_lastStatus = memApi->MAPI_getVoiceDataFromFileData(m_path, *m_file, contentNumber, *data);
    return m_lastStatus >= 0;
}

int ImportList::getCursorFolder() const
{
    return currentList()->getCursorFolder();
}

int ImportList::getCursorItem() const
{
    return currentList()->getCursorItem();
}

QList<int> ImportList::getSelectItemList() const
{
    return currentList()->getSelectItemList();
}

QList<int> ImportList::getFolderItemList(int item) const
{
    return currentList()->getFolderItemList(item);
}

quint64 ImportList::windowToken() const
{
    const auto* dialog = dynamic_cast<const Import*>(parentWidget());
    // Dialog tokens start at 1, so 0 from a list under another parent cannot match one.
    return dialog ? dialog->windowToken() : 0;
}

// Takes the selected voices or, in the bank view without a selection, the bank under the cursor,
// given by its first row and the flag 1. Returns the number of rows. At 0 no mime data is made and
// the pointer stays as it was; otherwise the caller owns the new object.
int ImportList::createMimeData(QMimeData** mime, QStringList* names) const
{
    using namespace ImportList_cpp;
    const QList<VoiceProgram>& voices = getCurrentVoiceProgramList();
    QByteArray indices;
    qint32 count = 0;
    char folderFlag = 0;
    const QList<int> selected = currentList()->getSelectItemList();
    if (!selected.isEmpty())
    {
        for (int index : selected)
        {
            if (index < 0 || index >= voices.size())
                continue;
            const qint32 value = index;
            indices.append(reinterpret_cast<const char*>(&value), sizeof value);
            // Limits only the names for the picture; all selected voices go into the data.
            if (names && count < kMaxPictureLines)
                names->append(voices.at(index).name);
            ++count;
        }
    }
    else if (m_view == bankView)
    {
        const qint32 first = currentList()->getCursorFolder();
        if (first >= 0 && first < voices.size())
        {
            folderFlag = 1;
            indices.append(reinterpret_cast<const char*>(&first), sizeof first);
            count = 1;
            if (names)
                names->append(voices.at(first).bankName);
        }
    }
    if (count == 0)
        return 0;
    QByteArray data(kHeaderSize, '\0');
    const quint64 token = windowToken();
    std::memcpy(data.data(), &token, sizeof token);
    data[8] = folderFlag;
    std::memcpy(data.data() + 12, &count, sizeof count);
    data.append(indices);
    if (mime)
    {
        auto* made = new QMimeData;
        made->setData(ImportMimeSignature, data);
        *mime = made;
    }
    return count;
}

QPixmap ImportList::dragPixmap(const QStringList& names)
{
    QFont font(QStringLiteral("Ferrule font 7 Reg"));
    font.setPixelSize(7);
    font.setStyleStrategy(QFont::PreferQuality);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font = NS_Utilities::deviceFont(font);
    const QFontMetrics metrics(font);
    QList<QRect> boxes;
    int width = 0;
    int height = 0;
    for (const QString& name : names)
    {
        const QRect box = metrics.boundingRect(QRect(), Qt::AlignLeft | Qt::TextSingleLine, name);
        boxes.append(box);
        width = std::max(width, box.width() + 4);
        height += box.height() + 3;
    }
    // A pixmap without width or height is null and cannot be painted on, so each side is at least
    // 1.
    QPixmap picture(std::max(width, 1), std::max(height, 1));
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setFont(font);
    int y = 0;
    for (qsizetype i = 0; i < names.size(); ++i)
    {
        const QRect& box = boxes.at(i);
        const int alpha = (2880 - 192 * static_cast<int>(i)) / 15;
        painter.fillRect(QRect(0, y, box.width() + 4, box.height() + 3), QColor(34, 113, 169, alpha));
        painter.setPen(QColor(255, 255, 255, alpha));
        painter.drawText(QRect(2, y + 2, box.width(), box.height()), Qt::AlignLeft | Qt::TextSingleLine,
                         names.at(i));
        y += box.height() + 3;
    }
    return picture;
}

void ImportList::dragVoice()
{
    QMimeData* mime = nullptr;
    QStringList names;
    if (createMimeData(&mime, &names) <= 0)
        return;
    // The drag takes over the mime data, and Qt deletes the drag object itself. exec() returns
    // only after the drop or its cancelling, so a drop in the dialog is handled inside this call.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(dragPixmap(names));
    drag->setHotSpot(QPoint(0, 0));
    (void)drag->exec(Qt::CopyAction);
}

void dragVoiceCallback(CLibraryList* list)
{
    // The list sits in the stack and the stack in the ImportList, hence two steps up. A list
    // placed elsewhere finds no owner and starts no drag.
    QWidget* stackWidget = list ? list->parentWidget() : nullptr;
    auto* owner = stackWidget ? dynamic_cast<ImportList*>(stackWidget->parentWidget()) : nullptr;
    if (owner)
        owner->dragVoice();
}
