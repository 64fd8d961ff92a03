#pragma once
// ContSrv::Interface: the content-service operations that the content server and every content
// client share.
//
// An event port that owns or shares the shared content model (ContentsServiceModel), keeps the
// size table and the voice map, and names, reads, writes, adds and removes content records. The
// server form publishes "Port_ContentsService", counts the preset catalogues and serves the model;
// the client form connects under its own port name, takes the size table from the connection reply
// and shares the model root of its process (or mirrors the server's). A client whose connection
// failed has no model: every model operation then answers ContRes_ModelError.
//
// Threads: no lock of its own. Callers that share one interface between threads serialise their
// model writes (the server does so under the port manager's mutex). The voice map follows the
// model: it changes on the thread that writes a voice slot's number.
//
// Failures are content result codes (contsrv/Result.h); nothing throws.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "contsrv/ContentModel.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/contsrv_export.h"
#include "evtsrv/EventPort.h"
#include "modelsrv/ModelUpdater.h"

namespace EvtSrv
{
class EventPortManager;
class MemoryHolder;
} // namespace EvtSrv

namespace ContSrv
{

class CONTSRV_EXPORT Interface : public EvtSrv::EventPort
{
public:
    using _VoiceType = ContSrv::_VoiceType;
    static constexpr _VoiceType VoiceType_User = ContSrv::VoiceType_User;
    static constexpr _VoiceType VoiceType_Song = ContSrv::VoiceType_Song;
    static constexpr _VoiceType VoiceType_Pattern = ContSrv::VoiceType_Pattern;
    static constexpr _VoiceType VoiceType_Sequence = ContSrv::VoiceType_Sequence;
    static constexpr _VoiceType VoiceType_MultiTemplate = ContSrv::VoiceType_MultiTemplate;
    static constexpr _VoiceType VoiceType_PresetSong = ContSrv::VoiceType_PresetSong;
    static constexpr _VoiceType VoiceType_PresetMulti = ContSrv::VoiceType_PresetMulti;
    static constexpr _VoiceType VoiceType_InitialMulti = ContSrv::VoiceType_InitialMulti;

    // Hears the new number of every voice slot and keeps the owner's voice map in step.
    class CONTSRV_EXPORT VoiceContentNumberUpdater : public ModelSrv::ModelUpdater<unsigned int>
    {
    public:
        explicit VoiceContentNumberUpdater(Interface* owner) : owner(owner) {}
        ~VoiceContentNumberUpdater() override;
        void update(ModelSrv::ModelPart* part, const unsigned int& number, unsigned short index) override;
        using ModelSrv::ModelUpdater<unsigned int>::update;
        Interface* owner;
    };

    // Server form.
    Interface(EvtSrv::EventPortManager* manager, std::uint16_t userMultiTemplateSum,
              std::uint16_t userMasterSum, std::uint16_t userPerformanceSum, std::uint16_t normalVoiceSum,
              std::uint16_t drumVoiceSum, std::uint16_t mixingVoiceSum, std::uint16_t sampleVoiceSum,
              std::uint16_t userWaveformSum, std::uint16_t userArpeggioSum, std::uint16_t userPatternSum,
              std::uint16_t userSongSum, std::uint16_t userRemoteSum, const char* presetRoot,
              bool localServer);
    // Client form.
    Interface(EvtSrv::EventPortManager* manager, const char* clientPortName);
    ~Interface() override;
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;

    unsigned int receiveConnection(const char* clientName, EvtSrv::MemoryHolder* payload,
                                   EvtSrv::MemoryHolder* reply) override;

    // --- own virtual slots ---
    virtual unsigned int createDataFilename(_ContType type, std::uint32_t number, std::string& name);
    virtual unsigned int createTemporaryFilename(_ContType type, std::string& name);
    virtual std::int32_t getContentNumberFromFilename(_ContType type, const char* fileName);
    virtual unsigned int updateVoiceIncrease(std::uint16_t id, std::uint32_t number);
    virtual unsigned int updateVoiceDecrease(std::uint16_t id);
    virtual void setClientPortIndex(unsigned int portIndex, const char* clientName);

    // --- file naming ---
    static const char* getDataFileExtension(_ContType type);
    static const char* getConfigurationName(_ContType type);
    static const char* getSubDirectoryName(_ContType type);
    const char* getEmptyContnetName(_ContType type, std::uint16_t id) const;

    // --- payload texts ---
    static void encodeStringList(EvtSrv::MemoryHolder& payload, const std::vector<std::string>& list);
    static void decodeStringList(EvtSrv::MemoryHolder& payload, std::vector<std::string>& list);

    // --- content records ---
    std::uint16_t getContentId(_ContType type, std::uint32_t number);
    [[nodiscard]] unsigned int getContentInformation(_ContType type, std::uint16_t id, _ContentInfo& info);
    [[nodiscard]] unsigned int getContentName(_ContType type, std::uint16_t id, std::string& name);
    [[nodiscard]] unsigned int getFilename(_ContType type, std::uint16_t id, std::string& path);
    [[nodiscard]] unsigned int getContentNumber(_ContType type, std::uint16_t id, std::uint32_t& number);
    unsigned int setContentName(_ContType type, std::uint16_t id, const char* name);
    unsigned int setContentFavoriteFlag(_ContType type, std::uint16_t id, _ContFavoriteFlag flag);
    unsigned int overwriteFavoriteEditFlag(_ContType type);
    unsigned int clearFavoriteEditFlag();
    unsigned int setRelatedFiles(_ContType type, std::uint16_t id, const std::vector<std::string>& files);
    unsigned int setRelatedFiles(Content& content, const std::vector<std::string>& files);
    unsigned int addRelatedFile(Content& content, const std::string& file);
    void getRelatedFiles(Content& content, std::vector<std::string>& files);
    unsigned int setContentInformation(_ContType type, Content& content, _ContentInfo& info,
                                       std::uint16_t id);
    std::uint16_t addContentInformation(_ContType type, _ContentInfo& info, unsigned int& result);
    std::uint16_t getUnusedContentId(UserContentsTable& table, std::uint16_t first, std::uint16_t last);
    unsigned int addSongPatternInformation(const _ContentInfo& info);
    unsigned int removeContent(_ContType type, std::uint16_t id, bool clearFavorite);
    unsigned int removeContentFromModel(_ContType type, std::uint16_t id, UserContentsTable& table,
                                        bool clearFavorite);
    unsigned int getContentInfoList(UserContentsTable& table, std::vector<_ContentInfo>& list, bool withEmpty,
                                    std::uint16_t first, std::uint16_t last);

    // --- model leaves ---
    unsigned int getWorkDirectory(std::string& path);
    unsigned int setWorkDirectory(const char* path);
    unsigned int getPresetDirectory(std::string& path);
    unsigned int setPresetDirectory(const char* path);
    unsigned int getStorageDirectory(std::string& path);
    unsigned int setStorageDirectory(const char* path);
    unsigned int getFirmwareVersion(std::string& version);
    unsigned int setFirmwareVersion(const char* version);
    unsigned int getKernelVersion(std::string& version);
    unsigned int setKernelVersion(const char* version);
    unsigned int getContentsVersion(std::string& version);
    unsigned int setContentsVersion(const char* version);
    unsigned int getIdentifyVersion(std::uint8_t& version);
    unsigned int setIdentifyVersion(std::uint8_t version);
    unsigned int setMessageId(std::uint16_t id);
    unsigned int getClavierType(std::uint8_t& type);
    unsigned int setClavierType(std::uint8_t type);

    // --- voice numbers ---
    std::uint16_t getUserVoiceIdMin(std::uint32_t number) const;
    std::uint16_t getUserVoiceIdMax(std::uint32_t number) const;
    std::uint16_t getVoiceUnusedContentId(UserContentsTable& table, std::uint32_t number);
    // Whether addContentInformation would find a slot for a content of this type and number as the table
    // stands; nothing is taken.
    bool findsContentPlace(_ContType type, std::uint32_t number);
    // The same for user voices of these numbers added one after another, each taking the slot it finds, into
    // the table as it stands or (replacingAll) once every user voice is removed (the normal and drum slots
    // keep their numbers); nothing is taken. The index of the first number left without a slot,
    // numbers.size() when all find one. Under the caller's lock of the model.
    std::size_t firstVoiceWithoutPlace(const std::vector<std::uint32_t>& numbers, bool replacingAll);
    // The slot each record takes when the type's table is made to hold exactly these records, as a reload of
    // its catalogue does: a number the table holds keeps its slot (a normal or drum voice's is its own), any
    // other takes the slot its number names, or the first of its voice range that holds nothing kept;
    // ModelPartId_Void for a record without one. A number listed twice takes the same slot. Nothing is taken.
    std::vector<std::uint16_t> planContents(_ContType type, const std::vector<_ContentInfo>& records);
    // Whether the slot holds the record as setContentInformation would write it, and whether it holds what a
    // removal leaves: then writing it again changes nothing.
    bool holdsContent(_ContType type, std::uint16_t id, const _ContentInfo& info);
    bool holdsNoContent(_ContType type, std::uint16_t id);
    unsigned int setCurrentSongNumber(std::uint32_t n);
    unsigned int setCurrentMultiNumber(std::uint32_t n);
    unsigned int setCurrentPatternNumber(std::uint32_t n);
    unsigned int setCurrentPresetSongNumber(std::uint32_t n);
    unsigned int setCurrentPresetMultiNumber(std::uint32_t n);
    unsigned int setCurrentInitialMultiNumber(std::uint32_t n);
    std::uint32_t getVoiceContentNumber(std::uint32_t number);
    unsigned int getVoiceInfoListForWork(UserContentsTable& table, std::vector<_ContentInfo>& list);
    unsigned int getSampleVoiceInfoList(UserContentsTable& table, std::vector<_ContentInfo>& list);
    std::uint32_t getSampleVoiceNumber(_ContType type, std::uint32_t content, std::uint32_t index) const;
    std::uint32_t getMixingVoiceNumber(_ContType type, std::uint32_t content, std::uint32_t part) const;
    std::uint32_t getSampleVoiceCapacity(_ContType type) const;
    std::uint32_t getMixingVoiceCapacity(_ContType type) const;
    unsigned int getSequencerVoiceSum(std::uint32_t& mixing, std::uint32_t& sample, std::uint32_t excluded);
    unsigned int getSequencerVoiceSum(std::uint32_t& mixing, std::uint32_t& sample, _ContType type,
                                      std::uint32_t content);
    unsigned int getSampleVoiceContainer(_ContType type, std::uint32_t content,
                                         std::set<std::uint32_t>& indices);
    unsigned int getUnusedSampleVoiceNumber(_ContType type, std::uint32_t content,
                                            std::vector<std::uint32_t>& indices);
    static void getVoiceContentNumberLimit(_VoiceType type, std::uint32_t n, std::uint32_t& first,
                                           std::uint32_t& last);
    static void getPerformanceContentNumberLimit(std::uint32_t n, std::uint32_t& first, std::uint32_t& last);

    // --- sizes (KiB unless stated) ---
    std::uint32_t getAlignmentFileSize(const struct stat& st) const; // bytes
    std::uint32_t getFileSize(const char* path) const;
    std::uint32_t getContentSize(_ContType type, std::string& path) const;
    std::uint32_t getContentsFileSize(const char* directory);
    std::uint32_t getFixedDataFileSize(_ContType type, const std::string& root);
    std::uint32_t getContentsSize(_ContType type, const std::string& root);
    static std::uint32_t getContentsCapacity(_ContType type);

    // --- state ---
    ContentsServiceModel* getModel() const { return model; }
    const _ContentsSizeTable& getSizeTable() const { return sizeTable; }
    bool isServerForm() const { return isServer != 0; }
    bool getUseBlockCount() const { return useBlockCount != 0; }
    void setUseBlockCount(bool use) { useBlockCount = use ? 1 : 0; }
    const std::map<std::uint32_t, std::uint16_t>& getVoiceMap() const { return voiceMap; }

protected:
    // Locates a content of a user type; null when the model, the type or the id does not allow it.
    Content* locate(_ContType type, std::uint16_t id);
    // True for contents that keep their slot (performances, user normal and drum voices).
    bool keepsSlot(_ContType type, std::uint16_t id) const;
    // Subscribes / unsubscribes the voice updater on every voice slot's number.
    void subscribeVoiceUpdater();
    void unsubscribeVoiceUpdater();
    unsigned int readVoiceOffsets(std::uint32_t& mixing, std::uint32_t& sample);
    unsigned int writeVoiceOffsets(std::uint32_t mixing, std::uint32_t sample);

    // Request senders of the clients: a synchronous request returns the send's result, and the holder then
    // holds the reply from its first item on; sendSyncForResult answers the reply's result word instead
    // (ContRes_UnknownError when the reply has none).
    unsigned int sendSync(unsigned int type, EvtSrv::MemoryHolder& holder);
    unsigned int sendAsync(unsigned int type, EvtSrv::MemoryHolder& holder);
    unsigned int sendSyncForResult(unsigned int type, EvtSrv::MemoryHolder& holder);
    // The next word of a notice's payload; 0 when there is none.
    static std::uint32_t readWord(EvtSrv::MemoryHolder* payload);

    ContentsServiceModel* model = nullptr;
    _ContentsSizeTable sizeTable;
    VoiceContentNumberUpdater voiceContentNumberUpdater;
    std::uint8_t isServer = 0;
    std::uint8_t useBlockCount = 0;
    std::map<std::uint32_t, std::uint16_t> voiceMap;

private:
    bool voiceUpdaterSubscribed = false;
};

} // namespace ContSrv
