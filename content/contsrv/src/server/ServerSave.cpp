// Save requests of the content server: the choice of contents a save puts into its container, and
// the worker's write of the container.
#include <sys/stat.h>

#include "contsrv/AifFile.h"
#include "contsrv/PayloadText.h"
#include "contsrv/Server.h"
#include "contsrv/Utility.h"
#include "contsrv/WavFile.h"
#include "evtsrv/MemoryHolder.h"
#include "server/ServerContainer.h"
#include "server/ServerOperationsPrivate.h"
#include "server/ServerWorker.h"

namespace ContSrv
{

using ModelSrv::ModelPartId_Void;

namespace server_save
{

// Fixed file names for the data that is saved as one file instead of a list of numbered contents.
constexpr const char* DataFileName_System = "system.sys";
constexpr const char* DataFileName_SeqChain = "seqchain.sqc";
constexpr const char* DataFileName_SongChain = "songchain.sch";

// Makes the record that saveContentData expects for data that has no content list of its own:
// number 0, not a favourite, with the given name and file.
_ContentInfo singleRecord(const char* name, const char* fileName)
{
    _ContentInfo info;
    info.contentNumber = 0;
    info.contentName = name;
    info.fileName = fileName;
    info.favoriteFlag = ContFavoriteFlag_Off;
    return info;
}

// The records again, with favourite flag 0, no related files and the first `from` of each data-file
// name replaced by `to`.
std::vector<_ContentInfo> derived(const std::vector<_ContentInfo>& list, const char* from, const char* to)
{
    // Works on a copy, so the caller's list keeps its names and can be used again for a further
    // type.
    std::vector<_ContentInfo> out = list;
    const std::string old(from);
    for (_ContentInfo& info : out)
    {
        info.favoriteFlag = ContFavoriteFlag_Off;
        info.relatedFiles.clear();
        // A name without the old ending is kept as it is. Only the first match is replaced:
        // "a.wfm" becomes "a.wim".
        const std::size_t at = info.fileName.find(old);
        if (at != std::string::npos)
            info.fileName.replace(at, old.size(), to);
    }
    return out;
}

} // namespace server_save
using server_save::DataFileName_SeqChain;
using server_save::DataFileName_SongChain;
using server_save::DataFileName_System;
using server_save::derived;
using server_save::singleRecord;

// Starts a save in two steps. This method chooses the contents and collects them in a container;
// the worker writes it later through saveProject. The reply carries the result and the request id,
// and the id is the one handleCancelSave takes to stop the save.
unsigned int Server::handleSaveContent(const char* sender, EvtSrv::MemoryHolder* payload,
                                       EvtSrv::MemoryHolder* reply)
{
    std::string path;
    std::uint32_t saveType = 0;
    const bool decoded = payload != nullptr && decodeText(*payload, path) && payload->readU32(saveType);
    const unsigned int client = getClientPortIndex(sender);
    // The id is drawn before the payload is judged, because refusals are answered with an id as
    // well.
    const unsigned int id = nextRequestId();
    unsigned int result = ContRes_InvalidParameter;
    if (!decoded)
    {
        detail::writeReply(reply, result, id);
        return result;
    }
    struct stat st
    {
    };
    // A path that cannot be examined passes, since the file to be written need not exist yet. Only
    // an existing directory is refused.
    if (fileLayer.statFile(path.c_str(), &st, true) == ContRes_Success && S_ISDIR(st.st_mode))
    {
        detail::writeReply(reply, ContRes_IllegalFileName, id);
        return ContRes_IllegalFileName;
    }
    ProjectFile* container = createProjectFile(path.c_str(), OpenMode_Write, id, result);
    if (container == nullptr)
    {
        detail::writeReply(reply, result, id);
        return result;
    }
    // From here the container travels inside the item. The item goes either to the worker or to
    // the delete below, so nothing may return between the two.
    auto* item = new SaveProjectParameter(client, container);
    // The numbers are part of the request format. 7 to 10 are missing because
    // handleSaveGenericFormat deals with them.
    switch (saveType)
    {
    case 1:
    {
        result = saveSystem(*item);
        if (result == ContRes_Success)
            result = saveFavorite(*item);
        if (result == ContRes_Success)
            result = saveSeqChain(*item);
        // The order of the types in an all-data file: voices and waveforms after the songs and
        // patterns that own some of them.
        constexpr _ContType order[] = {ContType_MultiTemplate, ContType_Master,   ContType_Performance,
                                       ContType_Arpeggio,      ContType_Pattern,  ContType_Song,
                                       ContType_Voice,         ContType_Waveform, ContType_Remote};
        // The check comes before the save, so a failure in the system, favourite or chain data
        // above also skips the whole loop. The first failing type ends it and its result is the
        // one reported.
        for (_ContType type : order)
        {
            if (result != ContRes_Success)
                break;
            result = saveContent(*item, type);
        }
        break;
    }
    case 2:
        // Writes the user voices together with the waveforms selected for them, so the file can be
        // loaded on its own.
        result = saveVoice(*item, VoiceType_User);
        break;
    case 3:
        result = saveContent(*item, ContType_Arpeggio);
        break;
    case 4:
        result = saveContent(*item, ContType_Pattern);
        // The voices belonging to patterns are stored as voice contents, so saving the patterns
        // alone would leave them out. Songs below work the same way with their own voice type.
        if (result == ContRes_Success)
            result = saveVoice(*item, VoiceType_Pattern);
        break;
    case 5:
        result = saveContent(*item, ContType_Song);
        if (result == ContRes_Success)
            result = saveVoice(*item, VoiceType_Song);
        break;
    case 6:
        result = saveContent(*item, ContType_Waveform);
        break;
    case 11:
        result = saveSeqChain(*item);
        break;
    default:
        break;
    }
    if (result == ContRes_Success)
    {
        // The id is entered as running before the worker is woken, so the queue already knows it
        // when the worker starts or a cancel request arrives. After the wake-up the item belongs
        // to the worker and must not be used here.
        worker->queue().addRunning(id);
        wakeupSaveLoadThread(item);
    }
    else
    {
        // The container was only built in memory: the file at the path, if any, is still the
        // user's own and stays.
        delete item;
    }
    // Success here means that the save was handed to the worker, not that the file has been
    // written.
    detail::writeReply(reply, result, id);
    return result;
}

// Takes the request id from the reply to a save. The queue only marks the id; when it has nothing
// to mark, the answer is ContRes_DoNothing.
unsigned int Server::handleCancelSave(const char*, EvtSrv::MemoryHolder* payload, EvtSrv::MemoryHolder* reply)
{
    std::uint32_t id = 0;
    unsigned int result = ContRes_InvalidParameter;
    if (payload != nullptr && payload->readU32(id))
        result = worker->queue().markCancel(id) ? ContRes_Success : ContRes_DoNothing;
    detail::writeReply(reply, result);
    return result;
}

// The second step of a save, with the item that handleSaveContent filled. The kind of container
// decides how it is written.
void Server::saveProject(SaveProjectParameter& item)
{
    // The cast also gives null when item.data itself is null, so that case falls through to the
    // checks below.
    if (auto* container = dynamic_cast<ServerContainer*>(item.data))
    {
        (void)container->commit();
        return;
    }
    if (item.data != nullptr)
    {
        // A container of a derived server writes itself and reports its own progress.
        (void)item.data->writeContainer();
    }
    else
    {
        // Without a container nobody else would report to the client, so the end of the save is
        // announced from here. There is no project id to give, hence ProjectId_Void.
        sendSaveProgress(item.clientPortIndex, ProjectId_Void, ProgressValue_ErrorEnd,
                         ContRes_InvalidParameter, true);
    }
}

unsigned int Server::saveSystem(const SaveProjectParameter& item)
{
    return item.data->saveContentData(ContType_System,
                                      {singleRecord(ContentName_System, DataFileName_System)});
}

unsigned int Server::saveFavorite(const SaveProjectParameter& item)
{
    return item.data->saveContentData(ContType_Favorite,
                                      {singleRecord(ContentName_Favorite, FavoriteFileName)});
}

unsigned int Server::saveSeqChain(const SaveProjectParameter& item)
{
    return item.data->saveContentData(ContType_SeqChain,
                                      {singleRecord(ContentName_SeqChain, DataFileName_SeqChain)});
}

// Saves the contents of one type, followed by the companion files that belong to them. Companions
// are stored under types of their own, with records derived from the main list by changing the
// file ending. The first failure is returned and the rest is left out.
unsigned int Server::saveContent(const SaveProjectParameter& item, _ContType type)
{
    if (model == nullptr)
        return ContRes_ModelError;
    // The test relies on the order of the _ContType values: types between ContType_MultiTemplate
    // and ContType_Remote have a content list to ask for. Adding a type outside that span would
    // make it ContRes_DoNothing here.
    if (type < ContType_MultiTemplate || type > ContType_Remote)
        return ContRes_DoNothing;
    std::vector<_ContentInfo> list;
    unsigned int result = getContentInfoList(type, list);
    if (result != ContRes_Success)
        return result;
    result = item.data->saveContentData(type, list);
    if (result != ContRes_Success)
        return result;
    switch (type)
    {
    case ContType_Waveform:
        return item.data->saveContentData(ContType_WaveImage, derived(list, ".wfm", ".wim"));
    case ContType_Pattern:
    {
        // Two derivations in a row: "p.ptn" gives "p.pch" for the chains, and these give "p.pmt".
        // The second call must get chains, not list, because it looks for ".pch".
        const std::vector<_ContentInfo> chains = derived(list, ".ptn", ".pch");
        result = item.data->saveContentData(ContType_PatternChain, chains);
        if (result != ContRes_Success)
            return result;
        return item.data->saveContentData(ContType_PatternMulti, derived(chains, ".pch", ".pmt"));
    }
    case ContType_Song:
        result = item.data->saveContentData(ContType_SongMulti, derived(list, ".sng", ".smt"));
        if (result != ContRes_Success)
            return result;
        // Unlike the ".smt" files, the song chain is one file for all songs, so it gets a single
        // fixed record.
        return item.data->saveContentData(ContType_SongChain,
                                          {singleRecord(ContentName_SongChain, DataFileName_SongChain)});
    default:
        return result;
    }
}

// Saves the voices of one kind with what they need to sound: the waveforms picked by
// selectVoiceWave and the wave images of those waveforms.
unsigned int Server::saveVoice(const SaveProjectParameter& item, _VoiceType voiceType)
{
    std::vector<_ContentInfo> voices;
    std::vector<_ContentInfo> waveforms;
    unsigned int result = selectVoiceWave(voices, waveforms, voiceType, ContentNumber_All);
    if (result != ContRes_Success)
        return result;
    result = item.data->saveContentData(ContType_Voice, voices);
    // Voices that need no waveform end the save here, with success, and no waveform or image
    // records are handed over.
    if (result != ContRes_Success || waveforms.empty())
        return result;
    result = item.data->saveContentData(ContType_Waveform, waveforms);
    if (result != ContRes_Success)
        return result;
    return item.data->saveContentData(ContType_WaveImage, derived(waveforms, ".wfm", ".wim"));
}

} // namespace ContSrv

namespace ContSrv
{

// Exports single items in common formats. Songs and patterns (7 and 8) are passed on as events
// together with the request id; samples (9 and 10) are written by the worker of this server. The
// reply has the same form as that of handleSaveContent.
unsigned int Server::handleSaveGenericFormat(const char* sender, EvtSrv::MemoryHolder* payload,
                                             EvtSrv::MemoryHolder* reply)
{
    std::string path;
    std::uint32_t saveType = 0, first = 0, second = 0;
    const bool decoded = payload != nullptr && decodeText(*payload, path) && payload->readU32(saveType) &&
                         payload->readU32(first) && payload->readU32(second);
    const unsigned int client = getClientPortIndex(sender);
    const unsigned int id = nextRequestId();
    unsigned int result = ContRes_InvalidParameter;
    if (decoded)
    {
        switch (saveType)
        {
        case 7:
            // The result tells whether the event could be sent. A song needs only the first
            // number, so a fixed value takes the place of the second.
            result =
                sendEventToMmsClientPort(EvtTyp_SaveSongToSmf, client, id, path.c_str(), first, 0xFFFFFFFFu);
            break;
        case 8:
            result =
                sendEventToMmsClientPort(EvtTyp_SavePatternToSmf, client, id, path.c_str(), first, second);
            break;
        case 9: // WAV sample
        case 10:
        { // AIFF sample
            // The casts give both branches the same pointer type, which the conditional operator
            // needs. From here on the two formats are handled alike.
            GenericWaveFile* file =
                saveType == 9 ? static_cast<GenericWaveFile*>(new WavFile(path.c_str(), OpenMode_Write, id))
                              : static_cast<GenericWaveFile*>(new AifFile(path.c_str(), OpenMode_Write, id));
            // The object exists even when the file could not be opened, so the failure is read
            // from it. No item owns it yet, so it has to be deleted here.
            result = file->getLastResult();
            if (result != ContRes_Success)
            {
                delete file;
                break;
            }
            // As in handleSaveContent, the id is registered before the worker is woken, and the
            // file belongs to the item afterwards.
            worker->queue().addRunning(id);
            wakeupSaveLoadThread(new SaveWaveParameter(client, file, true, first, second));
            break;
        }
        default:
            // A request that decoded but names an unknown type gets ContRes_DoNothing, while one
            // that did not decode keeps ContRes_InvalidParameter.
            result = ContRes_DoNothing;
            break;
        }
    }
    detail::writeReply(reply, result, id);
    return result;
}

} // namespace ContSrv
