/*
 * Translates between voice numbers, which encode a bank or a song, pattern or multi template in
 * their bits, and positions in the voice table. One group of functions turns a selector into an
 * inclusive first/last range, another finds the table section a number belongs to, and a third
 * builds a number from a table index or from a content and part. All numbers for one content lie
 * in a block of 0x100, with sample voices from offset 0 and mixing voices from offset 0x80. The
 * selector constants, the masks and the capacities must stay in step with that layout.
 */
#include "contsrv/VoiceNumber.h"

#include <sys/stat.h>

#include <cstdio>

namespace ContSrv::VoiceNumber
{

namespace voice_number
{
// These values sit at the top of the 32-bit range so that they can travel in the same parameter as
// an ordinary bank, content or voice number without colliding with one.
constexpr std::uint32_t All = 0xFFFFFFFEu;
constexpr std::uint32_t Bank1 = 0xFFFFFFFCu;
constexpr std::uint32_t Bank2 = 0xFFFFFFFBu;
constexpr std::uint32_t Bank3 = 0xFFFFFFFAu;
constexpr std::uint32_t Bank4 = 0xFFFFFFF9u;
constexpr std::uint32_t BankDrum = 0xFFFFFFF8u;
constexpr std::uint32_t NoNumber = 0xFFFFFFFFu;

// Gives the block of content n, both ends included: base 0x3F8000 with n = 2 gives 0x3F8200 to
// 0x3F82FF. n is not checked, so the caller must keep it in range; song 64 would already land on
// 0x3FC000, the first pattern block.
void perContent(std::uint32_t base, std::uint32_t n, std::uint32_t& first, std::uint32_t& last)
{
    first = base + n * 0x100;
    last = base + 0xFF + n * 0x100;
}
} // namespace voice_number
using voice_number::All;
using voice_number::Bank1;
using voice_number::Bank2;
using voice_number::Bank3;
using voice_number::Bank4;
using voice_number::BankDrum;
using voice_number::perContent;

// For user voices n is a bank selector or a plain voice number, which becomes a range of one. For
// the other types with a case of their own it is All or a content index, except that the sequence
// type ignores it.
void contentNumberLimit(_VoiceType type, std::uint32_t n, std::uint32_t& first, std::uint32_t& last)
{
    switch (type)
    {
    case VoiceType_User:
        switch (n)
        {
        case All:
            // This span is not dense: it also takes in the gaps between banks, such as 0x3F0880 to
            // 0x3F08FF, which belong to no bank.
            first = 0x3F0800;
            last = 0x3F281F;
            return;
        case Bank1:
            first = 0x3F0800;
            last = 0x3F087F;
            return;
        case Bank2:
            first = 0x3F0900;
            last = 0x3F097F;
            return;
        case Bank3:
            first = 0x3F0A00;
            last = 0x3F0A7F;
            return;
        case Bank4:
            first = 0x3F0B00;
            last = 0x3F0B7F;
            return;
        case BankDrum:
            first = 0x3F2800;
            last = 0x3F281F;
            return;
        default:
            first = n;
            last = n;
            return;
        }
    case VoiceType_Song:
        if (n == All)
        {
            first = 0x3F8000;
            last = 0x3FBFFF;
            return;
        }
        perContent(0x3F8000, n, first, last);
        return;
    case VoiceType_Pattern:
        if (n == All)
        {
            first = 0x3FC000;
            last = 0x3FFFFF;
            return;
        }
        perContent(0x3FC000, n, first, last);
        return;
    case VoiceType_Sequence:
        first = 0x3F8000;
        last = 0x3FFFFF;
        return;
    case VoiceType_MultiTemplate:
        if (n == All)
        {
            // Multi templates use the same base as songs, but their All range runs on through the
            // pattern numbers as well.
            first = 0x3F8000;
            last = 0x3FFFFF;
            return;
        }
        perContent(0x3F8000, n, first, last);
        return;
    case VoiceType_PresetSong:
        if (n == All)
        {
            first = 0x408000;
            last = 0x40FFFF;
            return;
        }
        perContent(0x408000, n, first, last);
        return;
    case VoiceType_PresetMulti:
        if (n == All)
        {
            first = 0x428000;
            last = 0x44FFFF;
            return;
        }
        perContent(0x428000, n, first, last);
        return;
    case VoiceType_InitialMulti:
        if (n == All)
        {
            first = 0x418000;
            last = 0x41FFFF;
            return;
        }
        perContent(0x418000, n, first, last);
        return;
    }
    // Reached by the types that have no case above.
    if (n == All)
    {
        first = 0x3F0800;
        last = 0x3FFFFF;
    }
    else
    {
        first = n;
        last = n;
    }
}

// Performances are numbered straight through, 128 to a bank without gaps, unlike user voices,
// whose banks start 0x100 apart.
void performanceNumberLimit(std::uint32_t n, std::uint32_t& first, std::uint32_t& last)
{
    switch (n)
    {
    case Bank1:
        first = 0;
        last = 127;
        return;
    case Bank2:
        first = 128;
        last = 255;
        return;
    case Bank3:
        first = 256;
        last = 383;
        return;
    case Bank4:
        first = 384;
        last = 511;
        return;
    case All:
        first = 0;
        last = 511;
        return;
    default:
        first = n;
        last = n;
        return;
    }
}

namespace voice_number
{
// Names the section of the voice table a number falls in; Any means that no single section
// applies.
enum class VoiceKind
{
    Bank,
    Drum,
    Mixing,
    Sample,
    Any
};

VoiceKind kindOf(std::uint32_t number)
{
    // Clearing the low seven bits tests all 128 voices of a bank at once: 0x3F0905 becomes
    // 0x3F0900 and matches, while 0x3F0985 becomes 0x3F0980 and does not. The drum test below
    // clears five bits because that bank has only 32 voices.
    const std::uint32_t bank = number & ~0x7Fu;
    if (bank == 0x3F0800 || bank == 0x3F0900 || bank == 0x3F0A00 || bank == 0x3F0B00)
        return VoiceKind::Bank;
    if ((number & ~0x1Fu) == 0x3F2800)
        return VoiceKind::Drum;
    if (number >= SequencerFirst && number <= SequencerLast)
        return isMixingVoice(number) ? VoiceKind::Mixing : VoiceKind::Sample;
    return VoiceKind::Any;
}
} // namespace voice_number
using voice_number::All;
using voice_number::kindOf;
using voice_number::NoNumber;
using voice_number::perContent;
using voice_number::VoiceKind;

// The table holds normal, drum, mixing and sample voices in that order, so a section starts at the
// sum of those before it. With 512 normal, 32 drum and 256 mixing voices, drums start at 512,
// mixing voices at 544 and sample voices at 800.
std::uint16_t userVoiceIdMin(const _ContentsSizeTable& s, std::uint32_t number)
{
    switch (kindOf(number))
    {
    case VoiceKind::Drum:
        return s.normalVoiceSum;
    case VoiceKind::Mixing:
        return static_cast<std::uint16_t>(s.normalVoiceSum + s.drumVoiceSum);
    case VoiceKind::Sample:
        return static_cast<std::uint16_t>(s.normalVoiceSum + s.drumVoiceSum + s.mixingVoiceSum);
    default:
        return 0;
    }
}

// Inclusive counterpart of userVoiceIdMin. Sample voices are the last section, so they share the
// end of the table with numbers of no particular kind.
std::uint16_t userVoiceIdMax(const _ContentsSizeTable& s, std::uint32_t number)
{
    switch (kindOf(number))
    {
    case VoiceKind::Bank:
        return static_cast<std::uint16_t>(s.normalVoiceSum - 1);
    case VoiceKind::Drum:
        return static_cast<std::uint16_t>(s.normalVoiceSum + s.drumVoiceSum - 1);
    case VoiceKind::Mixing:
        return static_cast<std::uint16_t>(s.normalVoiceSum + s.drumVoiceSum + s.mixingVoiceSum - 1);
    default:
        return static_cast<std::uint16_t>(s.voiceTableSize() - 1);
    }
}

// Index 130 is voice 2 of the second bank and gives 0x3F0902; with 512 normal voices, index 515
// gives drum 0x3F2803. Later indexes yield NoNumber, because mixing and sample numbers also need a
// content.
std::uint32_t initialVoiceNumber(const _ContentsSizeTable& s, std::uint32_t index)
{
    if (index < s.normalVoiceSum)
        return 0x3F0800 + (index / 128) * 256 + (index % 128);
    if (index < static_cast<std::uint32_t>(s.normalVoiceSum) + s.drumVoiceSum)
        return 0x3F2800 + ((index - s.normalVoiceSum) & 0x7F);
    return NoNumber;
}

// Song 3 with index 5 gives 0x3F8305. The index wraps at 128 so that it cannot run into the mixing
// half of the block; a content beyond its table's count gives NoNumber.
std::uint32_t sampleVoiceNumber(const _ContentsSizeTable& s, _ContType type, std::uint32_t content,
                                std::uint32_t index)
{
    if (type == ContType_Song && content < s.userSongSum)
        return 0x3F8000 + content * 0x100 + (index & 0x7F);
    if (type == ContType_Pattern && content < s.userPatternSum)
        return 0x3FC000 + content * 0x100 + (index & 0x7F);
    return NoNumber;
}

// Pattern 2 with part 4 gives 0x3FC284; the part wraps at 16. Songs and multi templates produce
// numbers from the same base, so the number alone does not tell the two apart.
std::uint32_t mixingVoiceNumber(const _ContentsSizeTable& s, _ContType type, std::uint32_t content,
                                std::uint32_t part)
{
    if (type == ContType_Pattern && content < s.userPatternSum)
        return 0x3FC080 + content * 0x100 + (part & 0xF);
    if ((type == ContType_Song && content < s.userSongSum) ||
        (type == ContType_MultiTemplate && content < s.userMultiTemplateSum))
        return 0x3F8080 + content * 0x100 + (part & 0xF);
    return NoNumber;
}

std::uint32_t sampleVoiceCapacity(const _ContentsSizeTable& s, _ContType type)
{
    // 128 matches the 0x7F mask in sampleVoiceNumber; change both together.
    return (type == ContType_Pattern || type == ContType_Song) ? 128u : s.sampleVoiceSum;
}

std::uint32_t mixingVoiceCapacity(const _ContentsSizeTable& s, _ContType type)
{
    return (type == ContType_MultiTemplate || type == ContType_Pattern || type == ContType_Song)
               ? 16u
               : s.mixingVoiceSum;
}

// Answers false for types without sequencer voices and then leaves first and last untouched, so
// callers must test the result before using them.
bool sequencerRange(_ContType type, std::uint32_t content, std::uint32_t& first, std::uint32_t& last)
{
    switch (type)
    {
    case ContType_Void:
        first = 0x3F8000;
        last = 0x3FFFFF;
        return true;
    case ContType_MultiTemplate:
        if (content == All)
        {
            first = 0x3F8000;
            last = 0x3FFFFF;
            return true;
        }
        perContent(0x3F8000, content, first, last);
        return true;
    case ContType_Song:
        if (content == All)
        {
            first = 0x3F8000;
            last = 0x3FBFFF;
            return true;
        }
        perContent(0x3F8000, content, first, last);
        return true;
    case ContType_Pattern:
        if (content == All)
        {
            first = 0x3FC000;
            last = 0x3FFFFF;
            return true;
        }
        perContent(0x3FC000, content, first, last);
        return true;
    default:
        return false;
    }
}

std::uint32_t alignmentFileSize(const struct stat& st, bool useBlockCount)
{
    // The block count measures the space allocated on disk in 512-byte units, which can differ
    // from the file's length.
    if (useBlockCount)
        return static_cast<std::uint32_t>(st.st_blocks) * 512u;
    const auto size = static_cast<std::uint32_t>(st.st_size);
    // Rounds up to a multiple of 512: 1000 becomes 1024, while 512 and 0 stay as they are.
    return (size + 511u) & ~511u;
}

std::uint32_t contentsCapacity(_ContType type)
{
    switch (type)
    {
    case ContType_MultiTemplate:
    case ContType_Master:
    case ContType_Performance:
    case ContType_Voice:
    case ContType_Waveform:
    case ContType_Remote:
        return 4096;
    case ContType_Arpeggio:
    case ContType_Pattern:
    case ContType_Song:
        return 1024;
    default:
        return 0;
    }
}

std::string sampleVoiceName(std::uint32_t waveformNumber)
{
    char buffer[32];
    // Four digits is a minimum, so 7 prints as 0007; even a ten-digit number needs only 24 bytes
    // with its NUL.
    std::snprintf(buffer, sizeof buffer, "272:Waveform %04u", waveformNumber);
    return buffer;
}

} // namespace ContSrv::VoiceNumber
