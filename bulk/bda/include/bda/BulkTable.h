#pragma once
// The bulk table: one block per bulk address the engine answers to, each bound to the executor of its kind,
// and the header of the bulk sequence being received, which decides what blocks and footer are accepted.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "bda/BulkExecuter.h"
#include "bda/BulkTypes.h"
#include "bda/bda_export.h"

namespace CMA
{
class JobTools;
}

namespace BDA
{

class MessageModelInterfaceWrapper;

// One bulk address with its executor (not owned), block type and index.
class KRVBDA_EXPORT BulkBlock : public Address
{
public:
    BulkBlock(unsigned char hi, unsigned char mid, unsigned char lo, BulkExecuter* executer,
              BulkBlockType type, unsigned char index);
    ~BulkBlock() override;

    // Loads this block into its executor and hands it the received data bytes.
    virtual std::uint32_t setBulkDumpMessage(const unsigned char* data, std::uint32_t size);
    // Loads this block into its executor and has it build the outgoing messages.
    virtual std::uint32_t getBulkDumpMessage(BulkMessageList& messages);
    virtual BulkBlockType getBulkBlockType() const { return type_; }
    virtual unsigned char getBulkBlockTypeIndex() const { return index_; }
    virtual std::uint32_t getBulkBlockSize() const;

    BulkExecuter* getExecuter() const { return executer_; }

private:
    BulkExecuter* executer_;
    BulkBlockType type_;
    unsigned char index_;
};

// The placeholder answered for a multi part whose voice the engine does not transfer: a dump to it fails, a
// request for it has nothing to send.
class KRVBDA_EXPORT DummyBulkBlock : public BulkBlock
{
public:
    DummyBulkBlock();
    ~DummyBulkBlock() override;
    std::uint32_t setBulkDumpMessage(const unsigned char* data, std::uint32_t size) override;
    std::uint32_t getBulkDumpMessage(BulkMessageList& messages) override;
};

// The header of the open bulk sequence: its address, block type and, for a multi-part voice, the bank type of
// that part's voice.
class KRVBDA_EXPORT HeaderAddress : public Address
{
public:
    HeaderAddress() = default;
    ~HeaderAddress() override;
    virtual void set(BulkBlockType type, unsigned char hi, unsigned char mid, unsigned char lo,
                     MixPartBankType bank);
    virtual MixPartBankType getMixPartBankType() const { return bank_; }
    BulkBlockType getBulkBlockType() const { return type_; }

private:
    BulkBlockType type_ = 0;
    MixPartBankType bank_ = MixPartBank_None;
};

// BulkTable: built once from the executor creator; owns its blocks, never the executors. Lookups answer null
// (request lists −1) with a report. Threads: the thread that calls the bulk dump assistant; no lock.
class KRVBDA_EXPORT BulkTable
{
public:
    using BlockList = std::vector<BulkBlock*>;

    // The placeholder block's type.
    static constexpr BulkBlockType DummyBlockType = 125;

    BulkTable(BulkExecuterCreator* creator, MessageModelInterfaceWrapper* wrapper, CMA::JobTools* tools);
    virtual ~BulkTable();
    BulkTable(const BulkTable&) = delete;
    BulkTable& operator=(const BulkTable&) = delete;

    // The block a received dump (or a request, or a footer) with this address goes to; a header address opens
    // the sequence.
    BulkBlock* getBulkBlockForBulkDump(const Address& address);
    BulkBlock* findBulkDumpHeader(const Address& address);
    BulkBlock* findBulkDumpFooter(const Address& address);
    BulkBlock* findBulkDumpNVce(const Address& address);
    BulkBlock* findBulkDumpDVce(const Address& address);
    static BulkBlock* getBulkBlockFromHolder(const BlockList& list, const Address& address);
    // Bank type of the live multi's part (0 for parts above 15 or a bank not in the table).
    MixPartBankType getMixPartBankType(unsigned short part);
    // 0 with the blocks that answer a request for the address, in sending order; −1 when nothing may be sent.
    int getBulkBlockHolderForBulkReq(const Address& address, BlockList& out);

    // Clears the open sequence.
    void clearCurrentHeader() { currentHeader_.set(0, 0, 0, 0, MixPartBank_None); }
    const HeaderAddress& getCurrentHeader() const { return currentHeader_; }

    // The lists in the table's order.
    enum ListId : std::size_t
    {
        List_Header,
        List_Footer,
        List_NormalVoice,
        List_DrumVoice,
        List_Multi,
        List_Performance,
        List_Master,
        List_Remote,
        List_System,
        List_EditorName,
        List_FileDump,
        List_ScreenCapture,
        List_Favorite,
        ListSum
    };
    const BlockList& getList(ListId id) const { return lists_[id]; }
    BulkBlock* getDummyBlock() { return &dummy_; }

private:
    void add(ListId list, unsigned char hi, unsigned char mid, unsigned char lo, std::size_t executer,
             BulkBlockType type, unsigned char index);
    void initBulkBlockHolders();
    void initBulkControlHolders();
    void initFileDumpHolders();
    void initFavoriteHolders();
    // The first block of a list with this address, as getBulkBlockFromHolder finds it, through the list's
    // index.
    BulkBlock* findInList(ListId list, const Address& address) const;

    CMA::JobTools* tools_;
    HeaderAddress currentHeader_;
    BlockList lists_[ListSum];
    // By list, the first block of each address (hi << 16 | mid << 8 | lo). The lists and the addresses of
    // their blocks are fixed once the constructor has built them.
    std::unordered_map<std::uint32_t, BulkBlock*> index_[ListSum];
    DummyBulkBlock dummy_;
    BulkExecuterCreator* creator_;
    std::vector<std::unique_ptr<BulkBlock>> owned_;
};

} // namespace BDA
