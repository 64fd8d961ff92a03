// The product assistant: the assembly of the core (private part), value access under the edit group id, the
// parameter blocks, the modes and the names and lists of the content client.
#include "r7q/R7QAssistant.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "NodeNames.h"
#include "assistant/Assistant.h"
#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/EffectNode.h"
#include "cma/ModelParams.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/File.h"
#include "contsrv/Work.h"
#include "evtsrv/EventPortManager.h"
#include "message/SendMessageBridge.h"
#include "message/TriggerUpdater.h"
#include "modelsrv/ModelParameters.h"
#include "r7q/DeviceLinkFactory.h"
#include "r7q/JobAssistant.h"
#include "r7q/NamedAddressTable.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/StorageAssistant.h"
#include "station/StationServer.h"
#include "stmcsrv/StateTypes.h"

namespace r7q_assistant
{

// Parts are numbered 0 to 15. validPart and the loops over parts rest on this count.
constexpr int kParts = 16;
// Upper bound of the element index that changeCorrectType accepts, so 0 to 72 pass and 73 is
// refused.
constexpr int kElements = 73;
// The additional model's part leaf "Part Mute Switch".
constexpr unsigned short kPartMuteLeaf = 3;
// The multi part's "kInsertionSwitch" leaf and the audio-input part's.
constexpr unsigned short kPartInsertionSwitchLeaf = 54;
// This index counts the leaves of an audio input part's param8, a different layout from the multi
// part's, so the two insertion switch indices are not interchangeable.
constexpr unsigned short kAudioInputInsertionSwitchLeaf = 7;

// Indexed by key % 12, so the order must stay chromatic from C. The octave number is appended
// separately from key / 12.
const char* const kElementKeyName[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// The station server's twelve sizes, as the editor builds it.
constexpr std::uint16_t kStationSizes[12] = {128, 128, 512, 512, 32, 256, 0, 1, 256, 0, 0, 30};

// Writes one element of a leaf array without telling its updaters.
template <class T> void setSilently(ModelSrv::ModelParameters<T>& leaves, unsigned short index, T value)
{
    // An index past the end of the array is dropped without a report, so a caller gets no sign
    // that nothing was written.
    if (index < leaves.getElementSum())
        leaves.scatterImage(&value, index);
}

// Reads one element of a leaf array by value. The result of get is ignored.
template <class T> T valueOf(ModelSrv::ModelLeavesBase<T>& leaves, unsigned short index)
{
    // Value-initialised, so the caller receives 0 rather than an undefined value if get writes
    // nothing.
    T value{};
    (void)leaves.get(value, index, false);
    return value;
}

// Guards the casts to unsigned short in the block methods: a negative part would otherwise turn
// into a large index, -1 into 65535.
bool validPart(int part)
{
    return part >= 0 && part < kParts;
}

// Gives the byte count of a whole node for the buffer size getters. A null node gives 0, which
// callers can take as nothing to read or write.
unsigned int sizeOf(ModelSrv::ModelPart* part)
{
    return part != nullptr ? part->getMemorySize(ModelSrv::ModelPartIndex_All) : 0u;
}

// Copies a whole node into the caller's buffer. No size is passed, so the buffer must hold at
// least what sizeOf gives for the same node. True means that both pointers were present; the
// result of serialize is not looked at.
bool readPart(ModelSrv::ModelPart* part, void* buffer)
{
    if (part == nullptr || buffer == nullptr)
        return false;
    (void)part->serialize(buffer, ModelSrv::ModelPartIndex_All);
    return true;
}

// The reverse of readPart: it fills a whole node from a buffer that must be as long as the node's
// sizeOf. The node's own root is handed to deserialize, so the same helper serves a root model and
// a part inside one. True again means only that both pointers were present.
bool writePart(ModelSrv::ModelPart* part, const void* buffer)
{
    if (part == nullptr || buffer == nullptr)
        return false;
    (void)part->deserialize(buffer, ModelSrv::ModelPartIndex_All, part->getRoot(), false);
    return true;
}

} // namespace r7q_assistant
using r7q_assistant::kPartMuteLeaf;
using r7q_assistant::kStationSizes;
using r7q_assistant::setSilently;

// --- the private part: the core of one editor instance --------------------------------------------------

class R7QAssistantPrivate
{
public:
    R7QAssistantPrivate(R7QAssistant* owner, ModelServiceIMemAPI* api, const char* presetFolder,
                        const char* userTemplateFolder, R7QDeviceLinkFactory& deviceLink);
    ~R7QAssistantPrivate();

    R7QAssistant* owner;
    // Owned here. The station server and the core are both built on this manager, so it is created
    // before them and deleted last.
    EvtSrv::EventPortManager* manager = nullptr;
    // Owned here and deleted first, while the bridge, the station server and the manager it was
    // built with still exist.
    CMA::Assistant* core = nullptr;
    ContSrv::ServerHandle<ContSrv::StationServer> station;
    // Borrowed from the core and never deleted here. It is valid only as long as the core, which
    // is why the destructor clears it right after deleting the core.
    ContSrv::Work* work = nullptr;
    // Created by the device link factory but owned here. The core gets only the raw pointer.
    CMA::SendMessageBridge* bridge = nullptr;
};

// Builds the core from the outside in: the bridge, the event port manager, the station server on
// that manager, then the core that uses the manager and the bridge. The destructor depends on this
// order.
R7QAssistantPrivate::R7QAssistantPrivate(R7QAssistant* ownerArgument, ModelServiceIMemAPI* api,
                                         const char* presetFolder, const char* userTemplateFolder,
                                         R7QDeviceLinkFactory& deviceLink)
    : owner(ownerArgument)
{
    bridge = deviceLink.createSendMessageBridge(api);
    // The editor's event port manager delivers within the process only: the variables act by presence.
    setenv("EVTSRV_STOP_FIFO", "0", 0);
    // The last argument 0 keeps a value that the process environment already holds. These
    // variables are set before the manager is constructed and stay set for the whole process.
    setenv("EVTSRV_STOP_SOCKET", "0", 0);
    setenv("EVTSRV_STOP_THREAD", "0", 0);
    manager = new EvtSrv::EventPortManager(EvtSrv::ConBehave_Default);
    // Held to the end of the constructor, so the station server and the core are set up as one
    // step for other threads that take this mutex. It is recursive, so code called here on the
    // same thread can lock it again.
    std::lock_guard<std::recursive_mutex> lock(manager->mutex);
    station = ContSrv::startServer<ContSrv::StationServer>(
        manager, kStationSizes[0], kStationSizes[1], kStationSizes[2], kStationSizes[3], kStationSizes[4],
        kStationSizes[5], kStationSizes[6], kStationSizes[7], kStationSizes[8], kStationSizes[9],
        kStationSizes[10], kStationSizes[11], presetFolder, userTemplateFolder, true,
        static_cast<std::uint8_t>(1));
    // The core does not own the bridge: it is freed after the core, which may send until its last member
    // is gone.
    core = new CMA::Assistant(manager, CMA::editorCoreModelSpec, bridge, nullptr, nullptr, nullptr, false);
    work = core->getWork();
}

// Takes the objects down from the user to the used: the core, its bridge, the station server, and
// the manager at the end. Deleting the manager earlier would leave the others with a dangling
// pointer.
R7QAssistantPrivate::~R7QAssistantPrivate()
{
    delete core;
    core = nullptr;
    work = nullptr;
    delete bridge;
    bridge = nullptr;
    station.reset();
    delete manager;
    manager = nullptr;
}

// --- construction ---------------------------------------------------------------------------------------

R7QAssistant::R7QAssistant(ModelServiceIMemAPI* api, const char* presetFolder, const char* userTemplateFolder)
    : ModelServiceAssistant(api), m_api(api), m_deviceLink(&R7QDeviceLinkFactory::current())
{
    // The private part must exist before the three helpers below, which receive its pointers, and
    // before changeMode, which finds the core through m_private.
    m_private = new R7QAssistantPrivate(this, api, presetFolder, userTemplateFolder, *m_deviceLink);
    m_jobAssistant = new CR7QJobAssistant(m_private->core, m_private->work, m_private->manager);
    m_storageAssistant = new CR7QStorageAssistant(m_private->station.get(), m_private->core, api);
    // The same factory that creates the bulk assistant must dispose of it, so m_deviceLink is kept
    // for the destructor.
    m_bulkAssistant = m_deviceLink->createBulkAssistant(m_private->core, m_private->manager, api);
    (void)changeMode(Mode::kMulti);
    if (CMA::AdditionalParameterModel* additional = m_private->core->getCoreModel().additional())
    {
        // The mute leaves are cleared silently, so their updaters are not told of sixteen changes
        // at start. The first song multi is then loaded through the job assistant.
        for (int part = 0; part < r7q_assistant::kParts; ++part)
            setSilently<unsigned char>(additional->part(static_cast<unsigned short>(part))->param8,
                                       kPartMuteLeaf, 0);
    }
    (void)m_jobAssistant->reflectSongMulti(0);
}

// The helpers hold pointers to the core, the manager and the station server, so they go before the
// private part that owns these. The bulk assistant goes back to its factory instead of being
// deleted here.
R7QAssistant::~R7QAssistant()
{
    delete m_jobAssistant;
    m_jobAssistant = nullptr;
    delete m_storageAssistant;
    m_storageAssistant = nullptr;
    m_deviceLink->dispose(m_bulkAssistant);
    delete m_private;
    m_private = nullptr;
}

// Fills the lookup through assistantLUT once the core is there. It is separate from the
// constructor and does nothing without a core.
void R7QAssistant::initialize()
{
    if (m_private && m_private->core)
        assistantLUT(this, m_private->core);
}

// The methods below reach the core through this getter and test it for null, so they fail or do
// nothing when there is no private part. The caller does not own the pointer.
CMA::Assistant* R7QAssistant::coreAssistant() const
{
    return m_private ? m_private->core : nullptr;
}

ContSrv::StationServer* R7QAssistant::stationServer() const
{
    return m_private ? m_private->station.get() : nullptr;
}

ContSrv::Work* R7QAssistant::work() const
{
    return m_private ? m_private->work : nullptr;
}

EvtSrv::EventPortManager* R7QAssistant::eventPortManager() const
{
    return m_private ? m_private->manager : nullptr;
}

CMA::SendMessageBridge* R7QAssistant::sendBridge() const
{
    return m_private ? m_private->bridge : nullptr;
}

// --- value access ---------------------------------------------------------------------------------------

void R7QAssistant::setCurrent(const TMemLeaf& leaf, unsigned long value, bool force)
{
    CMA::Assistant* core = coreAssistant();
    // Pushes the edit group id, so that whatever the base class sets off is marked as an edit from
    // this side. The push must be matched by returns() after the call, since the core keeps a
    // single stack of group ids.
    if (core)
        core->getGroupIdTool().setup(kGroupEdit);
    // The base call runs even without a core; only the group id handling is left out then.
    ModelServiceAssistant::setCurrent(leaf, value, force);
    if (core)
        core->getGroupIdTool().returns();
}

void R7QAssistant::setString(const TMemLeaf& leaf, std::string& text)
{
    CMA::Assistant* core = coreAssistant();
    // Same bracket as in setCurrent: the text is written under the edit group id, and the former
    // id comes back afterwards.
    if (core)
        core->getGroupIdTool().setup(kGroupEdit);
    ModelServiceAssistant::setString(leaf, text);
    if (core)
        core->getGroupIdTool().returns();
}

bool R7QAssistant::getNameFromValue(const TMemLeaf& leaf, unsigned long value, std::string& text) const
{
    // Index -1 addresses the node as a whole rather than one of its leaves. In that case the value
    // is taken as an element number, and the answer is a type name from the node's spec.
    if (leaf.index == -1 && leaf.node)
    {
        if (auto* params8 = dynamic_cast<CMA::ModelParams<unsigned char>*>(leaf.node))
        {
            // The element is selected before the spec is asked for the name. This changes the node
            // although the method is const, and the selection is not put back afterwards.
            params8->currentElement = static_cast<unsigned short>(value);
            const char* name = params8->getSpec().typeName(0, 0);
            text = name ? name : "";
            return true;
        }
        // The same lookup for nodes with 16-bit leaves. A node that is neither kind falls through
        // to the base class.
        if (auto* params16 = dynamic_cast<CMA::ModelParams<unsigned short>*>(leaf.node))
        {
            params16->currentElement = static_cast<unsigned short>(value);
            const char* name = params16->getSpec().typeName(0, 0);
            text = name ? name : "";
            return true;
        }
    }
    return ModelServiceAssistant::getNameFromValue(leaf, value, text);
}

namespace r7q_assistant
{

// Looks up a leaf's name when the node holds parameters of type T. The return value tells whether
// the node was of that type, not whether a name was found, so true stops the caller from trying
// another type or the base class.
template <class T>
bool paramsName(ModelSrv::ModelPart* node, std::int32_t index, std::string& text, bool* valid)
{
    auto* params = dynamic_cast<CMA::ModelParams<T>*>(node);
    if (!params)
        return false;
    const auto element = static_cast<unsigned short>(index);
    // The valid flag is optional. The element has to be selected before the spec is asked about
    // it, and it stays selected.
    if (valid)
    {
        params->currentElement = element;
        *valid = params->getSpec().isEnableUpdate(element);
    }
    // A negative index or one past the end of the list leaves the text as the caller passed it.
    std::vector<std::string> names;
    if (params->getElementNames(names) == ModelSrv::ModelRes_Success && index >= 0 &&
        static_cast<std::size_t>(index) < names.size())
        text = names[static_cast<std::size_t>(index)];
    return true;
}

} // namespace r7q_assistant
using r7q_assistant::kAudioInputInsertionSwitchLeaf;
using r7q_assistant::kElementKeyName;
using r7q_assistant::kPartInsertionSwitchLeaf;
using r7q_assistant::kPartMuteLeaf;
using r7q_assistant::paramsName;
using r7q_assistant::readPart;
using r7q_assistant::setSilently;
using r7q_assistant::sizeOf;
using r7q_assistant::validPart;
using r7q_assistant::valueOf;
using r7q_assistant::writePart;

void R7QAssistant::getParamName(const TMemLeaf& leaf, std::string& text, bool* valid) const
{
    // Tries 8-bit parameters first and 16-bit ones second; the base class answers just for nodes
    // that are neither.
    if (paramsName<unsigned char>(leaf.node, leaf.index, text, valid) ||
        paramsName<unsigned short>(leaf.node, leaf.index, text, valid))
        return;
    ModelServiceAssistant::getParamName(leaf, text, valid);
}

void R7QAssistant::getParamNodeName(void* node, std::string& text) const
{
    text.clear();
    auto* part = static_cast<ModelSrv::ModelPart*>(node);
    // Drum keys get a name made from their position, because an element node does not give its own
    // key number here. This applies to voices whose type is 1; other elements take the general
    // road below.
    if (auto* element = dynamic_cast<CMA::VoiceParameterModel::ElementNode*>(part))
    {
        auto* voice = dynamic_cast<CMA::VoiceParameterModel*>(element->getRoot());
        if (voice && voice->voiceType() == 1)
        {
            // Finds the key by comparing node addresses. Key 37 gives 37 % 12 = 1 and 37 / 12 = 3,
            // so the text is "Drum Key C#3"; key 0 gives "Drum Key C0".
            for (unsigned short key = 0; key < voice->getElementSum(); ++key)
            {
                if (voice->element(key) == element)
                {
                    text = std::string("Drum Key ") + kElementKeyName[key % 12] + std::to_string(key / 12);
                    return;
                }
            }
        }
    }
    ModelServiceAssistant::getParamNodeName(node, text);
    if (text.empty())
        return;
    // Turns model names into display names. The branches exclude each other, so "insertion"
    // becomes "Common" and is not changed again to "Master". Empty text means that the level has
    // no name of its own. Names starting with "zNet" keep their small first letter, and other
    // names that start with a small letter get a capital, as in "voice" to "Voice".
    if (text == "param8" || text == "param16")
        text.clear();
    else if (text == "common")
        text = "Master";
    else if (text == "insertion")
        text = "Common";
    else if (text.compare(0, 4, "zNet") == 0)
        return;
    else if (text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
}

// --- in-memory files ------------------------------------------------------------------------------------

void R7QAssistant::appendContents(const char* path, const char* bytes, unsigned long size, bool fixed)
{
    // The flag chooses between two ways of registering the contents. Neither result is passed on,
    // so the caller is not told of a failure.
    if (fixed)
        (void)ContSrv::File::setFixedFile(path, bytes, size);
    else
        (void)ContSrv::File::setFile(path, bytes, size);
}

void R7QAssistant::removeContents(const char* path)
{
    (void)ContSrv::File::remove(path);
}

void R7QAssistant::getContentsData(const char* path, std::vector<char>* out)
{
    if (out == nullptr)
        return;
    // Cleared before the file is opened, so a missing or incomplete file leaves an empty vector
    // and never the caller's old bytes.
    out->clear();
    ContSrv::File file(path, ContSrv::OpenMode_Read);
    if (!file.isOpen())
        return;
    const unsigned long long length = file.length();
    // The unique_ptr frees the data object when the method ends, after its bytes have been copied
    // into the vector.
    std::unique_ptr<ContSrv::Data> data(
        file.makeData<ContSrv::Data>(static_cast<unsigned int>(length), 0, 0));
    // The bytes are handed out only if the payload is as long as the file; a shorter read gives an
    // empty result instead of a partial one.
    if (data && data->payloadSize() == length)
        out->assign(reinterpret_cast<const char*>(data->payloadBytes()),
                    reinterpret_cast<const char*>(data->payloadBytes()) + length);
}

// --- parameter blocks -----------------------------------------------------------------------------------

unsigned int R7QAssistant::getMultiPartParamBufferSize() const
{
    CMA::Assistant* core = coreAssistant();
    // Part 0 stands for the parts in general: the same size is meant for the buffer of
    // getMultiPartParam and setMultiPartParam, whichever part is chosen.
    return core ? sizeOf(core->getCoreModel().multi()->part(0)) : 0u;
}

bool R7QAssistant::getMultiPartParam(void* buffer, int part) const
{
    CMA::Assistant* core = coreAssistant();
    // The range check comes before the cast and the model access. The order of the && matters,
    // since part() is not called for a bad number or without a core. The other part block methods
    // follow the same pattern.
    return core && validPart(part) &&
           readPart(core->getCoreModel().multi()->part(static_cast<unsigned short>(part)), buffer);
}

bool R7QAssistant::setMultiPartParam(const void* buffer, int part)
{
    CMA::Assistant* core = coreAssistant();
    return core && validPart(part) &&
           writePart(core->getCoreModel().multi()->part(static_cast<unsigned short>(part)), buffer);
}

unsigned int R7QAssistant::getArpeggioParamBufferSize() const
{
    CMA::Assistant* core = coreAssistant();
    // Covers the whole arpeggio model, whereas the part and part flag getters below measure a
    // single node of it. The three sizes are not interchangeable.
    return core ? sizeOf(core->getCoreModel().arpeggio()) : 0u;
}

bool R7QAssistant::getArpeggioParam(void* buffer) const
{
    CMA::Assistant* core = coreAssistant();
    return core && readPart(core->getCoreModel().arpeggio(), buffer);
}

bool R7QAssistant::setArpeggioParam(const void* buffer)
{
    CMA::Assistant* core = coreAssistant();
    return core && writePart(core->getCoreModel().arpeggio(), buffer);
}

unsigned int R7QAssistant::getArpeggioPartParamBufferSize() const
{
    CMA::Assistant* core = coreAssistant();
    // The arpeggio model returns its parts by reference, hence the address operator here and in
    // the methods that follow. The size of part 0 is used for every part.
    return core ? sizeOf(&core->getCoreModel().arpeggio()->part(0)) : 0u;
}

bool R7QAssistant::getArpeggioPartParam(void* buffer, int part) const
{
    CMA::Assistant* core = coreAssistant();
    return core && validPart(part) &&
           readPart(&core->getCoreModel().arpeggio()->part(static_cast<unsigned short>(part)), buffer);
}

bool R7QAssistant::setArpeggioPartParam(const void* buffer, int part)
{
    CMA::Assistant* core = coreAssistant();
    return core && validPart(part) &&
           writePart(&core->getCoreModel().arpeggio()->part(static_cast<unsigned short>(part)), buffer);
}

unsigned int R7QAssistant::getArpeggioPartFlagBufferSize() const
{
    CMA::Assistant* core = coreAssistant();
    // The flags of a part are a node of their own beside its parameters, with their own size and
    // their own get and set methods.
    return core ? sizeOf(&core->getCoreModel().arpeggio()->partFlag(0)) : 0u;
}

bool R7QAssistant::getArpeggioPartFlag(void* buffer, int part) const
{
    CMA::Assistant* core = coreAssistant();
    return core && validPart(part) &&
           readPart(&core->getCoreModel().arpeggio()->partFlag(static_cast<unsigned short>(part)), buffer);
}

bool R7QAssistant::setArpeggioPartFlag(const void* buffer, int part)
{
    CMA::Assistant* core = coreAssistant();
    return core && validPart(part) &&
           writePart(&core->getCoreModel().arpeggio()->partFlag(static_cast<unsigned short>(part)), buffer);
}

unsigned int R7QAssistant::getVoiceParamBufferSize() const
{
    CMA::Assistant* core = coreAssistant();
    // Measured on part 0's voice as it is now.
    return core ? sizeOf(core->getCoreModel().voice(0)) : 0u;
}

bool R7QAssistant::getVoiceParam(void* buffer, int part) const
{
    CMA::Assistant* core = coreAssistant();
    return core && validPart(part) &&
           readPart(core->getCoreModel().voice(static_cast<unsigned short>(part)), buffer);
}

bool R7QAssistant::setVoiceParam(const void* buffer, int part)
{
    CMA::Assistant* core = coreAssistant();
    if (!core || !validPart(part) || buffer == nullptr)
        return false;
    CMA::VoiceParameterModel* voice = core->getCoreModel().voice(static_cast<unsigned short>(part));
    if (!voice)
        return false;
    // Type correction is off for every element while the block goes in, so it does not act on
    // values that are only partly replaced.
    for (unsigned short e = 0; e < voice->getElementSum(); ++e)
        voice->element(e)->param8.changeCorrectType(false);
    const bool written = writePart(voice, buffer);
    // Switched on again whatever writePart returned. It ends up on for every element, even one
    // that changeCorrectType had switched off before this call.
    for (unsigned short e = 0; e < voice->getElementSum(); ++e)
        voice->element(e)->param8.changeCorrectType(true);
    return written;
}

unsigned int R7QAssistant::getMultiParamBufferSize() const
{
    CMA::Assistant* core = coreAssistant();
    return core ? sizeOf(core->getCoreModel().multi()) : 0u;
}

bool R7QAssistant::getMultiParam(void* buffer, bool withPartVoice)
{
    CMA::Assistant* core = coreAssistant();
    if (!core || buffer == nullptr)
        return false;
    CMA::MultiParameterModel* multi = core->getCoreModel().multi();
    if (withPartVoice)
    {
        // The part voice is kept in the additional model. Its three leaves are copied into part 0
        // of the multi first, so that the block read below carries them. The copy is silent, but
        // it does change the multi model and stays there after the read.
        CMA::AdditionalParameterModel* additional = core->getCoreModel().additional();
        for (unsigned short i = 0; i < 3; ++i)
            setSilently<unsigned char>(multi->part(0)->voice, i,
                                       valueOf<unsigned char>(additional->voice.param8, i));
    }
    return readPart(multi, buffer);
}

bool R7QAssistant::setMultiParam(const void* buffer, bool withPartVoice)
{
    CMA::Assistant* core = coreAssistant();
    if (!core || buffer == nullptr)
        return false;
    CMA::MultiParameterModel* multi = core->getCoreModel().multi();
    // The switches go off through their limit rule, so that the multi's count of switches that are on drops
    // with them and the block can turn its own (up to eight) on again.
    for (unsigned short part = 0; part < multi->getPartSum(); ++part)
        (void)CMA::setWithoutNotice<unsigned char>(multi->part(part)->param8, kPartInsertionSwitchLeaf, 0);
    for (unsigned short input = 0; input < multi->getAudioInputPartSum(); ++input)
        (void)CMA::setWithoutNotice<unsigned char>(multi->audioInputPart(input)->param8,
                                                   kAudioInputInsertionSwitchLeaf, 0);
    // Correction and program changes stay off during the write and the voice copy, so neither
    // reacts to a half-written multi. Every path from here on reaches the matching call that turns
    // them on again.
    core->enableMultiParamCorrectAndProgramChange(false);
    (void)writePart(multi, buffer);
    if (withPartVoice)
    {
        // The reverse of the copy in getMultiParam. It must follow the write, because it takes the
        // three voice leaves that the block has just put into part 0.
        CMA::AdditionalParameterModel* additional = core->getCoreModel().additional();
        for (unsigned short i = 0; i < 3; ++i)
            setSilently<unsigned char>(additional->voice.param8, i,
                                       valueOf<unsigned char>(multi->part(0)->voice, i));
    }
    core->enableMultiParamCorrectAndProgramChange(true);
    return true;
}

// --- the core -------------------------------------------------------------------------------------------

bool R7QAssistant::changeMode(Mode::Mode mode)
{
    CMA::Assistant* core = coreAssistant();
    // Other modes are refused before anything is touched, so the state and the node names stay as
    // they were.
    if (!core || (mode != Mode::kMulti && mode != Mode::kVoice))
        return false;
    const bool multiMode = mode == Mode::kMulti;
    core->changeState(multiMode ? StmcSrv::StateTyp_GeneralMulti : StmcSrv::StateTyp_GeneralVoice,
                      StmcSrv::StateTyp_GeneralMain);
    CMA::CoreModelServer& models = core->getCoreModel();
    // Parameter paths show these names, so the same node has a different path in each mode: in
    // multi mode the first part appears as "Part1", in voice mode its name is cleared. The string
    // literals live for the whole program, which the name setter requires.
    const char* part1 = multiMode ? "Part1" : nullptr;
    R7QNodeNames::set(models.additional()->part(0), part1);
    R7QNodeNames::set(models.multi()->part(0), part1);
    R7QNodeNames::set(&models.arpeggio()->part(0), part1);
    R7QNodeNames::set(&models.arpeggio()->partFlag(0), part1);
    R7QNodeNames::set(models.voice(0), part1);
    // The multi's own name follows the mode as well, and a null clears it in voice mode.
    R7QNodeNames::set(models.multi(), multiMode ? "Multi" : nullptr);
    return true;
}

bool R7QAssistant::reflectSongMulti(int number)
{
    CMA::Assistant* core = coreAssistant();
    // The job assistant is tested too, since it does the loading. Without it the mute switches are
    // left alone.
    if (!core || !m_jobAssistant)
        return false;
    // Mutes belong to the additional model and not to the multi, so they are cleared here before
    // the new multi is loaded. They are cleared even if the load then fails.
    CMA::AdditionalParameterModel* additional = core->getCoreModel().additional();
    for (int part = 0; part < r7q_assistant::kParts; ++part)
        setSilently<unsigned char>(additional->part(static_cast<unsigned short>(part))->param8, kPartMuteLeaf,
                                   0);
    return m_jobAssistant->reflectSongMulti(number);
}

// Finds the part whose voice contains the node. Any node inside a voice will do, because the
// comparison uses its root. The answer is 0 to 15, or -1 for no core, a null node or a node of
// another model.
int R7QAssistant::getVoicePart(void* node) const
{
    CMA::Assistant* core = coreAssistant();
    if (!core || node == nullptr)
        return -1;
    ModelSrv::ModelRoot* root = static_cast<ModelSrv::ModelPart*>(node)->getRoot();
    for (unsigned short part = 0; part < r7q_assistant::kParts; ++part)
    {
        if (static_cast<ModelSrv::ModelPart*>(core->getCoreModel().voice(part)) ==
            static_cast<ModelSrv::ModelPart*>(root))
            return part;
    }
    return -1;
}

int R7QAssistant::getCategoryFromType(void* node, int type) const
{
    // Goes from the node to its 16-bit parameters and on to their spec, which must be an effect
    // spec to know categories. A null node, another kind of node or another spec gives 0.
    auto* params =
        dynamic_cast<ModelSrv::ModelParameters<unsigned short>*>(static_cast<ModelSrv::ModelPart*>(node));
    if (!params)
        return 0;
    auto* effect = dynamic_cast<CMA::EffectSpecInterfaceCore*>(&params->getSpec());
    if (!effect)
        return 0;
    return effect->searchCategory(static_cast<unsigned short>(type));
}

bool R7QAssistant::initializeMicroTuning()
{
    CMA::Assistant* core = coreAssistant();
    if (!core)
        return false;
    CMA::SystemParameterModel* system = core->getCoreModel().system();
    // The number of tables comes from the model here, while the overload below takes one table
    // from 0 to 7.
    for (unsigned short table = 0; table < system->getMicroTuningSum(); ++table)
        system->microTuning(table)->initialize(false);
    return true;
}

bool R7QAssistant::initializeMicroTuning(int table)
{
    CMA::Assistant* core = coreAssistant();
    if (!core || table < 0 || table > 7)
        return false;
    CMA::SystemParameterModel::MicroTuningNode* node =
        core->getCoreModel().system()->microTuning(static_cast<unsigned short>(table));
    if (!node)
        return false;
    node->initialize(false);
    return true;
}

bool R7QAssistant::initializeVoiceModeMasterParam()
{
    CMA::Assistant* core = coreAssistant();
    if (!core)
        return false;
    // These settings live in the system model: master EQ, master effect, the A/D insertion and the
    // audio input parts. The multi model is not touched.
    CMA::SystemParameterModel* system = core->getCoreModel().system();
    system->masterEq.initialize(false);
    system->masterEffect.initialize(false);
    system->adInsertion.initialize(false);
    for (unsigned short input = 0; input < system->getAudioInputPartSum(); ++input)
        system->audioInputPart(input)->initialize(false);
    return true;
}

bool R7QAssistant::changeCorrectType(int part, int element, bool on)
{
    CMA::Assistant* core = coreAssistant();
    // All three indices are checked before the casts. A voice may have fewer elements than the
    // upper bound allows, so the node itself is tested for null as well.
    if (!core || !validPart(part) || element < 0 || element >= r7q_assistant::kElements)
        return false;
    CMA::VoiceParameterModel::ElementNode* node = core->getCoreModel()
                                                      .voice(static_cast<unsigned short>(part))
                                                      ->element(static_cast<unsigned short>(element));
    if (!node)
        return false;
    node->param8.changeCorrectType(on);
    return true;
}

void R7QAssistant::voiceChangeWithoutExcludingVoice(int part, int program)
{
    // The change enters the core as a received program change under its own group id, not through
    // setCurrent and the edit group. The result is dropped.
    if (CMA::Assistant* core = coreAssistant())
        (void)core->receiveProgramChange(static_cast<unsigned char>(part),
                                         static_cast<unsigned char>(program), kGroupArpeggioVoice);
}

bool R7QAssistant::receiveMIDI(int length, const void* data)
{
    CMA::Assistant* core = coreAssistant();
    // Refused before the lock is taken, so this early return has nothing to release.
    if (!core || length <= 0 || data == nullptr)
        return false;
    // The core keeps one stack of group ids: an edit on another thread must not run between the push of
    // group id 7 and its pop. The edit road holds the memory API's mutex; so does this dispatch.
    const bool locked = m_api && m_api->MAPI_lock(true) == IMemAPI::kSuccess;
    const unsigned int result = core->receiveSystemExclusive(
        static_cast<unsigned int>(length), static_cast<const unsigned char*>(data), kGroupReceived, 255);
    // Released only if this call took the lock. Without an API object, or when locking failed, the
    // message was dispatched all the same and there is nothing to unlock.
    if (locked)
        (void)m_api->MAPI_lock(false);
    return result == ModelSrv::ModelRes_Success;
}

// Writes a voice into the temporary voice file of the content client. It succeeds only if every
// byte was written and both the data and the file closed without an error.
bool R7QAssistant::writeUserBankDataToVce(const void* bytes, unsigned int size)
{
    ContSrv::Work* content = work();
    if (!content || bytes == nullptr)
        return false;
    std::string path;
    if (content->getDataFilePath(ContSrv::ContType_Voice, ContSrv::ContentNumber_Temporary, path) !=
        ContSrv::ContRes_Success)
        return false;
    ContSrv::DataFile* file = content->openDataFile(path.c_str(), ContSrv::OpenMode_Write);
    if (!file)
        return false;
    bool written = false;
    if (ContSrv::Data* data = file->openData())
    {
        written = data->write(static_cast<const unsigned char*>(bytes), size) == size;
        // A failed close cancels a complete write, since the data cannot be counted as stored
        // before the close succeeds.
        if (file->closeData(data) != ContSrv::ContRes_Success)
            written = false;
    }
    // The close stands first in the condition on purpose: with the operands swapped, a failed
    // write would skip it and leave the file open.
    return content->closeDataFile(file, ContSrv::ContType_Voice) == ContSrv::ContRes_Success && written;
}

void R7QAssistant::reloadConfiguration()
{
    if (ContSrv::StationServer* server = stationServer())
        server->reloadAllConfiguration();
}

// --- names and lists ------------------------------------------------------------------------------------

namespace r7q_assistant
{

// An empty content still counts as found, so its slot appears in the voice list instead of leaving
// a gap.
bool nameFound(unsigned int result)
{
    return result == ContSrv::ContRes_Success || result == ContSrv::ContRes_EmptyContent;
}

} // namespace r7q_assistant
using r7q_assistant::nameFound;
using r7q_assistant::setSilently;

void R7QAssistant::getVoiceName(unsigned int id, std::string& name) const
{
    // The name is left to the content client; without one the caller's string stays unchanged.
    if (ContSrv::Work* content = work())
        (void)content->getContentName(ContSrv::ContType_Voice, id, name);
}

void R7QAssistant::getVoiceList(std::map<unsigned int, std::string>& voices) const
{
    voices.clear();
    ContSrv::Work* content = work();
    if (!content)
        return;
    // Walks the bank table and, within each bank, as many programs as that bank has. Content that
    // the client does not know is left out of the map.
    for (unsigned int bank = 0; bank < CMA::voiceBankSelCount; ++bank)
    {
        const CMA::BankSelect& select = CMA::voiceBankSelTable[bank];
        for (unsigned int program = 0; program < CMA::voiceProgramNumberSum[bank]; ++program)
        {
            // Packs bank and program into one number: msb 63, lsb 2 and program 5 give 0x3F0205.
            // setVoiceFavoritesFlag takes the id apart in the same layout.
            const unsigned int id = static_cast<unsigned int>(select.msb) << 16 |
                                    static_cast<unsigned int>(select.lsb) << 8 | program;
            std::string name;
            if (nameFound(content->getContentName(ContSrv::ContType_Voice, id, name)))
                voices[id] = name;
        }
    }
}

void R7QAssistant::getVoiceFavoritesFlag(unsigned int id, bool& on) const
{
    ContSrv::Work* content = work();
    if (!content)
        return;
    ContSrv::_ContentInfo info;
    if (content->getContentInformation(ContSrv::ContType_Voice, id, info) != ContSrv::ContRes_Success)
        return;
    // The stored flag has four known values: 1 and 2 read as on, 0 and 3 as off. With any other
    // value, or when the lookup failed above, the caller's variable keeps what it held, so it
    // should be set beforehand.
    if (info.favoriteFlag == 1 || info.favoriteFlag == 2)
        on = true;
    else if (info.favoriteFlag == 0 || info.favoriteFlag == 3)
        on = false;
}

void R7QAssistant::setVoiceFavoritesFlag(unsigned int id, bool on)
{
    CMA::Assistant* core = coreAssistant();
    ContSrv::Work* content = work();
    if (!core || !content)
        return;
    (void)content->setContentFavoriteFlag(
        ContSrv::ContType_Voice, id, on ? ContSrv::ContFavoriteFlag_On : ContSrv::ContFavoriteFlag_Off, true);
    // The favorite node carries a message of four leaves: three for the id and one for the flag.
    // The id goes in silently, and the flag is set last with set(), so that the message is
    // complete when its updaters run. Id 0x3F0205 gives 63, 2 and 5.
    CMA::AdditionalParameterModel::FavoriteNode& favorite = core->getCoreModel().additional()->favorite;
    setSilently<unsigned char>(favorite.param8, 0, static_cast<unsigned char>(id >> 16));
    setSilently<unsigned char>(favorite.param8, 1, static_cast<unsigned char>((id >> 8) & 0xFF));
    setSilently<unsigned char>(favorite.param8, 2, static_cast<unsigned char>(id & 0xFF));
    (void)favorite.param8.set(on ? 1 : 0, 3, true);
}

void R7QAssistant::clearAllVoiceFavoritesFlag(bool tellInstrument)
{
    CMA::Assistant* core = coreAssistant();
    ContSrv::Work* content = work();
    if (!core || !content)
        return;
    // The list is taken once before the loop, so clearing the flags does not disturb the walk. An
    // empty list means that nothing is cleared or sent.
    std::vector<ContSrv::_ContentInfo> voices;
    (void)content->getContentInfoList(ContSrv::ContType_Voice, voices);
    CMA::AdditionalParameterModel::FavoriteNode& favorite = core->getCoreModel().additional()->favorite;
    for (std::size_t i = 0; i < voices.size(); ++i)
    {
        // The last argument of the clear call below is true for the final voice alone: with three
        // voices it is false, false, true.
        const unsigned int number = voices[i].contentNumber;
        (void)content->clearContentFavoriteFlag(ContSrv::ContType_Voice, number, i + 1 == voices.size());
        // The instrument is told voice by voice, with the id leaves filled before the flag, as in
        // setVoiceFavoritesFlag. Without this flag only the content client is changed.
        if (tellInstrument)
        {
            setSilently<unsigned char>(favorite.param8, 0, static_cast<unsigned char>(number >> 16));
            setSilently<unsigned char>(favorite.param8, 1, static_cast<unsigned char>((number >> 8) & 0xFF));
            setSilently<unsigned char>(favorite.param8, 2, static_cast<unsigned char>(number & 0xFF));
            (void)favorite.param8.set(0, 3, true);
        }
    }
}

void R7QAssistant::getArpeggioName(unsigned int id, std::string& name) const
{
    ContSrv::Work* content = work();
    if (!content)
        return;
    // Ids from 8192 up belong to the user arpeggios, whose own numbers start at 0: id 8195 asks
    // for user arpeggio 3, while 8191 is still looked up as a preset.
    if (id > 8191)
        (void)content->getContentName(ContSrv::ContType_Arpeggio, id - 8192, name);
    else
        (void)content->getContentName(ContSrv::ContType_PresetArpeggio, id, name);
}

void R7QAssistant::getArpeggioList(std::map<unsigned int, std::string>& arpeggios) const
{
    // The presets have to come first, because listContents clears the map and addContents only
    // adds to it. Presets count from 1, user arpeggios from 8192.
    listContents(ContSrv::ContType_PresetArpeggio, 0, 1, arpeggios);
    addContents(ContSrv::ContType_Arpeggio, 0, 8192, arpeggios);
}

void R7QAssistant::getWaveName(unsigned int bank, unsigned int number, std::string& name) const
{
    ContSrv::Work* content = work();
    // Only bank 0 is answered, from the preset waveforms. For other banks the caller's string
    // stays as it is.
    if (!content || bank != 0)
        return;
    (void)content->getContentName(ContSrv::ContType_PresetWaveform, number, name);
}

void R7QAssistant::getWaveList(std::map<unsigned int, std::string>& waves) const
{
    // The first waveform is none: the others count from 1.
    listContents(ContSrv::ContType_PresetWaveform, 1, 1, waves);
}

void R7QAssistant::getMultiList(std::map<unsigned int, std::string>& multis) const
{
    // Keys are the positions in the template list, counted from 0.
    listContents(ContSrv::ContType_MultiTemplate, 0, 0, multis);
}

void R7QAssistant::getInitializeList(std::map<unsigned int, std::string>& templates) const
{
    listContents(ContSrv::ContType_InitMultiTemplate, 0, 0, templates);
}

void R7QAssistant::listContents(unsigned int type, unsigned int skip, unsigned int firstKey,
                                std::map<unsigned int, std::string>& names) const
{
    // Clearing first means that the map is empty, not stale, when there is no content client.
    names.clear();
    addContents(type, skip, firstKey, names);
}

void R7QAssistant::addContents(unsigned int type, unsigned int skip, unsigned int firstKey,
                               std::map<unsigned int, std::string>& names) const
{
    ContSrv::Work* content = work();
    if (!content)
        return;
    std::vector<ContSrv::_ContentInfo> list;
    (void)content->getContentInfoList(static_cast<ContSrv::_ContType>(type), list);
    // Keys follow the position in the list and not the content number. With skip 1 and first key
    // 1, list entry 1 gets key 1 and entry 2 gets key 2. A key already in the map is overwritten,
    // and a skip beyond the end adds nothing.
    unsigned int key = firstKey;
    for (std::size_t i = skip; i < list.size(); ++i)
        names[key++] = list[i].contentName;
}
