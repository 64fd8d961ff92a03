// Load requests of the content server: opening, listing and closing containers, and turning a load
// request into a queued load job (the load map, renumbering, capacity checks, clearing the
// destination).
#include <sys/stat.h>

#include <set>

#include "contsrv/AifFile.h"
#include "contsrv/PayloadText.h"
#include "contsrv/Server.h"
#include "contsrv/Utility.h"
#include "contsrv/VoiceNumber.h"
#include "contsrv/WavFile.h"
#include "evtsrv/MemoryHolder.h"
#include "server/ServerOperationsPrivate.h"
#include "server/ServerWorker.h"

namespace ContSrv
{

using ModelSrv::ModelPartId_Void;
using Entries = std::vector<ProjectFile::EntryElement>;

namespace server_load
{

constexpr unsigned int VoiceType_None = 0;
// handleLoadContent passes this value. handleLoadFactoryData passes 0 instead, which makes the job
// format the internal storage before it reads anything.
constexpr unsigned int LoadSystem_Normal = 1;

// Load types.
enum : unsigned int
{
    // These values arrive as plain numbers in request payloads, so renumbering one changes what a
    // client's request means.
    LoadType_MultiTemplate = 1,
    LoadType_Master = 2,
    LoadType_Performance = 3,
    LoadType_Voice = 4,
    LoadType_Waveform = 5,
    LoadType_Arpeggio = 6,
    LoadType_Pattern = 7,
    LoadType_Song = 8,
    LoadType_AllAndSystem = 9,
    LoadType_All = 10,
    LoadType_VoiceUncleared = 11,
    // This value and the next are matched as literal numbers in handleLoadGenericFormat.
    // executeLoadContent has no case for them and answers ContRes_DoNothing.
    LoadType_Wave = 12,
    LoadType_Aiff = 13,
    LoadType_SampleVoice = 14,
    LoadType_AllSongPattern = 15,
    LoadType_SongUnchecked = 16,
    LoadType_PatternUnchecked = 17,
    LoadType_SeqChain = 18,
    LoadType_Remote = 19,
};

void voiceRange(unsigned int voiceType, unsigned int number, std::uint32_t& first, std::uint32_t& last)
{
    // Voice type 0 names no voice type: all user voices for ContentNumber_All, else the one number.
    Interface::getVoiceContentNumberLimit(static_cast<_VoiceType>(voiceType), number, first, last);
}

} // namespace server_load
using server_load::LoadSystem_Normal;
using server_load::LoadType_All;
using server_load::LoadType_AllAndSystem;
using server_load::LoadType_AllSongPattern;
using server_load::LoadType_Arpeggio;
using server_load::LoadType_MultiTemplate;
using server_load::LoadType_Pattern;
using server_load::LoadType_PatternUnchecked;
using server_load::LoadType_Performance;
using server_load::LoadType_Remote;
using server_load::LoadType_SampleVoice;
using server_load::LoadType_SeqChain;
using server_load::LoadType_Song;
using server_load::LoadType_SongUnchecked;
using server_load::LoadType_Voice;
using server_load::LoadType_VoiceUncleared;
using server_load::LoadType_Waveform;
using server_load::voiceRange;
using server_load::VoiceType_None;

// Tells one numbered slot from a group such as a bank or the whole set. ContentNumber_Unused is
// not among the values tested, so it passes as a single number; callers that accept it must
// resolve it to a real number themselves.
bool Server::isSingleContentNumber(unsigned int number)
{
    return number != ContentNumber_All && number != ContentNumber_Bank1 && number != ContentNumber_Bank2 &&
           number != ContentNumber_Bank3 && number != ContentNumber_Bank4 && number != ContentNumber_BankDrum;
}

// ---------------------------------------------------------------------------------------------
// Requests

unsigned int Server::handleOpenProject(const char*, EvtSrv::MemoryHolder* payload,
                                       EvtSrv::MemoryHolder* reply)
{
    std::string path;
    const bool decoded = payload != nullptr && decodeText(*payload, path);
    // The id is taken even when the path did not decode, so the reply carries a request id on
    // failure too.
    const unsigned int id = nextRequestId();
    unsigned int result = ContRes_InvalidParameter;
    if (decoded)
    {
        struct stat st
        {
        };
        // The path is checked before the container is created: a missing path keeps the stat
        // error, and a directory or device becomes ContRes_IllegalFileName.
        result = fileLayer.statFile(path.c_str(), &st, true);
        if (result == ContRes_Success && !S_ISREG(st.st_mode))
            result = ContRes_IllegalFileName;
        if (result == ContRes_Success)
        {
            // A null return leaves no entry in openProjects; the reason comes back through result,
            // which is passed by reference.
            ProjectFile* container = createProjectFile(path.c_str(), OpenMode_Read, id, result);
            if (container != nullptr)
            {
                // The container is opened before the lock is taken, so a slow open does not hold
                // up other requests that need openProjects.
                std::lock_guard<std::mutex> lock(projectMutex);
                ProjectFile*& slot = openProjects[id];
                delete slot; // ids are never reused; a stale entry cannot be running
                slot = container;
            }
        }
    }
    detail::writeReply(reply, result, id);
    return result;
}

// Answers with a flat run of records closed by ContentNumber_Void. A bad payload, an unknown id or
// a failed listing gives no error code: the reply then holds whatever entries were gathered,
// possibly none, and the terminator. Two entries give two records and then the terminator.
unsigned int Server::handleRequestContentsList(const char*, EvtSrv::MemoryHolder* payload,
                                               EvtSrv::MemoryHolder* reply)
{
    std::uint32_t id = ProjectId_Void, type = 0;
    Entries entries;
    if (payload != nullptr && payload->readU32(id) && payload->readU32(type))
    {
        // The lock covers the lookup and the listing, so the container cannot be closed in
        // between. The reply is written afterwards from the local copy in entries.
        std::lock_guard<std::mutex> lock(projectMutex);
        auto found = openProjects.find(id);
        if (found != openProjects.end() && found->second != nullptr)
            (void)found->second->getEntryList(entries, static_cast<_ContType>(type), ContentNumber_All);
    }
    if (reply == nullptr)
        return ContRes_Success;
    reply->clear();
    for (const ProjectFile::EntryElement& entry : entries)
    {
        // The receiver has to read the fields in this order: 32-bit number, encoded name, 16-bit
        // uid, 16-bit gid, 32-bit data size.
        reply->writeU32(entry.number);
        encodeText(*reply, entry.name);
        reply->writeU16(entry.uid);
        reply->writeU16(entry.gid);
        reply->writeU32(entry.dataSize);
    }
    reply->writeU32(ContentNumber_Void);
    return ContRes_Success;
}

unsigned int Server::handleCloseProject(const char*, EvtSrv::MemoryHolder* payload,
                                        EvtSrv::MemoryHolder* reply)
{
    std::uint32_t id = ProjectId_Void;
    unsigned int result = ContRes_InvalidParameter;
    if (payload != nullptr && payload->readU32(id))
    {
        // handleLoadContent marks a container as running under this same mutex, so no load can
        // start between the running check and the delete below.
        std::lock_guard<std::mutex> lock(projectMutex);
        if (worker->queue().isRunning(id))
        {
            result = ContRes_CloseError;
        }
        else
        {
            auto found = openProjects.find(id);
            if (found == openProjects.end())
            {
                // An id that is not open, including one already closed, is answered with
                // ContRes_DoNothing, so a repeated close does no harm.
                result = ContRes_DoNothing;
            }
            else
            {
                delete found->second;
                openProjects.erase(found);
                result = ContRes_Success;
            }
        }
    }
    detail::writeReply(reply, result);
    return result;
}

unsigned int Server::handleLoadContent(const char* sender, EvtSrv::MemoryHolder* payload,
                                       EvtSrv::MemoryHolder* reply)
{
    std::uint32_t id = 0, loadType = 0, source = 0, destination = 0;
    unsigned int result = ContRes_InvalidParameter;
    if (payload != nullptr && payload->readU32(id) && payload->readU32(loadType) &&
        payload->readU32(source) && payload->readU32(destination))
    {
        // Held until executeLoadContent has queued the job and marked the id as running. Released
        // earlier, a close request could delete the container while the job was still being built.
        std::lock_guard<std::mutex> lock(projectMutex);
        auto found = openProjects.find(id);
        if (found == openProjects.end() || found->second == nullptr)
        {
            result = ContRes_DoNothing;
        }
        else if (worker->queue().isRunning(id))
        {
            // One load at a time per container: the first load's end would free the id while a
            // second one still used the container, which CloseProject could then destroy.
            result = ContRes_CloseError;
        }
        else
        {
            // A complete source has no single slot or bank to go to, so the client's destination
            // is overridden. The later steps can then rely on source and destination both being
            // ContentNumber_All.
            if (source == ContentNumber_All)
                destination = ContentNumber_All;
            // The last argument says the job does not own the container: it stays in openProjects
            // until handleCloseProject deletes it.
            result = executeLoadContent(getClientPortIndex(sender), found->second, id, loadType,
                                        LoadSystem_Normal, source, destination, false);
        }
    }
    detail::writeReply(reply, result);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Building the load job

unsigned int Server::executeLoadContent(unsigned int clientIndex, ProjectFile* container, unsigned int id,
                                        unsigned int loadType, unsigned int systemType, unsigned int source,
                                        unsigned int destination, bool owned)
{
    // The job is a raw pointer held by this method until wakeupSaveLoadThread takes it. An early
    // return in between has to go through fail, or the job leaks.
    auto* item = new LoadProjectParameter(clientIndex, container, owned, systemType, false, false);
    const unsigned int waveformCapacity = sizeTable.userWaveformSum;
    unsigned int voiceType = VoiceType_None;
    bool all = false;
    unsigned int result = ContRes_Success;
    auto fail = [&](unsigned int code)
    {
        delete item;
        return code;
    };

    // This switch fills the job's entry lists and settles the destination; it removes nothing of
    // the user's. The order below matters: check the lists, claim wave memory, renumber the
    // voices, clear the destination, queue.
    switch (loadType)
    {
    case LoadType_MultiTemplate:
    case LoadType_Arpeggio:
    case LoadType_SeqChain:
    case LoadType_Remote:
    {
        const _ContType type = loadType == LoadType_MultiTemplate ? ContType_MultiTemplate
                               : loadType == LoadType_Arpeggio    ? ContType_Arpeggio
                               : loadType == LoadType_SeqChain    ? ContType_SeqChain
                                                                  : ContType_Remote;
        // Sequence chains and remote templates are loaded as a whole set, so the source number the
        // client sent is ignored for these two.
        const unsigned int from =
            loadType == LoadType_SeqChain || loadType == LoadType_Remote ? ContentNumber_All : source;
        result = setLoadContentMap(*item, type, destination, from);
        break;
    }
    case LoadType_Performance:
        // Makes the job watch for user voices in the performances; load can then end a successful
        // job with ContRes_UseUserVoice as a warning.
        item->checkPerformanceVoices = true;
        if (isSingleContentNumber(source))
        {
            result = setLoadContentMap(*item, ContType_Performance, destination, source);
        }
        else if (isSingleContentNumber(destination))
        {
            // A whole bank cannot be squeezed into one slot, so a group source with a single
            // destination is refused.
            result = ContRes_DoNothing;
        }
        else
        {
            std::uint32_t sFirst = 0, sLast = 0, dFirst = 0, dLast = 0;
            getPerformanceContentNumberLimit(source, sFirst, sLast);
            getPerformanceContentNumberLimit(destination, dFirst, dLast);
            // The start of the destination range is enough here, because setLoadContentMapMulti
            // shifts the entries by the distance between the two range starts.
            result = setLoadContentMapMulti(*item, ContType_Performance, dFirst, sFirst, sLast);
        }
        break;
    case LoadType_Voice:
    case LoadType_VoiceUncleared:
        // Setting a voice type turns on checkVoiceContentSum further down and selects the range
        // that setVoiceContentNumber clears.
        voiceType = VoiceType_User;
        if (isSingleContentNumber(source))
        {
            result = setLoadContentMap(*item, ContType_Voice, destination, source);
        }
        else if (isSingleContentNumber(destination))
        {
            result = ContRes_DoNothing;
        }
        else
        {
            std::uint32_t sFirst = 0, sLast = 0, dFirst = 0, dLast = 0;
            getVoiceContentNumberLimit(VoiceType_User, source, sFirst, sLast);
            getVoiceContentNumberLimit(VoiceType_User, destination, dFirst, dLast);
            result = setLoadContentMapMulti(*item, ContType_Voice, dFirst, sFirst, sLast);
        }
        break;
    case LoadType_Waveform:
        // Waveforms need a capacity of at least 2. A smaller one is refused here, while
        // LoadType_All merely leaves waveforms out and goes on.
        result = waveformCapacity >= 2 ? setLoadContentMap(*item, ContType_Waveform, destination, source)
                                       : ContRes_WaveformFull;
        // Whatever stopped the list from being built, the client is told ContRes_WaveformFull.
        if (result != ContRes_Success)
            result = ContRes_WaveformFull;
        // Decides how setWaveImageId makes room: a complete set replaces the existing waveforms,
        // anything else has to fit in beside them.
        all = source == ContentNumber_All;
        break;
    case LoadType_Pattern:
    case LoadType_PatternUnchecked:
    case LoadType_Song:
    case LoadType_SongUnchecked:
    {
        const bool pattern = loadType == LoadType_Pattern || loadType == LoadType_PatternUnchecked;
        // The unchecked variants leave this off, so the job does not measure sequencer memory
        // after storing their data.
        item->checkSequencerMemory = loadType == LoadType_Pattern || loadType == LoadType_Song;
        voiceType = pattern ? VoiceType_Pattern : VoiceType_Song;
        std::uint32_t first = 0, last = 0;
        getVoiceContentNumberLimit(static_cast<_VoiceType>(voiceType), source, first, last);
        // Voices belonging to the song or pattern are listed with equal source and destination
        // starts, so they keep their numbers for now. The destination may still be
        // ContentNumber_Unused at this point; setVoiceContentNumber moves the voices once the next
        // call has settled it.
        result = setLoadContentMapMulti(*item, ContType_Voice, first, first, last);
        if (result == ContRes_Success)
            result =
                setLoadContentMap(*item, pattern ? ContType_Pattern : ContType_Song, destination, source);
        break;
    }
    case LoadType_AllAndSystem:
    case LoadType_All:
    {
        all = true;
        if (loadType == LoadType_AllAndSystem)
            result = setLoadContentMap(*item, ContType_System, destination, ContentNumber_All);
        std::vector<_ContType> types = {ContType_MultiTemplate, ContType_Favorite, ContType_Master,
                                        ContType_Performance, ContType_Voice};
        // Below a capacity of 2 the type is left out, so setWaveImageId finds no image list and
        // touches no wave memory.
        if (waveformCapacity >= 2)
            types.push_back(ContType_Waveform);
        types.insert(types.end(), {ContType_Arpeggio, ContType_Remote, ContType_SeqChain});
        for (_ContType type : types)
        {
            // The first type that fails ends the loop, and the whole load is then refused.
            if (result != ContRes_Success)
                break;
            result = setLoadContentMap(*item, type, destination, ContentNumber_All);
        }
        break;
    }
    case LoadType_SampleVoice:
        // The number has to be chosen here, because setLoadContentMap refuses to pick a free slot
        // for voices.
        if (destination == ContentNumber_Unused)
        {
            unsigned int number = ContentNumber_Void;
            if (getUnusedSampleVoiceNumber(number) != ContRes_Success)
                return fail(ContRes_SampleVoiceFull);
            destination = number;
        }
        result = setLoadContentMap(*item, ContType_Voice, destination, source);
        break;
    case LoadType_AllSongPattern:
    {
        voiceType = VoiceType_Sequence;
        std::uint32_t first = 0, last = 0;
        getVoiceContentNumberLimit(VoiceType_Sequence, source, first, last);
        // Sequencer voices keep their numbers, since songs and patterns are loaded complete and
        // keep theirs as well.
        result = setLoadContentMapMulti(*item, ContType_Voice, first, first, last);
        if (result == ContRes_Success)
            result = setLoadContentMap(*item, ContType_Song, destination, ContentNumber_All);
        if (result == ContRes_Success)
            result = setLoadContentMap(*item, ContType_Pattern, destination, ContentNumber_All);
        break;
    }
    default:
        result = ContRes_DoNothing;
        break;
    }
    // A refusal up to this point has changed nothing but the job, so deleting it is enough.
    if (result != ContRes_Success)
        return fail(result);

    auto voices = item->entryLists.find(ContType_Voice);
    // Load types that leave voiceType at VoiceType_None, such as LoadType_All and
    // LoadType_SampleVoice, skip this count check.
    if (voices != item->entryLists.end() && !voices->second.empty() && voiceType != VoiceType_None)
    {
        result = checkVoiceContentSum(voices->second, static_cast<_VoiceType>(voiceType), destination);
        if (result != ContRes_Success)
            return fail(result);
    }
    // Everything the job will read must be readable before anything of the user's is replaced.
    result = checkLoadSource(*item);
    if (result != ContRes_Success)
        return fail(result);
    // Must run before setVoiceContentNumber, which needs the waveform renumbering recorded here.
    // For a complete set it also removes the existing waveforms, so the source has to be checked
    // first.
    result = setWaveImageId(*item, all);
    if (result != ContRes_Success)
        return fail(result);
    result = setVoiceContentNumber(*item, voiceType, source, destination);
    if (result != ContRes_Success)
        return fail(result);
    // Clearing comes last among the steps that can refuse, so a load turned down earlier does not
    // reach this removal.
    result = removeContentByLoad(loadType, destination);
    if (result != ContRes_Success)
        return fail(result);

    // The id is marked before the job is handed over. In the other order a quick job could end
    // first, and the late mark would stay, so closing the container would keep answering
    // ContRes_CloseError. After the hand-over this method must not touch item.
    worker->queue().addRunning(id);
    wakeupSaveLoadThread(item);
    return ContRes_Success;
}

// Lists one content type from the container, renames a single entry to its destination, stores the
// list in the job and calls itself for companion types. The destination is a reference: when
// ContentNumber_Unused is resolved, the caller and the companion calls see the number chosen.
unsigned int Server::setLoadContentMap(LoadProjectParameter& item, _ContType type, unsigned int& destination,
                                       unsigned int source)
{
    Entries list;
    unsigned int result = item.data->getEntryList(list, type, source);
    if (result != ContRes_Success)
        return result;
    if (isSingleContentNumber(source))
    {
        // A single item that the container lacks is an error for the request, whereas an empty
        // list for a group is stored and accepted.
        if (list.empty())
            return ContRes_DoNothing;
        if (destination == ContentNumber_Unused)
        {
            // Voices are excluded because their free numbers come from elsewhere, as
            // LoadType_SampleVoice shows. Types outside this range of the enumeration cannot be
            // given a free slot either.
            if (type < ContType_MultiTemplate || type > ContType_Remote || type == ContType_Voice)
                return ContRes_DoNothing;
            if (model == nullptr)
                return ContRes_ModelError;
            UserContentsTable* table = model->getUserTable(type);
            const std::uint16_t id =
                table == nullptr
                    ? ModelPartId_Void
                    : getUnusedContentId(*table, type == ContType_Waveform ? 1 : 0, ModelPartId_Void);
            if (id == ModelPartId_Void)
                return ContRes_NoEmptyNumber;
            // Written back so that the voice renumbering and the clearing in executeLoadContent
            // use the slot picked here instead of ContentNumber_Unused.
            destination = id;
        }
        list.front().number = destination;
        // The job reports this number to the client in its final progress message.
        item.progressNumber = destination;
    }
    item.entryLists[type] = list;

    switch (type)
    {
    case ContType_Voice:
        // A single voice brings along just the waveforms it names. For a complete load the
        // waveforms are listed as a type of their own, so nothing is looked up here.
        if (isSingleContentNumber(source) && sizeTable.userWaveformSum >= 2)
            return setLoadContentMapRelated(item, item.entryLists[type]);
        return ContRes_Success;
    case ContType_Waveform:
        // The images follow with the same source and destination. A free number has been resolved
        // by now, so the image gets the waveform's number and no second slot is picked.
        return setLoadContentMap(item, ContType_WaveImage, destination, source);
    // Chain and multi data are optional companions: the results of both calls are dropped, so a
    // pattern without them still loads.
    case ContType_Pattern:
        (void)setLoadContentMap(item, ContType_PatternChain, destination, source);
        (void)setLoadContentMap(item, ContType_PatternMulti, destination, source);
        return ContRes_Success;
    case ContType_Song:
        // The song chain is taken along only with the complete set of songs, and there its failure
        // stops the load. Song multi data stays optional in both cases.
        if (source == ContentNumber_All)
        {
            result = setLoadContentMap(item, ContType_SongChain, destination, source);
            if (result != ContRes_Success)
                return result;
        }
        (void)setLoadContentMap(item, ContType_SongMulti, destination, source);
        return ContRes_Success;
    default:
        return ContRes_Success;
    }
}

// Lists a range of entries and moves it as a block, keeping the gaps between numbers. Equal starts
// leave the numbers as they are.
unsigned int Server::setLoadContentMapMulti(LoadProjectParameter& item, _ContType type,
                                            unsigned int destinationFirst, unsigned int sourceFirst,
                                            unsigned int sourceLast)
{
    Entries list;
    const unsigned int result = item.data->getEntryList(list, type, sourceFirst, sourceLast);
    if (result != ContRes_Success)
        return result;
    // The difference is unsigned and may wrap, which still gives the right sum modulo 2^32. With a
    // source starting at 128 and a destination starting at 0, entry 130 becomes 2.
    for (ProjectFile::EntryElement& entry : list)
        entry.number += destinationFirst - sourceFirst;
    item.entryLists[type] = list;
    // For a range of voices the waveforms are found through the voices, so the waveforms they name
    // travel with them.
    if (type == ContType_Voice && sizeTable.userWaveformSum >= 2)
        return setLoadContentMapRelated(item, item.entryLists[type]);
    return ContRes_Success;
}

// Replaces the job's waveform and image lists with those the given voices refer to. The entries
// may live in item.entryLists themselves; they are read to the end before new lists are stored
// there.
unsigned int Server::setLoadContentMapRelated(LoadProjectParameter& item, const Entries& entries)
{
    // A set, so a waveform shared by several voices is loaded once: voices naming waveforms 4, 7
    // and 7, 9 give 4, 7, 9.
    std::set<unsigned int> numbers;
    for (const ProjectFile::EntryElement& entry : entries)
    {
        for (const std::string& name : entry.relatedFiles)
        {
            const unsigned int number = item.data->getContentNumber(ContType_Waveform, name.c_str());
            // A voice naming a waveform that the container does not hold makes the whole load
            // fail, before anything is replaced.
            if (number == ContentNumber_Void)
                return ContRes_BadFileFormat;
            numbers.insert(number);
        }
    }
    Entries waveforms;
    unsigned int result = item.data->getEntryList(waveforms, ContType_Waveform, numbers);
    item.entryLists[ContType_Waveform] = waveforms;
    if (result != ContRes_Success)
        return result;
    Entries images;
    result = item.data->getEntryList(images, ContType_WaveImage, numbers);
    item.entryLists[ContType_WaveImage] = images;
    return result;
}

// Seeks to the data of every entry in every list, and stops at the first that cannot be reached.
// It seeks without reading the data, so a read error can still turn up later in the job.
unsigned int Server::checkLoadSource(LoadProjectParameter& item)
{
    for (auto& [type, entries] : item.entryLists)
    {
        for (const ProjectFile::EntryElement& entry : entries)
        {
            const unsigned int result = item.data->seekToData(entry);
            if (result != ContRes_Success)
                return result;
        }
    }
    return ContRes_Success;
}

// Makes room for the wave images and claims a wave id and address for each. Both modes compare
// counts and sizes before changing anything.
unsigned int Server::setWaveImageId(LoadProjectParameter& item, bool all)
{
    auto images = item.entryLists.find(ContType_WaveImage);
    if (images == item.entryLists.end())
        return ContRes_Success;
    Entries& w = images->second;
    unsigned long long needed = 0;
    // Sizes are rounded up to an even amount, so 5 counts as 6 and 6 stays 6. The sum is 64 bits
    // wide, because many large waves together could overflow 32 bits.
    for (const ProjectFile::EntryElement& entry : w)
        for (const ProjectFile::_WaveInfo& info : entry.waveInfos)
            needed += (static_cast<unsigned long long>(info.size) + 1) & ~1ull;
    if (all)
    {
        if (w.size() > sizeTable.userWaveformSum)
            return ContRes_WaveformFull;
        // Compared with the whole memory and not the unused part, because everything in it is
        // dropped just below.
        if (needed > getDimmSize())
            return ContRes_WaveMemoryFull;
        // From here the old waveforms are gone, so both capacity checks have to stay above this
        // call.
        clearDimm();
        (void)removeContentAll(ContType_Waveform);
    }
    else
    {
        if (w.empty())
            return ContRes_Success;
        std::deque<unsigned int> unused;
        getUnusedWaveformList(unused);
        if (unused.size() < w.size())
            return ContRes_WaveformFull;
        if (needed > getUnusedDimmSize())
            return ContRes_WaveMemoryFull;
        // Incoming waveforms take the unused numbers in order. With waveforms 4 and 7 and unused
        // numbers 2 and 7, waveform 4 becomes 2 and is recorded in the map, while 7 keeps its
        // number and gets no map entry.
        for (ProjectFile::EntryElement& entry : item.entryLists[ContType_Waveform])
        {
            if (unused.empty())
                break;
            const unsigned int number = unused.front();
            unused.pop_front();
            if (entry.number != number)
            {
                item.waveformNumberMap[entry.number] = number;
                entry.number = number;
            }
        }
    }
    for (ProjectFile::EntryElement& entry : w)
    {
        for (ProjectFile::_WaveInfo& info : entry.waveInfos)
        {
            // getWaveId may refuse a block even though the total was found to fit, so each claim
            // is checked.
            const unsigned int id = getWaveId(info.size);
            if (id == WaveId_Void)
            {
                // Gives back every id claimed so far, including those of earlier entries. This
                // relies on infos not yet reached still holding WaveId_Void.
                for (ProjectFile::EntryElement& back : w)
                {
                    for (ProjectFile::_WaveInfo& given : back.waveInfos)
                    {
                        if (given.waveId != WaveId_Void)
                            releaseWaveId(given.waveId);
                        given.waveId = WaveId_Void;
                        given.waveAddress = WaveAddress_Void;
                    }
                }
                return ContRes_WaveMemoryFull;
            }
            info.waveId = id;
            info.waveAddress = getWaveAddress(id);
        }
    }
    return ContRes_Success;
}

// Moves the voices to match their song or pattern, points them at renumbered waveforms, then
// clears the range they will occupy. Without voices in the job it returns at once and clears
// nothing.
unsigned int Server::setVoiceContentNumber(LoadProjectParameter& item, unsigned int voiceType,
                                           unsigned int source, unsigned int destination)
{
    auto voices = item.entryLists.find(ContType_Voice);
    if (voices == item.entryLists.end() || voices->second.empty())
        return ContRes_Success;
    // Voices of songs and patterns lie 256 numbers apart per song or pattern. Loading song 3 into
    // slot 5 adds 512 to each voice number; going from 5 to 3 adds a wrapped -512, which lands
    // correctly in unsigned arithmetic.
    if ((voiceType == VoiceType_Song || voiceType == VoiceType_Pattern) && destination != source)
        for (ProjectFile::EntryElement& entry : voices->second)
            entry.number += (destination - source) * 256u;
    if (!item.waveformNumberMap.empty())
    {
        for (ProjectFile::EntryElement& entry : voices->second)
        {
            for (std::string& name : entry.relatedFiles)
            {
                // The number has to be looked up under the name the container knows, before
                // createDataFilename supplies the new one. Names whose waveform kept its number
                // are left alone.
                const unsigned int old = item.data->getContentNumber(ContType_Waveform, name.c_str());
                auto renumbered = item.waveformNumberMap.find(old);
                if (renumbered == item.waveformNumberMap.end())
                    continue;
                const unsigned int result = createDataFilename(ContType_Waveform, renumbered->second, name);
                if (result != ContRes_Success)
                    return result;
            }
        }
    }
    std::uint32_t first = 0, last = 0;
    // Uses the destination, not the source: the old voices to be removed are the ones in the range
    // where the new voices will land.
    voiceRange(voiceType, destination, first, last);
    return removeVoiceContent(first, last, false);
}

// Empties the destination in three stages: the whole set, then a bank, then a single number. A
// load type without a case in its stage returns success and removes nothing here.
unsigned int Server::removeContentByLoad(unsigned int loadType, unsigned int destination)
{
    if (destination == ContentNumber_All)
    {
        switch (loadType)
        {
        case LoadType_MultiTemplate:
            return removeContentAll(ContType_MultiTemplate);
        case LoadType_Performance:
            return removeContentAll(ContType_Performance);
        case LoadType_Arpeggio:
            return removeContentAll(ContType_Arpeggio);
        case LoadType_Pattern:
            return removeContentAll(ContType_Pattern);
        case LoadType_Song:
            return removeContentAll(ContType_Song);
        case LoadType_Remote:
            return removeContentAll(ContType_Remote);
        // For a complete waveform load setWaveImageId has already removed the waveforms, so what
        // is left to clear is the sample voices.
        case LoadType_Waveform:
            return removeSampleVoiceContent();
        case LoadType_AllAndSystem:
        case LoadType_All:
        {
            // Walks the numeric values from ContType_MultiTemplate to ContType_Song, so an
            // enumerator inserted between them would be cleared as well. ContType_Remote is
            // handled separately after the loop.
            for (unsigned int type = ContType_MultiTemplate; type <= ContType_Song; ++type)
            {
                const unsigned int result = removeContentAll(static_cast<_ContType>(type));
                if (result != ContRes_Success)
                    return result;
            }
            return removeContentAll(ContType_Remote);
        }
        case LoadType_AllSongPattern:
        case LoadType_SongUnchecked:
        case LoadType_PatternUnchecked:
        {
            // Songs go first; if removing them fails, the patterns are left in place.
            const unsigned int result = removeContentAll(ContType_Song);
            if (result != ContRes_Success)
                return result;
            return removeContentAll(ContType_Pattern);
        }
        default:
            return ContRes_Success;
        }
    }
    if (!isSingleContentNumber(destination))
    {
        if (loadType == LoadType_Performance)
        {
            std::uint32_t first = 0, last = 0;
            getPerformanceContentNumberLimit(destination, first, last);
            return removePerformanceContent(first, last);
        }
        // setVoiceContentNumber has cleared this range already when there were voices to load.
        // This call also empties the bank when the source had none, which LoadType_VoiceUncleared
        // does not do.
        if (loadType == LoadType_Voice)
        {
            std::uint32_t first = 0, last = 0;
            getVoiceContentNumberLimit(VoiceType_User, destination, first, last);
            (void)removeVoiceContent(first, last, false);
        }
        return ContRes_Success;
    }
    switch (loadType)
    {
    case LoadType_Performance:
        return removePerformanceContent(destination, destination);
    case LoadType_Pattern:
    case LoadType_Song:
    {
        const bool pattern = loadType == LoadType_Pattern;
        std::uint32_t first = 0, last = 0;
        // The old song's or pattern's voices go too, even if the new one brings no voices;
        // otherwise they would stay behind in the range the new one uses.
        getVoiceContentNumberLimit(pattern ? VoiceType_Pattern : VoiceType_Song, destination, first, last);
        (void)removeVoiceContent(first, last, false);
        return removeContentNumber(pattern ? ContType_Pattern : ContType_Song, destination, true);
    }
    default:
        return ContRes_Success;
    }
}

// Removes the performances whose content number lies between first and last, both included. The
// table is walked by element id, because the content number is known only from the entry's
// information.
unsigned int Server::removePerformanceContent(unsigned int first, unsigned int last)
{
    if (model == nullptr)
        return ContRes_ModelError;
    unsigned int result = ContRes_Success;
    for (unsigned short id = 0; id < model->userPerformances.getElementCount(); ++id)
    {
        _ContentInfo info;
        // Ids without readable information are skipped and do not count as a failure, so a range
        // with nothing in it returns success.
        if (getContentInformation(ContType_Performance, id, info) != ContRes_Success)
            continue;
        if (info.contentNumber < first || info.contentNumber > last)
            continue;
        (void)removeDataFile(std::string(getSubDirectoryName(ContType_Performance)) + info.fileName);
        // The file is deleted before the table entry, because its name comes from info. The first
        // failed removal ends the loop and leaves the remaining performances alone.
        result = Interface::removeContent(ContType_Performance, id, true);
        if (result != ContRes_Success)
            return result;
    }
    return result;
}

} // namespace ContSrv

namespace ContSrv
{

unsigned int Server::handleLoadGenericFormat(const char* sender, EvtSrv::MemoryHolder* payload,
                                             EvtSrv::MemoryHolder* reply)
{
    std::string path;
    std::uint32_t loadType = 0, a = 0, b = 0, c = 0;
    // Fields are read in payload order and the chain stops at the first that is missing, so a
    // short payload is refused as a whole.
    const bool decoded = payload != nullptr && decodeText(*payload, path) && payload->readU32(loadType) &&
                         payload->readU32(a) && payload->readU32(b) && payload->readU32(c);
    const unsigned int id = nextRequestId();
    unsigned int result = ContRes_InvalidParameter;
    if (decoded)
    {
        const unsigned int client = getClientPortIndex(sender);
        switch (loadType)
        {
        case LoadType_Pattern:
            // Standard MIDI files are not queued as load jobs here: the sequencer's client port
            // gets an event, and the result is that of sending it.
            result = sendEventToMmsClientPort(EvtTyp_LoadPatternFromSmf, client, id, path.c_str(), a, b);
            break;
        case LoadType_Song:
            // The song event has no use for the last two numbers of the request and carries
            // ContentNumber_Void in the final place.
            result = sendEventToMmsClientPort(EvtTyp_LoadSongFromSmf, client, id, path.c_str(), a,
                                              ContentNumber_Void);
            break;
        case 12: // WAV sample
            // The new file object is handed to executeLoadWave, and nothing here deletes it
            // afterwards.
            result = executeLoadWave(client, new WavFile(path.c_str(), OpenMode_Read, id), id, a, b, c);
            break;
        case 13: // AIFF sample
            result = executeLoadWave(client, new AifFile(path.c_str(), OpenMode_Read, id), id, a, b, c);
            break;
        default:
            result = ContRes_DoNothing;
            break;
        }
    }
    detail::writeReply(reply, result, id);
    return result;
}

unsigned int Server::handleLoadFactoryData(const char* sender, EvtSrv::MemoryHolder* payload,
                                           EvtSrv::MemoryHolder* reply)
{
    std::uint32_t loadType = 0;
    const bool decoded = payload != nullptr && payload->readU32(loadType);
    // Taken before anything can fail, so a refusal can be reported under a request id whether or
    // not the payload decoded.
    const unsigned int id = nextRequestId();
    const unsigned int client = getClientPortIndex(sender);
    unsigned int result = ContRes_InvalidParameter;
    if (decoded)
    {
        std::string path;
        result = getPresetDirectory(path);
        if (result == ContRes_Success)
        {
            path += "Factory.T5A";
            ProjectFile* container = createProjectFile(path.c_str(), OpenMode_Read, id, result);
            // This container is never entered in openProjects, so no close request could delete
            // it; the job is therefore created as its owner. The id is fresh as well, which is why
            // no running check is needed.
            if (container != nullptr)
                result = executeLoadContent(client, container, id, loadType, 0 /* factory */,
                                            ContentNumber_All, ContentNumber_All, true);
        }
    }
    // A refusal reaches a requester that waits for no reply as the load's end.
    if (reply != nullptr)
        detail::writeReply(reply, result, id);
    else if (result != ContRes_Success)
        sendLoadProgress(client, id, ProgressValue_ErrorEnd, result, ContentNumber_All, false);
    return result;
}

} // namespace ContSrv
