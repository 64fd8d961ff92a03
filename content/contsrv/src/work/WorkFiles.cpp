// Work client: data files, waveform files, sample files, backups and storage.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "contsrv/AifFile.h"
#include "contsrv/Constants.h"
#include "contsrv/DataFile.h"
#include "contsrv/FileLayer.h"
#include "contsrv/Result.h"
#include "contsrv/Utility.h"
#include "contsrv/WavFile.h"
#include "contsrv/Work.h"
#include "evtsrv/MemoryHolder.h"
#include "modelsrv/ModelDefs.h"

namespace ContSrv
{

using ModelSrv::ModelPartId_Void;

namespace work_files
{

// Finds, opens, closes and backs up the files behind contents, and opens and creates sample files
// on storage. Paths are built from the work or preset directory, a subdirectory for the type and a
// file name, while sample paths may be relative to the storage directory. Open calls hand a heap
// object to the caller, who gives it back to the matching close call; that call deletes it and,
// for data and waveform files, then checks the memory budget. Results travel as ContRes codes,
// either returned or set through a reference beside a file pointer.
constexpr unsigned int RequestHolderSize = 992;
// Keeps the path built in createWaveFile within its buffer: at most 247 characters of directory, 8
// for a name such as /007.wav and the final zero make 256, and the buffer holds 264.
constexpr std::size_t WaveDirectoryLimit = 248;
// Matches the three-digit names, which run from 000 to 999.
constexpr unsigned int WaveFileNameSum = 1000;

bool beginsWith(const std::string& text, const std::string& prefix)
{
    // An empty prefix matches nothing, so a directory that is not set does not claim every path as
    // its own.
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

// A regular file, in the store or on the disk.
bool fileExists(const char* path)
{
    struct stat st;
    return Utility::stat(path, &st) == ContRes_Success && S_ISREG(st.st_mode);
}

// Replaces the first `from` in text by `to`; false when there is none.
bool replaceFirst(std::string& text, const char* from, const char* to)
{
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, std::string(from).size(), to);
    return true;
}

// Moves a file over another through the file layer. The store refuses to rename onto a name it
// holds, so a stored target goes first; the disk replaces the target in one step.
unsigned int renameOver(const std::string& from, const std::string& to)
{
    // The removal applies only when both ends are in the store. If it fails, the source is left
    // where it was.
    FileLayer& layer = FileLayer::standard();
    if (FileLayer::inStore(from.c_str()) && FileLayer::inStore(to.c_str()))
    {
        const unsigned int removed = layer.removeFile(to.c_str());
        if (removed != ContRes_Success)
            return removed;
    }
    return layer.renameFile(from.c_str(), to.c_str());
}

} // namespace work_files
using work_files::beginsWith;
using work_files::fileExists;
using work_files::renameOver;
using work_files::replaceFirst;
using work_files::WaveDirectoryLimit;
using work_files::WaveFileNameSum;

// ---------------------------------------------------------------------------------------------
// Data file paths

unsigned int Work::getDataFilePath(_ContType type, std::uint32_t number, std::string& path)
{
    // The cases run from the most certain to the least: a preset content, an existing user
    // content, then numbers that have a path without an existing content. The table pointer stays
    // null unless the lookup sets it, which tells presets from user contents.
    PresetContentsTable* table = nullptr;
    unsigned int resolved = number;
    const std::uint16_t id = getContentId(type, resolved, &table);
    if (id != ModelPartId_Void && table != nullptr)
    {
        _PresetContentInfo element{};
        table->currentElement = id;
        (void)table->get(element, id, false);
        // The name comes from a fixed-size field that may be full, so it is terminated before it
        // is used as a string.
        element.fileName[sizeof element.fileName - 1] = 0;
        path = presetDirectory + getSubDirectoryName(type) + element.fileName;
        // A song's multi lies beside the song and differs only in its ending, so beat.sng becomes
        // beat.smt. Without that ending there is no multi to point to.
        if (type == ContType_PresetSongMulti)
            return replaceFirst(path, ".sng", ".smt") ? ContRes_Success : ContRes_DoNothing;
        return ContRes_Success;
    }
    std::string name;
    unsigned int result = ContRes_DoNothing;
    if (id != ModelPartId_Void)
    {
        result = createDataFilename(type, resolved, name);
        if (result == ContRes_Success)
            path = workDirectory + getSubDirectoryName(type) + name;
        return result;
    }
    // Tested after the lookup has failed, because a temporary file belongs to no content in the
    // model.
    if (number == ContentNumber_Temporary)
    {
        result = createTemporaryFilename(type, name);
        if (result == ContRes_Success)
            path = workDirectory + getSubDirectoryName(type) + name;
        return result;
    }
    if (type == ContType_Waveform && model != nullptr && number == ContentNumber_DummyWaveform)
    {
        result = createDataFilename(ContType_Waveform, 0, name);
        if (result == ContRes_Success)
            path = workDirectory + "waveform/" + name;
        return result;
    }
    // A voice gets a path even when it does not exist yet, so that a new voice file can be placed
    // there.
    if (type == ContType_Voice && resolved != ContentNumber_Void)
    {
        result = createDataFilename(ContType_Voice, resolved, name);
        if (result == ContRes_Success)
            path = workDirectory + "voice/" + name;
        return result;
    }
    return ContRes_DoNothing;
}

// ---------------------------------------------------------------------------------------------
// Data files

DataFile* Work::openDataFile(const char* path, unsigned int mode)
{
    if (path == nullptr)
        return nullptr;
    // The work directory is tested first, so a path under it stays writable even if it also lies
    // under the preset directory.
    const std::string text(path);
    if (!beginsWith(text, workDirectory) && beginsWith(text, presetDirectory))
    {
        // Preset contents are read-only.
        if (mode != OpenMode_Read || !fileExists(path))
            return nullptr;
    }
    else if (mode == OpenMode_Read && !fileExists(path))
    {
        return nullptr;
    }
    auto* file = new DataFile(path, mode);
    // A failed open leaves an object behind, which is deleted here so that callers need to test
    // for null alone.
    if (!file->isOpen())
    {
        delete file;
        return nullptr;
    }
    return file;
}

// Deletes the file object and then checks whether the type's contents still fit their budget. The
// object must not be used afterwards, whatever the result.
unsigned int Work::closeDataFile(DataFile* file, _ContType type)
{
    if (file == nullptr)
        return ContRes_DoNothing;
    // The path is copied first because it is needed after the object is gone. Deleting before
    // measuring lets the sizes below be taken with the file closed.
    std::string path = file->getPath();
    delete file;
    const std::uint32_t budget = getContentsCapacity(type);
    // A capacity of zero means that the type has no budget to check.
    if (type == ContType_Void || budget == 0)
        return ContRes_Success;

    // Patterns and songs share one budget, so each adds the size of the other below. The multi
    // that goes with the closed file is not charged: 600 for songs, 500 for patterns and 150 for
    // its multi give 950, which fits a budget of 1000.
    std::uint32_t used = getContentsSize(type, workDirectory);
    // Stops at zero, since the sizes are unsigned and a plain subtraction could wrap to a huge
    // total.
    auto withoutOwnMulti = [&](std::uint32_t total, std::uint32_t own)
    { return total > own ? total - own : 0u; };
    if (type == ContType_Pattern)
    {
        std::string multi = path;
        (void)replaceFirst(multi, ".ptn", ".pmt");
        used =
            withoutOwnMulti(used + getContentsSize(ContType_Song, workDirectory), getFileSize(multi.c_str()));
    }
    else if (type == ContType_Song)
    {
        std::string multi = path;
        if (!replaceFirst(multi, ".sng", ".smt"))
            (void)replaceFirst(multi, ".pch", ".pmt");
        used = withoutOwnMulti(used + getContentsSize(ContType_Pattern, workDirectory),
                               getFileSize(multi.c_str()));
    }
    if (used <= budget)
        return ContRes_Success;

    // What happens to the file depends on the type: arpeggios, patterns and songs over budget are
    // deleted again, other types stay on disk and only the result reports it.
    switch (type)
    {
    case ContType_Arpeggio:
        (void)Utility::remove(path.c_str());
        return ContRes_ArpeggioMemoryFull;
    case ContType_Pattern:
    case ContType_Song:
        (void)Utility::remove(path.c_str());
        return ContRes_SequencerMemoryFull;
    case ContType_Waveform:
        // The user's data stays; the caller hears that the budget is exceeded.
        return ContRes_WaveformFull;
    default:
        return ContRes_DiskFull;
    }
}

// Takes user waveform numbers from 1 up to the element count less one, or the dummy waveform,
// whose file name uses number 0. The caller owns the file and ends it with closeWaveformFile.
WaveformFile* Work::openWaveformFile(std::uint32_t waveform, unsigned int mode)
{
    if (model == nullptr)
        return nullptr;
    std::string path = workDirectory + "waveform/";
    std::string name;
    if (waveform >= 1 && waveform < model->userWaveforms.getElementCount())
    {
        if (createDataFilename(ContType_Waveform, waveform, name) != ContRes_Success)
            return nullptr;
    }
    else if (waveform == ContentNumber_DummyWaveform)
    {
        if (createDataFilename(ContType_Waveform, 0, name) != ContRes_Success)
            return nullptr;
    }
    else
    {
        return nullptr;
    }
    path += name;
    auto* file = new WaveformFile(path.c_str(), mode);
    if (!file->isOpen())
    {
        delete file;
        return nullptr;
    }
    return file;
}

// Unlike closeDataFile with a waveform type, this one deletes the file when the waveform budget is
// exceeded.
unsigned int Work::closeWaveformFile(WaveformFile* file)
{
    if (file == nullptr)
        return ContRes_DoNothing;
    const std::string path = file->getPath();
    delete file;
    if (getContentsSize(ContType_Waveform, workDirectory) > getContentsCapacity(ContType_Waveform))
    {
        (void)Utility::remove(path.c_str());
        return ContRes_WaveformFull;
    }
    return ContRes_Success;
}

// ---------------------------------------------------------------------------------------------
// Sample files

GenericWaveFile* Work::makeSampleFile(SampleFileKind kind, const char* path, unsigned int mode,
                                      unsigned int& result)
{
    GenericWaveFile* file = nullptr;
    if (kind == SampleFileKind::Aif)
        file = new AifFile(path, mode, ProjectId_Void);
    else
        file = new WavFile(path, mode, ProjectId_Void);
    // The object is returned even when opening failed, so the caller has to look at result and
    // destroy it.
    result = file->getLastResult();
    return file;
}

// Hands out the path before deleting the object, since closeWaveFile may still need it to remove
// the file.
bool Work::destroySampleFile(GenericWaveFile* file, std::string& path)
{
    if (file == nullptr)
        return false;
    path = file->getPath();
    delete file;
    return true;
}

GenericWaveFile* Work::createGenericWaveFile(const char* path, unsigned int mode, unsigned int& result)
{
    const std::string text = path != nullptr ? path : "";
    // The ending alone takes four characters, so anything shorter, and a null path too, is refused
    // before substr is reached.
    if (text.size() <= 3)
    {
        result = ContRes_IllegalFileName;
        return nullptr;
    }
    std::string ending = text.size() >= 4 ? text.substr(text.size() - 4) : text;
    // Makes the test independent of case, so TAKE.WAV is accepted. The cast to unsigned char is
    // needed because tolower is undefined for negative values.
    for (char& c : ending)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    SampleFileKind kind;
    if (ending == ".wav")
    {
        kind = SampleFileKind::Wav;
    }
    else if (ending == ".aif")
    {
        kind = SampleFileKind::Aif;
    }
    else
    {
        result = ContRes_IllegalFileName;
        return nullptr;
    }
    result = ContRes_Success;
    GenericWaveFile* file = makeSampleFile(kind, path, mode, result);
    if (file == nullptr)
        return nullptr;
    // The code in result is kept for the caller, while the half-opened file is destroyed and null
    // returned.
    if (result != ContRes_Success)
    {
        std::string ignored;
        (void)destroySampleFile(file, ignored);
        return nullptr;
    }
    return file;
}

// Absolute paths pass unchanged; others are put behind the storage directory without adding a
// separator, so that directory has to bring its own.
unsigned int Work::storagePath(const char* path, std::string& full)
{
    if (path == nullptr)
        return ContRes_IllegalFileName;
    full = path;
    if (!full.empty() && full[0] == '/')
        return ContRes_Success;
    std::string storage;
    const unsigned int result = getStorageDirectory(storage);
    if (result == ContRes_Success)
        full = storage + full;
    return result;
}

GenericWaveFile* Work::openWaveFile(const char* path, unsigned int& result)
{
    std::string full;
    result = storagePath(path, full);
    if (result != ContRes_Success)
        return nullptr;
    struct stat st;
    result = Utility::lstat(full.c_str(), &st);
    if (result != ContRes_Success)
        return nullptr;
    // A path that exists but is not a regular file, such as a directory, is refused here before
    // the ending is looked at.
    if (!S_ISREG(st.st_mode))
    {
        result = ContRes_IllegalFileName;
        return nullptr;
    }
    return createGenericWaveFile(full.c_str(), OpenMode_Read, result);
}

// Creates the first free numbered file in a directory. If 000.wav and 001.wav are there, the new
// one is 002.wav, and gaps left by deleted files are filled first.
GenericWaveFile* Work::createWaveFile(const char* directory, std::string& createdPath, unsigned int& result)
{
    std::string full;
    result = storagePath(directory, full);
    if (result != ContRes_Success)
        return nullptr;
    if (full.size() >= WaveDirectoryLimit)
    {
        result = ContRes_FileNameTooLong;
        return nullptr;
    }
    struct stat st;
    result = Utility::stat(full.c_str(), &st);
    if (result != ContRes_Success)
        return nullptr;
    if (!S_ISDIR(st.st_mode))
    {
        result = ContRes_NotDirectory;
        return nullptr;
    }
    for (unsigned int i = 0; i < WaveFileNameSum; ++i)
    {
        char name[WaveDirectoryLimit + 16];
        std::snprintf(name, sizeof name, "%s/%03u.wav", full.c_str(), i);
        struct stat present;
        // A successful lstat means that the name is taken; a failed one is read as free.
        if (Utility::lstat(name, &present) == ContRes_Success)
            continue;
        // Set before the file is opened, so the caller has the name even when creation fails and
        // null is returned.
        createdPath = name;
        return createGenericWaveFile(name, OpenMode_Write, result);
    }
    // Reached when the thousand names are used up, whatever room the device has left.
    result = ContRes_WaveMemoryFull;
    return nullptr;
}

// Closes explicitly before deleting, because the result of writing can be read from close but not
// from the destructor. With remove set, the result is that of the removal and a write error is
// dropped along with the file.
unsigned int Work::closeWaveFile(GenericWaveFile* file, bool remove)
{
    if (file == nullptr)
        return ContRes_DoNothing;
    // A file bound for the disk gets there when it is closed; a failure to write it is the answer.
    const unsigned int closed = file->close();
    std::string path;
    if (!destroySampleFile(file, path))
        return ContRes_InvalidParameter;
    if (remove)
    {
        // A file that never got written has nothing to remove.
        if (closed == ContRes_DoNothing)
            return ContRes_Success;
        return Utility::remove(path.c_str());
    }
    // ContRes_DoNothing from close means that nothing had to be written, which is no failure for
    // the caller.
    return closed == ContRes_DoNothing ? ContRes_Success : closed;
}

// ---------------------------------------------------------------------------------------------
// Backups

unsigned int Work::getBackupFileNames(const char* path, std::string& backupPath)
{
    // The backup keeps the last part of the path and drops the directories, so /a/b/x.sng becomes
    // x.sng in the backup directory. Only absolute paths are taken.
    if (path == nullptr)
        return ContRes_DoNothing;
    const std::string text(path);
    if (text.empty() || text[0] != '/')
        return ContRes_IllegalFileName;
    backupPath = workDirectory + SubdirName_Backup + text.substr(text.rfind('/') + 1);
    return ContRes_Success;
}

unsigned int Work::createBackupDataFile(const char* path)
{
    std::string backup;
    const unsigned int named = getBackupFileNames(path, backup);
    if (named != ContRes_Success)
        return named;
    struct stat st;
    // Without a file there is nothing to save, which counts as success, so this can be called
    // before a file is first written.
    if (Utility::stat(path, &st) != ContRes_Success)
        return ContRes_Success;
    // The file is moved, not copied: after this call nothing is left under the original path until
    // it is written anew or restored.
    return renameOver(path, backup);
}

unsigned int Work::restoreBackupDataFile(const char* path)
{
    std::string backup;
    const unsigned int named = getBackupFileNames(path, backup);
    if (named != ContRes_Success)
        return named;
    struct stat st;
    // The backup is moved back over the present file, so a second restore finds no backup and
    // takes the removal path below.
    if (Utility::stat(backup.c_str(), &st) == ContRes_Success)
        return renameOver(backup, path);
    // A file made after the backup must not survive the restore.
    return Utility::remove(path);
}

unsigned int Work::removeBackupDataFile(const char* path)
{
    std::string backup;
    const unsigned int named = getBackupFileNames(path, backup);
    if (named != ContRes_Success)
        return named;
    return Utility::remove(backup.c_str());
}

// ---------------------------------------------------------------------------------------------
// Storage

unsigned int Work::getStorageDeviceFreeSize(const char* path, std::uint32_t& free)
{
    if (path == nullptr)
        return ContRes_InvalidParameter;
    std::string rest(path);
    // Both forms end at the device name. With /storage/ as the storage directory,
    // /storage/usb0/takes and usb0/takes both lead to usb0.
    if (!rest.empty() && rest[0] == '/')
    {
        std::string storage;
        const unsigned int result = getStorageDirectory(storage);
        if (result != ContRes_Success)
            return result;
        // The path must go beyond the storage directory, since that directory by itself names no
        // device.
        if (!beginsWith(rest, storage) || rest.size() <= storage.size())
            return ContRes_InvalidParameter;
        rest.erase(0, storage.size());
    }
    const std::string device = rest.substr(0, rest.find('/'));
    EvtSrv::MemoryHolder holder(work_files::RequestHolderSize);
    holder.writeText(device);
    const unsigned int sent = sendSync(EvtTyp_GetStorageDeviceCapacity, holder);
    if (sent != ContRes_Success)
    {
        free = 0;
        return sent;
    }
    // The reply is read in the order result, capacity, used. A short reply counts as an unknown
    // error and reports no free space.
    std::uint32_t result = ContRes_UnknownError, capacity = 0, used = 0;
    if (!holder.readU32(result) || !holder.readU32(capacity) || !holder.readU32(used))
    {
        free = 0;
        return ContRes_UnknownError;
    }
    // Guards the unsigned subtraction: a capacity of 100 with 30 used gives 70, and a device
    // reported as overfull gives 0.
    free = capacity > used ? capacity - used : 0;
    return result;
}

// Reserves a unique file name in the storage directory. The empty file stays there to hold the
// name, and the descriptor is closed because callers get the path alone.
unsigned int Work::createDataFilePathOnStorage(std::string& path)
{
    const unsigned int result = getStorageDirectory(path);
    if (result != ContRes_Success)
        return result;
    const int fd = Utility::mkstemp(path);
    if (fd < 0)
        return Utility::getError(ContRes_OpenError);
    (void)::close(fd);
    return ContRes_Success;
}

} // namespace ContSrv

namespace Utility
{

// Treats the part after the last slash as replaceable: both /tmp/ and /tmp/old lead to a new file
// in /tmp. The caller owns the returned descriptor.
int mkstemp(std::string& path)
{
    const std::size_t slash = path.rfind('/');
    std::string pattern = (slash == std::string::npos ? std::string() : path.substr(0, slash)) + "/XXXXXX";
    // The system call writes the chosen name into the pattern itself, so it needs a buffer that
    // can be changed.
    const int fd = ::mkstemp(pattern.data());
    // On failure the path keeps its old value, so the caller does not take the raw pattern for a
    // file name.
    if (fd >= 0)
        path = pattern;
    return fd;
}

} // namespace Utility
