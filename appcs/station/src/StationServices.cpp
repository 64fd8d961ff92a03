// The station server's instrument-side slots: shares and storage (through StationStorage) and the
// wave image load and save between sample files and waveforms.
#include <memory>
#include <string>

#include "contsrv/DataFile.h"
#include "contsrv/File.h"
#include "contsrv/GenericWaveFile.h"
#include "contsrv/WaveformData.h"
#include "server/ServerWorker.h"
#include "station/StationServer.h"

namespace ContSrv
{

namespace station_services
{

// The file's name without its folder.
std::string baseName(const std::string& path)
{
    // The search runs from the end, so only the last slash counts: "/a/b.wav" gives "b.wav". A
    // path that ends in a slash gives an empty name.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A waveform's data file read whole for reading and writing back.
struct OpenWaveform
{
    // Opening never throws a result at the caller: when the file does not open, is too long,
    // cannot be turned into data or fails its format check, `data` stays null. Users of this type
    // therefore test `data` before anything else.
    explicit OpenWaveform(const std::string& path) : file(path.c_str(), OpenMode_ReadWrite)
    {
        // The limit is 2 GiB less one byte. It comes before the cast of the length to unsigned int
        // below, so the cast cannot cut off high bits.
        if (!file.isOpen() || file.length() > 0x7FFFFFFFull)
            return;
        data.reset(file.makeData<WaveformData>(static_cast<unsigned int>(file.length()), 0, 0));
        // Data that fails the check is dropped at once, so a non-null `data` has passed it, and
        // close() cannot write back content of a wrong format.
        if (data && data->checkFormat() != ContRes_Success)
            data.reset();
    }
    // Writes the data back (and gives it up); the write's result.
    unsigned int close() { return data ? file.closeData(data.release()) : ContRes_InvalidParameter; }

    WaveformFile file;
    std::unique_ptr<WaveformData> data;
};

} // namespace station_services
using station_services::baseName;
using station_services::OpenWaveform;

// ---------------------------------------------------------------------------------------------
// Shares and storage

unsigned int StationServer::mountSharedDirectory(const std::string& host, const std::string& share,
                                                 const std::string& user, const std::string& password,
                                                 const std::string& mountRoot)
{
    // The storage takes the mount root before user and password, while this method takes it last.
    // All five are strings, so the compiler does not notice a wrong order.
    return storage->mountSharedDirectory(host, share, mountRoot, user, password);
}

unsigned int StationServer::remountSharedDirectory(const std::string& mountPoint)
{
    return storage->remountSharedDirectory(mountPoint);
}

unsigned int StationServer::unmountSharedDirectory(const std::string& host, const std::string& share,
                                                   const std::string& mountRoot)
{
    return storage->unmountSharedDirectory(host, share, mountRoot);
}

unsigned int StationServer::getHostList(std::vector<std::string>& hosts)
{
    return storage->getHostList(hosts);
}

unsigned int StationServer::getSharedDirectoryList(const std::string& host, const std::string& user,
                                                   const std::string& password,
                                                   std::vector<std::string>& shares)
{
    return storage->getSharedDirectoryList(host, user, password, shares);
}

unsigned int StationServer::getStorageDeviceCapacity(const std::string& directory, unsigned int& first,
                                                     unsigned int& second)
{
    // On success `first` is the total and `second` the used amount from the disk space tool's
    // line; on failure both are 0.
    return storage->getStorageDeviceCapacity(directory, first, second);
}

// ---------------------------------------------------------------------------------------------
// Wave images

unsigned int StationServer::createKeybankFromWaveFile(const GenericWaveFile& file, unsigned int waveIdFirst,
                                                      unsigned int waveIdSecond, WaveformData& waveform,
                                                      unsigned int key)
{
    // Builds the keybank from the attributes of the file and the two wave ids; no sample data is
    // touched here. loadWaveImage calls this after the samples have arrived, so a keybank is not
    // added for a transfer that failed or was cancelled.
    WaveformData::Keybank keybank;
    // Without a particular key the keybank spans the notes 0 to 127 and the file's own centre note
    // decides the pitch.
    if (key == ContentNumber_All)
    {
        keybank.noteLimitLow = 0;
        keybank.noteLimitHigh = 127;
        keybank.centerNote = file.getCenterNote();
    }
    else
    {
        // One key becomes a range of one note that is also its own centre, so the sample sounds
        // there at its recorded pitch. Key 60 gives low, high and centre 60; only the low eight
        // bits of the key are kept.
        keybank.noteLimitLow = keybank.noteLimitHigh = keybank.centerNote =
            static_cast<unsigned char>(key & 0xFF);
    }
    keybank.velocityLimitLow = file.getVelocityLow();
    keybank.velocityLimitHigh = file.getVelocityHigh();
    keybank.volume = file.getVolume();
    keybank.pan = file.getPan();
    keybank.tuneCoarse = file.getCoarseTune();
    keybank.tuneFine = file.getFineTune();
    // The block count is also the channel count: isStereoWaveFile takes 2 as stereo. Saving the
    // keybank again hands this value back to the file, and so picks the mono or stereo path.
    keybank.sampleBlockCount = static_cast<unsigned char>(file.getSampleBlockCount());
    keybank.playMode = static_cast<unsigned char>(file.getLoopType());
    keybank.sampleRate = file.getSampleRate();
    keybank.loopStartSamplePoint = file.getLoopStartPoint();
    keybank.loopEndSamplePoint = file.getLoopEndPoint();
    keybank.sampleLength = file.getSampleLength();
    keybank.wmdIdStartAddressL = waveIdFirst;
    keybank.wmdIdStartAddressR = waveIdSecond;
    // The keybank holds each wave twice, by id and by address. The addresses are derived from the
    // ids here, so a change to one id must change its address with it. Both are looked up for a
    // mono file as well.
    keybank.waveStartAddressL = getWaveAddress(waveIdFirst);
    keybank.waveStartAddressR = getWaveAddress(waveIdSecond);
    return waveform.insertKeybank(keybank, 0);
}

// The way back from createKeybankFromWaveFile: it copies a stored keybank into the file's
// attributes and hands out the two wave ids, so that a save knows the format and where to fetch
// the samples. On a failure neither the file nor the ids are changed.
unsigned int StationServer::getWaveFileInfoFromKeybank(WaveformData& waveform, unsigned int keybankIndex,
                                                       GenericWaveFile& file, unsigned int& waveIdFirst,
                                                       unsigned int& waveIdSecond)
{
    // The full index is tested here, before the cast to unsigned short below would turn 65536 into
    // 0.
    if (keybankIndex >= waveform.getKeybankSum())
        return ContRes_EmptyContent;
    WaveformData::Keybank keybank;
    const unsigned int result = waveform.getKeybank(keybank, static_cast<unsigned short>(keybankIndex));
    if (result != ContRes_Success)
        return result;
    waveIdFirst = keybank.wmdIdStartAddressL;
    waveIdSecond = keybank.wmdIdStartAddressR;
    file.setNoteLow(keybank.noteLimitLow);
    file.setNoteHigh(keybank.noteLimitHigh);
    file.setVelocityLow(keybank.velocityLimitLow);
    file.setVelocityHigh(keybank.velocityLimitHigh);
    file.setVolume(keybank.volume);
    file.setPan(keybank.pan);
    file.setCenterNote(keybank.centerNote);
    file.setCoarseTune(keybank.tuneCoarse);
    file.setFineTune(keybank.tuneFine);
    file.setSampleBlockCount(keybank.sampleBlockCount);
    // The sample size is fixed and not taken from the keybank, because the save path moves samples
    // as two-byte values.
    file.setBitsPerSample(16);
    file.setSampleRate(keybank.sampleRate);
    file.setLoopType(keybank.playMode);
    file.setLoopStartPoint(keybank.loopStartSamplePoint);
    file.setLoopEndPoint(keybank.loopEndSamplePoint);
    // Last: the image size follows from the channels and the sample size set above.
    file.setSampleLength(keybank.sampleLength);
    return ContRes_Success;
}

// Runs a whole load in a fixed order: find or create the waveform under the lock, move the
// samples, add the keybank, write the waveform back, tell the client the end, and remove a
// waveform made in vain. Apart from a null file, which has no request id to report on, each
// outcome ends in one final progress message.
unsigned int StationServer::loadWaveImage(unsigned int clientPortIndex, GenericWaveFile* file,
                                          unsigned int waveIdFirst, unsigned int waveIdSecond,
                                          unsigned int waveformNumber, unsigned int key, unsigned int)
{
    if (file == nullptr)
        return ContRes_InvalidParameter;
    const unsigned int requestId = file->getRequestId();
    // The waveform really used. It starts as the number asked for and is replaced when a waveform
    // has to be created, so the end message and the clean-up below must use this and not the
    // parameter.
    unsigned int number = waveformNumber;
    // Set only once the new waveform has a path and its data file was written to. It marks a
    // waveform that this call has to remove again if the load does not complete; one that existed
    // before is left in place.
    bool created = false;
    std::string path;
    unsigned int result = ContRes_Success;
    {
        // The shared model is read and changed under the port manager's mutex, on every thread.
        ServerWorker::ManagerLock lock(getWorker());
        // The lock can fail to be obtained. The model is then not touched, and the load ends with
        // a timeout.
        if (!lock)
            result = ContRes_TimeOut;
        else if (getWaveformFileName(number, path) != ContRes_Success)
        {
            // No file name for the number means there is no such waveform yet. The new one is
            // named after the sample file without its folder, and the number that comes back may
            // be void when none could be made.
            number = createWaveform(waveformNumber, baseName(file->getPath()).c_str());
            if (number == ContentNumber_Void)
                result = ContRes_WaveformFull;
            else if ((result = getWaveformFileName(number, path)) == ContRes_Success)
            {
                // A new waveform starts with an empty data file: no keybank yet.
                const char empty[WaveformData::CommonSize] = {};
                (void)File::setFile(path.c_str(), empty, sizeof empty);
                created = true;
            }
            else
            {
                (void)removeWaveform(number);
            }
        }
    }

    // The lock has been released at this point, so the sample transfer below runs without holding
    // the port manager's mutex. The path was copied out for that reason.
    bool cancelled = false;
    if (result == ContRes_Success)
    {
        // The waveform is opened and checked for a free keybank before the transfer, so that a
        // full or unreadable one is refused before any sample is moved.
        OpenWaveform waveform(path);
        if (!waveform.data)
            result = ContRes_OpenError;
        else if (waveform.data->getFreeKeybankSum() == 0)
            result = ContRes_KeybankFull;
        else
        {
            // The transfer's progress is scaled to 950, so half of the image reports 475. The real
            // end is told by the separate messages further down, after the keybank is in and the
            // waveform is closed.
            result = waveSaveLoader->load(clientPortIndex, *file, waveIdFirst, waveIdSecond, 950);
            // load() also returns success when it stops for a cancel, so the flag has to be asked
            // here. Without it a keybank would be made for a partly loaded wave.
            cancelled = getCancelFlag(requestId);
            if (result == ContRes_Success && !cancelled)
                result = createKeybankFromWaveFile(*file, waveIdFirst, waveIdSecond, *waveform.data, key);
        }
        // The waveform is closed after a failed or cancelled load too. The result of closing
        // counts only if nothing failed before, so the first error is the one reported.
        if (waveform.data)
        {
            const unsigned int closed = waveform.close();
            if (result == ContRes_Success)
                result = closed;
        }
    }

    // An error is tested first and so outranks a cancel that came at the same time. The waveform
    // number goes out only with the normal end; the other two send the void number.
    if (result != ContRes_Success)
        sendLoadProgress(clientPortIndex, requestId, ProgressValue_ErrorEnd, result, ContentNumber_Void,
                         true);
    else if (cancelled)
        sendLoadProgress(clientPortIndex, requestId, ProgressValue_CancelEnd, ContRes_Success,
                         ContentNumber_Void, true);
    else
        sendLoadProgress(clientPortIndex, requestId, ProgressValue_End, ContRes_Success, number, true);

    // A waveform made for this load does not outlive a load that did not complete.
    if (created && (result != ContRes_Success || cancelled))
    {
        // The removal changes the shared model, so the lock is taken again; the first one ended
        // with its block.
        ServerWorker::ManagerLock lock(getWorker());
        if (lock)
            (void)removeWaveform(number);
    }
    // A cancelled load returns success like a completed one. The progress message is what tells
    // the two apart.
    return result;
}

unsigned int StationServer::saveWaveImage(unsigned int clientPortIndex, GenericWaveFile* file,
                                          unsigned int waveformNumber, unsigned int keybankIndex,
                                          unsigned int& progress)
{
    // The value is preset to the error end, so each early return and failure below leaves it
    // there. It changes only after the samples were saved without an error.
    progress = ProgressValue_ErrorEnd;
    if (file == nullptr)
        return ContRes_InvalidParameter;
    std::string path;
    unsigned int result = ContRes_Success;
    {
        ServerWorker::ManagerLock lock(getWorker());
        // Only the path lookup needs the shared model. The path is a copy, so the lock can go
        // before the file is opened.
        result = lock ? getWaveformFileName(waveformNumber, path) : ContRes_TimeOut;
    }
    unsigned int waveIdFirst = WaveId_Void;
    unsigned int waveIdSecond = WaveId_Void;
    if (result == ContRes_Success)
    {
        // Both objects live in this block only. What the save needs is copied into the file's
        // attributes and the two ids, so the waveform is let go before the samples are moved. It
        // is opened for reading and is not written back.
        std::unique_ptr<WaveformData> waveform;
        WaveformFile data(path.c_str(), OpenMode_Read);
        if (data.isOpen() && data.length() <= 0x7FFFFFFFull)
            waveform.reset(data.makeData<WaveformData>(static_cast<unsigned int>(data.length()), 0, 0));
        result = waveform
                     ? getWaveFileInfoFromKeybank(*waveform, keybankIndex, *file, waveIdFirst, waveIdSecond)
                     : ContRes_OpenError;
    }
    // Progress is scaled to 900 here, so half of the image reports 450. The attributes set from
    // the keybank above must be in place first, since save() takes channels and image size from
    // the file.
    if (result == ContRes_Success)
        result = waveSaveLoader->save(clientPortIndex, waveIdFirst, waveIdSecond, *file, 900);
    // The end itself is told by the server's save job once the file is closed and on the disk, so that
    // no client hears of a file that is not there yet.
    if (result == ContRes_Success)
        progress = getCancelFlag(file->getRequestId()) ? ProgressValue_CancelEnd : ProgressValue_End;
    // A cancelled save is a success as well; the caller has to look at `progress` to see whether
    // the file is complete.
    return result;
}

} // namespace ContSrv
