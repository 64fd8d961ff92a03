#pragma once
// What the JSFC container needs of the content server.
//
// ContSrv::ProjectFile calls the content server only through this interface: registering an
// unpacked entry in the shared content model, the work directory of a type, the cancel flag and
// progress of a write, the sample-voice naming, and the server's hooks that renumber, rename and
// inspect content data and move sample images to and from the instrument's wave memory. The
// content server implements it; the defaults here are those of a plain server (hooks that do
// nothing), so a fake for tests overrides only what it needs.
//
// Threads: the container calls it on its owner's thread (the server's save and load thread for the
// instrument's files, the editor's thread for its own file).
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "contsrv/ContentTypes.h"
#include "contsrv/ProjectFile.h"
#include "contsrv/contsrv_export.h"

namespace ContSrv
{

class Data;
class WaveformData;

class CONTSRV_EXPORT ContainerServer
{
public:
    virtual ~ContainerServer();

    // Enters an unpacked entry in the shared content model and writes its data file name into it.
    // The container writes the data file only after ContRes_Success.
    virtual unsigned int setEntryInformation(_ContType type, ProjectFile::EntryElement& entry) = 0;
    // Whether setEntryInformation would find the entry a place in the content model as it stands, asked
    // before a load changes anything. A plain server places everything.
    virtual bool placesEntry(_ContType type, const ProjectFile::EntryElement& entry);
    // The same for a load's whole list of entries of the type, taken in their order, each taking the place
    // it finds (so that later entries find fewer): into the content model as it stands, or (replacingAll)
    // once every user content of the type is removed, as a load that replaces them all does first. The
    // index of the first entry left without a place; entries.size() when all have one. A plain server
    // asks placesEntry of each.
    virtual std::size_t firstUnplacedEntry(_ContType type,
                                           const std::vector<ProjectFile::EntryElement>& entries,
                                           bool replacingAll);
    // The directory (with its trailing "/") where the type's content data files live.
    virtual void getWorkDirectory(std::string& path, _ContType type) = 0;
    // True while the request is cancelled.
    virtual bool getCancelFlag(unsigned int requestId) = 0;
    // Save progress (per mille, or a ProgressValue_* end mark) to the client at the index.
    virtual void sendSaveProgress(unsigned int clientPortIndex, unsigned int requestId, unsigned int progress,
                                  unsigned int result, bool lock) = 0;
    // "272:Waveform " followed by the waveform number in four digits.
    virtual void getSampleVoiceName(std::string& name, unsigned int waveformNumber);
    // The content number at the start of a data file name; ContentNumber_Void when it has none.
    virtual unsigned int getContentNumberFromFilename(_ContType type, const char* name);

    // Hooks; a plain server answers ContRes_DoNothing (false for isUserVoiceInPerformance).
    virtual unsigned int exchangeWaveformNumber(Data& data,
                                                const std::map<unsigned int, unsigned int>& numbers);
    virtual unsigned int exchangeVoiceName(Data& data, const std::string& name);
    virtual bool isUserVoiceInPerformance(Data& data);
    virtual unsigned int setWaveInfoToKeybank(WaveformData& waveform,
                                              const std::vector<ProjectFile::_WaveInfo>& images);
    virtual unsigned int getWaveInfoFromKeybank(WaveformData& waveform,
                                                std::vector<ProjectFile::_WaveInfo>& images);
    virtual unsigned int sendWaveImageToMemory(const unsigned char* buffer, unsigned int length,
                                               unsigned int waveId, unsigned int offset);
    virtual unsigned int receiveWaveImageFromMemory(unsigned char* buffer, unsigned int length,
                                                    unsigned int waveId, unsigned int offset);
};

} // namespace ContSrv
