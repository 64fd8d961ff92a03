#pragma once
// ContSrv::Server: the content server of a process.
//
// The server form of the content-service interface. It owns the shared content model
// "Model_ContentsService", the work tree of content data files and catalogues under
// <user directory>/contents/current/, and one save and load thread that runs long jobs (loads,
// saves, network listings, formats) from a queue, oldest first. Clients send requests to the port
// "Port_ContentsService"; the handlers run on the sender's thread, answer at once and never wait for
// the running job. A product derives its own server and overrides the hooks; every hook has a
// harmless default, so a plain server runs by itself (no wave memory, no network, no devices).
// Files reached by path (catalogues, containers, the work tree's listings) go through the server's
// file layer: the standard one unless the owner passes another.
//
// Lifetime: the owner starts the worker once the server is built (startSaveLoadThread) and stops
// it before the server is destroyed (stopSaveLoadThread): jobs call the hooks of a derived server,
// and none may run against one that is half destroyed. startServer() and ServerHandle do both.
// Stopping drops the records still queued (they write nothing and call no hook) and winds down the
// job in hand at its next step.
//
// Locks: the worker's request queue and the sets of running and cancelled ids have short locks of
// their own. The shared model, the voice map and the catalogues are guarded by the port manager's
// mutex, which every thread that uses the server's port holds; the worker takes it for every
// notice it sends and every use of the model it makes. When the server stops while another thread
// holds that mutex, the worker gives up what it was about to do instead of waiting, so stopping
// cannot deadlock. The server must not be stopped or destroyed from inside one of its own notices
// (on the worker's thread).
//
// Failures are content result codes; a handler's result travels in its reply or in the request's
// end progress, the event itself answers EvtRes_Success.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "contsrv/Constants.h"
#include "contsrv/ContainerServer.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/FileLayer.h"
#include "contsrv/Interface.h"
#include "contsrv/ProjectFile.h"
#include "contsrv/Result.h"
#include "contsrv/ServerParameter.h"
#include "contsrv/StorageDevice.h"
#include "contsrv/contsrv_export.h"

namespace EvtSrv
{
class EventPortManager;
class MemoryHolder;
} // namespace EvtSrv

namespace ContSrv
{

class Data;
class WaveformData;
class GenericWaveFile;
class RequestQueue;
class ServerWorker;

// Extensions of the container files the server opens (compared in upper case).
inline constexpr const char* ProjectExtension_All = ".T5A";
inline constexpr const char* ProjectExtension_Voice = ".T5V";
inline constexpr const char* ProjectExtension_SeqChain = ".T5C";
inline constexpr const char* ProjectExtension_VoiceEditor = ".T5E";
class PresetContentsTable;

// Loads entries of an open container into the instrument's memory.
class CONTSRV_EXPORT LoadProjectParameter : public DataTypeParameter<ProjectFile>
{
public:
    LoadProjectParameter(unsigned int clientPortIndex, ProjectFile* container, bool ownsData,
                         unsigned int loadSystemType, bool checkSequencerMemory, bool checkPerformanceVoices)
        : DataTypeParameter<ProjectFile>(clientPortIndex, container, ownsData),
          loadSystemType(loadSystemType), checkSequencerMemory(checkSequencerMemory),
          checkPerformanceVoices(checkPerformanceVoices)
    {
    }
    ~LoadProjectParameter() override;
    bool isLoadProjectParameter() const override { return true; }
    void run(Server& server) override;

    std::map<_ContType, std::vector<ProjectFile::EntryElement>> entryLists;
    std::map<unsigned int, unsigned int> waveformNumberMap;
    unsigned int progressNumber = ContentNumber_Void;
    unsigned int loadSystemType;
    bool checkSequencerMemory;
    bool checkPerformanceVoices;
};

// Writes a container that was filled for the save; the job writes it, a record dropped unrun never does.
class CONTSRV_EXPORT SaveProjectParameter : public DataTypeParameter<ProjectFile>
{
public:
    SaveProjectParameter(unsigned int clientPortIndex, ProjectFile* container)
        : DataTypeParameter<ProjectFile>(clientPortIndex, container, true)
    {
    }
    ~SaveProjectParameter() override;
    bool isSaveProjectParameter() const override { return true; }
    void run(Server& server) override;
};

class CONTSRV_EXPORT Server : public Interface, public ContainerServer
{
public:
    using Parameter = ServerParameter;
    template <class T> using DataTypeParameter = ContSrv::DataTypeParameter<T>;
    using LoadProjectParameter = ContSrv::LoadProjectParameter;
    using SaveProjectParameter = ContSrv::SaveProjectParameter;
    using HostListParameter = ContSrv::HostListParameter;
    using SharedDirectoryListParameter = ContSrv::SharedDirectoryListParameter;
    using FormatParameter = ContSrv::FormatParameter;
    using CopyProjectParameter = ContSrv::CopyProjectParameter;
    using LoadWaveParameter = ContSrv::LoadWaveParameter;
    using SaveWaveParameter = ContSrv::SaveWaveParameter;

    Server(EvtSrv::EventPortManager* manager, std::uint16_t userMultiTemplateSum, std::uint16_t userMasterSum,
           std::uint16_t userPerformanceSum, std::uint16_t normalVoiceSum, std::uint16_t drumVoiceSum,
           std::uint16_t mixingVoiceSum, std::uint16_t sampleVoiceSum, std::uint16_t userWaveformSum,
           std::uint16_t userArpeggioSum, std::uint16_t userPatternSum, std::uint16_t userSongSum,
           std::uint16_t userRemoteSum, const char* presetDirectory, const char* userDirectory,
           bool localModelServer, FileLayer& fileLayer = FileLayer::standard());

    // --- event port ---
    unsigned int receiveMain(const char* senderName, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* returnHolder) override;
    void receiveDisconnection(const char* clientName, EvtSrv::MemoryHolder* payload) override;
    void setClientPortIndex(unsigned int index, const char* clientName) override;

    // --- hooks (defaults: nothing done) ---
    virtual unsigned int convertFromSennet(_ContType type, Data& in, Data& out);
    virtual unsigned int convertFromBrindle(_ContType type, Data& in, Data& out);
    virtual unsigned int convertFromWendle(_ContType type, Data& in, Data& out);
    virtual unsigned int convertFromFerruleV100(_ContType type, Data& in, Data& out);
    virtual unsigned int convertFromFerruleV110(_ContType type, Data& in, Data& out);
    virtual unsigned int convertFromFerruleModule(_ContType type, Data& in, Data& out);
    virtual unsigned int convertWaveformFromBrindle(Data& in, WaveformData& out);
    virtual unsigned int exchangeMultiName(Data& data, const char* name);
    virtual unsigned int mountSharedDirectory(const std::string& host, const std::string& share,
                                              const std::string& user, const std::string& password,
                                              const std::string& mountPoint);
    virtual unsigned int remountSharedDirectory(const std::string& mountPoint);
    virtual unsigned int unmountSharedDirectory(const std::string& host, const std::string& share,
                                                const std::string& mountPoint);
    virtual unsigned int getHostList(std::vector<std::string>& hosts);
    virtual unsigned int getSharedDirectoryList(const std::string& host, const std::string& user,
                                                const std::string& password,
                                                std::vector<std::string>& shares);
    virtual unsigned int getStorageDeviceCapacity(const std::string& device, unsigned int& total,
                                                  unsigned int& free);
    virtual unsigned int executeStorageDeviceFormat(const std::string& devicePath,
                                                    const std::string& mountPoint, const std::string& label,
                                                    StorageDevice::_FileSystem fileSystem);
    // Appends the file-list element of directory + name (directory ends with "/"): lstat's failure,
    // ContRes_DoNothing for an entry that is not listed, else ContRes_Success.
    virtual unsigned int encodeFileListElement(EvtSrv::MemoryHolder& list, const std::string& directory,
                                               const char* name);
    virtual ProjectFile* createProjectFile(const char* path, unsigned int mode, unsigned int projectId,
                                           unsigned int& result);
    virtual unsigned int loadWaveImage(unsigned int clientPortIndex, GenericWaveFile* file,
                                       unsigned int leftWaveId, unsigned int rightWaveId,
                                       unsigned int waveformNumber, unsigned int value1, unsigned int value2);
    virtual unsigned int saveWaveImage(unsigned int clientPortIndex, GenericWaveFile* file,
                                       unsigned int waveformNumber, unsigned int keybankNumber,
                                       unsigned int& progress);
    virtual unsigned int getDimmSize();
    virtual unsigned int getUnusedDimmSize();
    virtual void clearDimm();
    virtual unsigned int getWaveId(unsigned int size);
    virtual unsigned int getWaveAddress(unsigned int waveId);
    virtual unsigned int getWaveSize(unsigned int waveId);
    virtual void releaseWaveId(unsigned int waveId);
    virtual unsigned int reflectNetworkSetup(bool enable);
    virtual unsigned int initializeZNetDriver();

    // --- what the container needs of the server ---
    unsigned int setEntryInformation(_ContType type, ProjectFile::EntryElement& entry) override;
    bool placesEntry(_ContType type, const ProjectFile::EntryElement& entry) override;
    std::size_t firstUnplacedEntry(_ContType type, const std::vector<ProjectFile::EntryElement>& entries,
                                   bool replacingAll) override;
    using Interface::getWorkDirectory;
    void getWorkDirectory(std::string& path, _ContType type) override;
    bool getCancelFlag(unsigned int id) override;
    void sendSaveProgress(unsigned int clientIndex, unsigned int id, unsigned int progress,
                          unsigned int result, bool lockManager) override;
    void getSampleVoiceName(std::string& name, unsigned int waveformNumber) override;

    // --- catalogues and model ---
    // Rewrites the type's catalogue from the model (whole: a failed write leaves the old one) and
    // tells every client. lockManager: take the port manager's mutex first (the worker; request
    // handlers hold it already). Answers the write's result; ContRes_TimeOut when the server stopped
    // before the mutex could be had (nothing read or written then).
    unsigned int overwriteConfiguration(_ContType type, bool lockManager);
    unsigned int removeContentAll(_ContType type, bool unused = false);
    unsigned int removeSampleVoiceContent();
    // Makes every user type's contents those its catalogue in the work directory lists (reloadContents),
    // then reads the favourites. Answers the first failure (every type is still tried).
    unsigned int reloadAllConfiguration();
    void reloadConfiguration(PresetContentsTable& table, const std::string& path);
    // Adds the contents a catalogue lists to the type's table. The catalogue is taken whole: when it cannot
    // be read, or one of its records names more related files than a content may or finds no place in the
    // table as it stands, nothing is added and the file and the record are named on the error output
    // (ContRes_ReadError or ContRes_BadFileFormat). A missing catalogue adds nothing.
    unsigned int reloadConfiguration(_ContType type, const std::string& path);
    // Makes the type's contents exactly those a catalogue lists (a missing one lists none): contents it
    // does not list are removed, the others written where planContents puts them, and a content already as
    // the catalogue has it is left alone. Refused as reloadConfiguration is, before anything changes.
    unsigned int reloadContents(_ContType type, const std::string& path);
    void reloadFavoriteFile();
    using Interface::getContentInfoList;
    unsigned int getContentInfoList(_ContType type, std::vector<_ContentInfo>& list);
    unsigned int getUnusedSampleVoiceNumber(unsigned int& number);
    using Interface::getUnusedSampleVoiceNumber;
    unsigned int getWaveformFileName(unsigned int waveformNumber, std::string& path);
    void sendPostLoadWaveformEvent();
    unsigned int readFirmwareVersion();
    // Identify version from the fourth line of the release text; 0 for a missing line.
    static std::uint8_t identifyVersionFromLine(const char* line);

    void getUnusedWaveformList(std::deque<unsigned int>& list);
    unsigned int selectVoiceWave(std::vector<_ContentInfo>& voices, std::vector<_ContentInfo>& waveforms,
                                 _VoiceType voiceType, unsigned int number);
    unsigned int checkVoiceContentSum(const std::vector<_ContentInfo>& voices, _VoiceType voiceType,
                                      unsigned int destination);
    unsigned int checkVoiceContentSum(const std::vector<ProjectFile::EntryElement>& entries,
                                      _VoiceType voiceType, unsigned int destination);

    // --- protocol ---
    void sendLoadProgress(unsigned int clientIndex, unsigned int id, unsigned int progress,
                          unsigned int result, unsigned int contentNumber, bool lockManager);
    unsigned int sendEventToMmsClientPort(unsigned int type, unsigned int requesterIndex, unsigned int id,
                                          const char* path, unsigned int a, unsigned int b);
    void checkCopyVoiceInMultiStore(const char* clientName);
    // Hands a work item to the worker (ownership passes); never waits for the running job.
    void wakeupSaveLoadThread(Parameter* item);
    // Starts the worker; the owner calls it once the server is built. Nothing when started or
    // stopped before.
    void startSaveLoadThread();
    // Stops the worker for good and waits for it: queued records are dropped unrun, the job in hand
    // ends at its next step. The owner calls it before destroying the server; safe to call more
    // than once; the destructor calls it too, as a last resort.
    void stopSaveLoadThread();

    // --- content operations: loads, saves, copies, removals, undo and catalogue requests ---
    static bool isSingleContentNumber(unsigned int number);
    // A container on a file reached through the file layer: read whole for OpenMode_Read, built in
    // memory and stored over the path only once written whole for OpenMode_Write.
    ProjectFile* openContainerFile(const char* path, unsigned int mode, unsigned int projectId,
                                   unsigned int& result);
    unsigned int executeLoadContent(unsigned int clientIndex, ProjectFile* container, unsigned int id,
                                    unsigned int loadType, unsigned int systemType, unsigned int source,
                                    unsigned int destination, bool owned);
    unsigned int setLoadContentMap(LoadProjectParameter& item, _ContType type, unsigned int& destination,
                                   unsigned int source);
    unsigned int setLoadContentMapMulti(LoadProjectParameter& item, _ContType type,
                                        unsigned int destinationFirst, unsigned int sourceFirst,
                                        unsigned int sourceLast);
    unsigned int setLoadContentMapRelated(LoadProjectParameter& item,
                                          const std::vector<ProjectFile::EntryElement>& entries);
    unsigned int setWaveImageId(LoadProjectParameter& item, bool all);
    unsigned int setVoiceContentNumber(LoadProjectParameter& item, unsigned int voiceType,
                                       unsigned int source, unsigned int destination);
    unsigned int checkLoadSource(LoadProjectParameter& item);
    // Plans the load of a sample file (always taken over, destroyed on failure) into wave memory.
    unsigned int executeLoadWave(unsigned int clientIndex, GenericWaveFile* file, unsigned int id,
                                 unsigned int waveformNumber, unsigned int value1, unsigned int value2);
    unsigned int checkLoadDestinationWaveform(unsigned int waveformNumber);
    unsigned int removeContentByLoad(unsigned int loadType, unsigned int destination);
    unsigned int removePerformanceContent(unsigned int first, unsigned int last);
    unsigned int checkSequencerMemorySize(_ContType type, unsigned int extra);
    void removeContentByMemoryFull(_ContType type, const std::vector<ProjectFile::EntryElement>& entries);

    // --- jobs: what the queued records do when they run on the worker ---
    // Writes the container of a save and stores it; one end notice.
    void saveProject(SaveProjectParameter& item);
    // Reads a container's entries into the work tree and the model, type by type.
    virtual void load(LoadProjectParameter& item);
    // The wave-memory transfers of the loadWaveImage and saveWaveImage hooks. A wave save closes
    // (and frees) its file before it reports, and removes an unfinished file.
    void loadWave(LoadWaveParameter& item);
    void saveWave(SaveWaveParameter& item);
    // The network and storage jobs: the hook's answer to the requester.
    void sendHostList(const HostListParameter& item);
    void sendSharedDirectoryList(const SharedDirectoryListParameter& item);
    void formatStorageDevice(const FormatParameter& item);
    // The copy of a project requested without a return holder: made here, on the worker, so that the
    // flush of the copied file never runs under the manager's lock.
    void copyProject(const CopyProjectParameter& item);

    unsigned int saveSystem(const SaveProjectParameter& item);
    unsigned int saveFavorite(const SaveProjectParameter& item);
    unsigned int saveSeqChain(const SaveProjectParameter& item);
    unsigned int saveContent(const SaveProjectParameter& item, _ContType type);
    unsigned int saveVoice(const SaveProjectParameter& item, _VoiceType voiceType);
    // Removes the content with that number (Interface::removeContent takes a slot id).
    unsigned int removeContentNumber(_ContType type, unsigned int number, bool clearFavorite);
    unsigned int removeVoiceContent(unsigned int first, unsigned int last, bool toUndo);
    unsigned int removeDataFile(const std::string& relativePath) const;
    unsigned int copyContent(_ContType type, unsigned int source, unsigned int destination, bool toUndo);
    // The first steps of a copy: the source's information, then the destination cleared (into the undo
    // directory with toUndo; an empty destination is no failure).
    unsigned int beginCopy(_ContType type, unsigned int source, unsigned int destination, bool toUndo,
                           _ContentInfo& info);
    unsigned int copyWaveformContent(unsigned int source, unsigned int destination);
    unsigned int copyVoiceContentExchangeWaveformNumber(unsigned int source, unsigned int destination,
                                                        std::map<unsigned int, unsigned int>& numbers,
                                                        bool toUndo);
    unsigned int copyVoiceContent(unsigned int source, unsigned int destination);
    unsigned int copySongPatternContent(_ContType type, _VoiceType voiceType, unsigned int source,
                                        unsigned int destination);
    unsigned int moveToUndoDirectory(_ContType type, unsigned int number);
    unsigned int moveToUndoDirectoryAll(_ContType type);
    void moveContentToUndoDirectory(_ContType type, const _ContentInfo& record);
    unsigned int restoreUndoDirectory(_ContType type);
    unsigned int clearUndoDirectory(_ContType type);
    std::string getUndoDirectory(_ContType type) const;

    // --- storage: devices, shares and the storage directory (ServerStorage.cpp) ---
    // Empties the storage directory but for the internal folder: links and files removed, folders
    // emptied and removed. The first failure ends the walk.
    unsigned int removeAllStorage(const std::string& directory);
    // Removes the files under a directory (ending with "/"), below it too when recursive; the
    // folders stay.
    unsigned int removeAllFile(const std::string& directory, bool recursive);
    // The same for files whose name has no "." (temporary files) only.
    unsigned int removeTemporaryFile(const std::string& directory, bool recursive);
    // The extension of the file that comes in a pair with the path (".B5A" -> ".B6A" ...); empty
    // when the path has none.
    static void getPairFileExtension(const std::string& path, std::string& pair);
    // Replaces the text from the last "." to the end; a path without "." stays.
    static void changeFileExtension(std::string& path, const char* extension);
    // Whether a client's path (normalised: "//", "." and ".." resolved) lies in the storage or the
    // work directory; `normalised` receives the path to act on.
    bool confinePath(const std::string& path, std::string& normalised) const;
    // Paths read from a request and confined as above: ContRes_InvalidParameter when the request lacks one,
    // ContRes_IllegalFileName when one lies outside the storage.
    unsigned int readConfinedPath(EvtSrv::MemoryHolder* payload, std::string& normalised) const;
    unsigned int readConfinedPaths(EvtSrv::MemoryHolder* payload, std::string& source,
                                   std::string& destination) const;
    // Names the hot-plug log and applies it (empty: none, the default).
    void setHotplugLog(const std::string& path);
    // The device list; used under the port manager's mutex, like the handlers.
    StorageDeviceManager& getStorageDeviceManager() { return *storageDeviceManager; }

    // --- state ---
    const std::string& getWorkDirectoryPath() const { return workDirectory; }
    const std::string& getStorageDirectoryPath() const { return storageDirectory; }
    // The file layer through which the server reaches files by path (catalogues, containers).
    FileLayer& getFileLayer() const { return fileLayer; }
    unsigned int getMmsClientPortIndex() const { return mmsClientPortIndex; }
    unsigned int getCmsClientPortIndex() const { return cmsClientPortIndex; }
    unsigned int getLastSampleVoice() const { return lastSampleVoice; }
    unsigned int nextRequestId() { return ++lastRequestId; }
    // The worker's queue with the sets of running and cancelled requests.
    RequestQueue& getRequestQueue();
    ServerWorker& getWorker() { return *worker; }

    // The request table: the handler of each event type the server answers. A handler's result
    // travels in its reply; receiveMain answers EvtRes_Success for every type of the table and
    // EvtRes_DoNothing for every other.
    using Handler = unsigned int (Server::*)(const char*, EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*);
    struct RequestHandler
    {
        unsigned int type;
        Handler handler;
    };
    static std::span<const RequestHandler> requestHandlers();

protected:
    // Only the owner's handle destroys a server (ServerDeleter), after it has stopped the worker:
    // a server destroyed any other way would let the worker run on against its derived parts.
    ~Server() override;
    friend struct ServerDeleter;

    static const RequestHandler requestTable[];

    unsigned int handleRequestHostList(const char* sender, EvtSrv::MemoryHolder* payload,
                                       EvtSrv::MemoryHolder* reply);
    unsigned int handleCancelLoad(const char* sender, EvtSrv::MemoryHolder* payload,
                                  EvtSrv::MemoryHolder* reply);
    unsigned int handleDestroyUndoContent(const char* sender, EvtSrv::MemoryHolder* payload,
                                          EvtSrv::MemoryHolder* reply);
    unsigned int handleReflectNetworkSetup(const char* sender, EvtSrv::MemoryHolder* payload,
                                           EvtSrv::MemoryHolder* reply);
    unsigned int handleFinishSmfSave(const char* sender, EvtSrv::MemoryHolder* payload,
                                     EvtSrv::MemoryHolder* reply);
    unsigned int handleFinishSmfLoad(const char* sender, EvtSrv::MemoryHolder* payload,
                                     EvtSrv::MemoryHolder* reply);
    unsigned int handleSetLastSampleVoice(const char* sender, EvtSrv::MemoryHolder* payload,
                                          EvtSrv::MemoryHolder* reply);
    unsigned int handleRequestLastSampleVoice(const char* sender, EvtSrv::MemoryHolder* payload,
                                              EvtSrv::MemoryHolder* reply);
    unsigned int handleRequestLoadSaveFlag(const char* sender, EvtSrv::MemoryHolder* payload,
                                           EvtSrv::MemoryHolder* reply);
    unsigned int handleSetCurrentMultiNumber(const char* sender, EvtSrv::MemoryHolder* payload,
                                             EvtSrv::MemoryHolder* reply);
    unsigned int handleGetSequencerVoiceSum(const char* sender, EvtSrv::MemoryHolder* payload,
                                            EvtSrv::MemoryHolder* reply);
    unsigned int handleCheckCopyVoiceInMultiStore(const char* sender, EvtSrv::MemoryHolder* payload,
                                                  EvtSrv::MemoryHolder* reply);

    // Sends a notice to the "Port_CmsWork" (or "Port_MmsWork") client, or to every client when it is
    // not connected.
    unsigned int sendToNamedClient(const char* clientName, unsigned int type, EvtSrv::MemoryHolder& payload);
    // The same from the worker, under the port manager's mutex (nothing when the server stops while
    // the mutex is held elsewhere), with no payload or one 32-bit value.
    void noticeFromWorker(const char* clientName, unsigned int type, const unsigned int* value);
    void removeDataFileOfVoice(const std::string& fileName);
    // Writes the catalogue of a type whole into the store.
    unsigned int writeConfiguration(_ContType type, const std::vector<_ContentInfo>& list);

    // Set when the two named clients connect and go, read by handlers: under the port manager's mutex.
    unsigned int mmsClientPortIndex;
    unsigned int cmsClientPortIndex;
    std::atomic<unsigned int> lastRequestId{0};
    std::map<unsigned int, ProjectFile*> openProjects;
    std::string workDirectory;
    std::string storageDirectory;
    std::string presetDirectory;
    FileLayer& fileLayer;
    // Under the port manager's mutex: the handlers and the worker's relabel after a format.
    std::unique_ptr<StorageDeviceManager> storageDeviceManager;
    std::atomic<unsigned int> lastSampleVoice;
    // The save and load thread with its queue; stopped before anything else of the server goes.
    std::unique_ptr<ServerWorker> worker;

    // Content operations (ServerLoad*.cpp, ServerSave*.cpp, ServerCopy*.cpp, ServerRemove*.cpp,
    // ServerUndo*.cpp, ServerCatalogue*.cpp).
    unsigned int handleOpenProject(const char* sender, EvtSrv::MemoryHolder* payload,
                                   EvtSrv::MemoryHolder* reply);
    unsigned int handleRequestContentsList(const char* sender, EvtSrv::MemoryHolder* payload,
                                           EvtSrv::MemoryHolder* reply);
    unsigned int handleLoadContent(const char* sender, EvtSrv::MemoryHolder* payload,
                                   EvtSrv::MemoryHolder* reply);
    unsigned int handleCloseProject(const char* sender, EvtSrv::MemoryHolder* payload,
                                    EvtSrv::MemoryHolder* reply);
    unsigned int handleLoadGenericFormat(const char* sender, EvtSrv::MemoryHolder* payload,
                                         EvtSrv::MemoryHolder* reply);
    unsigned int handleLoadFactoryData(const char* sender, EvtSrv::MemoryHolder* payload,
                                       EvtSrv::MemoryHolder* reply);
    unsigned int handleSaveGenericFormat(const char* sender, EvtSrv::MemoryHolder* payload,
                                         EvtSrv::MemoryHolder* reply);
    unsigned int handleSaveContent(const char* sender, EvtSrv::MemoryHolder* payload,
                                   EvtSrv::MemoryHolder* reply);
    unsigned int handleCancelSave(const char* sender, EvtSrv::MemoryHolder* payload,
                                  EvtSrv::MemoryHolder* reply);
    unsigned int handleCopyContent(const char* sender, EvtSrv::MemoryHolder* payload,
                                   EvtSrv::MemoryHolder* reply);
    unsigned int handleRenameContent(const char* sender, EvtSrv::MemoryHolder* payload,
                                     EvtSrv::MemoryHolder* reply);
    unsigned int handleRemoveContent(const char* sender, EvtSrv::MemoryHolder* payload,
                                     EvtSrv::MemoryHolder* reply);
    unsigned int handleRemoveContents(const char* sender, EvtSrv::MemoryHolder* payload,
                                      EvtSrv::MemoryHolder* reply);
    unsigned int handleMoveContentToUndo(const char* sender, EvtSrv::MemoryHolder* payload,
                                         EvtSrv::MemoryHolder* reply);
    // Reads a pattern or song undo request (type, number) and removes the sequencer voices of the contents it
    // names (into the undo directory with voicesToUndo); ContRes_InvalidParameter for a short
    // request, ContRes_DoNothing for another type.
    unsigned int readUndoRequest(EvtSrv::MemoryHolder* payload, bool voicesToUndo, _ContType& type,
                                 std::uint32_t& number);
    unsigned int handleExecuteUndoContent(const char* sender, EvtSrv::MemoryHolder* payload,
                                          EvtSrv::MemoryHolder* reply);
    unsigned int handleOverwriteConfig(const char* sender, EvtSrv::MemoryHolder* payload,
                                       EvtSrv::MemoryHolder* reply);
    unsigned int handleOverwriteFavoriteFile(const char* sender, EvtSrv::MemoryHolder* payload,
                                             EvtSrv::MemoryHolder* reply);
    unsigned int handleRequestKeybankList(const char* sender, EvtSrv::MemoryHolder* payload,
                                          EvtSrv::MemoryHolder* reply);
    unsigned int handleRequestContentsSize(const char* sender, EvtSrv::MemoryHolder* payload,
                                           EvtSrv::MemoryHolder* reply);
    // Storage requests (ServerStorage.cpp).
    unsigned int handleRequestSharedDirectoryList(const char* sender, EvtSrv::MemoryHolder* payload,
                                                  EvtSrv::MemoryHolder* reply);
    unsigned int handleMountSharedDirectory(const char* sender, EvtSrv::MemoryHolder* payload,
                                            EvtSrv::MemoryHolder* reply);
    unsigned int handleRemountSharedDirectory(const char* sender, EvtSrv::MemoryHolder* payload,
                                              EvtSrv::MemoryHolder* reply);
    unsigned int handleRemountAllSharedDirectory(const char* sender, EvtSrv::MemoryHolder* payload,
                                                 EvtSrv::MemoryHolder* reply);
    unsigned int handleUnmountSharedDirectory(const char* sender, EvtSrv::MemoryHolder* payload,
                                              EvtSrv::MemoryHolder* reply);
    unsigned int handleUnmountAllSharedDirectory(const char* sender, EvtSrv::MemoryHolder* payload,
                                                 EvtSrv::MemoryHolder* reply);
    unsigned int handleRequestStorageDeviceList(const char* sender, EvtSrv::MemoryHolder* payload,
                                                EvtSrv::MemoryHolder* reply);
    unsigned int handleGetStorageDeviceCapacity(const char* sender, EvtSrv::MemoryHolder* payload,
                                                EvtSrv::MemoryHolder* reply);
    unsigned int handleFormatStorageDevice(const char* sender, EvtSrv::MemoryHolder* payload,
                                           EvtSrv::MemoryHolder* reply);
    unsigned int handleCheckDirectory(const char* sender, EvtSrv::MemoryHolder* payload,
                                      EvtSrv::MemoryHolder* reply);
    unsigned int handleRequestFileList(const char* sender, EvtSrv::MemoryHolder* payload,
                                       EvtSrv::MemoryHolder* reply);
    unsigned int handleMakeDirectory(const char* sender, EvtSrv::MemoryHolder* payload,
                                     EvtSrv::MemoryHolder* reply);
    unsigned int handleRemoveDirectory(const char* sender, EvtSrv::MemoryHolder* payload,
                                       EvtSrv::MemoryHolder* reply);
    unsigned int handleRenameDirectory(const char* sender, EvtSrv::MemoryHolder* payload,
                                       EvtSrv::MemoryHolder* reply);
    unsigned int handleCopyProject(const char* sender, EvtSrv::MemoryHolder* payload,
                                   EvtSrv::MemoryHolder* reply);
    unsigned int handleChangeStorageDevice(const char* sender, EvtSrv::MemoryHolder* payload,
                                           EvtSrv::MemoryHolder* reply);
    // The walk of removeAllFile and removeTemporaryFile.
    unsigned int removeFilesUnder(const std::string& directory, bool recursive, bool temporaryOnly);

    // Guards openProjects and the hand-over of a container to a load.
    std::mutex projectMutex;
};

// Stops a server's worker, then destroys the server: the owner's end of a server.
struct ServerDeleter
{
    void operator()(Server* server) const
    {
        if (server == nullptr)
            return;
        server->stopSaveLoadThread();
        delete server;
    }
};

// A server owned together with its running worker.
template <class S> using ServerHandle = std::unique_ptr<S, ServerDeleter>;
static_assert(!std::is_destructible_v<Server>, "a content server goes only through its handle");

// Builds a server of type S (ContSrv::Server or a server derived from it), starts its worker and
// hands it over in a handle that stops the worker before the server is destroyed.
template <class S, class... Arguments> ServerHandle<S> startServer(Arguments&&... arguments)
{
    ServerHandle<S> server(new S(std::forward<Arguments>(arguments)...));
    server->startSaveLoadThread();
    return server;
}

} // namespace ContSrv
