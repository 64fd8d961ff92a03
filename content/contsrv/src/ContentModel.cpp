/*
 * Builds the tree of nodes and leaves that describes user and preset contents, and converts preset
 * rows between memory, a binary payload and text. The size table handed to the model's constructor
 * must be complete by then, since its counts go straight to the table constructors. User contents
 * are nodes with leaves of their own, while a preset table holds plain records that are encoded,
 * decoded, printed and parsed one element at a time. Both reading directions fill a local record
 * and copy it over the element only once the whole record was read.
 */
#include "contsrv/ContentModel.h"

#include <cstring>
#include <string>

#include "evtsrv/MemoryHolder.h"
#include "modelsrv/ModelCodec.h"

namespace ContSrv
{

using ModelSrv::ModelRes_Success;

Content::Content(ModelSrv::ModelPart* parent, const char* name)
    : ModelSrv::ModelNode(parent, name), contentName(this, "ContentName"), fileName(this, "FileName"),
      favoriteFlag(this, "FavoriteFlag"), contentNumber(this, "ContentNumber"),
      relatedFiles(this, "RelatedFiles")
{
}

Content::~Content() = default;

UserContentsTable::UserContentsTable(ModelSrv::ModelPart* parent, const char* name, unsigned short count)
    : ModelSrv::ModelNodeArray<Content, 1>(parent, name, count)
{
}

UserContentsTable::~UserContentsTable() = default;

PresetContentsTable::PresetContentsTable(ModelSrv::ModelPart* parent, const char* name, unsigned short count)
    : ModelSrv::ModelLeavesBase<_PresetContentInfo>(parent, name, count)
{
}

PresetContentsTable::~PresetContentsTable() = default;

namespace content_model
{
// Size in bytes of each text on the wire, and the longest length decodeChild accepts. It must not
// exceed the contentName and fileName arrays of _PresetContentInfo, because that many bytes are
// copied out of and into them.
constexpr unsigned int FieldSize = 32;
} // namespace content_model
using content_model::FieldSize;

unsigned int PresetContentsTable::encodeChild(EvtSrv::MemoryHolder& holder, const void* element)
{
    _PresetContentInfo info;
    std::memcpy(&info, element, sizeof info);
    using namespace ModelSrv::Codec;
    // The elements of a braced list are evaluated left to right, so the values go out in exactly
    // the order decodeChild reads them; ordinary function arguments would not guarantee that. Each
    // text is sent as a length of 32 followed by all 32 bytes, including those after its end.
    return allWritten({putU32(holder, info.contentNumber), putU32(holder, info.favoriteFlag),
                       putU32(holder, FieldSize), putBytes(holder, info.contentName, FieldSize),
                       putU32(holder, FieldSize), putBytes(holder, info.fileName, FieldSize)});
}

unsigned int PresetContentsTable::decodeChild(EvtSrv::MemoryHolder& holder, void* element)
{
    // Read into a copy first so that a short or malformed payload changes nothing.
    const unsigned int start = ModelSrv::Codec::tell(holder);
    _PresetContentInfo info;
    // Zeroed so that a shorter text leaves the rest of its field zero: a length of 5 fills bytes 0
    // to 4 only.
    std::memset(&info, 0, sizeof info);
    unsigned int r = ModelSrv::Codec::getU32(holder, info.contentNumber);
    if (r == ModelRes_Success)
        r = ModelSrv::Codec::getU32(holder, info.favoriteFlag);
    char* fields[2] = {info.contentName, info.fileName};
    for (char* field : fields)
    {
        unsigned int length = 0;
        if (r == ModelRes_Success)
            r = ModelSrv::Codec::getU32(holder, length);
        // Checked before getBytes, which writes straight into the field: a length of 32 passes, 33
        // ends the read with ModelRes_OutOfRange.
        if (r == ModelRes_Success && length > FieldSize)
            r = ModelSrv::ModelRes_OutOfRange;
        if (r == ModelRes_Success)
            r = ModelSrv::Codec::getBytes(holder, field, length);
    }
    if (r != ModelRes_Success)
    {
        // Puts the read position back to the start of this element, so a failed call can be
        // followed by another read from the same place.
        ModelSrv::Codec::seekTo(holder, start);
        return r;
    }
    std::memcpy(element, &info, sizeof info);
    return ModelRes_Success;
}

unsigned int PresetContentsTable::toStringChild(std::ostringstream& stream, void* element,
                                                unsigned short index)
{
    (void)index;
    _PresetContentInfo info;
    std::memcpy(&info, element, sizeof info);
    stream << info.contentNumber << ModelSrv::delmtr << info.favoriteFlag << ModelSrv::delmtr;
    // strnlen stops at 32, so a name that fills its field without a closing zero is still read
    // within bounds.
    stream << std::string(info.contentName, strnlen(info.contentName, FieldSize)) << ModelSrv::delmtr;
    stream << std::string(info.fileName, strnlen(info.fileName, FieldSize)) << ModelSrv::delmtr;
    return ModelRes_Success;
}

unsigned int PresetContentsTable::fromStringChild(std::istringstream& stream, void* element,
                                                  unsigned short index)
{
    (void)index;
    _PresetContentInfo info;
    std::memset(&info, 0, sizeof info);
    std::string name;
    std::string file;
    // All four values must parse before element is touched. The two texts are then cut to 31
    // characters by copyToField.
    if (!(stream >> info.contentNumber >> info.favoriteFlag >> name >> file))
        return ModelSrv::ModelRes_StructureFailed;
    copyToField(info.contentName, FieldSize, name);
    copyToField(info.fileName, FieldSize, file);
    std::memcpy(element, &info, sizeof info);
    return ModelRes_Success;
}

// Normal, drum, mixing and sample voices share the one userVoices table, so its count comes from
// voiceTableSize() instead of a single sum field.
ContentsServiceModel::ContentsServiceModel(EvtSrv::EventPortManager* manager, const _ContentsSizeTable& s)
    : ModelSrv::ModelRoot(manager), clickVoices(this, "ClickVoices", s.clickVoiceSum),
      presetVoices(this, "PresetVoices", s.presetVoiceSum),
      presetWavefoms(this, "PresetWavefoms", s.presetWaveformSum),
      presetArpeggios(this, "PresetArpeggios", s.presetArpeggioSum),
      presetPatterns(this, "PresetPatterns", s.presetPatternSum),
      presetSongs(this, "PresetSongs", s.presetSongSum),
      presetMultiTemplates(this, "PresetMultiTemplates", s.presetMultiTemplateSum),
      initialMultiTemplates(this, "InitialMultiTemplates", s.initialMultiTemplateSum),
      userMultiTemplates(this, "UserMultiTemplates", s.userMultiTemplateSum),
      userMasters(this, "UserMasters", s.userMasterSum),
      userPerformances(this, "UserPerformances", s.userPerformanceSum),
      userVoices(this, "UserVoices", s.voiceTableSize()),
      userWaveforms(this, "UserWaveforms", s.userWaveformSum),
      userArpeggios(this, "UserArpeggios", s.userArpeggioSum),
      userPatterns(this, "UserPatterns", s.userPatternSum), userSongs(this, "UserSongs", s.userSongSum),
      userRemotes(this, "UserRemotes", s.userRemoteSum), voiceOffset(this, "VoiceOffset"),
      workDirectoryName(this, "WorkDirectoryName"), presetDirectoryName(this, "PresetDirectoryName"),
      storageDirectoryName(this, "StorageDirectoryName"), firmwareVersion(this, "FirmwareVersion"),
      kernelVersion(this, "KernelVersion"), contentsVersion(this, "ContentsVersion"),
      identifyVersion(this, "IdentifyVersion"), messageId(this, "MessageID"),
      favoriteEditFlag(this, "FavoriteEditFlag"),
      clavierType(this, "ClavierType", ModelSrv::ModelLimitPolicy_Limit)
{
}

ContentsServiceModel::~ContentsServiceModel() = default;

// Returns nullptr for types that have no user table of their own, such as ContType_System, so
// callers must test the result. The table belongs to the model and must not be used after it is
// gone.
UserContentsTable* ContentsServiceModel::getUserTable(_ContType type)
{
    switch (type)
    {
    case ContType_MultiTemplate:
        return &userMultiTemplates;
    case ContType_Master:
        return &userMasters;
    case ContType_Performance:
        return &userPerformances;
    case ContType_Voice:
        return &userVoices;
    case ContType_Waveform:
        return &userWaveforms;
    case ContType_Arpeggio:
        return &userArpeggios;
    case ContType_Pattern:
        return &userPatterns;
    case ContType_Song:
        return &userSongs;
    case ContType_Remote:
        return &userRemotes;
    default:
        return nullptr;
    }
}

PresetContentsTable* ContentsServiceModel::getPresetTable(unsigned short childId)
{
    // Same order as the eight preset counts that close the list of size fields: 0 gives
    // clickVoices, 2 gives presetWavefoms, 7 gives initialMultiTemplates, and 8 or more gives
    // nullptr.
    PresetContentsTable* tables[] = {&clickVoices,          &presetVoices,         &presetWavefoms,
                                     &presetArpeggios,      &presetPatterns,       &presetSongs,
                                     &presetMultiTemplates, &initialMultiTemplates};
    return childId < 8 ? tables[childId] : nullptr;
}

} // namespace ContSrv
