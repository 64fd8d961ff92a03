/*
 * Supplies the display size and the lists of waveform, arpeggio and multi names as bulk data. The
 * name blocks share one path: nameBlockTaken checks length and direction, a source is fetched, and
 * each name is copied into a fixed-width field of the caller's buffer. Waveform and arpeggio names
 * come from the job tools in groups chosen by the low address byte, while the multi names come
 * from the content service's Work in a single block. The screen block builds a whole message
 * itself.
 */
#include "bda/StandaloneBlocks.h"

#include <cstring>
#include <string>

#include "BlockModels.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/Result.h"
#include "contsrv/Work.h"
#include "message/JobResult.h"

namespace BDA
{

namespace standalone_blocks
{

constexpr const char* File = "BulkExecuterEditor";
// Sixteen names of 28 bytes make the 448 bytes the waveform and arpeggio constructors pass. Change
// a factor and those sizes must follow, or fillNames writes past the checked length.
constexpr std::uint32_t NamesInEachGroup = 16;
constexpr std::size_t WaveArpNameWidth = 28;
constexpr std::size_t MultiNameWidth = 20;
// Likewise 128 names of 20 bytes make the 2560 bytes of the multi name block.
constexpr std::uint32_t MultiNameSum = 128;
constexpr unsigned char UserContent = 1;

// The common beginning of the name blocks: the length, then the direction.
bool nameBlockTaken(const BulkExecuter& executer, const unsigned char* data, std::uint32_t size,
                    bool direction, const char* name, const char* requestOnly, std::uint32_t& result)
{
    // Length is judged before direction, so a dump of the wrong size gives BDA_ERROR_MSG_SIZE and
    // one of the right size BDA_ERROR_ALL. A null buffer counts as a wrong length. On success,
    // result is left as it was.
    if (size != executer.getDataSize() || data == nullptr)
    {
        Detail::report(File, __LINE__, "Wrong data length. (%s): Correct = [%02x], Data = [%02x]\n", name,
                       static_cast<unsigned int>(executer.getDataSize()), static_cast<unsigned int>(size));
        result = BDA_ERROR_MSG_SIZE;
        return false;
    }
    if (direction == IS_BULK_DUMP)
    {
        Detail::report(File, __LINE__, requestOnly);
        result = BDA_ERROR_ALL;
        return false;
    }
    return true;
}

// One group of user waveform or arpeggio names, each in a field of its own, from content `first` on; `get`
// reads a name as the job tool box does.
template <class Get>
std::uint32_t fillNames(unsigned char* data, std::uint32_t first, Get get, const char* getError,
                        const char* tooLong)
{
    // A failure part way leaves the earlier names in the buffer, so its content counts only if the
    // return value is a success.
    for (std::uint32_t k = 0; k < NamesInEachGroup; ++k)
    {
        std::string name;
        if (get(first + k, name) != CMA::JOB::Result_Success)
        {
            Detail::report(File, __LINE__, getError);
            return BDA_ERROR_ALL;
        }
        // A name of exactly 28 bytes is accepted and fills its field without a terminator, so a
        // reader has to go by the width.
        if (name.size() > WaveArpNameWidth)
        {
            Detail::report(File, __LINE__, tooLong);
            return BDA_ERROR_ALL;
        }
        // Just the name's own bytes are written; the rest of the field keeps what the buffer held
        // before. Field 3, for example, starts at byte 84.
        std::memcpy(data + k * WaveArpNameWidth, name.data(), name.size());
    }
    return BDA_SUCCESS_RECEIVED_1BLOCK_BULK;
}

} // namespace standalone_blocks
using standalone_blocks::fillNames;
using standalone_blocks::MultiNameSum;
using standalone_blocks::MultiNameWidth;
using standalone_blocks::nameBlockTaken;
using standalone_blocks::NamesInEachGroup;
using standalone_blocks::UserContent;

// --- screen capture ---

BulkExecuterScreenCap::BulkExecuterScreenCap(const BulkExecuterContext& context)
    : BulkExecuter(context, 10240)
{
}

BulkExecuterScreenCap::~BulkExecuterScreenCap() = default;

std::uint32_t BulkExecuterScreenCap::getBulkDumpMessage(BulkMessageList& messages)
{
    messages.clear();
    BulkMessage message;
    // On an error the caller gets an empty list, since it was cleared first.
    const std::uint32_t result = setBulkDumpStatus(message);
    if (isBulkError(result))
        return result;
    // Each dimension is split into two 7-bit halves, high one first, because MIDI data bytes must
    // stay below 0x80. A dimension of 320 would go out as 0x02 0x40, that is 2 * 128 + 64.
    const unsigned char data[] = {0x00,
                                  0x00,
                                  static_cast<unsigned char>((DISPLAY_X_SIZE >> 7) & 0x7F),
                                  static_cast<unsigned char>(DISPLAY_X_SIZE & 0x7F),
                                  static_cast<unsigned char>((DISPLAY_Y_SIZE >> 7) & 0x7F),
                                  static_cast<unsigned char>(DISPLAY_Y_SIZE & 0x7F),
                                  0x00};
    appendBody(message, data, sizeof(data));
    messages.push_back(std::move(message));
    return result;
}

std::uint32_t BulkExecuterScreenCap::getScreenData(unsigned char*)
{
    return BDA_SUCCESS;
}

// --- editor names ---

BulkExecuterEditorWaveName::BulkExecuterEditorWaveName(const BulkExecuterContext& context)
    : BulkExecuterEditorBase(context, 448)
{
}

std::uint32_t BulkExecuterEditorWaveName::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                        bool direction)
{
    std::uint32_t result = BDA_ERROR_ALL;
    if (!nameBlockTaken(*this, data, size, direction, "Editor Wave Name",
                        "Editor wave bulk is request only !!!\n", result))
        return result;
    CMA::JobTools* tools = getJobTools();
    if (tools == nullptr)
        return BDA_ERROR_ALL;
    // Waveform numbers count from 1: low address byte 0 covers 1 to 16, and 2 covers 33 to 48.
    return fillNames(
        data, NamesInEachGroup * getAddress().getLo() + 1,
        [tools](std::uint32_t number, std::string& name)
        { return tools->getWaveformContentName(number, UserContent, name); },
        "Wave Name getting error !!!\n", "WaveName is too long !!!\n");
}

BulkExecuterEditorArpName::BulkExecuterEditorArpName(const BulkExecuterContext& context)
    : BulkExecuterEditorBase(context, 448)
{
}

std::uint32_t BulkExecuterEditorArpName::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                       bool direction)
{
    std::uint32_t result = BDA_ERROR_ALL;
    if (!nameBlockTaken(*this, data, size, direction, "Editor Arp Name",
                        "Editor arp bulk is request only !!!\n", result))
        return result;
    CMA::JobTools* tools = getJobTools();
    if (tools == nullptr)
        return BDA_ERROR_ALL;
    // Arpeggio numbers count from 0, unlike waveforms, so low address byte 2 covers 32 to 47.
    return fillNames(
        data, NamesInEachGroup * getAddress().getLo(),
        [tools](std::uint32_t number, std::string& name)
        { return tools->getArpeggioContentName(number, UserContent, name); },
        "Arp Name getting error !!!\n", "ArpName is too long !!!\n");
}

BulkExecuterEditorMultiName::BulkExecuterEditorMultiName(const BulkExecuterContext& context)
    : BulkExecuterEditorBase(context, 2560)
{
}

std::uint32_t BulkExecuterEditorMultiName::execBulkBlock(unsigned char* data, std::uint32_t size,
                                                         bool direction)
{
    std::uint32_t result = BDA_ERROR_ALL;
    if (!nameBlockTaken(*this, data, size, direction, "Editor Multi Name",
                        "error : multi name bulk is request only !\n", result))
        return result;
    // The Work is reached through the tools' event port manager, so missing tools and a missing
    // Work end in the same error below.
    ContSrv::Work* work = getJobTools() != nullptr
                              ? ContSrv::WorkManager::getWork(getJobTools()->getEventPortManager())
                              : nullptr;
    if (work == nullptr)
    {
        Detail::report(standalone_blocks::File, __LINE__, "error : can't get multi name [ret = %d]\n", -1);
        return BDA_ERROR_ALL;
    }
    for (std::uint32_t k = 0; k < MultiNameSum; ++k)
    {
        // Made afresh on each pass, so an answer that leaves the string alone gives an empty name
        // and not the previous one.
        std::string name;
        const unsigned int answer = work->getContentName(ContSrv::ContType_MultiTemplate, k, name);
        // The DoNothing and EmptyContent answers pass too, so a number without content does not
        // fail the whole block.
        if (answer != ContSrv::ContRes_Success && answer != ContSrv::ContRes_DoNothing &&
            answer != ContSrv::ContRes_EmptyContent)
        {
            Detail::report(standalone_blocks::File, __LINE__, "error : can't get multi name [ret = %d]\n",
                           static_cast<int>(answer));
            return BDA_ERROR_ALL;
        }
        if (name.size() > MultiNameWidth)
        {
            Detail::report(standalone_blocks::File, __LINE__, "error : too long multi name [size = %d]\n",
                           static_cast<int>(name.size()));
            return BDA_ERROR_ALL;
        }
        std::memcpy(data + k * MultiNameWidth, name.data(), name.size());
    }
    return BDA_SUCCESS_RECEIVED_1BLOCK_BULK;
}

} // namespace BDA
