/*
 * Moves 16-bit sample images block by block between wave files and the waveform memory behind the
 * server. Both directions set the progress type and span, prepare the file and then take the mono
 * or stereo path. A stereo file holds left and right samples in turn while the memory holds one
 * wave per channel, so blocks are split on load and joined on save. The cancel flag is asked
 * between blocks, and a cancel ends the transfer with success, so callers must ask the flag
 * themselves. The progress settings are members and belong to the transfer that set them last.
 */
#include "station/WaveImage.h"

#include <cstring>
#include <new>

#include "contsrv/GenericWaveFile.h"
#include "contsrv/Result.h"
#include "contsrv/Server.h"

namespace ContSrv
{

GenericWaveSaveLoader::~GenericWaveSaveLoader() = default;

unsigned int GenericWaveSaveLoader::checkPlayableWaveFile(const GenericWaveFile& file)
{
    // A length of exactly MaxSampleLength still passes. Only load() asks this; a save does not.
    return file.getSampleLength() > MaxSampleLength ? ContRes_WaveImageTooLong : ContRes_Success;
}

bool GenericWaveSaveLoader::isStereoWaveFile(const GenericWaveFile& file)
{
    // Any count other than 2 is handled as mono.
    return file.getSampleBlockCount() == 2;
}

void GenericWaveSaveLoader::setupProgress(ProcessType type, unsigned int span)
{
    // Must run before the first block is reported, since sendProgress takes both the kind of
    // message and the scale from these members.
    m_processType = type;
    m_progressSpan = span;
}

void GenericWaveSaveLoader::sendProgress(unsigned int clientPortIndex, const GenericWaveFile& file)
{
    // The full span is the fallback when the share done cannot be computed: an empty image, or
    // more bytes remaining than the total.
    unsigned int value = m_progressSpan;
    const std::uint64_t total = file.getImageDataSize();
    const std::uint64_t remaining = file.getRemainingImageBytes();
    // The condition keeps the division from a zero total and the subtraction from wrapping round.
    // The product is made in 64 bits before dividing. With 4000 bytes in all, 1000 remaining and a
    // span of 950, the value is 950 * 3000 / 4000 = 712, rounded down.
    if (total != 0 && remaining <= total)
        value = static_cast<unsigned int>(std::uint64_t(m_progressSpan) * (total - remaining) / total);
    if (m_processType == ProcessType_Save)
        m_server.sendSaveProgress(clientPortIndex, file.getRequestId(), value, ContRes_Success, true);
    else
        m_server.sendLoadProgress(clientPortIndex, file.getRequestId(), value, ContRes_Success,
                                  ContentNumber_Void, true);
}

bool GenericWaveSaveLoader::isCanceled(const GenericWaveFile& file)
{
    return m_server.getCancelFlag(file.getRequestId());
}

std::unique_ptr<unsigned char[]> GenericWaveSaveLoader::createTempBuffer(unsigned int size)
{
    // A failed allocation gives a null pointer instead of an exception, so each caller has to test
    // the buffer and turn null into a result code.
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[size]);
}

std::uint16_t GenericWaveSaveLoader::getSample(const unsigned char* buffer, unsigned int offset)
{
    // A sample keeps its two bytes as they are: the file layer already put them in the memory's order.
    std::uint16_t value = 0;
    // memcpy is used because the byte buffer need not be aligned for a 16-bit read.
    std::memcpy(&value, buffer + offset, sizeof value);
    return value;
}

void GenericWaveSaveLoader::setSample(unsigned char* buffer, unsigned int offset, std::uint16_t value)
{
    std::memcpy(buffer + offset, &value, sizeof value);
}

void GenericWaveSaveLoader::mixImage(unsigned char* out, const unsigned char* left,
                                     const unsigned char* right, unsigned int channelBytes)
{
    // `channelBytes` counts one channel, so `out` must hold twice as many bytes. At offset 2 the
    // left sample goes to byte 4 and the right one to byte 6. An odd last byte is left out.
    for (unsigned int offset = 0; offset + 1 < channelBytes; offset += 2)
    {
        setSample(out, 2 * offset, getSample(left, offset));
        setSample(out, 2 * offset + 2, getSample(right, offset));
    }
}

void GenericWaveSaveLoader::separateStereoImage(unsigned char* left, unsigned char* right,
                                                const unsigned char* interleaved, unsigned int bytes)
{
    // The reverse of mixImage, but `bytes` counts both channels together. Each step takes one
    // frame of four bytes: at offset 4 the left sample is read from byte 4 and the right one from
    // byte 6, and both are stored at byte 2 of their buffers. An incomplete last frame is left
    // out.
    for (unsigned int offset = 0; offset + 3 < bytes; offset += 4)
    {
        setSample(left, offset / 2, getSample(interleaved, offset));
        setSample(right, offset / 2, getSample(interleaved, offset + 2));
    }
}

// ---------------------------------------------------------------------------------------------
// Save

namespace wave_image
{

// Writes one block to the file and reports it; `more` stays true while the file takes more blocks.
unsigned int writeBlock(GenericWaveSaveLoader& loader, unsigned int clientPortIndex, GenericWaveFile& file,
                        unsigned char* bytes, unsigned int size, bool& more)
{
    // The size is tested after the write: 0 means that the file takes no more, which ends the
    // caller's loop without an error. Progress is sent only for a block after which the loop goes
    // on.
    const unsigned int result = file.writeImage(bytes, size, Endian::Little);
    more = result == ContRes_Success && size != 0;
    if (more)
        loader.sendProgress(clientPortIndex, file);
    return result;
}

} // namespace wave_image
using wave_image::writeBlock;

unsigned int GenericWaveSaveLoader::save(unsigned int clientPortIndex, unsigned int leftWaveId,
                                         unsigned int rightWaveId, GenericWaveFile& file,
                                         unsigned int progressSpan)
{
    // The span and the file's image position must be set before the first block; both paths below
    // rely on them.
    setupProgress(ProcessType_Save, progressSpan);
    file.initImageReadWrite();
    if (isStereoWaveFile(file))
        return saveStereo(clientPortIndex, leftWaveId, rightWaveId, file);
    // A mono save reads the left wave only; the right id is not used.
    return saveMono(clientPortIndex, leftWaveId, file);
}

unsigned int GenericWaveSaveLoader::saveMono(unsigned int clientPortIndex, unsigned int waveId,
                                             GenericWaveFile& file)
{
    const std::uint32_t total = file.getImageDataSize();
    std::unique_ptr<unsigned char[]> block = createTempBuffer(MonoBlockSize);
    if (!block)
        return ContRes_WriteError;
    // The loop is bounded by the image size, and an empty image ends at once with success. Each
    // block is asked for at full size, the last one too.
    for (std::uint32_t offset = 0; offset < total; offset += MonoBlockSize)
    {
        // A cancel leaves the loop and returns success, with the file only partly written.
        if (isCanceled(file))
            break;
        unsigned int result = m_server.receiveWaveImageFromMemory(block.get(), MonoBlockSize, waveId, offset);
        if (result != ContRes_Success)
            return result;
        bool more = false;
        result = writeBlock(*this, clientPortIndex, file, block.get(), MonoBlockSize, more);
        // Covers both ends: a full file returns success, a failed write returns its error.
        if (!more)
            return result;
    }
    return ContRes_Success;
}

unsigned int GenericWaveSaveLoader::saveStereo(unsigned int clientPortIndex, unsigned int leftWaveId,
                                               unsigned int rightWaveId, GenericWaveFile& file)
{
    if (isCanceled(file))
        return ContRes_Success;
    std::unique_ptr<unsigned char[]> left = createTempBuffer(ChannelBlockSize);
    std::unique_ptr<unsigned char[]> right = createTempBuffer(ChannelBlockSize);
    std::unique_ptr<unsigned char[]> frames = createTempBuffer(StereoBlockSize);
    // The buffers free themselves on each return, so a partial allocation needs no clean-up.
    if (!left || !right || !frames)
        return ContRes_WriteError;
    // There is no length test here: the loop ends when the file takes no more, on a failure, or on
    // a cancel. The offset counts bytes within one channel and is the same for both waves, so it
    // moves by the channel block and not by the larger stereo block.
    for (std::uint32_t offset = 0; !isCanceled(file); offset += ChannelBlockSize)
    {
        unsigned int result =
            m_server.receiveWaveImageFromMemory(left.get(), ChannelBlockSize, leftWaveId, offset);
        if (result != ContRes_Success)
            return result;
        result = m_server.receiveWaveImageFromMemory(right.get(), ChannelBlockSize, rightWaveId, offset);
        if (result != ContRes_Success)
            return result;
        // Writes two channel blocks into `frames`, so StereoBlockSize must be at least twice
        // ChannelBlockSize.
        mixImage(frames.get(), left.get(), right.get(), ChannelBlockSize);
        bool more = false;
        result = writeBlock(*this, clientPortIndex, file, frames.get(), StereoBlockSize, more);
        if (!more)
            return result;
    }
    return ContRes_Success;
}

// ---------------------------------------------------------------------------------------------
// Load

unsigned int GenericWaveSaveLoader::load(unsigned int clientPortIndex, GenericWaveFile& file,
                                         unsigned int leftWaveId, unsigned int rightWaveId,
                                         unsigned int progressSpan)
{
    // A sample that is too long is refused before the progress settings, the file position or the
    // waveform memory are touched.
    const unsigned int playable = checkPlayableWaveFile(file);
    if (playable != ContRes_Success)
        return playable;
    setupProgress(ProcessType_Load, progressSpan);
    file.initImageReadWrite();
    if (isStereoWaveFile(file))
        return loadStereo(clientPortIndex, file, leftWaveId, rightWaveId);
    return loadMono(clientPortIndex, file, leftWaveId);
}

void GenericWaveSaveLoader::copyLoop(const GenericWaveFile& file, unsigned int waveId)
{
    // Copies the bytes at the loop start to the loop end, so that what follows the loop end in
    // memory equals its beginning. It reads from the waveform memory and not from the file, so it
    // has to run after the blocks were sent.
    if (!file.isAdditionalCopy())
        return;
    // Loop points count samples, memory offsets count bytes. With 16 bits a loop from 100 to 5000
    // copies from byte 200 to byte 10000.
    const unsigned int bytesPerSample = file.getBitsPerSample() / 8;
    const std::uint64_t from = std::uint64_t(file.getLoopStartPoint()) * bytesPerSample;
    const std::uint64_t to = std::uint64_t(file.getLoopEndPoint()) * bytesPerSample;
    // The memory calls take 32-bit offsets. A larger one would be cut to a wrong place, so the
    // copy is left out.
    if (from > 0xFFFFFFFFull || to > 0xFFFFFFFFull)
        return;
    unsigned char bytes[LoopCopySize] = {};
    if (m_server.receiveWaveImageFromMemory(bytes, LoopCopySize, waveId, static_cast<unsigned int>(from)) ==
        ContRes_Success)
        (void)m_server.sendWaveImageToMemory(bytes, LoopCopySize, waveId, static_cast<unsigned int>(to));
}

namespace wave_image
{

// Reads the file block by block until its end, a failure or a cancel, and hands each block to `store`
// with the waveform memory offset of its first sample; that offset moves by the block's bytes per channel.
template <typename Store>
unsigned int loadBlocks(GenericWaveSaveLoader& loader, unsigned int clientPortIndex, GenericWaveFile& file,
                        unsigned char* block, unsigned int blockSize, unsigned int channels, Store store)
{
    // Starts as success, so a cancel before the first block returns success with nothing loaded.
    unsigned int result = ContRes_Success;
    std::uint32_t offset = 0;
    while (!loader.isCanceled(file))
    {
        // Set anew for each pass, because readImage replaces it with the number of bytes it really
        // read.
        unsigned int size = blockSize;
        result = file.readImage(block, size, Endian::Little);
        // Success with size 0 is the normal end of the file; the result then stays success.
        if (result != ContRes_Success || size == 0)
            break;
        // The block is stored before progress is sent, so a block that did not reach the memory is
        // not reported.
        result = store(size, offset);
        if (result != ContRes_Success)
            break;
        loader.sendProgress(clientPortIndex, file);
        // A stereo block of 4096 bytes fills 2048 bytes in each wave, so the offset moves by 2048;
        // with one channel it moves by the whole size.
        offset += size / channels;
    }
    return result;
}

} // namespace wave_image
using wave_image::loadBlocks;

unsigned int GenericWaveSaveLoader::loadMono(unsigned int clientPortIndex, GenericWaveFile& file,
                                             unsigned int waveId)
{
    std::unique_ptr<unsigned char[]> block = createTempBuffer(MonoBlockSize);
    if (!block)
        return ContRes_ReadError;
    const unsigned int result =
        loadBlocks(*this, clientPortIndex, file, block.get(), MonoBlockSize, 1,
                   [&](unsigned int size, std::uint32_t offset)
                   { return m_server.sendWaveImageToMemory(block.get(), size, waveId, offset); });
    // The loop copy has no result of its own, so the result of the block transfer is what the
    // caller gets.
    copyLoop(file, waveId);
    return result;
}

unsigned int GenericWaveSaveLoader::loadStereo(unsigned int clientPortIndex, GenericWaveFile& file,
                                               unsigned int leftWaveId, unsigned int rightWaveId)
{
    std::unique_ptr<unsigned char[]> frames = createTempBuffer(StereoBlockSize);
    std::unique_ptr<unsigned char[]> left = createTempBuffer(ChannelBlockSize);
    std::unique_ptr<unsigned char[]> right = createTempBuffer(ChannelBlockSize);
    if (!frames || !left || !right)
        return ContRes_ReadError;
    // The store step splits each block and sends the halves to two waves at the same offset, so
    // left and right stay in step.
    const unsigned int result =
        loadBlocks(*this, clientPortIndex, file, frames.get(), StereoBlockSize, 2,
                   [&](unsigned int size, std::uint32_t offset)
                   {
                       separateStereoImage(left.get(), right.get(), frames.get(), size);
                       // Taken from the size really read, so a shorter last block sends no old
                       // bytes left in the buffers.
                       const unsigned int half = size / 2;
                       const unsigned int sent =
                           m_server.sendWaveImageToMemory(left.get(), half, leftWaveId, offset);
                       // If the left half fails, the right one is not sent, and the error ends
                       // loadBlocks.
                       if (sent != ContRes_Success)
                           return sent;
                       return m_server.sendWaveImageToMemory(right.get(), half, rightWaveId, offset);
                   });
    // Each channel is a wave of its own and needs its own copy. The loop points count samples per
    // channel, so the same offsets fit both.
    copyLoop(file, leftWaveId);
    copyLoop(file, rightWaveId);
    return result;
}

} // namespace ContSrv
