/*
 * Answers content requests from client ports and keeps the model's user tables in step with
 * catalogue files in the work directory. receiveMain() finds the handler of a request in a table;
 * longer jobs are queued as parameter objects for the ServerWorker, and their progress goes back
 * through sendLoadProgress() and sendSaveProgress(). Access to the model and to the client ports
 * is guarded by the port manager's mutex, taken as a ManagerLock where the caller does not hold it
 * already. That lock can be refused, and the functions then change nothing in the model.
 */
#include "contsrv/Server.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <set>

#include "contsrv/Configuration.h"
#include "contsrv/Data.h"
#include "contsrv/DataFile.h"
#include "contsrv/File.h"
#include "contsrv/FileLayer.h"
#include "contsrv/VoiceNumber.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/EvtTypes.h"
#include "evtsrv/MemoryHolder.h"
#include "jstd/JDebug.h"
#include "server/ServerOperationsPrivate.h"
#include "server/ServerWorker.h"

namespace ContSrv
{

using ModelSrv::ModelPartId_Void;
namespace VN = VoiceNumber;

LoadProjectParameter::~LoadProjectParameter() = default;
SaveProjectParameter::~SaveProjectParameter()
{
    // The job writes the container; a record dropped unrun (a refused save, a queue emptied at
    // shutdown) must not build it on its way out.
    if (data != nullptr)
        data->discardWrite();
}

namespace server_server
{

constexpr unsigned int PayloadRoom = 64;

// Three values close a request: finished, cancelled and failed. The progress senders use this to
// decide when an id leaves the running set, so a new closing value has to be added here or its id
// would stay marked as running.
bool isProgressEnd(unsigned int progress)
{
    return progress == ProgressValue_End || progress == ProgressValue_CancelEnd ||
           progress == ProgressValue_ErrorEnd;
}

// A null payload and a failed read both give false. Successive calls take successive values from
// the payload, so handlers chain them in the order the client wrote them, and the chain stops at
// the first one that fails.
bool readU32(EvtSrv::MemoryHolder* payload, std::uint32_t& value)
{
    return payload != nullptr && payload->readU32(value);
}

// The user types in the order the server builds and reloads them.
// The user types with a catalogue, in the order the server builds and reloads them; waveforms
// come last, because at start they are dropped where the others are read.
constexpr _ContType catalogueOrder[] = {ContType_MultiTemplate, ContType_Master,   ContType_Performance,
                                        ContType_Voice,         ContType_Arpeggio, ContType_Pattern,
                                        ContType_Song,          ContType_Remote,   ContType_Waveform};

} // namespace server_server
using server_server::catalogueOrder;
using server_server::PayloadRoom;

// ---------------------------------------------------------------------------------------------
// Construction and destruction

Server::Server(EvtSrv::EventPortManager* manager, std::uint16_t userMultiTemplateSum,
               std::uint16_t userMasterSum, std::uint16_t userPerformanceSum, std::uint16_t normalVoiceSum,
               std::uint16_t drumVoiceSum, std::uint16_t mixingVoiceSum, std::uint16_t sampleVoiceSum,
               std::uint16_t userWaveformSum, std::uint16_t userArpeggioSum, std::uint16_t userPatternSum,
               std::uint16_t userSongSum, std::uint16_t userRemoteSum, const char* presetDirectoryArgument,
               const char* userDirectory, bool localModelServer, FileLayer& fileLayerArgument)
    : Interface(manager, userMultiTemplateSum, userMasterSum, userPerformanceSum, normalVoiceSum,
                drumVoiceSum, mixingVoiceSum, sampleVoiceSum, userWaveformSum, userArpeggioSum,
                userPatternSum, userSongSum, userRemoteSum, presetDirectoryArgument, localModelServer),
      mmsClientPortIndex(EvtSrv::EvtPortIndex_Max), cmsClientPortIndex(EvtSrv::EvtPortIndex_Max),
      fileLayer(fileLayerArgument), lastSampleVoice(ContentNumber_Void),
      worker(std::make_unique<ServerWorker>(*this))
{
    // A null userDirectory counts as empty text, since building a std::string from a null pointer
    // is undefined. The two paths made from it end in a slash because catalogue and subdirectory
    // names are appended to them directly.
    const std::string user = userDirectory ? userDirectory : "";
    workDirectory = user + "/contents/current/";
    storageDirectory = user + "/contents/storage/";
    presetDirectory =
        std::string(presetDirectoryArgument ? presetDirectoryArgument : "") + PresetContentsDirectoryName;

    // Without a model this whole block is skipped, while the storage device manager is still
    // created and the version texts are still set. Methods that need the tables test the pointer
    // themselves.
    if (model != nullptr)
    {
        (void)clearFavoriteEditFlag();
        (void)setCurrentSongNumber(0);
        (void)Interface::setWorkDirectory(workDirectory.c_str());
        (void)setStorageDirectory(storageDirectory.c_str());
        (void)setPresetDirectory(presetDirectory.c_str());
        (void)setClavierType(1);

        // Performance slots are numbered by their own index, so slot 5 holds content number 5.
        // Voice slots get theirs from initialVoiceNumber(), which works from the size table
        // because voices are split into several kinds.
        for (unsigned short i = 0; i < model->userPerformances.getElementCount(); ++i)
            (void)model->userPerformances[i].contentNumber.set(i, false);
        for (unsigned short i = 0; i < model->userVoices.getElementCount(); ++i)
            (void)model->userVoices[i].contentNumber.set(VN::initialVoiceNumber(sizeTable, i), false);
        subscribeVoiceUpdater();

        // Table i is filled from PresetCatalogueNames[i], so the order of the names has to match
        // the order in which getPresetTable() numbers the tables.
        for (unsigned short i = 0; i < 8; ++i)
            reloadConfiguration(*model->getPresetTable(i), presetDirectory + PresetCatalogueNames[i]);

        // Runs after the preset catalogues, because loading a preset table writes favoriteFlag
        // from the catalogue record and would overwrite flags taken from the favourite file
        // earlier.
        reloadFavoriteFile();

        for (_ContType type : catalogueOrder)
        {
            // Waveform stands last in catalogueOrder, so the voice catalogue has been dealt with
            // by now and removeSampleVoiceContent() can find the sample voices and their file
            // names through the model. Moved ahead of Voice, this branch would find no reloaded
            // sample voices to remove.
            if (type == ContType_Waveform)
            {
                // Waveforms are never kept from an earlier run, nor the sample voices made of them.
                (void)removeContentAll(type);
                (void)overwriteConfiguration(type, false);
                (void)removeSampleVoiceContent();
                continue;
            }
            (void)removeContent(type, ModelPartId_Void, false);
            const std::string path = workDirectory + getConfigurationName(type);
            // The table was emptied just above, so the reload adds to nothing. With no catalogue
            // the stored files of the type are removed as well, and a new catalogue is written
            // from the empty table.
            if (File::exists(path.c_str()))
            {
                (void)reloadConfiguration(type, path);
            }
            else
            {
                (void)removeContentAll(type);
                (void)overwriteConfiguration(type, false);
            }
        }
    }

    // The internal device; removable ones come from the hot-plug log once the owner names one.
    storageDeviceManager = std::make_unique<StorageDeviceManager>(storageDirectory.c_str());

    (void)readFirmwareVersion();
}

Server::~Server()
{
    if (worker->isStarted() && !worker->isStopping())
        JSTD::JDebug::dumpError(
            "!!! ContSrv::Server::~Server: the save and load thread was still running; the "
            "owner stops it before destroying the server.\n");
    // Stopped before the loop below, because jobs work on this server and could still be using a
    // container that the loop deletes. The map owns its containers, so closing the server frees
    // those that clients left open.
    stopSaveLoadThread();
    for (auto& [id, container] : openProjects)
        delete container;
    openProjects.clear();
}

// ---------------------------------------------------------------------------------------------
// Hooks: a plain server has no converters, no wave memory, no network and no devices.

unsigned int Server::convertFromSennet(_ContType, Data&, Data&)
{
    // This and the other hooks that answer ContRes_DoNothing leave their reference arguments
    // untouched. A caller has to test the result before it reads a list, a capacity or converted
    // data from them.
    return ContRes_DoNothing;
}
unsigned int Server::convertFromBrindle(_ContType, Data&, Data&)
{
    return ContRes_DoNothing;
}
unsigned int Server::convertFromWendle(_ContType, Data&, Data&)
{
    return ContRes_DoNothing;
}
unsigned int Server::convertFromFerruleV100(_ContType, Data&, Data&)
{
    return ContRes_DoNothing;
}
unsigned int Server::convertFromFerruleV110(_ContType, Data&, Data&)
{
    return ContRes_DoNothing;
}
unsigned int Server::convertFromFerruleModule(_ContType, Data&, Data&)
{
    return ContRes_DoNothing;
}
unsigned int Server::convertWaveformFromBrindle(Data&, WaveformData&)
{
    return ContRes_DoNothing;
}
unsigned int Server::exchangeMultiName(Data&, const char*)
{
    return ContRes_DoNothing;
}
unsigned int Server::mountSharedDirectory(const std::string&, const std::string&, const std::string&,
                                          const std::string&, const std::string&)
{
    return ContRes_DoNothing;
}
unsigned int Server::remountSharedDirectory(const std::string&)
{
    return ContRes_DoNothing;
}
unsigned int Server::unmountSharedDirectory(const std::string&, const std::string&, const std::string&)
{
    return ContRes_DoNothing;
}
unsigned int Server::getHostList(std::vector<std::string>&)
{
    return ContRes_DoNothing;
}
unsigned int Server::getSharedDirectoryList(const std::string&, const std::string&, const std::string&,
                                            std::vector<std::string>&)
{
    return ContRes_DoNothing;
}
unsigned int Server::getStorageDeviceCapacity(const std::string&, unsigned int&, unsigned int&)
{
    return ContRes_DoNothing;
}
unsigned int Server::executeStorageDeviceFormat(const std::string&, const std::string&, const std::string&,
                                                StorageDevice::_FileSystem)
{
    return ContRes_DoNothing;
}
unsigned int Server::loadWaveImage(unsigned int, GenericWaveFile*, unsigned int, unsigned int, unsigned int,
                                   unsigned int, unsigned int)
{
    return ContRes_DoNothing;
}
unsigned int Server::saveWaveImage(unsigned int, GenericWaveFile*, unsigned int, unsigned int, unsigned int&)
{
    return ContRes_DoNothing;
}
unsigned int Server::getDimmSize()
{
    return 0;
}
unsigned int Server::getUnusedDimmSize()
{
    return 0;
}
void Server::clearDimm() {}
unsigned int Server::getWaveId(unsigned int)
{
    return WaveId_Void;
}
unsigned int Server::getWaveAddress(unsigned int)
{
    return WaveAddress_Void;
}
unsigned int Server::getWaveSize(unsigned int)
{
    return 0;
}
void Server::releaseWaveId(unsigned int) {}
// Reports success where most hooks here answer ContRes_DoNothing. handleReflectNetworkSetup()
// passes the result on to the client, so on a plain server the client sees its request as
// completed.
unsigned int Server::reflectNetworkSetup(bool)
{
    return ContRes_Success;
}
unsigned int Server::initializeZNetDriver()
{
    return ContRes_Success;
}

// Accepts a path by its last four characters, compared in upper case, and leaves the opening to
// openContainerFile(). A name such as song.abc is tested as .ABC. On a refusal the return value is
// null and result holds ContRes_IllegalFileName.
ProjectFile* Server::createProjectFile(const char* path, unsigned int mode, unsigned int projectId,
                                       unsigned int& result)
{
    const std::string name = path ? path : "";
    // Tested before substr(), because size() is unsigned and a three-letter name would make size()
    // - 4 wrap to a huge position, at which substr() throws.
    if (name.size() < 4)
    {
        result = ContRes_IllegalFileName;
        return nullptr;
    }
    std::string extension = name.substr(name.size() - 4);
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (extension != ProjectExtension_All && extension != ProjectExtension_Voice &&
        extension != ProjectExtension_SeqChain && extension != ProjectExtension_VoiceEditor)
    {
        result = ContRes_IllegalFileName;
        return nullptr;
    }
    return openContainerFile(path, mode, projectId, result);
}

// ---------------------------------------------------------------------------------------------
// Catalogues and model

void Server::getWorkDirectory(std::string& path, _ContType type)
{
    path = workDirectory + getSubDirectoryName(type);
}

// Writes the catalogue of a type anew from the model and tells the clients to read the contents
// again. Pass lockManager as false when the mutex is already held, as setEntryInformation() does
// while its own ManagerLock is alive.
unsigned int Server::overwriteConfiguration(_ContType type, bool lockManager)
{
    if (model == nullptr)
        return ContRes_ModelError;
    UserContentsTable* table = model->getUserTable(type);
    if (table == nullptr)
        return ContRes_DoNothing;
    // The model and the catalogue are read and written under the port manager's mutex, like every
    // other use of the model: a rename on a client's thread must not tear the list in between.
    std::optional<ServerWorker::ManagerLock> lock;
    // emplace() returns the new lock, so the condition tests whether the mutex was obtained. The
    // optional keeps it until the function returns, which covers reading the table, writing the
    // file and sending the notice.
    if (lockManager && !lock.emplace(*worker))
        return ContRes_TimeOut;
    std::vector<_ContentInfo> list;
    unsigned int result = Interface::getContentInfoList(*table, list, false, 0, ModelPartId_Void);
    if (result == ContRes_Success)
    {
        result = writeConfiguration(type, list);
        // The model changed whatever became of the file: the clients read it again.
        EvtSrv::MemoryHolder payload(PayloadRoom);
        payload.writeU32(type);
        (void)sendClientPort(EvtTyp_UpdateContents, &payload, nullptr, EvtSrv::EvtBehave_Void);
    }
    return result;
}

unsigned int Server::writeConfiguration(_ContType type, const std::vector<_ContentInfo>& list)
{
    const std::string path = workDirectory + getConfigurationName(type);
    // The list is encoded in memory as a whole and passed on in one call, so the file layer
    // receives the complete catalogue rather than a series of partial writes.
    const std::vector<unsigned char> bytes = Configuration::encode(list);
    const unsigned int result = fileLayer.writeStoredFile(path.c_str(), bytes.data(), bytes.size());
    if (result != ContRes_Success)
        JSTD::JDebug::dumpError("can't write data to configuration file[%s].\n", path.c_str());
    return result;
}

// Works from the outside in: first the catalogue file, then the stored files of the type, then its
// entries in the model. A directory that cannot be listed skips the middle step, and the model is
// still emptied.
unsigned int Server::removeContentAll(_ContType type, bool)
{
    const char* catalogue = getConfigurationName(type);
    // A type without a catalogue has an empty name. Appending that would give the path of the work
    // directory itself, which must not reach File::remove().
    if (catalogue[0] != '\0')
        (void)File::remove((workDirectory + catalogue).c_str());
    // Every stored file of the subdirectory goes, except what is parked in the undo directory
    // inside it: parked contents stay until they are brought back or dropped, and a restore of
    // the whole type relies on them surviving this removal.
    const std::string subdirectory = workDirectory + getSubDirectoryName(type);
    const std::string undo = getUndoDirectory(type);
    std::vector<FileLayer::DirectoryEntry> entries;
    if (fileLayer.listDirectory(subdirectory.c_str(), entries) == ContRes_Success)
    {
        for (const FileLayer::DirectoryEntry& entry : entries)
        {
            // Entries that the file layer does not mark as stored are left where they are.
            if (!entry.stored)
                continue;
            const std::string path = subdirectory + entry.name;
            if (!entry.directory)
                (void)File::remove(path.c_str());
            else if (path + "/" != undo)
                (void)File::remove((path + "/*").c_str());
        }
    }
    return removeContent(type, ModelPartId_Void, true);
}

void Server::removeDataFileOfVoice(const std::string& fileName)
{
    (void)fileLayer.removeFile((workDirectory + getSubDirectoryName(ContType_Voice) + fileName).c_str());
}

unsigned int Server::removeSampleVoiceContent()
{
    if (model == nullptr)
        return ContRes_ModelError;
    // Voice slots lie in the order normal, drum, mixing, sample, so the sum of the first three
    // sizes is the first sample slot. The sum is made in 32 bits because the sizes are 16-bit
    // values.
    const std::uint32_t first = static_cast<std::uint32_t>(sizeTable.normalVoiceSum) +
                                sizeTable.drumVoiceSum + sizeTable.mixingVoiceSum;
    unsigned int result = ContRes_Success;
    for (std::uint32_t id = first; id < model->userVoices.getElementCount(); ++id)
    {
        const auto slot = static_cast<std::uint16_t>(id);
        _ContentInfo info;
        result = getContentInformation(ContType_Voice, slot, info);
        // A slot that cannot be read or holds no content is passed over, whereas a failed removal
        // further down ends the loop and leaves the later sample voices in place.
        if (result != ContRes_Success || info.contentNumber == ContentNumber_Void)
            continue;
        removeDataFileOfVoice(info.fileName);
        result = removeContent(ContType_Voice, slot, true);
        if (result != ContRes_Success)
            return result;
    }
    return result;
}

// A type that fails does not stop the ones after it. The returned code is that of the first
// failure, so later failures show up on the error output but not in the result.
unsigned int Server::reloadAllConfiguration()
{
    unsigned int result = ContRes_Success;
    for (_ContType type : catalogueOrder)
    {
        const unsigned int reloaded = reloadContents(type, workDirectory + getConfigurationName(type));
        if (result == ContRes_Success)
            result = reloaded;
    }
    reloadFavoriteFile();
    return result;
}

// A catalogue that does not exist lists nothing: the table is left as it is without a word (the editor's
// factory content has no catalogue of the types it has no presets of, and a type's contents may all be gone).
// One that exists and cannot be read is named by the reader.
void Server::reloadConfiguration(PresetContentsTable& table, const std::string& path)
{
    if (!File::exists(path.c_str()))
        return;
    Configuration catalogue(path.c_str(), OpenMode_Read, nullptr);
    std::vector<_ContentInfo>* list = nullptr;
    (void)catalogue.getContentInfo(list);
    if (list == nullptr)
        return;
    // Records from position ModelPartIndex_All onwards are dropped, so no element is written under
    // that special index.
    const std::size_t count =
        list->size() < ModelSrv::ModelPartIndex_All ? list->size() : ModelSrv::ModelPartIndex_All;
    for (std::size_t i = 0; i < count; ++i)
    {
        const _ContentInfo& info = (*list)[i];
        _PresetContentInfo element;
        element.contentNumber = info.contentNumber;
        element.favoriteFlag = info.favoriteFlag;
        copyToField(element.contentName, sizeof element.contentName, info.contentName);
        copyToField(element.fileName, sizeof element.fileName, info.fileName);
        const auto index = static_cast<unsigned short>(i);
        table.currentElement = index;
        (void)table.set(element, index, false);
    }
}

namespace server_server
{
// Takes the path, the position as a size_t, the content number and the reason, in that order. The
// calls that use it have to keep to these types, since a variadic call cannot convert them.
// Positions count from 0.
constexpr char kNotReloaded[] =
    "Configuration file [%s] was not reloaded: its entry %zu (content number %06X) %s; "
    "the contents of its type are kept as they were.\n";

// The records of a catalogue, read whole; a missing catalogue lists nothing. False (the reader has named the
// file) when it exists and cannot be read.
bool readCatalogue(const std::string& path, std::vector<_ContentInfo>& records)
{
    records.clear();
    if (!File::exists(path.c_str()))
        return true;
    Configuration catalogue(path.c_str(), OpenMode_Read, nullptr);
    if (catalogue.getLastResult() != ContRes_Success)
        return false;
    std::vector<_ContentInfo>* list = nullptr;
    (void)catalogue.getContentInfo(list);
    // The list was obtained from catalogue, so its records are swapped out while that object is
    // still alive. This also spares a copy of every record with its strings.
    if (list != nullptr)
        records.swap(*list);
    return true;
}

// The records of a catalogue to reload, read whole (readCatalogue) and each naming no more related files than
// a content may hold: ContRes_Success, ContRes_ReadError, or ContRes_BadFileFormat with the first record that
// names more named on the error output.
unsigned int readReloadable(const std::string& path, std::vector<_ContentInfo>& records)
{
    if (!readCatalogue(path, records))
        return ContRes_ReadError;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].relatedFiles.size() > RelatedFiles_Max)
        {
            JSTD::JDebug::dumpError(kNotReloaded, path.c_str(), i, records[i].contentNumber,
                                    "names more related files than a content may");
            return ContRes_BadFileFormat;
        }
    return ContRes_Success;
}
} // namespace server_server
using server_server::kNotReloaded;
using server_server::readReloadable;

// Adds the records of a catalogue to what the type already holds and removes nothing, which is why
// the constructor empties the type first. reloadContents() is the variant that also drops contents
// the catalogue does not list.
unsigned int Server::reloadConfiguration(_ContType type, const std::string& path)
{
    // Every record must find its place before any is added: a catalogue is taken whole or not at all.
    std::vector<_ContentInfo> records;
    if (const unsigned int read = readReloadable(path, records); read != ContRes_Success)
        return read;
    // A value equal to records.size() means that every record has a place; a smaller one is the
    // position of the first that has none. Both branches below keep to this convention.
    std::size_t unplaced = records.size();
    if (type == ContType_Voice)
    {
        std::vector<std::uint32_t> numbers;
        for (const _ContentInfo& record : records)
            numbers.push_back(record.contentNumber);
        // Voices are tested as one list instead of number by number as the other types are, and
        // the false says that the contents now present are not about to be replaced.
        unplaced = firstVoiceWithoutPlace(numbers, false);
    }
    else
    {
        for (std::size_t i = 0; i < records.size() && unplaced == records.size(); ++i)
            if (!findsContentPlace(type, records[i].contentNumber))
                unplaced = i;
    }
    if (unplaced < records.size())
    {
        JSTD::JDebug::dumpError(kNotReloaded, path.c_str(), unplaced, records[unplaced].contentNumber,
                                "finds no place among the contents");
        return ContRes_BadFileFormat;
    }
    unsigned int result = ContRes_Success;
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        unsigned int added = ContRes_Void;
        // addContentInformation() returns the slot it used, or ModelPartId_Void on failure with
        // the reason in added. The test on result means the first failure alone is logged and
        // returned.
        if (addContentInformation(type, records[i], added) == ModelPartId_Void && result == ContRes_Success)
        {
            // Not expected once every record found its place; the records after it are still added.
            JSTD::JDebug::dumpError(kNotReloaded, path.c_str(), i, records[i].contentNumber,
                                    "could not be added");
            result = added;
        }
    }
    return result;
}

// Works in passes: read the records, plan a slot for each, remove what must go, then write what
// differs. Up to the end of the planning loop nothing in the model has changed, so a refusal there
// leaves the type as it was.
unsigned int Server::reloadContents(_ContType type, const std::string& path)
{
    UserContentsTable* table = model == nullptr ? nullptr : model->getUserTable(type);
    if (table == nullptr)
        return ContRes_ModelError;
    // Every record must find its place before anything changes: the type's contents are made those of the
    // catalogue whole, or kept as they are.
    std::vector<_ContentInfo> records;
    if (const unsigned int read = readReloadable(path, records); read != ContRes_Success)
        return read;
    // One slot per record, with ModelPartId_Void where none was found. The loop after it must
    // refuse such records, because the slots are used as indexes into ending further down.
    const std::vector<std::uint16_t> slots = planContents(type, records);
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i] == ModelPartId_Void)
        {
            JSTD::JDebug::dumpError(kNotReloaded, path.c_str(), i, records[i].contentNumber,
                                    "finds no place among the contents");
            return ContRes_BadFileFormat;
        }
    // The record each slot ends with (the last of a number listed twice).
    const std::uint16_t count = table->getElementCount();
    // Holds a record position for each slot, with records.size() meaning that no record ends
    // there. If records 0, 1 and 2 are planned for slots 4, 7 and 4, then ending[4] is 2 and
    // ending[7] is 1, so record 0 is not written at all.
    std::vector<std::size_t> ending(count, records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        ending[slots[i]] = i;
    // The contents the catalogue does not list go first, freeing their slots (and their numbers, where a
    // content of another number takes the slot); a content already as the catalogue has it is left alone, so
    // that a reload after a load rebuilds nothing the load just wrote.
    for (std::uint16_t id = 0; id < count; ++id)
    {
        std::uint32_t held = ContentNumber_Void;
        (void)getContentNumber(type, id, held);
        // A slot needs no removal when a record ends in it and it is a fixed slot, is without a
        // number, or already carries that record's number. If slot 3 holds number 10 and its
        // record has number 12, the old content goes now and the new one is written in the next
        // loop.
        const bool listed =
            ending[id] != records.size() &&
            (keepsSlot(type, id) || held == ContentNumber_Void || held == records[ending[id]].contentNumber);
        if (!listed && !holdsNoContent(type, id))
            (void)removeContentFromModel(type, id, *table, false);
    }
    unsigned int result = ContRes_Success;
    for (std::uint16_t id = 0; id < count; ++id)
    {
        // Skips slots without a record and slots whose content already equals the record. The
        // remaining slots are written, and a failure does not keep the later ones from being
        // tried.
        if (ending[id] == records.size() || holdsContent(type, id, records[ending[id]]))
            continue;
        const unsigned int set = setContentInformation(type, (*table)[id], records[ending[id]], id);
        if (set != ContRes_Success && result == ContRes_Success)
        {
            JSTD::JDebug::dumpError(kNotReloaded, path.c_str(), ending[id], records[ending[id]].contentNumber,
                                    "could not be written");
            result = set;
        }
    }
    (void)overwriteFavoriteEditFlag(type);
    return result;
}

// The favourite file holds one byte per preset voice, byte i for element i. For 1000 elements and
// a file of 600 bytes, elements 0 to 599 take their flag from the file and 600 to 999 are set to
// 0. A missing file therefore clears every flag, and bytes beyond the table are ignored.
void Server::reloadFavoriteFile()
{
    if (model == nullptr)
        return;
    PresetContentsTable& table = model->presetVoices;
    const unsigned short elements = table.getElementSum();
    unsigned int count = 0;
    {
        DataFile file((workDirectory + FavoriteFileName).c_str(), OpenMode_Read);
        Data* data = file.isOpen() ? file.openData() : nullptr;
        if (data != nullptr)
        {
            count = data->payloadSize() < elements ? data->payloadSize() : elements;
            const unsigned char* bytes = data->payloadBytes();
            for (unsigned int i = 0; i < count; ++i)
            {
                const auto index = static_cast<unsigned short>(i);
                // The element is read before it is written back, so that its number and names are
                // preserved and the flag is the one field replaced.
                _PresetContentInfo element{};
                table.currentElement = index;
                (void)table.get(element, index, false);
                element.favoriteFlag = bytes[i];
                table.currentElement = index;
                (void)table.set(element, index, false);
            }
            (void)file.closeData(data);
        }
    }
    // Starts where the file ended. With no readable file count is still 0, and the loop goes over
    // the whole table.
    for (unsigned int i = count; i < elements; ++i)
    {
        const auto index = static_cast<unsigned short>(i);
        _PresetContentInfo element{};
        table.currentElement = index;
        (void)table.get(element, index, false);
        element.favoriteFlag = 0;
        (void)table.set(element, index, false);
    }
    (void)overwriteFavoriteEditFlag(ContType_Voice);
}

unsigned int Server::getContentInfoList(_ContType type, std::vector<_ContentInfo>& list)
{
    if (model == nullptr)
        return ContRes_ModelError;
    UserContentsTable* table = model->getUserTable(type);
    if (table == nullptr)
        return ContRes_DoNothing;
    return Interface::getContentInfoList(*table, list, false, 0, ModelPartId_Void);
}

void Server::getSampleVoiceName(std::string& name, unsigned int waveformNumber)
{
    name = VN::sampleVoiceName(waveformNumber);
}

// Gathers the numbers held in the sample voice slots and then tries the candidates from
// CurrentSampleFirst upwards, so the lowest free one is returned. When none is free, number is
// left as the caller set it.
unsigned int Server::getUnusedSampleVoiceNumber(unsigned int& number)
{
    if (model == nullptr)
        return ContRes_ModelError;
    std::set<std::uint32_t> used;
    const std::uint32_t first = static_cast<std::uint32_t>(sizeTable.normalVoiceSum) +
                                sizeTable.drumVoiceSum + sizeTable.mixingVoiceSum;
    for (std::uint32_t id = first; id < model->userVoices.getElementCount(); ++id)
    {
        std::uint32_t value = ContentNumber_Void;
        (void)model->userVoices[static_cast<unsigned short>(id)].contentNumber.get(value, false);
        used.insert(value);
    }
    for (std::uint32_t candidate = VN::CurrentSampleFirst; candidate <= VN::CurrentSampleLast; ++candidate)
    {
        // The set holds numbers as the model stores them, so a candidate is converted by
        // getVoiceContentNumber() before it is looked up, and the converted value is the one
        // returned.
        const std::uint32_t value = getVoiceContentNumber(candidate);
        if (used.count(value) == 0)
        {
            number = value;
            return ContRes_Success;
        }
    }
    return ContRes_NoEmptyNumber;
}

// path is left alone when the number belongs to no waveform. Otherwise it is set to the waveform
// directory before getFilename() receives it.
unsigned int Server::getWaveformFileName(unsigned int waveformNumber, std::string& path)
{
    const std::uint16_t id = getContentId(ContType_Waveform, waveformNumber);
    if (id == ModelPartId_Void)
        return ContRes_DoNothing;
    path = workDirectory + getSubDirectoryName(ContType_Waveform);
    return getFilename(ContType_Waveform, id, path);
}

void Server::sendPostLoadWaveformEvent()
{
    noticeFromWorker(cmsName, EvtTyp_PostLoadWaveform, nullptr);
}

// Maps the number in the text to a value from 0 to 127 by taking off 10: 11 gives 1, 25 gives 15
// and 137 gives 127, which is also the answer for anything larger. A null line, a number below 11
// and text without a leading number, which atoi reads as 0, give 0.
std::uint8_t Server::identifyVersionFromLine(const char* line)
{
    if (line == nullptr)
        return 0;
    const int n = std::atoi(line);
    if (n < 11)
        return 0;
    if (n > 137)
        return 127;
    return static_cast<std::uint8_t>(n - 10);
}

unsigned int Server::readFirmwareVersion()
{
    // The instrument keeps its release text in a system file; the editor has none and must not read
    // the host's own system files, so every line counts as missing.
    const char* lines[4] = {nullptr, nullptr, nullptr, nullptr};
    (void)setFirmwareVersion(lines[0] ? lines[0] : "");
    (void)setKernelVersion(lines[1] ? lines[1] : "");
    (void)setContentsVersion(lines[2] ? lines[2] : "");
    (void)setIdentifyVersion(identifyVersionFromLine(lines[3]));
    return ContRes_Success;
}

// Appends slot indexes, not content numbers, of the waveform slots that are empty. Slot 0 is left
// out, hence the early return for a table with fewer than two elements. Entries already in the
// list stay.
void Server::getUnusedWaveformList(std::deque<unsigned int>& list)
{
    if (model == nullptr || model->userWaveforms.getElementCount() < 2)
        return;
    for (unsigned short id = 1; id < model->userWaveforms.getElementCount(); ++id)
    {
        std::uint32_t number = 0;
        (void)model->userWaveforms[id].contentNumber.get(number, false);
        if (number == ContentNumber_Void)
            list.push_back(id);
    }
}

// Reduces the contents of the model to the voices in one number range and the waveforms those
// voices use. The links run through file names: a voice lists related files, and a waveform
// belongs to it when its own file name is among them. Both lists are working copies, so the model
// is not changed.
unsigned int Server::selectVoiceWave(std::vector<_ContentInfo>& voices, std::vector<_ContentInfo>& waveforms,
                                     _VoiceType voiceType, unsigned int number)
{
    if (model == nullptr)
        return ContRes_ModelError;
    unsigned int r = getContentInfoList(ContType_Voice, voices);
    if (r != ContRes_Success)
        return r;
    r = getContentInfoList(ContType_Waveform, waveforms);
    if (r != ContRes_Success)
        return r;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    getVoiceContentNumberLimit(voiceType, number, low, high);

    std::set<std::uint32_t> named;
    std::vector<_ContentInfo> kept;
    for (_ContentInfo& voice : voices)
    {
        if (voice.contentNumber < low || voice.contentNumber > high)
            continue;
        std::vector<std::string> files;
        // A related file that matches no waveform is dropped from the voice's copy, so the voices
        // handed back refer to waveforms that are in the second list.
        for (const std::string& file : voice.relatedFiles)
        {
            for (const _ContentInfo& waveform : waveforms)
            {
                if (waveform.fileName == file)
                {
                    // Kept as a set of numbers because several voices may use the same waveform,
                    // which must appear once in the result.
                    named.insert(waveform.contentNumber);
                    files.push_back(file);
                    break;
                }
            }
        }
        voice.relatedFiles.swap(files);
        kept.push_back(std::move(voice));
    }
    voices.swap(kept);
    std::vector<_ContentInfo> keptWaveforms;
    for (_ContentInfo& waveform : waveforms)
    {
        if (named.count(waveform.contentNumber) != 0)
            keptWaveforms.push_back(std::move(waveform));
    }
    waveforms.swap(keptWaveforms);
    return ContRes_Success;
}

namespace server_server
{
// The two overloads let checkSum() read the number from a model record or a container entry, so
// that one template serves both callers.
std::uint32_t numberOf(const _ContentInfo& info)
{
    return info.contentNumber;
}
std::uint32_t numberOf(const ProjectFile::EntryElement& entry)
{
    return entry.number;
}

// Tells whether incoming mixing and sample voices fit beside those that remain in the model.
// Voices inside the destination range are not counted because the incoming ones replace them. With
// 10 incoming mixing voices, 3 that stay and a capacity of 12, the sum of 13 gives
// ContRes_MixingVoiceFull.
template <class Element>
unsigned int checkSum(Server& server, ContentsServiceModel* model, const _ContentsSizeTable& sizes,
                      const std::vector<Element>& list, _VoiceType voiceType, unsigned int destination)
{
    if (model == nullptr)
        return ContRes_ModelError;
    std::uint32_t mixing = 0;
    std::uint32_t sample = 0;
    for (const Element& element : list)
    {
        const std::uint32_t number = numberOf(element);
        if (!VN::isSequencerVoice(number))
            continue;
        if (VN::isMixingVoice(number))
            ++mixing;
        else
            ++sample;
    }
    // A list without sequencer voices needs no room of this kind, so it passes whatever the model
    // holds at the moment.
    if (mixing == 0 && sample == 0)
        return ContRes_Success;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    Interface::getVoiceContentNumberLimit(voiceType, destination, low, high);
    // True for a sequencer voice number outside low to high. A number outside the sequencer range
    // as a whole fails both halves and is not counted.
    auto stays = [&](std::uint32_t x)
    { return (x >= VN::SequencerFirst && x < low) || (x > high && x <= VN::SequencerLast); };
    // Borders between the voice kinds in slot order. With 128 normal, 16 drum, 8 mixing and 32
    // sample voices, nd is 144, ndm is 152 and end is 184. The loop starts at nd, as normal and
    // drum slots do not count against these capacities.
    const std::uint32_t nd = static_cast<std::uint32_t>(sizes.normalVoiceSum) + sizes.drumVoiceSum;
    const std::uint32_t ndm = nd + sizes.mixingVoiceSum;
    const std::uint32_t end = ndm + sizes.sampleVoiceSum;
    for (std::uint32_t id = nd; id < end && id < model->userVoices.getElementCount(); ++id)
    {
        std::uint32_t x = ContentNumber_Void;
        (void)model->userVoices[static_cast<unsigned short>(id)].contentNumber.get(x, false);
        if (!stays(x))
            continue;
        // Voices in the model are told apart by the slot they lie in, while the incoming ones
        // above were told apart by their number, as they have no slot yet.
        if (id < ndm)
            ++mixing;
        else
            ++sample;
    }
    // Mixing is tested before sample, so when both are over their capacity the caller is told
    // about the mixing voices.
    if (mixing > server.getMixingVoiceCapacity(ContType_Void))
        return ContRes_MixingVoiceFull;
    if (sample > server.getSampleVoiceCapacity(ContType_Void))
        return ContRes_SampleVoiceFull;
    return ContRes_Success;
}
} // namespace server_server
using server_server::checkSum;
using server_server::isProgressEnd;
using server_server::PayloadRoom;
using server_server::readU32;

unsigned int Server::checkVoiceContentSum(const std::vector<_ContentInfo>& voices, _VoiceType voiceType,
                                          unsigned int destination)
{
    return checkSum(*this, model, sizeTable, voices, voiceType, destination);
}

unsigned int Server::checkVoiceContentSum(const std::vector<ProjectFile::EntryElement>& entries,
                                          _VoiceType voiceType, unsigned int destination)
{
    return checkSum(*this, model, sizeTable, entries, voiceType, destination);
}

// Prepares a container entry for loading by giving it the name of the file its data will go to.
// Catalogued types are also entered in the model. Types outside MultiTemplate to Remote and
// temporary contents get a name alone and return before the lock is taken.
unsigned int Server::setEntryInformation(_ContType type, ProjectFile::EntryElement& entry)
{
    if (type < ContType_MultiTemplate || type > ContType_Remote)
    {
        if (entry.number == ContentNumber_Unused)
            return ContRes_DoNothing;
        (void)createDataFilename(type, entry.number, entry.fileName);
        return ContRes_Success;
    }
    if (entry.number == ContentNumber_Temporary)
    {
        (void)createTemporaryFilename(type, entry.fileName);
        return ContRes_Success;
    }
    _ContentInfo info;
    info.contentName = entry.name;
    info.contentNumber = entry.number;
    info.favoriteFlag = static_cast<_ContFavoriteFlag>(entry.favoriteFlag);
    info.relatedFiles = entry.relatedFiles;

    // Without the mutex the entry is not made: a half-registered entry is worse than a load that
    // ends with an error at shutdown.
    ServerWorker::ManagerLock lock(*worker);
    if (!lock)
        return ContRes_TimeOut;
    unsigned int result = ContRes_Void;
    const std::uint16_t id = addContentInformation(type, info, result);
    if (id != ModelPartId_Void)
    {
        // The number and the file name are taken back from info, because adding it can settle
        // both. Whoever stores the data has to use these values, or the model would point to a
        // different file.
        entry.fileName = info.fileName;
        entry.number = info.contentNumber;
        if (type == ContType_Voice)
        {
            // Adding a voice can also touch the record of a song or pattern, and the returned type
            // says which. That catalogue is then written again, with false because the mutex is
            // already held here. A value outside the catalogued types means there is nothing to
            // write.
            const unsigned int songPatternType = addSongPatternInformation(info);
            if (songPatternType >= ContType_MultiTemplate && songPatternType <= ContType_Remote)
                (void)overwriteConfiguration(static_cast<_ContType>(songPatternType), false);
        }
    }
    return result;
}

// Asks the same question as setEntryInformation() without entering anything, and in the same order
// of cases, so the two have to be changed together. If the lock is refused the answer is false.
bool Server::placesEntry(_ContType type, const ProjectFile::EntryElement& entry)
{
    if (type < ContType_MultiTemplate || type > ContType_Remote)
        return entry.number != ContentNumber_Unused;
    if (entry.number == ContentNumber_Temporary)
        return true;
    ServerWorker::ManagerLock lock(*worker);
    return lock && findsContentPlace(type, entry.number);
}

// Returns the position of the first entry without a place, or the number of entries when all fit.
// Voices are checked here as one list under the lock, and other types are left to the base class.
std::size_t Server::firstUnplacedEntry(_ContType type, const std::vector<ProjectFile::EntryElement>& entries,
                                       bool replacingAll)
{
    if (type != ContType_Voice)
        return ContainerServer::firstUnplacedEntry(type, entries, replacingAll);
    std::vector<std::uint32_t> numbers;
    numbers.reserve(entries.size());
    for (const ProjectFile::EntryElement& entry : entries)
        numbers.push_back(entry.number);
    ServerWorker::ManagerLock lock(*worker);
    // Without the lock the answer is 0, which names the first entry as unplaced, so a load is
    // refused rather than started on an unchecked model.
    return lock ? firstVoiceWithoutPlace(numbers, replacingAll) : 0;
}

// ---------------------------------------------------------------------------------------------
// Protocol

// One row per request type the server answers; LoadDemoData shares the factory load's handler.
// The notices and the unassigned values have no row.
const Server::RequestHandler Server::requestTable[] = {
    {EvtTyp_RequestHostList, &Server::handleRequestHostList},
    {EvtTyp_RequestSharedDirectoryList, &Server::handleRequestSharedDirectoryList},
    {EvtTyp_MountSharedDirectory, &Server::handleMountSharedDirectory},
    {EvtTyp_RemountSharedDirectory, &Server::handleRemountSharedDirectory},
    {EvtTyp_RemountAllSharedDirectory, &Server::handleRemountAllSharedDirectory},
    {EvtTyp_UnmountSharedDirectory, &Server::handleUnmountSharedDirectory},
    {EvtTyp_UnmountAllSharedDirectory, &Server::handleUnmountAllSharedDirectory},
    {EvtTyp_RequestStorageDeviceList, &Server::handleRequestStorageDeviceList},
    {EvtTyp_GetStorageDeviceCapacity, &Server::handleGetStorageDeviceCapacity},
    {EvtTyp_FormatStorageDevice, &Server::handleFormatStorageDevice},
    {EvtTyp_CheckDirectory, &Server::handleCheckDirectory},
    {EvtTyp_RequestFileList, &Server::handleRequestFileList},
    {EvtTyp_MakeDirectory, &Server::handleMakeDirectory},
    {EvtTyp_RemoveDirectory, &Server::handleRemoveDirectory},
    {EvtTyp_RenameDirectory, &Server::handleRenameDirectory},
    {EvtTyp_RemoveProject, &Server::handleRemoveDirectory},
    {EvtTyp_RenameProject, &Server::handleRenameDirectory},
    {EvtTyp_CopyProject, &Server::handleCopyProject},
    {EvtTyp_ChangedStorageDevice, &Server::handleChangeStorageDevice},
    {EvtTyp_OpenProject, &Server::handleOpenProject},
    {EvtTyp_RequestContentsList, &Server::handleRequestContentsList},
    {EvtTyp_LoadContent, &Server::handleLoadContent},
    {EvtTyp_CancelLoad, &Server::handleCancelLoad},
    {EvtTyp_CloseProject, &Server::handleCloseProject},
    {EvtTyp_LoadGenericFormat, &Server::handleLoadGenericFormat},
    {EvtTyp_LoadFactoryData, &Server::handleLoadFactoryData},
    {EvtTyp_LoadDemoData, &Server::handleLoadFactoryData},
    {EvtTyp_SaveContent, &Server::handleSaveContent},
    {EvtTyp_CancelSave, &Server::handleCancelSave},
    {EvtTyp_SaveGenericFormat, &Server::handleSaveGenericFormat},
    {EvtTyp_CopyContent, &Server::handleCopyContent},
    {EvtTyp_RenameContent, &Server::handleRenameContent},
    {EvtTyp_RemoveContent, &Server::handleRemoveContent},
    {EvtTyp_MoveContentToUndo, &Server::handleMoveContentToUndo},
    {EvtTyp_ExecuteUndoContent, &Server::handleExecuteUndoContent},
    {EvtTyp_DestroyUndoContent, &Server::handleDestroyUndoContent},
    {EvtTyp_OverwriteConfig, &Server::handleOverwriteConfig},
    {EvtTyp_OverwriteFavoriteFile, &Server::handleOverwriteFavoriteFile},
    {EvtTyp_RequestKeybankList, &Server::handleRequestKeybankList},
    {EvtTyp_RequestContentsSize, &Server::handleRequestContentsSize},
    {EvtTyp_ReflectNetworkSetup, &Server::handleReflectNetworkSetup},
    {EvtTyp_FinishSmfSave, &Server::handleFinishSmfSave},
    {EvtTyp_FinishSmfLoad, &Server::handleFinishSmfLoad},
    {EvtTyp_SetLastSampleVoice, &Server::handleSetLastSampleVoice},
    {EvtTyp_RequestLastSampleVoice, &Server::handleRequestLastSampleVoice},
    {EvtTyp_RequestLoadSaveFlag, &Server::handleRequestLoadSaveFlag},
    {EvtTyp_SetCurrentMultiNumber, &Server::handleSetCurrentMultiNumber},
    {EvtTyp_GetSequencerVoiceSum, &Server::handleGetSequencerVoiceSum},
    {EvtTyp_RemoveContents, &Server::handleRemoveContents},
    {EvtTyp_CheckCopyVoiceInMultiStore, &Server::handleCheckCopyVoiceInMultiStore},
};

std::span<const Server::RequestHandler> Server::requestHandlers()
{
    return requestTable;
}

// Runs through the table and calls the handler of the first row with this type. The handler's own
// result is dropped on purpose: clients learn it from the reply or a later notice, and the return
// value says merely whether the type is known.
unsigned int Server::receiveMain(const char* senderName, unsigned int type, EvtSrv::MemoryHolder* payload,
                                 EvtSrv::MemoryHolder* returnHolder)
{
    for (const RequestHandler& row : requestTable)
    {
        if (row.type == type)
        {
            (void)(this->*row.handler)(senderName, payload, returnHolder);
            return EvtSrv::EvtRes_Success;
        }
    }
    return EvtSrv::EvtRes_DoNothing;
}

// Remembers the port of the two clients known by name and sends them their post-load notices
// straight away. The notices go to the given index, not through a lookup by name. Other clients
// are not recorded here.
void Server::setClientPortIndex(unsigned int index, const char* clientName)
{
    if (clientName == nullptr)
        return;
    const std::string name(clientName);
    if (name == mmsName)
    {
        mmsClientPortIndex = index;
        EvtSrv::MemoryHolder empty(0);
        (void)sendClientPort(index, EvtTyp_PostLoadSongChain, &empty, nullptr, EvtSrv::EvtBehave_Void);
        (void)sendClientPort(index, EvtTyp_PostLoadSeqChain, &empty, nullptr, EvtSrv::EvtBehave_Void);
    }
    else if (name == cmsName)
    {
        cmsClientPortIndex = index;
        EvtSrv::MemoryHolder payload(PayloadRoom);
        payload.writeU32(0);
        (void)sendClientPort(index, EvtTyp_PostLoadSystem, &payload, nullptr, EvtSrv::EvtBehave_Void);
    }
}

void Server::receiveDisconnection(const char* clientName, EvtSrv::MemoryHolder* payload)
{
    Interface::receiveDisconnection(clientName, payload);
    if (clientName == nullptr)
        return;
    // The two named clients are found by name when notices go out; the stored indexes only say
    // whether they are connected.
    if (std::string(clientName) == mmsName)
        mmsClientPortIndex = EvtSrv::EvtPortIndex_Max;
    else if (std::string(clientName) == cmsName)
        cmsClientPortIndex = EvtSrv::EvtPortIndex_Max;
}

// Sends a notice to a named client from outside the manager's lock, which is taken for the
// duration of the send. A null value gives a payload of size 0, otherwise one 32-bit value is
// written. When the lock is refused the notice is dropped silently.
void Server::noticeFromWorker(const char* clientName, unsigned int type, const unsigned int* value)
{
    ServerWorker::ManagerLock lock(*worker);
    if (!lock)
        return;
    EvtSrv::MemoryHolder payload(value != nullptr ? 8 : 0);
    if (value != nullptr)
        payload.writeU32(*value);
    (void)sendToNamedClient(clientName, type, payload);
}

// Prefers the port found under the name. If there is none, the send without an index is used, the
// same one by which overwriteConfiguration() reaches the clients.
unsigned int Server::sendToNamedClient(const char* clientName, unsigned int type,
                                       EvtSrv::MemoryHolder& payload)
{
    const unsigned int index = getClientPortIndex(clientName);
    if (index != EvtSrv::EvtPortIndex_Max)
        return sendClientPort(index, type, &payload, nullptr, EvtSrv::EvtBehave_Void);
    return sendClientPort(type, &payload, nullptr, EvtSrv::EvtBehave_Void);
}

unsigned int Server::handleRequestHostList(const char* sender, EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    // Queued instead of answered here, so the handler returns at once. The sender's port index is
    // stored in the record because the name is not available to the job later.
    wakeupSaveLoadThread(new HostListParameter(getClientPortIndex(sender)));
    return ContRes_Success;
}

// Marks the id and returns without waiting; the job notices through getCancelFlag(). An id that is
// not running gives ContRes_DoNothing, and a payload that cannot be read is still answered, with
// ContRes_InvalidParameter.
unsigned int Server::handleCancelLoad(const char*, EvtSrv::MemoryHolder* payload, EvtSrv::MemoryHolder* reply)
{
    std::uint32_t id = 0;
    unsigned int result = ContRes_InvalidParameter;
    if (readU32(payload, id))
        result = worker->queue().markCancel(id) ? ContRes_Success : ContRes_DoNothing;
    detail::writeReply(reply, result);
    return result;
}

unsigned int Server::handleDestroyUndoContent(const char*, EvtSrv::MemoryHolder* payload,
                                              EvtSrv::MemoryHolder*)
{
    std::uint32_t type = 0;
    if (!readU32(payload, type))
        return ContRes_InvalidParameter;
    // Patterns and songs have their undo directory cleared. Other types are accepted as well and
    // succeed without any effect.
    if (type == ContType_Pattern || type == ContType_Song)
        (void)clearUndoDirectory(static_cast<_ContType>(type));
    return ContRes_Success;
}

unsigned int Server::handleReflectNetworkSetup(const char* sender, EvtSrv::MemoryHolder* payload,
                                               EvtSrv::MemoryHolder*)
{
    std::uint8_t flag = 0;
    // Done within the handler rather than queued. The outcome travels as a separate notice to the
    // sender instead of in the reply, and a payload without a flag is reported the same way.
    const unsigned int result = payload != nullptr && payload->readU8(flag) ? reflectNetworkSetup(flag != 0)
                                                                            : ContRes_InvalidParameter;
    EvtSrv::MemoryHolder notice(PayloadRoom);
    notice.writeU32(result);
    (void)sendClientPort(getClientPortIndex(sender), EvtTyp_FinishReflectNetwork, &notice, nullptr,
                         EvtSrv::EvtBehave_Void);
    return result;
}

// Closes a save that another client carried out. The payload names the original requester and the
// id, the same two values that sendEventToMmsClientPort() puts first in its events, so the end
// notice goes to the requester and not to the sender of this message.
unsigned int Server::handleFinishSmfSave(const char*, EvtSrv::MemoryHolder* payload, EvtSrv::MemoryHolder*)
{
    std::uint32_t requester = 0, id = 0, result = 0;
    // The order of these reads is the layout of the payload. The || stops at the first failure, so
    // nothing is sent for a payload that is too short.
    if (!readU32(payload, requester) || !readU32(payload, id) || !readU32(payload, result))
        return ContRes_InvalidParameter;
    sendSaveProgress(requester, id, result == ContRes_Success ? ProgressValue_End : ProgressValue_ErrorEnd,
                     result, false);
    return ContRes_Success;
}

unsigned int Server::handleFinishSmfLoad(const char*, EvtSrv::MemoryHolder* payload, EvtSrv::MemoryHolder*)
{
    std::uint32_t requester = 0, id = 0, result = 0;
    if (!readU32(payload, requester) || !readU32(payload, id) || !readU32(payload, result))
        return ContRes_InvalidParameter;
    // The counterpart for loads. The message carries no content number, so ContentNumber_Void
    // stands in its place in the progress notice.
    sendLoadProgress(requester, id, result == ContRes_Success ? ProgressValue_End : ProgressValue_ErrorEnd,
                     result, ContentNumber_Void, false);
    return ContRes_Success;
}

unsigned int Server::handleSetLastSampleVoice(const char*, EvtSrv::MemoryHolder* payload,
                                              EvtSrv::MemoryHolder*)
{
    std::uint32_t number = 0;
    if (!readU32(payload, number))
        return ContRes_InvalidParameter;
    lastSampleVoice.store(number);
    return ContRes_Success;
}

unsigned int Server::handleRequestLastSampleVoice(const char*, EvtSrv::MemoryHolder*,
                                                  EvtSrv::MemoryHolder* reply)
{
    detail::writeReply(reply, lastSampleVoice.load());
    return ContRes_Success;
}

unsigned int Server::handleRequestLoadSaveFlag(const char*, EvtSrv::MemoryHolder*,
                                               EvtSrv::MemoryHolder* reply)
{
    // Answers with a single byte, 1 or 0, and not with a 32-bit value. Loads and saves share one
    // set of running ids, so either kind makes it 1.
    detail::writeReply(reply, static_cast<std::uint8_t>(worker->queue().hasRunning() ? 1 : 0));
    return ContRes_Success;
}

// The type decides which of the current numbers is set, with preset and initial contents as types
// of their own. Types not listed give ContRes_DoNothing, and the reply is written in every case,
// including a payload that cannot be read.
unsigned int Server::handleSetCurrentMultiNumber(const char*, EvtSrv::MemoryHolder* payload,
                                                 EvtSrv::MemoryHolder* reply)
{
    std::uint32_t type = 0, number = 0;
    unsigned int result = ContRes_InvalidParameter;
    if (readU32(payload, type) && readU32(payload, number))
    {
        switch (type)
        {
        case ContType_MultiTemplate:
            result = setCurrentMultiNumber(number);
            break;
        case ContType_Pattern:
            result = setCurrentPatternNumber(number);
            break;
        case ContType_Song:
            result = setCurrentSongNumber(number);
            break;
        case ContType_PresetSong:
            result = setCurrentPresetSongNumber(number);
            break;
        case ContType_PresetMultiTemplate:
            result = setCurrentPresetMultiNumber(number);
            break;
        case ContType_InitMultiTemplate:
            result = setCurrentInitialMultiNumber(number);
            break;
        default:
            result = ContRes_DoNothing;
            break;
        }
    }
    detail::writeReply(reply, result);
    return result;
}

unsigned int Server::handleGetSequencerVoiceSum(const char*, EvtSrv::MemoryHolder*,
                                                EvtSrv::MemoryHolder* reply)
{
    std::uint32_t mixing = 0, sample = 0;
    const unsigned int result = getSequencerVoiceSum(mixing, sample, ContentNumber_Void);
    // The reply carries sample before mixing, although getSequencerVoiceSum() takes them the other
    // way round. Clients read by position, so this order has to stay.
    detail::writeReply(reply, result, sample, mixing);
    return result;
}

unsigned int Server::handleCheckCopyVoiceInMultiStore(const char* sender, EvtSrv::MemoryHolder*,
                                                      EvtSrv::MemoryHolder*)
{
    checkCopyVoiceInMultiStore(sender);
    return ContRes_Success;
}

// Sends the client an empty event of the same type as the request.
void Server::checkCopyVoiceInMultiStore(const char* clientName)
{
    EvtSrv::MemoryHolder empty(0);
    (void)sendClientPort(getClientPortIndex(clientName), EvtTyp_CheckCopyVoiceInMultiStore, &empty, nullptr,
                         EvtSrv::EvtBehave_Void);
}

// Clients read the notice by position: id, progress, content number, result. With lockManager the
// mutex is taken here; callers that pass false have to hold it already.
void Server::sendLoadProgress(unsigned int clientIndex, unsigned int id, unsigned int progress,
                              unsigned int result, unsigned int contentNumber, bool lockManager)
{
    EvtSrv::MemoryHolder payload(PayloadRoom);
    payload.writeU32(id);
    payload.writeU32(progress);
    payload.writeU32(contentNumber);
    payload.writeU32(result);
    // Declared at function level so that a lock taken below lasts until the return and covers both
    // the end of the request and the send.
    std::optional<ServerWorker::ManagerLock> lock;
    if (lockManager)
        lock.emplace(*worker);
    // The id ends before its end notice goes out: a client that asks at once must not find it running.
    if (isProgressEnd(progress))
        worker->queue().endRequest(id);
    // With lockManager false the optional is empty, and the || keeps it from being dereferenced.
    // If the lock was refused the notice is dropped, but the id has been ended all the same, so it
    // does not stay marked as running during shutdown.
    if (!lockManager || *lock)
        (void)sendClientPort(clientIndex, EvtTyp_ProgressLoad, &payload, nullptr, EvtSrv::EvtBehave_Void);
}

// Same steps as sendLoadProgress(), with a shorter layout: id, progress and result, without a
// content number.
void Server::sendSaveProgress(unsigned int clientIndex, unsigned int id, unsigned int progress,
                              unsigned int result, bool lockManager)
{
    EvtSrv::MemoryHolder payload(PayloadRoom);
    payload.writeU32(id);
    payload.writeU32(progress);
    payload.writeU32(result);
    std::optional<ServerWorker::ManagerLock> lock;
    if (lockManager)
        lock.emplace(*worker);
    // What the save wrote is on the disk already: each file is flushed with its directory when it is
    // written (FileLayer), so the end notice flushes nothing, above all not under the manager's lock.
    if (isProgressEnd(progress))
        worker->queue().endRequest(id);
    if (!lockManager || *lock)
        (void)sendClientPort(clientIndex, EvtTyp_ProgressSave, &payload, nullptr, EvtSrv::EvtBehave_Void);
}

bool Server::getCancelFlag(unsigned int id)
{
    // A stopping server winds its job down like a cancelled one.
    return worker->isStopping() || worker->queue().isCancelled(id);
}

// Passes a job on to the client named mmsName, or answers ContRes_DoNothing when it is not
// connected. The requester and id come first in the payload so that the client can hand them back
// when it reports the end.
unsigned int Server::sendEventToMmsClientPort(unsigned int type, unsigned int requesterIndex, unsigned int id,
                                              const char* path, unsigned int a, unsigned int b)
{
    // Both values are tested: the stored index says whether the client is connected, and the
    // lookup by name gives the port that is used for the send.
    const unsigned int index = getClientPortIndex(mmsName);
    if (mmsClientPortIndex == EvtSrv::EvtPortIndex_Max || index == EvtSrv::EvtPortIndex_Max)
        return ContRes_DoNothing;
    EvtSrv::MemoryHolder payload(PayloadRoom);
    payload.writeU32(requesterIndex);
    payload.writeU32(id);
    payload.writeText(path ? path : "");
    payload.writeU32(a);
    payload.writeU32(b);
    return sendClientPort(index, type, &payload, nullptr, EvtSrv::EvtBehave_Void);
}

void Server::wakeupSaveLoadThread(Parameter* item)
{
    worker->submit(item);
}

// The constructor creates the worker without starting it, so the owner calls this once the server
// is ready to run jobs.
void Server::startSaveLoadThread()
{
    worker->start();
}

// Called by the owner before it destroys the server and again by the destructor, so stopping a
// worker that is already stopped has to remain allowed.
void Server::stopSaveLoadThread()
{
    worker->stop();
}

RequestQueue& Server::getRequestQueue()
{
    return worker->queue();
}

} // namespace ContSrv
