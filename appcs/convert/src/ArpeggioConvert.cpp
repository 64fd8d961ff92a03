// An older-family user arpeggio (a phrase of up to four tracks) into this model's arpeggio content.
#include <cstdio>
#include <iterator>

#include "SequenceIo.h"
#include "contsrv/Data.h"
#include "convert/SequenceConverter.h"

namespace ContSrv
{

using SequenceIo::beginChunk;
using SequenceIo::get;
using SequenceIo::get32;
using SequenceIo::put;
using SequenceIo::put32;
using SequenceIo::put8;

namespace arpeggio_convert
{

using Info = SequenceConverter::_arpeggio_info_t;

// Offsets in the older arpeggio header.
enum HeaderByte : unsigned int
{
    // The name fills bytes 3 to 10 and ends right before the meter. The two 16-entry tables lie
    // back to back: notes in 0x13 to 0x22, their values in 0x23 to 0x32. OffsetAdd at 0x34 (52) is
    // the last of the 53 header bytes, so no offset may grow without changing ArpeggioHeaderSize.
    NameStart = 3,
    NameSize = 8,
    Meter = 11,
    Measures = 12,
    SearchMode = 0x0D, // one per track
    TrackAssignment = 17,
    Offset = 0x12,
    FirstNote = 0x13, // up to 16 notes, FF ends them
    FirstNoteValue = 0x23,
    Octave = 0x33,
    OffsetAdd = 0x34,
};
constexpr unsigned int NoteSlots = 16;

// Older search modes -> this model's. A mode beyond the table has no counterpart: 0.
constexpr unsigned char convertSearchMode[32] = {
    0x00, 0x01, 0x06, 0x07, 0x09, 0x0A, 0x0B, 0x0D, 0x0E, 0x0F, 0x11, 0x12, 0x13, 0x15, 0x16, 0x17,
    0x19, 0x02, 0x03, 0x04, 0x05, 0x08, 0x0C, 0x10, 0x14, 0x18, 0x1A, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// Denominator code -> power of two of the denominator; 0 for a code that has none.
unsigned char denominatorPower(unsigned char code)
{
    // The code counts sixteenths in one beat: 1 is a 1/16 beat (2 to the power 4), 2 is 1/8, 4 is
    // 1/4. No valid code gives 0, so the caller can use 0 as its refusal sign.
    switch (code)
    {
    case 1:
        return 4;
    case 2:
        return 3;
    case 4:
        return 2;
    default:
        return 0;
    }
}

} // namespace arpeggio_convert
using arpeggio_convert::convertSearchMode;
using arpeggio_convert::denominatorPower;
using arpeggio_convert::FirstNote;
using arpeggio_convert::FirstNoteValue;
using arpeggio_convert::Info;
using arpeggio_convert::Measures;
using arpeggio_convert::Meter;
using arpeggio_convert::NameSize;
using arpeggio_convert::NameStart;
using arpeggio_convert::NoteSlots;
using arpeggio_convert::Octave;
using arpeggio_convert::Offset;
using arpeggio_convert::OffsetAdd;
using arpeggio_convert::SearchMode;
using arpeggio_convert::TrackAssignment;

// Builds one track chunk in three steps: a settings header with a size of its own, the track name
// as an event at tick 0, then the event stream through convertEseq. The caller must have filled
// the header, the name and this track's assign1 and assign2, and must have placed the source at
// the stream. On a failure the chunk's outer size stays at the 0 that beginChunk wrote.
unsigned int SequenceConverter::writeATrkChunk(Data& source, Data& target, _arpeggio_info_t& arpeggio,
                                               unsigned int track)
{
    if (track >= ArpeggioTrackSum)
        return ContRes_BadFileFormat;
    const unsigned char* h = arpeggio.header;
    const Info::Track& entry = arpeggio.tracks[track];
    unsigned int sizePosition = 0;
    unsigned int result = beginChunk(target, "ATrk", sizePosition);
    if (result != ContRes_Success)
        return result;
    // The settings header is a sized block inside the chunk. Its size field is remembered here and
    // patched once the note list is out, because the length depends on the number of notes.
    const unsigned int headerSizePosition = target.payloadOffset();
    if (!put32(target, 0))
        return ContRes_WriteError;

    const unsigned int mode = h[SearchMode] + track;
    // In the second byte, OffsetAdd counts only when Offset is not 0: 5 and 3 give 8, but 0 and 3
    // give 0. The sum is cut to 8 bits.
    const unsigned char fixed[24] = {
        0x00,
        static_cast<unsigned char>(h[Offset] != 0 ? h[Offset] + h[OffsetAdd] : 0),
        entry.assign1,
        entry.assign2,
        mode < std::size(convertSearchMode) ? convertSearchMode[mode] : static_cast<unsigned char>(0),
        0xFF,
        0x00,
        0xFF,
        0x0F,
        0xFF,
        0x07,
        0xFF,
        0xFF,
        0xFF,
        0xFF,
        0x00,
        0x00,
        0x03,
        0x00,
        0x00,
        0x06,
        0x00,
        0x7F,
        0x00};
    // The count stops at the first FF or at 16, so a full table needs no end mark and the scan
    // never runs on into the note values.
    unsigned char notes = 0;
    while (notes < NoteSlots && h[FirstNote + notes] != 0xFF)
        ++notes;
    if (!put(target, fixed, sizeof fixed) || !put8(target, h[Octave]) || !put8(target, notes))
        return ContRes_WriteError;
    // Note and value lie in separate tables in the older header but are written here as pairs, so
    // n notes take 2n bytes.
    for (unsigned int i = 0; i < notes; ++i)
    {
        if (!put8(target, h[FirstNote + i]) || !put8(target, h[FirstNoteValue + i]))
            return ContRes_WriteError;
    }
    // This byte belongs to the settings header and must precede the size patch. The header then
    // counts 24 + 2 + 2n + 1 bytes, which is 35 for four notes.
    if (!put8(target, 0))
        return ContRes_WriteError;
    result = writeChunkSize(target, headerSizePosition);
    if (result != ContRes_Success)
        return result;

    char prefix[8];
    // The track number is below 4 here, so the prefix is four characters and a NUL, for example
    // "A02:" for track 2, and fits the buffer.
    std::snprintf(prefix, sizeof prefix, "A%02u:", track);
    arpeggio.tracks[track].name = prefix + arpeggio.name;
    unsigned int lastTick = 0;
    // The name has to come before convertEseq: that call counts its first delta from tick 0, where
    // the name event also stands, and it closes the track with the end-of-track event.
    result = writePhraseName(target, arpeggio.tracks[track].name, 0, lastTick);
    if (result == ContRes_Success)
        result = convertEseq(source, target);
    if (result != ContRes_Success)
        return result;
    return writeChunkSize(target, sizePosition);
}

// Works in two passes over the source. The first reads the header and hops over the tracks to
// learn their sizes and starts; the second writes the chunks. All layout checks sit between them,
// so a refused arpeggio leaves the target untouched.
unsigned int SequenceConverter::convertArpeggioForBrindle(Data& source, Data& target)
{
    Info info;
    unsigned int headerSize = 0;
    if (!get32(source, headerSize))
        return ContRes_ReadError;
    if (headerSize != ArpeggioHeaderSize)
        return ContRes_BadFileFormat;
    if (!get(source, info.header, ArpeggioHeaderSize))
        return ContRes_ReadError;
    const unsigned int tracksStart = source.payloadOffset();

    // Each slot is a 32-bit size followed by that many bytes. An empty slot is only its size of 0,
    // so the next size follows at once. The recorded start lies behind the size field, where the
    // event stream begins.
    unsigned int trackStart[ArpeggioTrackSum] = {};
    for (unsigned int t = 0; t < ArpeggioTrackSum; ++t)
    {
        Info::Track& track = info.tracks[t];
        if (!get32(source, track.size))
            return ContRes_ReadError;
        trackStart[t] = source.payloadOffset();
        if (track.size == 0)
            continue;
        ++info.trackCount;
        if (source.seek(static_cast<long>(track.size), 1) != 0)
            return ContRes_SeekError;
    }
    if (info.trackCount == 0)
        return ContRes_BadFileFormat;

    const unsigned char* h = info.header;
    info.name = convertName(h + NameStart, NameSize);

    // A meter without a denominator this model knows has no measure length: refuse it before anything is
    // written.
    const unsigned char power = denominatorPower(h[Meter] & 7);
    if (power == 0)
        return ContRes_BadFileFormat;
    // Bits 3 to 6 hold the numerator minus 1, giving 1 to 16. The byte 0x1C therefore reads as
    // numerator 4 and denominator code 4, which is 4/4.
    const unsigned char numerator = static_cast<unsigned char>(((h[Meter] >> 3) & 15) + 1);
    info.meter[0] = numerator;
    info.meter[1] = power;
    info.meter[2] = static_cast<unsigned char>(96 >> power);
    info.meter[3] = 8;
    // The stored measure count is one less than the real one, and 1920 ticks make a whole note. A
    // count of 1 in 4/4 gives 2 * 4 * 480 = 3840 ticks. The largest result, 256 * 16 * 480, is far
    // from overflowing.
    info.length = (h[Measures] + 1u) * numerator * (1920u >> power);

    // The assignments must be set before the track chunks are written, since writeATrkChunk copies
    // them into its settings header.
    for (unsigned int t = 0; t < ArpeggioTrackSum; ++t)
    {
        const bool assigned = h[TrackAssignment] == 1;
        info.tracks[t].assign1 = static_cast<unsigned char>(assigned ? t + 1 : 1);
        info.tracks[t].assign2 = static_cast<unsigned char>(assigned ? t + 1 : 128);
    }
    // With the first three slots filled and the assignment byte at 1, the pairs become 1/1, 2/2
    // and 3/128.
    info.tracks[info.trackCount - 1].assign2 = 128;

    if (!source.seekPayload(tracksStart))
        return ContRes_SeekError;
    unsigned int result = writePHhdChunk(target, info.name, info.trackCount);
    if (result != ContRes_Success)
        return result;
    for (unsigned int t = 0; t < ArpeggioTrackSum; ++t)
    {
        // Each track is read from its own start, whatever its stream left unread before its end.
        if (!source.seekPayload(trackStart[t]))
            return ContRes_SeekError;
        if (info.tracks[t].size == 0)
            continue;
        result = writeATrkChunk(source, target, info, t);
        if (result != ContRes_Success)
            return result;
        if (!source.seekPayload(trackStart[t] + info.tracks[t].size))
            return ContRes_SeekError;
    }

    // The arrangement chunks come after the track chunks because the track names used below are
    // set only by writeATrkChunk. Empty slots get neither a track chunk nor a phrase chunk.
    result = writeARPaChunk(target, info);
    if (result == ContRes_Success)
        result = writeTRKaChunk(target, TrackKindArpeggio, 0);
    for (unsigned int t = 0; t < ArpeggioTrackSum && result == ContRes_Success; ++t)
    {
        if (info.tracks[t].size != 0)
            result = writePHRaChunk(target, info.tracks[t].name, 0);
    }
    return result;
}

} // namespace ContSrv
