/*
 * Opens project containers for the server and brings a written one to storage as a single step
 * with one final report. The server's openContainerFile picks the bytes a container works on,
 * builds it and hands it to the caller. While the container works, its calls to the server pass
 * through a link that forwards them unchanged, apart from the marks that end a save. Those are
 * dropped while holdEndMarks is set, which commit() does around the writing and storing so that it
 * can send the final mark itself.
 */
#include "server/ServerContainer.h"

#include "contsrv/FileLayer.h"
#include "contsrv/Server.h"

namespace ContSrv
{

namespace detail
{

ContainerLink::ContainerLink(Server* server) : target(server) {}
ContainerLink::~ContainerLink() = default;

unsigned int ContainerLink::setEntryInformation(_ContType type, ProjectFile::EntryElement& entry)
{
    return target->setEntryInformation(type, entry);
}
bool ContainerLink::placesEntry(_ContType type, const ProjectFile::EntryElement& entry)
{
    return target->placesEntry(type, entry);
}
void ContainerLink::getWorkDirectory(std::string& path, _ContType type)
{
    target->getWorkDirectory(path, type);
}
bool ContainerLink::getCancelFlag(unsigned int requestId)
{
    return target->getCancelFlag(requestId);
}
void ContainerLink::sendSaveProgress(unsigned int clientPortIndex, unsigned int requestId,
                                     unsigned int progress, unsigned int result, bool lock)
{
    const bool end = progress == ProgressValue_End || progress == ProgressValue_CancelEnd ||
                     progress == ProgressValue_ErrorEnd;
    // Ordinary progress values still pass during the hold, so the client sees the save advance. An
    // end mark must not pass, because the writing can finish well and the later store can still
    // fail.
    if (end && holdEndMarks)
        return;
    target->sendSaveProgress(clientPortIndex, requestId, progress, result, lock);
}
void ContainerLink::getSampleVoiceName(std::string& name, unsigned int waveformNumber)
{
    target->getSampleVoiceName(name, waveformNumber);
}
unsigned int ContainerLink::getContentNumberFromFilename(_ContType type, const char* name)
{
    return target->getContentNumberFromFilename(type, name);
}
unsigned int ContainerLink::exchangeWaveformNumber(Data& data,
                                                   const std::map<unsigned int, unsigned int>& numbers)
{
    return target->exchangeWaveformNumber(data, numbers);
}
unsigned int ContainerLink::exchangeVoiceName(Data& data, const std::string& name)
{
    return target->exchangeVoiceName(data, name);
}
bool ContainerLink::isUserVoiceInPerformance(Data& data)
{
    return target->isUserVoiceInPerformance(data);
}
unsigned int ContainerLink::setWaveInfoToKeybank(WaveformData& waveform,
                                                 const std::vector<ProjectFile::_WaveInfo>& images)
{
    return target->setWaveInfoToKeybank(waveform, images);
}
unsigned int ContainerLink::getWaveInfoFromKeybank(WaveformData& waveform,
                                                   std::vector<ProjectFile::_WaveInfo>& images)
{
    return target->getWaveInfoFromKeybank(waveform, images);
}
unsigned int ContainerLink::sendWaveImageToMemory(const unsigned char* buffer, unsigned int length,
                                                  unsigned int waveId, unsigned int offset)
{
    return target->sendWaveImageToMemory(buffer, length, waveId, offset);
}
unsigned int ContainerLink::receiveWaveImageFromMemory(unsigned char* buffer, unsigned int length,
                                                       unsigned int waveId, unsigned int offset)
{
    return target->receiveWaveImageFromMemory(buffer, length, waveId, offset);
}

} // namespace detail

// The base order matters: the link is built first, so ProjectFile receives a pointer to a finished
// object. Members come after the bases, so ProjectFile gets the raw pointer while the parameter
// still owns the record. Moving it into bytes changes the owner, not the address.
ServerContainer::ServerContainer(Server* serverArgument, std::unique_ptr<Data> data, const char* pathArgument,
                                 unsigned int mode, unsigned int requestId, unsigned int& result)
    : detail::ContainerLink(serverArgument),
      ProjectFile(data.get(), mode, static_cast<detail::ContainerLink*>(this), requestId, result),
      server(serverArgument), path(pathArgument ? pathArgument : ""), bytes(std::move(data))
{
}

ServerContainer::~ServerContainer()
{
    // A container that was never committed is not built at all: no data file is read, no wave
    // image is pulled through the hooks, nothing is stored and nobody hears of it.
    discardWrite();
    holdEndMarks = true;
    setClientPortIndex(ClientPortIndex_None);
}

unsigned int ServerContainer::commit()
{
    holdEndMarks = true;
    unsigned int result = writeContainer();
    const bool cancelled = isWriteCancelled();
    // A cancelled write can still answer success, so the flag is tested as well; otherwise an
    // abandoned save would replace the file at the path.
    if (result == ContRes_Success && !cancelled)
        result = server->getFileLayer().storeData(path.c_str(), *bytes);
    holdEndMarks = false;
    // Cancellation is tested first and wins over any result code. A write that succeeded but whose
    // store failed gives ProgressValue_ErrorEnd.
    const unsigned int progress = cancelled                   ? ProgressValue_CancelEnd
                                  : result == ContRes_Success ? ProgressValue_End
                                                              : ProgressValue_ErrorEnd;
    // This goes to the server directly and not through the link. The result travels with the mark,
    // so the client learns the code of a failed store too.
    if (getClientPortIndex() != ClientPortIndex_None)
        server->sendSaveProgress(getClientPortIndex(), getRequestId(), progress, result, true);
    return result;
}

ProjectFile* Server::openContainerFile(const char* path, unsigned int mode, unsigned int projectId,
                                       unsigned int& result)
{
    std::unique_ptr<Data> bytes;
    if (mode == OpenMode_Read)
    {
        Data* loaded = nullptr;
        result = fileLayer.loadData(path, loaded);
        if (result != ContRes_Success)
        {
            // Frees whatever loadData left in the pointer on failure; deleting null does nothing.
            delete loaded;
            return nullptr;
        }
        bytes.reset(loaded);
    }
    else
    {
        bytes = std::make_unique<Data>();
    }
    // The constructor reports through result, so an object exists even when opening fails. It is
    // deleted below, and the caller owns a container only when the pointer is not null.
    auto* container = new ServerContainer(this, std::move(bytes), path, mode, projectId, result);
    if (result == ContRes_Success)
        return container;
    delete container;
    return nullptr;
}

} // namespace ContSrv
