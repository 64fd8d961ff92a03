#pragma once
// CR7QStorageAssistant: the editor's file work on the content server (the editor file, the multis of an
// all-data file, the voices of sibling and older files). It holds the content server and the core (not
// owned) and a bridge to the memory API (owned).

#include <list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/console_export.h"
#include "r7q/EditorFileVerdict.h"
#include "r7q/R7QTypes.h"

class CBridgeToIMemAPI;
class CEditorProjectFile;
class ModelServiceIMemAPI;

namespace CMA
{
class Assistant;
}
namespace ContSrv
{
class Data;
class Server;
class Work;
} // namespace ContSrv

class CONSOLE_EXPORT CR7QStorageAssistant
{
public:
    CR7QStorageAssistant(ContSrv::Server* server, CMA::Assistant* core, ModelServiceIMemAPI* api);
    ~CR7QStorageAssistant();
    CR7QStorageAssistant(const CR7QStorageAssistant&) = delete;
    CR7QStorageAssistant& operator=(const CR7QStorageAssistant&) = delete;

    // --- the editor file: see the editor-file operations ---

    // --- files of the instrument and of the sibling and older models; each is the whole file in a data
    // buffer (32-byte header, then the file's bytes), or for an all-data file the caller's bytes of it, read
    // where they lie (none of the three steps copies the file). Nothing is removed before the file was read
    // and every entry it names was found whole. ---
    // Replaces the work's voices and multis by those of an all-data file. When a step fails after the
    // user's voices and multis were removed, they are brought back before the call answers false.
    bool loadAllSongFileData(std::span<const unsigned char> file);
    bool loadAllSongFileData(ContSrv::Data& file);
    // The same for the load of one multi of the file (0-127), which the caller applies next: a file that
    // does not hold that multi is refused, before anything is removed.
    bool loadAllSongFileData(std::span<const unsigned char> file, int multi);
    bool loadAllSongFileData(ContSrv::Data& file, int multi);
    // Whether that load would take the file: every entry it takes is in the file whole and the multi is
    // among them. Reads, changes nothing.
    bool checkAllSongFileData(std::span<const unsigned char> file, int multi);
    bool checkAllSongFileData(ContSrv::Data& file, int multi);
    // The multis of an all-data file as "<number + 1> : <name>", in catalogue order; the list is kept as it
    // was when the file cannot be read.
    bool getSongListFromFileData(std::span<const unsigned char> file, std::list<std::string>& names);
    bool getSongListFromFileData(ContSrv::Data& file, std::list<std::string>& names);
    // What a look at an all-data file finds before its multis are listed: sound, an editor file in its
    // place, or the reader's fault in words. Reads, changes nothing.
    EditorFileVerdict inspectAllDataFile(std::span<const unsigned char> file);
    // Replaces the user voices by those of an older sibling's editor file (normal user banks 63/8 and 63/9,
    // drum user bank 63/40), converted to this model.
    bool setBrindleEditorVoiceData(ContSrv::Data& file);
    // Whether every voice of that file can be read and converted. Reads, changes nothing.
    bool checkBrindleEditorVoiceData(ContSrv::Data& file);
    // The voices of a file of the kind (content number to name, added to the map).
    bool getVoiceListFromFileData(R7QFile::Type kind, ContSrv::Data& file,
                                  std::map<unsigned int, std::string>& voices);
    // One voice of a file, converted to this model, into out.
    bool getVoiceDataFromFileData(R7QFile::Type kind, ContSrv::Data& file, unsigned int number,
                                  ContSrv::Data& out);

    // The used length of a .D7E's data buffer (header and file) must be one of these; its voices are its
    // first kD7EVoiceBytes bytes, read as an older sibling's voice editor file.
    static constexpr unsigned int kD7EBufferShort = 524708;
    static constexpr unsigned int kD7EBufferLong = 524782;
    static constexpr unsigned int kD7EVoiceBytes = 522624;

    ContSrv::Server* server() const { return m_server; }
    CMA::Assistant* core() const { return m_core; }
    CBridgeToIMemAPI* bridge() const { return m_bridge.get(); }

    // The editor file. get, in two steps: the entries and their data taken from the running models and the
    // server (under the memory API's lock), null on a failed step; then the container built from them alone
    // into an empty write record, each voice image's element leaves written as a load stores them, which
    // reads nothing else and may run without the lock; false (the record to be dropped) when the build failed
    // or was cancelled. The data record must outlive the file. set, in the mode the editor is in (the caller
    // sets the file's mode first): the container is parsed and every entry checked before the user voices are
    // replaced and the models, the editor data (out) and the favourites applied; false on the first failure.
    std::unique_ptr<CEditorProjectFile> takeR7QEditorFile(ContSrv::Data& data,
                                                          const std::vector<char>& editorData);
    static bool writeTakenR7QEditorFile(std::unique_ptr<CEditorProjectFile> file);
    bool setR7QEditorFileData(ContSrv::Data& data, ContSrv::Work* work, std::vector<char>& editorData);

    // The user's voices and multis kept aside by a caller whose load replaces them and can still fail after
    // this assistant's own load succeeded (the multi applied next), and put back in its place: null when they
    // cannot all be kept; false when any of them could not be brought back.
    std::unique_ptr<ContSrv::Data> keepUserContents() { return saveUserContents(); }
    bool putBackUserContents(ContSrv::Data& kept);

private:
    bool loadAllSongFileData(std::span<const unsigned char> file, std::optional<int> multi);
    // The work's voices and multis as a container of this model; null when they cannot all be saved.
    std::unique_ptr<ContSrv::Data> saveUserContents();
    // Replaces the work's voices and multis by those of a container saveUserContents made; false when any of
    // them could not be brought back.
    bool restoreUserContents(ContSrv::Data& kept, ContSrv::Work& work);
    void rewriteCatalogues();

    ContSrv::Server* m_server;
    CMA::Assistant* m_core;
    std::unique_ptr<CBridgeToIMemAPI> m_bridge;
};
