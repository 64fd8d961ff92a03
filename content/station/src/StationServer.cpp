/*
 * Adapts the general content server to the station: it converts contents of the older and sibling
 * families, lists and opens their files, and answers for a wave memory that does not exist. A
 * conversion slot picks the converter's method by content type and answers ContRes_DoNothing for a
 * type it has no case for. The slots share one converter, guarded by conversionMutex, which is not
 * recursive, so a slot that hands over to another must do so before it locks. For files the base
 * class is asked first, and the extension tables here count only when it gives no result.
 */
#include "station/StationServer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "contsrv/Data.h"
#include "contsrv/Utility.h"
#include "contsrv/WaveformData.h"
#include "convert/ContentConverter.h"
#include "convert/SequenceConverter.h"
#include "evtsrv/MemoryHolder.h"
#include "station/BrindleProjectFile.h"
#include "station/FerruleProjectFile.h"
#include "station/StationTypes.h"

namespace ContSrv
{

namespace
{

// The converter's system model: {1, 1, 2, 1, 3}.
constexpr CMA::SystemModelSpec kConverterSystemSpec{1, 1, 2, 1, 3};

// This system has no wave memory: it reports a 1 GB memory that is always free.
constexpr unsigned int kDimmSize = 0x40000000;

// File-list kinds of the older and sibling families' files.
struct ListedExtension
{
    const char* extension; // upper case
    std::uint32_t kind;
};

// The row's kind goes into the file list as it is. Every extension here can also be opened by
// createProjectFile, but not the reverse: .D5C opens as a Brindle container and gets no list
// record.
constexpr ListedExtension kListedExtensions[] = {
    {".D5A", 1}, {".F5A", 1}, {".D5V", 2}, {".F5V", 2}, {".F5G", 4}, {".D5E", 7}, {".F5E", 7}, {".F6E", 7},
};

// Compared with the result of upperExtension, so a new entry must be a dot and three upper-case
// characters or it can never match.
constexpr const char* kBrindleExtensions[] = {".D5A", ".D5V", ".D5C", ".D5E", ".S5A", ".B5A",
                                              ".B5V", ".B5W", ".B5G", ".B5P", ".B5S", ".B5E"};
constexpr const char* kFerruleExtensions[] = {".F5A", ".F5V", ".F5W", ".F5G", ".F5P", ".F5S", ".F5E", ".F6E"};

// Takes the last four characters, dot included: "take.d5a" gives ".D5A". A null name or one
// shorter than four characters gives an empty string, which matches no table entry. A name without
// an extension gives its own last four characters, which fail to match because the entries begin
// with a dot.
std::string upperExtension(const char* name)
{
    const std::size_t length = name ? std::strlen(name) : 0;
    if (length < 4)
        return {};
    std::string extension(name + length - 4);
    // std::toupper is defined only for EOF and unsigned char values, so a negative char from a
    // non-ASCII name has to be cast first.
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

// The array is taken by reference so that its length is deduced and a table can grow without a
// count to maintain. Comparing a std::string with each candidate compares the text, not the
// pointers.
template <std::size_t N> bool listed(const char* const (&extensions)[N], const std::string& extension)
{
    for (const char* candidate : extensions)
    {
        if (extension == candidate)
            return true;
    }
    return false;
}

} // namespace

// The converter is built after the Server base is complete, and keeps the pointer to this server
// that it is given here.
StationServer::StationServer(EvtSrv::EventPortManager* manager, std::uint16_t userMultiTemplateSum,
                             std::uint16_t userMasterSum, std::uint16_t userPerformanceSum,
                             std::uint16_t normalVoiceSum, std::uint16_t drumVoiceSum,
                             std::uint16_t mixingVoiceSum, std::uint16_t sampleVoiceSum,
                             std::uint16_t userWaveformSum, std::uint16_t userArpeggioSum,
                             std::uint16_t userPatternSum, std::uint16_t userSongSum,
                             std::uint16_t userRemoteSum, const char* presetDirectory,
                             const char* userDirectory, bool localModelServer, std::uint8_t clavierType,
                             FileLayer& fileLayer)
    : Server(manager, userMultiTemplateSum, userMasterSum, userPerformanceSum, normalVoiceSum, drumVoiceSum,
             mixingVoiceSum, sampleVoiceSum, userWaveformSum, userArpeggioSum, userPatternSum, userSongSum,
             userRemoteSum, presetDirectory, userDirectory, localModelServer, fileLayer),
      converter(std::make_unique<ContentConverter>(manager, this, kConverterSystemSpec))
{
    // A type of 1 makes no call at all, so the base class's own setting stands; the outcome of
    // setting another type does not stop construction.
    if (clavierType != 1)
        (void)setClavierType(clavierType);
}

StationServer::StationServer(EvtSrv::EventPortManager* manager, const StationSizes& sizes,
                             const char* presetDirectory, const char* userDirectory, bool localModelServer,
                             std::uint8_t clavierType, FileLayer& fileLayer)
    : StationServer(manager, sizes.userMultiTemplateSum, sizes.userMasterSum, sizes.userPerformanceSum,
                    sizes.normalVoiceSum, sizes.drumVoiceSum, sizes.mixingVoiceSum, sizes.sampleVoiceSum,
                    sizes.userWaveformSum, sizes.userArpeggioSum, sizes.userPatternSum, sizes.userSongSum,
                    sizes.userRemoteSum, presetDirectory, userDirectory, localModelServer, clavierType,
                    fileLayer)
{
}

// The converter holds a pointer to this server, so it goes first, while the server is still whole.
// A negative handle means that there is nothing to close.
StationServer::~StationServer()
{
    converter.reset();
    if (driverHandle >= 0)
        ::close(driverHandle);
    if (memoryHandle >= 0)
        ::close(memoryHandle);
}

// ---------------------------------------------------------------------------------------------
// Data file names

unsigned int StationServer::createDataFilename(_ContType type, std::uint32_t number, std::string& name)
{
    return Server::createDataFilename(dataFileType(type), number, name);
}

// ---------------------------------------------------------------------------------------------
// Conversion slots

unsigned int StationServer::convertFromSennet(_ContType type, Data& in, Data& out)
{
    // The Sennet line differs from the older family only in its system block.
    if (type != ContType_System)
        return convertFromBrindle(type, in, out);
    if (!converter)
        return ContRes_DoNothing;
    // Locked only on this path. convertFromBrindle takes the same mutex itself, and a thread must
    // not lock a std::mutex it already holds, so the hand-over above has to stay before this line.
    std::lock_guard<std::mutex> lock(conversionMutex);
    return converter->convertSystemForSennet(in, out);
}

// The result starts as ContRes_DoNothing and keeps that value when there is no converter or the
// type has no case. Arpeggios, patterns and songs go to SequenceConverter and not to the converter
// object, but run under the same lock.
unsigned int StationServer::convertFromBrindle(_ContType type, Data& in, Data& out)
{
    unsigned int result = ContRes_DoNothing;
    if (converter)
    {
        std::lock_guard<std::mutex> lock(conversionMutex);
        switch (type)
        {
        case ContType_Voice:
        case ContType_MixingVoice:
            result = converter->convertNormalVoiceForBrindle(in, out);
            break;
        case ContType_DrumVoice:
            result = converter->convertDrumVoiceForBrindle(in, out);
            break;
        case ContType_PatternSampleVoice:
        case ContType_SongSampleVoice:
            result = converter->convertSampleVoiceForBrindle(in, out);
            break;
        // A song chain needs no translation: its payload is copied byte for byte.
        case ContType_SongChain:
            out.write(in.payloadBytes(), in.payloadSize());
            result = ContRes_Success;
            break;
        // Counts as converted although nothing is written to the output, unlike a song chain,
        // which is copied.
        case ContType_PatternChain:
            result = ContRes_Success;
            break;
        case ContType_Arpeggio:
            result = SequenceConverter::convertArpeggioForBrindle(in, out);
            break;
        case ContType_Pattern:
            result = SequenceConverter::convertPatternForBrindle(in, out);
            break;
        case ContType_Song:
            result = SequenceConverter::convertSongForBrindle(in, out);
            break;
        case ContType_MultiTemplate:
        case ContType_PatternMulti:
        case ContType_SongMulti:
            result = converter->convertMultiForBrindle(in, out);
            break;
        case ContType_Master:
            result = converter->convertMasterForBrindle(in, out);
            break;
        case ContType_Performance:
            result = converter->convertPerformanceForBrindle(in, out);
            break;
        case ContType_System:
            result = converter->convertSystemForBrindle(in, out);
            break;
        default:
            break;
        }
    }
    // Writing moves the output's position, so it is set back to the start of the payload for
    // whoever reads it next. This runs for every result, and after the lock's scope has ended.
    out.seekPayload(0);
    return result;
}

// Works like convertFromBrindle and borrows its drum voice, arpeggio and performance conversions.
// Patterns, songs and sample voices have no case here and answer ContRes_DoNothing.
unsigned int StationServer::convertFromWendle(_ContType type, Data& in, Data& out)
{
    unsigned int result = ContRes_DoNothing;
    if (converter)
    {
        std::lock_guard<std::mutex> lock(conversionMutex);
        switch (type)
        {
        case ContType_Voice:
        case ContType_MixingVoice:
            result = converter->convertNormalVoiceForWendle(in, out);
            break;
        case ContType_DrumVoice:
            result = converter->convertDrumVoiceForBrindle(in, out);
            break;
        case ContType_SeqChain:
            result = ContRes_Success;
            break;
        case ContType_Arpeggio:
            // The single model's user arpeggios and performances have the older family's form.
            result = SequenceConverter::convertArpeggioForBrindle(in, out);
            break;
        case ContType_Performance:
            result = converter->convertPerformanceForBrindle(in, out);
            break;
        case ContType_MultiTemplate:
            result = converter->convertMultiForWendle(in, out);
            break;
        case ContType_Master:
            result = converter->convertMasterForWendle(in, out);
            break;
        case ContType_System:
            result = converter->convertSystemForWendle(in, out);
            break;
        default:
            break;
        }
    }
    out.seekPayload(0);
    return result;
}

// Voices, multis, masters, performances and the system block have converter methods of their own;
// the sequence data, favorites and chains below are passed through.
unsigned int StationServer::convertFromFerruleV100(_ContType type, Data& in, Data& out)
{
    unsigned int result = ContRes_DoNothing;
    if (converter)
    {
        std::lock_guard<std::mutex> lock(conversionMutex);
        switch (type)
        {
        case ContType_Voice:
            result = converter->convertVoiceForFerrule(in, out);
            break;
        case ContType_MultiTemplate:
        case ContType_PatternMulti:
        case ContType_SongMulti:
            result = converter->convertMultiForFerrule(in, out);
            break;
        case ContType_Master:
            result = converter->convertMasterForFerrule(in, out);
            break;
        case ContType_Performance:
            result = converter->convertPerformanceForFerrule(in, out);
            break;
        case ContType_System:
            result = converter->convertSystemForFerrule(in, out);
            break;
        // These types are copied unchanged. Pattern chains are included, whereas
        // convertFromBrindle writes nothing for them.
        case ContType_Arpeggio:
        case ContType_Pattern:
        case ContType_Song:
        case ContType_Favorite:
        case ContType_SongChain:
        case ContType_PatternChain:
            out.write(in.payloadBytes(), in.payloadSize());
            result = ContRes_Success;
            break;
        default:
            break;
        }
    }
    out.seekPayload(0);
    return result;
}

unsigned int StationServer::convertFromFerruleV110(_ContType type, Data& in, Data& out)
{
    return convertFromFerruleV100(type, in, out);
}

// Voices are the only contents taken from the rack model; any other type is turned away before the
// lock is taken.
unsigned int StationServer::convertFromFerruleModule(_ContType type, Data& in, Data& out)
{
    if (!converter || type != ContType_Voice)
        return ContRes_DoNothing;
    std::lock_guard<std::mutex> lock(conversionMutex);
    return converter->convertVoiceForFerruleModule(in, out);
}

unsigned int StationServer::convertWaveformFromBrindle(Data& in, WaveformData& out)
{
    if (!converter)
        return ContRes_DoNothing;
    std::lock_guard<std::mutex> lock(conversionMutex);
    return converter->convertWaveformForBrindle(in, out);
}

unsigned int StationServer::exchangeWaveformNumber(Data& data,
                                                   const std::map<unsigned int, unsigned int>& numbers)
{
    // With no numbers to exchange the data is already right, so this is a success even without a
    // converter. Keep the test ahead of the converter check, which would answer ContRes_DoNothing.
    if (numbers.empty())
        return ContRes_Success;
    if (!converter)
        return ContRes_DoNothing;
    std::lock_guard<std::mutex> lock(conversionMutex);
    return converter->exchangeWaveformNumber(data, numbers);
}

// Only forwards, without locking, because the overload it calls takes the mutex itself.
unsigned int StationServer::exchangeVoiceName(Data& data, const std::string& name)
{
    return exchangeVoiceName(data, name.c_str());
}

unsigned int StationServer::exchangeVoiceName(Data& data, const char* name)
{
    if (!name || !converter)
        return ContRes_DoNothing;
    std::lock_guard<std::mutex> lock(conversionMutex);
    return converter->exchangeVoiceName(data, name);
}

unsigned int StationServer::exchangeMultiName(Data& data, const char* name)
{
    if (!name || !converter)
        return ContRes_DoNothing;
    std::lock_guard<std::mutex> lock(conversionMutex);
    return converter->exchangeMultiName(data, name);
}

// Without a converter the answer is false, so false can also mean that the data was not examined.
bool StationServer::isUserVoiceInPerformance(Data& data)
{
    if (!converter)
        return false;
    std::lock_guard<std::mutex> lock(conversionMutex);
    return converter->isUserVoiceInPerformance(data);
}

// ---------------------------------------------------------------------------------------------
// Keybanks and wave information: a keybank's first channel keeps its wave id and address in the "L" fields,
// the second channel of a stereo keybank in the "R" fields.

unsigned int StationServer::setWaveInfoToKeybank(WaveformData& waveform,
                                                 const std::vector<ProjectFile::_WaveInfo>& images)
{
    // An empty list means there is nothing to assign, and the keybanks keep the wave ids and
    // addresses they have.
    if (images.empty())
        return ContRes_Success;
    // Index of the next unused image. Images are dealt out in keybank order, one to a mono keybank
    // and two to a stereo one: with a stereo keybank followed by a mono one, images 0 and 1 go to
    // the first and image 2 to the second.
    std::size_t next = 0;
    const unsigned short count = waveform.getKeybankSum();
    for (unsigned short index = 0; index < count; ++index)
    {
        // Running out of images is no error; the remaining keybanks stay as they were.
        if (next >= images.size())
            return ContRes_Success;
        WaveformData::Keybank keybank;
        unsigned int result = waveform.getKeybank(keybank, index);
        if (result != ContRes_Success)
            return result;
        keybank.waveStartAddressL = images[next].waveAddress;
        keybank.wmdIdStartAddressL = images[next].waveId;
        ++next;
        // A stereo keybank that meets the last image takes it for its first channel and leaves its
        // "R" fields unchanged.
        if (keybank.sampleBlockCount == 2 && next < images.size())
        {
            keybank.waveStartAddressR = images[next].waveAddress;
            keybank.wmdIdStartAddressR = images[next].waveId;
            ++next;
        }
        // getKeybank filled a local copy, so the changes count only once they are written back. A
        // failure at a later keybank does not undo the ones already set.
        result = waveform.setKeybank(keybank, index);
        if (result != ContRes_Success)
            return result;
    }
    // Images left over mean that the list does not belong to this waveform's keybanks. By then
    // every keybank has already been given its images.
    return next < images.size() ? ContRes_BadFileFormat : ContRes_Success;
}

// The counterpart of setWaveInfoToKeybank: it lists one image for a mono keybank and two for a
// stereo one, first channel first, so the result can be dealt out again in the same order. When a
// keybank cannot be read, the list keeps the images found before it.
unsigned int StationServer::getWaveInfoFromKeybank(WaveformData& waveform,
                                                   std::vector<ProjectFile::_WaveInfo>& images)
{
    images.clear();
    const unsigned short count = waveform.getKeybankSum();
    for (unsigned short index = 0; index < count; ++index)
    {
        WaveformData::Keybank keybank;
        const unsigned int result = waveform.getKeybank(keybank, index);
        if (result != ContRes_Success)
            return result;
        // Only the id is taken from the keybank; size and address are asked for by id. With the
        // functions below, an id of 4096 gives size 0 and address 4096, whatever address the
        // keybank stores.
        const unsigned int left = keybank.wmdIdStartAddressL;
        images.push_back({getWaveSize(left), left, getWaveAddress(left)});
        if (keybank.sampleBlockCount == 2)
        {
            const unsigned int right = keybank.wmdIdStartAddressR;
            images.push_back({getWaveSize(right), right, getWaveAddress(right)});
        }
    }
    return ContRes_Success;
}

// ---------------------------------------------------------------------------------------------
// Wave memory and drivers

unsigned int StationServer::sendWaveImageToMemory(const unsigned char*, unsigned int, unsigned int,
                                                  unsigned int)
{
    return ContRes_Success;
}

// The caller's buffer is left as it was, so success does not mean that it holds wave data.
unsigned int StationServer::receiveWaveImageFromMemory(unsigned char*, unsigned int, unsigned int,
                                                       unsigned int)
{
    return ContRes_Success;
}

unsigned int StationServer::getDimmSize()
{
    return kDimmSize;
}

// The same figure as getDimmSize, because sending an image uses nothing up.
unsigned int StationServer::getUnusedDimmSize()
{
    return kDimmSize;
}

void StationServer::clearDimm() {}

// The size itself serves as the id, and getWaveAddress returns the id again: a wave of 4096 bytes
// has id 4096 and address 4096. Two waves of equal size therefore share an id, which must not be
// used as a unique key. Nothing is reserved, so releaseWaveId has nothing to give back.
unsigned int StationServer::getWaveId(unsigned int size)
{
    return size;
}

unsigned int StationServer::getWaveAddress(unsigned int waveId)
{
    return waveId;
}

unsigned int StationServer::getWaveSize(unsigned int)
{
    return 0;
}

void StationServer::releaseWaveId(unsigned int) {}

unsigned int StationServer::initializeZNetDriver()
{
    return ContRes_Success;
}

unsigned int StationServer::executeStorageDeviceFormat(const std::string& devicePath,
                                                       const std::string& mountPoint,
                                                       const std::string& label,
                                                       StorageDevice::_FileSystem fileSystem)
{
    return storage->executeStorageDeviceFormat(devicePath, mountPoint, label, fileSystem);
}

// ---------------------------------------------------------------------------------------------
// Files of the older and sibling families

unsigned int StationServer::encodeFileListElement(EvtSrv::MemoryHolder& list, const std::string& directory,
                                                  const char* name)
{
    if (!name)
        return ContRes_InvalidParameter;
    // A file the base class can encode is finished here. Going on would add a second record for
    // the same file.
    if (Server::encodeFileListElement(list, directory, name) == ContRes_Success)
        return ContRes_Success;
    // No separator is put between the two, so the directory has to end with one.
    const std::string path = directory + name;
    // The word struct is needed because POSIX also has a function named stat, which hides the
    // type's plain name.
    struct stat status
    {
    };
    const unsigned int result = Utility::stat(path.c_str(), &status);
    if (result != ContRes_Success)
        return result;
    // Directories and other special files are no error; they simply add no record. The same holds
    // below for a regular file whose extension has no row.
    if (!S_ISREG(status.st_mode))
        return ContRes_Success;
    const std::string extension = upperExtension(name);
    for (const ListedExtension& row : kListedExtensions)
    {
        if (extension != row.extension)
            continue;
        // The same record as the content service's own list: kind, name, permission bits, owner, size.
        list.writeU32(row.kind);
        list.writeText(name);
        list.writeU32(status.st_mode & 0777);
        list.writeU32(status.st_uid);
        list.writeU32(status.st_gid);
        list.writeU32(static_cast<std::uint32_t>(status.st_size));
        break;
    }
    return ContRes_Success;
}

// Answers a new container, or null when none could be opened. The base class has the first try,
// and its result value stands when the mode or the extension rules out a container. The object is
// created with new and handed out as a raw pointer, and this function keeps no copy of it.
ProjectFile* StationServer::createProjectFile(const char* path, unsigned int mode, unsigned int projectId,
                                              unsigned int& result)
{
    if (ProjectFile* own = Server::createProjectFile(path, mode, projectId, result))
        return own;
    // The older and sibling families' files are opened for reading only.
    if (mode != OpenMode_Read)
        return nullptr;
    const std::string extension = upperExtension(path);
    ProjectFile* container = nullptr;
    if (listed(kBrindleExtensions, extension))
        container = new BrindleProjectFile(path, mode, this, projectId, result);
    else if (listed(kFerruleExtensions, extension))
        container = FerruleProjectFile::open(path, this, projectId, result);
    else
        return nullptr;
    // Both conditions are needed: a constructor cannot return null, so a container that failed to
    // open shows it only through result. Such an object is deleted here, and deleting a null
    // pointer does nothing.
    if (container && result == ContRes_Success)
        return container;
    delete container;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Waveform entries

unsigned int StationServer::createWaveform(unsigned int number, const char* name)
{
    if (!name)
        return ContentNumber_Void;
    ProjectFile::EntryElement entry;
    entry.name = name;
    // A name with any byte above 0x7F is dropped whole, not shortened, and the waveform is still
    // created with an empty name.
    for (unsigned char c : entry.name)
    {
        if (c > 0x7F)
        {
            // Clearing the string invalidates the iterators of the loop running over it, so the
            // loop has to end right after this.
            entry.name.clear();
            break;
        }
    }
    entry.number = number;
    // The entry must be set before the configuration is written. If setting fails, the
    // configuration is left alone and the caller gets ContentNumber_Void.
    if (setEntryInformation(ContType_Waveform, entry) != ContRes_Success)
        return ContentNumber_Void;
    (void)overwriteConfiguration(ContType_Waveform, false);
    return entry.number;
}

unsigned int StationServer::removeWaveform(unsigned int number)
{
    const unsigned int result = removeContentNumber(ContType_Waveform, number, false);
    // The configuration is written again only after a removal that succeeded; its own outcome does
    // not change the answer.
    if (result == ContRes_Success)
        (void)overwriteConfiguration(ContType_Waveform, false);
    return result;
}

} // namespace ContSrv
