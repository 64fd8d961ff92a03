#pragma once
// Sequence content of the older family (user arpeggios, patterns and songs of Brindle and its single model
// Wendle) into this model's sequence content data.
//
// This model keeps patterns, songs and arpeggios as tagged chunks: a four-character id, a big-endian 32-bit
// size counting the bytes after it, and a body. Header chunks ("PHhd", "PTNa", "SNGa", "ARPa", "TRKa",
// "PHRa") describe the piece and its arrangement; track chunks ("CTrk", "NTrk", "ATrk") hold event tracks
// encoded like a Standard MIDI File track: a variable-length delta before each event, channel-message
// statuses and FF meta events. Times are ticks at 480 per quarter note. The older family stores the same
// material as a compact event stream of its own, which convertEseq turns into an event track.
//
// Every writer appends to the target at its current position, writing the chunk id and a size of 0 first and
// patching the size at the end. Positions are payload positions (the record's 32-byte header not counted).
// Every operation answers a content-service result: ContRes_Success; ContRes_ReadError for a source that runs
// out; ContRes_SeekError for a position the source does not hold; ContRes_WriteError for a write that came
// short; ContRes_BadFileFormat for a structure that cannot be converted; convertEseq answers
// ContRes_DoNothing for a stream that stops at an unknown FF block. A conversion stops at the first failure;
// the chunks it wrote so far stay in the target. Conversions that can refuse their source for its layout (a
// meter that has no measure length, a user arpeggio without tracks) do so before they write anything.
//
// All reads go through the source record's bounded reads, so no source, however damaged, is read past its
// end. No state of its own: any thread, one record pair per call.
#include <string>
#include <vector>

#include "appcs/krvappcs_export.h"

namespace ContSrv
{

class Data;

class KRVAPPCS_EXPORT SequenceConverter
{
public:
    // Track kinds of a "TRKa" chunk.
    static constexpr unsigned char TrackKindConductor = 0;
    static constexpr unsigned char TrackKindNote = 1;
    static constexpr unsigned char TrackKindArpeggio = 3;

    static constexpr unsigned int ArpeggioHeaderSize = 53;
    static constexpr unsigned int ArpeggioTrackSum = 4;
    static constexpr unsigned int PhraseSum = 256;
    static constexpr unsigned int SectionSum = 16;
    static constexpr unsigned int SongTrackSum = 16;

    // What the user-arpeggio conversion gathers for the chunk writers.
    struct _arpeggio_info_t
    {
        struct Track
        {
            unsigned int size = 0;
            std::string name; // set by writeATrkChunk
            unsigned char assign1 = 0;
            unsigned char assign2 = 0;
        };
        unsigned char header[ArpeggioHeaderSize] = {};
        unsigned short trackCount = 0;
        // Numerator, denominator as a power of two, MIDI clocks per metronome click, 32nd notes per quarter.
        unsigned char meter[4] = {};
        unsigned int length = 0; // ticks
        std::string name;
        Track tracks[ArpeggioTrackSum];
    };

    struct _pattern_info_t
    {
        struct SectionRecord
        {
            unsigned char meter = 0;
            unsigned char length = 0; // measures - 1
            unsigned char mode[16] = {};
            unsigned char phrase[16] = {};
        };
        struct Section
        {
            unsigned int start = 0;
            unsigned int end = 0;
            std::string name;
        };
        std::string name;
        unsigned short blockCount[PhraseSum] = {};
        std::string phraseName[PhraseSum];
        unsigned short phraseCount = 0;
        unsigned short tempo = 0;
        SectionRecord record[SectionSum];
        std::vector<Section> sections;
    };

    struct _song_info_t
    {
        std::string name;
        unsigned short blockCount[SongTrackSum] = {};
        unsigned short tempoBlockCount = 0;
        unsigned short meterBlockCount = 0;
        unsigned short tempo = 0;
        unsigned short second = 0; // read, not used
        std::string trackName[SongTrackSum];
        std::string conductorName;
    };

    // A point of the song's conductor track: a tempo of 0 or a meter byte of 0 changes nothing there.
    struct _tempo_meter_t
    {
        unsigned int tick = 0;
        unsigned short tempo = 0;
        unsigned char meter = 0;
    };

    // Entry points, one per older content type: user arpeggio (6), pattern (7), song (8). The arpeggio is
    // read from the source's current position, patterns and songs from their fixed positions.
    [[nodiscard]] static unsigned int convertArpeggioForBrindle(Data& source, Data& target);
    [[nodiscard]] static unsigned int convertPatternForBrindle(Data& source, Data& target);
    [[nodiscard]] static unsigned int convertSongForBrindle(Data& source, Data& target);

    // An older event stream from the source's current position up to its end status, as events of the track
    // being written (the delta of the first one counts from tick 0), closed by the end-of-track event. The
    // stream's length in ticks goes to *endTick when given.
    [[nodiscard]] static unsigned int convertEseq(Data& source, Data& target,
                                                  unsigned int* endTick = nullptr);

    // Chunks.
    [[nodiscard]] static unsigned int writeChunkSize(Data& target, unsigned int sizePosition);
    [[nodiscard]] static unsigned int writePHhdChunk(Data& target, const std::string& name,
                                                     unsigned short trackCount);
    [[nodiscard]] static unsigned int writeTRKaChunk(Data& target, unsigned char kind, unsigned char track);
    [[nodiscard]] static unsigned int writePHRaChunk(Data& target, const std::string& name,
                                                     unsigned int startTick);
    [[nodiscard]] static unsigned int writePTNaChunk(Data& target, const _pattern_info_t& pattern);
    [[nodiscard]] static unsigned int writeSNGaChunk(Data& target, const _song_info_t& song);
    [[nodiscard]] static unsigned int writeARPaChunk(Data& target, const _arpeggio_info_t& arpeggio);
    // The source stands at the track's event stream; the track's name is set in the record.
    [[nodiscard]] static unsigned int writeATrkChunk(Data& source, Data& target, _arpeggio_info_t& arpeggio,
                                                     unsigned int track);
    [[nodiscard]] static unsigned int writeNTrkChunk(Data& source, Data& target, const std::string& name,
                                                     unsigned int* endTick = nullptr);
    // The conductor track of pattern section `section`.
    [[nodiscard]] static unsigned int writeCTrkChunk(Data& target, unsigned int section,
                                                     const _pattern_info_t& pattern);
    // The song's conductor track: its tempo, then its tempo and meter tracks from the source.
    [[nodiscard]] static unsigned int writeCTrkChunk(Data& source, Data& target, const _song_info_t& song);
    // Merge the song's tempo or meter track, read from the source's current position, into the points
    // (kept in tick order, one per tick).
    [[nodiscard]] static unsigned int readTempoTrack(Data& source, std::vector<_tempo_meter_t>& points);
    [[nodiscard]] static unsigned int readMeterTrack(Data& source, std::vector<_tempo_meter_t>& points);

    // Events at `tick` of the track being written; `lastTick` is the tick of the track's last event and is
    // moved on.
    [[nodiscard]] static unsigned int writePhraseName(Data& target, const std::string& name,
                                                      unsigned int tick, unsigned int& lastTick);
    [[nodiscard]] static unsigned int writeMeterData(Data& target, unsigned char meter, unsigned int tick,
                                                     unsigned int& lastTick);
    // 0 counts as 120.
    [[nodiscard]] static unsigned int writeTempoData(Data& target, unsigned int tempo, unsigned int tick,
                                                     unsigned int& lastTick);
    [[nodiscard]] static unsigned int writeEotData(Data& target, unsigned int tick, unsigned int& lastTick);

    // The length in ticks of a measure of the older meter byte; 0 for a denominator code other than 4, 2
    // or 1.
    static unsigned int getOneMeasure(unsigned char meter);
    // The older name rule: trailing blanks and NULs dropped, "/" and ":" as "_", nothing after a NUL.
    static std::string convertName(const unsigned char* bytes, unsigned int size);
};

} // namespace ContSrv
