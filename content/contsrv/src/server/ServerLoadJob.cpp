// The load job: a queued load read from its container into the work tree and the shared content
// model, type by type, on the content server's worker.
#include "contsrv/Server.h"
#include "evtsrv/MemoryHolder.h"
#include "server/ServerWorker.h"

namespace ContSrv
{

using Entries = std::vector<ProjectFile::EntryElement>;

namespace server_load_job
{
// Must match the 0 that handleLoadFactoryData passes as the system type.
constexpr unsigned int LoadSystem_Factory = 0;
} // namespace server_load_job
using server_load_job::LoadSystem_Factory;

// Songs and patterns share one budget, so both directories are added up whichever type is asked
// about. The capacity itself is looked up by type, and a total equal to it still fits.
unsigned int Server::checkSequencerMemorySize(_ContType type, unsigned int extra)
{
    // Summed in 64 bits and then cut to 32, which makes a negative extra work. Songs of 3000,
    // patterns of 2000 and an extra of -500 (4294966796) give 4294971796, which is cut to 4500.
    const unsigned long long used =
        static_cast<unsigned long long>(getContentsSize(ContType_Song, workDirectory)) + extra +
        getContentsSize(ContType_Pattern, workDirectory);
    // `extra` may be a negative amount taken modulo 2^32.
    const unsigned long long total = used & 0xFFFFFFFFull;
    return total > getContentsCapacity(type) ? ContRes_SequencerMemoryFull : ContRes_Success;
}

// Takes back what a load has just stored once checkSequencerMemorySize reports too much. For multi
// and chain data the caller passes the owning type, so the songs or patterns with the entries'
// numbers are removed.
void Server::removeContentByMemoryFull(_ContType type, const Entries& entries)
{
    // Runs on the worker: the model and the voice map change under the port manager's mutex.
    ServerWorker::ManagerLock lock(*worker);
    // If the mutex could not be had, nothing is removed, since changing the model without it would
    // race with the port manager.
    if (!lock)
        return;
    for (const ProjectFile::EntryElement& entry : entries)
        (void)removeContentNumber(type, entry.number, true);
}

// Stores waveforms first, then voices, then performances, then the remaining types. The work sits
// in a lambda so that its early returns still reach the code that sends the end message.
void Server::load(LoadProjectParameter& item)
{
    ProjectFile* container = item.data;
    const unsigned int id = container != nullptr ? container->getRequestId() : ProjectId_Void;
    const unsigned int client = item.clientPortIndex;
    if (container == nullptr)
    {
        sendLoadProgress(client, id, ProgressValue_ErrorEnd, ContRes_InvalidParameter, item.progressNumber,
                         true);
        return;
    }
    auto& map = item.entryLists;
    // With checking off, the two flags get opposite values, so the warning test at the end cannot
    // succeed. With checking on, userVoiceFound starts false and has to be set during the load.
    container->warnUserVoice = item.checkPerformanceVoices;
    container->userVoiceFound = !item.checkPerformanceVoices;
    // Fixed before lists are erased from the map. Five lists give 1000 / 8 = 125 per step; the
    // last step reported is at most list count + 2, here 875, so progress stays below 1000.
    const unsigned int step = 1000u / (static_cast<unsigned int>(map.size()) + 3u);
    unsigned int progress = step;
    unsigned int result = ContRes_Success;
    bool songPatternLoaded = false;
    sendLoadProgress(client, id, progress, ContRes_Success, ContentNumber_Void, true);

    // A catalogue that could not be rewritten fails the load, unless it failed already.
    auto rewrite = [&](_ContType type)
    {
        // Called after failed loads too, so the catalogue is written for the items that did
        // arrive. The first error is the one kept.
        const unsigned int rewritten = overwriteConfiguration(type, true);
        if (result == ContRes_Success)
            result = rewritten;
    };

    auto run = [&]()
    {
        if (getCancelFlag(id))
            return;
        if (item.loadSystemType == LoadSystem_Factory)
        {
            // A factory load starts from a freshly formatted internal storage; if formatting
            // fails, no content is read.
            result = executeStorageDeviceFormat(DeviceName_Internal, storageDirectory + SubdirName_Internal,
                                                "", StorageDevice::FileSystem_Yaffs2);
            if (result != ContRes_Success)
                return;
        }
        progress = 2 * step;
        sendLoadProgress(client, id, progress, ContRes_Success, ContentNumber_Void, true);

        auto waveforms = map.find(ContType_Waveform);
        auto images = map.find(ContType_WaveImage);
        // A waveform and its image are loaded as a pair. If either list is missing, both are
        // dropped so that the loop over the remaining types does not load one alone.
        if (waveforms != map.end() && images != map.end())
        {
            result = container->loadWaveData(waveforms->second, images->second);
            rewrite(ContType_Waveform);
            sendPostLoadWaveformEvent();
            // Erased once handled, since the loop at the end loads whatever is still in the map.
            map.erase(ContType_Waveform);
            map.erase(ContType_WaveImage);
            if (result != ContRes_Success || getCancelFlag(id))
                return;
            // Two lists were consumed, so progress moves from two steps to four.
            progress = 4 * step;
            sendLoadProgress(client, id, progress, ContRes_Success, ContentNumber_Void, true);
        }
        else
        {
            map.erase(ContType_Waveform);
            map.erase(ContType_WaveImage);
        }

        auto voices = map.find(ContType_Voice);
        if (voices != map.end())
        {
            // The map gives the numbers that waveforms were moved to when the job was built, so
            // the voices can refer to the new ones.
            result = container->loadVoiceData(voices->second, item.waveformNumberMap);
            rewrite(ContType_Voice);
            map.erase(voices);
            if (result != ContRes_Success || getCancelFlag(id))
                return;
            progress += step;
            sendLoadProgress(client, id, progress, ContRes_Success, ContentNumber_Void, true);
        }
        auto performances = map.find(ContType_Performance);
        if (performances != map.end())
        {
            result = container->loadPerformanceData(performances->second);
            rewrite(ContType_Performance);
            map.erase(performances);
            if (result != ContRes_Success || getCancelFlag(id))
                return;
            progress += step;
            sendLoadProgress(client, id, progress, ContRes_Success, ContentNumber_Void, true);
        }

        for (auto& [type, entries] : map)
        {
            result = container->loadContentData(type, entries);
            switch (type)
            {
            case ContType_MultiTemplate:
            case ContType_Master:
                rewrite(type);
                break;
            case ContType_Arpeggio:
                rewrite(type);
                noticeFromWorker(cmsName, EvtTyp_PostLoadArpeggio, nullptr);
                break;
            case ContType_Pattern:
            case ContType_Song:
                if (item.checkSequencerMemory)
                {
                    // Measured after the data is in the work directory, so its size is already
                    // counted and extra is 0.
                    result = checkSequencerMemorySize(type, 0);
                    if (result == ContRes_SequencerMemoryFull)
                        removeContentByMemoryFull(type, entries);
                }
                // Comes after a possible removal, so the catalogue does not list items that were
                // just taken back.
                rewrite(type);
                songPatternLoaded = true;
                break;
            case ContType_System:
                if (item.loadSystemType == LoadSystem_Factory)
                    (void)initializeZNetDriver();
                noticeFromWorker(cmsName, EvtTyp_PostLoadSystem, &item.loadSystemType);
                break;
            case ContType_Favorite:
            {
                // Reloading favourites touches shared state and needs the manager's mutex on the
                // worker. Without it the reload is skipped and the load's result stays as it was.
                ServerWorker::ManagerLock lock(*worker);
                if (lock)
                    reloadFavoriteFile();
                break;
            }
            case ContType_SongChain:
            case ContType_SeqChain:
                // An empty sequence chain list is not announced, while the song chain is announced
                // even when empty.
                if (type == ContType_SongChain || !entries.empty())
                    noticeFromWorker(mmsName,
                                     type == ContType_SongChain ? EvtTyp_PostLoadSongChain
                                                                : EvtTyp_PostLoadSeqChain,
                                     nullptr);
                break;
            case ContType_PatternChain:
            case ContType_PatternMulti:
            case ContType_SongMulti:
                if (item.checkSequencerMemory)
                {
                    const _ContType owner = type == ContType_SongMulti ? ContType_Song : ContType_Pattern;
                    // The size of the fixed multi data file is taken off the total by passing its
                    // negative modulo 2^32. Pattern chains get no such deduction.
                    const unsigned int extra =
                        type == ContType_PatternChain ? 0u : 0u - getFixedDataFileSize(type, workDirectory);
                    result = checkSequencerMemorySize(owner, extra);
                    if (result == ContRes_SequencerMemoryFull)
                        removeContentByMemoryFull(owner, entries);
                }
                break;
            default:
                break;
            }
            // Cancellation is looked at between types, so a type once begun is stored to its end
            // before the job stops.
            if (result != ContRes_Success || getCancelFlag(id))
                return;
            progress += step;
            sendLoadProgress(client, id, progress, result, ContentNumber_Void, true);
        }
    };
    run();

    // Read once after the work, so the end value is chosen from one consistent answer. A cancel
    // takes precedence over both success and error, but an error code still goes out as the
    // result.
    const bool cancelled = getCancelFlag(id);
    unsigned int endValue = 0;
    if (result == ContRes_Success)
    {
        endValue = cancelled ? ProgressValue_CancelEnd : ProgressValue_End;
        // A warning and not a failure: the end value was set from the success, and only the result
        // code changes.
        if (container->userVoiceFound && container->warnUserVoice)
            result = ContRes_UseUserVoice;
    }
    else
    {
        endValue = cancelled ? ProgressValue_CancelEnd : ProgressValue_ErrorEnd;
    }
    // Sent even if a later type failed or the load was cancelled, because songs or patterns may
    // have changed by then.
    if (songPatternLoaded)
        noticeFromWorker(mmsName, EvtTyp_PostLoadSongPattern, &item.loadSystemType);
    sendLoadProgress(client, id, endValue, result, item.progressNumber, true);
}

} // namespace ContSrv
