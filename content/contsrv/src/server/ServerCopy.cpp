// Copying contents between numbers, with the waveforms, wave images and voices they depend on.
#include <cstring>
#include <deque>

#include "contsrv/DataFile.h"
#include "contsrv/FileLayer.h"
#include "contsrv/Server.h"
#include "contsrv/Utility.h"
#include "contsrv/VoiceNumber.h"
#include "server/ServerOperationsPrivate.h"

namespace ContSrv
{

using ModelSrv::ModelPartId_Void;
namespace VN = VoiceNumber;

namespace server_copy
{
// Wave images are copied through a buffer of this many bytes, so memory use does not grow with the
// image.
constexpr unsigned int WaveChunkSize = 4096;

// Adds a copy's information under the destination number; the server names its new data file.
std::uint16_t addCopyInformation(Server& server, _ContType type, _ContentInfo& info, unsigned int destination,
                                 unsigned int& result)
{
    // The record is changed in place: callers must take the source's file name before this call,
    // and afterwards read the new one from the same field.
    info.fileName.clear();
    info.contentNumber = destination;
    return server.addContentInformation(type, info, result);
}
} // namespace server_copy
using server_copy::addCopyInformation;
using server_copy::WaveChunkSize;

// Reads type, source and destination from the payload, in that order. A null or short payload
// leaves the result at ContRes_InvalidParameter, and the reply is written on every path.
unsigned int Server::handleCopyContent(const char*, EvtSrv::MemoryHolder* payload,
                                       EvtSrv::MemoryHolder* reply)
{
    std::uint32_t type = 0, source = 0, destination = 0;
    unsigned int result = ContRes_InvalidParameter;
    if (payload != nullptr && payload->readU32(type) && payload->readU32(source) &&
        payload->readU32(destination))
    {
        const auto contentType = static_cast<_ContType>(type);
        // The type is still a raw number from the payload, so its range is checked before it is
        // used for a lookup. A type outside the range goes on to the switch, where the default
        // answers ContRes_DoNothing.
        const bool known = (type >= ContType_MultiTemplate && type <= ContType_Remote);
        if (known && source == destination)
        {
            // A copy onto its own number would clear the very content it copies: it is already
            // where it should be.
            const std::uint16_t id = getContentId(contentType, source);
            _ContentInfo info;
            // The information is read only to confirm that the content can be found; info itself
            // is dropped.
            result =
                id == ModelPartId_Void ? ContRes_DoNothing : getContentInformation(contentType, id, info);
        }
        else
        {
            switch (type)
            {
            case ContType_MultiTemplate:
            case ContType_Master:
            case ContType_Performance:
            case ContType_Arpeggio:
            case ContType_Remote:
                result = copyContent(contentType, source, destination, false);
                break;
            case ContType_Voice:
                result = copyVoiceContent(source, destination);
                break;
            case ContType_Waveform:
                result = copyWaveformContent(source, destination);
                break;
            case ContType_Pattern:
                result = copySongPatternContent(ContType_Pattern, VoiceType_Pattern, source, destination);
                break;
            case ContType_Song:
                result = copySongPatternContent(ContType_Song, VoiceType_Song, source, destination);
                break;
            default:
                result = ContRes_DoNothing;
                break;
            }
        }
    }
    detail::writeReply(reply, result);
    return result;
}

// Shared first half of a copy: reads the source's information into info, then empties the
// destination. The source is looked up first, so a missing source leaves the destination as it
// was. With toUndo the old destination content is moved to the undo directory, otherwise it is
// removed.
unsigned int Server::beginCopy(_ContType type, unsigned int source, unsigned int destination, bool toUndo,
                               _ContentInfo& info)
{
    const std::uint16_t sourceId = getContentId(type, source);
    if (sourceId == ModelPartId_Void)
        return ContRes_DoNothing;
    const unsigned int result = getContentInformation(type, sourceId, info);
    if (result != ContRes_Success)
        return result;
    const unsigned int cleared =
        toUndo ? moveToUndoDirectory(type, destination) : removeContentNumber(type, destination, true);
    // Nothing to clear is no obstacle to a copy, so that answer counts as success.
    return cleared == ContRes_DoNothing ? ContRes_Success : cleared;
}

unsigned int Server::copyContent(_ContType type, unsigned int source, unsigned int destination, bool toUndo)
{
    _ContentInfo info;
    unsigned int result = beginCopy(type, source, destination, toUndo, info);
    if (result != ContRes_Success)
        return result;
    const std::string directory = workDirectory + getSubDirectoryName(type);
    // Both the path and hasFile are taken now because addCopyInformation replaces info.fileName
    // with the destination's name.
    const std::string sourcePath = directory + info.fileName;
    const bool hasFile = !info.fileName.empty();
    unsigned int added = ContRes_Void;
    const std::uint16_t newId = addCopyInformation(*this, type, info, destination, added);
    if (newId == ModelPartId_Void)
        return added;
    const std::string destinationPath = directory + info.fileName;
    if (hasFile)
    {
        result = fileLayer.copyFile(sourcePath.c_str(), destinationPath.c_str());
        // Without its data file the new record would point at nothing, so it is removed again.
        if (result != ContRes_Success)
        {
            (void)Interface::removeContent(type, newId, true);
            return result;
        }
    }
    // Patterns and songs have companion files beside the main one: .pch and .pmt for .ptn, .smt
    // for .sng. Their results are ignored, so a companion that cannot be copied does not fail the
    // copy.
    if (type == ContType_Pattern)
    {
        (void)fileLayer.copyFile(detail::sibling(sourcePath, ".ptn", ".pch").c_str(),
                                 detail::sibling(destinationPath, ".ptn", ".pch").c_str());
        (void)fileLayer.copyFile(detail::sibling(sourcePath, ".ptn", ".pmt").c_str(),
                                 detail::sibling(destinationPath, ".ptn", ".pmt").c_str());
    }
    else if (type == ContType_Song)
    {
        (void)fileLayer.copyFile(detail::sibling(sourcePath, ".sng", ".smt").c_str(),
                                 detail::sibling(destinationPath, ".sng", ".smt").c_str());
    }
    return detail::withCatalogue(added, overwriteConfiguration(type, false));
}

// Copies a waveform together with its wave images, which get wave memory of their own. The source,
// the storage room and the wave memory are checked before the destination is cleared, so a copy
// refused by these checks leaves the old content in place.
unsigned int Server::copyWaveformContent(unsigned int source, unsigned int destination)
{
    const std::uint16_t sourceId = getContentId(ContType_Waveform, source);
    if (sourceId == ModelPartId_Void)
        return ContRes_DoNothing;
    const std::string directory = workDirectory + getSubDirectoryName(ContType_Waveform);
    std::string sourcePath = directory;
    unsigned int result = getFilename(ContType_Waveform, sourceId, sourcePath);
    if (result != ContRes_Success)
        return result;
    // The size lookup works on a copy of the path, so sourcePath still names the file to read
    // further down, whatever the call does to its argument.
    std::string sizePath = sourcePath;
    const std::uint32_t size = getContentSize(ContType_Waveform, sizePath);
    if (size == 0)
        return ContRes_EmptyContent;
    // The sum is made in 64 bits so that it cannot wrap below the capacity. A total exactly equal
    // to the capacity is accepted.
    if (static_cast<unsigned long long>(getContentsSize(ContType_Waveform, workDirectory)) + size >
        getContentsCapacity(ContType_Waveform))
        return ContRes_WaveformFull;
    _ContentInfo info;
    result = getContentInformation(ContType_Waveform, sourceId, info);
    if (result != ContRes_Success)
        return result;
    std::unique_ptr<WaveformData> data;
    result = detail::readWaveformFile(sourcePath, data);
    if (result != ContRes_Success)
        return result;
    std::vector<ProjectFile::_WaveInfo> images;
    result = getWaveInfoFromKeybank(*data, images);
    if (result != ContRes_Success)
        return result;
    // Each image is counted at its size rounded up to an even number: sizes 5 and 8 count as 6 and
    // 8, so 14 must be free.
    unsigned long long needed = 0;
    for (const ProjectFile::_WaveInfo& image : images)
        needed += (static_cast<unsigned long long>(image.size) + 1) & ~1ull;
    if (needed > getUnusedDimmSize())
        return ContRes_WaveMemoryFull;
    result = removeContentNumber(ContType_Waveform, destination, true);
    if (result != ContRes_Success && result != ContRes_EmptyContent)
        return result;
    unsigned int added = ContRes_Void;
    const std::uint16_t newId = addCopyInformation(*this, ContType_Waveform, info, destination, added);
    if (newId == ModelPartId_Void)
        return added;

    std::vector<unsigned int> taken;
    // Gives the code back unchanged, so each failure below can clean up and return in one
    // statement. It must be used for failures once the record has been added.
    auto undo = [&](unsigned int code)
    {
        // Wave memory taken for this copy goes back, and the half-made record goes.
        for (unsigned int id : taken)
            releaseWaveId(id);
        (void)Interface::removeContent(ContType_Waveform, newId, true);
        return code;
    };
    std::vector<unsigned char> buffer(WaveChunkSize);
    for (ProjectFile::_WaveInfo& image : images)
    {
        const unsigned int newWaveId = getWaveId(image.size);
        if (newWaveId == WaveId_Void)
            return undo(ContRes_WaveMemoryFull);
        // Noted before the first byte is copied, so a failure halfway through this image releases
        // its memory as well.
        taken.push_back(newWaveId);
        const unsigned int newAddress = getWaveAddress(newWaveId);
        // The last piece is cut to what remains: an image of 10000 bytes goes in pieces of 4096,
        // 4096 and 1808. An image of size zero skips the loop.
        for (unsigned int offset = 0; offset < image.size;)
        {
            const unsigned int length = std::min(image.size - offset, WaveChunkSize);
            result = receiveWaveImageFromMemory(buffer.data(), length, image.waveId, offset);
            if (result == ContRes_Success)
                result = sendWaveImageToMemory(buffer.data(), length, newWaveId, offset);
            if (result != ContRes_Success)
                return undo(result);
            offset += length;
        }
        // The entry switches to the new image only after the loop, which still reads from the old
        // waveId.
        image.waveId = newWaveId;
        image.waveAddress = newAddress;
    }

    const std::string destinationPath = directory + info.fileName;
    WaveformFile file(destinationPath.c_str(), OpenMode_Write);
    // A file that is not open must not be reported as success, so a success code from
    // getLastResult is replaced by ContRes_InvalidParameter.
    if (!file.isOpen())
        return undo(file.getLastResult() == ContRes_Success ? ContRes_InvalidParameter
                                                            : file.getLastResult());
    // The new file starts as a byte-for-byte copy of the source payload, and then the keybank
    // entries are set from images, which now hold the new wave ids and addresses. The loaded
    // source data is not changed.
    auto* copy = new WaveformData(OpenMode_ReadWrite, data->payloadSize());
    std::memcpy(copy->payloadBytes(), data->payloadBytes(), data->payloadSize());
    (void)setWaveInfoToKeybank(*copy, images);
    result = file.closeData(copy);
    if (result != ContRes_Success)
        return undo(result);
    return detail::withCatalogue(result, overwriteConfiguration(ContType_Waveform, false));
}

// Copies one voice and redirects its waveform references through numbers, which maps old waveform
// numbers to new ones. The references live in two places, the related file names in the record and
// the voice data itself, and both are updated. An empty map leaves the related file names as they
// are.
unsigned int Server::copyVoiceContentExchangeWaveformNumber(unsigned int source, unsigned int destination,
                                                            std::map<unsigned int, unsigned int>& numbers,
                                                            bool toUndo)
{
    _ContentInfo info;
    unsigned int result = beginCopy(ContType_Voice, source, destination, toUndo, info);
    if (result != ContRes_Success)
        return result;
    const std::string directory = workDirectory + getSubDirectoryName(ContType_Voice);
    // Opened before the record is added, while info.fileName still names the source file.
    DataFile in((directory + info.fileName).c_str(), OpenMode_Read);
    std::unique_ptr<Data> data(in.isOpen() ? in.openData() : nullptr);
    if (!data)
        return in.getLastResult() == ContRes_Success ? ContRes_InvalidParameter : in.getLastResult();

    // Only a sequencer voice that is not a mixing voice may be renamed after its waveform. The
    // flag is dropped below when no related file was actually replaced.
    bool sampleVoice = VN::isSequencerVoice(source) && !VN::isMixingVoice(source);
    if (numbers.empty() || info.relatedFiles.empty())
    {
        sampleVoice = false;
    }
    else
    {
        bool replaced = false;
        unsigned int lastNumber = ContentNumber_Void;
        for (std::string& name : info.relatedFiles)
        {
            // The cast selects the Interface's version of this lookup. A negative answer means no
            // number: -1 would become the key 4294967295, so the sign is tested along with the map
            // search.
            const std::int32_t old =
                static_cast<Interface*>(this)->getContentNumberFromFilename(ContType_Waveform, name.c_str());
            auto found = numbers.find(static_cast<unsigned int>(old));
            if (old < 0 || found == numbers.end())
                continue;
            // Rewrites the related name in place. With numbers holding 12 -> 40, a name that
            // resolves to waveform 12 becomes the file name for 40. If several names are replaced,
            // lastNumber keeps the last one, and that waveform gives a sample voice its name.
            result = createDataFilename(ContType_Waveform, found->second, name);
            if (result != ContRes_Success)
                return result;
            replaced = true;
            if (sampleVoice)
                lastNumber = found->second;
        }
        if (!replaced)
            sampleVoice = false;
        // The name has to be set before the record is added below, so that the copy is entered
        // under it.
        if (sampleVoice && lastNumber != ContentNumber_Void)
            getSampleVoiceName(info.contentName, lastNumber);
    }
    unsigned int added = ContRes_Void;
    const std::uint16_t newId = addCopyInformation(*this, ContType_Voice, info, destination, added);
    if (newId == ModelPartId_Void)
        return added;
    DataFile out((directory + info.fileName).c_str(), OpenMode_Write);
    if (!out.isOpen())
    {
        (void)Interface::removeContent(ContType_Voice, newId, true);
        return out.getLastResult() == ContRes_Success ? ContRes_InvalidParameter : out.getLastResult();
    }
    auto* copy = new Data(OpenMode_ReadWrite, data->payloadSize());
    std::memcpy(copy->payloadBytes(), data->payloadBytes(), data->payloadSize());
    (void)exchangeWaveformNumber(*copy, numbers);
    // The voice data receives only the part after the last colon: "A:B:Piano" gives "Piano".
    // Without a colon the name inside the data stays as copied.
    const std::size_t colon = info.contentName.rfind(':');
    if (sampleVoice && colon != std::string::npos)
        (void)exchangeVoiceName(*copy, info.contentName.substr(colon + 1));
    result = out.closeData(copy);
    return detail::withCatalogue(result, overwriteConfiguration(ContType_Voice, false));
}

namespace server_copy
{

// Copies every waveform of the list to the lowest unused waveform numbers, recording old -> new.
unsigned int copyWaveforms(Server& server, const std::vector<_ContentInfo>& waveforms,
                           std::map<unsigned int, unsigned int>& numbers)
{
    if (waveforms.empty())
        return ContRes_Success;
    std::deque<unsigned int> unused;
    server.getUnusedWaveformList(unused);
    // Checked for the whole list at once, so a shortage is found before the first waveform is
    // copied.
    if (unused.size() < waveforms.size())
        return ContRes_WaveformFull;
    for (const _ContentInfo& waveform : waveforms)
    {
        const unsigned int number = unused.front();
        unused.pop_front();
        // With 3, 7 and 9 unused, waveforms 12 and 20 give 12 -> 3 and 20 -> 7. The entry is made
        // before its copy is known to succeed, so the map may be used only when this function
        // returns success. Waveforms copied before a failure stay.
        numbers[waveform.contentNumber] = number;
        const unsigned int result = server.copyWaveformContent(waveform.contentNumber, number);
        if (result != ContRes_Success)
            return result;
    }
    return ContRes_Success;
}

} // namespace server_copy
using server_copy::copyWaveforms;

// Copies a single voice. Only a sample voice gets waveforms of its own; for other voices the map
// stays empty, and the copy keeps referring to the waveforms of its source.
unsigned int Server::copyVoiceContent(unsigned int source, unsigned int destination)
{
    std::vector<_ContentInfo> voices;
    std::vector<_ContentInfo> waveforms;
    unsigned int result = selectVoiceWave(voices, waveforms, VoiceType_User, source);
    if (result != ContRes_Success)
        return result;
    // The selection must come down to exactly this one voice; none or several means there is
    // nothing to copy.
    if (voices.size() != 1)
        return ContRes_DoNothing;
    std::map<unsigned int, unsigned int> numbers;
    if (VN::isSequencerVoice(source))
    {
        std::uint32_t mixing = 0, sample = 0;
        // The counts are taken for the destination, where the new voice will go, not for the
        // source.
        result = getSequencerVoiceSum(mixing, sample, destination);
        if (result != ContRes_Success)
            return result;
        if (VN::isMixingVoice(source))
        {
            if (mixing >= getMixingVoiceCapacity(ContType_Void))
                return ContRes_MixingVoiceFull;
        }
        else
        {
            // A count equal to the capacity is already full: with room for 16, a count of 15
            // passes and 16 is refused. This is tested before the waveforms are copied, so a
            // refusal leaves no new waveforms behind.
            if (sample >= getSampleVoiceCapacity(ContType_Void))
                return ContRes_SampleVoiceFull;
            result = copyWaveforms(*this, waveforms, numbers);
            if (result != ContRes_Success)
                return result;
        }
    }
    return copyVoiceContentExchangeWaveformNumber(source, destination, numbers, false);
}

// Copies a song or pattern with everything it depends on, in order of dependency: waveforms first,
// because the voices need their new numbers, then the voices, and the song or pattern itself last.
// Size and voice limits are checked before anything is written.
unsigned int Server::copySongPatternContent(_ContType type, _VoiceType voiceType, unsigned int source,
                                            unsigned int destination)
{
    const std::uint16_t sourceId = getContentId(type, source);
    if (sourceId == ModelPartId_Void)
        return ContRes_DoNothing;
    std::string path = workDirectory + getSubDirectoryName(type);
    unsigned int result = getFilename(type, sourceId, path);
    if (result != ContRes_Success)
        return result;
    const std::uint32_t size = getContentSize(type, path);
    if (size == 0)
        return ContRes_EmptyContent;
    // Songs and patterns are counted together against the capacity, whichever of the two is being
    // copied.
    if (static_cast<unsigned long long>(getContentsSize(ContType_Song, workDirectory)) + size +
            getContentsSize(ContType_Pattern, workDirectory) >
        getContentsCapacity(type))
        return ContRes_SequencerMemoryFull;
    std::vector<_ContentInfo> voices;
    std::vector<_ContentInfo> waveforms;
    result = selectVoiceWave(voices, waveforms, voiceType, source);
    if (result != ContRes_Success)
        return result;
    result = checkVoiceContentSum(voices, voiceType, destination);
    if (result != ContRes_Success)
        return result;
    std::map<unsigned int, unsigned int> numbers;
    result = copyWaveforms(*this, waveforms, numbers);
    if (result != ContRes_Success)
        return result;
    std::uint32_t first = 0, last = 0;
    // Finds the range of voice numbers belonging to the destination and empties it, so that no
    // voice of the old content remains among the new ones.
    getVoiceContentNumberLimit(voiceType, destination, first, last);
    result = removeVoiceContent(first, last, true);
    if (result != ContRes_Success)
        return result;
    for (const _ContentInfo& voice : voices)
    {
        // Voice numbers move by 256 for each step between source and destination, so a voice keeps
        // its place within its block. From 2 to 5, voice 1000 becomes 1768. Going down also works,
        // because unsigned arithmetic wraps: from 5 to 2, voice 2000 becomes 1232.
        result = copyVoiceContentExchangeWaveformNumber(
            voice.contentNumber, voice.contentNumber + (destination - source) * 256u, numbers, true);
        if (result != ContRes_Success)
            return result;
    }
    // Earlier content at the destination goes to the undo directory here, as it does for the
    // voices above, unlike the direct copies made by handleCopyContent.
    return copyContent(type, source, destination, true);
}

} // namespace ContSrv
