// An older-family song (16 tracks of older event streams, a tempo track and a meter track) into this model's
// song content: a conductor track of tempo and meter changes, one note track per present track, all at tick
// 0.
#include <algorithm>
#include <cstdio>

#include "SequenceIo.h"
#include "contsrv/Data.h"
#include "convert/SequenceConverter.h"

namespace ContSrv
{

using SequenceIo::get;
using SequenceIo::get16;
using SequenceIo::get8;
using SequenceIo::readSequenceName;
using SequenceIo::seekTo;
using SequenceIo::writeChunk;

namespace song_convert
{

using Info = SequenceConverter::_song_info_t;
using Point = SequenceConverter::_tempo_meter_t;

// Payload positions of the older song.
constexpr unsigned int ConductorCountPosition = 0x56;
// One entry per track, counted in blocks of 128 bytes. An entry of 0 marks a track as absent.
constexpr unsigned int BlockCountPosition = 0x5C;
// The note tracks lie here back to back, followed by the tempo blocks and then the meter blocks.
// Their positions are not stored and have to be computed from the block counts.
constexpr unsigned int TracksPosition = 0x80;
constexpr unsigned int BlockSize = 128;
// From the end of the tracks.
constexpr unsigned int TempoOffset = 0x30;
constexpr unsigned char InitialMeter = 0x1C; // 4/4

// Blocks in front of track number `tracks`, or of all tracks when given the full count. With
// counts 2, 0, 3 the result for track 2 is 2, so it starts at 0x80 + 2 * 128 = 384. The 64-bit
// type keeps the later multiplication by the block size from wrapping.
unsigned long long trackBlocks(const Info& info, unsigned int tracks)
{
    unsigned long long blocks = 0;
    for (unsigned int i = 0; i < tracks; ++i)
        blocks += info.blockCount[i];
    return blocks;
}

// Chooses which field of a point merge overwrites; the other one is left alone.
enum class PointKind
{
    Tempo,
    Meter,
};

// Keeps the points sorted by tick with one point per tick, so a tempo and a meter change at the
// same tick share an entry. In a new point the field not given stays 0, which the writer takes as
// no change. A second change of the same kind at one tick replaces the first.
void merge(std::vector<Point>& points, unsigned int tick, unsigned int value, PointKind kind)
{
    // Finds the first point that is not before the tick, which is either the one to update or the
    // place to insert so that the order holds.
    auto at = std::lower_bound(points.begin(), points.end(), tick,
                               [](const Point& point, unsigned int t) { return point.tick < t; });
    if (at == points.end() || at->tick != tick)
        at = points.insert(at, Point{tick, 0, 0});
    if (kind == PointKind::Tempo)
        at->tempo = static_cast<unsigned short>(value);
    else
        at->meter = static_cast<unsigned char>(value);
}

// Gathers the values whose positions are fixed first, because the initial tempo lies behind all
// the blocks and can be located only once every count is known.
unsigned int readSong(Data& source, Info& info)
{
    unsigned int result = readSequenceName(source, info.name);
    if (result != ContRes_Success)
        return result;
    if ((result = seekTo(source, ConductorCountPosition)) != ContRes_Success)
        return result;
    if (!get16(source, info.tempoBlockCount) || !get16(source, info.meterBlockCount))
        return ContRes_ReadError;
    if ((result = seekTo(source, BlockCountPosition)) != ContRes_Success)
        return result;
    if (source.read(info.blockCount, SequenceConverter::SongTrackSum) != SequenceConverter::SongTrackSum)
        return ContRes_ReadError;
    // With 10 blocks in total the tempo is read at 0x80 + 10 * 128 + 0x30 = 1456.
    const unsigned long long blocks =
        trackBlocks(info, SequenceConverter::SongTrackSum) + info.tempoBlockCount + info.meterBlockCount;
    if ((result = seekTo(source, TracksPosition + blocks * BlockSize + TempoOffset)) != ContRes_Success)
        return result;
    if (!get16(source, info.tempo) || !get16(source, info.second))
        return ContRes_ReadError;
    return ContRes_Success;
}

} // namespace song_convert
using song_convert::BlockSize;
using song_convert::Info;
using song_convert::InitialMeter;
using song_convert::merge;
using song_convert::PointKind;
using song_convert::readSong;
using song_convert::trackBlocks;
using song_convert::TracksPosition;

// Reads events until the end status 0xF2 and merges tempo changes into the points. Running out of
// data before that is a read error, and an unknown status is a format error, since the length of
// its data would not be known.
unsigned int SequenceConverter::readTempoTrack(Data& source, std::vector<_tempo_meter_t>& points)
{
    unsigned int tick = 0;
    for (;;)
    {
        unsigned char status = 0;
        if (!get8(source, status))
            return ContRes_ReadError;
        unsigned char b[2];
        if (status >= 0x80 && status < 0xA0)
        {
            // Short step: the low five bits are the ticks to advance, 0 to 31.
            tick += status & 0x1F;
        }
        else if (status >= 0xA0 && status < 0xC0)
        {
            if (!get8(source, b[0]))
                return ContRes_ReadError;
            // Long step of twelve bits, five from the status and seven from the next byte. 0xA2
            // 0x10 advances 2 * 128 + 16 = 272 ticks.
            tick += (static_cast<unsigned int>(status & 0x1F) << 7) + (b[0] & 0x7F);
        }
        else if (status == 0xF5)
        {
            if (!get(source, b, 2))
                return ContRes_ReadError;
            // Fourteen bits with the low seven first: bytes 0x30 0x09 give 9 * 128 + 48 = 1200.
            merge(points, tick, ((b[1] & 0x7Fu) << 7) | (b[0] & 0x7Fu), PointKind::Tempo);
        }
        else if (status == 0xF0)
        {
            // The data byte has to be consumed although it is not used, or it would be taken for
            // the next status.
            if (!get8(source, b[0]))
                return ContRes_ReadError;
        }
        else if (status == 0xF2)
        {
            return ContRes_Success;
        }
        else
        {
            return ContRes_BadFileFormat;
        }
    }
}

unsigned int SequenceConverter::readMeterTrack(Data& source, std::vector<_tempo_meter_t>& points)
{
    unsigned int tick = 0;
    // Length of a 4/4 measure in ticks, matching InitialMeter, and valid until the first meter
    // event.
    unsigned int measure = 1920;
    for (;;)
    {
        unsigned char status = 0;
        if (!get8(source, status))
            return ContRes_ReadError;
        unsigned char b = 0;
        if (status >= 0xC0 && status < 0xD0)
        {
            if (!get8(source, b))
                return ContRes_ReadError;
            // Steps here count measures, not ticks, in eleven bits. 0xC0 0x04 moves 4 * 1920 =
            // 7680 ticks while the initial meter holds.
            tick += ((static_cast<unsigned int>(status & 0x0F) << 7) | (b & 0x7F)) * measure;
        }
        else if (status == 0xF7)
        {
            if (!get8(source, b))
                return ContRes_ReadError;
            // A length of 0 stands for a meter that cannot be used; going on would freeze the tick
            // for all following steps.
            const unsigned int length = getOneMeasure(b);
            if (length == 0)
                return ContRes_BadFileFormat;
            merge(points, tick, b, PointKind::Meter);
            // The new length applies to later steps only. After 7680 ticks, a change to a
            // 1440-tick measure and a step of two, the position is 7680 + 2880 = 10560.
            measure = length;
        }
        else if (status == 0xF0)
        {
            if (!get8(source, b))
                return ContRes_ReadError;
        }
        else if (status == 0xF2)
        {
            return ContRes_Success;
        }
        else
        {
            return ContRes_BadFileFormat;
        }
    }
}

// Collects tempo and meter changes from their two separate tracks into one sorted list before
// writing, as the output holds them in a single track.
unsigned int SequenceConverter::writeCTrkChunk(Data& source, Data& target, const _song_info_t& song)
{
    return writeChunk(target, "CTrk",
                      [&]
                      {
                          unsigned int lastTick = 0;
                          unsigned int result = writePhraseName(target, song.conductorName, 0, lastTick);
                          if (result != ContRes_Success)
                              return result;

                          // The song's own tempo and 4/4 form the point at tick 0. Events at tick
                          // 0 in either track overwrite them through merge instead of adding a
                          // second entry.
                          std::vector<_tempo_meter_t> points{{0, song.tempo, InitialMeter}};
                          const unsigned long long tempoTrack =
                              TracksPosition + trackBlocks(song, SongTrackSum) * BlockSize;
                          if (song.tempoBlockCount != 0)
                          {
                              result = seekTo(source, tempoTrack);
                              if (result == ContRes_Success)
                                  result = readTempoTrack(source, points);
                              if (result != ContRes_Success)
                                  return result;
                          }
                          if (song.meterBlockCount != 0)
                          {
                              // The meter blocks follow the tempo blocks, so the tempo block count
                              // is needed even though that track has been read already.
                              result = seekTo(
                                  source, tempoTrack + static_cast<unsigned long long>(song.tempoBlockCount) *
                                                           BlockSize);
                              if (result == ContRes_Success)
                                  result = readMeterTrack(source, points);
                              if (result != ContRes_Success)
                                  return result;
                          }

                          // Points come in rising ticks, and lastTick runs through the writers
                          // from one event to the next. At a shared tick the meter goes out before
                          // the tempo; a failed meter write skips the tempo and ends the loop.
                          for (const _tempo_meter_t& point : points)
                          {
                              if (point.meter != 0)
                                  result = writeMeterData(target, point.meter, point.tick, lastTick);
                              if (result == ContRes_Success && point.tempo != 0)
                                  result = writeTempoData(target, point.tempo, point.tick, lastTick);
                              if (result != ContRes_Success)
                                  return result;
                          }
                          return writeEotData(target, lastTick, lastTick);
                      });
}

// Writes the header, conductor track and present note tracks, then the attribute chunks. Each step
// runs only while the result is a success, so the first error reaches the caller unchanged.
unsigned int SequenceConverter::convertSongForBrindle(Data& source, Data& target)
{
    Info info;
    unsigned int result = readSong(source, info);
    if (result != ContRes_Success)
        return result;

    // The header needs the number of tracks before any of them is written, hence this pass in
    // advance. Names use the zero-based source index, so track 5 becomes "005:" even if tracks
    // before it are absent.
    unsigned short present = 0;
    for (unsigned int i = 0; i < SongTrackSum; ++i)
    {
        if (info.blockCount[i] == 0)
            continue;
        ++present;
        char name[8];
        std::snprintf(name, sizeof name, "%03u:", i);
        info.trackName[i] = name;
    }
    info.conductorName = "C00:" + info.name;

    result = writePHhdChunk(target, info.name, static_cast<unsigned short>(1 + present));
    if (result == ContRes_Success)
        result = writeCTrkChunk(source, target, info);
    for (unsigned int i = 0; i < SongTrackSum && result == ContRes_Success; ++i)
    {
        if (info.blockCount[i] == 0)
            continue;
        // Seeks afresh for each track, so it does not matter where the previous reader stopped.
        result = seekTo(source, TracksPosition + trackBlocks(info, i) * BlockSize);
        if (result == ContRes_Success)
            result = writeNTrkChunk(source, target, info.trackName[i]);
    }
    if (result == ContRes_Success)
        result = writeSNGaChunk(target, info);
    if (result == ContRes_Success)
        result = writeTRKaChunk(target, TrackKindConductor, 0);
    if (result == ContRes_Success)
        result = writePHRaChunk(target, info.conductorName, 0);
    // Unlike the note track chunks, TRKa is written for absent tracks too, with PHRa only for
    // present ones. With tracks 0 and 5 present, the header counts 3 tracks, and 17 TRKa and 3
    // PHRa chunks are written, conductor included.
    for (unsigned int n = 0; n < SongTrackSum && result == ContRes_Success; ++n)
    {
        result = writeTRKaChunk(target, TrackKindNote, static_cast<unsigned char>(n));
        if (result == ContRes_Success && info.blockCount[n] != 0)
            result = writePHRaChunk(target, info.trackName[n], 0);
    }
    return result;
}

} // namespace ContSrv
