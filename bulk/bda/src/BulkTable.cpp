/*
 * Maps three-byte bulk addresses to blocks, each binding an address to an executer, a type and an
 * index. The constructor fills one list per kind of data and then builds a hash of addresses over
 * each list. Lookups depend on state: finding a header records it as the open group, and voice,
 * multi, performance, master and remote blocks are found only while a matching header is open. A
 * footer must repeat the mid and low bytes of that header. A request for a header address expands
 * into the header, the blocks of its group and the footer, using the same lookups.
 */
#include "bda/BulkTable.h"

#include <array>

#include "Report.h"
#include "cma/MultiModel.h"
#include "cma/MultiModelTables.h"
#include "jobs/JobTools.h"
#include "message/CoreModel.h"
#include "modelsrv/ModelParameters.h"

namespace BDA
{

namespace bulk_table
{

constexpr const char* File = "BulkTable";
// Also reported when a voice block arrives under a header that does not admit it, so this text in
// a log does not always point to a footer.
constexpr const char* FooterMismatch =
    "error : this footer don't much header! [hi=%02x, mid=%02x, lo=%02x]\n";

bool typeIn(BulkBlockType type, BulkBlockType first, BulkBlockType last)
{
    return type >= first && type <= last;
}

// Packs the three bytes into one integer for the hash, one byte each: 0x40, 0x30, 0x00 becomes
// 0x403000. Distinct addresses therefore never share a key.
std::uint32_t addressKey(const Address& address)
{
    return static_cast<std::uint32_t>(address.getHi()) << 16 |
           static_cast<std::uint32_t>(address.getMid()) << 8 | address.getLo();
}

} // namespace bulk_table
using bulk_table::FooterMismatch;
using bulk_table::typeIn;

// --- blocks ---

BulkBlock::BulkBlock(unsigned char hi, unsigned char mid, unsigned char lo, BulkExecuter* executer,
                     BulkBlockType type, unsigned char index)
    : Address(hi, mid, lo), executer_(executer), type_(type), index_(index)
{
}

BulkBlock::~BulkBlock() = default;

// Executers are shared between blocks, as with the eight oscillator blocks bound to executer 10.
// The address, type and index must therefore be set again before each call, or the executer would
// work on the block that used it last.
std::uint32_t BulkBlock::setBulkDumpMessage(const unsigned char* data, std::uint32_t size)
{
    if (executer_ == nullptr)
    {
        Detail::report("BulkBlock", __LINE__, "BulkExecuter is NULL !!!\n");
        return BDA_ERROR_ALL;
    }
    executer_->set(*this, type_, index_);
    return executer_->setBulkDumpMessage(data, size);
}

std::uint32_t BulkBlock::getBulkDumpMessage(BulkMessageList& messages)
{
    if (executer_ == nullptr)
    {
        Detail::report("BulkBlock", __LINE__, "BulkExecuter is NULL !!!\n");
        return BDA_ERROR_ALL;
    }
    // Same rebinding as for a received dump, needed because another block may have used the
    // executer in between.
    executer_->set(*this, type_, index_);
    return executer_->getBulkDumpMessage(messages);
}

std::uint32_t BulkBlock::getBulkBlockSize() const
{
    return executer_ != nullptr ? executer_->getDataSize() : 0;
}

// Stands for a part whose voice is not transferred. It has no executer: received data is refused,
// while a request succeeds with no messages. Callers recognise it by DummyBlockType.
DummyBulkBlock::DummyBulkBlock() : BulkBlock(0, 0, 0, nullptr, BulkTable::DummyBlockType, 0) {}

DummyBulkBlock::~DummyBulkBlock() = default;

std::uint32_t DummyBulkBlock::setBulkDumpMessage(const unsigned char*, std::uint32_t)
{
    return BDA_ERROR_ALL;
}

std::uint32_t DummyBulkBlock::getBulkDumpMessage(BulkMessageList&)
{
    return BDA_SUCCESS_DO_NOTHING;
}

HeaderAddress::~HeaderAddress() = default;

void HeaderAddress::set(BulkBlockType type, unsigned char hi, unsigned char mid, unsigned char lo,
                        MixPartBankType bank)
{
    setAddress(hi, mid, lo);
    type_ = type;
    bank_ = bank;
}

// --- the table ---

// The table reads nothing of the model wrapper the assistant hands over with the creator and the tools.
BulkTable::BulkTable(BulkExecuterCreator* creator, [[maybe_unused]] MessageModelInterfaceWrapper* wrapper,
                     CMA::JobTools* tools)
    : tools_(tools), creator_(creator)
{
    clearCurrentHeader();
    initBulkBlockHolders();
    initBulkControlHolders();
    initFileDumpHolders();
    initFavoriteHolders();
    // Runs after all lists are filled, since a block added later would be in its list but not in
    // the hash. emplace keeps the first entry for a repeated address, which gives the same answer
    // as a search from the front of the list.
    for (std::size_t list = 0; list < ListSum; ++list)
    {
        for (BulkBlock* block : lists_[list])
            (void)index_[list].emplace(bulk_table::addressKey(*block), block);
    }
}

BulkTable::~BulkTable() = default;

// The table owns the block through owned_, while the list holds a plain pointer. That pointer
// stays valid when owned_ grows, because the blocks are allocated one by one. Without a creator
// the block is still added, but its executer is null and using it reports an error.
void BulkTable::add(ListId list, unsigned char hi, unsigned char mid, unsigned char lo, std::size_t executer,
                    BulkBlockType type, unsigned char index)
{
    BulkExecuter* bound = creator_ != nullptr ? creator_->getExecuter(executer) : nullptr;
    owned_.push_back(std::make_unique<BulkBlock>(hi, mid, lo, bound, type, index));
    lists_[list].push_back(owned_.back().get());
}

// The order of the add calls matters beyond lookup: a group request copies these lists from front
// to back, so it is also the order of the blocks in the answer.
void BulkTable::initBulkBlockHolders()
{
    // Normal voice: common blocks, then the element oscillator and filter blocks interleaved.
    for (unsigned char i = 0; i < 7; ++i)
        add(List_NormalVoice, 0x40, i, 0x00, 2u + i, 61u + i, 0);
    add(List_NormalVoice, 0x40, 0x30, 0x00, 9, 68, 0);
    for (unsigned char e = 0; e < 8; ++e)
    {
        // The mid byte is the element and is repeated as the index, because the eight blocks share
        // one executer and one type.
        add(List_NormalVoice, 0x41, e, 0x00, 10, 69, e);
        add(List_NormalVoice, 0x42, e, 0x00, 11, 70, e);
    }
    // Drum voice: common blocks, then one block per key.
    for (unsigned char i = 0; i < 6; ++i)
        add(List_DrumVoice, 0x46, i, 0x00, 12u + i, 72u + i, 0);
    add(List_DrumVoice, 0x46, 0x08, 0x00, 18, 78, 0);
    add(List_DrumVoice, 0x46, 0x30, 0x00, 19, 79, 0);
    // The bound is inclusive, which gives 73 keys, 0 to 0x48.
    for (unsigned char k = 0; k <= 0x48; ++k)
        add(List_DrumVoice, 0x47, k, 0x00, 20, 80, k);
    // Multi and performance share their layout: common blocks, parts, part arpeggios, the A/D part.
    struct Group
    {
        ListId list;
        unsigned char commonHi, partHi, arpHi, adHi;
        std::size_t firstExecuter;
        BulkBlockType firstType;
        unsigned char parts;
    };
    // Executers and types run in step from the first of each group: eight common blocks at offsets
    // 0 to 7, then parts at 8, arpeggios at 9 and the last block at 10. Performance part 2 at
    // 0x34, 0x02 thus gets executer 32 + 9 = 41, type 94 + 9 = 103 and index 2.
    static constexpr Group groups[] = {{List_Multi, 0x36, 0x37, 0x38, 0x39, 21, 82, 16},
                                       {List_Performance, 0x30, 0x31, 0x34, 0x35, 32, 94, 4}};
    // These mids have gaps, so offset and address differ: mid 0x10 is the sixth entry and takes
    // offset 5, which in the multi group means executer 26 and type 87.
    static constexpr unsigned char commonMids[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x10, 0x11, 0x30};
    for (const Group& g : groups)
    {
        for (unsigned char i = 0; i < 8; ++i)
            add(g.list, g.commonHi, commonMids[i], 0x00, g.firstExecuter + i, g.firstType + i, 0);
        for (unsigned char p = 0; p < g.parts; ++p)
            add(g.list, g.partHi, p, 0x00, g.firstExecuter + 8, g.firstType + 8, p);
        for (unsigned char p = 0; p < g.parts; ++p)
            add(g.list, g.arpHi, p, 0x00, g.firstExecuter + 9, g.firstType + 9, p);
        add(g.list, g.adHi, 0x40, 0x00, g.firstExecuter + 10, g.firstType + 10, 0);
    }
    // Master: common, four zones.
    add(List_Master, 0x33, 0x00, 0x00, 43, 106, 0);
    for (unsigned char z = 0; z < 4; ++z)
        add(List_Master, 0x32, z, 0x00, 44, 107, z);
    // Remote: common, twelve controllers.
    add(List_Remote, 0x01, 0x00, 0x00, 45, 109, 0);
    // The index counts from 0 while the mid starts at 0x10, so mid 0x1B has index 11.
    for (unsigned char c = 0x10; c <= 0x1B; ++c)
        add(List_Remote, 0x01, c, 0x00, 46, 110, static_cast<unsigned char>(c - 0x10));
    // System.
    add(List_System, 0x00, 0x00, 0x00, 47, 49, 0);
    add(List_System, 0x00, 0x40, 0x00, 48, 50, 0);
    add(List_System, 0x00, 0x03, 0x00, 49, 51, 0);
    add(List_System, 0x00, 0x04, 0x00, 50, 52, 0);
    add(List_System, 0x00, 0x20, 0x00, 51, 53, 0);
    add(List_System, 0x00, 0x21, 0x00, 52, 54, 0);
    add(List_System, 0x00, 0x05, 0x00, 56, 58, 0);
    for (unsigned char n = 0; n < 8; ++n)
    {
        add(List_System, 0x00, static_cast<unsigned char>(0x30 + n), 0x00, 53, 55, n);
        add(List_System, 0x00, static_cast<unsigned char>(0x50 + n), 0x00, 54, 56, n);
    }
    for (unsigned char n = 0; n < 3; ++n)
        add(List_System, 0x00, static_cast<unsigned char>(0x60 + n), 0x00, 55, 57, n);
    add(List_System, 0x00, 0x06, 0x00, 57, 59, 0);
    // Editor names.
    for (unsigned char l = 0; l < 0x40; ++l)
        add(List_EditorName, 0x70, 0x20, l, 58, 112, 0);
    for (unsigned char l = 0; l < 0x10; ++l)
        add(List_EditorName, 0x70, 0x10, l, 59, 113, 0);
    add(List_EditorName, 0x70, 0x30, 0x00, 60, 114, 0);
    // Screen capture.
    add(List_ScreenCapture, 0x51, 0x00, 0x00, 62, 116, 0);
}

// Adds headers at 0x0E and footers at 0x0F in pairs with equal mid and low bytes, which is what
// lets a footer be matched to its header. Footer types are the header type plus 18 for types 1 to
// 15, but types 16 and 17 serve for both, so the type alone does not tell those headers from their
// footers.
void BulkTable::initBulkControlHolders()
{
    // One row per group: the mid range, the lo count, header type, footer type, and whether the index is
    // the mid less the first mid.
    struct Row
    {
        unsigned char firstMid, lastMid;
        unsigned short loCount;
        BulkBlockType headerType, footerType;
        bool indexByMid;
    };
    static constexpr Row rows[] = {
        {0x00, 0x07, 128, 1, 19, true},  {0x09, 0x09, 128, 2, 20, false},  {0x0A, 0x0D, 128, 3, 21, true},
        {0x0F, 0x0F, 1, 4, 22, false},   {0x20, 0x20, 64, 5, 23, false},   {0x21, 0x21, 1, 7, 25, false},
        {0x28, 0x28, 32, 6, 24, false},  {0x2F, 0x2F, 1, 8, 26, false},    {0x30, 0x30, 16, 9, 27, false},
        {0x31, 0x31, 16, 10, 28, false}, {0x5F, 0x5F, 1, 11, 29, false},   {0x40, 0x43, 128, 12, 30, true},
        {0x4F, 0x4F, 1, 13, 31, false},  {0x70, 0x70, 128, 14, 32, false}, {0x7F, 0x7F, 1, 15, 33, false},
        {0x60, 0x60, 50, 16, 16, false}, {0x6F, 0x6F, 1, 17, 17, false},
    };
    for (const Row& row : rows)
    {
        for (unsigned int mid = row.firstMid; mid <= row.lastMid; ++mid)
        {
            // With the row 0x0A to 0x0D, mid 0x0B gives index 1. Rows that cover one mid use 0.
            const unsigned char index = row.indexByMid ? static_cast<unsigned char>(mid - row.firstMid) : 0;
            for (unsigned int lo = 0; lo < row.loCount; ++lo)
            {
                const auto m = static_cast<unsigned char>(mid);
                const auto l = static_cast<unsigned char>(lo);
                add(List_Header, 0x0E, m, l, BulkExecuterCreator::Header, row.headerType, index);
                add(List_Footer, 0x0F, m, l, BulkExecuterCreator::Footer, row.footerType, index);
            }
        }
    }
}

// All file dump blocks share executer 61, which works out the content from the type, the index and
// the low byte. Type 47 at 0x11 carries no content of its own: it is the store command for dumps
// received earlier.
void BulkTable::initFileDumpHolders()
{
    struct Row
    {
        unsigned char hi, firstMid, lastMid;
        unsigned short loCount;
        BulkBlockType type;
        bool indexByMid;
    };
    static constexpr Row rows[] = {
        {0x0C, 0x00, 0x07, 128, 37, true},  {0x0C, 0x09, 0x09, 128, 38, false},
        {0x0C, 0x0A, 0x0D, 128, 39, true},  {0x0C, 0x20, 0x20, 64, 40, false},
        {0x0C, 0x21, 0x21, 1, 42, false},   {0x0C, 0x28, 0x28, 32, 41, false},
        {0x0C, 0x31, 0x31, 16, 43, false},  {0x0C, 0x10, 0x1F, 128, 44, true},
        {0x0C, 0x50, 0x50, 128, 45, false}, {0x0C, 0x7F, 0x7F, 1, 46, false},
        {0x11, 0x00, 0x01, 1, 47, false},
    };
    for (const Row& row : rows)
    {
        for (unsigned int mid = row.firstMid; mid <= row.lastMid; ++mid)
        {
            const unsigned char index = row.indexByMid ? static_cast<unsigned char>(mid - row.firstMid) : 0;
            for (unsigned int lo = 0; lo < row.loCount; ++lo)
                add(List_FileDump, row.hi, static_cast<unsigned char>(mid), static_cast<unsigned char>(lo),
                    61, row.type, index);
        }
    }
}

// The index is the bank number that BulkExecuterFileDump passes to getVoiceContentNumber for the
// same mid. Mid 0x0B gets index 9 here, and there the file dump index 1 is added to 8 with the
// same result. Keep the two in step when banks change.
void BulkTable::initFavoriteHolders()
{
    for (unsigned char m = 0; m < 8; ++m)
        add(List_Favorite, 0x71, m, 0x00, 63u + m, 118, m);
    add(List_Favorite, 0x71, 0x09, 0x00, 75, 120, 14);
    for (unsigned char m = 0x0A; m <= 0x0D; ++m)
        add(List_Favorite, 0x71, m, 0x00, 61u + m, 119, static_cast<unsigned char>(m - 2));
    add(List_Favorite, 0x71, 0x20, 0x00, 76, 121, 12);
    add(List_Favorite, 0x71, 0x21, 0x00, 78, 123, 15);
    add(List_Favorite, 0x71, 0x28, 0x00, 77, 122, 13);
}

// Linear search for lists that have no hash, such as the one built for a request. The first match
// wins, and null means no match.
BulkBlock* BulkTable::getBulkBlockFromHolder(const BlockList& list, const Address& address)
{
    for (BulkBlock* block : list)
    {
        if (block->isSameAddress(address))
            return block;
    }
    return nullptr;
}

BulkBlock* BulkTable::findInList(ListId list, const Address& address) const
{
    const auto found = index_[list].find(bulk_table::addressKey(address));
    return found != index_[list].end() ? found->second : nullptr;
}

// Chooses the list by the high byte. Cases that test the open header return null when the group
// does not fit, so a stray data block is refused. System, file dump, screen capture, editor name
// and favorite blocks need no header. Looking up a header changes currentHeader_, so this is not a
// pure query and the order of calls counts.
BulkBlock* BulkTable::getBulkBlockForBulkDump(const Address& address)
{
    const BulkBlockType open = currentHeader_.getBulkBlockType();
    const unsigned char hi = address.getHi();
    switch (hi)
    {
    case 0x00:
        return findInList(List_System, address);
    case 0x01:
        // Looked up only under a remote header: a block at high byte 0x01 with header type 14 open
        // gives null, even though the address exists.
        return typeIn(open, 16, 17) ? findInList(List_Remote, address) : nullptr;
    case 0x0C:
    case 0x11:
        return findInList(List_FileDump, address);
    case 0x0E:
        return findBulkDumpHeader(address);
    case 0x0F:
        return findBulkDumpFooter(address);
    case 0x30:
    case 0x31:
    case 0x34:
    case 0x35:
        return typeIn(open, 12, 13) ? findInList(List_Performance, address) : nullptr;
    case 0x32:
    case 0x33:
        return typeIn(open, 14, 15) ? findInList(List_Master, address) : nullptr;
    case 0x36:
    case 0x37:
    case 0x38:
    case 0x39:
        return open == 11 ? findInList(List_Multi, address) : nullptr;
    case 0x40:
    case 0x41:
    case 0x42:
        return findBulkDumpNVce(address);
    case 0x46:
    case 0x47:
        return findBulkDumpDVce(address);
    case 0x51:
        return findInList(List_ScreenCapture, address);
    case 0x70:
        return findInList(List_EditorName, address);
    case 0x71:
        return findInList(List_Favorite, address);
    default:
        return nullptr;
    }
}

// Opens a group. The new header replaces the previous one whether or not that group got its
// footer, and an address not in the list leaves the open header as it was.
BulkBlock* BulkTable::findBulkDumpHeader(const Address& address)
{
    BulkBlock* block = findInList(List_Header, address);
    if (block == nullptr)
        return nullptr;
    if (block->getBulkBlockType() == 9)
    {
        // Type 9 covers one part, whose live voice bank decides between normal and drum blocks.
        // The bank is kept with the header so that later blocks and the footer are checked against
        // it.
        const MixPartBankType bank = getMixPartBankType(address.getLo());
        // Returns before currentHeader_ is set, so no group is opened for such a part and the
        // previous header stays.
        if (bank == MixPartBank_NotTransferred)
            return &dummy_;
        currentHeader_.set(9, address.getHi(), address.getMid(), address.getLo(), bank);
        return block;
    }
    currentHeader_.set(block->getBulkBlockType(), address.getHi(), address.getMid(), address.getLo(),
                       MixPartBank_None);
    return block;
}

// Accepts a footer only if it closes the open header, and leaves currentHeader_ unchanged.
BulkBlock* BulkTable::findBulkDumpFooter(const Address& address)
{
    BulkBlock* block = findInList(List_Footer, address);
    if (block == nullptr)
        return nullptr;
    // The bank is read again from the live part. If the part has moved to another bank type since
    // its header, the footer is refused and the group is not stored.
    if (block->getBulkBlockType() == 27 &&
        getMixPartBankType(address.getLo()) != currentHeader_.getMixPartBankType())
    {
        Detail::report(bulk_table::File, __LINE__, FooterMismatch, address.getHi(), address.getMid(),
                       address.getLo());
        block = nullptr;
    }
    // A header at 0x0E, 0x0A, 0x05 is closed by 0x0F, 0x0A, 0x05 and by no other footer. After a
    // bank mismatch block is already null, so this return refuses the footer too.
    if (address.getHi() == 0x0F && currentHeader_.isSameAddressMidLo(address.getMid(), address.getLo()))
        return block;
    Detail::report(bulk_table::File, __LINE__, FooterMismatch, address.getHi(), address.getMid(),
                   address.getLo());
    return nullptr;
}

// Admits normal voice blocks under header types 1 to 4 and 10. Under type 9 the bank recorded by
// the header decides, so drum and unknown banks are refused.
BulkBlock* BulkTable::findBulkDumpNVce(const Address& address)
{
    BulkBlock* block = findInList(List_NormalVoice, address);
    if (block == nullptr)
        return nullptr;
    const BulkBlockType open = currentHeader_.getBulkBlockType();
    if (typeIn(open, 1, 4) || open == 10)
        return block;
    if (open == 9)
    {
        const MixPartBankType bank = currentHeader_.getMixPartBankType();
        if (bank == MixPartBank_Normal || bank == MixPartBank_Mixing || bank == MixPartBank_NotTransferred)
            return block;
    }
    Detail::report(bulk_table::File, __LINE__, FooterMismatch, address.getHi(), address.getMid(),
                   address.getLo());
    return nullptr;
}

// The drum counterpart of findBulkDumpNVce: header types 5 to 8, or type 9 with a drum bank
// recorded.
BulkBlock* BulkTable::findBulkDumpDVce(const Address& address)
{
    BulkBlock* block = findInList(List_DrumVoice, address);
    if (block == nullptr)
        return nullptr;
    const BulkBlockType open = currentHeader_.getBulkBlockType();
    if (typeIn(open, 5, 8) || (open == 9 && currentHeader_.getMixPartBankType() == MixPartBank_Drum))
        return block;
    Detail::report(bulk_table::File, __LINE__, FooterMismatch, address.getHi(), address.getMid(),
                   address.getLo());
    return nullptr;
}

// Classifies a part by comparing the bank select bytes of its live voice with the known banks. A
// part above 15, a missing model and an unlisted bank all give MixPartBank_None, which then admits
// no voice blocks.
MixPartBankType BulkTable::getMixPartBankType(unsigned short part)
{
    if (part > 15 || tools_ == nullptr || tools_->getCoreModel() == nullptr)
        return MixPartBank_None;
    CMA::MultiParameterModel* multi = tools_->getCoreModel()->multi();
    CMA::MultiParameterModel::PartNode* node = multi != nullptr ? multi->part(part) : nullptr;
    if (node == nullptr)
        return MixPartBank_None;
    unsigned char msb = 0;
    unsigned char lsb = 0;
    // The element has to be set before each get, and the part's node is left at element 1
    // afterwards. The results are ignored, so a byte that get does not fill counts as 0.
    node->voice.currentElement = 0;
    (void)node->voice.get(msb, 0, false);
    node->voice.currentElement = 1;
    (void)node->voice.get(lsb, 1, false);

    struct Entry
    {
        unsigned char msb, lsb;
        MixPartBankType bank;
    };
    // Built once from the voice bank table, in search order.
    static const std::array<Entry, 18> banks = []
    {
        std::array<Entry, 18> table{};
        std::size_t n = 0;
        // The array size has to equal the rows written here: 12 + 1 + 1 + 2 + 1 + 1 = 18. A row
        // added below needs a larger array.
        for (std::size_t i = 0; i < 12; ++i)
            table[n++] = {CMA::voiceBankSelTable[i].msb, CMA::voiceBankSelTable[i].lsb, MixPartBank_Normal};
        table[n++] = {CMA::voiceBankSelTable[14].msb, CMA::voiceBankSelTable[14].lsb, MixPartBank_Normal};
        table[n++] = {CMA::voiceBankSelTable[15].msb, CMA::voiceBankSelTable[15].lsb, MixPartBank_Drum};
        table[n++] = {CMA::voiceBankSelTable[12].msb, CMA::voiceBankSelTable[12].lsb, MixPartBank_Drum};
        table[n++] = {CMA::voiceBankSelTable[13].msb, CMA::voiceBankSelTable[13].lsb, MixPartBank_Drum};
        table[n++] = {0x3F, 0x32, MixPartBank_NotTransferred};
        table[n++] = {CMA::voiceBankSelTable[16].msb, CMA::voiceBankSelTable[16].lsb, MixPartBank_Mixing};
        return table;
    }();
    // Both bytes must match, and the first match decides if a pair occurs twice.
    for (const Entry& entry : banks)
    {
        if (entry.msb == msb && entry.lsb == lsb)
            return entry.bank;
    }
    return MixPartBank_None;
}

// Fills out with the blocks that answer a request, in sending order. It returns 0 on success and
// -1 on an error. An empty list with 0 is valid and means there is nothing to send.
int BulkTable::getBulkBlockHolderForBulkReq(const Address& address, BlockList& out)
{
    out.clear();
    // For a header address this also makes it the open header, which the footer lookup further
    // down relies on. A request therefore replaces the header of a dump still in progress.
    BulkBlock* block = getBulkBlockForBulkDump(address);
    if (block == nullptr)
    {
        Detail::report(bulk_table::File, __LINE__, "error : not found bulk block ! [ %02x %02x %02x ]\n",
                       address.getHi(), address.getMid(), address.getLo());
        return -1;
    }
    const BulkBlockType type = block->getBulkBlockType();
    if (type == DummyBlockType)
        return 0;
    // The high byte is tested as well because types 16 and 17 are also used by footers. Without
    // it, a request for a remote footer would be expanded into a whole group.
    if (typeIn(type, 1, 17) && address.getHi() == 0x0E)
    {
        out.push_back(block);
        const BlockList* group = nullptr;
        if (typeIn(type, 1, 4) || type == 10)
            group = &lists_[List_NormalVoice];
        else if (typeIn(type, 5, 8))
            group = &lists_[List_DrumVoice];
        else if (type == 9)
        {
            switch (currentHeader_.getMixPartBankType())
            {
            case MixPartBank_Normal:
            case MixPartBank_Mixing:
                group = &lists_[List_NormalVoice];
                break;
            case MixPartBank_Drum:
                group = &lists_[List_DrumVoice];
                break;
            case MixPartBank_NotTransferred:
                out.clear();
                break;
            default:
                Detail::report(bulk_table::File, __LINE__, "error : invalid bank Type ! [ bank = %d ] \n",
                               static_cast<int>(currentHeader_.getMixPartBankType()));
                out.clear();
                return -1;
            }
        }
        else if (type == 11)
            group = &lists_[List_Multi];
        else if (typeIn(type, 12, 13))
            group = &lists_[List_Performance];
        else if (typeIn(type, 14, 15))
            group = &lists_[List_Master];
        else
            group = &lists_[List_Remote];
        // Copies pointers only; the blocks stay owned by the table.
        if (group != nullptr)
            out.insert(out.end(), group->begin(), group->end());
        // Found through the normal footer check, so for type 9 the part's bank is compared once
        // more. On failure the whole list is cleared, and no group is sent without its end.
        BulkBlock* footer = getBulkBlockForBulkDump(Address(0x0F, address.getMid(), address.getLo()));
        if (footer == nullptr)
        {
            Detail::report(bulk_table::File, __LINE__, "error : not found footer bulk block !\n");
            out.clear();
            return -1;
        }
        out.push_back(footer);
        return 0;
    }
    // Types that stand alone and are answered with a single block. Blocks inside a group, such as
    // type 69, end in the error below even when their header is open: they are sent only as part
    // of the group.
    if (typeIn(type, 37, 47) || typeIn(type, 49, 59) || type == 112 || type == 113 || type == 114 ||
        type == 116 || typeIn(type, 118, 123))
    {
        out.push_back(block);
        return 0;
    }
    Detail::report(bulk_table::File, __LINE__, "error : invalid bulk req address ! [ blockType = %d ]\n",
                   static_cast<int>(type));
    return -1;
}

} // namespace BDA
