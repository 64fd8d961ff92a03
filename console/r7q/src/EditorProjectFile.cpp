// The editor file (.T5E): the container of the running core's models, the user voices, the editor data and
// the favourites, and the storage assistant's two operations that write and read it whole in memory.
#include "r7q/EditorProjectFile.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "assistant/Assistant.h"
#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/ModelParams.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "cma/VoiceModelTables.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/Result.h"
#include "contsrv/Server.h"
#include "contsrv/Work.h"
#include "modelsrv/ModelNode.h"
#include "r7q/BridgeToIMemAPI.h"
#include "r7q/StorageAssistant.h"

using ContSrv::_ContType;

namespace r7q_editor_file
{

// Declared ahead of its definition because entryNumberOffset uses it first.
std::uint32_t bigEndian32(const unsigned char* bytes);

constexpr _ContType type(unsigned int code)
{
    return static_cast<_ContType>(code);
}

// The names of the model types, from 25 to 42 (39 is not part of the file).
const char* const kContentNames[18] = {"MultiModel",
                                       "ArpeggioModel",
                                       "VoiceModel",
                                       "SystemModel",
                                       "EditorData",
                                       "MicroTuningModel",
                                       "VoiceModeMultiModel",
                                       "VoiceModeArpeggioModel",
                                       "VoiceModeVoiceModel",
                                       "MasterEqModel",
                                       "MasterEffectModel",
                                       "AdInsertionModel",
                                       "AudioInputModel",
                                       "BypassModel",
                                       nullptr,
                                       "FavoriteData",
                                       "AdditionalCommonModel",
                                       "AdditionalPartsModel"};

const char* contentName(unsigned int code)
{
    // Code 29 picks index 4, "EditorData". Code 39 and codes outside 25 to 42 give null, which
    // must not reach the building of an entry's name and file name; saveModelData turns such codes
    // away beforehand.
    return code >= 25 && code <= 42 ? kContentNames[code - 25] : nullptr;
}

constexpr unsigned int kClientIndex = 1;
// The mode byte of the editor data.
constexpr char kVoiceMode = 0;
constexpr char kMultiMode = 5;
constexpr int kVoiceElements = 73;

// A part's three voice-selection bytes (bank select MSB, LSB, program) copied between two parameter arrays.
template <class From, class To> void copyVoiceSelection(From& from, To& to)
{
    for (unsigned short i = 0; i < 3; ++i)
    {
        // Set anew for each byte, so that a get that stores nothing does not pass on the byte
        // before it.
        unsigned char value = 0;
        (void)from.get(value, i, false);
        (void)to.set(value, i, false);
    }
}

// Calls come in pairs: extractModelData turns the correction off before it applies a voice image
// and on again right after. Leaving between the two would keep all the elements of that voice
// switched off.
void correctElements(CMA::VoiceParameterModel* voice, bool on)
{
    for (unsigned short e = 0; e < kVoiceElements; ++e)
        voice->element(e)->param8.changeCorrectType(on);
}

// Where parts' images lie inside the image of a node above them: a node's image is its children's images one
// after another, each padded to a multiple of 4 bytes. One walk finds them all (each wanted part's offset is
// kNotFound until found); left counts those not found yet.
constexpr unsigned int kNotFound = ~0u;
using PartOffsets = std::unordered_map<const ModelSrv::ModelPart*, unsigned int>;

void offsetsIn(ModelSrv::ModelPart& above, unsigned int base, PartOffsets& wanted, std::size_t& left)
{
    auto* node = dynamic_cast<ModelSrv::ModelNode*>(&above);
    if (!node)
        return;
    // A node's first child starts where the node itself starts, so the recursion below hands down
    // the child's own offset as the new base.
    unsigned int at = base;
    for (ModelSrv::ModelPart* child : node->getChildren())
    {
        if (left == 0)
            return;
        // A part already found keeps its first offset. Without this test a second meeting would
        // lower left twice for one part and end the walk too early.
        if (const auto found = wanted.find(child); found != wanted.end() && found->second == kNotFound)
        {
            found->second = at;
            --left;
        }
        offsetsIn(*child, at, wanted, left);
        // Rounds the child's size up to a multiple of 4: after a child of 5 bytes at offset 0 the
        // next one lies at (5 + 3) AND ~3 = 8. The same padding must be used as in the images, or
        // every later offset shifts.
        at += (child->getMemorySize(ModelSrv::ModelPartIndex_All) + 3u) & ~3u;
    }
}

using VoiceImageLayout = CEditorProjectFile::VoiceImageLayout;

// Finds where the voice type, the common 8-bit block and the 8-bit blocks of the elements lie in a
// voice image, by one walk over the live voice's tree. The layout is known only if every one of
// them was found; settleCommon and settleElements leave an image alone otherwise.
VoiceImageLayout voiceImageLayout(CMA::VoiceParameterModel& voice)
{
    PartOffsets wanted{{&voice.common.type, kNotFound}, {&voice.common.param8, kNotFound}};
    for (unsigned short e = 0; e < kVoiceElements; ++e)
        wanted.emplace(&voice.element(e)->param8, kNotFound);
    std::size_t left = wanted.size();
    offsetsIn(voice, 0, wanted, left);
    VoiceImageLayout layout;
    layout.known = left == 0;
    if (!layout.known)
        return layout;
    layout.type = wanted.at(&voice.common.type);
    layout.common = wanted.at(&voice.common.param8);
    // Looked up in element order, since the map keeps no order of its own.
    for (unsigned short e = 0; e < kVoiceElements; ++e)
        layout.elements.push_back(wanted.at(&voice.element(e)->param8));
    return layout;
}

// Writes each common 8-bit leaf of a voice image as a load will store it. A leaf that the image's voice type
// does not have keeps, in the editor, the value of the voice of the other type before it (an initial drum
// voice put on a part that played a normal voice keeps the normal voice's values there); a load stores 0 in
// it, and a value outside its row limited. The sub-category's limit follows the image's main category.
void settleCommon(unsigned char* image, unsigned int size, const VoiceImageLayout& layout)
{
    // The whole common block must lie inside the image before a leaf is written; otherwise nothing
    // is changed.
    if (!layout.known || layout.type >= size || layout.common + CMA::voiceCommonParam8Count > size)
        return;
    // The type comes from the image and not from the live voice, because an image of the other
    // mode's saved voice may be of another type than the voice now playing.
    const unsigned char type = CMA::CommonParam8SpecInterface::typeOf(image + layout.type);
    CMA::CommonParam8SpecInterface rows;
    unsigned char* leaves = image + layout.common;
    for (unsigned short i = 0; i < CMA::voiceCommonParam8Count; ++i)
    {
        unsigned char value = leaves[i];
        // correctOf works on value in place; when it refuses the value, the initial value of the
        // leaf's row for this voice type is stored instead.
        if (!rows.correctOf(type, i, value))
            value = CMA::CommonParam8SpecInterface::rowOf(type, i).initial;
        if (i == CMA::VoiceLeaf::CommonCategorySub)
        {
            // The limit depends on the main category held in this same image. A main category
            // beyond the table leaves the sub-category as the row's correction made it.
            const unsigned char main = leaves[CMA::VoiceLeaf::CommonCategoryMain];
            if (main < CMA::vceCateSubMaxValueCount && value > CMA::vceCateSubMaxValueTable[main])
                value = CMA::vceCateSubMaxValueTable[main];
        }
        leaves[i] = value;
    }
}

// Writes each element leaf of a voice image as a load will store it, so that the image comes back byte for
// byte whatever the editor held before. A load applies the elements with the break points kept in their
// order and every leaf corrected for the image's voice type: a value outside its row is limited, and a
// value its list does not hold is not stored at all (the leaf keeps what the editor had). Such values are
// left in elements a voice does not use by a voice of the other type before it (a normal voice keeps the
// drum keys of a drum voice it replaced); they become their row's initial value.
void settleElements(unsigned char* image, unsigned int size, const VoiceImageLayout& layout)
{
    if (!layout.known || layout.type >= size)
        return;
    const unsigned char type = CMA::ElementParam8SpecInterface::typeOf(image + layout.type);
    CMA::ElementParam8SpecInterface rows;
    for (unsigned int at : layout.elements)
    {
        // An element block that would run past the end stops the pass; the elements before it stay
        // settled.
        if (at + CMA::voiceElementParam8Count > size)
            return;
        unsigned char* leaves = image + at;
        for (unsigned short i = 0; i < CMA::voiceElementParam8Count; ++i)
        {
            unsigned char value = leaves[i];
            // The EQ's low frequency stays inside the range of the EQ type written before it.
            if (i == CMA::VoiceLeaf::ElementEqLowFrequency)
            {
                // With EQ type 0 a frequency of 200 becomes 182, and with EQ type 1 a frequency of
                // 50 becomes 83. Other EQ types set no limit here, and the row's correction below
                // still follows in each case.
                const unsigned char eqType = leaves[CMA::VoiceLeaf::ElementEqType];
                if (eqType == 0 && value >= 183)
                    value = 182;
                else if (eqType == 1 && value <= 82)
                    value = 83;
            }
            if (!rows.correctOf(type, i, value))
                value = CMA::ElementParam8SpecInterface::rowOf(type, i).initial;
            leaves[i] = value;
        }
    }
}

} // namespace r7q_editor_file

// Saving, checking and loading all walk the model types in this order. The editor data (29) and
// the favourites (40) are missing because they are plain byte blocks with save and load methods of
// their own.
const _ContType CEditorProjectFile::kModelTypes[15] = {
    r7q_editor_file::type(25), r7q_editor_file::type(26), r7q_editor_file::type(27),
    r7q_editor_file::type(31), r7q_editor_file::type(32), r7q_editor_file::type(33),
    r7q_editor_file::type(28), r7q_editor_file::type(30), r7q_editor_file::type(34),
    r7q_editor_file::type(35), r7q_editor_file::type(36), r7q_editor_file::type(37),
    r7q_editor_file::type(38), r7q_editor_file::type(41), r7q_editor_file::type(42)};

// The base class receives result and runs before m_core and m_bridge are set, so nothing done
// during its construction can use them. Callers test result before they call anything else. Core
// and bridge are held as plain pointers and have to outlive the file.
CEditorProjectFile::CEditorProjectFile(ContSrv::Data* data, unsigned int mode,
                                       ContSrv::ContainerServer* server, unsigned int requestId,
                                       unsigned int& result, CMA::Assistant* core, CBridgeToIMemAPI* bridge)
    : ContSrv::ProjectFile(data, mode, server, requestId, result), m_core(core), m_bridge(bridge)
{
    setClientPortIndex(r7q_editor_file::kClientIndex);
}

CEditorProjectFile::~CEditorProjectFile()
{
    // The owner writes the container (writeContainer) and checks it; a file it dropped writes nothing.
    discardWrite();
}

// The number of entries a complete type has, and the bound nodeOf puts on entry numbers. Type 33
// counts as 1 although a file may hold more entries of it; validateModelData lets those through
// and extractModelData does not apply them.
unsigned int CEditorProjectFile::entryCount(_ContType type) const
{
    switch (static_cast<unsigned int>(type))
    {
    case 27:
    case 42:
        return 16;
    case 30:
        return 8;
    case 37:
        return 2;
    default:
        return 1;
    }
}

// Maps a type and entry number to the live model part. Types 25 and 31 give the same multi, 26 and
// 32 the same arpeggio, and 33 is voice 0 of type 27: which of the pair stands for the live model
// depends on the running mode, and imageOf and extractModelData decide that. Null means no core, a
// number out of range or a type without a model.
ModelSrv::ModelPart* CEditorProjectFile::nodeOf(_ContType type, unsigned int number) const
{
    // The number is bounded before it is narrowed to 16 bits, so a large number cannot wrap round
    // to a valid part.
    if (!m_core || number >= entryCount(type))
        return nullptr;
    CMA::CoreModelServer& models = m_core->getCoreModel();
    const auto n = static_cast<unsigned short>(number);
    switch (static_cast<unsigned int>(type))
    {
    case 25:
    case 31:
        return models.multi();
    case 26:
    case 32:
        return models.arpeggio();
    case 27:
        return models.voice(n);
    case 33:
        return models.voice(0);
    case 28:
        return &models.system()->system;
    case 30:
        return models.system()->microTuning(n);
    case 34:
        return &models.system()->masterEq;
    case 35:
        return &models.system()->masterEffect;
    case 36:
        return &models.system()->adInsertion;
    case 37:
        return models.system()->audioInputPart(n);
    case 38:
        return &models.additional()->bypass;
    case 41:
        return &models.additional()->common;
    case 42:
        return models.additional()->part(n);
    default:
        return nullptr;
    }
}

unsigned int CEditorProjectFile::resetType(_ContType type)
{
    if (m_openMode == ContSrv::OpenMode_Read)
        return ContSrv::ContRes_PermissionDenied;
    m_writeOnDestroy = true;
    // The subscript creates the type's record even when no entry follows. The file thereby names a
    // type that is left empty, and validateModelData requires all the model types to be present.
    _DataFileInfo& info = m_catalogue[type];
    info.rewrite = true;
    info.entryChunkOffset = 0;
    info.dataChunkOffset = 0;
    info.entries.clear();
    return ContSrv::ContRes_Success;
}

// Enters a model type in the catalogue with the names, numbers and sizes of its entries. No model
// bytes are fetched here; takeImages or writeModelDataChunk gets them later through imageOf.
unsigned int CEditorProjectFile::saveModelData(_ContType type)
{
    const unsigned int code = static_cast<unsigned int>(type);
    if (m_openMode == ContSrv::OpenMode_Read)
        return ContSrv::ContRes_PermissionDenied;
    if (code < 25 || code > 42 || code == 29 || code == 39 || code == 40 || !m_bridge)
        return ContSrv::ContRes_UnknownError;
    (void)resetType(type);
    // Types 25 to 27 describe multi mode and 31 to 33 voice mode. The running mode's set is live,
    // and the other set exists only if the bridge has saved parameters. In voice mode with nothing
    // saved, 25 to 27 get no entries; in multi mode with nothing saved, 31 to 33 get none.
    const bool voiceMode = m_bridge->MAPI_isVoiceMode();
    const bool otherSaved = m_bridge->MAPI_isSavedParam();
    bool entries = true;
    if (code == 25 || code == 26 || code == 27)
        entries = !(voiceMode && !otherSaved);
    else if (code == 31 || code == 32 || code == 33)
        entries = voiceMode || otherSaved;
    // The type stays in the catalogue without entries, which validateModelData accepts for these
    // types as long as they are not those of the mode being loaded.
    if (!entries)
        return ContSrv::ContRes_Success;
    ModelSrv::ModelPart* first = nodeOf(type, 0);
    if (!first)
        return ContSrv::ContRes_UnknownError;
    // The size of part 0 is entered for all the type's entries, so the parts of one type must have
    // images of equal size.
    const unsigned int size = first->getMemorySize(ModelSrv::ModelPartIndex_All);
    for (unsigned int number = 0; number < entryCount(type); ++number)
    {
        EntryElement entry;
        entry.name = r7q_editor_file::contentName(code);
        entry.number = number;
        entry.dataSize = size;
        entry.fileName = std::string("::") + entry.name;
        m_catalogue[type].entries.push_back(entry);
    }
    return ContSrv::ContRes_Success;
}

namespace r7q_editor_file
{
// Enters a byte block as the single entry 0 of its type. An empty block still gets an entry, of
// size 0. The size entered must be that of the block kept for the write, so callers store the same
// data in the file object.
unsigned int saveBlock(CEditorProjectFile& file, ContSrv::ProjectFile::Catalogue& catalogue, _ContType type,
                       const std::vector<char>& data)
{
    ContSrv::ProjectFile::EntryElement entry;
    entry.name = contentName(static_cast<unsigned int>(type));
    entry.number = 0;
    entry.dataSize = static_cast<unsigned int>(data.size());
    entry.fileName = std::string("::") + entry.name;
    catalogue[type].entries.push_back(entry);
    (void)file;
    return ContSrv::ContRes_Success;
}
} // namespace r7q_editor_file

unsigned int CEditorProjectFile::saveEditorData(const std::vector<char>& data)
{
    if (const unsigned int reset = resetType(r7q_editor_file::type(29)); reset != ContSrv::ContRes_Success)
        return reset;
    // Copied because the block is written later, in writeModelDataChunk, when the caller's vector
    // may have changed or gone. Resetting first means that a file opened for reading refuses
    // before anything is replaced.
    m_editorData = data;
    return r7q_editor_file::saveBlock(*this, m_catalogue, r7q_editor_file::type(29), data);
}

unsigned int CEditorProjectFile::saveFavoriteData(const std::vector<char>& data)
{
    if (const unsigned int reset = resetType(r7q_editor_file::type(40)); reset != ContSrv::ContRes_Success)
        return reset;
    m_favoriteData = data;
    return r7q_editor_file::saveBlock(*this, m_catalogue, r7q_editor_file::type(40), data);
}

// Writes one entry's bytes from one of three sources: the kept block for types 29 and 40, the
// image taken earlier once takeImages has finished, or else an image made now from the running
// models.
unsigned int CEditorProjectFile::writeModelDataChunk(_ContType type, EntryElement& entry)
{
    const unsigned int code = static_cast<unsigned int>(type);
    const auto writeBytes = [this](const void* bytes, unsigned int size)
    {
        // An empty block counts as written. It never reaches the data object, so a null pointer
        // from an empty vector is not passed on.
        if (size == 0)
            return ContSrv::ContRes_Success;
        if (m_data->write(static_cast<const unsigned char*>(bytes), size) != size)
            return m_lastResult = ContSrv::ContRes_WriteError;
        return ContSrv::ContRes_Success;
    };
    if (code == 29)
        return writeBytes(m_editorData.data(), static_cast<unsigned int>(m_editorData.size()));
    if (code == 40)
        return writeBytes(m_favoriteData.data(), static_cast<unsigned int>(m_favoriteData.size()));
    if (m_imagesTaken)
    {
        // Found by the entry's address, so the container must hand over the very catalogue entry
        // that takeImages saw and not a copy.
        const auto taken = m_taken.find(&entry);
        if (taken == m_taken.end())
            return ContSrv::ContRes_UnknownError;
        return writeImage(taken->second.bytes, taken->second.layout, taken->second.voice);
    }
    std::vector<unsigned char> image;
    VoiceImageLayout layout;
    bool voice = false;
    if (const unsigned int made = imageOf(type, entry, image, layout, voice);
        made != ContSrv::ContRes_Success)
        return made;
    return writeImage(image, layout, voice);
}

// Voice images are settled in place just before they are written, whether they were taken earlier
// or made this moment, so both ways give the same bytes. Settling changes values but not the
// length, and the size in the catalogue stays right.
unsigned int CEditorProjectFile::writeImage(std::vector<unsigned char>& image, const VoiceImageLayout& layout,
                                            bool voice)
{
    const auto size = static_cast<unsigned int>(image.size());
    if (voice)
    {
        r7q_editor_file::settleCommon(image.data(), size, layout);
        r7q_editor_file::settleElements(image.data(), size, layout);
    }
    if (size != 0 && m_data->write(image.data(), size) != size)
        return m_lastResult = ContSrv::ContRes_WriteError;
    return ContSrv::ContRes_Success;
}

// Fills image with the bytes of one model entry and, for types 27 and 33, the layout needed to
// settle it. The running mode's types are serialized from the live models; the other mode's come
// from the copies the bridge saved. Types beyond those two sets are live in both modes.
unsigned int CEditorProjectFile::imageOf(_ContType type, const EntryElement& entry,
                                         std::vector<unsigned char>& image, VoiceImageLayout& layout,
                                         bool& voice)
{
    const unsigned int code = static_cast<unsigned int>(type);
    voice = false;
    // Type 33 has a single voice, number 0. The editor data and the favourites have no model image
    // and are turned away as well.
    if (code < 25 || code > 42 || code == 29 || code == 39 || code == 40 ||
        (code == 33 && entry.number != 0) || !m_bridge)
        return ContSrv::ContRes_UnknownError;
    ModelSrv::ModelPart* node = nodeOf(type, entry.number);
    if (!node)
        return ContSrv::ContRes_UnknownError;
    const unsigned int size = node->getMemorySize(ModelSrv::ModelPartIndex_All);
    std::vector<unsigned char>& buffer = image;
    // Sized and zeroed beforehand, so bytes that a saved copy does not fill go into the file as 0.
    buffer.assign(size, 0);
    const bool voiceMode = m_bridge->MAPI_isVoiceMode();
    const int capacity = static_cast<int>(size);
    switch (code)
    {
    // Multi mode's own set: live while multi mode runs, otherwise the saved copy, with the voice
    // fetched by its part number.
    case 25:
    case 26:
    case 27:
        if (!voiceMode)
            (void)node->serialize(buffer.data(), ModelSrv::ModelPartIndex_All);
        else if (code == 25)
            (void)m_bridge->MAPI_getSavedMultiParam(buffer.data(), capacity);
        else if (code == 26)
            (void)m_bridge->MAPI_getSavedArpeggioParam(buffer.data(), capacity);
        else
            (void)m_bridge->MAPI_getSavedVoiceParam(buffer.data(), capacity, static_cast<int>(entry.number));
        break;
    // The mirror of the set above: saved copies while multi mode runs, live models in voice mode.
    case 31:
    case 32:
    case 33:
        if (!voiceMode)
        {
            if (code == 31)
                (void)m_bridge->MAPI_getSavedMultiParam(buffer.data(), capacity);
            else if (code == 32)
                (void)m_bridge->MAPI_getSavedArpeggioParam(buffer.data(), capacity);
            else
                (void)m_bridge->MAPI_getSavedVoiceParam(buffer.data(), capacity, 0);
        }
        else
        {
            if (code == 31)
            {
                // In voice mode the additional model's voice holds the current voice selection, so
                // it is copied into part 0 of the multi before that is serialized. This changes
                // the live multi during a save. extractModelData copies the other way on loading.
                CMA::CoreModelServer& models = m_core->getCoreModel();
                r7q_editor_file::copyVoiceSelection(models.additional()->voice.param8,
                                                    models.multi()->part(0)->voice);
            }
            (void)node->serialize(buffer.data(), ModelSrv::ModelPartIndex_All);
        }
        break;
    default:
        (void)node->serialize(buffer.data(), ModelSrv::ModelPartIndex_All);
        break;
    }
    if (code == 27 || code == 33)
    {
        // The layout is measured on the live voice of the same number even when the bytes came
        // from the bridge, since it depends on the structure of the tree and not on its values.
        layout = r7q_editor_file::voiceImageLayout(*static_cast<CMA::VoiceParameterModel*>(node));
        voice = true;
    }
    return ContSrv::ContRes_Success;
}

// Before takeImages has finished, the container's own way of reading the content files applies.
// Afterwards the bytes come from memory alone, and their number must equal the size already
// entered in the catalogue.
unsigned int CEditorProjectFile::writeContentDataChunk(_ContType type, const std::string& directory,
                                                       EntryElement& entry)
{
    if (!m_imagesTaken)
        return ProjectFile::writeContentDataChunk(type, directory, entry);
    const auto taken = m_taken.find(&entry);
    if (taken == m_taken.end() || taken->second.bytes.size() != entry.dataSize)
        return ContSrv::ContRes_InvalidParameter;
    if (m_data->write(taken->second.bytes.data(), entry.dataSize) != entry.dataSize)
        return m_lastResult = ContSrv::ContRes_WriteError;
    return ContSrv::ContRes_Success;
}

// Copies everything the write will need, so that later changes to the models or the voice files do
// not reach the file. It must come after all the save calls, as it walks the catalogue they
// filled. On a failure m_imagesTaken stays false, and a write would still turn to the live
// sources.
unsigned int CEditorProjectFile::takeImages()
{
    using namespace ContSrv;
    if (m_openMode == OpenMode_Read)
        return ContRes_PermissionDenied;
    for (const auto& [type, info] : m_catalogue)
    {
        const unsigned int code = static_cast<unsigned int>(type);
        // These two were copied when they were saved.
        if (code == 29 || code == 40)
            continue;
        const bool model = code >= 25 && code <= 42;
        // Only user voices and other content types have files in a work directory; model images
        // come from memory.
        const std::string directory = model ? std::string() : workDirectory(type);
        for (const EntryElement& entry : info.entries)
        {
            TakenImage taken;
            if (model)
            {
                if (const unsigned int made = imageOf(type, entry, taken.bytes, taken.layout, taken.voice);
                    made != ContRes_Success)
                    return made;
            }
            else if (entry.dataSize > 0)
            {
                // A user voice: its file's bytes, as the container's write would read them.
                unsigned int result = ContRes_Success;
                const std::unique_ptr<Data> bytes = readContentFile(directory, entry, result);
                if (!bytes)
                    return result;
                taken.bytes.assign(bytes->payloadBytes(), bytes->payloadBytes() + entry.dataSize);
            }
            // The key is the entry's address in the catalogue. Adding or resetting entries after
            // this point can move or destroy them, and the write would no longer find their
            // images.
            m_taken[&entry] = std::move(taken);
        }
    }
    // The write reads only what was taken; it still tells the server its progress and asks it whether it is
    // cancelled, which take the server's own locks.
    m_imagesTaken = true;
    return ContRes_Success;
}

unsigned int CEditorProjectFile::entryNumberOffset(const _DataFileInfo& info, std::size_t index) const
{
    // The items follow the chunk's id, size and entry count; each is "Entr", its size, then its fields,
    // the content number 16 bytes into them. Parsed whole already: the walk stays inside the file.
    const unsigned char* bytes = containerBytes();
    const std::size_t size = containerSize();
    // Example: with the chunk at 100 the first item lies at 112 and its number at 112 + 8 + 16 =
    // 136. If that item's size field says 40, the second lies at 112 + 48 = 160 and its number at
    // 184.
    std::size_t item = std::size_t(info.entryChunkOffset) + 12;
    for (std::size_t i = 0; i < index && bytes && item + 8 <= size; ++i)
        item += 8 + r7q_editor_file::bigEndian32(bytes + item + 4);
    return static_cast<unsigned int>(item + 8 + 16);
}

// Checks all that a load will read, without changing a model or a voice, and notes the place of
// the first fault for verdictOfReadFault. On success mode, unless null, receives 0 for voice mode,
// 5 for multi mode or -1 when the file does not say; on a fault it is left alone.
unsigned int CEditorProjectFile::validateModelData(int* mode)
{
    using ContSrv::ContRes_BadFileFormat;
    using ContSrv::ContRes_Success;
    // Every editor file has all its model types; a container with none of them is some other file.
    unsigned int present = 0;
    for (_ContType type : kModelTypes)
        present += m_catalogue.count(type) != 0 ? 1 : 0;
    // Offset 0 is what verdictOfReadFault turns into "not of this kind". If some types are there
    // and others not, the fault is put at the end of the header and the file counts as damaged.
    if (present != std::size(kModelTypes))
        return noteFault(ContRes_BadFileFormat, present == 0 ? 0 : HeaderSize, false);
    for (_ContType type : kModelTypes)
    {
        const unsigned int code = static_cast<unsigned int>(type);
        const ContSrv::ProjectFile::_DataFileInfo& info = m_catalogue.at(type);
        const std::size_t count = info.entries.size();
        // These five may be empty because saveModelData leaves out the other mode's set when
        // nothing was saved. Type 33 may have any number of entries here; the mode check further
        // down still asks for its entry 0 where voice mode is loaded.
        const bool optional = code == 25 || code == 26 || code == 27 || code == 31 || code == 32;
        if (code != 33 && count != entryCount(type) && !(optional && count == 0))
            return noteFault(ContRes_BadFileFormat, info.entryChunkOffset, false);
        for (std::size_t index = 0; index < count; ++index)
        {
            const EntryElement& entry = info.entries[index];
            // The load registers every entry with the server, and reads the data of each, a voice-mode
            // snapshot's entries of other numbers than 0 included, before it skips those.
            if (m_server && !m_server->placesEntry(type, entry))
                return noteFault(ContRes_BadFileFormat, entryNumberOffset(info, index), false);
            // Such an entry is not applied to a model, so its size is not compared with one; its
            // data must merely be there.
            if (code == 33 && entry.number != 0)
            {
                if (const unsigned int seek = seekToData(entry); seek != ContRes_Success)
                    return seek;
                continue;
            }
            ModelSrv::ModelPart* node = nodeOf(type, entry.number);
            // The sizes must agree exactly, since the load hands the bytes to the model as an
            // image of that length.
            if (!node || node->getMemorySize(ModelSrv::ModelPartIndex_All) != entry.dataSize)
                return noteFault(ContRes_BadFileFormat, entry.dataOffset, false);
            if (const unsigned int seek = seekToData(entry); seek != ContRes_Success)
                return seek;
        }
    }
    // Both blocks may be missing, but one that is present must have all its data.
    for (unsigned int code : {29u, 40u})
    {
        const auto found = m_catalogue.find(r7q_editor_file::type(code));
        if (found == m_catalogue.end())
            continue;
        for (const EntryElement& entry : found->second.entries)
            if (const unsigned int seek = seekToData(entry); seek != ContRes_Success)
                return seek;
    }
    // The user voices are read by the same load: an entry that claims more bytes than its data holds is
    // found here, before the voices of the open document go.
    // Each must also find its place among the user voices, taken one after another in the user voice table
    // the load empties first: the load stops at the first that does not, and the voices of the open document
    // are gone by then. A number no voice has is damage; a voice that finds every place of its kind taken
    // by the voices before it is a file holding more than the editor does.
    if (const auto voices = m_catalogue.find(ContSrv::ContType_Voice); voices != m_catalogue.end())
    {
        const std::vector<EntryElement>& entries = voices->second.entries;
        for (const EntryElement& entry : entries)
            if (const unsigned int seek = seekToData(entry); seek != ContRes_Success)
                return seek;
        // The result is the index of the first voice without a place, or the number of entries if
        // all fit. Without a server there is no table to test against, and all count as placed.
        const std::size_t unplaced =
            m_server ? m_server->firstUnplacedEntry(ContSrv::ContType_Voice, entries, true) : entries.size();
        if (unplaced < entries.size())
        {
            const unsigned int at = entryNumberOffset(voices->second, unplaced);
            // The voice is tried again alone in an emptied table. Index 0 means that it finds no
            // place even there, so its number is at fault; otherwise the voices before it took the
            // room.
            if (m_server->firstUnplacedEntry(ContSrv::ContType_Voice, {entries[unplaced]}, true) == 0)
                return noteFault(ContRes_BadFileFormat, at, false);
            // Kept beside the noted fault so that inspect can tell a file with too many voices
            // from a damaged one.
            m_voiceWithoutPlace =
                VoiceWithoutPlace{true, unplaced, entries.size(), entries[unplaced].number, at};
            return noteFault(ContRes_BadFileFormat, at, false);
        }
    }
    // The editor data is the mode byte the editor writes, or nothing.
    std::vector<char> editorData;
    if (const unsigned int read = loadEditorData(editorData); read != ContRes_Success)
        return read;
    int fileMode = -1;
    if (!editorData.empty())
    {
        const auto editorEntry = m_catalogue.find(r7q_editor_file::type(29));
        // loadBlock keeps the data of the last entry, so that is the entry whose offset is
        // reported.
        const unsigned int at = editorEntry->second.entries.back().dataOffset;
        if (editorData.size() != 1 ||
            (editorData[0] != r7q_editor_file::kVoiceMode && editorData[0] != r7q_editor_file::kMultiMode))
            return noteFault(ContRes_BadFileFormat, at, false);
        fileMode = editorData[0];
    }
    // The models of the mode the file is loaded in are all there: nothing of another document fills a gap.
    const bool voiceMode =
        fileMode >= 0 ? fileMode == r7q_editor_file::kVoiceMode : m_bridge && m_bridge->MAPI_isVoiceMode();
    // A file with mode byte 5 needs entry 0 first in each of 25, 26 and 27; one with mode byte 0
    // needs it in 31, 32 and 33. A file without a mode byte is held to the mode now running.
    static constexpr unsigned int kVoiceModeTypes[] = {31, 32, 33};
    static constexpr unsigned int kMultiModeTypes[] = {25, 26, 27};
    for (unsigned int code : voiceMode ? kVoiceModeTypes : kMultiModeTypes)
    {
        const ContSrv::ProjectFile::_DataFileInfo& info = m_catalogue.at(r7q_editor_file::type(code));
        if (info.entries.empty() || info.entries.front().number != 0)
            return noteFault(ContRes_BadFileFormat, info.entryChunkOffset, false);
    }
    if (mode)
        *mode = fileMode;
    return ContRes_Success;
}

namespace r7q_editor_file
{
// Four bytes must be readable at the pointer. 00 00 01 10 hex gives 272. Each byte is widened to
// unsigned before its shift, so a high first byte does not land in a sign bit.
std::uint32_t bigEndian32(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 |
           bytes[3];
}

// A version text "a.b.c" as its three numbers; false for any other text.
bool versionNumbers(const std::string& text, int (&numbers)[3])
{
    int field = 0;
    bool digit = false;
    numbers[0] = numbers[1] = numbers[2] = 0;
    for (char c : text)
    {
        if (c >= '0' && c <= '9')
        {
            // Tested before another digit is added, so a field reaches at most 9999 x 10 + 9 =
            // 99999 and cannot overflow.
            if (numbers[field] > 9999)
                return false;
            numbers[field] = numbers[field] * 10 + (c - '0');
            digit = true;
        }
        else if (c == '.' && digit && field < 2)
        {
            ++field;
            digit = false;
        }
        else
            return false;
    }
    return digit && field == 2;
}
} // namespace r7q_editor_file

// Tells whether a file can be loaded and, if not, why and where, without loading it. The raw
// header and catalogue are checked first, which gives exact offsets and tells a short file from a
// foreign one. Then the container is parsed and validateModelData runs on it, as
// setR7QEditorFileData does before it changes anything.
EditorFileVerdict CEditorProjectFile::inspect(ContSrv::Data& data, ContSrv::ContainerServer* server,
                                              CMA::Assistant* core, CBridgeToIMemAPI* bridge)
{
    using namespace r7q_editor_file;
    EditorFileVerdict verdict;
    const unsigned int size = data.payloadSize();
    const unsigned char* bytes = data.payloadBytes();
    const auto found = [&](EditorFileVerdict::Kind kind, unsigned int offset)
    {
        verdict.kind = kind;
        verdict.offset = offset;
        return verdict;
    };
    if (size == 0)
        return found(EditorFileVerdict::kEmpty, 0);
    // The magic with its NUL, then the header.
    if (std::memcmp(bytes, Magic, std::min<std::size_t>(size, sizeof Magic)) != 0)
        return found(EditorFileVerdict::kNotAnEditorFile, 0);
    // The comparison above covers only as many bytes as the file has, so a short file that begins
    // like the magic arrives here and is called cut short instead of foreign.
    if (size < HeaderSize)
        return found(EditorFileVerdict::kCutShort, size);
    // The version field has 16 bytes and need not end in a NUL, hence the bounded length.
    const std::string version(reinterpret_cast<const char*>(bytes + 16),
                              strnlen(reinterpret_cast<const char*>(bytes + 16), 16));
    int numbers[3];
    int current[3];
    (void)versionNumbers(CurrentVersion, current);
    if (!versionNumbers(version, numbers))
        return found(EditorFileVerdict::kDamaged, 16);
    // Compared number by number, so 1.10.0 is newer than 1.9.0, which a comparison of the texts
    // would turn round. An older or equal version passes.
    if (std::lexicographical_compare(current, current + 3, numbers, numbers + 3))
    {
        verdict.version = version;
        return found(EditorFileVerdict::kNewerVersion, 16);
    }
    // The catalogue: two records per type (the entry chunk's, then after all of them the data chunks'), the
    // first chunk right behind it and every chunk after the one before.
    const std::uint32_t catalogue = bigEndian32(bytes + 32);
    // Each type takes two records of 8 bytes, so the length is a multiple of 16, and 43 types at
    // most make 688 bytes.
    if (catalogue == 0 || catalogue % 16 != 0 || catalogue > 16 * 43)
        return found(EditorFileVerdict::kDamaged, 32);
    // The file is known to hold the header, so the subtraction cannot wrap. After this test the
    // loop below reads its records inside the file.
    if (catalogue > size - HeaderSize)
        return found(EditorFileVerdict::kCutShort, size);
    std::uint32_t last = 0;
    for (std::uint32_t at = HeaderSize; at < HeaderSize + catalogue; at += 8)
    {
        // A record is a four-character type followed by a four-byte offset, so a bad type is
        // reported at the record and a bad offset 4 bytes further on.
        const std::uint32_t offset = bigEndian32(bytes + at + 4);
        if (getContentType(reinterpret_cast<const char*>(bytes + at)) == ContSrv::ContType_Void)
            return found(EditorFileVerdict::kDamaged, at);
        if (at == HeaderSize ? offset != HeaderSize + catalogue : offset <= last)
            return found(EditorFileVerdict::kDamaged, at + 4);
        last = offset;
    }
    // The last chunk needs 8 bytes for its id and size. As the offsets rise, this one test covers
    // all the chunks before it. The file holds a catalogue of at least 16 bytes, so size - 8 does
    // not wrap.
    if (last > size - 8)
        return found(EditorFileVerdict::kCutShort, size);

    (void)data.seekPayload(0);
    unsigned int result = ContSrv::ContRes_Void;
    CEditorProjectFile file(&data, ContSrv::OpenMode_Read, server, r7q_editor_file::kClientIndex, result,
                            core, bridge);
    int mode = -1;
    if (result == ContSrv::ContRes_Success)
        result = file.validateModelData(&mode);
    if (result == ContSrv::ContRes_Success)
    {
        verdict.mode = mode;
        return verdict;
    }
    // Asked before the read fault, because validateModelData also notes an ordinary format fault
    // for this case, which would come out as damage.
    if (const VoiceWithoutPlace& full = file.voiceWithoutPlace(); full.found)
    {
        // The index counts from 0 and the message from 1.
        verdict.voice = full.index + 1;
        verdict.voices = full.count;
        verdict.number = full.number;
        return found(EditorFileVerdict::kVoicesDoNotFit, full.offset);
    }
    return verdictOfReadFault(file.getReadFault(), size, EditorFileVerdict::kNotAnEditorFile);
}

// Turns the container's noted fault into a verdict. The particular causes are tested before the
// general ones, since they too carry an offset and would otherwise end as plain damage. The caller
// chooses with notOfTheKind what a file with nothing recognisable in it is called.
EditorFileVerdict CEditorProjectFile::verdictOfReadFault(const ReadFault& fault, unsigned int size,
                                                         EditorFileVerdict::Kind notOfTheKind)
{
    EditorFileVerdict verdict;
    const auto found = [&](EditorFileVerdict::Kind kind, unsigned int offset)
    {
        verdict.kind = kind;
        verdict.offset = offset;
        return verdict;
    };
    if (fault.found && fault.relatedFiles != 0)
    {
        verdict.relatedFiles = fault.relatedFiles;
        return found(EditorFileVerdict::kTooManyRelatedFiles, fault.offset);
    }
    if (fault.found && fault.relatedFilesInFile != 0)
    {
        verdict.relatedFiles = fault.relatedFilesInFile;
        verdict.bankVoices = fault.ofBankVoices;
        return found(EditorFileVerdict::kTooManyRelatedFilesInFile, fault.offset);
    }
    if (fault.found && fault.repeatedEntry != 0)
    {
        verdict.number = fault.number;
        verdict.earlierEntry = fault.repeatedEntry;
        return found(EditorFileVerdict::kRepeatedNumber, fault.offset);
    }
    // The size is reported in place of the fault's offset, because the message says after how many
    // bytes the file ends.
    if (fault.found && fault.cutShort)
        return found(EditorFileVerdict::kCutShort, size);
    if (fault.found && fault.offset == 0)
        return found(notOfTheKind, 0);
    // A failure without a noted fault is placed at the end of the header, as no better offset is
    // known.
    return found(EditorFileVerdict::kDamaged, fault.found ? fault.offset : HeaderSize);
}

// Gives the cause as part of a sentence, without a capital or full stop, for the caller to build
// into its message. A sound file gives an empty text.
QString EditorFileVerdict::reason() const
{
    switch (kind)
    {
    case kSound:
        return QString();
    case kEmpty:
        return QStringLiteral("the file is empty");
    case kNotAnEditorFile:
        return QStringLiteral("it is not a Tarnlow A / Tarnlow B editor file");
    case kCutShort:
        return QStringLiteral("the file is cut short: it ends after %1 bytes, before its contents do")
            .arg(offset);
    case kDamaged:
        return QStringLiteral("the file is damaged at byte %1").arg(offset);
    case kVoicesDoNotFit:
        // The voice number is shown as six hex digits, so 3F01 hex appears as 003F01.
        return QStringLiteral(
                   "its user voices do not all fit into the editor: voice %1 of its %2 (number %3, "
                   "byte %4) finds every place for it taken by the voices before it")
            .arg(voice)
            .arg(voices)
            .arg(QString::number(number, 16).toUpper().rightJustified(6, QLatin1Char('0')))
            .arg(offset);
    case kNewerVersion:
        // Both texts go into one arg call, so a percent sign inside the version taken from the
        // file is not mistaken for a place to fill.
        return QStringLiteral(
                   "it was saved by a newer version of the editor (file format %1; this version reads "
                   "files up to %2)")
            .arg(QString::fromStdString(version), QString::fromLatin1(ContSrv::ProjectFile::CurrentVersion));
    case kTooManyRelatedFiles:
        return QStringLiteral("its entry at byte %1 names %2 related files, and an entry may name at most %3")
            .arg(offset)
            .arg(static_cast<qulonglong>(relatedFiles))
            .arg(static_cast<qulonglong>(ContSrv::RelatedFiles_Max));
    case kTooManyRelatedFilesInFile:
        // User bank voices and all other entries are counted apart and have different limits;
        // bankVoices picks both the wording and the limit.
        return QStringLiteral(
                   "%1 name %2 related files up to the entry at byte %3, and those of a file may name at "
                   "most %4 together")
            .arg(bankVoices ? QStringLiteral("the voices of its user banks")
                            : QStringLiteral("its entries beside the voices of the user banks"))
            .arg(static_cast<qulonglong>(relatedFiles))
            .arg(offset)
            .arg(static_cast<qulonglong>(bankVoices ? ContSrv::RelatedFilesOfBankVoices_Max
                                                    : ContSrv::RelatedFilesOfOtherEntries_Max));
    case kNotAnAllDataFile:
        return QStringLiteral("it is not an all-data file this editor reads");
    case kEditorFileNotAllData:
        return QStringLiteral("it is a Tarnlow A / Tarnlow B editor file, not an all-data file (an editor "
                              "file's name ends in .T5E)");
    case kRepeatedNumber:
        return QStringLiteral("its entry at byte %1 has the number %2 of the entry at byte %3 before it")
            .arg(offset)
            .arg(QString::number(number, 16).toUpper().rightJustified(6, QLatin1Char('0')))
            .arg(earlierEntry);
    }
    return QString();
}

// Loads one model entry: finds its data, registers it with the server, then applies the bytes to
// the live model or gives them to the bridge as the other mode's saved copy. It is the counterpart
// of imageOf and must sort types and modes the same way, or a saved file would come back into the
// wrong place.
unsigned int CEditorProjectFile::extractModelData(_ContType type, EntryElement& entry)
{
    const unsigned int code = static_cast<unsigned int>(type);
    if (const unsigned int seek = seekToData(entry); seek != ContSrv::ContRes_Success)
        return seek;
    if (m_server)
        if (const unsigned int info = m_server->setEntryInformation(type, entry);
            info != ContSrv::ContRes_Success)
            return info;
    if (code < 25 || code > 42 || code == 29 || code == 39 || code == 40 || !m_bridge || !m_core)
        return ContSrv::ContRes_UnknownError;
    // Entries of other numbers are registered above but not applied, since type 33 has one voice.
    if (code == 33 && entry.number != 0)
        return ContSrv::ContRes_Success;
    ModelSrv::ModelPart* node = nodeOf(type, entry.number);
    // An image of any other length than its node's is refused: a short one would be read beyond its end.
    if (!node || node->getMemorySize(ModelSrv::ModelPartIndex_All) != entry.dataSize)
        return ContSrv::ContRes_BadFileFormat;
    std::unique_ptr<ContSrv::Data> image(makeData<ContSrv::Data>(entry.dataSize, 0, 1));
    if (!image)
        return m_lastResult = ContSrv::ContRes_ReadError;
    void* bytes = image->payloadBytes();
    const int length = static_cast<int>(entry.dataSize);
    const auto apply = [&](ModelSrv::ModelPart* target)
    { (void)target->setMemoryImage(bytes, entry.dataSize, false, ModelSrv::ModelPartIndex_All); };
    CMA::CoreModelServer& models = m_core->getCoreModel();
    // The running mode decides here, while validateModelData checks the set of the mode named in
    // the file. The two agree only when the editor is already in the file's mode.
    const bool voiceMode = m_bridge->MAPI_isVoiceMode();
    switch (code)
    {
    case 25:
    case 26:
    case 27:
        if (voiceMode)
        {
            if (code == 25)
                (void)m_bridge->MAPI_setSavedMultiParam(bytes, length);
            else if (code == 26)
                (void)m_bridge->MAPI_setSavedArpeggioParam(bytes, length);
            else
                (void)m_bridge->MAPI_setSavedVoiceParam(bytes, length, static_cast<int>(entry.number));
        }
        else if (code == 25)
        {
            // Held off while the image is stored and allowed again straight after. Nothing between
            // the two calls leaves the function, so it is not left off.
            m_core->enableMultiParamCorrectAndProgramChange(false);
            apply(node);
            m_core->enableMultiParamCorrectAndProgramChange(true);
        }
        else if (code == 26)
            apply(node);
        else
        {
            auto* voice = models.voice(static_cast<unsigned short>(entry.number));
            // The correction of the elements is off only while the image goes in.
            r7q_editor_file::correctElements(voice, false);
            apply(node);
            r7q_editor_file::correctElements(voice, true);
        }
        break;
    case 31:
    case 32:
    case 33:
        if (!voiceMode)
        {
            if (code == 31)
                (void)m_bridge->MAPI_setSavedMultiParam(bytes, length);
            else if (code == 32)
                (void)m_bridge->MAPI_setSavedArpeggioParam(bytes, length);
            else
                (void)m_bridge->MAPI_setSavedVoiceParam(bytes, length, 0);
        }
        else if (code == 31)
        {
            m_core->enableMultiParamCorrectAndProgramChange(false);
            apply(node);
            // Follows apply because it reads the selection just stored in part 0, and hands it to
            // the additional model's voice. It stays inside the held-off stretch.
            r7q_editor_file::copyVoiceSelection(models.multi()->part(0)->voice,
                                                models.additional()->voice.param8);
            m_core->enableMultiParamCorrectAndProgramChange(true);
        }
        else if (code == 32)
            apply(node);
        else
        {
            r7q_editor_file::correctElements(models.voice(0), false);
            apply(node);
            r7q_editor_file::correctElements(models.voice(0), true);
        }
        break;
    default:
        apply(node);
        break;
    }
    return ContSrv::ContRes_Success;
}

unsigned int CEditorProjectFile::loadVoiceData()
{
    std::vector<EntryElement> entries;
    (void)getEntryList(entries, ContSrv::ContType_Voice, ContSrv::ContentNumber_All);
    // A file without user voices is valid, so an empty list is a success.
    if (entries.empty())
        return ContSrv::ContRes_Success;
    // Every entry or the load fails: an entry the server cannot place answers ContRes_DoNothing, and the
    // entries after it are never read.
    return loadContentData(ContSrv::ContType_Voice, entries);
}

// Stops at the first entry that fails; the entries applied before it stay in the models.
unsigned int CEditorProjectFile::loadModelData(_ContType type)
{
    std::vector<EntryElement> entries;
    (void)getEntryList(entries, type, ContSrv::ContentNumber_All);
    for (EntryElement& entry : entries)
        if (const unsigned int result = extractModelData(type, entry); result != ContSrv::ContRes_Success)
            return result;
    return ContSrv::ContRes_Success;
}

// With several entries the last one wins. An entry of size 0 empties data, and a type without
// entries leaves data as the caller passed it, so callers start with an empty vector if they want
// to tell the two apart.
unsigned int CEditorProjectFile::loadBlock(_ContType type, std::vector<char>& data)
{
    std::vector<EntryElement> entries;
    (void)getEntryList(entries, type, ContSrv::ContentNumber_All);
    for (const EntryElement& entry : entries)
    {
        if (const unsigned int seek = seekToData(entry); seek != ContSrv::ContRes_Success)
            return seek;
        if (entry.dataSize == 0)
        {
            data.clear();
            continue;
        }
        std::unique_ptr<ContSrv::Data> bytes(makeData<ContSrv::Data>(entry.dataSize, 0, 1));
        if (!bytes)
            return m_lastResult = ContSrv::ContRes_ReadError;
        data.assign(reinterpret_cast<const char*>(bytes->payloadBytes()),
                    reinterpret_cast<const char*>(bytes->payloadBytes()) + entry.dataSize);
    }
    return ContSrv::ContRes_Success;
}

unsigned int CEditorProjectFile::loadEditorData(std::vector<char>& data)
{
    return loadBlock(r7q_editor_file::type(29), data);
}

unsigned int CEditorProjectFile::loadFavoriteData(std::vector<char>& data)
{
    return loadBlock(r7q_editor_file::type(40), data);
}

// --- the storage assistant's editor-file operations -----------------------------------------------------

std::unique_ptr<CEditorProjectFile>
CR7QStorageAssistant::takeR7QEditorFile(ContSrv::Data& data, const std::vector<char>& editorData)
{
    using namespace ContSrv;
    // Saving has two steps. This one gathers voices, models, editor data and favourites and
    // returns a file that holds copies; writeTakenR7QEditorFile then builds the container. The
    // file keeps pointers to the server, the core and the bridge, and was given data to write
    // into, so all of these must live until the second step is done. Any failure gives null.
    unsigned int result = ContRes_Void;
    auto file = std::make_unique<CEditorProjectFile>(
        &data, OpenMode_Write, m_server, r7q_editor_file::kClientIndex, result, m_core, m_bridge.get());
    if (result != ContRes_Success || !m_server)
        return nullptr;
    std::vector<_ContentInfo> voices;
    (void)m_server->getContentInfoList(ContType_Voice, voices);
    // The user voices are entered first, then the models, the editor data and the favourites. What
    // is entered here is names and sizes; the bytes of voices and models are fetched by
    // takeImages.
    if (file->saveContentData(ContType_Voice, voices) != ContRes_Success)
        return nullptr;
    for (_ContType type : CEditorProjectFile::kModelTypes)
        if (file->saveModelData(type) != ContRes_Success)
            return nullptr;
    if (file->saveEditorData(editorData) != ContRes_Success)
        return nullptr;
    std::vector<char> favorites;
    if (!m_bridge->getFavoriteData(favorites) || file->saveFavoriteData(favorites) != ContRes_Success)
        return nullptr;
    // Comes last, because the images are keyed by catalogue entries that no later save may
    // disturb.
    if (file->takeImages() != ContRes_Success)
        return nullptr;
    return file;
}

// Uses up the file: it is destroyed on return whatever the result. A null file, as the first step
// gives on failure, answers false.
bool CR7QStorageAssistant::writeTakenR7QEditorFile(std::unique_ptr<CEditorProjectFile> file)
{
    using namespace ContSrv;
    // The container is built whole here: a failed or cancelled build hands nothing on.
    return file && file->writeContainer() == ContRes_Success && file->getWriteResult() == ContRes_Success &&
           !file->isWriteCancelled();
}

// Replaces the open document by the file's contents. Everything that can be checked is checked
// before removeContent; from there on a failure returns false with the document partly replaced,
// as nothing is put back.
bool CR7QStorageAssistant::setR7QEditorFileData(ContSrv::Data& data, ContSrv::Work* work,
                                                std::vector<char>& editorData)
{
    using namespace ContSrv;
    if (!work || !m_server)
        return false;
    // The whole container is parsed and checked before the user voices go.
    unsigned int result = ContRes_Void;
    CEditorProjectFile file(&data, OpenMode_Read, m_server, r7q_editor_file::kClientIndex, result, m_core,
                            m_bridge.get());
    if (result != ContRes_Success || file.validateModelData() != ContRes_Success)
        return false;
    const unsigned int removed = work->removeContent(ContType_Voice, ContentNumber_All);
    // An editor that had no user voices to remove is as good as one whose voices were removed.
    if (removed != ContRes_Success && removed != ContRes_DoNothing && removed != ContRes_EmptyContent)
        return false;
    if (file.loadVoiceData() != ContRes_Success)
        return false;
    (void)m_server->overwriteConfiguration(ContType_Voice, true);
    if (work->setCurrentMultiNumber(static_cast<_ContType>(1), 0) != ContRes_Success)
        return false;
    // The models follow the user voices, and a failure in one type leaves the later types
    // unloaded.
    for (_ContType type : CEditorProjectFile::kModelTypes)
        if (file.loadModelData(type) != ContRes_Success)
            return false;
    if (file.loadEditorData(editorData) != ContRes_Success)
        return false;
    // If the file has no favourites the vector stays empty, and the bridge is given an empty
    // block.
    std::vector<char> favorites;
    if (file.loadFavoriteData(favorites) != ContRes_Success)
        return false;
    return m_bridge->setFavoriteData(favorites);
}
