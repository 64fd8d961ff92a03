#pragma once
// AIFF sample files: IFF "FORM" of type "AIFF", big-endian, 16-bit linear PCM, mono or stereo.
//
// AifFile maps the sample attributes onto four chunks: "COMM" (channels, frames, bits, rate as an
// 80-bit extended value), "SSND" (offset and block size, then the image), "INST" (root key,
// detune, key and velocity range, gain, loop play mode) and "MARK" (the loop points as the first
// two markers). Getters answer from the chunk the file has, else from default common and
// instrument chunks the object keeps (there is no default marker chunk); setters create the
// file's chunk first. Pan and coarse tune are not stored. A writer that sets no loop point still
// sets both to 0 so that the marker chunk exists. Same threading, storage and failure rules as
// GenericWaveFile.
#include <cstdint>

#include "contsrv/GenericWaveFile.h"
#include "contsrv/contsrv_export.h"

namespace ContSrv
{

class CONTSRV_EXPORT AifCommonChunk : public RiffWaveFile::Chunk
{
public:
    AifCommonChunk(RiffWaveFile* owner) : Chunk(owner, RiffWaveFile::fourCC("COMM"), 18) {}
    unsigned int readBody() override;
    unsigned int writeBody() override;
    std::uint32_t getSampleRate() const;
    void setSampleRate(std::uint32_t rate);
    std::uint16_t numChannels = 0;
    std::uint32_t numSampleFrames = 0;
    std::uint16_t sampleSize = 0;
    std::uint8_t sampleRate[10] = {};
};

class CONTSRV_EXPORT AifSoundChunk : public RiffWaveFile::Chunk
{
public:
    AifSoundChunk(RiffWaveFile* owner, std::uint32_t size) : Chunk(owner, RiffWaveFile::fourCC("SSND"), size)
    {
    }
    unsigned int readBody() override;
    unsigned int writeBody() override;
    std::uint32_t offset = 0;
    std::uint32_t blockSize = 0;
};

class CONTSRV_EXPORT AifInstrumentChunk : public RiffWaveFile::Chunk
{
public:
    struct Loop
    {
        std::uint16_t playMode;
        std::uint16_t beginLoop;
        std::uint16_t endLoop;
    };
    AifInstrumentChunk(RiffWaveFile* owner) : Chunk(owner, RiffWaveFile::fourCC("INST"), 20) {}
    unsigned int readBody() override;
    unsigned int writeBody() override;
    std::uint8_t baseNote = 64;
    std::int8_t detune = 0;
    std::uint8_t lowNote = 0;
    std::uint8_t highNote = 127;
    std::uint8_t lowVelocity = 1;
    std::uint8_t highVelocity = 127;
    std::int16_t gain = 127;
    Loop sustainLoop = {0, 1, 2};
    Loop releaseLoop = {0, 0, 0};
};

class CONTSRV_EXPORT AifMarkerChunk : public RiffWaveFile::Chunk
{
public:
    struct Marker
    {
        std::uint16_t id;
        std::uint32_t position;
        std::uint8_t name[10];
    };
    AifMarkerChunk(RiffWaveFile* owner);
    unsigned int readBody() override;
    unsigned int writeBody() override;
    std::uint16_t numMarkers = 2;
    Marker markers[2];
};

class CONTSRV_EXPORT AifFile : public RiffWaveFile
{
public:
    AifFile(char const* path, unsigned int mode, unsigned int requestId);
    ~AifFile() override;

    bool isLoadableFormat() const override;
    [[nodiscard]] unsigned int finalize() override;

    const AifCommonChunk* getCommonChunk() const;
    const AifInstrumentChunk* getInstrumentChunk() const;
    const AifMarkerChunk* getMarkerChunk() const;
    AifCommonChunk* getCommonChunk();
    AifInstrumentChunk* getInstrumentChunk();
    AifMarkerChunk* getMarkerChunk();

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
    void setSampleLength(std::uint32_t frames) override;

    Endian::Type getEndian() const override;

    Chunk* createChunk(RiffWaveFile* owner, std::uint32_t id, std::uint32_t size) override;
    std::uint32_t getHeaderID() const override;
    std::uint32_t getFileType() const override;
    std::uint32_t getDataChunkID() const override;
    std::uint32_t getDataChunkImageHeaderSize() const override;
    std::uint32_t indexToChunkID(int index) override;

private:
    AifCommonChunk m_defaultCommon;
    AifInstrumentChunk m_defaultInstrument;
};

} // namespace ContSrv
