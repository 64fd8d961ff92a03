/*
 * Moves sampled images between a buffer and a wave file; RiffWaveFile adds the walk over a chunked
 * layout. A countdown of image bytes drives the transfers: initImageReadWrite sets it, the first
 * transfer also seeks to the image or writes what precedes it, and the write that brings it to
 * zero adds what follows and marks the file complete. Only then does close() carry a new disk file
 * out of the store. The data chunk's size gives the image size, so that chunk must be registered
 * before the countdown is set.
 */
#include "contsrv/GenericWaveFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "contsrv/File.h"
#include "contsrv/FileLayer.h"
#include "contsrv/Utility.h"

namespace ContSrv
{

// ---------------------------------------------------------------------------------------------
// Byte order and fine tune

Endian::Type Endian::host()
{
    return std::endian::native == std::endian::little ? Little : Big;
}

// Reverses each value in place: width 2 and count 3 swap bytes 0-1, 2-3 and 4-5. An unsupported
// width changes nothing and answers ContRes_DoNothing; a null pointer counts as success.
unsigned int Endian::reverse(void* values, unsigned int width, unsigned int count)
{
    if (width != 1 && width != 2 && width != 4)
        return ContRes_DoNothing;
    if (width == 1 || values == nullptr)
        return ContRes_Success;
    auto* bytes = static_cast<unsigned char*>(values);
    for (unsigned int i = 0; i < count; ++i)
        std::reverse(bytes + static_cast<std::size_t>(i) * width,
                     bytes + static_cast<std::size_t>(i + 1) * width);
    return ContRes_Success;
}

// Entry i is the detune of fine-tune value 32 + i: floor(100 * i / 63 - 50).
const signed char FineTune::mCentTable[64] = {
    -50, -49, -47, -46, -44, -43, -41, -39, -38, -36, -35, -33, -31, -30, -28, -27,
    -25, -24, -22, -20, -19, -17, -16, -14, -12, -11, -9,  -8,  -6,  -4,  -3,  -1,
    0,   2,   3,   5,   7,   8,   10,  11,  13,  15,  16,  18,  19,  21,  23,  24,
    26,  27,  29,  30,  32,  34,  35,  37,  38,  40,  42,  43,  45,  46,  48,  50,
};

// Values outside the table take its end entries. Value 64 gives index 64 - 32 = 32, which is 0
// cents.
signed char FineTune::toCent(unsigned char value)
{
    if (value < mCentConvertableMinValue)
        return mCentTable[0];
    if (value > mCentConvertableMinValue + mLastIndexOfCentTable)
        return mCentTable[mLastIndexOfCentTable];
    return mCentTable[value - mCentConvertableMinValue];
}

// Finds the table step that contains cents, so a value between two entries takes the lower one: -2
// lies between -3 and -1, gives index 30 and value 62, and toCent turns 62 back into -3.
unsigned char FineTune::fromCent(signed char cents)
{
    if (cents < -50)
        return mCentConvertableMinValue;
    if (cents > 49)
        return mCentConvertableMinValue + mLastIndexOfCentTable;
    for (int i = 0; i < mLastIndexOfCentTable; ++i)
    {
        if (mCentTable[i] <= cents && cents < mCentTable[i + 1])
            return static_cast<unsigned char>(mCentConvertableMinValue + i);
    }
    return mCentConvertableMinValue + mLastIndexOfCentTable;
}

// ---------------------------------------------------------------------------------------------
// GenericWaveFile

namespace generic_wave_file
{

// The folder a path lies in, "." for a bare name.
std::string parentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

} // namespace generic_wave_file
using generic_wave_file::parentOf;

// The store is asked while the arguments are formed, before the base class opens the path. Opening
// for writing puts the file into the store, so a later question would be answered yes for new
// files too.
GenericWaveFile::GenericWaveFile(const char* path, unsigned int mode, unsigned int requestId)
    : GenericWaveFile(path, mode, requestId,
                      mode == OpenMode_Write && path != nullptr && *path != '\0' && !FileLayer::inStore(path))
{
}

GenericWaveFile::GenericWaveFile(const char* path, unsigned int mode, unsigned int requestId, bool diskTarget)
    : DataFile(path, mode), m_requestId(requestId), m_diskTarget(diskTarget)
{
    if (!m_diskTarget || !isOpen())
        return;
    // The file is built in the store and reaches the disk when it is complete; a folder that
    // cannot take it is reported now, before any image is moved.
    struct stat st
    {
    };
    unsigned int result = Utility::stat(parentOf(getPath()).c_str(), &st);
    if (result == ContRes_Success && !S_ISDIR(st.st_mode))
        result = ContRes_NotDirectory;
    if (result != ContRes_Success)
    {
        File::remove(getPath().c_str());
        // With the target flag cleared and m_closed set, a later close() touches nothing and
        // answers the error found here.
        m_diskTarget = false;
        m_closed = true;
        m_closeResult = result;
        setLastResult(result);
    }
}

// Closes a file the caller left open but drops the result; a caller that must know whether the
// disk write worked calls close() itself.
GenericWaveFile::~GenericWaveFile()
{
    (void)close();
}

// Does its work once and answers the saved result afterwards. A file not bound for the disk closes
// with success at once; otherwise its whole content is read back from the store in one piece.
unsigned int GenericWaveFile::close()
{
    if (m_closed)
        return m_closeResult;
    m_closed = true;
    m_closeResult = ContRes_Success;
    if (!m_diskTarget)
        return m_closeResult;
    std::vector<unsigned char> bytes;
    bool readable = false;
    if (m_writeComplete && isOpen())
    {
        const unsigned long long size = length();
        bytes.resize(size);
        unsigned long long copied = 0;
        // A short read counts as unreadable, so that no truncated content replaces a file on the
        // disk.
        readable = setPosition(0) && readBytes(bytes.data(), size, copied) && copied == size;
    }
    // The store only held the file while it was being built.
    File::remove(getPath().c_str());
    // The store's entry must be gone by now, or writeFile would find the path in the store and
    // write there again. An unfinished image leaves the disk as it was and answers
    // ContRes_DoNothing.
    if (!m_writeComplete)
        m_closeResult = ContRes_DoNothing;
    else if (!readable)
        m_closeResult = ContRes_WriteError;
    else
        m_closeResult = FileLayer::standard().writeFile(getPath().c_str(), bytes.data(), bytes.size());
    setLastResult(m_closeResult);
    return m_closeResult;
}

// One volume step is 0.75 of gain, and a gain of 0 is 127: -6 gives 127 - 8 = 119. Results are
// held to 0..127 and fractions are cut, so -1 gives 125.67 and then 125.
std::uint8_t GenericWaveFile::volumeFromGain(int gain)
{
    const double volume = 127.0 + gain / 0.75;
    if (volume < 0.0)
        return 0;
    if (volume > 127.0)
        return 127;
    return static_cast<std::uint8_t>(volume);
}

// Undoes volumeFromGain up to rounding toward zero: 119 gives -8 * 0.75 = -6, while 126 gives
// -0.75 and so 0.
int GenericWaveFile::gainFromVolume(std::uint8_t volume)
{
    return static_cast<int>((static_cast<int>(volume) - 127) * 0.75);
}

// From here on the base class answers for a format that lacks the field. A size of 0 also sets a
// countdown of 0, so transfers move nothing.
std::uint32_t GenericWaveFile::getImageDataSize() const
{
    return 0;
}
bool GenericWaveFile::isAdditionalCopy() const
{
    return false;
}
std::uint32_t GenericWaveFile::getWaveMemorySize() const
{
    return getImageDataSize();
}
bool GenericWaveFile::isLoadableFormat() const
{
    return true;
}
unsigned int GenericWaveFile::finalize()
{
    return ContRes_Success;
}

std::uint8_t GenericWaveFile::getNoteLow() const
{
    return 0;
}
std::uint8_t GenericWaveFile::getNoteHigh() const
{
    return 127;
}
std::uint8_t GenericWaveFile::getVelocityLow() const
{
    return 0;
}
std::uint8_t GenericWaveFile::getVelocityHigh() const
{
    return 127;
}
std::uint8_t GenericWaveFile::getVolume() const
{
    return 127;
}
std::uint8_t GenericWaveFile::getPan() const
{
    return 64;
}
std::uint8_t GenericWaveFile::getCenterNote() const
{
    return 60;
}
std::uint8_t GenericWaveFile::getCoarseTune() const
{
    return 64;
}
// The middle of the scale: FineTune::toCent turns 64 into 0 cents.
std::uint8_t GenericWaveFile::getFineTune() const
{
    return 64;
}
std::uint16_t GenericWaveFile::getSampleBlockCount() const
{
    return 0;
}
std::uint16_t GenericWaveFile::getBitsPerSample() const
{
    return 0;
}
std::uint32_t GenericWaveFile::getSampleRate() const
{
    return 0;
}
GenericWaveFile::LoopType GenericWaveFile::getLoopType() const
{
    return LoopType_Off;
}
std::uint32_t GenericWaveFile::getLoopStartPoint() const
{
    return 0;
}
// Follows the sample length, so a format that supplies only a length gets a loop end equal to it.
std::uint32_t GenericWaveFile::getLoopEndPoint() const
{
    return getSampleLength();
}
std::uint32_t GenericWaveFile::getSampleLength() const
{
    return 0;
}

// The base setters drop their value, so callers can set a field without asking whether the format
// stores it.
void GenericWaveFile::setNoteLow(std::uint8_t) {}
void GenericWaveFile::setNoteHigh(std::uint8_t) {}
void GenericWaveFile::setVelocityLow(std::uint8_t) {}
void GenericWaveFile::setVelocityHigh(std::uint8_t) {}
void GenericWaveFile::setVolume(std::uint8_t) {}
void GenericWaveFile::setPan(std::uint8_t) {}
void GenericWaveFile::setCenterNote(std::uint8_t) {}
void GenericWaveFile::setCoarseTune(std::uint8_t) {}
void GenericWaveFile::setFineTune(std::uint8_t) {}
void GenericWaveFile::setSampleBlockCount(std::uint16_t) {}
void GenericWaveFile::setBitsPerSample(std::uint16_t) {}
void GenericWaveFile::setSampleRate(std::uint32_t) {}
void GenericWaveFile::setLoopType(LoopType) {}
void GenericWaveFile::setLoopStartPoint(std::uint32_t) {}
void GenericWaveFile::setLoopEndPoint(std::uint32_t) {}
void GenericWaveFile::setSampleLength(std::uint32_t) {}

// Steers the swaps in readValues, writeValues and the image functions.
Endian::Type GenericWaveFile::getEndian() const
{
    return Endian::Big;
}

// ContRes_DoNothing is not success, so readImage and seekImage stop here unless a derived class
// can find its image; the two functions below stop writeImage in the same way.
unsigned int GenericWaveFile::seekImageDataTop()
{
    return ContRes_DoNothing;
}
unsigned int GenericWaveFile::writeDataBeforeImage()
{
    return ContRes_DoNothing;
}
unsigned int GenericWaveFile::writeDataAfterImage()
{
    return ContRes_DoNothing;
}

// Moves relative to the current position; n may be negative. The target may equal the length but
// not pass it: from 20 in a file of 100 bytes, 80 is accepted and 81 fails. RiffWaveFile relies on
// this to refuse chunk sizes that run past the end.
unsigned int GenericWaveFile::skip(long long n)
{
    const long long target = static_cast<long long>(getPosition()) + n;
    if (!isOpen() || target < 0 || static_cast<unsigned long long>(target) > length() ||
        !setPosition(static_cast<unsigned long long>(target)))
    {
        setLastResult(ContRes_BadFileFormat);
        return ContRes_BadFileFormat;
    }
    return ContRes_Success;
}

unsigned int GenericWaveFile::seekTo(unsigned long long offset)
{
    if (!isOpen())
    {
        setLastResult(ContRes_InvalidParameter);
        return ContRes_InvalidParameter;
    }
    if (!setPosition(offset))
    {
        setLastResult(ContRes_BadFileFormat);
        return ContRes_BadFileFormat;
    }
    return ContRes_Success;
}

unsigned int GenericWaveFile::readValues(void* to, unsigned int width, unsigned int count)
{
    if (width != 1 && width != 2 && width != 4)
        return ContRes_DoNothing;
    const unsigned long long want = static_cast<unsigned long long>(width) * count;
    unsigned long long copied = 0;
    if (!isOpen() || (want && to == nullptr) || !readBytes(static_cast<unsigned char*>(to), want, copied))
    {
        setLastResult(ContRes_InvalidParameter);
        return count == 0 ? ContRes_Success : ContRes_InvalidParameter;
    }
    // A short read is a format error even when some values arrived. With width 4 and count 2, 6
    // bytes give 6 / 4 = 1 value to convert, and the last 2 bytes stay as read.
    setLastResult(copied < want ? ContRes_BadFileFormat : ContRes_Success);
    // Short reads are converted too, so that what arrived is in host order.
    if (getEndian() != Endian::host())
        (void)Endian::reverse(to, width, static_cast<unsigned int>(copied / width));
    return copied == want ? ContRes_Success : getLastResult();
}

// Swaps the caller's buffer in place and does not swap it back, so pass a copy if the values are
// needed afterwards. writeFileSize and writeChunkSize pass their own by-value parameter.
unsigned int GenericWaveFile::writeValues(void* from, unsigned int width, unsigned int count)
{
    if (width != 1 && width != 2 && width != 4)
        return ContRes_DoNothing;
    const unsigned long long bytes = static_cast<unsigned long long>(width) * count;
    // fwrite is given a 32-bit count, so the total is formed in 64 bits and a larger one is
    // refused before the cast.
    if (bytes > 0xFFFFFFFFull || (bytes && from == nullptr))
    {
        setLastResult(ContRes_InvalidParameter);
        return ContRes_InvalidParameter;
    }
    if (getEndian() != Endian::host())
        (void)Endian::reverse(from, width, count);
    const unsigned int written =
        fwrite(static_cast<const unsigned char*>(from), static_cast<unsigned int>(bytes));
    if (getLastResult() == ContRes_Success && written == bytes)
        return ContRes_Success;
    setLastResult(ContRes_InvalidParameter);
    return count == 0 ? ContRes_Success : ContRes_InvalidParameter;
}

// Call this once the image size is known and before the first transfer; the image functions work
// from this countdown.
void GenericWaveFile::initImageReadWrite()
{
    m_remainingImageBytes = getImageDataSize();
}

// Stays true after a failed first transfer, since only moved bytes lower the countdown, and
// becomes true again after seekImage(0).
bool GenericWaveFile::isFirstImage() const
{
    return m_remainingImageBytes == getImageDataSize();
}

// Whole bytes only: 16 bits give 2, and fewer than 8 give 0, which callers must test before
// dividing.
std::uint32_t GenericWaveFile::getImageOneSampleSize() const
{
    return getBitsPerSample() / 8u;
}

// Two blocks, 100 frames and 16 bits give 2 * 100 * 2 = 400 bytes.
std::uint32_t GenericWaveFile::getImageBufferSize(std::uint32_t frames) const
{
    return static_cast<std::uint32_t>(getSampleBlockCount()) * frames * getImageOneSampleSize();
}

// Counts single samples, not frames: 400 bytes at 16 bits are 200 samples, whatever the block
// count.
std::uint32_t GenericWaveFile::getImageSampleCount(std::uint32_t bytes) const
{
    const std::uint32_t one = getImageOneSampleSize();
    return one == 0 ? 0 : bytes / one;
}

// Shared opening of readImageData and writeImageData. False tells the caller to return result as
// it is: success with size 0 once the image is used up, or a format error when a sample has no
// whole byte.
bool GenericWaveFile::beginImageTransfer(unsigned int& size, unsigned int& bytes, unsigned int& result)
{
    if (m_remainingImageBytes == 0)
    {
        size = 0;
        result = ContRes_Success;
        return false;
    }
    const std::uint32_t one = getImageOneSampleSize();
    if (one == 0)
    {
        // Fewer than 8 bits per sample: no whole sample to move.
        size = 0;
        setLastResult(ContRes_BadFileFormat);
        result = ContRes_BadFileFormat;
        return false;
    }
    // Limits the request to what remains, then to whole samples: a size of 1001 with 5000 left and
    // 2-byte samples gives 1000 bytes.
    size = std::min(size, m_remainingImageBytes);
    bytes = size / one * one;
    return true;
}

// size is the buffer's room on entry and the bytes delivered on return. The countdown falls only
// after a full read; a short one answers a format error with size 0.
unsigned int GenericWaveFile::readImageData(void* buffer, unsigned int& size)
{
    unsigned int bytes = 0;
    unsigned int result = ContRes_Success;
    if (!beginImageTransfer(size, bytes, result))
        return result;
    unsigned long long copied = 0;
    if (!isOpen() || (bytes && buffer == nullptr) ||
        !readBytes(static_cast<unsigned char*>(buffer), bytes, copied))
    {
        setLastResult(ContRes_InvalidParameter);
        size = 0;
        return bytes > 0 ? ContRes_InvalidParameter : ContRes_Success;
    }
    if (copied < bytes)
    {
        setLastResult(ContRes_BadFileFormat);
        size = 0;
        return getLastResult();
    }
    setLastResult(ContRes_Success);
    size = bytes;
    m_remainingImageBytes -= std::min(m_remainingImageBytes, bytes);
    return ContRes_Success;
}

unsigned int GenericWaveFile::writeImageData(void const* buffer, unsigned int& size)
{
    unsigned int bytes = 0;
    unsigned int result = ContRes_Success;
    if (!beginImageTransfer(size, bytes, result))
        return result;
    if (bytes == 0)
    {
        size = 0;
        return ContRes_Success;
    }
    // A null buffer counts as 0 bytes written and takes the same error path as a short write, with
    // the countdown untouched.
    const unsigned int written = buffer ? fwrite(static_cast<const unsigned char*>(buffer), bytes) : 0;
    if (written != bytes)
    {
        setLastResult(ContRes_InvalidParameter);
        size = 0;
        return ContRes_InvalidParameter;
    }
    setLastResult(ContRes_Success);
    size = bytes;
    m_remainingImageBytes -= bytes;
    return ContRes_Success;
}

// Seeks to the image only while the countdown is still full; later calls go on where the last one
// ended.
unsigned int GenericWaveFile::readImage(void* buffer, unsigned int& size, Endian::Type order)
{
    if (isFirstImage())
    {
        const unsigned int top = seekImageDataTop();
        if (top != ContRes_Success)
        {
            size = 0;
            return top;
        }
    }
    return readImageForPlay(buffer, size, order);
}

// Does no seek of its own, so the position must already be inside the image, as seekImage leaves
// it. The swap follows the read because size then holds the bytes that arrived, and 0 on failure.
unsigned int GenericWaveFile::readImageForPlay(void* buffer, unsigned int& size, Endian::Type order)
{
    const unsigned int result = readImageData(buffer, size);
    const std::uint32_t one = getImageOneSampleSize();
    if (getEndian() != order && one != 0 && size != 0)
        (void)Endian::reverse(buffer, one, size / one);
    return result;
}

// Writes the leading part before the first bytes and the trailing part after the last. When the
// orders differ, the caller's buffer is swapped in place and stays swapped.
unsigned int GenericWaveFile::writeImage(void* buffer, unsigned int& size, Endian::Type order)
{
    if (isFirstImage())
    {
        const unsigned int before = writeDataBeforeImage();
        if (before != ContRes_Success)
        {
            size = 0;
            return before;
        }
    }
    const std::uint32_t one = getImageOneSampleSize();
    if (getEndian() != order && one != 0 && buffer != nullptr)
        (void)Endian::reverse(buffer, one, size / one);
    const unsigned int result = writeImageData(buffer, size);
    if (result != ContRes_Success)
        return result;
    // A call made after the image is finished comes back with size 0; stopping here keeps the
    // trailing part from being written twice.
    if (size == 0 || m_remainingImageBytes != 0)
        return ContRes_Success;
    const unsigned int after = writeDataAfterImage();
    if (after == ContRes_Success)
    {
        // close() sends the file to the disk only when m_writeComplete is set, so a failed
        // trailing part keeps it off the disk.
        m_afterImageWritten = true;
        m_writeComplete = true;
    }
    return after;
}

// Goes to the start of the image first, because skip is relative. A frame past the end is held to
// the sample length.
unsigned int GenericWaveFile::seekImage(std::uint32_t frame)
{
    const unsigned int top = seekImageDataTop();
    if (top != ContRes_Success)
        return top;
    frame = std::min(frame, getSampleLength());
    // Two 16-bit blocks put frame 100 at 2 * 100 * 2 = 400 bytes.
    const unsigned long long offset =
        static_cast<unsigned long long>(getSampleBlockCount()) * frame * getImageOneSampleSize();
    if (!isOpen())
    {
        setLastResult(ContRes_InvalidParameter);
        return ContRes_InvalidParameter;
    }
    const unsigned int skipped = skip(static_cast<long long>(offset));
    if (skipped != ContRes_Success)
        return skipped;
    const std::uint32_t image = getImageDataSize();
    // Matches the countdown to the new position, so that following reads stop at the image's end.
    // The comparison keeps the unsigned subtraction from wrapping.
    m_remainingImageBytes = offset >= image ? 0 : image - static_cast<std::uint32_t>(offset);
    return ContRes_Success;
}

// ---------------------------------------------------------------------------------------------
// RiffWaveFile

namespace generic_wave_file
{
// Bounds the loop in writeDataBeforeImage, which passes over null ids and would otherwise never
// end on a list without a data chunk.
constexpr int ChunkListLimit = 64;
} // namespace generic_wave_file
using generic_wave_file::ChunkListLimit;

RiffWaveFile::Header::~Header() = default;
RiffWaveFile::Chunk::~Chunk() = default;
// Reads nothing, so readChunkBody skips the whole body of a chunk kind that keeps this version.
unsigned int RiffWaveFile::Chunk::readBody()
{
    return ContRes_Success;
}
unsigned int RiffWaveFile::Chunk::writeBody()
{
    return ContRes_Success;
}

// Does not scan: createChunk has to reach the derived class's version, and the derived part does
// not exist yet during this constructor.
RiffWaveFile::RiffWaveFile(const char* path, unsigned int mode, unsigned int requestId)
    : GenericWaveFile(path, mode, requestId)
{
}

RiffWaveFile::~RiffWaveFile() = default;

// Null means an unknown kind, whose body readChunk skips. A returned chunk belongs to the caller
// until registChunk takes it.
RiffWaveFile::Chunk* RiffWaveFile::createChunk(RiffWaveFile*, std::uint32_t, std::uint32_t)
{
    return nullptr;
}

// Only for a chunk that was not registered; the map owns registered ones and would delete them a
// second time.
void RiffWaveFile::removeChunk(Chunk* chunk)
{
    delete chunk;
}

std::uint32_t RiffWaveFile::getHeaderID() const
{
    return 0;
}
std::uint32_t RiffWaveFile::getFileType() const
{
    return 0;
}
std::uint32_t RiffWaveFile::getDataChunkID() const
{
    return 0;
}
std::uint32_t RiffWaveFile::getDataChunkImageHeaderSize() const
{
    return 0;
}
std::uint32_t RiffWaveFile::indexToChunkID(int)
{
    return ChunkID_Null;
}

void RiffWaveFile::removeHeader()
{
    m_header.reset();
}

// Deletes the chunks as well, so pointers from getChunk and getRegistedChunk are dead afterwards.
void RiffWaveFile::removeRegistedChunks()
{
    m_chunks.clear();
}

RiffWaveFile::Chunk* RiffWaveFile::getRegistedChunk(std::uint32_t id) const
{
    auto it = m_chunks.find(id);
    return it == m_chunks.end() ? nullptr : it->second.get();
}

RiffWaveFile::Chunk* RiffWaveFile::getChunk(std::uint32_t id)
{
    if (Chunk* chunk = getRegistedChunk(id))
        return chunk;
    Chunk* chunk = createChunk(this, id, 0);
    if (chunk == nullptr)
        return nullptr;
    registChunk(*chunk);
    return chunk;
}

// Takes ownership of a chunk made with new. One whose id is already present is neither stored nor
// deleted, so callers look the id up first.
void RiffWaveFile::registChunk(Chunk& chunk)
{
    if (m_chunks.count(chunk.getID()) != 0)
        return;
    m_chunks.emplace(chunk.getID(), std::unique_ptr<Chunk>(&chunk));
}

// The image is the data chunk without its leading header: size 1008 and header 8 give 1000. A
// missing or too small chunk gives 0 rather than a wrapped number.
std::uint32_t RiffWaveFile::getImageDataSize() const
{
    const Chunk* data = getRegistedChunk(getDataChunkID());
    if (data == nullptr)
        return 0;
    const std::uint32_t header = getDataChunkImageHeaderSize();
    return data->getSize() > header ? data->getSize() - header : 0;
}

// True for a forward loop with fewer than 3 frames after its end: with length 1000, loop end 998
// compares 1000 < 1001 and qualifies, while 997 does not.
bool RiffWaveFile::isAdditionalCopy() const
{
    return getLoopType() == LoopType_Forward && getSampleLength() < getLoopEndPoint() + 3u;
}

// The extra room is 6 bytes per block, 12 bytes for two.
std::uint32_t RiffWaveFile::getWaveMemorySize() const
{
    std::uint32_t size = getImageDataSize();
    if (isAdditionalCopy())
        size += 6u * getSampleBlockCount();
    return size;
}

// Bits per sample and block count must be set first, because the chunk size is computed here once
// and a second call changes nothing. 1000 frames of two 16-bit blocks with an 8-byte header give
// 4000 + 8 = 4008.
void RiffWaveFile::setSampleLength(std::uint32_t frames)
{
    if (getRegistedChunk(getDataChunkID()) != nullptr)
        return;
    const unsigned long long size =
        static_cast<unsigned long long>(getImageOneSampleSize()) * frames * getSampleBlockCount() +
        getDataChunkImageHeaderSize();
    // An image that no chunk size can describe gets no data chunk; writing it then fails.
    if (size > 0xFFFFFFFFull)
        return;
    if (Chunk* chunk = createChunk(this, getDataChunkID(), static_cast<std::uint32_t>(size)))
        registChunk(*chunk);
}

// Ids are read high byte first whatever getEndian() says, so the letters RIFF give 0x52494646 in
// either byte order. Sizes go through readValues instead and follow the file's order.
unsigned int RiffWaveFile::readBlockID(std::uint32_t& id)
{
    if (!isOpen())
    {
        setResult(ContRes_InvalidParameter);
        return ContRes_InvalidParameter;
    }
    setResult(ContRes_Success);
    unsigned char bytes[4];
    unsigned long long copied = 0;
    if (!readBytes(bytes, 4, copied))
    {
        setResult(ContRes_InvalidParameter);
        return ContRes_InvalidParameter;
    }
    // At the end of the file this error is what ends the loops in scan and seekChunkBody.
    if (copied < 4)
    {
        setResult(ContRes_ReadError);
        return ContRes_ReadError;
    }
    id = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
         bytes[3];
    return ContRes_Success;
}

// Goes byte by byte from the high end, since writeValues does not swap values of width 1.
unsigned int RiffWaveFile::writeBlockID(std::uint32_t id)
{
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        unsigned char byte = static_cast<unsigned char>(id >> shift);
        const unsigned int result = writeValues(&byte, 1, 1);
        if (result != ContRes_Success)
            return result;
    }
    return ContRes_Success;
}

unsigned int RiffWaveFile::readFileSize(std::uint32_t& size)
{
    return readValues(&size, 4, 1);
}
unsigned int RiffWaveFile::readChunkSize(std::uint32_t& size)
{
    return readValues(&size, 4, 1);
}
unsigned int RiffWaveFile::writeFileSize(std::uint32_t size)
{
    return writeValues(&size, 4, 1);
}
unsigned int RiffWaveFile::writeChunkSize(std::uint32_t size)
{
    return writeValues(&size, 4, 1);
}

void RiffWaveFile::scan()
{
    if (getMode() != OpenMode_Read)
        return;
    if (readHeader() != ContRes_Success)
        return;
    while (readChunk() == ContRes_Success)
    {
    }
    // The end of the file, or a chunk that could not be read, ends the walk; the chunks read so far
    // stay, and the object is usable.
    setResult(ContRes_Success);
}

unsigned int RiffWaveFile::readHeader()
{
    if (!isOpen())
    {
        setResult(ContRes_InvalidParameter);
        return ContRes_InvalidParameter;
    }
    unsigned int result = seekTo(0);
    if (result != ContRes_Success)
        return result;
    std::uint32_t id = 0, size = 0, type = 0;
    if ((result = readBlockID(id)) != ContRes_Success)
        return result;
    if ((result = readFileSize(size)) != ContRes_Success)
        return result;
    if ((result = readBlockID(type)) != ContRes_Success)
        return result;
    // A header already present is kept; removeHeader has to come first if a new one is to be taken
    // over.
    if (!m_header)
        m_header = std::make_unique<Header>(id, size, type);
    return ContRes_Success;
}

// On success the position is at the next chunk. The first chunk of an id wins; a repeated one is
// skipped like an unknown kind.
unsigned int RiffWaveFile::readChunk()
{
    std::uint32_t id = 0, size = 0;
    unsigned int result = readBlockID(id);
    if (result != ContRes_Success)
        return result;
    if ((result = readChunkSize(size)) != ContRes_Success)
        return result;
    if (getRegistedChunk(id) != nullptr)
        return skip(size);
    Chunk* chunk = createChunk(this, id, size);
    if (chunk == nullptr)
        return skip(size);
    result = readChunkBody(*chunk, size);
    if (result != ContRes_Success)
    {
        // The chunk is not in the map yet, so nothing else would delete it.
        removeChunk(chunk);
        return result;
    }
    registChunk(*chunk);
    return ContRes_Success;
}

unsigned int RiffWaveFile::readChunkBody(Chunk& chunk, std::uint32_t size)
{
    const unsigned long long start = getPosition();
    const unsigned int result = chunk.readBody();
    if (result != ContRes_Success)
        return result;
    // Measures how far the body moved the position: a size of 20 and a body that reads 16 leave 4
    // bytes to skip, while reading more than 20 is an error.
    const unsigned long long consumed = getPosition() - start;
    if (consumed == size)
        return ContRes_Success;
    if (consumed > size)
    {
        setResult(ContRes_ReadError);
        return ContRes_ReadError;
    }
    // A chunk may be longer than the fields its kind reads; one whose size runs past the end of
    // the file is not a chunk of this file.
    return skip(static_cast<long long>(size - consumed));
}

// Walks the file itself, not the map, and leaves the position on the first body byte of the first
// chunk with this id.
unsigned int RiffWaveFile::seekChunkBody(std::uint32_t id)
{
    if (!isOpen())
    {
        setResult(ContRes_InvalidParameter);
        return ContRes_InvalidParameter;
    }
    if (length() < 12)
    {
        setResult(ContRes_BadFileFormat);
        return ContRes_BadFileFormat;
    }
    // The first chunk follows 12 bytes of header: id, size and type at 4 bytes each.
    unsigned int result = seekTo(12);
    while (result == ContRes_Success)
    {
        std::uint32_t found = 0, size = 0;
        if ((result = readBlockID(found)) != ContRes_Success)
            break;
        if ((result = readChunkSize(size)) != ContRes_Success)
            break;
        if (found == id)
            return ContRes_Success;
        result = skip(size);
    }
    return result;
}

unsigned int RiffWaveFile::seekImageDataTop()
{
    const unsigned int result = seekChunkBody(getDataChunkID());
    if (result != ContRes_Success)
        return result;
    // Reading the data chunk's body is meant to pass its image header, so that the position ends
    // on the first sample.
    if (Chunk* data = getRegistedChunk(getDataChunkID()))
        return data->readBody();
    return ContRes_Success;
}

// Each registered chunk counts its body plus 8 bytes for id and size: bodies of 16 and 4000 give
// 24 + 4008 = 4032. The first null id ends the list.
std::uint32_t RiffWaveFile::getTotalChunkSize()
{
    std::uint32_t total = 0;
    for (int i = 0;; ++i)
    {
        const std::uint32_t id = indexToChunkID(i);
        if (id == ChunkID_Null)
            break;
        if (const Chunk* chunk = getRegistedChunk(id))
            total += 8 + chunk->getSize();
    }
    return total;
}

// The extra 4 bytes are the type field, so chunks totalling 4032 give 4036. The size is fixed
// here, so the chunks must be registered before, and an existing header is not computed anew.
void RiffWaveFile::createHeader()
{
    if (m_header)
        return;
    m_header = std::make_unique<Header>(getHeaderID(), getTotalChunkSize() + 4, getFileType());
}

unsigned int RiffWaveFile::writeHeader()
{
    if (!m_header)
        return ContRes_DoNothing;
    if (!isOpen())
    {
        setResult(ContRes_InvalidParameter);
        return ContRes_InvalidParameter;
    }
    unsigned int result = seekTo(0);
    if (result == ContRes_Success)
        result = writeBlockID(m_header->m_id);
    if (result == ContRes_Success)
        result = writeFileSize(m_header->m_size);
    if (result == ContRes_Success)
        result = writeBlockID(m_header->m_type);
    return result;
}

unsigned int RiffWaveFile::writeChunkHeader(const Chunk& chunk)
{
    unsigned int result = writeBlockID(chunk.getID());
    if (result == ContRes_Success)
        result = writeChunkSize(chunk.getSize());
    return result;
}

// A body may write less than the stated size, since the data chunk's samples follow later through
// writeImage. Writing more would run into the next chunk and is reported as an error.
unsigned int RiffWaveFile::writeChunkBody(Chunk& chunk)
{
    const unsigned long long start = getPosition();
    const unsigned int result = chunk.writeBody();
    if (result != ContRes_Success)
        return result;
    if (getPosition() - start > chunk.getSize())
    {
        setResult(ContRes_WriteError);
        return ContRes_WriteError;
    }
    return ContRes_Success;
}

// A listed id without a chunk answers ContRes_DoNothing, which both list writers pass on as a
// failure, so listed chunks must be registered before writing.
unsigned int RiffWaveFile::writeChunk(std::uint32_t id)
{
    Chunk* chunk = getRegistedChunk(id);
    if (chunk == nullptr)
        return ContRes_DoNothing;
    const unsigned int result = writeChunkHeader(*chunk);
    if (result != ContRes_Success)
        return result;
    return writeChunkBody(*chunk);
}

unsigned int RiffWaveFile::writeDataChunk()
{
    const Chunk* data = getRegistedChunk(getDataChunkID());
    if (data == nullptr)
        return ContRes_DoNothing;
    return writeChunkHeader(*data);
}

unsigned int RiffWaveFile::writeDataBeforeImage()
{
    createHeader();
    unsigned int result = writeHeader();
    if (result != ContRes_Success)
        return result;
    // The lists are short; a list without the data chunk writes no image.
    for (int i = 0; i < ChunkListLimit; ++i)
    {
        const std::uint32_t id = indexToChunkID(i);
        if (id == ChunkID_Null)
            continue;
        if ((result = writeChunk(id)) != ContRes_Success)
            return result;
        // Stops right after the data chunk's own part, where writeImage goes on with the samples;
        // later ids are left to writeDataAfterImage.
        if (isDataChunkID(id))
            return ContRes_Success;
    }
    return ContRes_DoNothing;
}

// Walks the same list but writes only the ids behind the data chunk. The list must end with a null
// id, because this loop has no other bound.
unsigned int RiffWaveFile::writeDataAfterImage()
{
    bool afterData = false;
    for (int i = 0;; ++i)
    {
        const std::uint32_t id = indexToChunkID(i);
        if (id == ChunkID_Null)
            return ContRes_Success;
        if (afterData)
        {
            const unsigned int result = writeChunk(id);
            if (result != ContRes_Success)
                return result;
        }
        // Set after the write above, so the data chunk itself is not written a second time.
        if (isDataChunkID(id))
            afterData = true;
    }
}

} // namespace ContSrv
