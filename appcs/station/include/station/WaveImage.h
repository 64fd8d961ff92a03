#pragma once
// ContSrv::GenericWaveSaveLoader: moves sample data between a WAV or AIFF file and the instrument's
// waveform memory.
//
// Loading streams the file's frames into waveform memory, saving streams waveform memory into the
// file; both in fixed blocks (mono 4096 bytes; stereo 2048 bytes of interleaved frames, 1024 bytes
// per channel), with a progress event to the requesting client after every block, and both stop
// between blocks when the request is cancelled (which is not an error). Waveform memory is reached
// through the content server's two hooks, receiveWaveImageFromMemory and sendWaveImageToMemory;
// samples are 16-bit and exchanged with the file in little-endian order.
//
// Ownership: the server is borrowed and outlives the loader. Threads: one request at a time, on the
// thread that calls (the server's save and load thread). Failures: the result of a failing hook or
// file operation is handed back unchanged, data already moved stays moved; a file longer than
// 16777215 samples gives ContRes_WaveImageTooLong; block buffers that cannot be had give
// ContRes_ReadError (load) or ContRes_WriteError (save).
#include <cstdint>
#include <memory>

#include "appcs/krvappcs_export.h"
#include "contsrv/Constants.h"

namespace ContSrv
{

class Server;
class GenericWaveFile;

class KRVAPPCS_EXPORT GenericWaveSaveLoader
{
public:
    enum ProcessType : unsigned int
    {
        ProcessType_None = 0,
        ProcessType_Save = 1,
        ProcessType_Load = 2,
    };
    static constexpr unsigned int MonoBlockSize = 4096;
    static constexpr unsigned int StereoBlockSize = 2048;
    static constexpr unsigned int ChannelBlockSize = 1024;
    static constexpr std::uint32_t MaxSampleLength = 16777215;
    static constexpr unsigned int LoopCopySize = 6;

    explicit GenericWaveSaveLoader(Server& server) : m_server(server) {}
    virtual ~GenericWaveSaveLoader();

    unsigned int save(unsigned int clientPortIndex, unsigned int leftWaveId, unsigned int rightWaveId,
                      GenericWaveFile& file, unsigned int progressSpan);
    unsigned int load(unsigned int clientPortIndex, GenericWaveFile& file, unsigned int leftWaveId,
                      unsigned int rightWaveId, unsigned int progressSpan);

    static unsigned int checkPlayableWaveFile(const GenericWaveFile& file);
    static bool isStereoWaveFile(const GenericWaveFile& file);
    void setupProgress(ProcessType type, unsigned int span);
    void sendProgress(unsigned int clientPortIndex, const GenericWaveFile& file);
    bool isCanceled(const GenericWaveFile& file);
    static std::unique_ptr<unsigned char[]> createTempBuffer(unsigned int size);
    static std::uint16_t getSample(const unsigned char* buffer, unsigned int offset);
    static void setSample(unsigned char* buffer, unsigned int offset, std::uint16_t value);
    // Interleaves `channelBytes` bytes of each channel into `out` (2 * channelBytes bytes).
    static void mixImage(unsigned char* out, const unsigned char* left, const unsigned char* right,
                         unsigned int channelBytes);
    // The first, third, ... samples of `bytes` interleaved bytes to `left`, the others to `right`.
    static void separateStereoImage(unsigned char* left, unsigned char* right,
                                    const unsigned char* interleaved, unsigned int bytes);

    ProcessType getProcessType() const { return m_processType; }
    unsigned int getProgressSpan() const { return m_progressSpan; }

private:
    unsigned int saveMono(unsigned int clientPortIndex, unsigned int waveId, GenericWaveFile& file);
    unsigned int saveStereo(unsigned int clientPortIndex, unsigned int leftWaveId, unsigned int rightWaveId,
                            GenericWaveFile& file);
    unsigned int loadMono(unsigned int clientPortIndex, GenericWaveFile& file, unsigned int waveId);
    unsigned int loadStereo(unsigned int clientPortIndex, GenericWaveFile& file, unsigned int leftWaveId,
                            unsigned int rightWaveId);
    // Copies the 6 bytes at the loop start to the loop end when the file asks for it.
    void copyLoop(const GenericWaveFile& file, unsigned int waveId);

    Server& m_server;
    ProcessType m_processType = ProcessType_None;
    unsigned int m_progressSpan = ProgressValue_End;
};

} // namespace ContSrv
