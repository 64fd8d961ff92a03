#include "station/StationServer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <type_traits>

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

namespace station_server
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

// Extensions are compared with the result of upperExtension, so a row must be in upper case and
// exactly four characters long, dot included. Several extensions may share a kind: ".D5A" and
// ".F5A" are both listed as 1.
constexpr ListedExtension kListedExtensions[] = {
    {".D5A", 1}, {".F5A", 1}, {".D5V", 2}, {".F5V", 2}, {".F5G", 4}, {".D5E", 7}, {".F5E", 7}, {".F6E", 7},
};

// Decides in createProjectFile which reader opens a file: these go to BrindleProjectFile, those of
// the next table to FerruleProjectFile. This table is searched first, so an extension present in
// both would go to the Brindle reader.
constexpr const char* kBrindleExtensions[] = {".D5A", ".D5V", ".D5C", ".D5E", ".S5A", ".B5A",
                                              ".B5V", ".B5W", ".B5G", ".B5P", ".B5S", ".B5E"};
constexpr const char* kFerruleExtensions[] = {".F5A", ".F5V", ".F5W", ".F5G", ".F5P", ".F5S", ".F5E", ".F6E"};

// Returns the last four characters in upper case, so "song.d5a" gives ".D5A". A null name or one
// shorter than four characters gives an empty string, which matches no row of the tables here.
std::string upperExtension(const char* name)
{
    const std::size_t length = name ? std::strlen(name) : 0;
    if (length < 4)
        return {};
    std::string extension(name + length - 4);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 0x7F become where char is signed.
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

// The array is taken by reference so that its length N is deduced, and a row added to a table is
// searched without a count to update.
template <std::size_t N> bool listed(const char* const (&extensions)[N], const std::string& extension)
{
    for (const char* candidate : extensions)
    {
        if (extension == candidate)
            return true;
    }
    return false;
}

// Runs one operation on the converter under its lock; without a converter the answer is `absent`.
template <typename Operation>
auto withConverter(ContentConverter* converter, std::mutex& mutex,
                   std::invoke_result_t<Operation&, ContentConverter&> absent, Operation&& operation)
{
    if (!converter)
        return absent;
    // The lock is held until the operation has returned. The mutex is not recursive, so an
    // operation must not call a server method that goes through withConverter again, or it would
    // block on itself.
    std::lock_guard<std::mutex> lock(mutex);
    return operation(*converter);
}

// One conversion slot of a family: the operation that converts a content type.
using ConversionOperation = unsigned int (*)(ContentConverter&, Data&, Data&);

// One row of a family's table. A row with acceptEmpty answers ContRes_Success and writes nothing,
// while a type without a row answers ContRes_DoNothing, so removing such a row changes what the
// caller sees.
struct Conversion
{
    _ContType type;
    ConversionOperation operation;
};

// Turns a member function into a plain function with the slot's signature at compile time, so that
// the tables can be constant and hold ordinary pointers.
template <unsigned int (ContentConverter::*Member)(Data&, Data&)>
unsigned int byConverter(ContentConverter& converter, Data& in, Data& out)
{
    return (converter.*Member)(in, out);
}

// Gives a sequence conversion the same signature as the others. It has no use for the converter,
// yet in runConversion it still runs under the converter's lock and is skipped when there is none.
template <unsigned int (*Function)(Data&, Data&)>
unsigned int bySequence(ContentConverter&, Data& in, Data& out)
{
    return Function(in, out);
}

// Contents whose form is the same in both families.
unsigned int copyPayload(ContentConverter&, Data& in, Data& out)
{
    // Copies the whole payload byte for byte, with no check of its contents.
    out.write(in.payloadBytes(), in.payloadSize());
    return ContRes_Success;
}

// Contents this system does not keep: accepted and left empty.
unsigned int acceptEmpty(ContentConverter&, Data&, Data&)
{
    return ContRes_Success;
}

// Several types share one conversion: the pattern and song multis use the template's, and the two
// kinds of sample voice use one function. The order of rows has no effect as long as each type
// appears once.
constexpr Conversion kBrindleConversions[] = {
    {ContType_Voice, byConverter<&ContentConverter::convertNormalVoiceForBrindle>},
    {ContType_MixingVoice, byConverter<&ContentConverter::convertNormalVoiceForBrindle>},
    {ContType_DrumVoice, byConverter<&ContentConverter::convertDrumVoiceForBrindle>},
    {ContType_PatternSampleVoice, byConverter<&ContentConverter::convertSampleVoiceForBrindle>},
    {ContType_SongSampleVoice, byConverter<&ContentConverter::convertSampleVoiceForBrindle>},
    {ContType_SongChain, copyPayload},
    {ContType_PatternChain, acceptEmpty},
    {ContType_Arpeggio, bySequence<&SequenceConverter::convertArpeggioForBrindle>},
    {ContType_Pattern, bySequence<&SequenceConverter::convertPatternForBrindle>},
    {ContType_Song, bySequence<&SequenceConverter::convertSongForBrindle>},
    {ContType_MultiTemplate, byConverter<&ContentConverter::convertMultiForBrindle>},
    {ContType_PatternMulti, byConverter<&ContentConverter::convertMultiForBrindle>},
    {ContType_SongMulti, byConverter<&ContentConverter::convertMultiForBrindle>},
    {ContType_Master, byConverter<&ContentConverter::convertMasterForBrindle>},
    {ContType_Performance, byConverter<&ContentConverter::convertPerformanceForBrindle>},
    {ContType_System, byConverter<&ContentConverter::convertSystemForBrindle>},
};

// Drum voices, arpeggios and performances reuse the Brindle conversions, so a change to one of
// those also affects this family.
constexpr Conversion kWendleConversions[] = {
    {ContType_Voice, byConverter<&ContentConverter::convertNormalVoiceForWendle>},
    {ContType_MixingVoice, byConverter<&ContentConverter::convertNormalVoiceForWendle>},
    {ContType_DrumVoice, byConverter<&ContentConverter::convertDrumVoiceForBrindle>},
    {ContType_SeqChain, acceptEmpty},
    // The single model's user arpeggios and performances have the older family's form.
    {ContType_Arpeggio, bySequence<&SequenceConverter::convertArpeggioForBrindle>},
    {ContType_Performance, byConverter<&ContentConverter::convertPerformanceForBrindle>},
    {ContType_MultiTemplate, byConverter<&ContentConverter::convertMultiForWendle>},
    {ContType_Master, byConverter<&ContentConverter::convertMasterForWendle>},
    {ContType_System, byConverter<&ContentConverter::convertSystemForWendle>},
};

// There is no row for drum, mixing or sample voices, so those types yield ContRes_DoNothing here.
// Sequence data, chains and favorites are copied unchanged.
constexpr Conversion kFerruleConversions[] = {
    {ContType_Voice, byConverter<&ContentConverter::convertVoiceForFerrule>},
    {ContType_MultiTemplate, byConverter<&ContentConverter::convertMultiForFerrule>},
    {ContType_PatternMulti, byConverter<&ContentConverter::convertMultiForFerrule>},
    {ContType_SongMulti, byConverter<&ContentConverter::convertMultiForFerrule>},
    {ContType_Master, byConverter<&ContentConverter::convertMasterForFerrule>},
    {ContType_Performance, byConverter<&ContentConverter::convertPerformanceForFerrule>},
    {ContType_System, byConverter<&ContentConverter::convertSystemForFerrule>},
    {ContType_Arpeggio, copyPayload},
    {ContType_Pattern, copyPayload},
    {ContType_Song, copyPayload},
    {ContType_Favorite, copyPayload},
    {ContType_SongChain, copyPayload},
    {ContType_PatternChain, copyPayload},
};

// Converts `in` by the family's slot for `type` (a type without a slot does nothing) and leaves `out` ready
// to be read from its start.
template <std::size_t N>
unsigned int runConversion(const Conversion (&conversions)[N], ContentConverter* converter, std::mutex& mutex,
                           _ContType type, Data& in, Data& out)
{
    // Stays the answer when no row matches, or when the row matches but there is no converter.
    unsigned int result = ContRes_DoNothing;
    for (const Conversion& conversion : conversions)
    {
        if (conversion.type == type)
        {
            result = withConverter(converter, mutex, ContRes_DoNothing,
                                   [&](ContentConverter& c) { return conversion.operation(c, in, out); });
            break;
        }
    }
    // Runs after a failed or skipped conversion too, so the position of out does not depend on the
    // result.
    out.seekPayload(0);
    return result;
}

} // namespace station_server
using station_server::kBrindleConversions;
using station_server::kBrindleExtensions;
using station_server::kConverterSystemSpec;
using station_server::kDimmSize;
using station_server::kFerruleConversions;
using station_server::kFerruleExtensions;
using station_server::kListedExtensions;
using station_server::kWendleConversions;
using station_server::listed;
using station_server::ListedExtension;
using station_server::runConversion;
using station_server::upperExtension;
using station_server::withConverter;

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
    // The call is made only for a type other than 1, and its result is ignored, so a refused type
    // does not stop construction. It is in the body so that the base class and the converter
    // already exist.
    if (clavierType != 1)
        (void)setClavierType(clavierType);
}

// Only unpacks the sizes and delegates. The values are passed by position and share one integer
// type, so the compiler would not notice two that were swapped.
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

StationServer::~StationServer()
{
    // The converter was given a pointer to this server, so it is destroyed first, while the
    // server's members and base class still exist.
    converter.reset();
    // Zero is a valid descriptor, so only a negative handle means that there is nothing to close.
    if (driverHandle >= 0)
        ::close(driverHandle);
    if (memoryHandle >= 0)
        ::close(memoryHandle);
}

// ---------------------------------------------------------------------------------------------
// Data file names

unsigned int StationServer::createDataFilename(_ContType type, std::uint32_t number, std::string& name)
{
    // The base class sees only the mapped type, so contents whose types map to the same file type
    // are not told apart by its naming.
    return Server::createDataFilename(dataFileType(type), number, name);
}

// ---------------------------------------------------------------------------------------------
// Conversion slots

unsigned int StationServer::convertFromSennet(_ContType type, Data& in, Data& out)
{
    // The Sennet line differs from the older family only in its system block.
    if (type != ContType_System)
        return convertFromBrindle(type, in, out);
    return withConverter(converter.get(), conversionMutex, ContRes_DoNothing,
                         [&](ContentConverter& c) { return c.convertSystemForSennet(in, out); });
}

unsigned int StationServer::convertFromBrindle(_ContType type, Data& in, Data& out)
{
    return runConversion(kBrindleConversions, converter.get(), conversionMutex, type, in, out);
}

unsigned int StationServer::convertFromWendle(_ContType type, Data& in, Data& out)
{
    return runConversion(kWendleConversions, converter.get(), conversionMutex, type, in, out);
}

unsigned int StationServer::convertFromFerruleV100(_ContType type, Data& in, Data& out)
{
    return runConversion(kFerruleConversions, converter.get(), conversionMutex, type, in, out);
}

unsigned int StationServer::convertFromFerruleV110(_ContType type, Data& in, Data& out)
{
    // Both versions use the same table, so a change to kFerruleConversions applies to the two of
    // them.
    return convertFromFerruleV100(type, in, out);
}

unsigned int StationServer::convertFromFerruleModule(_ContType type, Data& in, Data& out)
{
    // Only normal voices are converted for the module; other types leave out untouched.
    if (type != ContType_Voice)
        return ContRes_DoNothing;
    return withConverter(converter.get(), conversionMutex, ContRes_DoNothing,
                         [&](ContentConverter& c) { return c.convertVoiceForFerruleModule(in, out); });
}

unsigned int StationServer::convertWaveformFromBrindle(Data& in, WaveformData& out)
{
    return withConverter(converter.get(), conversionMutex, ContRes_DoNothing,
                         [&](ContentConverter& c) { return c.convertWaveformForBrindle(in, out); });
}

unsigned int StationServer::exchangeWaveformNumber(Data& data,
                                                   const std::map<unsigned int, unsigned int>& numbers)
{
    // With nothing to renumber the data is already right, so this succeeds without taking the lock
    // and even without a converter.
    if (numbers.empty())
        return ContRes_Success;
    return withConverter(converter.get(), conversionMutex, ContRes_DoNothing,
                         [&](ContentConverter& c) { return c.exchangeWaveformNumber(data, numbers); });
}

unsigned int StationServer::exchangeVoiceName(Data& data, const std::string& name)
{
    // The name passes as a C string, so it ends at the first null character if it contains one.
    return exchangeVoiceName(data, name.c_str());
}

unsigned int StationServer::exchangeVoiceName(Data& data, const char* name)
{
    if (!name)
        return ContRes_DoNothing;
    return withConverter(converter.get(), conversionMutex, ContRes_DoNothing,
                         [&](ContentConverter& c) { return c.exchangeVoiceName(data, name); });
}

unsigned int StationServer::exchangeMultiName(Data& data, const char* name)
{
    if (!name)
        return ContRes_DoNothing;
    return withConverter(converter.get(), conversionMutex, ContRes_DoNothing,
                         [&](ContentConverter& c) { return c.exchangeMultiName(data, name); });
}

bool StationServer::isUserVoiceInPerformance(Data& data)
{
    // Without a converter the answer is false, which a caller cannot tell from a performance that
    // has no user voice.
    return withConverter(converter.get(), conversionMutex, false,
                         [&](ContentConverter& c) { return c.isUserVoiceInPerformance(data); });
}

// ---------------------------------------------------------------------------------------------
// Keybanks and wave information: a keybank's first channel keeps its wave id and address in the "L" fields,
// the second channel of a stereo keybank in the "R" fields.

unsigned int StationServer::setWaveInfoToKeybank(WaveformData& waveform,
                                                 const std::vector<ProjectFile::_WaveInfo>& images)
{
    // With no images the keybanks keep the ids and addresses they have.
    if (images.empty())
        return ContRes_Success;
    // Runs across all keybanks, not within one. With images A, B and C, a stereo keybank takes A
    // as left and B as right, and a mono keybank after it takes C. A fourth image would be left
    // over and end in ContRes_BadFileFormat.
    std::size_t next = 0;
    const unsigned short count = waveform.getKeybankSum();
    for (unsigned short index = 0; index < count; ++index)
    {
        // Fewer images than channels is no error: the remaining keybanks are left as they are.
        if (next >= images.size())
            return ContRes_Success;
        WaveformData::Keybank keybank;
        unsigned int result = waveform.getKeybank(keybank, index);
        if (result != ContRes_Success)
            return result;
        keybank.waveStartAddressL = images[next].waveAddress;
        keybank.wmdIdStartAddressL = images[next].waveId;
        ++next;
        // When a stereo keybank meets the last image, only its left side is set and the right
        // fields keep their values.
        if (keybank.sampleBlockCount == 2 && next < images.size())
        {
            keybank.waveStartAddressR = images[next].waveAddress;
            keybank.wmdIdStartAddressR = images[next].waveId;
            ++next;
        }
        // getKeybank filled a local copy, so the changes count only once they are written back. A
        // failure here or in getKeybank leaves the earlier keybanks already changed.
        result = waveform.setKeybank(keybank, index);
        if (result != ContRes_Success)
            return result;
    }
    return next < images.size() ? ContRes_BadFileFormat : ContRes_Success;
}

// The reverse of setWaveInfoToKeybank: one image for each channel, in keybank order, left before
// right. That order must stay the same in both, because the images are matched by position alone.
// On a failure, images holds those of the keybanks read so far.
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
        const unsigned int left = keybank.wmdIdStartAddressL;
        // The address is worked out from the id and not taken from the keybank's address field.
        // With this server's own methods an id of 4096 gives size 0, id 4096 and address 4096.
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

unsigned int StationServer::receiveWaveImageFromMemory(unsigned char*, unsigned int, unsigned int,
                                                       unsigned int)
{
    // Reports success but leaves the caller's buffer as it was, so its contents are not wave data
    // after this call.
    return ContRes_Success;
}

unsigned int StationServer::getDimmSize()
{
    return kDimmSize;
}

unsigned int StationServer::getUnusedDimmSize()
{
    // The same value as the total size, since nothing is ever stored; a wave just sent does not
    // reduce it.
    return kDimmSize;
}

void StationServer::clearDimm() {}

unsigned int StationServer::getWaveId(unsigned int size)
{
    // The id is simply the size, and getWaveAddress returns the id in turn: a wave of 4096 bytes
    // has id 4096 and address 4096. Nothing is allocated, which is why releaseWaveId has nothing
    // to free.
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
    // A name the base class accepts is finished here, which keeps it from being listed a second
    // time by the code below.
    if (Server::encodeFileListElement(list, directory, name) == ContRes_Success)
        return ContRes_Success;
    // The two parts are joined without a separator, so directory has to end with one.
    const std::string path = directory + name;
    struct stat status
    {
    };
    const unsigned int result = Utility::stat(path.c_str(), &status);
    if (result != ContRes_Success)
        return result;
    // Directories and other special files are passed over with success, as are unknown extensions
    // further down. Success therefore does not mean that a record was written.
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
        // The mask drops the file type and the special bits: a mode of 0100644 is written as 0644.
        list.writeU32(status.st_mode & 0777);
        list.writeU32(status.st_uid);
        list.writeU32(status.st_gid);
        list.writeU32(static_cast<std::uint32_t>(status.st_size));
        break;
    }
    return ContRes_Success;
}

// The returned object is allocated on the heap and is the caller's to delete. When neither the
// base class nor a reader here takes the file, the return is null and result keeps what the base
// class put there.
ProjectFile* StationServer::createProjectFile(const char* path, unsigned int mode, unsigned int projectId,
                                              unsigned int& result)
{
    if (ProjectFile* own = Server::createProjectFile(path, mode, projectId, result))
        return own;
    // Files of the other families can only be read, so an open in another mode ends here.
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
    if (container && result == ContRes_Success)
        return container;
    // A reader can exist and still have failed, so both the pointer and result are checked. The
    // failed object is deleted here, while result carries the reason to the caller; deleting a
    // null pointer does nothing.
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
    for (unsigned char c : entry.name)
    {
        // One byte outside ASCII discards the whole name, not just that character. The waveform is
        // still created, with an empty name.
        if (c > 0x7F)
        {
            entry.name.clear();
            // The loop must end here, because clearing the string invalidates the iterators it
            // runs on.
            break;
        }
    }
    entry.number = number;
    // The configuration is rewritten only after the entry has been set, and the result of that
    // rewrite is ignored: a failed write does not undo the entry or change the number returned.
    if (setEntryInformation(ContType_Waveform, entry) != ContRes_Success)
        return ContentNumber_Void;
    (void)overwriteConfiguration(ContType_Waveform, false);
    return entry.number;
}

unsigned int StationServer::removeWaveform(unsigned int number)
{
    const unsigned int result = removeContentNumber(ContType_Waveform, number, false);
    // Rewritten only if the number was really removed. The caller gets the result of the removal,
    // not that of the rewrite.
    if (result == ContRes_Success)
        (void)overwriteConfiguration(ContType_Waveform, false);
    return result;
}

} // namespace ContSrv
