#pragma once
// R7QAssistant: the product's model-service assistant and the owner of the running core.
//
// As every model-service assistant it reads and writes model leaves for the memory API (every write an edit,
// under message-group id 38). Its private part assembles the core of one editor instance: an event port
// manager with the in-process carrier only, the product's content server (StationServer) over the preset and
// user-template folders of the instance, the core model assistant with its send bridge, and the content
// client the core gives out. Around the core it keeps the job, storage and bulk assistants.
//
// Life: the memory API's initialize creates it after the factory content is registered as in-memory files and
// hands it to its base, whose terminate deletes it; the destructor tears the core down.
// Locks: none of its own. The memory API calls it under its recursive mutex; receiveMIDI takes that mutex
// itself, so that a received value and an edit never interleave on the core's one group-id stack. The content
// work's catalogues (names, and the preset voices' favourite flags) are guarded by that mutex too: the
// receive worker writes them (a favourite flag, a user bank, a names bulk) while the GUI thread reads them,
// and a read of a preset entry writes its table's current-element mark. Failures: every operation that lacks
// a part of the core answers false, 0, -1 or an empty result.

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/console_export.h"
#include "modelservice/ModelServiceAssistant.h"
#include "modelservice/ModelServiceIMemAPI.h"
#include "r7q/R7QTypes.h"
#include "vstapi/ServerTypes.h"

class CR7QJobAssistant;
class CR7QStorageAssistant;
class R7QAssistantPrivate;

namespace CMA
{
class Assistant;
class SendMessageBridge;
} // namespace CMA
namespace ContSrv
{
class Data;
class StationServer;
class Work;
} // namespace ContSrv
namespace EvtSrv
{
class EventPortManager;
}

class CONSOLE_EXPORT R7QAssistant : public ModelServiceAssistant
{
public:
    // The content types of the name and list operations.
    static constexpr unsigned int kContentMulti = 1;
    static constexpr unsigned int kContentVoice = 4;
    static constexpr unsigned int kContentUserArpeggio = 6;
    static constexpr unsigned int kContentWaveform = 10;
    static constexpr unsigned int kContentPresetArpeggio = 11;
    static constexpr unsigned int kContentInitTemplate = 24;
    // Message-group ids: edits, received values, voice changes made by the arpeggio rule.
    static constexpr unsigned short kGroupEdit = 38;
    static constexpr unsigned short kGroupReceived = 7;
    static constexpr unsigned short kGroupArpeggioVoice = 4;

    // Builds the core (the private part), the job, storage and bulk assistants, starts in multi mode, clears
    // the sixteen part mutes and makes multi 0 current.
    R7QAssistant(ModelServiceIMemAPI* api, const char* presetFolder, const char* userTemplateFolder);
    ~R7QAssistant() override;

    // Fills the product's named-address tables into the memory API.
    void initialize() override;

    // --- value access: edits run under group id 38 ---
    void setCurrent(const TMemLeaf& leaf, unsigned long value, bool force) override;
    void setString(const TMemLeaf& leaf, std::string& text) override;
    // A whole parameter node (index -1) names the value as the node's type name of that element.
    bool getNameFromValue(const TMemLeaf& leaf, unsigned long value, std::string& text) const override;
    // A parameter node of the core names its parameters itself; valid tells whether the element exists.
    void getParamName(const TMemLeaf& leaf, std::string& text, bool* valid) const override;
    // Drum keys, "Master" for "common", "Common" for "insertion", no name for "param8" and "param16", and a
    // capital first letter.
    void getParamNodeName(void* node, std::string& text) const override;

    // --- the in-memory files of the factory content (no assistant needed) ---
    static void appendContents(const char* path, const char* bytes, unsigned long size, bool fixed);
    // A path ending in "*" removes every file whose name begins with the rest.
    static void removeContents(const char* path);
    // The whole file (in memory or on the disk); empty when it does not open.
    static void getContentsData(const char* path, std::vector<char>* out);

    // --- parameter blocks: part 0 to 15, else false and size 0 ---
    unsigned int getMultiPartParamBufferSize() const;
    bool getMultiPartParam(void* buffer, int part) const;
    bool setMultiPartParam(const void* buffer, int part);
    unsigned int getArpeggioParamBufferSize() const;
    bool getArpeggioParam(void* buffer) const;
    bool setArpeggioParam(const void* buffer);
    unsigned int getArpeggioPartParamBufferSize() const;
    bool getArpeggioPartParam(void* buffer, int part) const;
    bool setArpeggioPartParam(const void* buffer, int part);
    unsigned int getArpeggioPartFlagBufferSize() const;
    bool getArpeggioPartFlag(void* buffer, int part) const;
    bool setArpeggioPartFlag(const void* buffer, int part);
    unsigned int getVoiceParamBufferSize() const;
    bool getVoiceParam(void* buffer, int part) const;
    // Loads the elements exactly as they come: their value correction is off meanwhile.
    bool setVoiceParam(const void* buffer, int part);
    unsigned int getMultiParamBufferSize() const;
    bool getMultiParam(void* buffer, bool withPartVoice);
    bool setMultiParam(const void* buffer, bool withPartVoice);

    // --- the core ---
    // Mode::kMulti or Mode::kVoice, with the display names of the first part's nodes; false otherwise.
    bool changeMode(Mode::Mode mode);
    // Clears the sixteen part mutes and makes the multi current through the job assistant.
    bool reflectSongMulti(int number);
    // The part (0 to 15) whose voice model holds the node; -1 otherwise.
    int getVoicePart(void* node) const;
    // The category of an effect type for the four effect parameter nodes of the core; 0 otherwise.
    int getCategoryFromType(void* node, int type) const;
    bool initializeMicroTuning();
    bool initializeMicroTuning(int table);
    bool initializeVoiceModeMasterParam();
    bool changeCorrectType(int part, int element, bool on);
    void voiceChangeWithoutExcludingVoice(int part, int program);
    // A received SysEx message under group id 7; true when the core answers success. Takes the memory API's
    // recursive mutex for the dispatch.
    bool receiveMIDI(int length, const void* data);
    bool writeUserBankDataToVce(const void* bytes, unsigned int size);
    void reloadConfiguration();

    // --- jobs and files: passed on to the job and storage assistants (none: false) ---
    // The bytes travel in a content data buffer; what a callee gives is copied into the raw data on success.
    bool getBankVoiceParam(R7QRawData& voice, VoiceBank::Bank bank, int number);
    bool setBankVoiceParam(const char* name, const R7QRawData& voice, VoiceBank::Bank bank, int number);
    bool storeVoice(VoiceBank::Bank bank, int number);
    bool storeMixVoice(int part, VoiceBank::Bank bank, int number);
    bool reflectInitialMulti(int number, bool wait);
    bool copySong(int source, int destination);
    bool mixInit(bool a, bool b, bool c, bool* parts, bool* flags);
    bool voiceInitNormal(int part, bool a, bool b, bool c, bool* flags);
    bool voiceInitDrum(int part, bool a, bool b, bool c, bool* keys);
    bool setUserArpContentName(int number, const char* name);
    bool setUserMultiContentName(int number, const char* name);
    bool reflectVoiceFile(int part);
    bool loadAllSongFileData(const R7QRawData& file);
    // The load of an all-data file for its multi `multi`, which the file must hold.
    bool loadAllSongFileData(const R7QRawData& file, int multi);
    bool getSongListFromFileData(const R7QRawData& file, std::list<std::string>& names);
    bool setBrindleEditorVoiceData(const R7QRawData& file);
    // Whether the load of the all-data file for that multi, and the load of the older sibling's voices,
    // would take the file; changes nothing.
    bool checkAllSongFileData(const R7QRawData& file, int multi);
    bool checkBrindleEditorVoiceData(const R7QRawData& file);
    bool getVoiceListFromFile(R7QFile::Type kind, const R7QRawData& file,
                              std::map<unsigned int, std::string>& voices);
    bool getVoiceDataFromFile(R7QFile::Type kind, const R7QRawData& file, unsigned int number,
                              R7QRawData& voice);
    // The same over a file already in a read record (the import's one read of it), not copied again.
    bool getVoiceListFromFile(R7QFile::Type kind, ContSrv::Data& file,
                              std::map<unsigned int, std::string>& voices);
    bool getVoiceDataFromFile(R7QFile::Type kind, ContSrv::Data& file, unsigned int number,
                              R7QRawData& voice);

    // --- bulk transfers: passed on to the bulk assistant (none: false, 0) ---
    void setDeviceNumber(int number);
    bool receiveBulk(int length, const void* data);
    bool makeAddressList(Bulk::BulkType type);
    bool makeAddressList(VoiceBank::Bank bank, int number);
    void clearAddressList();
    // One step; the number of replies of the instrument now awaited, 0 when nothing went out.
    int sendNextBulk();
    int requestNextBulk();
    // 0 with nothing prepared, 0 to 99 while blocks remain, 100 when the queue ran empty.
    int getBulkPercent() const;
    bool sendStoreToFlash();
    // Whether the last step was a receive (true also without a bulk assistant).
    bool isBulkReceive() const;

    // --- names and lists from the content client ---
    void getVoiceName(unsigned int id, std::string& name) const;
    void getVoiceList(std::map<unsigned int, std::string>& voices) const;
    void getVoiceFavoritesFlag(unsigned int id, bool& on) const;
    void setVoiceFavoritesFlag(unsigned int id, bool on);
    void clearAllVoiceFavoritesFlag(bool tellInstrument);
    void getArpeggioName(unsigned int id, std::string& name) const;
    void getArpeggioList(std::map<unsigned int, std::string>& arpeggios) const;
    void getWaveName(unsigned int bank, unsigned int number, std::string& name) const;
    void getWaveList(std::map<unsigned int, std::string>& waves) const;
    void getMultiList(std::map<unsigned int, std::string>& multis) const;
    void getInitializeList(std::map<unsigned int, std::string>& templates) const;

    // --- the parts of the core (null when missing) ---
    CMA::Assistant* coreAssistant() const;
    ContSrv::StationServer* stationServer() const;
    ContSrv::Work* work() const;
    EvtSrv::EventPortManager* eventPortManager() const;
    CMA::SendMessageBridge* sendBridge() const;
    CR7QJobAssistant* jobAssistant() const { return m_jobAssistant; }
    CR7QStorageAssistant* storageAssistant() const { return m_storageAssistant; }
    CR7QBulkAssistant* bulkAssistant() const { return m_bulkAssistant; }
    ModelServiceIMemAPI* memoryApi() const { return m_api; }

private:
    // The names of one content type under consecutive keys from firstKey, leaving out the first skip entries:
    // into an emptied map, or added to it.
    void listContents(unsigned int type, unsigned int skip, unsigned int firstKey,
                      std::map<unsigned int, std::string>& names) const;
    void addContents(unsigned int type, unsigned int skip, unsigned int firstKey,
                     std::map<unsigned int, std::string>& names) const;

    ModelServiceIMemAPI* m_api;
    R7QAssistantPrivate* m_private = nullptr;
    CR7QJobAssistant* m_jobAssistant = nullptr;
    CR7QStorageAssistant* m_storageAssistant = nullptr;
    CR7QBulkAssistant* m_bulkAssistant = nullptr;
    // The factory that made the bulk assistant; it ends through it.
    class R7QDeviceLinkFactory* m_deviceLink = nullptr;
};
