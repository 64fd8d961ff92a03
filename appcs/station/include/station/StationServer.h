#pragma once
// ContSrv::StationServer: the editor's content server.
//
// A content server (ContSrv::Server) that converts the contents of the older family (Brindle, Sennet, Wendle)
// and of the sibling family (Ferrule, Ferrule Module) into this product's content data through its content
// converter, exchanges waveform numbers and names inside converted data, lists the older and sibling
// families' files and opens their containers. Services that need the instrument's own devices (wave memory,
// network shares, storage formats) answer without touching anything.
//
// Threads: the slots run on whatever thread serves the content service (request handlers and the save and
// load thread). The converter is not re-entrant: `conversionMutex` guards it, and every slot that reaches the
// converter holds it for the conversion only (the converter calls back into nothing).
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "appcs/krvappcs_export.h"
#include "contsrv/Server.h"
#include "station/StationStorage.h"
#include "station/WaveImage.h"

namespace ContSrv
{

class ContentConverter;

// The sizes the editor builds its station server with.
struct StationSizes
{
    std::uint16_t userMultiTemplateSum = 128;
    std::uint16_t userMasterSum = 128;
    std::uint16_t userPerformanceSum = 512;
    std::uint16_t normalVoiceSum = 512;
    std::uint16_t drumVoiceSum = 32;
    std::uint16_t mixingVoiceSum = 256;
    std::uint16_t sampleVoiceSum = 0;
    std::uint16_t userWaveformSum = 1;
    std::uint16_t userArpeggioSum = 256;
    std::uint16_t userPatternSum = 0;
    std::uint16_t userSongSum = 0;
    std::uint16_t userRemoteSum = 30;
};

class KRVAPPCS_EXPORT StationServer : public Server
{
public:
    StationServer(EvtSrv::EventPortManager* manager, std::uint16_t userMultiTemplateSum,
                  std::uint16_t userMasterSum, std::uint16_t userPerformanceSum, std::uint16_t normalVoiceSum,
                  std::uint16_t drumVoiceSum, std::uint16_t mixingVoiceSum, std::uint16_t sampleVoiceSum,
                  std::uint16_t userWaveformSum, std::uint16_t userArpeggioSum, std::uint16_t userPatternSum,
                  std::uint16_t userSongSum, std::uint16_t userRemoteSum, const char* presetDirectory,
                  const char* userDirectory, bool localModelServer, std::uint8_t clavierType,
                  FileLayer& fileLayer = FileLayer::standard());
    // The editor's sizes.
    StationServer(EvtSrv::EventPortManager* manager, const StationSizes& sizes, const char* presetDirectory,
                  const char* userDirectory, bool localModelServer = true, std::uint8_t clavierType = 1,
                  FileLayer& fileLayer = FileLayer::standard());

    // --- data file names: the reader voice kinds (25 to 28) are named as voices ---
    unsigned int createDataFilename(_ContType type, std::uint32_t number, std::string& name) override;

    // --- conversion slots ---
    unsigned int convertFromSennet(_ContType type, Data& in, Data& out) override;
    unsigned int convertFromBrindle(_ContType type, Data& in, Data& out) override;
    unsigned int convertFromWendle(_ContType type, Data& in, Data& out) override;
    unsigned int convertFromFerruleV100(_ContType type, Data& in, Data& out) override;
    unsigned int convertFromFerruleV110(_ContType type, Data& in, Data& out) override;
    unsigned int convertFromFerruleModule(_ContType type, Data& in, Data& out) override;
    unsigned int convertWaveformFromBrindle(Data& in, WaveformData& out) override;
    unsigned int exchangeWaveformNumber(Data& data,
                                        const std::map<unsigned int, unsigned int>& numbers) override;
    unsigned int exchangeVoiceName(Data& data, const std::string& name) override;
    unsigned int exchangeVoiceName(Data& data, const char* name);
    unsigned int exchangeMultiName(Data& data, const char* name) override;
    bool isUserVoiceInPerformance(Data& data) override;

    // --- keybanks and wave information ---
    unsigned int setWaveInfoToKeybank(WaveformData& waveform,
                                      const std::vector<ProjectFile::_WaveInfo>& images) override;
    unsigned int getWaveInfoFromKeybank(WaveformData& waveform,
                                        std::vector<ProjectFile::_WaveInfo>& images) override;

    // --- wave memory: none in this system ---
    unsigned int sendWaveImageToMemory(const unsigned char* buffer, unsigned int length, unsigned int waveId,
                                       unsigned int offset) override;
    unsigned int receiveWaveImageFromMemory(unsigned char* buffer, unsigned int length, unsigned int waveId,
                                            unsigned int offset) override;
    unsigned int getDimmSize() override;
    unsigned int getUnusedDimmSize() override;
    void clearDimm() override;
    unsigned int getWaveId(unsigned int size) override;
    unsigned int getWaveAddress(unsigned int waveId) override;
    unsigned int getWaveSize(unsigned int waveId) override;
    void releaseWaveId(unsigned int waveId) override;
    unsigned int initializeZNetDriver() override;

    // --- storage: the factory load's format of the internal device succeeds without touching a device ---
    unsigned int executeStorageDeviceFormat(const std::string& devicePath, const std::string& mountPoint,
                                            const std::string& label,
                                            StorageDevice::_FileSystem fileSystem) override;

    // --- instrument-side storage, share and wave image services (StationServices.cpp) ---
    // Every tool they run goes through the command runner: none (the inert runner) until the owner
    // installs one before serving; the editor never does.
    void setCommandRunner(std::unique_ptr<CommandRunner> runner)
    {
        storage->setCommandRunner(std::move(runner));
    }
    StationStorage& getStorage() { return *storage; }
    NetBrowser& getShareBrowser() { return storage->getShareBrowser(); }
    GenericWaveSaveLoader& getWaveSaveLoader() { return *waveSaveLoader; }
    unsigned int mountSharedDirectory(const std::string& host, const std::string& share,
                                      const std::string& user, const std::string& password,
                                      const std::string& mountRoot) override;
    unsigned int remountSharedDirectory(const std::string& mountPoint) override;
    unsigned int unmountSharedDirectory(const std::string& host, const std::string& share,
                                        const std::string& mountRoot) override;
    unsigned int getHostList(std::vector<std::string>& hosts) override;
    unsigned int getSharedDirectoryList(const std::string& host, const std::string& user,
                                        const std::string& password,
                                        std::vector<std::string>& shares) override;
    unsigned int getStorageDeviceCapacity(const std::string& directory, unsigned int& first,
                                          unsigned int& second) override;
    // key: the first further value of the load request.
    unsigned int loadWaveImage(unsigned int clientPortIndex, GenericWaveFile* file, unsigned int waveIdFirst,
                               unsigned int waveIdSecond, unsigned int waveformNumber, unsigned int key,
                               unsigned int unused) override;
    unsigned int saveWaveImage(unsigned int clientPortIndex, GenericWaveFile* file,
                               unsigned int waveformNumber, unsigned int keybankIndex,
                               unsigned int& progress) override;
    unsigned int createKeybankFromWaveFile(const GenericWaveFile& file, unsigned int waveIdFirst,
                                           unsigned int waveIdSecond, WaveformData& waveform,
                                           unsigned int key);
    unsigned int getWaveFileInfoFromKeybank(WaveformData& waveform, unsigned int keybankIndex,
                                            GenericWaveFile& file, unsigned int& waveIdFirst,
                                            unsigned int& waveIdSecond);

    // --- files of the older and sibling families ---
    unsigned int encodeFileListElement(EvtSrv::MemoryHolder& list, const std::string& directory,
                                       const char* name) override;
    ProjectFile* createProjectFile(const char* path, unsigned int mode, unsigned int projectId,
                                   unsigned int& result) override;

    // --- waveform entries ---
    // Registers a waveform entry (a name with a byte above 0x7F becomes empty) and rewrites the waveform
    // catalogue; the entry's number, or ContentNumber_Void.
    unsigned int createWaveform(unsigned int number, const char* name);
    unsigned int removeWaveform(unsigned int number);

    ContentConverter* getConverter() const { return converter.get(); }

protected:
    // Destroyed only through its handle (ContSrv::ServerHandle), which stops the worker first.
    ~StationServer() override;

private:
    // Guards the converter: one conversion at a time.
    std::mutex conversionMutex;
    std::unique_ptr<ContentConverter> converter;
    // The instrument-side services with the share browser, and the wave save and loader.
    std::unique_ptr<StationStorage> storage = std::make_unique<StationStorage>();
    std::unique_ptr<GenericWaveSaveLoader> waveSaveLoader = std::make_unique<GenericWaveSaveLoader>(*this);
    // Handles of the instrument's drivers; nothing in this system opens them.
    int driverHandle = -1;
    int memoryHandle = -1;
};
static_assert(!std::is_destructible_v<StationServer>, "a station server goes only through its handle");

} // namespace ContSrv
