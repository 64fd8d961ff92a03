#pragma once
// CEditorProjectFile: the editor file (.T5E), a JSFC container whose model content types 25 to 42 carry the
// memory images of the running core's models, the editor data (type 29) and the favourite data (type 40);
// the user voices go in as the container's own voice content (type 4).
//
// Opened for writing it collects the entries (saveModelData, saveEditorData, saveFavoriteData); the owner
// builds the container with writeContainer() and hands the bytes on only when that, getWriteResult() and
// isWriteCancelled() all say so. Opened for reading the base parses the container at construction;
// validateModelData checks every model entry against the running models before anything is applied.
//
// Lives for one write or one read on its owner's thread; no lock. A write may be cut in two: the entries
// collected and their data taken (takeImages) where the running models may be read, under the memory API's
// lock, and the container built from what was taken (writeContainer) outside it, reading nothing else.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "console/console_export.h"
#include "contsrv/ProjectFile.h"
#include "r7q/EditorFileVerdict.h"

class CBridgeToIMemAPI;

namespace CMA
{
class Assistant;
}
namespace ModelSrv
{
class ModelPart;
}

class CONSOLE_EXPORT CEditorProjectFile : public ContSrv::ProjectFile
{
public:
    // The model types in the order they are written and read.
    static const ContSrv::_ContType kModelTypes[15];

    CEditorProjectFile(ContSrv::Data* data, unsigned int mode, ContSrv::ContainerServer* server,
                       unsigned int requestId, unsigned int& result, CMA::Assistant* core,
                       CBridgeToIMemAPI* bridge);
    ~CEditorProjectFile() override;

    unsigned int writeModelDataChunk(ContSrv::_ContType type, EntryElement& entry) override;
    unsigned int writeContentDataChunk(ContSrv::_ContType type, const std::string& directory,
                                       EntryElement& entry) override;
    // After the entries are collected: the data of each (a model entry's image, a user voice's bytes) taken
    // as it is now. The container is then written from those alone: the core and the memory API are not
    // reached again, the server only for the write's progress and cancel (under its own locks).
    // ContRes_Success, or the first step's fault.
    unsigned int takeImages();
    unsigned int extractModelData(ContSrv::_ContType type, EntryElement& entry) override;

    unsigned int saveModelData(ContSrv::_ContType type);
    unsigned int saveEditorData(const std::vector<char>& data);
    unsigned int saveFavoriteData(const std::vector<char>& data);
    unsigned int loadVoiceData();
    unsigned int loadModelData(ContSrv::_ContType type);
    unsigned int loadEditorData(std::vector<char>& data);
    unsigned int loadFavoriteData(std::vector<char>& data);

    // Before anything is applied, every entry the load reads: each entry of the model types has a number
    // the server places and its type knows (type 33 other than 0 is skipped on reading, after its data is
    // read: only that data is checked), the size of its node, and data the container holds; each user voice
    // has data the container holds, and the voices in their order each find a place in the server's user
    // voice table once the load has emptied it (the place a voice takes is taken for those after it); the
    // editor and favourite
    // entries' data are there; the editor data is empty or the mode byte (0 or 5), which goes to *mode (-1
    // without one); and the models of that mode (of the editor's current mode when the file names none)
    // have their entries. ContRes_BadFileFormat or the positioning error otherwise, with the place kept as
    // the read fault (an entry's number where the number is the fault).
    unsigned int validateModelData(int* mode = nullptr);
    // Where validateModelData found a user voice that the voices before it leave without a place (found
    // false otherwise): its index among the user voice entries, their count, its number and the byte of it.
    struct VoiceWithoutPlace
    {
        bool found = false;
        std::size_t index = 0;
        std::size_t count = 0;
        unsigned int number = 0;
        unsigned int offset = 0;
    };
    const VoiceWithoutPlace& voiceWithoutPlace() const { return m_voiceWithoutPlace; }

    // The whole look before a load: the container's header and catalogue as the editor writes them, the
    // checks of validateModelData, the editor data's mode byte, and the models of that mode (or of the
    // editor's current mode, when the file does not name one) present. `data` is the file in a read record
    // at the start of its payload; it is read, never changed.
    static EditorFileVerdict inspect(ContSrv::Data& data, ContSrv::ContainerServer* server,
                                     CMA::Assistant* core, CBridgeToIMemAPI* bridge);
    // What a fault the container's reader found says of a file of `size` bytes; a fault at its start that
    // is not its end is `notOfTheKind` (a file of another kind).
    static EditorFileVerdict verdictOfReadFault(const ReadFault& fault, unsigned int size,
                                                EditorFileVerdict::Kind notOfTheKind);

    // The node of a model type and entry number; null for a type without one or a number out of range.
    ModelSrv::ModelPart* nodeOf(ContSrv::_ContType type, unsigned int number) const;
    // The number of entries a model type has in the file (1 for the single ones).
    unsigned int entryCount(ContSrv::_ContType type) const;

    // The places in a voice image that the settled leaves depend on: the voice type, the common 8-bit leaves
    // and each element's 8-bit leaves.
    struct VoiceImageLayout
    {
        bool known = false;
        unsigned int type = 0;
        unsigned int common = 0;
        std::vector<unsigned int> elements;
    };

private:
    unsigned int resetType(ContSrv::_ContType type);
    // A model entry's image as the running models hold it; voice tells whether it is a voice image to be
    // settled, with its layout.
    unsigned int imageOf(ContSrv::_ContType type, const EntryElement& entry,
                         std::vector<unsigned char>& image, VoiceImageLayout& layout, bool& voice);
    unsigned int writeImage(std::vector<unsigned char>& image, const VoiceImageLayout& layout, bool voice);
    struct TakenImage
    {
        std::vector<unsigned char> bytes;
        VoiceImageLayout layout;
        bool voice = false;
    };
    // Where the content number of a type's entry (by its place in the entry list) lies in the file.
    unsigned int entryNumberOffset(const _DataFileInfo& info, std::size_t index) const;
    unsigned int loadBlock(ContSrv::_ContType type, std::vector<char>& data);

    CMA::Assistant* m_core;
    CBridgeToIMemAPI* m_bridge;
    std::vector<char> m_editorData;
    std::vector<char> m_favoriteData;
    VoiceWithoutPlace m_voiceWithoutPlace;
    // What takeImages took, by the catalogue's entry (the catalogue does not change after it).
    std::map<const EntryElement*, TakenImage> m_taken;
    bool m_imagesTaken = false;
};
