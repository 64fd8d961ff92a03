/*
 * Carries one bulk block between a model's leaves and the bytes of a message, and builds the full
 * set of executors, one for each slot. On the way out getBulkDumpMessage has execBulkBlock fill a
 * zeroed buffer, then setBulkDumpStatus writes the start of the message and appendBody the rest.
 * On the way in setBulkDumpMessage hands the received bytes to the same execBulkBlock with the
 * direction turned, so one routine can describe a layout for both ways. The executors of one
 * creator share a state object with the server model flag and the voice part, so a value set
 * through one is seen by the others.
 */
#include "bda/BulkExecuter.h"

#include <cstring>

#include "BlockExecuters.h"
#include "Report.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelParameters.h"

namespace BDA
{

namespace bulk_executer
{

// One carried value: leaf `leaf` of the array to or from byte `byte` of the block.
template <class T>
void carry(ModelSrv::ModelParameters<T>& leaves, unsigned short leaf, unsigned char* byte, bool direction)
{
    // The leaf is passed to set and get as well; the current one is kept in step for the array's
    // range queries that take no index.
    leaves.currentElement = leaf;
    if (direction == IS_BULK_DUMP)
    {
        (void)leaves.set(static_cast<T>(*byte), leaf, true);
        return;
    }
    // Only the low 8 bits of a 16-bit leaf fit the byte.
    T value = 0;
    (void)leaves.get(value, leaf, false);
    *byte = static_cast<unsigned char>(value);
}

} // namespace bulk_executer
using bulk_executer::carry;

BulkExecuter::BulkExecuter(const BulkExecuterContext& context, std::uint32_t dataSize)
    : jobReceivers_(context.jobReceivers), tools_(context.tools), dataSize_(dataSize),
      shared_(context.shared), temporary_(context.temporary)
{
}

BulkExecuter::~BulkExecuter() = default;

// Must come before getBulkDumpMessage, because the address kept here is written into the outgoing
// message.
void BulkExecuter::set(const Address& address, BulkBlockType type, unsigned char index)
{
    address_.setAddress(address);
    type_ = type;
    index_ = index;
}

// Produces a list of exactly one message. The entry is there even after a failure, so a caller
// must go by the result and not by the size of the list.
std::uint32_t BulkExecuter::getBulkDumpMessage(BulkMessageList& messages)
{
    messages.clear();
    messages.emplace_back();
    return getBulkDumpMessageImplement(messages.front());
}

std::uint32_t BulkExecuter::getBulkDumpMessageImplement(BulkMessage& message)
{
    message.clear();
    message.reserve(BULK_DUMP_LENGTH_MIN + dataSize_);
    // Zeroed so that reserved bytes, which no layout writes, go out as 0, and so that flags or-ed
    // into a shared byte start from cleared bits.
    std::vector<unsigned char> data(dataSize_, 0);
    const std::uint32_t result = execBulkBlock(data.data(), dataSize_, IS_BULK_REQ) | BDA_SUCCESS;
    if (isBulkError(result))
    {
        Detail::report("BulkExecuter", __LINE__, "Bulk create Error !!!\n");
        return result;
    }
    // The start is written only after the data could be read, so a block that fails to read leaves
    // the message empty.
    const std::uint32_t status = setBulkDumpStatus(message);
    if (isBulkError(status))
        return status;
    appendBody(message, data.data(), dataSize_);
    return BDA_SUCCESS;
}

// Expects the five bytes of setBulkDumpStatus to be in the message already. The size travels as
// two groups of seven bits, so 448 = 3 * 128 + 64 goes out as 03 40; 16383 is the largest size the
// two bytes can hold.
void BulkExecuter::appendBody(BulkMessage& message, const unsigned char* data, std::uint32_t size) const
{
    message.push_back(static_cast<unsigned char>((size >> 7) & 0x7F));
    message.push_back(static_cast<unsigned char>(size & 0x7F));
    message.push_back(address_.getHi());
    message.push_back(address_.getMid());
    message.push_back(address_.getLo());
    message.insert(message.end(), data, data + size);
    const std::uint32_t total = static_cast<std::uint32_t>(message.size()) + 2;
    // The checksum is taken over the message as it will be: room for the checksum and F7 is counted.
    message.push_back(0);
    message.push_back(0xF7);
    // Replaces the placeholder. With 8 data bytes the message has 5 + 5 + 8 = 18 bytes before it,
    // total is 20, the checksum lands at index 18 and F7 stands at 19.
    message[total - 2] = Utility::calcCheckSum(message.data(), total);
}

std::uint32_t BulkExecuter::setBulkDumpMessage(const unsigned char* data, std::uint32_t size)
{
    // The conversions take the bytes in place; a received block is never written back into.
    return execBulkBlock(const_cast<unsigned char*>(data), size, IS_BULK_DUMP);
}

// Without a shared state the readers answer false and 0, and the setters below have no effect.
bool BulkExecuter::isServerModel() const
{
    return shared_ != nullptr && shared_->serverModel;
}

void BulkExecuter::setServerModel(bool on)
{
    if (shared_ != nullptr)
        shared_->serverModel = on;
}

unsigned char BulkExecuter::getVoicePartNum() const
{
    return shared_ != nullptr ? shared_->voicePartNum : 0;
}

void BulkExecuter::setVoicePartNum(unsigned char part)
{
    if (shared_ != nullptr)
        shared_->voicePartNum = part;
}

// The default refuses both directions, so a plain BulkExecuter can fill a slot without ever
// touching a model or the data.
std::uint32_t BulkExecuter::execBulkBlock(unsigned char*, std::uint32_t, bool)
{
    return BDA_ERROR_ALL;
}

// Reaches 35 bytes: leaves 0, 1 and 4 take one byte each, then leaves 5 to 20 take two bytes each,
// from byte 3 to byte 34. Leaves 2 and 3 are not carried. There is no length check here, so the
// caller must make sure of the size first.
std::uint32_t BulkExecuter::execBulkBlockFx(ModelSrv::ModelParameters<unsigned short>& leaves,
                                            unsigned char* data, bool direction)
{
    carry(leaves, 0, &data[0], direction);
    carry(leaves, 1, &data[1], direction);
    carry(leaves, 4, &data[2], direction);
    for (unsigned short k = 0; k < 16; ++k)
    {
        const unsigned short leaf = static_cast<unsigned short>(5 + k);
        unsigned char* high = &data[3 + 2 * k];
        unsigned char* low = &data[4 + 2 * k];
        leaves.currentElement = leaf;
        if (direction == IS_BULK_DUMP)
        {
            // Seven bits from each byte, high first: 02 2C gives 2 * 128 + 44 = 300, and the
            // request branch splits 300 into the same two bytes.
            const unsigned short value = static_cast<unsigned short>((*high & 0x7F) * 128 + (*low & 0x7F));
            (void)leaves.set(value, leaf, true);
        }
        else
        {
            unsigned short value = 0;
            (void)leaves.get(value, leaf, false);
            *high = static_cast<unsigned char>((value >> 7) & 0x7F);
            *low = static_cast<unsigned char>(value & 0x7F);
        }
    }
    return BDA_SUCCESS;
}

// Reaches 8 bytes. Byte 5 carries nothing, so leaves 5 and 6 stand one place later, at bytes 6 and
// 7.
std::uint32_t BulkExecuter::execBulkBlockPartAd(ModelSrv::ModelParameters<unsigned char>& leaves,
                                                unsigned char* data, bool direction)
{
    for (unsigned short leaf = 0; leaf < 5; ++leaf)
        carry(leaves, leaf, &data[leaf], direction);
    carry(leaves, 5, &data[6], direction);
    carry(leaves, 6, &data[7], direction);
    return BDA_SUCCESS;
}

// Walks a table of runs over 20 bytes. Byte 7 is passed over together with leaf 7, so bytes 8 to
// 10 still match their leaf numbers. Bytes 11 and 15 have no leaf of their own, so the leaves fall
// one behind after each: byte 12 is leaf 11 and byte 16 is leaf 14.
std::uint32_t BulkExecuter::execBulkBlockCommonMeq(ModelSrv::ModelParameters<unsigned char>& leaves,
                                                   unsigned char* data, bool direction)
{
    // Bytes 7, 11 and 15 and leaf 7 are not carried.
    static constexpr struct
    {
        unsigned short firstByte;
        unsigned short firstLeaf;
        unsigned short count;
    } runs[] = {{0, 0, 7}, {8, 8, 3}, {12, 11, 3}, {16, 14, 4}};
    for (const auto& run : runs)
    {
        for (unsigned short i = 0; i < run.count; ++i)
            carry(leaves, static_cast<unsigned short>(run.firstLeaf + i), &data[run.firstByte + i],
                  direction);
    }
    return BDA_SUCCESS;
}

std::uint32_t BulkExecuter::setBulkDumpStatus(BulkMessage& message)
{
    message.push_back(0xF0);
    message.push_back(0x43);
    unsigned char device = 0;
    // The return value tells whether the number is off, while the byte to send comes through the
    // pointer. On this error the message already holds F0 43 and must not be sent.
    if (tools_ == nullptr || Utility::getDeviceNumber(*tools_, &device) == DeviceNumber_Off)
        return BDA_ERROR_ALL;
    message.push_back(device);
    message.push_back(0x7F);
    message.push_back(0x0D);
    return BDA_SUCCESS;
}

// Moves a text leaf to or from a field of N - 1 bytes. The field has no room for a closing zero,
// so a text that fills it ends at the field's edge; with N = 9 that is 8 characters.
template <unsigned int N>
std::uint32_t BulkExecuter::execParam(ModelSrv::ModelLeafString<N>& leaf, unsigned char* data, bool direction)
{
    char text[N] = {};
    if (direction == IS_BULK_DUMP)
    {
        // The field's bytes up to its first zero; the rest of the text stays zero.
        const char* field = reinterpret_cast<const char*>(data);
        // At most N - 1 bytes are copied, so the last char of the zeroed text always remains as
        // its terminator.
        std::memcpy(text, field, ::strnlen(field, N - 1));
        (void)leaf.setToServer(text, ModelSrv::ModelPartIndex_All, leaf.getRoot(), true);
        return BDA_SUCCESS;
    }
    if (direction == IS_BULK_REQ)
    {
        (void)leaf.getFromServer(text, ModelSrv::ModelPartIndex_All, leaf.getRoot(), false);
        // Whatever stands after the text's end travels as zero bytes.
        const std::size_t length = strnlen(text, N);
        std::memset(text + length, 0, N - length);
        std::memcpy(data, text, N - 1);
    }
    return BDA_SUCCESS;
}

// The template's body is in this source file, so each text length used elsewhere needs its
// instance here; a new length needs a new line.
template KRVBDA_EXPORT std::uint32_t BulkExecuter::execParam<9>(ModelSrv::ModelLeafString<9>&, unsigned char*,
                                                                bool);
template KRVBDA_EXPORT std::uint32_t BulkExecuter::execParam<10>(ModelSrv::ModelLeafString<10>&,
                                                                 unsigned char*, bool);
template KRVBDA_EXPORT std::uint32_t BulkExecuter::execParam<13>(ModelSrv::ModelLeafString<13>&,
                                                                 unsigned char*, bool);
template KRVBDA_EXPORT std::uint32_t BulkExecuter::execParam<14>(ModelSrv::ModelLeafString<14>&,
                                                                 unsigned char*, bool);
template KRVBDA_EXPORT std::uint32_t BulkExecuter::execParam<16>(ModelSrv::ModelLeafString<16>&,
                                                                 unsigned char*, bool);
template KRVBDA_EXPORT std::uint32_t BulkExecuter::execParam<21>(ModelSrv::ModelLeafString<21>&,
                                                                 unsigned char*, bool);

// Two leaves share one byte, the first in the low four bits and the second in the high four. The
// byte 0x53 sets the low leaf to 3 and the high leaf to 5. A request masks both values to four
// bits, so neither can spill into the other's half.
std::uint32_t BulkExecuter::execParam(ModelSrv::ModelParameters<unsigned char>& low, unsigned short lowLeaf,
                                      ModelSrv::ModelParameters<unsigned char>& high, unsigned short highLeaf,
                                      unsigned char* data, bool direction)
{
    if (direction == IS_BULK_DUMP)
    {
        low.currentElement = lowLeaf;
        (void)low.set(static_cast<unsigned char>(*data & 0x0F), lowLeaf, true);
        high.currentElement = highLeaf;
        (void)high.set(static_cast<unsigned char>((*data >> 4) & 0x0F), highLeaf, true);
        return BDA_SUCCESS;
    }
    if (direction == IS_BULK_REQ)
    {
        unsigned char lowValue = 0;
        unsigned char highValue = 0;
        low.currentElement = lowLeaf;
        (void)low.get(lowValue, lowLeaf, false);
        high.currentElement = highLeaf;
        (void)high.get(highValue, highLeaf, false);
        *data = static_cast<unsigned char>((lowValue & 0x0F) | ((highValue & 0x0F) << 4));
    }
    return BDA_SUCCESS;
}

// --- the creator ---

namespace bulk_executer
{

// Data sizes by executor number.
constexpr std::uint32_t slotSizes[BulkExecuterCreator::ExecuterSum] = {
    0,     0,                                                 // header, footer
    82,    37,  38,   35,  35,  67,  69,  79,  95,  70,       // normal voice
    74,    37,  38,   35,  35,  67,  30,  79,  47,            // drum voice
    81,    37,  38,   35,  35,  20,  36,  13,  63,  66,  8,   // multi
    81,    37,  38,   35,  35,  20,  36,  13,  63,  66,  8,   // performance
    32,    16,                                                // master
    27,    26,                                                // remote
    65,    8,   35,   35,  20,  36,  24,  20,  12,  22,  5,   // system
    448,   448, 2560,                                         // editor names
    0,                                                        // file dump
    10240,                                                    // screen capture
    128,   128, 128,  128, 128, 128, 128, 128, 128, 128, 128, // favourites of banks 0 to 10
    128,   128, 64,   32,  1,                                 // banks 11, 14, 12, 13, 15
};

} // namespace bulk_executer
using bulk_executer::slotSizes;

// The table is read by position, so its entries must follow the slot numbering. A missing entry at
// the end would count as 0 without a compile error. Slots past the end also give 0.
std::uint32_t BulkExecuterCreator::slotDataSize(std::size_t slot)
{
    return slot < ExecuterSum ? slotSizes[slot] : 0;
}

BulkExecuterCreator::BulkExecuterCreator(EvtSrv::EventPortManager*, JobReceiverList* jobReceivers,
                                         CMA::JobTools* tools, CMA::TemporaryCoreModel* temporary,
                                         ContSrv::Work*, SlotFactory factory)
{
    // The context is local and its pointers are copied by the executors, but they all point to
    // this creator's shared_, so they must not outlive it.
    const BulkExecuterContext context{jobReceivers, tools, &shared_, temporary};
    for (std::size_t slot = 0; slot < ExecuterSum; ++slot)
    {
        // The caller's factory has the first say for each slot; where it returns nothing, the
        // built-in choice below fills the slot.
        if (factory)
            executers_[slot] = factory(slot, context);
        if (executers_[slot])
            continue;
        // The last resort is a plain BulkExecuter of the listed size, which refuses every block,
        // so no slot is left empty.
        if (slot == Header)
            executers_[slot] = std::make_unique<BulkExecuterHeader>(context);
        else if (slot == Footer)
            executers_[slot] = std::make_unique<BulkExecuterFooter>(context);
        else if (!(executers_[slot] = Detail::makeBlockExecuter(slot, context)))
            executers_[slot] = std::make_unique<BulkExecuter>(context, slotSizes[slot]);
    }
}

BulkExecuterCreator::~BulkExecuterCreator()
{
    // The executors go while shared_, to which they point, still exists; members are destroyed
    // only after this body.
    for (auto& executer : executers_)
        executer.reset();
}

} // namespace BDA
