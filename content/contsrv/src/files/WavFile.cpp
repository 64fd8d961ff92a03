/*
 * Maps the chunks of a RIFF/WAVE file to objects and exposes their fields as note, velocity,
 * format and loop settings on top of RiffWaveFile. The constructor ends with scan(), and
 * createChunk pairs each known chunk id with a class whose readBody and writeBody move fields
 * through the owner's readValues and writeValues. Const getters read a registered chunk or fall
 * back to a default one held in the WavFile, while setters go through getChunk. Setters also keep
 * dependent values in step, such as the byte rate and the sampler chunk size, and finalize hands
 * the layout offsets to finalizeLayout.
 */
#include "contsrv/WavFile.h"

namespace ContSrv
{

namespace wav_file
{

constexpr std::uint32_t IdFmt = RiffWaveFile::fourCC("fmt ");
constexpr std::uint32_t IdData = RiffWaveFile::fourCC("data");
constexpr std::uint32_t IdInst = RiffWaveFile::fourCC("inst");
constexpr std::uint32_t IdSmpl = RiffWaveFile::fourCC("smpl");
constexpr std::uint16_t FormatTag_Pcm = 1;

// Reads or writes each field in turn and stops at the first failure.
template <class Op, class... Fields> unsigned int eachField(Op op, Fields&... fields)
{
    // The comma fold runs left to right, so the argument order is the order in the file. After a
    // failure op is no longer called, and on a read the remaining fields keep their old values.
    // The width comes from sizeof, so changing a field's type changes the file layout.
    unsigned int result = ContRes_Success;
    ((result = result == ContRes_Success ? op(&fields, sizeof fields) : result), ...);
    return result;
}

} // namespace wav_file
using wav_file::eachField;
using wav_file::FormatTag_Pcm;
using wav_file::IdData;
using wav_file::IdFmt;
using wav_file::IdInst;
using wav_file::IdSmpl;

// ---------------------------------------------------------------------------------------------
// Chunks

unsigned int WavFormatChunk::readBody()
{
    return eachField([this](void* f, unsigned w) { return m_owner->readValues(f, w, 1); }, formatTag,
                     channels, sampleRate, byteRate, blockAlign, bitsPerSample);
}

// The body comes to 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes, in the same field order as readBody.
unsigned int WavFormatChunk::writeBody()
{
    // writeValues converts in place: hand it copies.
    std::uint16_t tag = formatTag, ch = channels, align = blockAlign, bits = bitsPerSample;
    std::uint32_t rate = sampleRate, bytes = byteRate;
    return eachField([this](void* f, unsigned w) { return m_owner->writeValues(f, w, 1); }, tag, ch, rate,
                     bytes, align, bits);
}

unsigned int WavInstrumentChunk::readBody()
{
    return eachField([this](void* f, unsigned w) { return m_owner->readValues(f, w, 1); }, unshiftedNote,
                     fineTune, gain, lowNote, highNote, lowVelocity, highVelocity, reserved);
}

unsigned int WavInstrumentChunk::writeBody()
{
    // Every field is one byte wide, so a single call can write all eight. The casts keep the bit
    // pattern of signed values: a fineTune of -50 is stored as 206. The array is also the copy
    // that writeValues may convert.
    std::uint8_t bytes[8] = {unshiftedNote,
                             static_cast<std::uint8_t>(fineTune),
                             static_cast<std::uint8_t>(gain),
                             lowNote,
                             highNote,
                             lowVelocity,
                             highVelocity,
                             reserved};
    return m_owner->writeValues(bytes, 1, 8);
}

// Reads nine 32-bit words, then six more only when the loop count is exactly 1. The chunk size is
// set to match what was taken in, so that it agrees with what writeBody produces.
unsigned int WavSamplerChunk::readBody()
{
    unsigned int result = m_owner->readValues(header, 4, 7);
    if (result == ContRes_Success)
        result = m_owner->readValues(&numSampleLoops, 4, 1);
    if (result == ContRes_Success)
        result = m_owner->readValues(&samplerData, 4, 1);
    if (result != ContRes_Success)
        return result;
    // With another count the loop words are left unread and loop keeps its former contents.
    if (numSampleLoops != 1)
    {
        setSize(SizeWithoutLoop);
        return ContRes_Success;
    }
    result = m_owner->readValues(loop, 4, 6);
    if (result == ContRes_Success)
        setSize(SizeWithLoop);
    return result;
}

unsigned int WavSamplerChunk::writeBody()
{
    // A scratch copy, since writeValues converts in place. Its order is seven header words, the
    // loop count, samplerData, then six loop words.
    std::uint32_t words[15];
    for (int i = 0; i < 7; ++i)
        words[i] = header[i];
    words[7] = numSampleLoops;
    words[8] = samplerData;
    for (int i = 0; i < 6; ++i)
        words[9 + i] = loop[i];
    // 15 words are 60 bytes and 9 words are 36. The choice must follow the same test as the
    // setSize calls in readBody and setLoopType, or the size and the body would disagree.
    return m_owner->writeValues(words, 4, numSampleLoops == 1 ? 15 : 9);
}

// ---------------------------------------------------------------------------------------------
// WavFile

WavFile::WavFile(char const* path, unsigned int mode, unsigned int requestId)
    : RiffWaveFile(path, mode, requestId), m_defaultFormat(this), m_defaultInstrument(this),
      m_defaultSampler(this)
{
    // By now the base and the three default chunks are constructed. A virtual call made from the
    // base constructor would not reach this class's overrides.
    scan();
}

WavFile::~WavFile() = default;

Endian::Type WavFile::getEndian() const
{
    return Endian::Little;
}
std::uint32_t WavFile::getHeaderID() const
{
    return fourCC("RIFF");
}
std::uint32_t WavFile::getFileType() const
{
    return fourCC("WAVE");
}
std::uint32_t WavFile::getDataChunkID() const
{
    return IdData;
}
// Zero because the samples in a WAVE data chunk start right at its body, with no extra header
// before them.
std::uint32_t WavFile::getDataChunkImageHeaderSize() const
{
    return 0;
}

std::uint32_t WavFile::indexToChunkID(int index)
{
    static constexpr std::uint32_t ids[] = {IdFmt, IdData, IdInst, IdSmpl};
    // The bound must grow with the table. Indexes outside 0 to 3 give ChunkID_Null.
    return index >= 0 && index < 4 ? ids[index] : ChunkID_Null;
}

// Returns a newly allocated chunk, or null for an id it does not know. The size argument matters
// only to the data chunk. The pairing of id and class here is what makes the static_casts in the
// chunk getters valid.
RiffWaveFile::Chunk* WavFile::createChunk(RiffWaveFile* owner, std::uint32_t id, std::uint32_t size)
{
    switch (id)
    {
    case IdFmt:
        return new WavFormatChunk(owner);
    case IdData:
        return new WavDataChunk(owner, size);
    case IdInst:
        return new WavInstrumentChunk(owner);
    case IdSmpl:
        return new WavSamplerChunk(owner);
    default:
        return nullptr;
    }
}

// Does not return null: without a registered chunk the caller sees the default one. Const methods
// pick this overload, so plain queries do not go through getChunk.
const WavFormatChunk* WavFile::getFormatChunk() const
{
    const Chunk* chunk = getRegistedChunk(IdFmt);
    return chunk ? static_cast<const WavFormatChunk*>(chunk) : &m_defaultFormat;
}

const WavInstrumentChunk* WavFile::getInstrumentChunk() const
{
    const Chunk* chunk = getRegistedChunk(IdInst);
    return chunk ? static_cast<const WavInstrumentChunk*>(chunk) : &m_defaultInstrument;
}

const WavSamplerChunk* WavFile::getSamplerChunk() const
{
    const Chunk* chunk = getRegistedChunk(IdSmpl);
    return chunk ? static_cast<const WavSamplerChunk*>(chunk) : &m_defaultSampler;
}

// Unlike the const overload, this one does not hand out m_defaultFormat, so edits leave the
// defaults alone.
WavFormatChunk* WavFile::getFormatChunk()
{
    return static_cast<WavFormatChunk*>(getChunk(IdFmt));
}
WavInstrumentChunk* WavFile::getInstrumentChunk()
{
    return static_cast<WavInstrumentChunk*>(getChunk(IdInst));
}
WavSamplerChunk* WavFile::getSamplerChunk()
{
    return static_cast<WavSamplerChunk*>(getChunk(IdSmpl));
}

// Accepts 16-bit PCM in mono or stereo only. The check for a data chunk applies in read mode
// alone.
bool WavFile::isLoadableFormat() const
{
    const WavFormatChunk* format = getFormatChunk();
    if (format->formatTag != FormatTag_Pcm || format->bitsPerSample != 16 ||
        (format->channels != 1 && format->channels != 2))
        return false;
    // A file read without its data chunk (missing, or cut off by the end of the file) has no
    // samples to load.
    return getMode() != OpenMode_Read || getRegistedChunk(IdData) != nullptr;
}

unsigned int WavFile::finalize()
{
    const std::uint32_t fmtSize = getFormatChunk()->getSize();
    // The offsets count 12 bytes of RIFF header, 8 of fmt chunk header and the fmt body, then 4
    // for the data id and 4 for its size. With a 16-byte fmt body that puts the data size field at
    // 40 and the samples at 44. This relies on fmt coming first and data directly after it.
    return finalizeLayout(fmtSize + 24, fmtSize + 28, [](std::uint32_t) { return ContRes_Success; });
}

std::uint8_t WavFile::getNoteLow() const
{
    return getInstrumentChunk()->lowNote;
}
std::uint8_t WavFile::getNoteHigh() const
{
    return getInstrumentChunk()->highNote;
}
std::uint8_t WavFile::getVelocityLow() const
{
    return getInstrumentChunk()->lowVelocity;
}
std::uint8_t WavFile::getVelocityHigh() const
{
    return getInstrumentChunk()->highVelocity;
}
std::uint8_t WavFile::getVolume() const
{
    return volumeFromGain(getInstrumentChunk()->gain);
}
std::uint8_t WavFile::getCenterNote() const
{
    return getInstrumentChunk()->unshiftedNote;
}
std::uint8_t WavFile::getFineTune() const
{
    return FineTune::fromCent(getInstrumentChunk()->fineTune);
}
// The block count is the number of channels, not a number of sample frames.
std::uint16_t WavFile::getSampleBlockCount() const
{
    return getFormatChunk()->channels;
}
std::uint16_t WavFile::getBitsPerSample() const
{
    return getFormatChunk()->bitsPerSample;
}
std::uint32_t WavFile::getSampleRate() const
{
    return getFormatChunk()->sampleRate;
}

GenericWaveFile::LoopType WavFile::getLoopType() const
{
    const WavSamplerChunk* sampler = getSamplerChunk();
    // loop[1] is the loop type of the smpl format, where 0 means forward. Other types are reported
    // as no loop.
    return sampler->numSampleLoops == 0 || sampler->loop[1] != 0 ? LoopType_Off : LoopType_Forward;
}

std::uint32_t WavFile::getLoopStartPoint() const
{
    return getSamplerChunk()->loop[2];
}

// Bypasses the default sampler chunk on purpose: with no registered chunk or no loop, the end is
// the sample length.
std::uint32_t WavFile::getLoopEndPoint() const
{
    const auto* sampler = static_cast<const WavSamplerChunk*>(getRegistedChunk(IdSmpl));
    return sampler && sampler->numSampleLoops != 0 ? sampler->loop[3] : getSampleLength();
}

// Counts samples per channel: 176400 bytes of 16-bit stereo give 176400 / 2 / 2 = 44100. Fewer
// than 8 bits or zero channels would divide by zero, so both return 0.
std::uint32_t WavFile::getSampleLength() const
{
    const std::uint32_t one = getBitsPerSample() / 8u;
    const std::uint32_t channels = getSampleBlockCount();
    if (one == 0 || channels == 0)
        return 0;
    return getImageDataSize() / one / channels;
}

void WavFile::setNoteLow(std::uint8_t v)
{
    getInstrumentChunk()->lowNote = v;
}
void WavFile::setNoteHigh(std::uint8_t v)
{
    getInstrumentChunk()->highNote = v;
}
void WavFile::setVelocityLow(std::uint8_t v)
{
    getInstrumentChunk()->lowVelocity = v;
}
void WavFile::setVelocityHigh(std::uint8_t v)
{
    getInstrumentChunk()->highVelocity = v;
}
// The file stores a gain, so the volume is converted here and back again in getVolume.
void WavFile::setVolume(std::uint8_t v)
{
    getInstrumentChunk()->gain = static_cast<std::int8_t>(gainFromVolume(v));
}
void WavFile::setCenterNote(std::uint8_t v)
{
    getInstrumentChunk()->unshiftedNote = v;
}
void WavFile::setFineTune(std::uint8_t v)
{
    getInstrumentChunk()->fineTune = FineTune::toCent(v);
}

// byteRate and blockAlign depend on the channel count and are recomputed with it. At 48000 Hz and
// 16 bits, setting 2 channels gives 192000 and 4. Since each format setter recomputes from the
// current fields, they can be called in any order.
void WavFile::setSampleBlockCount(std::uint16_t v)
{
    WavFormatChunk* format = getFormatChunk();
    format->channels = v;
    format->byteRate = format->sampleRate * v * (format->bitsPerSample / 8u);
    format->blockAlign = static_cast<std::uint16_t>((format->bitsPerSample / 8u) * v);
}

void WavFile::setBitsPerSample(std::uint16_t v)
{
    WavFormatChunk* format = getFormatChunk();
    format->bitsPerSample = v;
    format->byteRate = format->sampleRate * (v / 8u) * format->channels;
    format->blockAlign = static_cast<std::uint16_t>((v / 8u) * format->channels);
}

void WavFile::setSampleRate(std::uint32_t v)
{
    WavFormatChunk* format = getFormatChunk();
    format->sampleRate = v;
    // blockAlign does not depend on the rate, so it stays as it is.
    format->byteRate = format->channels * (format->bitsPerSample / 8u) * v;
}

// Count and chunk size change together because writeBody picks its length from the count. The loop
// points are left untouched, so turning the loop off and on again brings them back.
void WavFile::setLoopType(LoopType v)
{
    WavSamplerChunk* sampler = getSamplerChunk();
    if (v == LoopType_Forward)
    {
        sampler->numSampleLoops = 1;
        sampler->loop[1] = 0;
        sampler->setSize(WavSamplerChunk::SizeWithLoop);
    }
    else
    {
        // Alternating loops have no place in this format: the file gets none.
        sampler->numSampleLoops = 0;
        sampler->setSize(WavSamplerChunk::SizeWithoutLoop);
    }
}

void WavFile::setLoopStartPoint(std::uint32_t v)
{
    getSamplerChunk()->loop[2] = v;
}
// The value is stored whatever the loop count, but getLoopEndPoint returns it, and writeBody
// writes it, only once setLoopType has turned the loop on.
void WavFile::setLoopEndPoint(std::uint32_t v)
{
    getSamplerChunk()->loop[3] = v;
}

} // namespace ContSrv
