#pragma once
// WAV sample files: RIFF "WAVE", little-endian, 16-bit linear PCM, mono or stereo.
//
// WavFile maps the sample attributes onto four chunks: "fmt " (channels, bits, rate), "data" (the
// image), "inst" (root key, tuning, gain, key and velocity range) and "smpl" (one forward loop).
// Getters answer from the chunk the file has, else from a default chunk the object keeps; setters
// write into the file's chunk, creating it first. Pan and coarse tune are not stored. Writing:
// set channels, bits and rate, then the instrument and loop attributes, then setSampleLength,
// then initImageReadWrite and writeImage block by block (GenericWaveFile). Same threading, storage
// and failure rules as GenericWaveFile.
#include <cstdint>

#include "contsrv/GenericWaveFile.h"
#include "contsrv/contsrv_export.h"

namespace ContSrv
{

class CONTSRV_EXPORT WavFormatChunk : public RiffWaveFile::Chunk
{
public:
    WavFormatChunk(RiffWaveFile* owner, std::uint32_t size = 16)
        : Chunk(owner, RiffWaveFile::fourCC("fmt "), size)
    {
    }
    unsigned int readBody() override;
    unsigned int writeBody() override;
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

// The image is the body; the chunk itself moves no bytes.
class CONTSRV_EXPORT WavDataChunk : public RiffWaveFile::Chunk
{
public:
    WavDataChunk(RiffWaveFile* owner, std::uint32_t size) : Chunk(owner, RiffWaveFile::fourCC("data"), size)
    {
    }
};

class CONTSRV_EXPORT WavInstrumentChunk : public RiffWaveFile::Chunk
{
public:
    WavInstrumentChunk(RiffWaveFile* owner) : Chunk(owner, RiffWaveFile::fourCC("inst"), 8) {}
    unsigned int readBody() override;
    unsigned int writeBody() override;
    std::uint8_t unshiftedNote = 60;
    std::int8_t fineTune = 0;
    std::int8_t gain = 0;
    std::uint8_t lowNote = 0;
    std::uint8_t highNote = 127;
    std::uint8_t lowVelocity = 0;
    std::uint8_t highVelocity = 127;
    std::uint8_t reserved = 0;
};

class CONTSRV_EXPORT WavSamplerChunk : public RiffWaveFile::Chunk
{
public:
    static constexpr std::uint32_t SizeWithoutLoop = 36;
    static constexpr std::uint32_t SizeWithLoop = 60;
    WavSamplerChunk(RiffWaveFile* owner) : Chunk(owner, RiffWaveFile::fourCC("smpl"), SizeWithoutLoop) {}
    unsigned int readBody() override;
    unsigned int writeBody() override;
    // Manufacturer, product, sample period, unity note, pitch fraction, SMPTE format and offset.
    std::uint32_t header[7] = {};
    std::uint32_t numSampleLoops = 0;
    std::uint32_t samplerData = 0;
    // Cue point id, type, start, end, fraction, play count.
    std::uint32_t loop[6] = {};
};

class CONTSRV_EXPORT WavFile : public RiffWaveFile
{
public:
    WavFile(char const* path, unsigned int mode, unsigned int requestId);
    ~WavFile() override;

    bool isLoadableFormat() const override;
    [[nodiscard]] unsigned int finalize() override;

    const WavFormatChunk* getFormatChunk() const;
    const WavInstrumentChunk* getInstrumentChunk() const;
    const WavSamplerChunk* getSamplerChunk() const;
    WavFormatChunk* getFormatChunk();
    WavInstrumentChunk* getInstrumentChunk();
    WavSamplerChunk* getSamplerChunk();

    std::uint8_t getNoteLow() const override;
    std::uint8_t getNoteHigh() const override;
    std::uint8_t getVelocityLow() const override;
    std::uint8_t getVelocityHigh() const override;
    std::uint8_t getVolume() const override;
    std::uint8_t getCenterNote() const override;
    std::uint8_t getFineTune() const override;
    std::uint16_t getSampleBlockCount() const override;
    std::uint16_t getBitsPerSample() const override;
    std::uint32_t getSampleRate() const override;
    LoopType getLoopType() const override;
    std::uint32_t getLoopStartPoint() const override;
    std::uint32_t getLoopEndPoint() const override;
    std::uint32_t getSampleLength() const override;

    void setNoteLow(std::uint8_t) override;
    void setNoteHigh(std::uint8_t) override;
    void setVelocityLow(std::uint8_t) override;
    void setVelocityHigh(std::uint8_t) override;
    void setVolume(std::uint8_t) override;
    void setCenterNote(std::uint8_t) override;
    void setFineTune(std::uint8_t) override;
    void setSampleBlockCount(std::uint16_t) override;
    void setBitsPerSample(std::uint16_t) override;
    void setSampleRate(std::uint32_t) override;
    void setLoopType(LoopType) override;
    void setLoopStartPoint(std::uint32_t) override;
    void setLoopEndPoint(std::uint32_t) override;

    Endian::Type getEndian() const override;

    Chunk* createChunk(RiffWaveFile* owner, std::uint32_t id, std::uint32_t size) override;
    std::uint32_t getHeaderID() const override;
    std::uint32_t getFileType() const override;
    std::uint32_t getDataChunkID() const override;
    std::uint32_t getDataChunkImageHeaderSize() const override;
    std::uint32_t indexToChunkID(int index) override;

private:
    WavFormatChunk m_defaultFormat;
    WavInstrumentChunk m_defaultInstrument;
    WavSamplerChunk m_defaultSampler;
};

} // namespace ContSrv
