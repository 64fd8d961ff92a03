// An older-family pattern (up to 256 phrases laid on 16 tracks by 16 sections) into this model's pattern
// content: the sections follow one another in one arrangement, one measure apart.
#include <cstdio>
#include <memory>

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

namespace pattern_convert
{

using Info = SequenceConverter::_pattern_info_t;

// Payload positions of the older pattern.
constexpr unsigned int BlockCountPosition = 0x80;
constexpr unsigned int PhrasesPosition = 0x280;
constexpr unsigned int BlockSize = 128;
constexpr unsigned int PhraseNameSize = 8;
constexpr unsigned int PhraseEventsOffset = 26;
// From the end of the phrases.
constexpr unsigned int TempoOffset = 0x30;
constexpr unsigned int SectionsOffset = 0x258;
constexpr unsigned int SectionRecordSize = 66;
constexpr unsigned char PhraseMode = 0xF8;

// Phrase i's block, counted from the start of the phrases.
unsigned long long blockStart(const Info& info, unsigned int phrase)
{
    // Blocks lie back to back and phrases differ in size, so a position is found by summing the
    // counts before it; an empty phrase takes no room. With counts 2, 0, 3, phrase 2 starts at
    // 0x280 + 2 * 128 = 0x380. Passing PhraseSum gives the end of the last phrase.
    unsigned long long blocks = 0;
    for (unsigned int i = 0; i < phrase; ++i)
        blocks += info.blockCount[i];
    return PhrasesPosition + blocks * BlockSize;
}

std::string numbered(const char* format, unsigned int number)
{
    // Both formats in use fit: "007:" and "C15:" are four characters plus the terminator. A longer
    // text would be cut by snprintf, not overrun the buffer.
    char text[8];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

// Reads the whole pattern record and lays the sections out; writes nothing.
unsigned int readPattern(Data& source, Info& info)
{
    // Info has to arrive fresh, because phraseCount is counted up and sections are appended to
    // what is already there. After an error it may be half filled.
    unsigned int result = readSequenceName(source, info.name);
    if (result != ContRes_Success)
        return result;

    // The counts are needed before anything else, as each later position is derived from them
    // through blockStart.
    if ((result = seekTo(source, BlockCountPosition)) != ContRes_Success)
        return result;
    if (source.read(info.blockCount, SequenceConverter::PhraseSum) != SequenceConverter::PhraseSum)
        return ContRes_ReadError;
    for (unsigned int i = 0; i < SequenceConverter::PhraseSum; ++i)
    {
        if (info.blockCount[i] == 0)
            continue;
        ++info.phraseCount;
        unsigned char phraseName[PhraseNameSize];
        if ((result = seekTo(source, blockStart(info, i))) != ContRes_Success)
            return result;
        if (!get(source, phraseName, PhraseNameSize))
            return ContRes_ReadError;
        // The number keeps phrases of equal name apart: phrase 7 named "Bass" becomes "007:Bass".
        // The phrase's track and its placements in the arrangement both carry this string.
        info.phraseName[i] =
            numbered("%03u:", i) + SequenceConverter::convertName(phraseName, PhraseNameSize);
    }

    // Tempo and section records follow the phrases, so their positions move with the total block
    // count.
    const unsigned long long end = blockStart(info, SequenceConverter::PhraseSum);
    if ((result = seekTo(source, end + TempoOffset)) != ContRes_Success)
        return result;
    if (!get16(source, info.tempo))
        return ContRes_ReadError;
    for (unsigned int k = 0; k < SequenceConverter::SectionSum; ++k)
    {
        Info::SectionRecord& record = info.record[k];
        // Each record is sought anew because only its first 34 of 66 bytes are read: meter,
        // length, 16 modes and 16 phrase numbers.
        if ((result = seekTo(source, end + SectionsOffset + SectionRecordSize * k)) != ContRes_Success)
            return result;
        if (!get8(source, record.meter) || !get8(source, record.length) || !get(source, record.mode, 16) ||
            !get(source, record.phrase, 16))
            return ContRes_ReadError;
    }

    unsigned int tick = 0;
    for (unsigned int k = 0; k < SequenceConverter::SectionSum; ++k)
    {
        const unsigned int measure = SequenceConverter::getOneMeasure(info.record[k].meter);
        // A measure of 0 marks a denominator code getOneMeasure doesn't know; without a measure
        // length the section can't be placed.
        if (measure == 0)
            return ContRes_BadFileFormat;
        Info::Section section;
        section.start = tick;
        // The stored length is one less than the number of measures. In 4/4 a length of 7 gives 8
        // * 1920 = 15360 ticks, and the next section starts at 17280, after one empty measure.
        section.end = tick + (info.record[k].length + 1u) * measure;
        section.name = numbered("C%02u:", k) + info.name;
        tick = section.end + measure;
        info.sections.push_back(std::move(section));
    }
    return ContRes_Success;
}

} // namespace pattern_convert
using pattern_convert::blockStart;
using pattern_convert::Info;
using pattern_convert::PhraseEventsOffset;
using pattern_convert::PhraseMode;
using pattern_convert::readPattern;

unsigned int SequenceConverter::writeCTrkChunk(Data& target, unsigned int section,
                                               const _pattern_info_t& pattern)
{
    // Both bounds matter: sections is a vector that readPattern fills, while record is indexed by
    // the same number.
    if (section >= pattern.sections.size() || section >= SectionSum)
        return ContRes_BadFileFormat;
    return writeChunk(target, "CTrk",
                      [&]
                      {
                          unsigned int lastTick = 0;
                          unsigned int result =
                              writePhraseName(target, pattern.sections[section].name, 0, lastTick);
                          if (result == ContRes_Success)
                              result = writeMeterData(target, pattern.record[section].meter, 0, lastTick);
                          // Tempo belongs to the whole pattern, so just the first section's track
                          // carries it.
                          if (result == ContRes_Success && section == 0)
                              result = writeTempoData(target, pattern.tempo, 0, lastTick);
                          if (result == ContRes_Success)
                              result = writeEotData(target, 0, lastTick);
                          return result;
                      });
}

unsigned int SequenceConverter::convertPatternForBrindle(Data& source, Data& target)
{
    // The parentheses value-initialise Info, and the heap keeps its 256 names and records off the
    // stack.
    auto info = std::make_unique<Info>();
    unsigned int result = readPattern(source, *info);
    if (result != ContRes_Success)
        return result;

    // The track count must equal the CTrk and NTrk chunks written below: 40 filled phrases and 16
    // sections give 56. Both this count and the NTrk loop skip phrases with a block count of 0.
    result = writePHhdChunk(target, info->name, static_cast<unsigned short>(info->phraseCount + SectionSum));
    for (unsigned int k = 0; k < SectionSum && result == ContRes_Success; ++k)
        result = writeCTrkChunk(target, k, *info);
    for (unsigned int i = 0; i < PhraseSum && result == ContRes_Success; ++i)
    {
        if (info->blockCount[i] == 0)
            continue;
        // writeNTrkChunk reads events from the source's current position, so the seek past the
        // phrase's 26-byte head must come first.
        result = seekTo(source, blockStart(*info, i) + PhraseEventsOffset);
        if (result == ContRes_Success)
            result = writeNTrkChunk(source, target, info->phraseName[i]);
    }
    if (result == ContRes_Success)
        result = writePTNaChunk(target, *info);
    // Placements belong to the TRKa chunk they follow: first the conductor with one entry per
    // section, then the 16 note tracks.
    if (result == ContRes_Success)
        result = writeTRKaChunk(target, TrackKindConductor, 0);
    for (unsigned int k = 0; k < SectionSum && result == ContRes_Success; ++k)
        result = writePHRaChunk(target, info->sections[k].name, info->sections[k].start);
    for (unsigned int n = 0; n < 16 && result == ContRes_Success; ++n)
    {
        result = writeTRKaChunk(target, TrackKindNote, static_cast<unsigned char>(n));
        for (unsigned int k = 0; k < SectionSum && result == ContRes_Success; ++k)
        {
            const Info::SectionRecord& record = info->record[k];
            // A slot is placed when its mode is PhraseMode and its phrase has blocks, so no
            // placement names a phrase without an NTrk chunk. Phrase numbers are single bytes and
            // stay within the 256 counts.
            if (record.mode[n] == PhraseMode && info->blockCount[record.phrase[n]] != 0)
                result = writePHRaChunk(target, info->phraseName[record.phrase[n]], info->sections[k].start);
        }
    }
    return result;
}

} // namespace ContSrv
