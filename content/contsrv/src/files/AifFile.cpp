/*
 * Reads and writes AIFF sound files by supplying RiffWaveFile with the format's byte order,
 * identifiers and chunk objects. Each chunk class moves its own fields through the owning file, in
 * the order they have on disk. The getters and setters then work on the common, instrument and
 * marker chunks: const access falls back to default common and instrument chunks, while setters go
 * through getChunk. finalize works out the frame count from the size of the sample data and writes
 * it into the header.
 */
#include "contsrv/AifFile.h"

#include <cstring>

namespace ContSrv
{

namespace aif_file
{

constexpr std::uint32_t IdComm = RiffWaveFile::fourCC("COMM");
constexpr std::uint32_t IdSsnd = RiffWaveFile::fourCC("SSND");
constexpr std::uint32_t IdInst = RiffWaveFile::fourCC("INST");
constexpr std::uint32_t IdMark = RiffWaveFile::fourCC("MARK");
constexpr std::uint32_t SoundHeaderSize = 8;
// Two bytes of id, four of position and ten of name.
constexpr std::uint32_t MarkerRecordSize = 16;

// Hands op the address and size of each field from left to right, so the argument order is the
// file order. After the first failure the remaining fields are skipped and that error is returned.
// Arrays are bound by reference and arrive as one field with their full size, which is how the
// callers' lambdas recognise them.
template <class Op, class... Fields> unsigned int eachField(Op op, Fields&... fields)
{
    unsigned int result = ContRes_Success;
    ((result = result == ContRes_Success ? op(&fields, sizeof fields) : result), ...);
    return result;
}

} // namespace aif_file
using aif_file::eachField;
using aif_file::IdComm;
using aif_file::IdInst;
using aif_file::IdMark;
using aif_file::IdSsnd;
using aif_file::MarkerRecordSize;
using aif_file::SoundHeaderSize;

// ---------------------------------------------------------------------------------------------
// Chunks

unsigned int AifCommonChunk::readBody()
{
    // The fields take 2, 4, 2 and 10 bytes, 18 in all, so a width of ten can only be the rate.
    return eachField(
        [this](void* f, unsigned w)
        {
            // The extended rate is kept as its ten bytes.
            if (w == sizeof sampleRate)
                return m_owner->readValues(f, 1, w);
            return m_owner->readValues(f, w, 1);
        },
        numChannels, numSampleFrames, sampleSize, sampleRate);
}

unsigned int AifCommonChunk::writeBody()
{
    // Only these copies are passed to writeValues, so the chunk's own fields stay as they are
    // whatever it does with the buffer.
    std::uint16_t channels = numChannels, bits = sampleSize;
    std::uint32_t frames = numSampleFrames;
    std::uint8_t rate[10];
    std::memcpy(rate, sampleRate, sizeof rate);
    return eachField(
        [this](void* f, unsigned w)
        {
            if (w == sizeof rate)
                return m_owner->writeValues(f, 1, w);
            return m_owner->writeValues(f, w, 1);
        },
        channels, frames, bits, rate);
}

// The rate is an 80-bit extended float, of which the low exponent byte and the top 16 mantissa
// bits are used. For 44100 these are 14 and 0xAC44, so nothing is shifted; 22050 may be stored as
// 13 and 0xAC44, and the shift by one halves it. The mask keeps the shift count within 0 to 31.
std::uint32_t AifCommonChunk::getSampleRate() const
{
    const unsigned int exponent = sampleRate[1];
    const std::uint32_t mantissa = (std::uint32_t(sampleRate[2]) << 8) | sampleRate[3];
    return mantissa >> ((14 - static_cast<int>(exponent)) & 31);
}

// Only the low 16 bits of rate are kept, so it must not exceed 65535. The last six bytes are left
// as they were, and getSampleRate reads the value back with a shift of zero.
void AifCommonChunk::setSampleRate(std::uint32_t rate)
{
    // Stored with the exponent 16398, so that the first two mantissa bytes hold the rate itself.
    sampleRate[0] = 0x40;
    sampleRate[1] = 0x0E;
    sampleRate[2] = static_cast<std::uint8_t>(rate >> 8);
    sampleRate[3] = static_cast<std::uint8_t>(rate);
}

unsigned int AifSoundChunk::readBody()
{
    // Only the eight bytes ahead of the samples are read here, not the samples themselves.
    return eachField([this](void* f, unsigned w) { return m_owner->readValues(f, w, 1); }, offset, blockSize);
}

unsigned int AifSoundChunk::writeBody()
{
    std::uint32_t words[2] = {offset, blockSize};
    return m_owner->writeValues(words, 4, 2);
}

unsigned int AifInstrumentChunk::readBody()
{
    // The two loops are read as six words into a local array, whose 12 bytes differ from the one-
    // and two-byte fields before it.
    std::uint16_t loops[6] = {};
    const unsigned int result = eachField(
        [this](void* f, unsigned w)
        {
            if (w == sizeof loops)
                return m_owner->readValues(f, 2, 6);
            return m_owner->readValues(f, w, 1);
        },
        baseNote, detune, lowNote, highNote, lowVelocity, highVelocity, gain, loops);
    // After a failed read both loops keep their old values, though the fields read before the
    // failure have already been overwritten.
    if (result == ContRes_Success)
    {
        sustainLoop = {loops[0], loops[1], loops[2]};
        releaseLoop = {loops[3], loops[4], loops[5]};
    }
    return result;
}

unsigned int AifInstrumentChunk::writeBody()
{
    // Bytes and words go out in two calls because each writeValues call handles one element width;
    // together they make the same 20 bytes that readBody takes.
    std::uint8_t bytes[6] = {baseNote,    static_cast<std::uint8_t>(detune), lowNote, highNote, lowVelocity,
                             highVelocity};
    std::uint16_t words[7] = {static_cast<std::uint16_t>(gain),
                              sustainLoop.playMode,
                              sustainLoop.beginLoop,
                              sustainLoop.endLoop,
                              releaseLoop.playMode,
                              releaseLoop.beginLoop,
                              releaseLoop.endLoop};
    unsigned int result = m_owner->writeValues(bytes, 1, 6);
    if (result == ContRes_Success)
        result = m_owner->writeValues(words, 2, 7);
    return result;
}

// The 34 bytes are the two-byte count plus two records of 16. Each name is a length byte of 8,
// eight characters and a padding zero, which fills the ten name bytes.
AifMarkerChunk::AifMarkerChunk(RiffWaveFile* owner) : Chunk(owner, RiffWaveFile::fourCC("MARK"), 34)
{
    markers[0] = {1, 0, {8, 'b', 'e', 'g', ' ', 'l', 'o', 'o', 'p', 0}};
    markers[1] = {2, 0, {8, 'e', 'n', 'd', ' ', 'l', 'o', 'o', 'p', 0}};
}

unsigned int AifMarkerChunk::readBody()
{
    unsigned int result = m_owner->readValues(&numMarkers, 2, 1);
    if (result != ContRes_Success)
        return result;
    // With fewer than two markers no record is read and the constructor's defaults stay in place;
    // the loop point getters test numMarkers for the same reason.
    if (numMarkers >= 2)
    {
        for (Marker& marker : markers)
        {
            result = eachField(
                [this](void* f, unsigned w)
                {
                    if (w == sizeof marker.name)
                        return m_owner->readValues(f, 1, w);
                    return m_owner->readValues(f, w, 1);
                },
                marker.id, marker.position, marker.name);
            if (result != ContRes_Success)
                return result;
        }
    }
    // The size follows the declared count, not the number of records loaded: three markers give
    // 50.
    setSize(MarkerRecordSize * numMarkers + 2);
    return ContRes_Success;
}

unsigned int AifMarkerChunk::writeBody()
{
    std::uint16_t count = numMarkers;
    unsigned int result = m_owner->writeValues(&count, 2, 1);
    for (const Marker& marker : markers)
    {
        // Testing at the top of the loop lets a failed write of the count stop the records too.
        if (result != ContRes_Success)
            break;
        std::uint16_t id = marker.id;
        std::uint32_t position = marker.position;
        std::uint8_t name[10];
        std::memcpy(name, marker.name, sizeof name);
        result = eachField(
            [this](void* f, unsigned w)
            {
                if (w == sizeof name)
                    return m_owner->writeValues(f, 1, w);
                return m_owner->writeValues(f, w, 1);
            },
            id, position, name);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// AifFile

AifFile::AifFile(char const* path, unsigned int mode, unsigned int requestId)
    : RiffWaveFile(path, mode, requestId), m_defaultCommon(this), m_defaultInstrument(this)
{
    // scan is started here and not by the base constructor, because virtual calls reach this
    // class's overrides only once the base part has been built.
    scan();
}

AifFile::~AifFile() = default;

Endian::Type AifFile::getEndian() const
{
    return Endian::Big;
}
std::uint32_t AifFile::getHeaderID() const
{
    return fourCC("FORM");
}
std::uint32_t AifFile::getFileType() const
{
    return fourCC("AIFF");
}
std::uint32_t AifFile::getDataChunkID() const
{
    return IdSsnd;
}
std::uint32_t AifFile::getDataChunkImageHeaderSize() const
{
    // The sound chunk's offset and block size come before the samples, so the image starts eight
    // bytes into the chunk body.
    return SoundHeaderSize;
}

std::uint32_t AifFile::indexToChunkID(int index)
{
    static constexpr std::uint32_t ids[] = {IdComm, IdSsnd, IdInst, IdMark};
    return index >= 0 && index < 4 ? ids[index] : ChunkID_Null;
}

// Returns a newly allocated chunk, or null for an id this class does not handle. Only the sound
// chunk takes the size passed in, since its length depends on the samples.
RiffWaveFile::Chunk* AifFile::createChunk(RiffWaveFile* owner, std::uint32_t id, std::uint32_t size)
{
    switch (id)
    {
    case IdComm:
        return new AifCommonChunk(owner);
    case IdSsnd:
        return new AifSoundChunk(owner, size);
    case IdInst:
        return new AifInstrumentChunk(owner);
    case IdMark:
        return new AifMarkerChunk(owner);
    default:
        return nullptr;
    }
}

// Never returns null: a file without this chunk answers from the default object, so the const
// getters need no test.
const AifCommonChunk* AifFile::getCommonChunk() const
{
    const Chunk* chunk = getRegistedChunk(IdComm);
    return chunk ? static_cast<const AifCommonChunk*>(chunk) : &m_defaultCommon;
}

const AifInstrumentChunk* AifFile::getInstrumentChunk() const
{
    const Chunk* chunk = getRegistedChunk(IdInst);
    return chunk ? static_cast<const AifInstrumentChunk*>(chunk) : &m_defaultInstrument;
}

// Unlike the common and instrument chunks this one has no default, so callers must handle null.
const AifMarkerChunk* AifFile::getMarkerChunk() const
{
    return static_cast<const AifMarkerChunk*>(getRegistedChunk(IdMark));
}

// The setters dereference the result of these non-const overloads straight away, so getChunk has
// to deliver a chunk for the id.
AifCommonChunk* AifFile::getCommonChunk()
{
    return static_cast<AifCommonChunk*>(getChunk(IdComm));
}
AifInstrumentChunk* AifFile::getInstrumentChunk()
{
    return static_cast<AifInstrumentChunk*>(getChunk(IdInst));
}
AifMarkerChunk* AifFile::getMarkerChunk()
{
    return static_cast<AifMarkerChunk*>(getChunk(IdMark));
}

bool AifFile::isLoadableFormat() const
{
    const AifCommonChunk* common = getCommonChunk();
    if (common->sampleSize != 16 || (common->numChannels != 1 && common->numChannels != 2))
        return false;
    // Outside read mode there is no finished image to measure yet, so the format alone decides.
    if (getMode() != OpenMode_Read)
        return true;
    // The length comes from the common chunk: a sound chunk that is missing, cut off, or shorter
    // than the frames it declares would make the sample reach past its own image.
    if (getRegistedChunk(IdSsnd) == nullptr)
        return false;
    // Stereo with 1000 frames needs 4000 bytes. The product is formed in 64 bits because a large
    // frame count from the file would overflow 32.
    const unsigned long long needed = 2ull * common->numChannels * common->numSampleFrames;
    return needed <= getImageDataSize();
}

unsigned int AifFile::finalize()
{
    const std::uint32_t commSize = getCommonChunk()->getSize();
    const std::uint32_t frameBytes = (getBitsPerSample() / 8u) * getSampleBlockCount();
    // Both offsets assume that the common chunk comes first. After 12 bytes of file header and its
    // 8-byte chunk header, a common body of 18 bytes ends at 38; the sound chunk's size field is
    // then at 42 and its samples start at 54.
    return finalizeLayout(commSize + 24, commSize + 28 + SoundHeaderSize,
                          [this, frameBytes](std::uint32_t image)
                          {
                              // Offset 22 is the frame count: 12 bytes of file header, 8 of chunk
                              // header and 2 for the channel count.
                              unsigned int result = seekTo(22);
                              if (result != ContRes_Success)
                                  return result;
                              // A 4000-byte image of 16-bit stereo has 4 bytes per frame and gives
                              // 1000 frames. The zero test guards the division when channels or
                              // bits are unset.
                              std::uint32_t frames = frameBytes == 0 ? 0 : image / frameBytes;
                              return writeValues(&frames, 4, 1);
                          });
}

std::uint8_t AifFile::getNoteLow() const
{
    return getInstrumentChunk()->lowNote;
}
std::uint8_t AifFile::getNoteHigh() const
{
    return getInstrumentChunk()->highNote;
}
std::uint8_t AifFile::getVelocityLow() const
{
    return getInstrumentChunk()->lowVelocity;
}
std::uint8_t AifFile::getVelocityHigh() const
{
    return getInstrumentChunk()->highVelocity;
}
std::uint8_t AifFile::getVolume() const
{
    return volumeFromGain(getInstrumentChunk()->gain);
}
std::uint8_t AifFile::getCenterNote() const
{
    return getInstrumentChunk()->baseNote;
}
std::uint8_t AifFile::getFineTune() const
{
    return FineTune::fromCent(getInstrumentChunk()->detune);
}
std::uint16_t AifFile::getSampleBlockCount() const
{
    return getCommonChunk()->numChannels;
}
std::uint16_t AifFile::getBitsPerSample() const
{
    return getCommonChunk()->sampleSize;
}
std::uint32_t AifFile::getSampleRate() const
{
    return getCommonChunk()->getSampleRate();
}

// Only the sustain loop counts here; the release loop is read and written but does not affect the
// answer. Unknown play modes count as no loop.
GenericWaveFile::LoopType AifFile::getLoopType() const
{
    switch (getInstrumentChunk()->sustainLoop.playMode)
    {
    case 2:
        return LoopType_Alternate;
    case 1:
        return LoopType_Forward;
    default:
        return LoopType_Off;
    }
}

// The first two markers serve as loop start and end by their position in the array. Without both,
// the loop spans the whole sample, from 0 to its length.
std::uint32_t AifFile::getLoopStartPoint() const
{
    const AifMarkerChunk* marker = getMarkerChunk();
    return marker && marker->numMarkers >= 2 ? marker->markers[0].position : 0;
}

std::uint32_t AifFile::getLoopEndPoint() const
{
    const AifMarkerChunk* marker = getMarkerChunk();
    return marker && marker->numMarkers >= 2 ? marker->markers[1].position : getSampleLength();
}

std::uint32_t AifFile::getSampleLength() const
{
    return getCommonChunk()->numSampleFrames;
}

void AifFile::setNoteLow(std::uint8_t v)
{
    getInstrumentChunk()->lowNote = v;
}
void AifFile::setNoteHigh(std::uint8_t v)
{
    getInstrumentChunk()->highNote = v;
}
void AifFile::setVelocityLow(std::uint8_t v)
{
    getInstrumentChunk()->lowVelocity = v;
}
void AifFile::setVelocityHigh(std::uint8_t v)
{
    getInstrumentChunk()->highVelocity = v;
}
void AifFile::setVolume(std::uint8_t v)
{
    getInstrumentChunk()->gain = static_cast<std::int16_t>(gainFromVolume(v));
}
void AifFile::setCenterNote(std::uint8_t v)
{
    getInstrumentChunk()->baseNote = v;
}
void AifFile::setFineTune(std::uint8_t v)
{
    getInstrumentChunk()->detune = FineTune::toCent(v);
}
void AifFile::setSampleBlockCount(std::uint16_t v)
{
    getCommonChunk()->numChannels = v;
}
void AifFile::setBitsPerSample(std::uint16_t v)
{
    getCommonChunk()->sampleSize = v;
}
void AifFile::setSampleRate(std::uint32_t v)
{
    getCommonChunk()->setSampleRate(v);
}

void AifFile::setLoopType(LoopType v)
{
    // Inverse of getLoopType; every other loop type is stored as 0.
    getInstrumentChunk()->sustainLoop.playMode = v == LoopType_Forward ? 1 : v == LoopType_Alternate ? 2 : 0;
}

void AifFile::setLoopStartPoint(std::uint32_t v)
{
    getMarkerChunk()->markers[0].position = v;
}
void AifFile::setLoopEndPoint(std::uint32_t v)
{
    getMarkerChunk()->markers[1].position = v;
}

void AifFile::setSampleLength(std::uint32_t frames)
{
    // The length is held in the common chunk and also passed to the base class, so set it through
    // this method to keep the two together.
    getCommonChunk()->numSampleFrames = frames;
    RiffWaveFile::setSampleLength(frames);
}

} // namespace ContSrv
