/*
 * Builds the chunks of a converted sequence and the track events inside them, along with the meter
 * and name conversions they rely on. Chunk writers hand a body to writeChunk, which puts down the
 * id and a zero size, runs the body, then has writeChunkSize patch the real size. Event writers
 * work within such a body and share a lastTick, from which writeEvent derives each delta time.
 * Failures come back as result codes, and bytes already written stay in the target.
 */
#include <algorithm>

#include "SequenceIo.h"
#include "contsrv/Data.h"
#include "convert/SequenceConverter.h"

namespace ContSrv
{

using SequenceIo::put;
using SequenceIo::put16;
using SequenceIo::put32;
using SequenceIo::put8;
using SequenceIo::putText;
using SequenceIo::writeChunk;
using SequenceIo::writeEvent;

namespace sequence_chunks
{

// Goes into the header and each time stamp. getOneMeasure repeats this resolution as the literals
// 480, 240 and 120, so they have to change together.
constexpr unsigned short TicksPerQuarter = 480;

// Denominator code of the older meter byte (bits 0-2) -> power of two of the time signature's denominator.
constexpr unsigned char tbl_MmsConvertTimeSig[8] = {2, 4, 3, 2, 2, 2, 2, 2};

// A 01, u32 tick, u16 480 time stamp of the arrangement chunks.
bool putTime(Data& target, unsigned int tick)
{
    return put8(target, 1) && put32(target, tick) && put16(target, TicksPerQuarter);
}

// The length is a u32 in front of the text and no terminator follows, so an empty name is four
// zero bytes.
bool putNameField(Data& target, const std::string& name)
{
    return put32(target, static_cast<unsigned int>(name.size())) && putText(target, name);
}

} // namespace sequence_chunks
using sequence_chunks::putNameField;
using sequence_chunks::putTime;
using sequence_chunks::tbl_MmsConvertTimeSig;
using sequence_chunks::TicksPerQuarter;

// Ticks in one measure of a packed meter byte: bits 3-6 hold the beats less one, bits 0-2 the beat
// unit. 0x1C is 4 quarters, 4 * 480 = 1920; 0x2A is 6 eighths, 6 * 240 = 1440. Other unit codes
// give 0, which callers must check before using it as a length.
unsigned int SequenceConverter::getOneMeasure(unsigned char meter)
{
    const unsigned int beats = ((meter >> 3) & 15) + 1;
    switch (meter & 7)
    {
    case 4:
        return beats * 480;
    case 2:
        return beats * 240;
    case 1:
        return beats * 120;
    default:
        return 0;
    }
}

// Turns a fixed-width name field into a string. Padding of spaces and zeros is dropped from the
// end, then copying stops at the first zero left inside, so spaces just before that zero survive.
// '/' and ':' become '_': "A/B" followed by blanks gives "A_B". A blank field gives an empty
// string.
std::string SequenceConverter::convertName(const unsigned char* bytes, unsigned int size)
{
    unsigned int end = size;
    while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == 0))
        --end;
    std::string name;
    for (unsigned int i = 0; i < end && bytes[i] != 0; ++i)
        name.push_back(bytes[i] == '/' || bytes[i] == ':' ? '_' : static_cast<char>(bytes[i]));
    return name;
}

// Patches the size field at sizePosition once the body is complete. The size leaves out the id and
// the field itself: with the field at 4 and the end at 20 it is 20 - 4 - 4 = 12.
unsigned int SequenceConverter::writeChunkSize(Data& target, unsigned int sizePosition)
{
    const unsigned int end = target.payloadOffset();
    // An end before the field's own end would make the unsigned subtraction below wrap to a huge
    // size.
    if (end < sizePosition + 4)
        return ContRes_SeekError;
    if (!target.seekPayload(sizePosition))
        return ContRes_SeekError;
    if (!put32(target, end - sizePosition - 4))
        return ContRes_WriteError;
    // Going back to the end lets the next chunk append instead of overwriting this body.
    return target.seekPayload(end) ? ContRes_Success : ContRes_SeekError;
}

unsigned int SequenceConverter::writePHhdChunk(Data& target, const std::string& name,
                                               unsigned short trackCount)
{
    return writeChunk(target, "PHhd",
                      [&]
                      {
                          // Here the name has no length field; it fills the rest of the chunk, so
                          // its length follows from the chunk size.
                          return put16(target, 1) && put16(target, trackCount) &&
                                         put16(target, TicksPerQuarter) && putText(target, name)
                                     ? ContRes_Success
                                     : ContRes_WriteError;
                      });
}

unsigned int SequenceConverter::writeTRKaChunk(Data& target, unsigned char kind, unsigned char track)
{
    // A fixed 16-byte body in which only the kind and the track number vary.
    const unsigned char body[16] = {kind, 0x01, 0x01, track, 0x00, 0x00, 0x64, 0x00,
                                    0x64, 0x00, 0x00, 0x64,  0x00, 0x64, 0x64, 0x00};
    return writeChunk(target, "TRKa",
                      [&] { return put(target, body, sizeof body) ? ContRes_Success : ContRes_WriteError; });
}

unsigned int SequenceConverter::writePHRaChunk(Data& target, const std::string& name, unsigned int startTick)
{
    return writeChunk(target, "PHRa",
                      [&]
                      {
                          // The placement holds a name and a start but no length or phrase number,
                          // so the name has to match the one given to the track.
                          return put32(target, 0) && putNameField(target, name) && putTime(target, startTick)
                                     ? ContRes_Success
                                     : ContRes_WriteError;
                      });
}

// Lists the pattern's sections as pairs of start and end stamps, 14 bytes a pair. The count is a
// single byte, which the 16 sections from readPattern fit.
unsigned int SequenceConverter::writePTNaChunk(Data& target, const _pattern_info_t& pattern)
{
    return writeChunk(target, "PTNa",
                      [&]
                      {
                          const unsigned char pad[3] = {0, 0, 0};
                          if (!putNameField(target, pattern.name) || !put(target, pad, 3) ||
                              !put8(target, static_cast<unsigned char>(pattern.sections.size())))
                              return ContRes_WriteError;
                          for (const _pattern_info_t::Section& section : pattern.sections)
                          {
                              if (!putTime(target, section.start) || !putTime(target, section.end))
                                  return ContRes_WriteError;
                          }
                          return ContRes_Success;
                      });
}

unsigned int SequenceConverter::writeSNGaChunk(Data& target, const _song_info_t& song)
{
    const unsigned char pad[3] = {0, 0, 0};
    return writeChunk(target, "SNGa",
                      [&] {
                          return putNameField(target, song.name) && put(target, pad, 3) ? ContRes_Success
                                                                                        : ContRes_WriteError;
                      });
}

unsigned int SequenceConverter::writeARPaChunk(Data& target, const _arpeggio_info_t& arpeggio)
{
    const unsigned char afterName[4] = {0, 0, 0, 1};
    const unsigned char tail[5] = {0xFF, 0xFF, 0xFF, 0x03, 0x00};
    return writeChunk(target, "ARPa",
                      [&]
                      {
                          // The arpeggio's range is a pair of stamps from tick 0 to its length,
                          // followed by its four meter bytes as they are.
                          return putNameField(target, arpeggio.name) && put(target, afterName, 4) &&
                                         putTime(target, 0) && putTime(target, arpeggio.length) &&
                                         put(target, arpeggio.meter, 4) && put(target, tail, 5)
                                     ? ContRes_Success
                                     : ContRes_WriteError;
                      });
}

// The source must already stand at the phrase's first event, since nothing here seeks. The name
// goes in at tick 0, so lastTick is still 0 when convertEseq takes over the rest of the track;
// endTick is just passed on to it.
unsigned int SequenceConverter::writeNTrkChunk(Data& source, Data& target, const std::string& name,
                                               unsigned int* endTick)
{
    return writeChunk(target, "NTrk",
                      [&]
                      {
                          unsigned int lastTick = 0;
                          const unsigned int result = writePhraseName(target, name, 0, lastTick);
                          return result == ContRes_Success ? convertEseq(source, target, endTick) : result;
                      });
}

unsigned int SequenceConverter::writePhraseName(Data& target, const std::string& name, unsigned int tick,
                                                unsigned int& lastTick)
{
    const unsigned int length = static_cast<unsigned int>(std::min<std::size_t>(name.size(), 255));
    const unsigned char head[3] = {0xFF, 0x03, static_cast<unsigned char>(length)};
    // The text belongs to the same event as this head, so it follows through put, without a delta
    // time of its own.
    const unsigned int result = writeEvent(target, tick, lastTick, head, 3);
    if (result != ContRes_Success)
        return result;
    return put(target, reinterpret_cast<const unsigned char*>(name.data()), length) ? ContRes_Success
                                                                                    : ContRes_WriteError;
}

unsigned int SequenceConverter::writeMeterData(Data& target, unsigned char meter, unsigned int tick,
                                               unsigned int& lastTick)
{
    const unsigned char power = tbl_MmsConvertTimeSig[meter & 7];
    // A MIDI time signature event. 0x1C gives FF 58 04 04 02 18 08: four beats, denominator 2 to
    // the power 2, and a click every 96 >> 2 = 24 MIDI clocks, one quarter. For eighths the power
    // is 3 and the click 12 clocks.
    const unsigned char event[7] = {0xFF,  0x58,
                                    0x04,  static_cast<unsigned char>((meter >> 3) + 1),
                                    power, static_cast<unsigned char>(96 >> power),
                                    0x08};
    return writeEvent(target, tick, lastTick, event, sizeof event);
}

unsigned int SequenceConverter::writeTempoData(Data& target, unsigned int tempo, unsigned int tick,
                                               unsigned int& lastTick)
{
    if (tempo == 0)
        tempo = 120;
    // The tempo counts tenths of a beat per minute: 1200 gives 500000 microseconds per quarter,
    // stored high byte first as 07 A1 20. The event has three bytes for it, so slow tempos, 35 and
    // below, are held at 0xFFFFFF.
    const unsigned int micros = std::min(600000000u / tempo, 0xFFFFFFu);
    const unsigned char event[6] = {0xFF,
                                    0x51,
                                    0x03,
                                    static_cast<unsigned char>(micros >> 16),
                                    static_cast<unsigned char>(micros >> 8),
                                    static_cast<unsigned char>(micros)};
    return writeEvent(target, tick, lastTick, event, sizeof event);
}

// The end-of-track event closes a track, so it has to be the last one written in the chunk.
unsigned int SequenceConverter::writeEotData(Data& target, unsigned int tick, unsigned int& lastTick)
{
    const unsigned char event[3] = {0xFF, 0x2F, 0x00};
    return writeEvent(target, tick, lastTick, event, sizeof event);
}

} // namespace ContSrv
