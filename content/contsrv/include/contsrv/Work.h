#pragma once
// ContSrv::Work: the client handle of the content service.
//
// Every user of the instrument's contents (the core's jobs, the bulk dump engine, the editor core)
// holds a Work. It is a content-service client port: it connects to "Port_ContentsService", shares
// or mirrors the shared content model "Model_ContentsService", answers content questions from that
// model without a round trip and sends the server one request for every change of files or
// catalogues. It also hears the server's notices (post-load notices, the MIDI-file requests and
// catalogue updates) and hands them to its virtual hooks and to registered callbacks.
//
// Ownership: a Work made by WorkManager::getWork belongs to the manager (callers never delete it);
// a Work made directly belongs to its maker. Objects handed out by the open and create operations
// belong to the caller until they are given back to the matching close operation.
//
// Threads: no lock of its own. A synchronous request runs the server's handler on the calling
// thread; notices run the hooks and callbacks on the thread that sends them (the server's load and
// save thread for post-load notices). Callers hold the event-port manager's mutex around requests,
// as for every port, and keep changes of the voice map on one thread at a time.
//
// Failures: content result codes (contsrv/Result.h). A Work whose connection failed has no model:
// model reads answer ContRes_ModelError (or the "none" value for ids and numbers) and requests answer
// the send's own failure. Nothing throws.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "contsrv/ContentModel.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/Interface.h"
#include "contsrv/contsrv_export.h"

namespace EvtSrv
{
class EventPortManager;
class MemoryHolder;
} // namespace EvtSrv

namespace ContSrv
{

class DataFile;
class WaveformFile;
class GenericWaveFile;

// Why the system data is loaded: a factory load or a client's load.
enum _LoadSystemType : std::uint32_t
{
    LoadSystemType_Factory = 0,
    LoadSystemType_Normal = 1,
};

// One keybank of a waveform as the server lists it; the fields are copied, not interpreted.
struct _KeybankListElement
{
    std::uint8_t noteLow = 0;
    std::uint8_t noteHigh = 0;
    std::uint8_t velocityLow = 0;
    std::uint8_t velocityHigh = 0;
    std::uint8_t centerNote = 0;
    std::uint8_t sampleBlockCount = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t sampleLength = 0;
    std::uint8_t flag0 = 0;
    std::uint8_t flag1 = 0;
};

// The kind of a sample file, chosen by its extension.
enum class SampleFileKind
{
    Wav,
    Aif
};

class CONTSRV_EXPORT Work : public Interface
{
public:
    struct _callback_func_t
    {
        void (*function)(_ContType, void*);
        void* context;
    };

    // Connects under portName (null: a name made up by the event service).
    Work(EvtSrv::EventPortManager* manager, const char* portName);
    ~Work() override;

    // --- event port ---
    unsigned int receiveMain(const char* sender, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* reply) override;
    // Called with no server name when the port is finished by its manager: the Work lets go of the
    // model and of its place in WorkManager before the manager goes.
    unsigned int disconnect(const char* serverName, EvtSrv::MemoryHolder* payload) override;
    // The server going away ends the work's use of the shared model: later model reads answer
    // ContRes_ModelError.
    void notifyDisconnectionFromServer(const char* serverName, EvtSrv::MemoryHolder* payload) override;
    unsigned int updateVoiceIncrease(std::uint16_t id, std::uint32_t number) override;
    unsigned int updateVoiceDecrease(std::uint16_t id) override;

    // --- hooks (empty here) ---
    virtual void postCopyVoiceInMultiStore();
    virtual void postLoadSystem(const char* path, _LoadSystemType type);
    virtual void postLoadSongChain(const char* path);
    virtual void postLoadSeqChain(const char* path);
    virtual void postLoadSongPattern(_LoadSystemType type);
    virtual void postLoadWaveform();
    virtual void postLoadArpeggio();
    virtual void loadSongFromSmf(std::uint32_t a, std::uint32_t b, const char* path, std::uint32_t c);
    virtual void loadPatternFromSmf(std::uint32_t a, std::uint32_t b, const char* path, std::uint32_t c,
                                    std::uint32_t d);
    virtual void saveSongToSmf(std::uint32_t a, std::uint32_t b, const char* path, std::uint32_t c);
    virtual void savePatternToSmf(std::uint32_t a, std::uint32_t b, const char* path, std::uint32_t c,
                                  std::uint32_t d);

    // --- callbacks of EvtTyp_UpdateContents ---
    void registerCallbackFunction(void (*function)(_ContType, void*), void* context);
    void deregisterCallbackFunction(void* context);

    // --- content information, names and favourites ---
    using Interface::getContentId;
    using Interface::getContentInfoList;
    using Interface::getContentsSize;
    using Interface::setCurrentMultiNumber;
    // Resolves a content; number is in and out. ModelPartId_Void when there is none.
    std::uint16_t getContentId(_ContType type, unsigned int& number, PresetContentsTable** table);
    unsigned int getContentInfoList(_ContType type, std::vector<_ContentInfo>& list);
    void getPresetContentInfoList(PresetContentsTable& table, std::vector<_ContentInfo>& list);
    unsigned int getContentInformation(_ContType type, std::uint32_t number, _ContentInfo& info);
    unsigned int getContentName(_ContType type, std::uint32_t number, std::string& name);
    unsigned int getMixingVoiceName(_ContType type, std::uint32_t content, std::uint32_t part,
                                    std::string& name);
    unsigned int getSampleVoiceName(_ContType type, std::uint32_t content, std::uint32_t part,
                                    std::string& name);
    unsigned int setContentName(_ContType type, std::uint32_t number, const char* name,
                                bool rewriteCatalogue);
    unsigned int renameContent(_ContType type, std::uint32_t number, const char* name, bool rewriteCatalogue);
    unsigned int setContentFavoriteFlag(_ContType type, std::uint32_t number, _ContFavoriteFlag flag,
                                        bool write);
    unsigned int setContentFavoriteFlag(_ContType type, std::uint32_t number, bool write);
    unsigned int clearContentFavoriteFlag(_ContType type, std::uint32_t number, bool write);
    unsigned int requestOverWriteConfig(_ContType type, bool notify);
    unsigned int requestOverWriteConfig(_ContType type);
    unsigned int setCurrentMultiNumber(_ContType type, std::uint32_t number);
    unsigned int addCategoryString(std::string& name, std::uint32_t main1, std::uint32_t sub1,
                                   std::uint32_t main2, std::uint32_t sub2 = 0xFFFFFFFF);
    unsigned int setRelatedWaveformFiles(std::uint32_t voice, std::vector<std::uint32_t>& waveforms,
                                         bool rewriteCatalogue);
    unsigned int getRelatedFileNames(_ContType type, std::vector<std::uint32_t>& numbers,
                                     std::vector<std::string>& names);
    unsigned int getKeybankList(std::uint32_t waveform, std::vector<_KeybankListElement>& list);
    unsigned int getContentsSize(_ContType type, std::uint32_t& used, std::uint32_t& capacity);
    std::uint32_t getUnusedWaveformNumber();
    unsigned int getVersionStrings(std::string& firmware, std::string& kernel, std::string& contents);
    unsigned int getVersionValue(std::uint8_t& value);
    unsigned int getClavierType(std::uint8_t& value);

    // --- copy, remove, undo and part voices ---
    using Interface::getUnusedSampleVoiceNumber;
    using Interface::removeContent;
    unsigned int copyContent(_ContType type, std::uint32_t source, std::uint32_t destination);
    unsigned int copyMixingVoice(_ContType sourceType, std::uint32_t sourceContent, std::uint32_t sourcePart,
                                 _ContType destinationType, std::uint32_t destinationContent,
                                 std::uint32_t destinationPart);
    unsigned int copySampleVoice(_ContType sourceType, std::uint32_t sourceContent, std::uint32_t sourcePart,
                                 _ContType destinationType, std::uint32_t destinationContent,
                                 std::uint32_t destinationPart);
    unsigned int sendCopyContentSync(_ContType type, std::uint32_t source, std::uint32_t destination);
    unsigned int sendCopyContentAsync(_ContType type, std::uint32_t source, std::uint32_t destination);
    unsigned int removeContent(_ContType type, std::uint32_t number);
    unsigned int removeContents(_ContType type, std::vector<std::uint32_t>& numbers, bool toUndo);
    unsigned int moveContentToUndo(_ContType type, std::uint32_t number);
    unsigned int executeUndoContent(_ContType type, std::uint32_t number);
    unsigned int destroyUndoContent(_ContType type);
    unsigned int removeMixingVoice(_ContType type, std::uint32_t content, std::uint32_t part);
    unsigned int removeSampleVoice(_ContType type, std::uint32_t content, std::uint32_t part);
    unsigned int removeSampleVoice(std::uint32_t waveform);
    unsigned int sendRemoveContentSync(_ContType type, std::uint32_t number, bool toUndo);
    unsigned int sendRemoveContentAsync(_ContType type, std::uint32_t number, bool toUndo);
    unsigned int sendRemoveContentsSync(_ContType type, std::vector<std::uint32_t>& numbers, bool toUndo);
    unsigned int getMixingVoiceSum(_ContType type, std::uint32_t content, std::uint32_t& used,
                                   std::uint32_t& capacity);
    unsigned int getSampleVoiceSum(_ContType type, std::uint32_t content, std::uint32_t& used,
                                   std::uint32_t& capacity);
    unsigned int getMixingVoiceSumSync(std::uint32_t& used, std::uint32_t& capacity);
    unsigned int getUnusedSampleVoiceNumber(_ContType type, std::uint32_t content, std::uint32_t& part);
    unsigned int getUnusedSampleVoiceNumberList(_ContType type, std::uint32_t content,
                                                std::vector<std::uint32_t>& parts);
    unsigned int setLastSampleVoice(std::uint32_t number);
    unsigned int getLastSampleVoice(std::uint32_t& number);
    unsigned int checkCopyVoiceInMultiStore();

    // --- data files, wave files and storage ---
    unsigned int getDataFilePath(_ContType type, std::uint32_t number, std::string& path);
    DataFile* openDataFile(const char* path, unsigned int mode);
    unsigned int closeDataFile(DataFile* file, _ContType type);
    WaveformFile* openWaveformFile(std::uint32_t waveform, unsigned int mode);
    unsigned int closeWaveformFile(WaveformFile* file);
    GenericWaveFile* openWaveFile(const char* path, unsigned int& result);
    GenericWaveFile* createWaveFile(const char* directory, std::string& createdPath, unsigned int& result);
    GenericWaveFile* createGenericWaveFile(const char* path, unsigned int mode, unsigned int& result);
    unsigned int closeWaveFile(GenericWaveFile* file, bool remove);
    unsigned int getBackupFileNames(const char* path, std::string& backupPath);
    unsigned int createBackupDataFile(const char* path);
    unsigned int restoreBackupDataFile(const char* path);
    unsigned int removeBackupDataFile(const char* path);
    unsigned int getStorageDeviceFreeSize(const char* path, std::uint32_t& free);
    unsigned int createDataFilePathOnStorage(std::string& path);
    bool getLoadSaveFlag();
    unsigned int reflectNetworkSetup();
    void finishSmfSave(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    void finishSmfLoad(std::uint32_t a, std::uint32_t b, std::uint32_t c);

    // --- state ---
    // Voice number -> content id; bit 15 set: index into "PresetVoices".
    const std::map<std::uint32_t, std::uint16_t>& getWorkVoiceMap() const { return workVoiceMap; }
    const std::string& getWorkDirectoryText() const { return workDirectory; }
    const std::string& getPresetDirectoryText() const { return presetDirectory; }
    std::size_t getCallbackSum() const { return callbacks.size(); }

    static constexpr std::uint16_t PresetVoiceBit = 0x8000;

protected:
    // Makes the sample file object of a kind on (path, mode); its own open result goes to result.
    // Null when no object could be made. The default makes a WavFile or an AifFile; a derived work may make
    // others.
    virtual GenericWaveFile* makeSampleFile(SampleFileKind kind, const char* path, unsigned int mode,
                                            unsigned int& result);
    // Destroys a sample file made by makeSampleFile after storing its path; false when it cannot.
    virtual bool destroySampleFile(GenericWaveFile* file, std::string& path);

private:
    friend class WorkManager;

    // Resolves a voice number through the voice map: false when it is not there.
    bool resolveVoice(std::uint32_t& number, std::uint16_t& value);
    bool isPresetType(_ContType type) const;
    // The content exists for part-voice operations (see the class comment of the operations).
    bool contentExists(_ContType type, std::uint32_t& content);
    std::uint16_t userVoiceId(std::uint32_t number);
    unsigned int partVoiceName(bool sample, _ContType type, std::uint32_t content, std::uint32_t part,
                               std::string& name);
    unsigned int copyPartVoice(bool sample, _ContType sourceType, std::uint32_t sourceContent,
                               std::uint32_t sourcePart, _ContType destinationType,
                               std::uint32_t destinationContent, std::uint32_t destinationPart);
    unsigned int removePartVoice(bool sample, _ContType type, std::uint32_t content, std::uint32_t part);
    // Used voices and capacity of the sample (else mixing) sequencer voices of a content or of all.
    // The path made absolute: a relative one lies below the storage directory.
    unsigned int storagePath(const char* path, std::string& full);
    unsigned int sequencerVoiceSum(bool sample, _ContType type, std::uint32_t content, std::uint32_t& used,
                                   std::uint32_t& capacity);
    unsigned int setPresetVoiceFavorite(std::uint16_t id, _ContFavoriteFlag flag, bool write);
    void flushModel();
    // Erases a user voice from the voice maps after the server removed it.
    void forgetRemovedVoice(std::uint32_t number);
    bool removeUserVoiceId(std::uint32_t number);
    // Lets go of the model when the port manager finishes this port.
    void detachFromManager();
    void releaseSharedModel();

    std::map<std::uint32_t, std::uint16_t> workVoiceMap;
    std::string workDirectory;
    std::string presetDirectory;
    std::vector<_callback_func_t> callbacks;
};

// Shares one Work per event-port manager.
//
// There is one instance, WorkManager::master. getWork makes the Work of a manager on first use;
// callers never delete it. When a manager finishes its ports (it is being destroyed), the Work of
// that manager lets go of its model and leaves the map at once; its object is destroyed at the next
// getWork or at program exit, when nothing of the manager is touched any more. A Work still in the
// map at exit is destroyed then, with its manager still alive.
//
// Threads: getWork, releaseWork and the retirement of a work take the WorkManager's own mutex, for
// the map only: a new Work connects to the server outside it, so a slow connection of one manager
// holds up no other. Callers of getWork hold their manager's mutex, as for every port.
class CONTSRV_EXPORT WorkManager
{
public:
    WorkManager();
    ~WorkManager();
    WorkManager(const WorkManager&) = delete;
    WorkManager& operator=(const WorkManager&) = delete;

    static Work* getWork(EvtSrv::EventPortManager* manager);
    // Destroys the Work of a manager now; the owner of a manager may call it before destroying it.
    static void releaseWork(EvtSrv::EventPortManager* manager);
    // The number of works kept for live managers.
    static std::size_t getWorkSum();

    static WorkManager master;

private:
    friend class Work;
    void retire(Work* work);
    void destroyRetired();

    std::mutex mutex;
    std::map<EvtSrv::EventPortManager*, Work*> works;
    std::vector<Work*> retired;
};

} // namespace ContSrv

namespace Utility
{
// Makes a unique empty file beside path (in its directory) and sets path to its name; the open
// descriptor, or -1 on failure.
CONTSRV_EXPORT int mkstemp(std::string& path);
} // namespace Utility
