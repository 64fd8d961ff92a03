// Sample-file jobs of the content server: planning a load of a WAV or AIFF file into wave memory,
// and the worker's side of the wave loads and saves. The transfers themselves are the product
// server's loadWaveImage and saveWaveImage hooks; the plain server has no wave memory.
#include <memory>
#include <string>

#include "contsrv/GenericWaveFile.h"
#include "contsrv/Server.h"
#include "contsrv/Utility.h"
#include "contsrv/WaveformData.h"
#include "server/ServerOperationsPrivate.h"
#include "server/ServerWorker.h"

namespace ContSrv
{

using ModelSrv::ModelPartId_Void;

LoadWaveParameter::~LoadWaveParameter() = default;
SaveWaveParameter::~SaveWaveParameter() = default;

unsigned int Server::checkLoadDestinationWaveform(unsigned int waveformNumber)
{
    const std::uint16_t id = getContentId(ContType_Waveform, waveformNumber);
    _ContentInfo info;
    if (id == ModelPartId_Void || getContentInformation(ContType_Waveform, id, info) != ContRes_Success)
        return ContRes_Success;
    const std::string path = workDirectory + getSubDirectoryName(ContType_Waveform) + info.fileName;
    std::unique_ptr<WaveformData> waveform;
    if (detail::readWaveformFile(path, waveform) != ContRes_Success || !waveform)
        return ContRes_OpenError;
    if (waveform->getFreeKeybankSum() == 0)
        return ContRes_KeybankFull;
    return ContRes_Success;
}

unsigned int Server::executeLoadWave(unsigned int clientIndex, GenericWaveFile* file, unsigned int id,
                                     unsigned int waveformNumber, unsigned int value1, unsigned int value2)
{
    // The record owns the file from here: every refusal below destroys both.
    std::unique_ptr<LoadWaveParameter> item(
        new LoadWaveParameter(clientIndex, file, true, waveformNumber, value1, value2));
    if (getDimmSize() == 0)
        return ContRes_NoDimmInstalled;
    if (file == nullptr || file->getLastResult() != ContRes_Success || !file->isLoadableFormat())
        return ContRes_BadFileFormat;
    // A file without channels has nothing to share the memory between.
    const unsigned int channels = file->getSampleBlockCount();
    if (channels == 0 || channels > 2)
        return ContRes_BadFileFormat;
    const unsigned int memorySize = file->getWaveMemorySize();
    if (memorySize > getUnusedDimmSize())
        return ContRes_WaveMemoryFull;
    const unsigned int checked = checkLoadDestinationWaveform(waveformNumber);
    if (checked != ContRes_Success)
        return checked;

    const unsigned int channelSize = memorySize / channels;
    item->waveIds[0] = getWaveId(channelSize);
    if (item->waveIds[0] == WaveId_Void)
        return ContRes_WaveMemoryFull;
    if (channels == 2)
    {
        item->waveIds[1] = getWaveId(channelSize);
        if (item->waveIds[1] == WaveId_Void)
        {
            // The memory of the first channel would otherwise stay taken.
            releaseWaveId(item->waveIds[0]);
            item->waveIds[0] = WaveId_Void;
            return ContRes_WaveMemoryFull;
        }
    }

    worker->queue().addRunning(id);
    wakeupSaveLoadThread(item.release());
    return ContRes_Success;
}

void Server::loadWave(LoadWaveParameter& item)
{
    GenericWaveFile* file = item.data;
    const unsigned int id = file != nullptr ? file->getRequestId() : 0;
    unsigned int result = loadWaveImage(item.clientPortIndex, file, item.waveIds[0], item.waveIds[1],
                                        item.waveformNumber, item.loadValue1, item.loadValue2);
    result = detail::withCatalogue(result, overwriteConfiguration(ContType_Waveform, true));
    sendPostLoadWaveformEvent();
    // The request ends with exactly one end notice: the hook may have sent it already.
    if (file != nullptr && worker->queue().isRunning(id))
    {
        unsigned int progress = ProgressValue_End;
        if (result != ContRes_Success)
            progress = getCancelFlag(id) ? ProgressValue_CancelEnd : ProgressValue_ErrorEnd;
        sendLoadProgress(item.clientPortIndex, id, progress, result, item.waveformNumber, true);
    }
}

void Server::saveWave(SaveWaveParameter& item)
{
    GenericWaveFile* file = item.data;
    const unsigned int client = item.clientPortIndex;
    const unsigned int id = file != nullptr ? file->getRequestId() : 0;
    unsigned int progress = 0;
    unsigned int result = ContRes_InvalidParameter;
    if (file != nullptr)
        result = saveWaveImage(client, file, item.waveformNumber, item.keybankNumber, progress);
    const bool complete = result == ContRes_Success && progress == ProgressValue_End;
    const std::string path = file != nullptr ? file->getPath() : std::string();

    // Closing a complete file puts it in its place on the disk, flushed; the client hears of the end
    // only after that, and hears of a failed write as a failure.
    const unsigned int closed = complete ? file->close() : ContRes_Success;
    if (item.ownsData)
    {
        delete item.data;
        item.data = nullptr;
    }
    if (!complete && !path.empty())
        (void)fileLayer.removeFile(path.c_str());
    if (file != nullptr && worker->queue().isRunning(id))
    {
        if (complete)
        {
            sendSaveProgress(client, id,
                             closed == ContRes_Success ? ProgressValue_End : ProgressValue_ErrorEnd, closed,
                             true);
        }
        else
        {
            const bool cancelled = getCancelFlag(id) || progress == ProgressValue_CancelEnd;
            // An unfinished write is never reported as a success.
            const unsigned int reported = result != ContRes_Success ? result : ContRes_WriteError;
            sendSaveProgress(client, id, cancelled ? ProgressValue_CancelEnd : ProgressValue_ErrorEnd,
                             cancelled ? result : reported, true);
        }
    }
}

} // namespace ContSrv
