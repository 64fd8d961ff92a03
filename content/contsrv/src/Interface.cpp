/*
 * Gives server and clients one set of calls for the content model: finding slots, reading and
 * writing records, numbering voices and measuring files. The server counts the preset catalogues,
 * builds the model and sends the size table to each connecting client, which sizes its own model
 * from it. Most record calls go from a type and slot id through a table lookup to a Content node.
 * Voices need more: their number is not their slot, so a map from number to slot is kept up to
 * date by an updater subscribed to the number leaves, and subscribeVoiceUpdater has to run before
 * that map can follow the model.
 */
#include "contsrv/Interface.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "contsrv/Configuration.h"
#include "contsrv/Constants.h"
#include "contsrv/FileLayer.h"
#include "contsrv/PayloadText.h"
#include "contsrv/Result.h"
#include "contsrv/VoiceNumber.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"

namespace ContSrv
{

using ModelSrv::ModelPartId_Void;
namespace VN = VoiceNumber;

namespace contsrv_interface
{

// Size of the holder that carries the connection reply. It has to take what receiveConnection
// appends: with 20 two-byte counts and the one-byte block flag that is 41 bytes beyond whatever
// else the holder carries.
constexpr std::uint16_t ReplyCapacity = 992;

// Reads a text leaf into a string.
template <unsigned int N> std::string readText(ModelSrv::ModelLeafString<N>& leaf)
{
    // Zeroed so that a read that writes nothing gives an empty string. The string ends at the
    // first zero byte, so the buffer needs no separate length.
    char buffer[N] = {};
    (void)leaf.getText(buffer, false);
    return std::string(buffer);
}

// Grows the content's related files by one leaf holding the name (cut to the leaf), without looking at the
// others; the leaf is handed back.
unsigned int appendRelatedFile(Content& content, const std::string& file,
                               ModelSrv::ModelLeafString<32u>*& leaf)
{
    // Slot ids of children are given out by the list. leaf is meant for use only when
    // ContRes_Success is returned; on the first failure it has not been set at all.
    const unsigned short id = content.relatedFiles.increaseChild();
    if (id == ModelPartId_Void)
        return ContRes_ModelError;
    leaf = static_cast<ModelSrv::ModelLeafString<32u>*>(content.relatedFiles.getChildPart(id));
    if (leaf == nullptr)
        return ContRes_ModelError;
    (void)leaf->setText(file.c_str(), false);
    return ContRes_Success;
}

std::uint32_t readNumber(Content& content)
{
    // Starts as the void number, so a read that delivers nothing makes the slot look empty instead
    // of giving it an arbitrary number.
    std::uint32_t number = ContentNumber_Void;
    (void)content.contentNumber.get(number, false);
    return number;
}

// A value leaf of the model, read or written; ContRes_ModelError without a model.
template <typename Leaf, typename Value>
unsigned int readLeaf(ContentsServiceModel* model, Leaf ContentsServiceModel::*leaf, Value& value)
{
    // The leaf is passed as a pointer to member and not as a reference, because forming a
    // reference would need a model before this test could run.
    if (model == nullptr)
        return ContRes_ModelError;
    (void)(model->*leaf).get(value, false);
    return ContRes_Success;
}

template <typename Leaf, typename Value>
unsigned int writeLeaf(ContentsServiceModel* model, Leaf ContentsServiceModel::*leaf, Value value,
                       bool notify)
{
    // Same order as in readLeaf: the model is tested before the member pointer is applied. notify
    // is handed on to the leaf, and the callers here differ in it: setMessageId passes true, the
    // version and clavier type setters pass false.
    if (model == nullptr)
        return ContRes_ModelError;
    (void)(model->*leaf).set(value, notify);
    return ContRes_Success;
}

} // namespace contsrv_interface
using contsrv_interface::appendRelatedFile;
using contsrv_interface::readLeaf;
using contsrv_interface::readNumber;
using contsrv_interface::readText;
using contsrv_interface::ReplyCapacity;
using contsrv_interface::writeLeaf;

// ---------------------------------------------------------------------------------------------
// Voice updater

Interface::VoiceContentNumberUpdater::~VoiceContentNumberUpdater() = default;

// Turns a change of a voice's number leaf into a change of the owner's map. A number arriving adds
// an entry, the void number removes the one that leads to this slot.
void Interface::VoiceContentNumberUpdater::update(ModelSrv::ModelPart* part, const unsigned int& number,
                                                  unsigned short index)
{
    (void)index;
    if (owner == nullptr || part == nullptr || part->getParentNode() == nullptr)
        return;
    // The leaf that changed sits directly under its Content node, and that node's id in the table
    // is the voice's slot.
    const std::uint16_t id = part->getParentNode()->getId();
    if (number == ContentNumber_Void)
        (void)owner->updateVoiceDecrease(id);
    else
        (void)owner->updateVoiceIncrease(id, number);
}

// ---------------------------------------------------------------------------------------------
// Construction

Interface::Interface(EvtSrv::EventPortManager* manager, std::uint16_t userMultiTemplateSum,
                     std::uint16_t userMasterSum, std::uint16_t userPerformanceSum,
                     std::uint16_t normalVoiceSum, std::uint16_t drumVoiceSum, std::uint16_t mixingVoiceSum,
                     std::uint16_t sampleVoiceSum, std::uint16_t userWaveformSum,
                     std::uint16_t userArpeggioSum, std::uint16_t userPatternSum, std::uint16_t userSongSum,
                     std::uint16_t userRemoteSum, const char* presetRoot, bool localServer)
    : EvtSrv::EventPort(manager), voiceContentNumberUpdater(this), isServer(1)
{
    // Must stay in the order of the size fields, since the loop below stores by position: index 3
    // is the normal voices, 4 the drum voices, 5 the mixing voices and 6 the sample voices.
    const std::uint16_t capacities[12] = {userMultiTemplateSum, userMasterSum,   userPerformanceSum,
                                          normalVoiceSum,       drumVoiceSum,    mixingVoiceSum,
                                          sampleVoiceSum,       userWaveformSum, userArpeggioSum,
                                          userPatternSum,       userSongSum,     userRemoteSum};
    for (unsigned int i = 0; i < 12; ++i)
        sizeTable.set(i, capacities[i]);

    // A null root is taken as empty, because building a std::string from a null pointer is not
    // allowed. No separator is added, so any slash needed has to be in the parts themselves.
    const std::string root = std::string(presetRoot ? presetRoot : "") + PresetContentsDirectoryName;
    for (unsigned int i = 0; i < 8; ++i)
    {
        // Starts at 0, so a catalogue that yields no count gives an empty preset table. The names
        // in PresetCatalogueNames must follow the preset size fields, which begin at index 12:
        // catalogue 0 sets the click voices, catalogue 7 the initial multi templates at 19.
        unsigned short count = 0;
        ConfigurationEntrySum sum((root + PresetCatalogueNames[i]).c_str(), count);
        sizeTable.set(12 + i, count);
    }

    (void)makePublic(ContentsServicePortName, nullptr);
    // Has to come after both loops: the model's constructor reads the counts once to size its
    // tables, and a count set later would no longer reach them.
    model = new ContentsServiceModel(manager, sizeTable);
    if (localServer)
        (void)model->startAsLocalServer(ContentsServiceModelName, true);
    else
        (void)model->startAsServer(ContentsServiceModelName, true, nullptr);
}

Interface::Interface(EvtSrv::EventPortManager* manager, const char* clientPortName)
    : EvtSrv::EventPort(manager), voiceContentNumberUpdater(this), isServer(0)
{
    // One holder serves as both the payload sent and the place for the reply. When the connection
    // fails, the object is left without a model and its model calls return ContRes_ModelError.
    EvtSrv::MemoryHolder holder(ReplyCapacity);
    const unsigned int r =
        connect(ContentsServicePortName, clientPortName, &holder, &holder, EvtSrv::ConBehave_Void);
    if (r != EvtSrv::EvtRes_Success)
        return;

    // Filled apart from sizeTable, so a reply that breaks off half way leaves the member as it
    // was. The loop stops at the first count that cannot be read.
    _ContentsSizeTable received;
    bool complete = true;
    for (unsigned int i = 0; i < _ContentsSizeTable::Count && complete; ++i)
    {
        std::uint16_t count = 0;
        complete = holder.readU16(count);
        received.set(i, count);
    }
    std::uint8_t blockCount = 0;
    if (complete)
        complete = holder.readU8(blockCount);
    if (!complete)
    {
        // A reply without the size table cannot size the model; stay without one.
        return;
    }
    sizeTable = received;
    useBlockCount = blockCount != 0 ? 1 : 0;

    // A proxy for this model may already exist under the service's name. It is then used as it is
    // and not started again; a second model is built only if there is none or it has another type.
    ModelSrv::ModelRoot* shared = ModelSrv::ModelRoot::getModelClientProxy(manager, ContentsServiceModelName);
    if (shared != nullptr)
    {
        model = dynamic_cast<ContentsServiceModel*>(shared);
        if (model != nullptr)
            return;
        // The proxy was handed out but is not of the expected type, so it is given back before an
        // own model is made.
        ModelSrv::ModelRoot::releaseModel(shared);
    }
    model = new ContentsServiceModel(manager, sizeTable);
    (void)model->startAsClient(ContentsServiceModelName, ModelSrv::ModelRoot::CachePeriod_Stop,
                               EvtSrv::ConBehave_Void);
}

Interface::~Interface()
{
    // The two roles undo different steps: the server withdraws the port it made public, a client
    // ends the connection it asked for.
    if (isServer != 0)
        (void)makeLocal(nullptr);
    else
        (void)disconnect(ContentsServicePortName, nullptr);
    if (model != nullptr)
    {
        // The updater is a member of this object. It has to be taken off the leaves before the
        // model is released, or a model that lives on elsewhere would keep a pointer to a
        // destroyed updater.
        unsubscribeVoiceUpdater();
        ModelSrv::ModelRoot::releaseModel(model);
        model = nullptr;
    }
}

unsigned int Interface::receiveConnection(const char* clientName, EvtSrv::MemoryHolder* payload,
                                          EvtSrv::MemoryHolder* reply)
{
    const unsigned int result = EvtSrv::EventPort::receiveConnection(clientName, payload, reply);
    setClientPortIndex(getClientPortIndex(clientName), clientName);
    if (reply != nullptr)
    {
        // The client constructor reads exactly this sequence, all counts in index order and then
        // the block flag, so both sides must change together. The base class has handled the
        // connection before anything is appended.
        for (unsigned int i = 0; i < _ContentsSizeTable::Count; ++i)
            reply->writeU16(sizeTable.get(i));
        reply->writeU8(useBlockCount);
    }
    return result;
}

void Interface::setClientPortIndex(unsigned int portIndex, const char* clientName)
{
    (void)portIndex;
    (void)clientName;
}

void Interface::subscribeVoiceUpdater()
{
    // The flag makes a second call harmless: without it the same updater would be subscribed to
    // each number leaf again.
    if (model == nullptr || voiceUpdaterSubscribed)
        return;
    voiceUpdaterSubscribed = true;
    UserContentsTable& voices = model->userVoices;
    for (unsigned short i = 0; i < voices.getElementCount(); ++i)
    {
        // Delivered at once, so the map starts with the numbers the slots already hold.
        (void)voices[i].contentNumber.subscribe(&voiceContentNumberUpdater, true,
                                                ModelSrv::ModelPartIndex_All);
    }
}

void Interface::unsubscribeVoiceUpdater()
{
    // Undoes subscribeVoiceUpdater over the same slots and clears the flag, so a later
    // subscription works again. Without a subscription it does nothing.
    if (model == nullptr || !voiceUpdaterSubscribed)
        return;
    voiceUpdaterSubscribed = false;
    UserContentsTable& voices = model->userVoices;
    for (unsigned short i = 0; i < voices.getElementCount(); ++i)
        (void)voices[i].contentNumber.unsubscribe(&voiceContentNumberUpdater, false);
}

// ---------------------------------------------------------------------------------------------
// File naming

unsigned int Interface::createDataFilename(_ContType type, std::uint32_t number, std::string& name)
{
    // ContRes_DoNothing means that no name could be made, as for a type without data files; name
    // then keeps its old text.
    return makeDataFilename(type, number, name) ? ContRes_Success : ContRes_DoNothing;
}

unsigned int Interface::createTemporaryFilename(_ContType type, std::string& name)
{
    return makeTemporaryFilename(type, name) ? ContRes_Success : ContRes_DoNothing;
}

std::int32_t Interface::getContentNumberFromFilename(_ContType type, const char* fileName)
{
    return contentNumberFromFilename(type, fileName);
}

const char* Interface::getDataFileExtension(_ContType type)
{
    return contentTypeExtension(type);
}
const char* Interface::getConfigurationName(_ContType type)
{
    return contentTypeConfiguration(type);
}
const char* Interface::getSubDirectoryName(_ContType type)
{
    return contentTypeSubDirectory(type);
}

const char* Interface::getEmptyContnetName(_ContType type, std::uint16_t id) const
{
    // Drum slots follow the normal ones: with 10 normal and 5 drum voices, ids 10 to 14 are drums.
    // The test is made for any type, but contentTypeEmptyName uses it only for voices.
    const bool drum = id >= sizeTable.normalVoiceSum &&
                      id < static_cast<std::uint32_t>(sizeTable.normalVoiceSum) + sizeTable.drumVoiceSum;
    return contentTypeEmptyName(type, drum);
}

void Interface::encodeStringList(EvtSrv::MemoryHolder& payload, const std::vector<std::string>& list)
{
    ContSrv::encodeStringList(payload, list);
}

void Interface::decodeStringList(EvtSrv::MemoryHolder& payload, std::vector<std::string>& list)
{
    // A damaged list adds nothing; the caller finds no texts.
    (void)ContSrv::decodeStringList(payload, list);
}

// ---------------------------------------------------------------------------------------------
// Content records

Content* Interface::locate(_ContType type, std::uint16_t id)
{
    // Common entry of the record calls. nullptr stands for a missing model, a type without a user
    // table or waveform slot 0, which these calls treat as out of reach; callers turn it into
    // ContRes_ModelError or an answer of their own.
    if (model == nullptr)
        return nullptr;
    UserContentsTable* table = model->getUserTable(type);
    if (table == nullptr)
        return nullptr;
    if (type == ContType_Waveform && id == 0)
        return nullptr;
    return table->getElement(id);
}

bool Interface::keepsSlot(_ContType type, std::uint16_t id) const
{
    // True for slots whose number belongs to the slot itself: all performances, and the normal and
    // drum voices. Writing or removing a content leaves their number alone, and only they carry a
    // favourite flag. With 10 normal and 5 drum voices, voice ids 0 to 14 are kept and 15 is not.
    if (type == ContType_Performance)
        return true;
    return type == ContType_Voice &&
           id < static_cast<std::uint32_t>(sizeTable.normalVoiceSum) + sizeTable.drumVoiceSum;
}

std::uint16_t Interface::getContentId(_ContType type, std::uint32_t number)
{
    if (model == nullptr || type < 1 || type > 20)
        return ModelPartId_Void;
    // For types other than voices the number is the slot. With 128 elements, 127 gives 127 and 128
    // gives ModelPartId_Void.
    auto below = [&](UserContentsTable& table)
    { return number < table.getElementCount() ? static_cast<std::uint16_t>(number) : ModelPartId_Void; };
    switch (type)
    {
    case ContType_Voice:
    {
        // Voice numbers are spread over ranges, so the slot comes from the map and not from the
        // number. The answer is only as current as the updater's subscription.
        const auto it = voiceMap.find(number);
        return it == voiceMap.end() ? ModelPartId_Void : it->second;
    }
    case ContType_System:
    case ContType_Favorite:
    case ContType_SongChain:
    case ContType_SeqChain:
        // These types have one file each with a fixed name, so the number plays no part and the id
        // is 0.
        return 0;
    case ContType_Pattern:
    case ContType_PatternChain:
    case ContType_PatternMulti:
        // The chain and multi files belong to a pattern and carry its number, so they lead to the
        // pattern's slot. Song multi files are treated in the same way below.
        return below(model->userPatterns);
    case ContType_Song:
    case ContType_SongMulti:
        return below(model->userSongs);
    case ContType_Waveform:
        return number == ContentNumber_DummyWaveform ? ModelPartId_Void : below(model->userWaveforms);
    case ContType_MultiTemplate:
    case ContType_Master:
    case ContType_Performance:
    case ContType_Arpeggio:
    case ContType_Remote:
        return below(*model->getUserTable(type));
    default:
        return ModelPartId_Void;
    }
}

unsigned int Interface::getContentInformation(_ContType type, std::uint16_t id, _ContentInfo& info)
{
    Content* content = locate(type, id);
    if (content == nullptr)
        return ContRes_ModelError;
    // Read first because it decides whether the slot is in use. On ContRes_EmptyContent info
    // already holds the void number, while its other fields are as the caller left them.
    info.contentNumber = readNumber(*content);
    if (info.contentNumber == ContentNumber_Void)
        return ContRes_EmptyContent;
    info.contentName = readText(content->contentName);
    info.fileName = readText(content->fileName);
    unsigned char flag = 0;
    (void)content->favoriteFlag.get(flag, false);
    info.favoriteFlag = static_cast<_ContFavoriteFlag>(flag);
    getRelatedFiles(*content, info.relatedFiles);
    return ContRes_Success;
}

unsigned int Interface::getContentName(_ContType type, std::uint16_t id, std::string& name)
{
    Content* content = locate(type, id);
    if (content == nullptr)
        return ContRes_ModelError;
    if (readNumber(*content) == ContentNumber_Void)
        return ContRes_EmptyContent;
    name = readText(content->contentName);
    return ContRes_Success;
}

unsigned int Interface::getFilename(_ContType type, std::uint16_t id, std::string& path)
{
    Content* content = locate(type, id);
    if (content == nullptr)
        return ContRes_ModelError;
    if (readNumber(*content) == ContentNumber_Void)
        return ContRes_EmptyContent;
    // Appended, not assigned: the caller may pass the directory in path. With "song/" and a stored
    // name of "001-Song.sng" the result is "song/001-Song.sng".
    path += readText(content->fileName);
    return ContRes_Success;
}

unsigned int Interface::getContentNumber(_ContType type, std::uint16_t id, std::uint32_t& number)
{
    Content* content = locate(type, id);
    if (content == nullptr)
        return ContRes_ModelError;
    // Written even when the slot is empty, in which case the caller gets the void number together
    // with ContRes_EmptyContent.
    number = readNumber(*content);
    return number == ContentNumber_Void ? ContRes_EmptyContent : ContRes_Success;
}

unsigned int Interface::setContentName(_ContType type, std::uint16_t id, const char* name)
{
    Content* content = locate(type, id);
    if (content == nullptr)
        return ContRes_ModelError;
    if (readNumber(*content) == ContentNumber_Void)
        return ContRes_EmptyContent;
    (void)content->contentName.setText(name, false);
    return ContRes_Success;
}

unsigned int Interface::setContentFavoriteFlag(_ContType type, std::uint16_t id, _ContFavoriteFlag flag)
{
    Content* content = locate(type, id);
    if (content == nullptr)
        return ContRes_ModelError;
    if (readNumber(*content) == ContentNumber_Void)
        return ContRes_EmptyContent;
    // Other slots have no favourite flag to set, so they are refused without touching the leaf.
    // What passes is a performance or a normal or drum voice, which is why the next choice needs
    // only two cases: edit flag 0 for voices, 1 for performances.
    if (!keepsSlot(type, id))
        return ContRes_DoNothing;
    (void)content->favoriteFlag.set(static_cast<unsigned char>(flag), false);
    (void)model->favoriteEditFlag.set(1, type == ContType_Voice ? 0 : 1, true);
    return ContRes_Success;
}

unsigned int Interface::overwriteFavoriteEditFlag(_ContType type)
{
    if (model == nullptr)
        return ContRes_ModelError;
    // Marks the favourites of the given type as edited, at index 1 for performances and 0 for
    // voices. Other types change nothing and still return success, so callers can use this after
    // any write.
    if (type == ContType_Performance)
        (void)model->favoriteEditFlag.set(1, 1, true);
    else if (type == ContType_Voice)
        (void)model->favoriteEditFlag.set(1, 0, true);
    return ContRes_Success;
}

unsigned int Interface::clearFavoriteEditFlag()
{
    if (model == nullptr)
        return ContRes_ModelError;
    (void)model->favoriteEditFlag.set(0, 0, false);
    (void)model->favoriteEditFlag.set(0, 1, false);
    return ContRes_Success;
}

unsigned int Interface::setRelatedFiles(_ContType type, std::uint16_t id,
                                        const std::vector<std::string>& files)
{
    Content* content = locate(type, id);
    if (content == nullptr)
        return ContRes_ModelError;
    // A voice slot is let through even without a number; other types must hold a content before
    // files can be attached to it.
    if (type != ContType_Voice && readNumber(*content) == ContentNumber_Void)
        return ContRes_EmptyContent;
    return setRelatedFiles(*content, files);
}

unsigned int Interface::setRelatedFiles(Content& content, const std::vector<std::string>& files)
{
    // More names than the list can number are refused before any is written.
    if (files.size() >= ModelPartId_Void)
        return ContRes_InvalidParameter;
    // The ids are taken once, before any leaf is added. They tell the leaves that existed from the
    // new ones, so the clean-up at the end cannot remove a name just written.
    std::vector<unsigned short> ids;
    (void)content.relatedFiles.getChildIds(ids);
    std::size_t used = 0;
    unsigned int result = ContRes_Success;
    // The names the leaves hold, once every existing leaf was overwritten: a name added after them is looked
    // up here, not by reading every leaf again.
    std::unordered_set<std::string> present;
    for (const std::string& file : files)
    {
        // Existing leaves are reused in id order, and no duplicates are looked for while they
        // last. With leaves a, b and c and the new names x and y, the first two become x and y and
        // the third is removed below.
        if (used < ids.size())
        {
            auto* leaf =
                static_cast<ModelSrv::ModelLeafString<32u>*>(content.relatedFiles.getChildPart(ids[used]));
            ++used;
            if (leaf != nullptr)
            {
                (void)leaf->setText(file.c_str(), false);
                // Keeps the text as the leaf returns it, which may be shorter than the name that
                // was passed.
                present.insert(readText(*leaf));
            }
            continue;
        }
        // Once the old leaves are used up, a name already there is skipped. With one old leaf and
        // the names x, y, y, x overwrites it, the first y is added and the second is left out.
        if (present.count(file) != 0)
            continue;
        ModelSrv::ModelLeafString<32u>* leaf = nullptr;
        result = appendRelatedFile(content, file, leaf);
        // Stops at the first name that cannot be added. The names written before it stay, and the
        // error is returned to the caller.
        if (result != ContRes_Success)
            break;
        present.insert(readText(*leaf));
    }
    // Removes leaves left over when the new list is shorter than the old one. After a failed
    // append nothing is removed here, because appending starts only when used has reached the end
    // of ids.
    for (std::size_t i = used; i < ids.size(); ++i)
        (void)content.relatedFiles.decreaseChild(ids[i]);
    return result;
}

unsigned int Interface::addRelatedFile(Content& content, const std::string& file)
{
    // The file is added only if no leaf holds the same name, so calling this twice with one name
    // leaves one entry.
    std::vector<std::string> present;
    getRelatedFiles(content, present);
    for (const std::string& name : present)
    {
        if (name == file)
            return ContRes_Success;
    }
    ModelSrv::ModelLeafString<32u>* leaf = nullptr;
    return appendRelatedFile(content, file, leaf);
}

void Interface::getRelatedFiles(Content& content, std::vector<std::string>& files)
{
    // Replaces the caller's list instead of adding to it. The order is that of the child ids,
    // which holdsContent relies on when it compares lists.
    files.clear();
    std::vector<unsigned short> ids;
    (void)content.relatedFiles.getChildIds(ids);
    for (unsigned short id : ids)
    {
        auto* leaf = static_cast<ModelSrv::ModelLeafString<32u>*>(content.relatedFiles.getChildPart(id));
        if (leaf != nullptr)
            files.push_back(readText(*leaf));
    }
}

unsigned int Interface::setContentInformation(_ContType type, Content& content, _ContentInfo& info,
                                              std::uint16_t id)
{
    // The made-up name is stored in info, so the caller sees it afterwards. For a type without
    // data files the name stays empty.
    if (info.fileName.empty())
        (void)createDataFilename(type, info.contentNumber, info.fileName);
    (void)content.contentName.setText(info.contentName.c_str(), false);
    (void)content.fileName.setText(info.fileName.c_str(), false);
    // A kept slot gets the favourite flag and never the number, as the number is fixed to the
    // slot. Any other slot gets the number instead, written with true after name and file name are
    // in place, so that those watching the leaf, such as the voice updater, hear of it.
    if (keepsSlot(type, id))
        (void)content.favoriteFlag.set(static_cast<unsigned char>(info.favoriteFlag), false);
    else
        (void)content.contentNumber.set(info.contentNumber, true);
    const unsigned int result = setRelatedFiles(content, info.relatedFiles);
    if (result != ContRes_Success)
        return result;
    return overwriteFavoriteEditFlag(type);
}

std::uint16_t Interface::addContentInformation(_ContType type, _ContentInfo& info, unsigned int& result)
{
    if (model == nullptr)
    {
        result = ContRes_ModelError;
        return ModelPartId_Void;
    }
    // The result stays ContRes_DoNothing until a slot is actually written, so each early return
    // below reports that nothing was stored.
    result = ContRes_DoNothing;
    UserContentsTable* table = model->getUserTable(type);
    if (table == nullptr)
        return ModelPartId_Void;

    std::uint16_t id = ModelPartId_Void;
    if (type == ContType_Voice)
    {
        // A voice must bring its number, since the number decides in which range of slots it may
        // be placed.
        if (info.contentNumber == ContentNumber_Unused)
            return ModelPartId_Void;
        const auto it = voiceMap.find(info.contentNumber);
        // A number already mapped overwrites its own slot; only a new number looks for a free one.
        // Searching first would store the same voice twice.
        id = it != voiceMap.end() ? it->second : getVoiceUnusedContentId(*table, info.contentNumber);
        if (id == ModelPartId_Void)
            return ModelPartId_Void;
    }
    else
    {
        if (type == ContType_Waveform && info.contentNumber == ContentNumber_DummyWaveform)
            return ModelPartId_Void;
        id = static_cast<std::uint16_t>(info.contentNumber);
        if (info.contentNumber == ContentNumber_Unused)
        {
            // A content without a number gets the first empty slot, and the slot becomes its
            // number, written back to info for the caller. Waveforms start at 1 because slot 0 is
            // not given out. If the table is full, info ends up with 0xFFFF.
            id = getUnusedContentId(*table, type == ContType_Waveform ? 1 : 0, ModelPartId_Void);
            info.contentNumber = id == ModelPartId_Void ? 0xFFFFu : id;
        }
    }
    // The bound is checked here once for voices and other types alike, before the table is
    // indexed.
    if (id < table->getElementCount())
        result = setContentInformation(type, (*table)[id], info, id);
    return result == ContRes_Success ? id : ModelPartId_Void;
}

bool Interface::findsContentPlace(_ContType type, std::uint32_t number)
{
    // The same choice of a slot as addContentInformation, without taking it.
    UserContentsTable* table = model == nullptr ? nullptr : model->getUserTable(type);
    if (table == nullptr || (number == ContentNumber_Unused && type == ContType_Voice))
        return false;
    // A voice has a place if its number is mapped already or its range still has a free slot.
    // Nothing is reserved: two new numbers asked for one after the other may both be promised the
    // same slot, which is why firstVoiceWithoutPlace handles whole lists.
    if (type == ContType_Voice)
        return voiceMap.count(number) != 0 || getVoiceUnusedContentId(*table, number) != ModelPartId_Void;
    if (type == ContType_Waveform && number == ContentNumber_DummyWaveform)
        return false;
    const std::uint16_t id =
        number == ContentNumber_Unused
            ? getUnusedContentId(*table, type == ContType_Waveform ? 1 : 0, ModelPartId_Void)
            : static_cast<std::uint16_t>(number);
    return id != ModelPartId_Void && id < table->getElementCount();
}

// Plays through adding the numbers in order without changing the model. It returns the index of
// the first one that gets no slot, or numbers.size() if all fit. Without a voice table the answer
// is 0.
std::size_t Interface::firstVoiceWithoutPlace(const std::vector<std::uint32_t>& numbers, bool replacingAll)
{
    UserContentsTable* table = model == nullptr ? nullptr : model->getUserTable(ContType_Voice);
    if (table == nullptr)
        return 0;
    // The slots as addContentInformation would find them: a number mapped keeps its slot; any other takes
    // the first slot of its range that no number maps to and that holds no voice. A removal empties every
    // slot but the normal and drum ones, and forgets their numbers.
    std::map<std::uint32_t, std::uint16_t> mapped;
    std::set<std::uint16_t> taken;
    for (const auto& [number, id] : voiceMap)
        if (!replacingAll || keepsSlot(ContType_Voice, id))
        {
            mapped.emplace(number, id);
            taken.insert(id);
        }
    const auto holdsVoice = [&](std::uint16_t id)
    {
        return (!replacingAll || keepsSlot(ContType_Voice, id)) &&
               readNumber((*table)[id]) != ContentNumber_Void;
    };
    for (std::size_t index = 0; index < numbers.size(); ++index)
    {
        const std::uint32_t number = numbers[index];
        if (number == ContentNumber_Unused)
            return index;
        // A number that is mapped, be it from the model or from earlier in this list, overwrites
        // its own slot and uses up no other.
        if (mapped.count(number) != 0)
            continue;
        // The range is inclusive. If slots 20 and 21 belong to it and 20 is taken, the first of
        // two new numbers gets 21, the second finds nothing and its index is returned.
        const std::uint32_t last = getUserVoiceIdMax(number);
        std::uint16_t found = ModelPartId_Void;
        for (std::uint32_t id = getUserVoiceIdMin(number); id <= last && id < table->getElementCount(); ++id)
        {
            const auto slot = static_cast<std::uint16_t>(id);
            if (taken.count(slot) == 0 && !holdsVoice(slot))
            {
                found = slot;
                break;
            }
        }
        if (found == ModelPartId_Void)
            return index;
        // Remembered for the numbers that follow, so none of them is given the same slot and a
        // repeat of this number finds it again.
        mapped.emplace(number, found);
        taken.insert(found);
    }
    return numbers.size();
}

std::vector<std::uint16_t> Interface::planContents(_ContType type, const std::vector<_ContentInfo>& records)
{
    // One entry per record, in the same order; ModelPartId_Void marks a record that gets no slot.
    // The model is only read.
    std::vector<std::uint16_t> slots(records.size(), ModelPartId_Void);
    UserContentsTable* table = model == nullptr ? nullptr : model->getUserTable(type);
    if (table == nullptr)
        return slots;
    const std::uint32_t count = table->getElementCount();
    if (type != ContType_Voice)
    {
        // A content's slot is its number; one without a number takes the first slot no record names.
        std::set<std::uint32_t> named;
        // All numbers are collected before any slot is given out, so a record without a number
        // cannot take a slot that a later record names.
        for (const _ContentInfo& record : records)
            named.insert(record.contentNumber);
        std::uint32_t free = type == ContType_Waveform ? 1 : 0;
        for (std::size_t i = 0; i < records.size(); ++i)
        {
            const std::uint32_t number = records[i].contentNumber;
            if (number == ContentNumber_Unused)
            {
                // free only moves forward, since slots behind it are known to be named. With 4
                // slots and the records unnumbered, 0, unnumbered, 2, the result is 1, 0, 3, 2.
                while (free < count && named.count(free) != 0)
                    ++free;
                if (free < count)
                {
                    // Marks the slot as named, so the next record without a number moves on to
                    // another one.
                    named.insert(free);
                    slots[i] = static_cast<std::uint16_t>(free);
                }
            }
            else if (number < count && !(type == ContType_Waveform && number == ContentNumber_DummyWaveform))
            {
                slots[i] = static_cast<std::uint16_t>(number);
            }
        }
        return slots;
    }
    // Normal and drum slots keep their numbers, and a listed number keeps the slot that holds it; a number
    // the table does not hold takes the first slot of its range that holds nothing it keeps.
    std::set<std::uint32_t> listed;
    for (const _ContentInfo& record : records)
        listed.insert(record.contentNumber);
    std::map<std::uint32_t, std::uint16_t> mapped;
    std::set<std::uint16_t> taken;
    for (const auto& [number, id] : voiceMap)
        if (keepsSlot(ContType_Voice, id) || listed.count(number) != 0)
        {
            mapped.emplace(number, id);
            taken.insert(id);
        }
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        const std::uint32_t number = records[i].contentNumber;
        // A voice without a number has no range to search, so its entry stays ModelPartId_Void.
        if (number == ContentNumber_Unused)
            continue;
        if (const auto it = mapped.find(number); it != mapped.end())
        {
            slots[i] = it->second;
            continue;
        }
        const std::uint32_t last = getUserVoiceIdMax(number);
        for (std::uint32_t id = getUserVoiceIdMin(number); id <= last && id < count; ++id)
        {
            const auto slot = static_cast<std::uint16_t>(id);
            // Unlike firstVoiceWithoutPlace, this does not look at what the slot holds now: a
            // voice whose number is not listed may be replaced. Normal and drum slots are passed
            // over, as they belong to their own numbers.
            if (taken.count(slot) == 0 && !keepsSlot(ContType_Voice, slot))
            {
                mapped.emplace(number, slot);
                taken.insert(slot);
                slots[i] = slot;
                break;
            }
        }
    }
    return slots;
}

// Tells whether writing info into the slot would change nothing that setContentInformation writes
// there. The comparison follows that method: the same made-up file name, and either the favourite
// flag or the number, depending on keepsSlot.
bool Interface::holdsContent(_ContType type, std::uint16_t id, const _ContentInfo& info)
{
    Content* content = locate(type, id);
    if (content == nullptr)
        return false;
    // Each text as its leaf keeps it: cut to the leaf's size less one.
    const auto same = [](const std::string& held, const std::string& wanted)
    { return held == wanted.substr(0, std::min<std::size_t>(wanted.size(), 31)); };
    // Works on a copy, so the caller's record does not get the generated name.
    std::string fileName = info.fileName;
    if (fileName.empty())
        (void)createDataFilename(type, info.contentNumber, fileName);
    if (!same(readText(content->contentName), info.contentName) ||
        !same(readText(content->fileName), fileName))
        return false;
    if (keepsSlot(type, id))
    {
        unsigned char flag = 0;
        (void)content->favoriteFlag.get(flag, false);
        if (flag != static_cast<unsigned char>(info.favoriteFlag))
            return false;
    }
    else if (readNumber(*content) != info.contentNumber)
    {
        return false;
    }
    std::vector<std::string> related;
    getRelatedFiles(*content, related);
    // The lists must agree in length and in order; the same names in another order count as a
    // difference.
    if (related.size() != info.relatedFiles.size())
        return false;
    for (std::size_t i = 0; i < related.size(); ++i)
        if (!same(related[i], info.relatedFiles[i]))
            return false;
    return true;
}

// Tests for the state that removeContentFromModel leaves behind: the empty name, no related files
// and, for slots that do not keep their number, no number and no file name. The favourite flag is
// not looked at. A slot that cannot be located counts as empty.
bool Interface::holdsNoContent(_ContType type, std::uint16_t id)
{
    Content* content = locate(type, id);
    if (content == nullptr)
        return true;
    if (readText(content->contentName) != getEmptyContnetName(type, id) ||
        content->relatedFiles.getChildren().size() != 0)
        return false;
    return keepsSlot(type, id) ||
           (readNumber(*content) == ContentNumber_Void && readText(content->fileName).empty());
}

std::uint16_t Interface::getUnusedContentId(UserContentsTable& table, std::uint16_t first, std::uint16_t last)
{
    // last is inclusive, and ModelPartId_Void stands for the end of the table. The search uses
    // 32-bit values, so adding 1 to the highest 16-bit id does not wrap to 0.
    const std::uint32_t end = last == ModelPartId_Void ? table.getElementCount() : last + 1u;
    for (std::uint32_t id = first; id < end && id < table.getElementCount(); ++id)
    {
        if (readNumber(table[static_cast<unsigned short>(id)]) == ContentNumber_Void)
            return static_cast<std::uint16_t>(id);
    }
    return ModelPartId_Void;
}

unsigned int Interface::addSongPatternInformation(const _ContentInfo& info)
{
    (void)info;
    return 0;
}

unsigned int Interface::removeContent(_ContType type, std::uint16_t id, bool clearFavorite)
{
    if (model == nullptr)
        return ContRes_ModelError;
    UserContentsTable* table = model->getUserTable(type);
    // Waveform slot 0 cannot be removed on its own. An id of ModelPartId_Void is let through and
    // means the whole table.
    if (table == nullptr || (type == ContType_Waveform && id == 0))
        return ContRes_DoNothing;
    return removeContentFromModel(type, id, *table, clearFavorite);
}

unsigned int Interface::removeContentFromModel(_ContType type, std::uint16_t id, UserContentsTable& table,
                                               bool clearFavorite)
{
    // A single id becomes the half-open range from id to id + 1, so one loop serves both one slot
    // and the whole table.
    std::uint32_t first = id;
    std::uint32_t end = static_cast<std::uint32_t>(id) + 1;
    if (id == ModelPartId_Void)
    {
        first = 0;
        end = table.getElementCount();
    }
    else if (id >= table.getElementCount())
    {
        return ContRes_DoNothing;
    }
    for (std::uint32_t slot = first; slot < end; ++slot)
    {
        const auto slotId = static_cast<std::uint16_t>(slot);
        Content& content = table[slotId];
        (void)content.contentName.setText(getEmptyContnetName(type, slotId), false);
        if (keepsSlot(type, slotId))
        {
            // Kept slots lose their name and related files but hold on to number and file name;
            // the favourite flag goes only when the caller asks for it.
            if (clearFavorite)
                (void)content.favoriteFlag.set(0, false);
        }
        else
        {
            (void)content.fileName.setText("", false);
            (void)content.contentNumber.set(ContentNumber_Void, false);
        }
        // The ids are copied out first, because the list of children shrinks while they are being
        // removed.
        std::vector<unsigned short> ids;
        (void)content.relatedFiles.getChildIds(ids);
        for (unsigned short childId : ids)
            (void)content.relatedFiles.decreaseChild(childId);
    }
    return overwriteFavoriteEditFlag(type);
}

unsigned int Interface::getContentInfoList(UserContentsTable& table, std::vector<_ContentInfo>& list,
                                           bool withEmpty, std::uint16_t first, std::uint16_t last)
{
    // first and last are both included, and ModelPartId_Void as last means up to the end of the
    // table. Records are added to what list already holds, so a caller can join several ranges.
    const std::uint32_t end = last == ModelPartId_Void ? table.getElementCount() : last + 1u;
    for (std::uint32_t slot = first; slot < end && slot < table.getElementCount(); ++slot)
    {
        Content& content = table[static_cast<unsigned short>(slot)];
        _ContentInfo info;
        info.contentNumber = readNumber(content);
        // Without withEmpty, slots with the void number are skipped, so a record's position in
        // list no longer tells its slot. The number inside the record has to be used instead.
        if (!withEmpty && info.contentNumber == ContentNumber_Void)
            continue;
        info.contentName = readText(content.contentName);
        info.fileName = readText(content.fileName);
        unsigned char flag = 0;
        (void)content.favoriteFlag.get(flag, false);
        info.favoriteFlag = static_cast<_ContFavoriteFlag>(flag);
        getRelatedFiles(content, info.relatedFiles);
        list.push_back(std::move(info));
    }
    return ContRes_Success;
}

// ---------------------------------------------------------------------------------------------
// Model leaves

#define CONTSRV_TEXT_LEAF(getName, setName, leafMember)                                                      \
    unsigned int Interface::getName(std::string& text)                                                       \
    {                                                                                                        \
        if (model == nullptr)                                                                                \
            return ContRes_ModelError;                                                                       \
        text = readText(model->leafMember);                                                                  \
        return ContRes_Success;                                                                              \
    }                                                                                                        \
    unsigned int Interface::setName(const char* text)                                                        \
    {                                                                                                        \
        if (model == nullptr)                                                                                \
            return ContRes_ModelError;                                                                       \
        (void)model->leafMember.setText(text, false);                                                        \
        return ContRes_Success;                                                                              \
    }

// Each use of the macro defines a getter and a setter for one text leaf. Both return
// ContRes_ModelError without a model, and the getter then leaves text as it was.
CONTSRV_TEXT_LEAF(getWorkDirectory, setWorkDirectory, workDirectoryName)
CONTSRV_TEXT_LEAF(getPresetDirectory, setPresetDirectory, presetDirectoryName)
CONTSRV_TEXT_LEAF(getStorageDirectory, setStorageDirectory, storageDirectoryName)
CONTSRV_TEXT_LEAF(getFirmwareVersion, setFirmwareVersion, firmwareVersion)
CONTSRV_TEXT_LEAF(getKernelVersion, setKernelVersion, kernelVersion)
CONTSRV_TEXT_LEAF(getContentsVersion, setContentsVersion, contentsVersion)

#undef CONTSRV_TEXT_LEAF

unsigned int Interface::getIdentifyVersion(std::uint8_t& version)
{
    return readLeaf(model, &ContentsServiceModel::identifyVersion, version);
}

unsigned int Interface::setIdentifyVersion(std::uint8_t version)
{
    return writeLeaf(model, &ContentsServiceModel::identifyVersion, version, false);
}

unsigned int Interface::setMessageId(std::uint16_t id)
{
    return writeLeaf(model, &ContentsServiceModel::messageId, id, true);
}

unsigned int Interface::getClavierType(std::uint8_t& type)
{
    return readLeaf(model, &ContentsServiceModel::clavierType, type);
}

unsigned int Interface::setClavierType(std::uint8_t type)
{
    return writeLeaf(model, &ContentsServiceModel::clavierType, type, false);
}

// ---------------------------------------------------------------------------------------------
// Requests

unsigned int Interface::sendSync(unsigned int type, EvtSrv::MemoryHolder& holder)
{
    // The same holder carries the request out and the reply back, so the request's contents must
    // not be needed after the call.
    const unsigned int result = sendServerPort(type, &holder, &holder, EvtSrv::EvtBehave_Void);
    // Moves the position to just behind the header, so the caller's next read gets the first value
    // of the reply. After a failed request the position is left alone.
    if (result == ContRes_Success)
        (void)holder.seek(EvtSrv::MemoryHolder::HeaderSize, 0);
    return result;
}

unsigned int Interface::sendAsync(unsigned int type, EvtSrv::MemoryHolder& holder)
{
    // No holder is given for a reply, so the result tells only about the sending and not about
    // what the server did with the request.
    return sendServerPort(type, &holder, nullptr, EvtSrv::EvtBehave_Void);
}

std::uint32_t Interface::readWord(EvtSrv::MemoryHolder* payload)
{
    std::uint32_t value = 0;
    // 0 is returned for a missing or too short payload as well, so a caller cannot tell this apart
    // from a word that really is 0.
    if (payload == nullptr || !payload->readU32(value))
        return 0;
    return value;
}

unsigned int Interface::sendSyncForResult(unsigned int type, EvtSrv::MemoryHolder& holder)
{
    // There are two results: a failure to send is returned at once, and only after a successful
    // exchange is the first word of the reply taken as the server's answer. What follows that word
    // can still be read from holder.
    const unsigned int sent = sendSync(type, holder);
    if (sent != ContRes_Success)
        return sent;
    std::uint32_t result = ContRes_UnknownError;
    // A reply without its result word is no answer to trust.
    if (!holder.readU32(result))
        return ContRes_UnknownError;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Voice numbers

unsigned int Interface::updateVoiceIncrease(std::uint16_t id, std::uint32_t number)
{
    // emplace leaves an existing entry alone: if the number is already mapped, its first slot
    // stays and the new id is not recorded.
    voiceMap.emplace(number, id);
    return ContRes_Success;
}

unsigned int Interface::updateVoiceDecrease(std::uint16_t id)
{
    // Only mixing and sample slots can lose their number, and they lie behind the normal and drum
    // ones. With 10 normal, 5 drum, 4 mixing and 3 sample voices, ids 15 to 21 are handled and
    // others return ContRes_DoNothing.
    const std::uint32_t first = static_cast<std::uint32_t>(sizeTable.normalVoiceSum) + sizeTable.drumVoiceSum;
    const std::uint32_t end = first + sizeTable.mixingVoiceSum + sizeTable.sampleVoiceSum;
    if (id < first || id >= end)
        return ContRes_DoNothing;
    // The map leads from number to slot, and the number is already gone when this is called, so
    // the entry has to be searched for by its slot.
    for (auto it = voiceMap.begin(); it != voiceMap.end(); ++it)
    {
        if (it->second == id)
        {
            voiceMap.erase(it);
            return ContRes_Success;
        }
    }
    return ContRes_DoNothing;
}

std::uint16_t Interface::getUserVoiceIdMin(std::uint32_t number) const
{
    return VN::userVoiceIdMin(sizeTable, number);
}

std::uint16_t Interface::getUserVoiceIdMax(std::uint32_t number) const
{
    return VN::userVoiceIdMax(sizeTable, number);
}

std::uint16_t Interface::getVoiceUnusedContentId(UserContentsTable& table, std::uint32_t number)
{
    // The slots in use are collected once, as the map can only be searched quickly by number and
    // the loop below asks by slot.
    std::set<std::uint16_t> mapped;
    for (const auto& entry : voiceMap)
        mapped.insert(entry.second);
    const std::uint32_t first = getUserVoiceIdMin(number);
    const std::uint32_t last = getUserVoiceIdMax(number);
    // The counter is wider than the ids on purpose: with last at 0xFFFF, a 16-bit counter would
    // wrap to 0 and the condition would stay true.
    for (std::uint32_t id = first; id <= last && id < table.getElementCount(); ++id)
    {
        const auto slot = static_cast<std::uint16_t>(id);
        // Both tests are needed for a slot to count as free: no number may lead to it and its own
        // number leaf must be void.
        if (mapped.count(slot) == 0 && readNumber(table[slot]) == ContentNumber_Void)
            return slot;
    }
    return ModelPartId_Void;
}

unsigned int Interface::readVoiceOffsets(std::uint32_t& mixing, std::uint32_t& sample)
{
    if (model == nullptr)
        return ContRes_ModelError;
    // Cleared first, so an offset that cannot be read counts as 0, which means no shift. Index 0
    // holds the mixing offset and index 1 the sample offset, as in writeVoiceOffsets.
    mixing = 0;
    sample = 0;
    (void)model->voiceOffset.get(mixing, 0, false);
    (void)model->voiceOffset.get(sample, 1, false);
    return ContRes_Success;
}

unsigned int Interface::writeVoiceOffsets(std::uint32_t mixing, std::uint32_t sample)
{
    if (model == nullptr)
        return ContRes_ModelError;
    (void)model->voiceOffset.set(mixing, 0, false);
    (void)model->voiceOffset.set(sample, 1, false);
    return ContRes_Success;
}

unsigned int Interface::setCurrentSongNumber(std::uint32_t n)
{
    // This setter and the five after it write the same two offsets, so the most recent call of any
    // of them decides how current voice numbers are translated. They differ only in how the
    // offsets are worked out from the number.
    const VN::Offsets o = VN::songOffsets(n);
    return writeVoiceOffsets(o.mixing, o.sample);
}

unsigned int Interface::setCurrentMultiNumber(std::uint32_t n)
{
    const VN::Offsets o = VN::multiOffsets(n);
    return writeVoiceOffsets(o.mixing, o.sample);
}

unsigned int Interface::setCurrentPatternNumber(std::uint32_t n)
{
    const VN::Offsets o = VN::patternOffsets(n);
    return writeVoiceOffsets(o.mixing, o.sample);
}

unsigned int Interface::setCurrentPresetSongNumber(std::uint32_t n)
{
    const VN::Offsets o = VN::presetSongOffsets(n);
    return writeVoiceOffsets(o.mixing, o.sample);
}

unsigned int Interface::setCurrentPresetMultiNumber(std::uint32_t n)
{
    const VN::Offsets o = VN::presetMultiOffsets(n);
    return writeVoiceOffsets(o.mixing, o.sample);
}

unsigned int Interface::setCurrentInitialMultiNumber(std::uint32_t n)
{
    const VN::Offsets o = VN::initialMultiOffsets(n);
    return writeVoiceOffsets(o.mixing, o.sample);
}

std::uint32_t Interface::getVoiceContentNumber(std::uint32_t number)
{
    VN::Offsets offsets{0, 0};
    // Without a model there are no offsets, and the number is returned unchanged.
    if (readVoiceOffsets(offsets.mixing, offsets.sample) != ContRes_Success)
        return number;
    return VN::storedNumber(number, offsets);
}

unsigned int Interface::getVoiceInfoListForWork(UserContentsTable& table, std::vector<_ContentInfo>& list)
{
    if (model == nullptr)
        return ContRes_ModelError;
    // Slots below this are the normal and drum voices, which are listed as they are. The mixing
    // and sample voices behind them are filtered and renumbered.
    const std::uint32_t nd = static_cast<std::uint32_t>(sizeTable.normalVoiceSum) + sizeTable.drumVoiceSum;
    // Without this test an nd of 0 would turn the inclusive end nd - 1 into 0xFFFF instead of
    // giving an empty range.
    if (nd > 0)
        (void)getContentInfoList(model->userVoices, list, true, 0, static_cast<std::uint16_t>(nd - 1));

    std::uint32_t mixing = 0;
    std::uint32_t sample = 0;
    (void)readVoiceOffsets(mixing, sample);
    auto appendShifted = [&](std::uint32_t first, std::uint32_t end, std::uint32_t low, std::uint32_t high,
                             std::uint32_t offset)
    {
        for (std::uint32_t id = first; id < end && id < table.getElementCount(); ++id)
        {
            std::vector<_ContentInfo> one;
            (void)getContentInfoList(table, one, true, static_cast<std::uint16_t>(id),
                                     static_cast<std::uint16_t>(id));
            if (one.empty())
                continue;
            const std::uint32_t number = one.front().contentNumber;
            // Only voices within the current range moved up by the offset are listed, which drops
            // those that belong to another song, pattern or multi. With an offset of 256, the
            // stored number low + 259 is kept and listed as low + 3.
            if (number < low + offset || number > high + offset)
                continue;
            one.front().contentNumber = number - offset;
            list.push_back(std::move(one.front()));
        }
    };
    const std::uint32_t m = sizeTable.mixingVoiceSum;
    const std::uint32_t s = sizeTable.sampleVoiceSum;
    appendShifted(nd, nd + m, VN::CurrentMixingFirst, VN::CurrentMixingLast, mixing);
    appendShifted(nd + m, nd + m + s, VN::CurrentSampleFirst, VN::CurrentSampleLast, sample);
    return ContRes_Success;
}

unsigned int Interface::getSampleVoiceInfoList(UserContentsTable& table, std::vector<_ContentInfo>& list)
{
    const std::uint32_t first = static_cast<std::uint32_t>(sizeTable.normalVoiceSum) +
                                sizeTable.drumVoiceSum + sizeTable.mixingVoiceSum;
    const std::uint32_t end = first + sizeTable.sampleVoiceSum;
    // The end is inclusive, so a table without sample voices must be caught here; with no slots at
    // all, end - 1 would wrap to 0xFFFF. Empty slots are left out of the list.
    if (end > first)
        (void)getContentInfoList(table, list, false, static_cast<std::uint16_t>(first),
                                 static_cast<std::uint16_t>(end - 1));
    return ContRes_Success;
}

std::uint32_t Interface::getSampleVoiceNumber(_ContType type, std::uint32_t content,
                                              std::uint32_t index) const
{
    return VN::sampleVoiceNumber(sizeTable, type, content, index);
}

std::uint32_t Interface::getMixingVoiceNumber(_ContType type, std::uint32_t content, std::uint32_t part) const
{
    return VN::mixingVoiceNumber(sizeTable, type, content, part);
}

std::uint32_t Interface::getSampleVoiceCapacity(_ContType type) const
{
    return VN::sampleVoiceCapacity(sizeTable, type);
}

std::uint32_t Interface::getMixingVoiceCapacity(_ContType type) const
{
    return VN::mixingVoiceCapacity(sizeTable, type);
}

namespace contsrv_interface
{
// Counts the slots of [first, end) of the voice table whose number lies in [low, high] and is not
// `excluded`.
std::uint32_t countSlots(UserContentsTable& table, std::uint32_t first, std::uint32_t end, std::uint32_t low,
                         std::uint32_t high, std::uint32_t excluded)
{
    std::uint32_t count = 0;
    for (std::uint32_t id = first; id < end && id < table.getElementCount(); ++id)
    {
        const std::uint32_t number = readNumber(table[static_cast<unsigned short>(id)]);
        if (number >= low && number <= high && number != excluded)
            ++count;
    }
    return count;
}
} // namespace contsrv_interface
using contsrv_interface::countSlots;
using contsrv_interface::readNumber;

unsigned int Interface::getSequencerVoiceSum(std::uint32_t& mixing, std::uint32_t& sample,
                                             std::uint32_t excluded)
{
    if (model == nullptr)
        return ContRes_ModelError;
    const std::uint32_t nd = static_cast<std::uint32_t>(sizeTable.normalVoiceSum) + sizeTable.drumVoiceSum;
    const std::uint32_t ndm = nd + sizeTable.mixingVoiceSum;
    // Counts voices in use over the whole sequencer range. Mixing voices lie in the slots from nd
    // to ndm and sample voices behind them; a voice with the number excluded is not counted, and
    // the void number excludes nothing real.
    mixing = countSlots(model->userVoices, nd, ndm, VN::SequencerFirst, VN::SequencerLast, excluded);
    sample = countSlots(model->userVoices, ndm, ndm + sizeTable.sampleVoiceSum, VN::SequencerFirst,
                        VN::SequencerLast, excluded);
    return ContRes_Success;
}

unsigned int Interface::getSequencerVoiceSum(std::uint32_t& mixing, std::uint32_t& sample, _ContType type,
                                             std::uint32_t content)
{
    if (model == nullptr)
        return ContRes_ModelError;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    // Types without a sequencer range are refused, and mixing and sample then keep the caller's
    // values.
    if (!VN::sequencerRange(type, content, low, high))
        return ContRes_DoNothing;
    const std::uint32_t nd = static_cast<std::uint32_t>(sizeTable.normalVoiceSum) + sizeTable.drumVoiceSum;
    const std::uint32_t ndm = nd + sizeTable.mixingVoiceSum;
    // No number in the range can be 0xFFFFFFFF, so nothing is excluded.
    mixing = countSlots(model->userVoices, nd, ndm, low, high, ContentNumber_Void);
    sample =
        countSlots(model->userVoices, ndm, ndm + sizeTable.sampleVoiceSum, low, high, ContentNumber_Void);
    return ContRes_Success;
}

unsigned int Interface::getSampleVoiceContainer(_ContType type, std::uint32_t content,
                                                std::set<std::uint32_t>& indices)
{
    if (model == nullptr)
        return ContRes_ModelError;
    // Only songs and patterns are handled here; for other types indices is left as it was.
    if (type != ContType_Song && type != ContType_Pattern)
        return ContRes_DoNothing;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    (void)VN::sequencerRange(type, content, low, high);
    const std::uint32_t first = static_cast<std::uint32_t>(sizeTable.normalVoiceSum) +
                                sizeTable.drumVoiceSum + sizeTable.mixingVoiceSum;
    const std::uint32_t end = first + sizeTable.sampleVoiceSum;
    UserContentsTable& table = model->userVoices;
    for (std::uint32_t id = first; id < end && id < table.getElementCount(); ++id)
    {
        const std::uint32_t number = readNumber(table[static_cast<unsigned short>(id)]);
        // The low seven bits are the voice's index within its song or pattern, so a number ending
        // in 0x85 gives index 5. Indices are added to the set without clearing it, so the caller
        // should pass an empty one.
        if (number >= low && number <= high)
            indices.insert(number & 0x7F);
    }
    return ContRes_Success;
}

unsigned int Interface::getUnusedSampleVoiceNumber(_ContType type, std::uint32_t content,
                                                   std::vector<std::uint32_t>& indices)
{
    // The size of indices says how many numbers are wanted; the values in it are not read but
    // overwritten.
    if (indices.empty())
        return ContRes_DoNothing;
    std::uint32_t mixing = 0;
    std::uint32_t sample = 0;
    unsigned int r = getSequencerVoiceSum(mixing, sample, ContentNumber_Void);
    if (r != ContRes_Success)
        return r;
    const std::size_t wanted = indices.size();
    // The first of two limits: the sample slots shared by all songs and patterns must have room.
    // The second, below, is the capacity of this one content.
    if (wanted + sample > sizeTable.sampleVoiceSum)
        return ContRes_SampleVoiceFull;
    std::set<std::uint32_t> used;
    r = getSampleVoiceContainer(type, content, used);
    if (r != ContRes_Success)
        return r;
    if (wanted + used.size() > getSampleVoiceCapacity(type))
        return ContRes_SampleVoiceFull;
    std::uint32_t candidate = 0;
    for (std::uint32_t& index : indices)
    {
        // Takes the lowest unused indices in rising order. With 0 and 2 in use and three wanted,
        // the result is 1, 3 and 4. The highest one is at most wanted plus used minus 1, so the
        // capacity test above also keeps the indices in range.
        while (used.count(candidate) != 0)
            ++candidate;
        index = candidate++;
    }
    return ContRes_Success;
}

void Interface::getVoiceContentNumberLimit(_VoiceType type, std::uint32_t n, std::uint32_t& first,
                                           std::uint32_t& last)
{
    VN::contentNumberLimit(type, n, first, last);
}

void Interface::getPerformanceContentNumberLimit(std::uint32_t n, std::uint32_t& first, std::uint32_t& last)
{
    VN::performanceNumberLimit(n, first, last);
}

// ---------------------------------------------------------------------------------------------
// Sizes

std::uint32_t Interface::getAlignmentFileSize(const struct stat& st) const
{
    return VN::alignmentFileSize(st, useBlockCount != 0);
}

std::uint32_t Interface::getFileSize(const char* path) const
{
    struct stat st;
    // A null path, a file that cannot be examined and anything other than a regular file, such as
    // a directory, all count as 0.
    if (path == nullptr || FileLayer::standard().statFile(path, &st, true) != ContRes_Success ||
        !S_ISREG(st.st_mode))
        return 0;
    return VN::toKiB(getAlignmentFileSize(st));
}

std::uint32_t Interface::getContentSize(_ContType type, std::string& path) const
{
    // Gives bytes, and 0 for a missing file, so an absent companion file simply adds nothing to
    // the total.
    auto aligned = [this](const std::string& name) -> std::uint32_t
    {
        struct stat st;
        if (FileLayer::standard().statFile(name.c_str(), &st, true) != ContRes_Success)
            return 0;
        return getAlignmentFileSize(st);
    };
    // Changes the caller's path itself and replaces the first place where the extension occurs. If
    // it does not occur, path stays as it is and the companion file is not counted.
    auto swapExtension = [&path](const char* from, const char* to)
    {
        const std::size_t at = path.find(from);
        if (at == std::string::npos)
            return false;
        path.replace(at, std::strlen(from), to);
        return true;
    };
    std::uint32_t total = aligned(path);
    if (type == ContType_Song)
    {
        if (swapExtension(".sng", ".smt"))
            total += aligned(path);
    }
    else if (type == ContType_Pattern)
    {
        // A pattern is made of three files, found by changing the extension step by step from .ptn
        // to .pch to .pmt. The order matters, as the second change looks for what the first one
        // wrote. path ends up with the last extension.
        if (swapExtension(".ptn", ".pch"))
            total += aligned(path);
        if (swapExtension(".pch", ".pmt"))
            total += aligned(path);
    }
    // The sum is converted once at the end, so rounding does not add up over the single files.
    return VN::toKiB(total);
}

std::uint32_t Interface::getContentsFileSize(const char* directory)
{
    if (directory == nullptr)
        return 0;
    // Files a load unpacked into the store count as much as files on the disk.
    std::vector<FileLayer::DirectoryEntry> entries;
    if (FileLayer::standard().listDirectory(directory, entries) != ContRes_Success)
        return 0;
    std::uint32_t total = 0;
    // Entry names are joined on without a separator, so directory has to end with a slash; the
    // recursive call adds one for the same reason.
    const std::string base(directory);
    for (const FileLayer::DirectoryEntry& entry : entries)
    {
        // Links are not followed: a link back up the tree must not make the walk endless.
        if (!entry.examined)
            break;
        if (S_ISREG(entry.status.st_mode))
            total += getAlignmentFileSize(entry.status);
        else if (S_ISDIR(entry.status.st_mode))
            total += getContentsFileSize((base + entry.name + "/").c_str()) * 1024u;
    }
    return VN::toKiB(total);
}

std::uint32_t Interface::getFixedDataFileSize(_ContType type, const std::string& root)
{
    const std::string directory = root + getSubDirectoryName(type);
    std::vector<FileLayer::DirectoryEntry> entries;
    if (FileLayer::standard().listDirectory(directory.c_str(), entries) != ContRes_Success)
        return 0;
    const char* extension = getDataFileExtension(type);
    std::uint32_t size = 0;
    for (const FileLayer::DirectoryEntry& entry : entries)
    {
        // The first entry whose name contains the extension and that can be examined gives the
        // size for the type; entries after it are not looked at.
        if (entry.name.find(extension) == std::string::npos)
            continue;
        struct stat st;
        if (FileLayer::standard().statFile((directory + entry.name).c_str(), &st, true) != ContRes_Success)
            continue;
        size = getAlignmentFileSize(st);
        break;
    }
    return VN::toKiB(size);
}

std::uint32_t Interface::getContentsSize(_ContType type, const std::string& root)
{
    const std::string catalogue = root + getConfigurationName(type);
    // Adds the type's catalogue file and everything in its directory. Both parts are already
    // converted by toKiB, so each has been rounded on its own. root must end with a slash, as the
    // names are joined on directly.
    return getFileSize(catalogue.c_str()) + getContentsFileSize((root + getSubDirectoryName(type)).c_str());
}

std::uint32_t Interface::getContentsCapacity(_ContType type)
{
    return VN::contentsCapacity(type);
}

} // namespace ContSrv
