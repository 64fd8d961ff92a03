/*
 * Keeps the client's map from voice content numbers to ids, turns incoming messages into hook
 * calls and callbacks, and sends small requests to the server. Preset and user voices share
 * workVoiceMap: a preset's value carries PresetVoiceBit, a user voice's is the plain id. The
 * constructor enters the presets first and then subscribes for the user voices;
 * updateVoiceIncrease and updateVoiceDecrease keep the map current after that. The model is shared
 * and can be null, either from the start or once a disconnection has released it, so code that
 * uses it tests the pointer first.
 */
#include "contsrv/Work.h"

#include <algorithm>

#include "contsrv/Constants.h"
#include "contsrv/Result.h"
#include "evtsrv/EvtTypes.h"
#include "evtsrv/MemoryHolder.h"
#include "modelsrv/ModelDefs.h"

namespace ContSrv
{

namespace work_work
{

// Every request reserves this much; the holder grows when a payload needs more.
constexpr unsigned int RequestHolderSize = 992;

// A missing payload and a failed read both give an empty string, so the hooks in receiveMain get a
// valid pointer to empty text and never null.
std::string readPath(EvtSrv::MemoryHolder* payload)
{
    std::string text;
    if (payload == nullptr || !payload->readText(text))
        return std::string();
    return text;
}

} // namespace work_work
using work_work::readPath;
using work_work::RequestHolderSize;

// ---------------------------------------------------------------------------------------------
// Construction

Work::Work(EvtSrv::EventPortManager* manager, const char* portName) : Interface(manager, portName)
{
    if (model == nullptr)
        return;
    (void)getWorkDirectory(workDirectory);
    (void)getPresetDirectory(presetDirectory);

    PresetContentsTable& presets = model->presetVoices;
    const unsigned short count = presets.getElementSum();
    // The second bound keeps the slot number below the flag bit; a larger one could not be told
    // apart from the flag once they are combined.
    for (unsigned short i = 0; i < count && i < PresetVoiceBit; ++i)
    {
        _PresetContentInfo element{};
        presets.currentElement = i;
        (void)presets.get(element, i, false);
        // emplace keeps an entry that is already there. If two presets share a number the lower
        // slot wins, and a preset also wins over a user voice reported later.
        workVoiceMap.emplace(element.contentNumber, static_cast<std::uint16_t>(i | PresetVoiceBit));
    }
    // Every slot reports its number at once, so the map starts complete.
    subscribeVoiceUpdater();
}

Work::~Work()
{
    callbacks.clear();
    workDirectory.clear();
    presetDirectory.clear();
    workVoiceMap.clear();
}

unsigned int Work::disconnect(const char* serverName, EvtSrv::MemoryHolder* payload)
{
    // Only EventPort::finish disconnects from every server at once; while this object is alive that
    // means its manager is finishing its ports.
    if (serverName == nullptr && m_manager != nullptr)
        detachFromManager();
    return Interface::disconnect(serverName, payload);
}

void Work::notifyDisconnectionFromServer(const char* serverName, EvtSrv::MemoryHolder* payload)
{
    // The server is going: the model it shares with this process must not outlive its manager
    // through this work's reference.
    if (serverName != nullptr && std::string(serverName) == ContentsServicePortName)
        releaseSharedModel();
    Interface::notifyDisconnectionFromServer(serverName, payload);
}

void Work::releaseSharedModel()
{
    if (model == nullptr)
        return;
    // The updater comes off while the model pointer is still valid. The pointer is cleared at the
    // end, so a second call, for example a server notice after a full disconnect, returns at once.
    unsubscribeVoiceUpdater();
    // A root that its manager has already finished belongs to its owner alone; releasing it here
    // would stop it through a manager that is gone.
    if (model->getManager() != nullptr)
        ModelSrv::ModelRoot::releaseModel(model);
    model = nullptr;
}

void Work::detachFromManager()
{
    releaseSharedModel();
    WorkManager::master.retire(this);
}

// ---------------------------------------------------------------------------------------------
// Voice map

unsigned int Work::updateVoiceIncrease(std::uint16_t id, std::uint32_t number)
{
    const unsigned int result = Interface::updateVoiceIncrease(id, number);
    // The entry is made whatever the base class returned. A number that is already mapped keeps
    // its old id.
    workVoiceMap.emplace(number, id);
    return result;
}

unsigned int Work::updateVoiceDecrease(std::uint16_t id)
{
    // Only mixing and sample voices can be removed, and their ids follow the normal and drum
    // voices. With sums of 100, 20, 10 and 5, ids 120 to 134 pass and others change nothing.
    const std::uint32_t first = static_cast<std::uint32_t>(sizeTable.normalVoiceSum) + sizeTable.drumVoiceSum;
    const std::uint32_t end = first + sizeTable.mixingVoiceSum + sizeTable.sampleVoiceSum;
    if (id < first || id >= end)
        return ContRes_DoNothing;
    const unsigned int result = Interface::updateVoiceDecrease(id);
    // The map is keyed by content number, so finding an id takes a linear search.
    const auto it = std::find_if(workVoiceMap.begin(), workVoiceMap.end(),
                                 [id](const auto& entry) { return entry.second == id; });
    if (it != workVoiceMap.end())
        workVoiceMap.erase(it);
    return result;
}

bool Work::resolveVoice(std::uint32_t& number, std::uint16_t& value)
{
    // The number is replaced by its normalised form even when the lookup then fails, so callers
    // that need the original keep a copy. On failure value stays untouched.
    number = getVoiceContentNumber(number);
    const auto it = workVoiceMap.find(number);
    if (it == workVoiceMap.end())
        return false;
    value = it->second;
    return true;
}

std::uint16_t Work::userVoiceId(std::uint32_t number)
{
    // A preset counts as not found here, so callers can hand the result straight to functions that
    // expect a user id.
    std::uint16_t value = ModelSrv::ModelPartId_Void;
    if (!resolveVoice(number, value) || (value & PresetVoiceBit) != 0)
        return ModelSrv::ModelPartId_Void;
    return value;
}

bool Work::removeUserVoiceId(std::uint32_t number)
{
    // This works on the base class's voiceMap, and its range test is the one from
    // updateVoiceDecrease. Normal and drum voices stay mapped, and false tells the caller to leave
    // workVoiceMap alone as well.
    const auto it = voiceMap.find(number);
    if (it == voiceMap.end())
        return false;
    const std::uint32_t first = static_cast<std::uint32_t>(sizeTable.normalVoiceSum) + sizeTable.drumVoiceSum;
    const std::uint32_t end = first + sizeTable.mixingVoiceSum + sizeTable.sampleVoiceSum;
    if (it->second < first || it->second >= end)
        return false;
    voiceMap.erase(it);
    return true;
}

void Work::forgetRemovedVoice(std::uint32_t number)
{
    // One number or, with ContentNumber_All, the whole map. An entry leaves workVoiceMap only
    // after it has left voiceMap, which keeps the two in step.
    if (number != ContentNumber_All)
    {
        if (removeUserVoiceId(number))
            workVoiceMap.erase(number);
        return;
    }
    for (auto it = workVoiceMap.begin(); it != workVoiceMap.end();)
    {
        // The preset test comes first because removeUserVoiceId erases as it checks. Taking the
        // iterator that erase returns keeps the walk valid.
        if ((it->second & PresetVoiceBit) == 0 && removeUserVoiceId(it->first))
            it = workVoiceMap.erase(it);
        else
            ++it;
    }
}

bool Work::isPresetType(_ContType type) const
{
    // ContType_Voice is absent because a voice number may be either preset or user; that is known
    // only after resolveVoice.
    switch (type)
    {
    case ContType_PresetWaveform:
    case ContType_PresetArpeggio:
    case ContType_PresetSong:
    case ContType_PresetPattern:
    case ContType_PresetSongMulti:
    case ContType_PresetMultiTemplate:
    case ContType_InitMultiTemplate:
        return true;
    default:
        return false;
    }
}

void Work::flushModel()
{
    if (model != nullptr)
        model->flush(0);
}

// ---------------------------------------------------------------------------------------------
// Callbacks

void Work::registerCallbackFunction(void (*function)(_ContType, void*), void* context)
{
    callbacks.push_back({function, context});
}

void Work::deregisterCallbackFunction(void* context)
{
    // Removes each pair registered with this context, whatever its function. The same function
    // registered with another context stays.
    callbacks.erase(std::remove_if(callbacks.begin(), callbacks.end(),
                                   [context](const _callback_func_t& entry)
                                   { return entry.context == context; }),
                    callbacks.end());
}

// ---------------------------------------------------------------------------------------------
// Receiving

unsigned int Work::receiveMain(const char* sender, unsigned int type, EvtSrv::MemoryHolder* payload,
                               EvtSrv::MemoryHolder* reply)
{
    (void)sender;
    (void)reply;
    switch (type)
    {
    case EvtTyp_PostLoadSystem:
    {
        const auto loadType = static_cast<_LoadSystemType>(readWord(payload));
        // The file name is appended without a separator, so workDirectory has to end in one.
        const std::string path = workDirectory + "system.sys";
        postLoadSystem(path.c_str(), loadType);
        break;
    }
    case EvtTyp_PostLoadSongChain:
    {
        const std::string path = workDirectory + "songchain.sch";
        postLoadSongChain(path.c_str());
        break;
    }
    case EvtTyp_PostLoadSeqChain:
    {
        const std::string path = workDirectory + "seqchain.sqc";
        postLoadSeqChain(path.c_str());
        break;
    }
    case EvtTyp_PostLoadSongPattern:
        postLoadSongPattern(static_cast<_LoadSystemType>(readWord(payload)));
        break;
    case EvtTyp_PostLoadWaveform:
        postLoadWaveform();
        break;
    case EvtTyp_PostLoadArpeggio:
        postLoadArpeggio();
        break;
    case EvtTyp_LoadSongFromSmf:
    case EvtTyp_LoadPatternFromSmf:
    case EvtTyp_SaveSongToSmf:
    case EvtTyp_SavePatternToSmf:
    {
        // The payload holds two words, the path, then two more words. Separate statements fix that
        // reading order; reads placed inside a call's argument list could run in any order. The
        // song variants do not use the last word.
        const std::uint32_t a = readWord(payload);
        const std::uint32_t b = readWord(payload);
        const std::string path = readPath(payload);
        const std::uint32_t c = readWord(payload);
        const std::uint32_t d = readWord(payload);
        if (type == EvtTyp_LoadSongFromSmf)
            loadSongFromSmf(a, b, path.c_str(), c);
        else if (type == EvtTyp_LoadPatternFromSmf)
            loadPatternFromSmf(a, b, path.c_str(), c, d);
        else if (type == EvtTyp_SaveSongToSmf)
            saveSongToSmf(a, b, path.c_str(), c);
        else
            savePatternToSmf(a, b, path.c_str(), c, d);
        break;
    }
    case EvtTyp_UpdateContents:
    {
        const auto contentType = static_cast<_ContType>(readWord(payload));
        // A callback may register or deregister: call the pairs registered when the notice came.
        const std::vector<_callback_func_t> current = callbacks;
        for (const _callback_func_t& entry : current)
        {
            if (entry.function != nullptr)
                entry.function(contentType, entry.context);
        }
        break;
    }
    case EvtTyp_CheckCopyVoiceInMultiStore:
        postCopyVoiceInMultiStore();
        break;
    // Unknown types are ignored and still answered with success, as are the handled ones.
    default:
        break;
    }
    return EvtSrv::EvtRes_Success;
}

// receiveMain ends in these hooks with the decoded values. The bodies here do nothing, so at this
// level such a message has no effect.
void Work::postCopyVoiceInMultiStore() {}
void Work::postLoadSystem(const char*, _LoadSystemType) {}
void Work::postLoadSongChain(const char*) {}
void Work::postLoadSeqChain(const char*) {}
void Work::postLoadSongPattern(_LoadSystemType) {}
void Work::postLoadWaveform() {}
void Work::postLoadArpeggio() {}
void Work::loadSongFromSmf(std::uint32_t, std::uint32_t, const char*, std::uint32_t) {}
void Work::loadPatternFromSmf(std::uint32_t, std::uint32_t, const char*, std::uint32_t, std::uint32_t) {}
void Work::saveSongToSmf(std::uint32_t, std::uint32_t, const char*, std::uint32_t) {}
void Work::savePatternToSmf(std::uint32_t, std::uint32_t, const char*, std::uint32_t, std::uint32_t) {}

// ---------------------------------------------------------------------------------------------
// Server state and pass-through requests

bool Work::getLoadSaveFlag()
{
    // The same holder carries the request out and the reply back. A failed request or an empty
    // reply reads as false, which a caller cannot tell from a cleared flag.
    EvtSrv::MemoryHolder holder(RequestHolderSize);
    if (sendSync(EvtTyp_RequestLoadSaveFlag, holder) != ContRes_Success)
        return false;
    std::uint8_t flag = 0;
    if (!holder.readU8(flag))
        return false;
    return flag != 0;
}

unsigned int Work::reflectNetworkSetup()
{
    EvtSrv::MemoryHolder holder(RequestHolderSize);
    holder.writeU8(1);
    return sendAsync(EvtTyp_ReflectNetworkSetup, holder);
}

void Work::finishSmfSave(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    // The words go out in argument order, and the send result is dropped because the function
    // returns nothing.
    EvtSrv::MemoryHolder holder(RequestHolderSize);
    holder.writeU32(a);
    holder.writeU32(b);
    holder.writeU32(c);
    (void)sendAsync(EvtTyp_FinishSmfSave, holder);
}

void Work::finishSmfLoad(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    EvtSrv::MemoryHolder holder(RequestHolderSize);
    holder.writeU32(a);
    holder.writeU32(b);
    holder.writeU32(c);
    (void)sendAsync(EvtTyp_FinishSmfLoad, holder);
}

} // namespace ContSrv
