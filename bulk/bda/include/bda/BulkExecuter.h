#pragma once
// Bulk executors: one object per kind of bulk block, converting the block's data bytes to and from the
// parameter models, and the creator that builds and owns all of them.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "bda/BulkTypes.h"
#include "bda/bda_export.h"

namespace CMA
{
class JobReceiver;
class JobTools;
class TemporaryCoreModel;
} // namespace CMA

namespace ContSrv
{
class Work;
}

namespace EvtSrv
{
class EventPortManager;
}

namespace ModelSrv
{
template <class T> class ModelParameters;
template <unsigned int N> class ModelLeafString;
} // namespace ModelSrv

namespace BDA
{

using BulkMessage = std::vector<unsigned char>;
using BulkMessageList = std::vector<BulkMessage>;
using JobReceiverList = std::vector<CMA::JobReceiver*>;

// State every executor of one creator sees: the header of a dump or request writes it, the model executors
// read it. Server model true: the live core model is read and written (edit buffers); false: the temporary
// one.
struct BulkSharedState
{
    unsigned char voicePartNum = 0;
    bool serverModel = false;
};

// What every executor is built with; the creator hands the same context to all of them.
struct BulkExecuterContext
{
    JobReceiverList* jobReceivers = nullptr;
    CMA::JobTools* tools = nullptr;
    BulkSharedState* shared = nullptr;
    CMA::TemporaryCoreModel* temporary = nullptr;
};

// BulkExecuter: the base of every executor. One executor serves all blocks of its kind; before each use the
// block being processed loads its address, type and index with `set`. The base converts nothing: its
// execBulkBlock answers BDA_ERROR_ALL, so a block whose kind has no executor of its own is refused.
// Outgoing dumps are built the standard way (getBulkDumpMessage → one message: head, count, address, data,
// checksum, F7). Threads: only the thread that calls the bulk dump assistant; no lock.
class KRVBDA_EXPORT BulkExecuter
{
public:
    BulkExecuter(const BulkExecuterContext& context, std::uint32_t dataSize);
    virtual ~BulkExecuter();
    BulkExecuter(const BulkExecuter&) = delete;
    BulkExecuter& operator=(const BulkExecuter&) = delete;

    virtual void set(const Address& address, BulkBlockType type, unsigned char index);
    // Empties the list, puts one empty message in it and builds that message.
    virtual std::uint32_t getBulkDumpMessage(BulkMessageList& messages);
    virtual std::uint32_t getBulkDumpMessageImplement(BulkMessage& message);
    virtual std::uint32_t setBulkDumpMessage(const unsigned char* data, std::uint32_t size);
    virtual unsigned char getIndex() const { return index_; }
    virtual BulkBlockType getBulkBlockType() const { return type_; }
    virtual std::uint32_t getDataSize() const { return dataSize_; }
    virtual bool isServerModel() const;
    virtual void setServerModel(bool on);
    virtual unsigned char getVoicePartNum() const;
    virtual void setVoicePartNum(unsigned char part);
    virtual std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction);
    // Shared layouts of the concrete executors: an effect block (35 bytes over the 16-bit effect array), an
    // A/D part (8 bytes), a master EQ (20 bytes).
    virtual std::uint32_t execBulkBlockFx(ModelSrv::ModelParameters<unsigned short>& leaves,
                                          unsigned char* data, bool direction);
    virtual std::uint32_t execBulkBlockPartAd(ModelSrv::ModelParameters<unsigned char>& leaves,
                                              unsigned char* data, bool direction);
    virtual std::uint32_t execBulkBlockCommonMeq(ModelSrv::ModelParameters<unsigned char>& leaves,
                                                 unsigned char* data, bool direction);
    // Appends F0 43 0n 7F 0D; with the device number off only F0 43, and BDA_ERROR_ALL.
    virtual std::uint32_t setBulkDumpStatus(BulkMessage& message);

    // A name of at most N - 1 characters in N - 1 block bytes, zero-padded; a received name ends at its first
    // zero byte. Built for N = 9, 10, 13, 14, 16 and 21.
    template <unsigned int N>
    std::uint32_t execParam(ModelSrv::ModelLeafString<N>& leaf, unsigned char* data, bool direction);
    // Two 4-bit values in one byte: the low nibble is leaf `lowLeaf` of `low`, the high one `highLeaf` of
    // `high`.
    std::uint32_t execParam(ModelSrv::ModelParameters<unsigned char>& low, unsigned short lowLeaf,
                            ModelSrv::ModelParameters<unsigned char>& high, unsigned short highLeaf,
                            unsigned char* data, bool direction);

    const Address& getAddress() const { return address_; }
    CMA::JobTools* getJobTools() const { return tools_; }
    CMA::TemporaryCoreModel* getTemporaryModel() const { return temporary_; }
    JobReceiverList* getJobReceivers() const { return jobReceivers_; }

protected:
    // Appends count, address, data, checksum and F7 to a message whose head is written.
    void appendBody(BulkMessage& message, const unsigned char* data, std::uint32_t size) const;

private:
    JobReceiverList* jobReceivers_;
    CMA::JobTools* tools_;
    BulkBlockType type_ = 0;
    unsigned char index_ = 0;
    Address address_;
    std::uint32_t dataSize_;
    BulkSharedState* shared_;
    CMA::TemporaryCoreModel* temporary_;
};

// The header of a voice, multi, performance, master or remote group (0E mm ll): received, it prepares the
// temporary model; requested, it loads the stored memory (or points the executors at the live edit buffer).
class KRVBDA_EXPORT BulkExecuterHeader : public BulkExecuter
{
public:
    explicit BulkExecuterHeader(const BulkExecuterContext& context);
    ~BulkExecuterHeader() override;
    std::uint32_t getBulkDumpMessageImplement(BulkMessage& message) override;
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
    virtual unsigned char getAddressLo() const { return getAddress().getLo(); }

private:
    std::uint32_t prepareReceived();
};

// The footer of a group (0F mm ll): received, it stores or reflects the temporary model.
class KRVBDA_EXPORT BulkExecuterFooter : public BulkExecuter
{
public:
    explicit BulkExecuterFooter(const BulkExecuterContext& context);
    ~BulkExecuterFooter() override;
    std::uint32_t getBulkDumpMessageImplement(BulkMessage& message) override;
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;
};

// BulkExecuterCreator: builds the 79 executors once and owns them, with the state they share. Slots 0 and 1
// hold the header and footer; each data slot holds the executor of its block kind, or the base executor
// (with the kind's data size) where the kind has none. A slot factory, when given, is asked first for every
// slot and may answer an executor of its own (null: the creator's own).
class KRVBDA_EXPORT BulkExecuterCreator
{
public:
    static constexpr std::size_t ExecuterSum = 79;
    static constexpr std::size_t Header = 0;
    static constexpr std::size_t Footer = 1;

    using SlotFactory =
        std::function<std::unique_ptr<BulkExecuter>(std::size_t slot, const BulkExecuterContext& context)>;

    BulkExecuterCreator(EvtSrv::EventPortManager* manager, JobReceiverList* jobReceivers,
                        CMA::JobTools* tools, CMA::TemporaryCoreModel* temporary, ContSrv::Work* work,
                        SlotFactory factory = {});
    virtual ~BulkExecuterCreator();
    BulkExecuterCreator(const BulkExecuterCreator&) = delete;
    BulkExecuterCreator& operator=(const BulkExecuterCreator&) = delete;

    // Null past the last slot.
    BulkExecuter* getExecuter(std::size_t slot) const
    {
        return slot < ExecuterSum ? executers_[slot].get() : nullptr;
    }
    BulkSharedState& sharedState() { return shared_; }
    // The data size of a slot's block kind (0 for header, footer and the file dump).
    static std::uint32_t slotDataSize(std::size_t slot);

private:
    std::array<std::unique_ptr<BulkExecuter>, ExecuterSum> executers_;
    BulkSharedState shared_;
};

} // namespace BDA
