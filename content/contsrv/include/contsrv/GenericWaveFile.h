#pragma once
// Sample files: WAV and AIFF seen through one interface.
//
// GenericWaveFile is a sample file whatever its format: a set of sample attributes (key and
// velocity range, volume, root key, tuning, channels, bits, rate, loop, length), each with a
// default, and the sample data (the image), moved in caller-sized blocks with byte-order
// conversion done in place in the caller's buffer. RiffWaveFile is the chunked layout that both
// formats share (a 12-byte header, then identifier / size / body chunks); WavFile and AifFile fill
// in the chunk kinds, the byte order and the mapping of chunk fields to attributes.
//
// Storage: the object is a content file (ContSrv::DataFile) and reads and writes its bytes through
// the content service's file layer. A path the in-memory store holds is read from and written to
// the store. Any other path is read from the disk; opened with OpenMode_Write it is built up in
// the store and, when the image and the chunks after it were written completely, close() (or the
// destructor) writes it to the disk through a temporary sibling renamed over the target. A file
// that was never completed leaves the disk untouched.
//
// Ownership: the object owns its header and chunks. Threads: one thread at a time (the content
// server's load and save thread while a request runs); no lock of its own.
//
// Failures: every operation answers a content result code and records it as the file's last
// result. Bad input (a chunk cut off by the end of the file, a size past the end, a body shorter
// than its kind reads) never reads outside the file's bytes: the chunk is dropped, the scan stops
// there, and a file without a usable format or image is not loadable.
#include <cstdint>
#include <map>
#include <memory>

#include "contsrv/Constants.h"
#include "contsrv/DataFile.h"
#include "contsrv/Result.h"
#include "contsrv/contsrv_export.h"

namespace ContSrv
{

// Byte order of sample files and of callers' buffers.
class CONTSRV_EXPORT Endian
{
public:
    typedef unsigned int Type;
    static constexpr Type Big = 0;
    static constexpr Type Little = 1;

    // The order of this machine.
    static Type host();
    // Reverses each of `count` values of `width` bytes in place: widths 1, 2 and 4 answer
    // ContRes_Success (width 1 changes nothing); any other width ContRes_DoNothing, untouched.
    [[nodiscard]] static unsigned int reverse(void* values, unsigned int width, unsigned int count);
};

// Fine-tune values (32..95, 64 = no detune) against a detune in cents.
class CONTSRV_EXPORT FineTune
{
public:
    static constexpr unsigned char mCentConvertableMinValue = 32;
    static constexpr int mNumOfCentTableElements = 64;
    static constexpr int mLastIndexOfCentTable = 63;
    static const signed char mCentTable[64];

    static signed char toCent(unsigned char value);
    static unsigned char fromCent(signed char cents);
};

class CONTSRV_EXPORT GenericWaveFile : public DataFile
{
public:
    typedef unsigned int LoopType;
    static constexpr LoopType LoopType_Forward = 0;
    static constexpr LoopType LoopType_Off = 1;
    static constexpr LoopType LoopType_Alternate = 2;

    ~GenericWaveFile() override;

    virtual std::uint32_t getImageDataSize() const;
    virtual bool isAdditionalCopy() const;
    virtual std::uint32_t getWaveMemorySize() const;
    virtual bool isLoadableFormat() const;
    [[nodiscard]] virtual unsigned int finalize();

    virtual std::uint8_t getNoteLow() const;
    virtual std::uint8_t getNoteHigh() const;
    virtual std::uint8_t getVelocityLow() const;
    virtual std::uint8_t getVelocityHigh() const;
    virtual std::uint8_t getVolume() const;
    virtual std::uint8_t getPan() const;
    virtual std::uint8_t getCenterNote() const;
    virtual std::uint8_t getCoarseTune() const;
    virtual std::uint8_t getFineTune() const;
    virtual std::uint16_t getSampleBlockCount() const;
    virtual std::uint16_t getBitsPerSample() const;
    virtual std::uint32_t getSampleRate() const;
    virtual LoopType getLoopType() const;
    virtual std::uint32_t getLoopStartPoint() const;
    virtual std::uint32_t getLoopEndPoint() const;
    virtual std::uint32_t getSampleLength() const;

    virtual void setNoteLow(std::uint8_t);
    virtual void setNoteHigh(std::uint8_t);
    virtual void setVelocityLow(std::uint8_t);
    virtual void setVelocityHigh(std::uint8_t);
    virtual void setVolume(std::uint8_t);
    virtual void setPan(std::uint8_t);
    virtual void setCenterNote(std::uint8_t);
    virtual void setCoarseTune(std::uint8_t);
    virtual void setFineTune(std::uint8_t);
    virtual void setSampleBlockCount(std::uint16_t);
    virtual void setBitsPerSample(std::uint16_t);
    virtual void setSampleRate(std::uint32_t);
    virtual void setLoopType(LoopType);
    virtual void setLoopStartPoint(std::uint32_t);
    virtual void setLoopEndPoint(std::uint32_t);
    virtual void setSampleLength(std::uint32_t);

    virtual Endian::Type getEndian() const;

    [[nodiscard]] virtual unsigned int seekImageDataTop();
    [[nodiscard]] virtual unsigned int writeDataBeforeImage();
    [[nodiscard]] virtual unsigned int writeDataAfterImage();

    // Values of 1, 2 or 4 bytes at the position, converted between file order and host order.
    // writeValues converts the caller's values in place before writing them.
    [[nodiscard]] unsigned int readValues(void* to, unsigned int width, unsigned int count);
    [[nodiscard]] unsigned int writeValues(void* from, unsigned int width, unsigned int count);

    // The image: initImageReadWrite before the first block; readImage / writeImage then move at
    // most `size` bytes (whole samples) and set `size` to the bytes moved. The first block
    // positions at the image (reading) or writes the header and the chunks before it (writing);
    // the block that completes a written image writes the chunks after it.
    void initImageReadWrite();
    bool isFirstImage() const;
    [[nodiscard]] unsigned int readImage(void* buffer, unsigned int& size, Endian::Type order);
    [[nodiscard]] unsigned int readImageForPlay(void* buffer, unsigned int& size, Endian::Type order);
    [[nodiscard]] unsigned int writeImage(void* buffer, unsigned int& size, Endian::Type order);
    [[nodiscard]] unsigned int readImageData(void* buffer, unsigned int& size);
    [[nodiscard]] unsigned int writeImageData(void const* buffer, unsigned int& size);
    [[nodiscard]] unsigned int seekImage(std::uint32_t frame);

    std::uint32_t getImageBufferSize(std::uint32_t frames) const;
    std::uint32_t getImageOneSampleSize() const;
    std::uint32_t getImageSampleCount(std::uint32_t bytes) const;

    std::uint32_t getRequestId() const { return m_requestId; }
    std::uint32_t getRemainingImageBytes() const { return m_remainingImageBytes; }
    // Whether the image was written to its end together with the chunks that follow it.
    bool isWriteComplete() const { return m_writeComplete; }

    // Ends the object's use of the file. A completed file bound for the disk is written there
    // (temporary sibling renamed over the target) and leaves the store; an incomplete one is
    // dropped without touching the disk (ContRes_DoNothing). Files of the store stay there
    // (ContRes_Success). Later calls answer the first call's result.
    [[nodiscard]] unsigned int close();

protected:
    GenericWaveFile(const char* path, unsigned int mode, unsigned int requestId);

    // Moves the position by n bytes; a target outside the file answers ContRes_BadFileFormat.
    [[nodiscard]] unsigned int skip(long long n);
    // Moves the position to an absolute offset within the file.
    [[nodiscard]] unsigned int seekTo(unsigned long long offset);
    void markWriteComplete() { m_writeComplete = true; }
    bool wasWrittenAfterImage() const { return m_afterImageWritten; }
    void setResult(unsigned int code) { setLastResult(code); }
    // Volume (0..127) against a gain in dB, 0.75 dB per step below 127, as both formats store it.
    static std::uint8_t volumeFromGain(int gain);
    static int gainFromVolume(std::uint8_t volume);

private:
    GenericWaveFile(const char* path, unsigned int mode, unsigned int requestId, bool diskTarget);
    // Starts an image transfer of up to `size` bytes: `bytes` becomes the whole samples of the image's
    // remainder that it moves. False when nothing moves (size then 0): `result` is ContRes_Success once the
    // image is done, ContRes_BadFileFormat for samples of fewer than 8 bits.
    bool beginImageTransfer(unsigned int& size, unsigned int& bytes, unsigned int& result);

    std::uint32_t m_requestId;
    std::uint32_t m_remainingImageBytes = 0;
    bool m_diskTarget;
    bool m_writeComplete = false;
    bool m_afterImageWritten = false;
    bool m_closed = false;
    unsigned int m_closeResult = ContRes_Success;
};

// The chunked layout shared by WAV and AIFF.
class CONTSRV_EXPORT RiffWaveFile : public GenericWaveFile
{
public:
    static constexpr std::uint32_t ChunkID_Null = 0xFFFFFFFF;

    class CONTSRV_EXPORT Header
    {
    public:
        Header(std::uint32_t id, std::uint32_t size, std::uint32_t type)
            : m_id(id), m_size(size), m_type(type)
        {
        }
        virtual ~Header();
        std::uint32_t m_id;
        std::uint32_t m_size;
        std::uint32_t m_type;
    };

    // One chunk: its owner file (not owned), identifier and body size as stored in the file.
    class CONTSRV_EXPORT Chunk
    {
    public:
        Chunk(RiffWaveFile* owner, std::uint32_t id, std::uint32_t size)
            : m_owner(owner), m_id(id), m_size(size)
        {
        }
        virtual ~Chunk();
        [[nodiscard]] virtual unsigned int readBody();
        [[nodiscard]] virtual unsigned int writeBody();
        std::uint32_t getID() const { return m_id; }
        std::uint32_t getSize() const { return m_size; }
        void setSize(std::uint32_t size) { m_size = size; }

    protected:
        RiffWaveFile* m_owner;
        std::uint32_t m_id;
        std::uint32_t m_size;
    };

    // A four-character code with its first character in the most significant byte.
    static constexpr std::uint32_t fourCC(const char (&t)[5])
    {
        return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16) |
               (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint32_t(std::uint8_t(t[3]));
    }

    ~RiffWaveFile() override;

    std::uint32_t getImageDataSize() const override;
    bool isAdditionalCopy() const override;
    std::uint32_t getWaveMemorySize() const override;
    void setSampleLength(std::uint32_t frames) override;
    [[nodiscard]] unsigned int seekImageDataTop() override;
    [[nodiscard]] unsigned int writeDataBeforeImage() override;
    [[nodiscard]] unsigned int writeDataAfterImage() override;

    virtual Chunk* createChunk(RiffWaveFile* owner, std::uint32_t id, std::uint32_t size);
    virtual void removeChunk(Chunk* chunk);
    virtual std::uint32_t getHeaderID() const;
    virtual std::uint32_t getFileType() const;
    virtual std::uint32_t getDataChunkID() const;
    virtual std::uint32_t getDataChunkImageHeaderSize() const;
    virtual std::uint32_t indexToChunkID(int index);

    void scan();
    void removeHeader();
    void removeRegistedChunks();
    const Header* getHeader() const { return m_header.get(); }
    Chunk* getRegistedChunk(std::uint32_t id) const;
    Chunk* getChunk(std::uint32_t id);
    void registChunk(Chunk& chunk);

    [[nodiscard]] unsigned int readHeader();
    [[nodiscard]] unsigned int readChunk();
    [[nodiscard]] unsigned int readChunkBody(Chunk& chunk, std::uint32_t size);
    [[nodiscard]] unsigned int seekChunkBody(std::uint32_t id);
    void createHeader();
    [[nodiscard]] unsigned int writeHeader();
    [[nodiscard]] unsigned int writeChunk(std::uint32_t id);
    [[nodiscard]] unsigned int writeChunkHeader(const Chunk& chunk);
    [[nodiscard]] unsigned int writeChunkBody(Chunk& chunk);
    [[nodiscard]] unsigned int writeDataChunk();
    std::uint32_t getTotalChunkSize();
    bool isDataChunkID(std::uint32_t id) const { return id == getDataChunkID(); }

    [[nodiscard]] unsigned int readBlockID(std::uint32_t& id);
    [[nodiscard]] unsigned int writeBlockID(std::uint32_t id);
    [[nodiscard]] unsigned int readFileSize(std::uint32_t& size);
    [[nodiscard]] unsigned int readChunkSize(std::uint32_t& size);
    [[nodiscard]] unsigned int writeFileSize(std::uint32_t size);
    [[nodiscard]] unsigned int writeChunkSize(std::uint32_t size);

protected:
    RiffWaveFile(const char* path, unsigned int mode, unsigned int requestId);

    // finalize of both formats: patches the image chunk's size (at sizeFieldOffset, the image
    // beginning at imageOffset), lets the format patch more, appends the chunks after the image
    // and patches the header size. A file whose completing block wrote those chunks is left as is.
    template <class PatchMore>
    unsigned int finalizeLayout(std::uint32_t sizeFieldOffset, std::uint32_t imageOffset,
                                PatchMore patchMore);

private:
    std::unique_ptr<Header> m_header;
    std::map<std::uint32_t, std::unique_ptr<Chunk>> m_chunks;
};

template <class PatchMore>
unsigned int RiffWaveFile::finalizeLayout(std::uint32_t sizeFieldOffset, std::uint32_t imageOffset,
                                          PatchMore patchMore)
{
    if (!isOpen() || length() == 0)
    {
        setResult(ContRes_InvalidParameter);
        return ContRes_InvalidParameter;
    }
    // The block that completed the image wrote the chunks after it under sizes that were final
    // already: nothing is left to patch, and appending them again would duplicate them.
    if (wasWrittenAfterImage())
    {
        setResult(ContRes_Success);
        return ContRes_Success;
    }
    const unsigned long long end = getPosition();
    if (end < imageOffset || end - imageOffset > 0xFFFFFFFFull)
    {
        setResult(ContRes_DoNothing);
        return ContRes_DoNothing;
    }
    unsigned int result = seekTo(sizeFieldOffset);
    if (result != ContRes_Success)
        return result;
    std::uint32_t chunkSize = static_cast<std::uint32_t>(end - (sizeFieldOffset + 4));
    result = writeChunkSize(chunkSize);
    if (result != ContRes_Success)
        return result;
    result = patchMore(static_cast<std::uint32_t>(end - imageOffset));
    if (result != ContRes_Success)
        return result;
    result = seekTo(length());
    if (result != ContRes_Success)
        return result;
    const unsigned int after = writeDataAfterImage();
    result = seekTo(4);
    if (result != ContRes_Success)
        return result;
    result = writeFileSize(static_cast<std::uint32_t>(length() - 8));
    if (result != ContRes_Success)
        return result;
    if (after == ContRes_Success)
        markWriteComplete();
    setResult(after);
    return after;
}

} // namespace ContSrv
