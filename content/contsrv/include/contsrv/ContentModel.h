#pragma once
// The shared content model "Model_ContentsService": the index of every content of the instrument.
//
// ContentsServiceModel is a model root with 28 children added in a fixed order, so clients address
// them by child id: eight preset tables (72-byte elements read from the preset catalogues), nine
// user tables of Content records (one slot per content id), the current voice offsets, the
// directory and version texts, a storage-change notice, the favourite-change marks and the
// keyboard type. The content server builds and serves it; every content client reads it as a
// model client or shares the server's root in the same process.
//
// Ownership: the root owns its children (members) and destroys them in reverse order before
// itself. Threads: a tree is used by one thread at a time; the server serialises its writers
// under the port manager's mutex.

#include <sstream>

#include "contsrv/ContentTypes.h"
#include "contsrv/contsrv_export.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelLeaves.h"
#include "modelsrv/ModelNode.h"
#include "modelsrv/ModelNodeArray.h"
#include "modelsrv/ModelNodeVector.h"
#include "modelsrv/ModelRoot.h"

namespace EvtSrv
{
class EventPortManager;
class MemoryHolder;
} // namespace EvtSrv

namespace ContSrv
{

// Child ids of the model root.
enum _ContentsModelChild : unsigned short
{
    ContentsChild_ClickVoices = 0,
    ContentsChild_PresetVoices = 1,
    ContentsChild_PresetWaveforms = 2,
    ContentsChild_PresetArpeggios = 3,
    ContentsChild_PresetPatterns = 4,
    ContentsChild_PresetSongs = 5,
    ContentsChild_PresetMultiTemplates = 6,
    ContentsChild_InitialMultiTemplates = 7,
    ContentsChild_UserMultiTemplates = 8,
    ContentsChild_UserMasters = 9,
    ContentsChild_UserPerformances = 10,
    ContentsChild_UserVoices = 11,
    ContentsChild_UserWaveforms = 12,
    ContentsChild_UserArpeggios = 13,
    ContentsChild_UserPatterns = 14,
    ContentsChild_UserSongs = 15,
    ContentsChild_UserRemotes = 16,
    ContentsChild_VoiceOffset = 17,
    ContentsChild_WorkDirectoryName = 18,
    ContentsChild_PresetDirectoryName = 19,
    ContentsChild_StorageDirectoryName = 20,
    ContentsChild_FirmwareVersion = 21,
    ContentsChild_KernelVersion = 22,
    ContentsChild_ContentsVersion = 23,
    ContentsChild_IdentifyVersion = 24,
    ContentsChild_MessageID = 25,
    ContentsChild_FavoriteEditFlag = 26,
    ContentsChild_ClavierType = 27,
};

// One user content: name, data-file name, favourite flag, number (0xFFFFFFFF: empty slot) and the
// names of the files it uses.
class CONTSRV_EXPORT Content : public ModelSrv::ModelNode
{
public:
    using RelatedFileList = ModelSrv::ModelNodeVector<ModelSrv::ModelLeafString<32u>>;

    Content(ModelSrv::ModelPart* parent, const char* name);
    ~Content() override;

    ModelSrv::ModelLeafString<32u> contentName;
    ModelSrv::ModelLeafString<32u> fileName;
    ModelSrv::ModelLeaf<unsigned char> favoriteFlag;
    ModelSrv::ModelLeaf<unsigned int> contentNumber;
    RelatedFileList relatedFiles;
};

// The fixed slots of one user content type; slot i is child i and its content id.
class CONTSRV_EXPORT UserContentsTable : public ModelSrv::ModelNodeArray<Content, 1>
{
public:
    UserContentsTable(ModelSrv::ModelPart* parent, const char* name, unsigned short count);
    ~UserContentsTable() override;
};

// A preset table: a fixed number of 72-byte elements.
//
// Payload form of one element: contentNumber, favoriteFlag, then each text field as a length item
// (32 when written) and its 32 bytes. A length above 32 is refused (ModelRes_OutOfRange) and
// nothing is stored. Text form: the two numbers and the two texts, each followed by '\n'; texts are
// read as white-space delimited words, so a name with a blank does not survive it, and a word
// longer than 31 characters is cut.
class CONTSRV_EXPORT PresetContentsTable : public ModelSrv::ModelLeavesBase<_PresetContentInfo>
{
public:
    PresetContentsTable(ModelSrv::ModelPart* parent, const char* name, unsigned short count);
    ~PresetContentsTable() override;

    unsigned int encodeChild(EvtSrv::MemoryHolder& holder, const void* element) override;
    unsigned int decodeChild(EvtSrv::MemoryHolder& holder, void* element) override;
    unsigned int toStringChild(std::ostringstream& stream, void* element, unsigned short index) override;
    unsigned int fromStringChild(std::istringstream& stream, void* element, unsigned short index) override;
};

class CONTSRV_EXPORT ContentsServiceModel : public ModelSrv::ModelRoot
{
public:
    ContentsServiceModel(EvtSrv::EventPortManager* manager, const _ContentsSizeTable& sizes);
    ~ContentsServiceModel() override;

    // The user table of a type 1..9; null for other types.
    UserContentsTable* getUserTable(_ContType type);
    // The preset table by child id 0..7; null otherwise.
    PresetContentsTable* getPresetTable(unsigned short childId);

    PresetContentsTable clickVoices;
    PresetContentsTable presetVoices;
    PresetContentsTable presetWavefoms;
    PresetContentsTable presetArpeggios;
    PresetContentsTable presetPatterns;
    PresetContentsTable presetSongs;
    PresetContentsTable presetMultiTemplates;
    PresetContentsTable initialMultiTemplates;
    UserContentsTable userMultiTemplates;
    UserContentsTable userMasters;
    UserContentsTable userPerformances;
    UserContentsTable userVoices;
    UserContentsTable userWaveforms;
    UserContentsTable userArpeggios;
    UserContentsTable userPatterns;
    UserContentsTable userSongs;
    UserContentsTable userRemotes;
    ModelSrv::ModelLeaves<unsigned int, (unsigned short)2> voiceOffset;
    ModelSrv::ModelLeafString<256u> workDirectoryName;
    ModelSrv::ModelLeafString<256u> presetDirectoryName;
    ModelSrv::ModelLeafString<256u> storageDirectoryName;
    ModelSrv::ModelLeafString<64u> firmwareVersion;
    ModelSrv::ModelLeafString<64u> kernelVersion;
    ModelSrv::ModelLeafString<64u> contentsVersion;
    ModelSrv::ModelLeaf<unsigned char> identifyVersion;
    ModelSrv::ModelLeaf<unsigned short> messageId;
    ModelSrv::ModelLeaves<unsigned char, (unsigned short)2> favoriteEditFlag;
    ModelSrv::ModelLeafLimit<unsigned char, (unsigned char)0, (unsigned char)1> clavierType;
};

} // namespace ContSrv
