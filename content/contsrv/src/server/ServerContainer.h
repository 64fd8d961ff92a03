#pragma once
// The container files the content server opens on a path.
//
// ServerContainer is a ProjectFile over a data record of its own. Opened for reading, it reads the
// whole file through the file layer at once. Opened for writing, it collects entries and builds
// the file in memory; commit() writes the container and only then stores the bytes over the path
// (through the server's file layer, by a temporary sibling), so the user's previous file stays
// untouched by a failed or cancelled save. A container destroyed without commit() builds nothing:
// it reads no data file and calls no hook.
//
// The container reaches the server through a forwarding link that holds back the end marks of the
// container's own write progress: commit() sends the one true end mark after the store.
//
// One thread at a time, like ProjectFile.
#include <memory>
#include <string>

#include "contsrv/ContainerServer.h"
#include "contsrv/Data.h"
#include "contsrv/ProjectFile.h"

namespace ContSrv
{

class Server;

namespace detail
{

class ContainerLink : public ContainerServer
{
public:
    explicit ContainerLink(Server* server);
    ~ContainerLink() override;
    unsigned int setEntryInformation(_ContType type, ProjectFile::EntryElement& entry) override;
    bool placesEntry(_ContType type, const ProjectFile::EntryElement& entry) override;
    void getWorkDirectory(std::string& path, _ContType type) override;
    bool getCancelFlag(unsigned int requestId) override;
    void sendSaveProgress(unsigned int clientPortIndex, unsigned int requestId, unsigned int progress,
                          unsigned int result, bool lock) override;
    void getSampleVoiceName(std::string& name, unsigned int waveformNumber) override;
    unsigned int getContentNumberFromFilename(_ContType type, const char* name) override;
    unsigned int exchangeWaveformNumber(Data& data,
                                        const std::map<unsigned int, unsigned int>& numbers) override;
    unsigned int exchangeVoiceName(Data& data, const std::string& name) override;
    bool isUserVoiceInPerformance(Data& data) override;
    unsigned int setWaveInfoToKeybank(WaveformData& waveform,
                                      const std::vector<ProjectFile::_WaveInfo>& images) override;
    unsigned int getWaveInfoFromKeybank(WaveformData& waveform,
                                        std::vector<ProjectFile::_WaveInfo>& images) override;
    unsigned int sendWaveImageToMemory(const unsigned char* buffer, unsigned int length, unsigned int waveId,
                                       unsigned int offset) override;
    unsigned int receiveWaveImageFromMemory(unsigned char* buffer, unsigned int length, unsigned int waveId,
                                            unsigned int offset) override;

protected:
    ContainerServer* target;
    bool holdEndMarks = false;
};

} // namespace detail

class ServerContainer : public detail::ContainerLink, public ProjectFile
{
public:
    // `bytes` is the whole file for reading, an empty record for writing.
    ServerContainer(Server* server, std::unique_ptr<Data> bytes, const char* path, unsigned int mode,
                    unsigned int requestId, unsigned int& result);
    ~ServerContainer() override;

    // Writes the container and stores it over the path; sends the end mark of the save (when a
    // client index was set). Answers the outcome.
    unsigned int commit();
    const std::string& getPath() const { return path; }

private:
    Server* server;
    std::string path;
    // The whole file, made by the opener before the container and freed after it: the container
    // only works on it.
    std::unique_ptr<Data> bytes;
};

} // namespace ContSrv
