#pragma once
// Arithmetic of the 24-bit voice-number space and of content sizes.
//
// The user voice table is split by the size table into normal, drum, mixing and sample
// slots; songs, patterns and multi templates own mixing and sample voices whose numbers
// encode the owner. The current song, pattern or multi sees its voices under virtual
// numbers (0x3F3C00.. mixing, 0x3F3200.. sample) that an offset pair maps onto the stored
// ones. These are pure functions; the content interface applies them to its model.

#include <cstdint>
#include <string>

#include "contsrv/ContentTypes.h"
#include "contsrv/contsrv_export.h"

struct stat;

namespace ContSrv::VoiceNumber
{

inline constexpr std::uint32_t SequencerFirst = 0x3F8000;
inline constexpr std::uint32_t SequencerLast = 0x3FFFFF;
inline constexpr std::uint32_t CurrentSampleFirst = 0x3F3200;
inline constexpr std::uint32_t CurrentSampleLast = 0x3F327F;
inline constexpr std::uint32_t CurrentMixingFirst = 0x3F3C00;
inline constexpr std::uint32_t CurrentMixingLast = 0x3F3C0F;
inline constexpr std::uint32_t UserFirst = 0x3F0800;
inline constexpr std::uint32_t DrumFirst = 0x3F2800;

// A number of a song, pattern or template voice (0x3F8000..0x3FFFFF).
constexpr bool isSequencerVoice(std::uint32_t number)
{
    return (number & 0xFFFF8000u) == SequencerFirst;
}
// Among those, bit 7 marks a mixing voice; the others are sample voices.
constexpr bool isMixingVoice(std::uint32_t number)
{
    return (number & 0x80u) != 0;
}
// A voice of the four normal user banks (0x3F0800.., 0x3F0900.., 0x3F0A00.., 0x3F0B00.., 128 each) or of the
// drum user bank (0x3F2800.., 32).
constexpr bool isBankVoice(std::uint32_t number)
{
    return (number & ~0x37Fu) == UserFirst || (number & ~0x1Fu) == DrumFirst;
}

// The "VoiceOffset" pair that naming a current content writes: element 0 for the mixing
// voices, element 1 for the sample voices.
struct Offsets
{
    std::uint32_t mixing;
    std::uint32_t sample;
};
constexpr Offsets songOffsets(std::uint32_t n)
{
    return {n * 0x100 + 0x4480, n * 0x100 + 0x4E00};
}
constexpr Offsets multiOffsets(std::uint32_t n)
{
    return songOffsets(n);
}
constexpr Offsets patternOffsets(std::uint32_t n)
{
    return {n * 0x100 + 0x8480, n * 0x100 + 0x8E00};
}
constexpr Offsets presetSongOffsets(std::uint32_t n)
{
    return {n * 0x100 + 0x14480, n * 0x100 + 0x14E00};
}
constexpr Offsets initialMultiOffsets(std::uint32_t n)
{
    return {n * 0x100 + 0x24480, n * 0x100 + 0x24E00};
}
constexpr Offsets presetMultiOffsets(std::uint32_t n)
{
    const std::uint32_t v = (((2 * n) & ~0xFFu) | (n & 0x7Fu)) * 0x100;
    return {v + 0x34480, v + 0x34E00};
}

// Stored number of a voice seen under a virtual number; other numbers come back unchanged.
constexpr std::uint32_t storedNumber(std::uint32_t number, const Offsets& offsets)
{
    if ((number & ~0x7Fu) == CurrentSampleFirst)
        return number + offsets.sample;
    if ((number & ~0xFu) == CurrentMixingFirst)
        return number + offsets.mixing;
    return number;
}

// Ranges of voice numbers by voice type and of performance numbers by bank.
CONTSRV_EXPORT void contentNumberLimit(_VoiceType type, std::uint32_t n, std::uint32_t& first,
                                       std::uint32_t& last);
CONTSRV_EXPORT void performanceNumberLimit(std::uint32_t n, std::uint32_t& first, std::uint32_t& last);

// First and last id of the voice table range that a number's kind uses.
CONTSRV_EXPORT std::uint16_t userVoiceIdMin(const _ContentsSizeTable& sizes, std::uint32_t number);
CONTSRV_EXPORT std::uint16_t userVoiceIdMax(const _ContentsSizeTable& sizes, std::uint32_t number);

// Number the server gives voice slot `index` when it builds its tables: bank voices for the
// normal slots, drum voices for the drum slots, 0xFFFFFFFF (empty) for the rest.
CONTSRV_EXPORT std::uint32_t initialVoiceNumber(const _ContentsSizeTable& sizes, std::uint32_t index);

// Numbers of the sample voice `index` and of the mixing voice of `part` of one content;
// 0xFFFFFFFF when the content lies outside its table.
CONTSRV_EXPORT std::uint32_t sampleVoiceNumber(const _ContentsSizeTable& sizes, _ContType type,
                                               std::uint32_t content, std::uint32_t index);
CONTSRV_EXPORT std::uint32_t mixingVoiceNumber(const _ContentsSizeTable& sizes, _ContType type,
                                               std::uint32_t content, std::uint32_t part);
CONTSRV_EXPORT std::uint32_t sampleVoiceCapacity(const _ContentsSizeTable& sizes, _ContType type);
CONTSRV_EXPORT std::uint32_t mixingVoiceCapacity(const _ContentsSizeTable& sizes, _ContType type);

// Range of sequencer voice numbers that belong to one content (or all contents, with
// 0xFFFFFFFE) of type 0, 1, 7 or 8; false for other types.
CONTSRV_EXPORT bool sequencerRange(_ContType type, std::uint32_t content, std::uint32_t& first,
                                   std::uint32_t& last);

// Disk space of a file under the alignment rule, in bytes: the size rounded up to 512, or
// the file system's 512-byte blocks when useBlockCount is set.
CONTSRV_EXPORT std::uint32_t alignmentFileSize(const struct stat& st, bool useBlockCount);
// Bytes to KiB, rounded up, in 32 bits.
constexpr std::uint32_t toKiB(std::uint32_t bytes)
{
    return bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
}
// Budget of a content type in KiB.
CONTSRV_EXPORT std::uint32_t contentsCapacity(_ContType type);

// Name of the sample voice made from a waveform: "272:Waveform " and the number, at least
// four digits.
CONTSRV_EXPORT std::string sampleVoiceName(std::uint32_t waveformNumber);

} // namespace ContSrv::VoiceNumber
