// Work client: content information, names, favourites, categories and server queries.
#include <cstring>

#include "contsrv/Constants.h"
#include "contsrv/Result.h"
#include "contsrv/Work.h"
#include "evtsrv/MemoryHolder.h"
#include "modelsrv/ModelDefs.h"

namespace ContSrv
{

using ModelSrv::ModelPartId_Void;

namespace work_content
{

constexpr unsigned int RequestHolderSize = 992;

// Voices are missing here because they are split between two tables, and getContentId picks
// between those. The two preset song types share one table. The caller has to handle null for
// other types.
PresetContentsTable* presetTableOf(ContentsServiceModel& model, _ContType type)
{
    switch (type)
    {
    case ContType_PresetWaveform:
        return &model.presetWavefoms;
    case ContType_PresetArpeggio:
        return &model.presetArpeggios;
    case ContType_PresetSong:
    case ContType_PresetSongMulti:
        return &model.presetSongs;
    case ContType_PresetPattern:
        return &model.presetPatterns;
    case ContType_PresetMultiTemplate:
        return &model.presetMultiTemplates;
    case ContType_InitMultiTemplate:
        return &model.initialMultiTemplates;
    default:
        return nullptr;
    }
}

_PresetContentInfo readPreset(PresetContentsTable& table, std::uint16_t id)
{
    _PresetContentInfo element{};
    // The table's current element is moved to the same index before the read, as in the other
    // preset reads and writes.
    table.currentElement = id;
    (void)table.get(element, id, false);
    // Forces a terminator into the last byte of both arrays, so that making a std::string from
    // them cannot run past the end. Text filling the whole array loses its last character.
    element.contentName[sizeof element.contentName - 1] = 0;
    element.fileName[sizeof element.fileName - 1] = 0;
    return element;
}

} // namespace work_content
using work_content::presetTableOf;
using work_content::readPreset;

// ---------------------------------------------------------------------------------------------
// Resolving

std::uint16_t Work::getContentId(_ContType type, unsigned int& number, PresetContentsTable** table)
{
    // The result is an index, and table tells the caller where it belongs: set means a preset or
    // click table, untouched means the base class's user content. number is rewritten on the way,
    // to the normalised number for voices and a zero-based index for preset arpeggios, so callers
    // pass a copy.
    if (number == ContentNumber_Void)
        return ModelPartId_Void;
    switch (type)
    {
    case ContType_Voice:
    {
        std::uint16_t value = ModelPartId_Void;
        if (resolveVoice(number, value))
        {
            // A user voice returns its id without setting table.
            if ((value & PresetVoiceBit) == 0)
                return value;
            // A caller that passes no table cannot be told that the index is a preset one, so the
            // voice is reported as not found rather than mistaken for a user id.
            if (table == nullptr || model == nullptr)
                return ModelPartId_Void;
            // Clearing the flag bit gives back the slot that the constructor stored: slot 3 was
            // kept as 3 with the bit set and comes out as 3.
            const std::uint16_t index = value & static_cast<std::uint16_t>(~PresetVoiceBit);
            if (index >= model->presetVoices.getElementSum())
                return ModelPartId_Void;
            *table = &model->presetVoices;
            return index;
        }
        // A number missing from the map can still be a click voice: bits 8 to 23 must be 0xFF00,
        // and the low byte is the index. 0x00FF0005 shifted right by 8 gives 0xFF00, so it is
        // click voice 5.
        if (((number >> 8) & 0xFFFF) == 0xFF00 && table != nullptr && model != nullptr)
        {
            const std::uint16_t index = number & 0xFF;
            if (index >= model->clickVoices.getElementSum())
                return ModelPartId_Void;
            *table = &model->clickVoices;
            return index;
        }
        return ModelPartId_Void;
    }
    case ContType_PresetArpeggio:
    {
        // Preset arpeggios are numbered from 1: number 1 is index 0. Zero is refused first, since
        // subtracting from it would wrap round.
        if (number == 0)
            return ModelPartId_Void;
        number -= 1;
        if (model == nullptr || number >= model->presetArpeggios.getElementSum())
            return ModelPartId_Void;
        // Unlike the other presets, an arpeggio also resolves without a table argument; the caller
        // then gets just the index.
        if (table != nullptr)
            *table = &model->presetArpeggios;
        return static_cast<std::uint16_t>(number);
    }
    case ContType_PresetWaveform:
    case ContType_PresetSong:
    case ContType_PresetPattern:
    case ContType_PresetSongMulti:
    case ContType_PresetMultiTemplate:
    case ContType_InitMultiTemplate:
    {
        if (table == nullptr || model == nullptr)
            return ModelPartId_Void;
        PresetContentsTable* presets = presetTableOf(*model, type);
        // The number is the index here, so the bound is the table's size.
        if (presets == nullptr || number >= presets->getElementSum())
            return ModelPartId_Void;
        *table = presets;
        return static_cast<std::uint16_t>(number);
    }
    default:
        // The remaining types are user content, which the base class resolves without a table.
        return Interface::getContentId(type, number);
    }
}

// ---------------------------------------------------------------------------------------------
// Lists

unsigned int Work::getContentInfoList(_ContType type, std::vector<_ContentInfo>& list)
{
    if (model == nullptr)
        return ContRes_ModelError;
    if (type < 1 || type > 24)
        return ContRes_DoNothing;
    switch (type)
    {
    case ContType_MultiTemplate:
    case ContType_Master:
    case ContType_Pattern:
    case ContType_Song:
    case ContType_Remote:
        return Interface::getContentInfoList(*model->getUserTable(type), list, false, 0, ModelPartId_Void);
    case ContType_Performance:
    case ContType_Arpeggio:
        return Interface::getContentInfoList(*model->getUserTable(type), list, true, 0, ModelPartId_Void);
    case ContType_Waveform:
        return Interface::getContentInfoList(model->userWaveforms, list, true, 1, ModelPartId_Void);
    case ContType_Voice:
        // Presets are put into the list first. The value returned is the result of the user voice
        // step alone.
        getPresetContentInfoList(model->presetVoices, list);
        return getVoiceInfoListForWork(model->userVoices, list);
    case ContType_PresetWaveform:
    case ContType_PresetArpeggio:
    case ContType_PresetSong:
    case ContType_PresetPattern:
    case ContType_PresetMultiTemplate:
    case ContType_InitMultiTemplate:
        // Dereferenced without a test because presetTableOf has a case for each of the six labels
        // above. A label added here needs one there too.
        getPresetContentInfoList(*presetTableOf(*model, type), list);
        return ContRes_Success;
    default:
        return ContRes_DoNothing;
    }
}

void Work::getPresetContentInfoList(PresetContentsTable& table, std::vector<_ContentInfo>& list)
{
    const unsigned short count = table.getElementSum();
    // Entries are appended and nothing is cleared, so the caller's list keeps what it held.
    for (unsigned short i = 0; i < count; ++i)
    {
        const _PresetContentInfo element = readPreset(table, i);
        _ContentInfo info;
        info.contentNumber = element.contentNumber;
        info.contentName = element.contentName;
        info.fileName = element.fileName;
        info.favoriteFlag = static_cast<_ContFavoriteFlag>(element.favoriteFlag);
        list.push_back(std::move(info));
    }
}

// ---------------------------------------------------------------------------------------------
// One content

unsigned int Work::getContentInformation(_ContType type, std::uint32_t number, _ContentInfo& info)
{
    // The number as asked for is kept, because an empty slot reports it and builds its file name
    // from it, while resolved may change in getContentId.
    const std::uint32_t asGiven = number;
    PresetContentsTable* table = nullptr;
    unsigned int resolved = number;
    std::uint16_t id = getContentId(type, resolved, &table);
    unsigned int result = ContRes_DoNothing;
    // A table means preset content: the record is copied straight from it, and related files are
    // emptied because presets have none to report here.
    if (id != ModelPartId_Void && table != nullptr)
    {
        const _PresetContentInfo element = readPreset(*table, id);
        info.contentNumber = element.contentNumber;
        info.contentName = element.contentName;
        info.fileName = element.fileName;
        info.favoriteFlag = static_cast<_ContFavoriteFlag>(element.favoriteFlag);
        info.relatedFiles.clear();
        return ContRes_Success;
    }
    if (id != ModelPartId_Void)
    {
        // The base class takes the id, not the content number.
        result = Interface::getContentInformation(type, id, info);
    }
    else if (type == ContType_Voice && number != ContentNumber_Void)
    {
        // The voice is in no map, so the first id after the normal and drum voices stands in, just
        // to choose the placeholder name. With sums of 100 and 20 that is 120.
        id = static_cast<std::uint16_t>(sizeTable.normalVoiceSum + sizeTable.drumVoiceSum);
        result = ContRes_EmptyContent;
    }
    // Reached for a known id whose slot is empty and for an unmapped voice. The caller gets
    // filled-in placeholder data along with ContRes_EmptyContent, so that code does not mean info
    // was left untouched.
    if (result == ContRes_EmptyContent)
    {
        info.contentName = getEmptyContnetName(type, id);
        info.contentNumber = asGiven;
        info.fileName.clear();
        (void)createDataFilename(type, asGiven, info.fileName);
        info.favoriteFlag = ContFavoriteFlag_Off;
        info.relatedFiles.clear();
    }
    return result;
}

unsigned int Work::getContentName(_ContType type, std::uint32_t number, std::string& name)
{
    PresetContentsTable* table = nullptr;
    unsigned int resolved = number;
    std::uint16_t id = getContentId(type, resolved, &table);
    unsigned int result = ContRes_DoNothing;
    // The same three-way split as in getContentInformation: preset table, user id, or empty voice.
    if (id != ModelPartId_Void && table != nullptr)
    {
        name = readPreset(*table, id).contentName;
        return ContRes_Success;
    }
    if (id != ModelPartId_Void)
    {
        result = Interface::getContentName(type, id, name);
    }
    else if (type == ContType_Waveform && number == ContentNumber_DummyWaveform && model != nullptr &&
             model->userWaveforms.getElementCount() > 0)
    {
        // The dummy waveform's number resolves to no id, yet its name lives in slot 0 of the user
        // waveforms. renameContent writes to the same slot.
        char buffer[32] = {};
        (void)model->userWaveforms[0].contentName.getText(buffer, false);
        name = buffer;
        return ContRes_Success;
    }
    else if (type == ContType_Voice && number != ContentNumber_Void)
    {
        id = static_cast<std::uint16_t>(sizeTable.normalVoiceSum + sizeTable.drumVoiceSum);
        result = ContRes_EmptyContent;
    }
    // The name is filled with a placeholder although the result is not success.
    if (result == ContRes_EmptyContent)
        name = getEmptyContnetName(type, id);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Part voices

bool Work::contentExists(_ContType type, std::uint32_t& content)
{
    // Presets count as not existing here, because callers want user content whose parts can be
    // looked up.
    if (content == ContentNumber_Void || isPresetType(type))
        return false;
    if (type == ContType_Voice)
    {
        // The lookup runs on a copy; content takes the normalised number only when the voice
        // exists and is a user voice.
        std::uint32_t resolved = content;
        std::uint16_t value = ModelPartId_Void;
        if (!resolveVoice(resolved, value) || (value & PresetVoiceBit) != 0)
            return false;
        content = resolved;
        return true;
    }
    return Interface::getContentId(type, content) != ModelPartId_Void;
}

unsigned int Work::partVoiceName(bool sample, _ContType type, std::uint32_t content, std::uint32_t part,
                                 std::string& name)
{
    // content is this function's own copy, so the normalised number that contentExists may store
    // reaches the part lookup below but not the caller.
    if (!contentExists(type, content))
        return ContRes_DoNothing;
    std::uint32_t voice =
        sample ? getSampleVoiceNumber(type, content, part) : getMixingVoiceNumber(type, content, part);
    // The part lookup answers with this value when there is no voice for the part, and name is
    // then left alone.
    if (voice == 0xFFFFFFFF)
        return ContRes_DoNothing;
    const std::uint16_t id = userVoiceId(voice);
    if (id != ModelPartId_Void)
    {
        // Success and real errors go back as they are. Only an empty slot falls through to the
        // placeholder, as does a voice that is no user voice.
        const unsigned int result = Interface::getContentName(ContType_Voice, id, name);
        if (result != ContRes_EmptyContent)
            return result;
    }
    // Picks the first id of the right group for the placeholder name. With 100 normal, 20 drum and
    // 10 mixing voices, a mixing part uses 120 and a sample part 130.
    const std::uint32_t emptyId = static_cast<std::uint32_t>(sizeTable.normalVoiceSum) +
                                  sizeTable.drumVoiceSum + (sample ? sizeTable.mixingVoiceSum : 0u);
    name = getEmptyContnetName(ContType_Voice, static_cast<std::uint16_t>(emptyId));
    return ContRes_EmptyContent;
}

unsigned int Work::getMixingVoiceName(_ContType type, std::uint32_t content, std::uint32_t part,
                                      std::string& name)
{
    return partVoiceName(false, type, content, part, name);
}

unsigned int Work::getSampleVoiceName(_ContType type, std::uint32_t content, std::uint32_t part,
                                      std::string& name)
{
    return partVoiceName(true, type, content, part, name);
}

// ---------------------------------------------------------------------------------------------
// Names

unsigned int Work::setContentName(_ContType type, std::uint32_t number, const char* name,
                                  bool rewriteCatalogue)
{
    if (name == nullptr || number == ContentNumber_Void)
        return ContRes_DoNothing;
    PresetContentsTable* table = nullptr;
    unsigned int resolved = number;
    const std::uint16_t id = getContentId(type, resolved, &table);
    // A table was set, so the number names preset content, which cannot be renamed.
    if (table != nullptr)
        return ContRes_DoNothing;

    // Creates the catalogue record for content that has none yet. Both the file name and the
    // record use the resolved number. If no file name can be made, nothing is added, result holds
    // the reason and the id is void.
    auto addRecord = [&](unsigned int& result) -> std::uint16_t
    {
        _ContentInfo record;
        result = createDataFilename(type, resolved, record.fileName);
        if (result != ContRes_Success)
            return ModelPartId_Void;
        record.contentNumber = resolved;
        record.contentName = name;
        record.favoriteFlag = ContFavoriteFlag_Off;
        return addContentInformation(type, record, result);
    };

    unsigned int result = ContRes_DoNothing;
    if (id != ModelPartId_Void)
    {
        // The slot is known but may hold no record. An empty one gets a new record under the given
        // name instead of a rename.
        result = Interface::setContentName(type, id, name);
        if (result == ContRes_EmptyContent)
            (void)addRecord(result);
    }
    else
    {
        // Only a voice can be missing from the map and still be created here; other types without
        // an id are refused.
        if (type != ContType_Voice)
            return ContRes_DoNothing;
        const std::uint16_t added = addRecord(result);
        // The new voice is entered in the voice maps, otherwise the next lookup by its number
        // would not find it.
        if (added != ModelPartId_Void)
            (void)updateVoiceIncrease(added, resolved);
    }
    // The catalogue is rewritten only after a successful change, and from here on result is that
    // of the request.
    if (result == ContRes_Success && rewriteCatalogue)
        result = requestOverWriteConfig(type, true);
    return result;
}

unsigned int Work::renameContent(_ContType type, std::uint32_t number, const char* name,
                                 bool rewriteCatalogue)
{
    // isPresetType does not cover voices, so preset voices get past this test and are stopped by
    // the lookup below.
    if (isPresetType(type) || name == nullptr)
        return ContRes_DoNothing;
    unsigned int resolved = number;
    // Without a table argument preset and click voices come back void, so only user content goes
    // on to the server.
    const std::uint16_t id = getContentId(type, resolved, nullptr);
    if (id != ModelPartId_Void)
    {
        EvtSrv::MemoryHolder holder(work_content::RequestHolderSize);
        holder.writeU32(type);
        // The server is given the resolved content number; the id only shows that the content
        // exists.
        holder.writeU32(resolved);
        holder.writeText(name);
        holder.writeU8(rewriteCatalogue ? 1 : 0);
        return sendSyncForResult(EvtTyp_RenameContent, holder);
    }
    if (type == ContType_Waveform && number == ContentNumber_DummyWaveform && model != nullptr &&
        model->userWaveforms.getElementCount() > 0)
    {
        // The leaf keeps 31 characters; the server gets the whole name.
        (void)model->userWaveforms[0].contentName.setText(name, false);
        // The new label leaves this process before the request goes out.
        flushModel();
        EvtSrv::MemoryHolder holder(work_content::RequestHolderSize);
        holder.writeU32(ContType_Waveform);
        // Slot 0 is sent in place of the dummy number, matching the leaf changed above.
        holder.writeU32(0);
        holder.writeText(name);
        holder.writeU8(rewriteCatalogue ? 1 : 0);
        return sendSync(EvtTyp_RenameContent, holder);
    }
    return ContRes_DoNothing;
}

// ---------------------------------------------------------------------------------------------
// Favourites and catalogues

unsigned int Work::setPresetVoiceFavorite(std::uint16_t id, _ContFavoriteFlag flag, bool write)
{
    if (model == nullptr)
        return ContRes_ModelError;
    PresetContentsTable& presets = model->presetVoices;
    // The id is a slot in the preset table with the flag bit already removed.
    if (id >= presets.getElementSum())
        return ContRes_DoNothing;
    // set writes the whole element, so the present one is read first and just its flag is changed.
    _PresetContentInfo element = readPreset(presets, id);
    element.favoriteFlag = flag;
    presets.currentElement = id;
    (void)presets.set(element, id, false);
    // Without write the flag changes in the table only: no flush and no request. Callers changing
    // several favourites can pass true on the last one.
    if (!write)
        return ContRes_Success;
    (void)overwriteFavoriteEditFlag(ContType_Voice);
    // Comes after the edit flag and the new favourite, so that both have left before the server is
    // asked to write the file.
    flushModel();
    EvtSrv::MemoryHolder holder(work_content::RequestHolderSize);
    return sendAsync(EvtTyp_OverwriteFavoriteFile, holder);
}

unsigned int Work::setContentFavoriteFlag(_ContType type, std::uint32_t number, _ContFavoriteFlag flag,
                                          bool write)
{
    // The table argument is needed even though most types never set it: without it a preset voice
    // would come back void and could not be a favourite.
    PresetContentsTable* table = nullptr;
    unsigned int resolved = number;
    const std::uint16_t id = getContentId(type, resolved, &table);
    if (id == ModelPartId_Void)
        return ContRes_DoNothing;
    if (table != nullptr)
    {
        // A click voice resolves to its own table, but only preset voices keep favourites.
        if (type != ContType_Voice || (model != nullptr && table != &model->presetVoices))
            return ContRes_DoNothing;
        return setPresetVoiceFavorite(id, flag, write);
    }
    unsigned int result = Interface::setContentFavoriteFlag(type, id, flag);
    // Favourite changes ask for the rewrite with notify off, while name changes ask for it with
    // notify on.
    if (result == ContRes_Success && write)
        result = requestOverWriteConfig(type, false);
    return result;
}

unsigned int Work::setContentFavoriteFlag(_ContType type, std::uint32_t number, bool write)
{
    return setContentFavoriteFlag(type, number, ContFavoriteFlag_On, write);
}

unsigned int Work::clearContentFavoriteFlag(_ContType type, std::uint32_t number, bool write)
{
    return setContentFavoriteFlag(type, number, ContFavoriteFlag_Off, write);
}

unsigned int Work::requestOverWriteConfig(_ContType type, bool notify)
{
    // The server reads the model when it writes the catalogue: every change must be there first.
    flushModel();
    EvtSrv::MemoryHolder holder(work_content::RequestHolderSize);
    holder.writeU32(type);
    holder.writeU8(notify ? 1 : 0);
    return sendAsync(EvtTyp_OverwriteConfig, holder);
}

unsigned int Work::requestOverWriteConfig(_ContType type)
{
    // This short form turns notify on.
    return requestOverWriteConfig(type, true);
}

unsigned int Work::setCurrentMultiNumber(_ContType type, std::uint32_t number)
{
    PresetContentsTable* table = nullptr;
    unsigned int resolved = number;
    // Passing a table lets preset types resolve too; without it most of them would be refused. The
    // table itself is not used, and the server gets the resolved number.
    if (getContentId(type, resolved, &table) == ModelPartId_Void)
        return ContRes_DoNothing;
    EvtSrv::MemoryHolder holder(work_content::RequestHolderSize);
    holder.writeU32(type);
    holder.writeU32(resolved);
    return sendSyncForResult(EvtTyp_SetCurrentMultiNumber, holder);
}

// ---------------------------------------------------------------------------------------------
// Categories and related files

unsigned int Work::addCategoryString(std::string& name, std::uint32_t main1, std::uint32_t sub1,
                                     std::uint32_t main2, std::uint32_t sub2)
{
    // Text up to the last colon is dropped, so codes from an earlier call do not pile up. A name
    // that itself contains a colon loses the part before it.
    const std::size_t colon = name.rfind(':');
    const std::string rest = colon == std::string::npos ? name : name.substr(colon + 1);
    // A code is the main category times 16 plus the sub category, where 0xFFFFFFFF as sub counts
    // as 0. Main 2 with sub 3 turns "5:Piano" into "35:Piano"; adding main 1 without a sub gives
    // "35:16:Piano".
    auto code = [](std::uint32_t main, std::uint32_t sub)
    { return std::to_string(main * 16u + (sub == 0xFFFFFFFF ? 0u : sub)) + ":"; };
    std::string result = code(main1, sub1);
    // The second category is optional, and 0xFFFFFFFF as its main value leaves it out.
    if (main2 != 0xFFFFFFFF)
        result += code(main2, sub2);
    name = result + rest;
    return ContRes_Success;
}

unsigned int Work::getRelatedFileNames(_ContType type, std::vector<std::uint32_t>& numbers,
                                       std::vector<std::string>& names)
{
    for (std::uint32_t& number : numbers)
    {
        // Void numbers and preset types need no file name and are passed over without an error.
        if (number == ContentNumber_Void || isPresetType(type))
            continue;
        unsigned int resolved = number;
        const std::uint16_t id = getContentId(type, resolved, nullptr);
        // For voices the caller's list is updated to the normalised number, even if the voice is
        // then skipped because it has no user id.
        if (type == ContType_Voice)
            number = resolved;
        // Skipped entries add no name, so names can be shorter than numbers and the two cannot be
        // matched by position.
        if (id == ModelPartId_Void)
            continue;
        std::string name;
        const unsigned int result = getFilename(type, id, name);
        // The first failure ends the loop; names found so far stay in the list.
        if (result != ContRes_Success)
            return result;
        names.push_back(std::move(name));
    }
    return ContRes_Success;
}

unsigned int Work::setRelatedWaveformFiles(std::uint32_t voice, std::vector<std::uint32_t>& waveforms,
                                           bool rewriteCatalogue)
{
    if (voice == ContentNumber_Void)
        return ContRes_DoNothing;
    // Only a user voice can have its related files changed; presets come back void.
    const std::uint16_t id = userVoiceId(voice);
    if (id == ModelPartId_Void)
        return ContRes_DoNothing;
    std::vector<std::string> names;
    unsigned int result = getRelatedFileNames(ContType_Waveform, waveforms, names);
    // If one file name cannot be found the voice keeps its present related files, since the new
    // set is stored only below.
    if (result != ContRes_Success)
        return result;
    result = setRelatedFiles(ContType_Voice, id, names);
    if (result == ContRes_Success && rewriteCatalogue)
        result = requestOverWriteConfig(ContType_Voice, true);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Server and model queries

unsigned int Work::getKeybankList(std::uint32_t waveform, std::vector<_KeybankListElement>& list)
{
    EvtSrv::MemoryHolder holder(work_content::RequestHolderSize);
    holder.writeU32(waveform);
    // The reply arrives in the holder that carried the request, so reading starts after a
    // successful send.
    const unsigned int sent = sendSync(EvtTyp_RequestKeybankList, holder);
    if (sent != ContRes_Success)
        return sent;
    // Cleared only now, so a failed send leaves the caller's list as it was.
    list.clear();
    std::uint32_t result = ContRes_UnknownError;
    std::uint16_t count = 0;
    std::uint16_t pitchTable = 0;
    // The reply starts with the result, the number of keybanks and one more value, which has to be
    // read to reach the keybanks even though it is not used.
    if (!holder.readU32(result) || !holder.readU16(count) || !holder.readU16(pitchTable))
        return ContRes_UnknownError;
    for (std::uint16_t i = 0; i < count; ++i)
    {
        _KeybankListElement element;
        const bool complete = holder.readU8(element.noteLow) && holder.readU8(element.noteHigh) &&
                              holder.readU8(element.velocityLow) && holder.readU8(element.velocityHigh) &&
                              holder.readU8(element.centerNote) && holder.readU8(element.sampleBlockCount) &&
                              holder.readU32(element.sampleRate) && holder.readU32(element.sampleLength) &&
                              holder.readU8(element.flag0) && holder.readU8(element.flag1);
        // A reply cut short keeps the whole keybanks before the cut and says it is not complete.
        if (!complete)
            return ContRes_UnknownError;
        list.push_back(element);
    }
    // The server's own result, which can be an error even though the list was read in full.
    return result;
}

unsigned int Work::getContentsSize(_ContType type, std::uint32_t& used, std::uint32_t& capacity)
{
    EvtSrv::MemoryHolder holder(work_content::RequestHolderSize);
    holder.writeU32(type);
    const unsigned int sent = sendSync(EvtTyp_RequestContentsSize, holder);
    if (sent != ContRes_Success)
        return sent;
    std::uint32_t result = ContRes_UnknownError;
    std::uint32_t inUse = 0;
    std::uint32_t total = 0;
    // The values go into locals first, so a short reply leaves both of the caller's variables
    // unchanged.
    if (!holder.readU32(result) || !holder.readU32(inUse) || !holder.readU32(total))
        return ContRes_UnknownError;
    used = inUse;
    capacity = total;
    return result;
}

std::uint32_t Work::getUnusedWaveformNumber()
{
    if (model == nullptr)
        return 0xFFFFFFFF;
    // The search uses the same start value, 1, as the waveform list in getContentInfoList; slot 0
    // is the one used for the dummy waveform.
    const std::uint16_t id = getUnusedContentId(model->userWaveforms, 1, ModelPartId_Void);
    // A void id is widened to 0xFFFFFFFF, the value also returned without a model, so callers have
    // one failure value to test.
    return id == ModelPartId_Void ? 0xFFFFFFFF : id;
}

unsigned int Work::getVersionStrings(std::string& firmware, std::string& kernel, std::string& contents)
{
    // Stops at the first failure, so the strings after it are not requested and keep their old
    // text.
    unsigned int result = getFirmwareVersion(firmware);
    if (result != ContRes_Success)
        return result;
    result = getKernelVersion(kernel);
    if (result != ContRes_Success)
        return result;
    return getContentsVersion(contents);
}

unsigned int Work::getVersionValue(std::uint8_t& value)
{
    return getIdentifyVersion(value);
}

unsigned int Work::getClavierType(std::uint8_t& value)
{
    // The base class name is needed here: without it the function would call itself without end.
    return Interface::getClavierType(value);
}

} // namespace ContSrv
