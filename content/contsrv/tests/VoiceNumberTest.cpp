/*
 * Checks how voice numbers are built, classified and mapped to ids and ranges, with a few checks
 * of file sizes, budgets and names beside them. Two helper tables supply the capacities for the
 * functions that need them; the others work on the number alone. A user sequencer voice number
 * starts at 0x3F8000, counts its owner in steps of 0x100 and sets bit 0x80 for a mixing voice, so
 * multi 2 has its mixing voices from 0x3F8280. Failed conversions give 0xFFFFFFFF. The tests share
 * no state, so their order does not matter.
 */
#include "contsrv/VoiceNumber.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

namespace voice_number_test
{

using namespace ContSrv;
namespace VN = ContSrv::VoiceNumber;

namespace
{

// The product's capacities: 512 normal, 32 drum, 256 mixing and 0 sample voices.
_ContentsSizeTable productSizes()
{
    // There is no initialiser here, so a capacity that a tested function comes to read must also
    // be assigned in this function.
    _ContentsSizeTable s;
    s.userMultiTemplateSum = 128;
    s.userMasterSum = 128;
    s.userPerformanceSum = 512;
    s.normalVoiceSum = 512;
    s.drumVoiceSum = 32;
    s.mixingVoiceSum = 256;
    s.sampleVoiceSum = 0;
    s.userWaveformSum = 1;
    s.userArpeggioSum = 256;
    s.userPatternSum = 0;
    s.userSongSum = 0;
    s.userRemoteSum = 30;
    return s;
}

// A table with songs and patterns and a sample part, for the sequencer checks.
_ContentsSizeTable sequencerSizes()
{
    // With 20 patterns the valid pattern numbers are 0 to 19, which the tests probe with 19 and
    // 20.
    _ContentsSizeTable s = productSizes();
    s.sampleVoiceSum = 128;
    s.userSongSum = 20;
    s.userPatternSum = 20;
    return s;
}

// Virtual mixing voice 2 of song 3 becomes 0x3F8000 + 3 * 0x100 + 0x80 + 2 = 0x3F8382. A sample
// voice leaves out the 0x80, and a bank voice such as 0x3F0800 passes through unchanged.
TEST(VoiceNumber, CurrentSongOffsetsMapVirtualNumbers)
{
    const VN::Offsets song3 = VN::songOffsets(3);
    EXPECT_EQ(VN::storedNumber(0x3F3C02, song3), 0x3F8382u);
    EXPECT_EQ(VN::storedNumber(0x3F3205, song3), 0x3F8305u);
    EXPECT_EQ(VN::storedNumber(0x3F0800, song3), 0x3F0800u);
    // A content has 16 mixing parts, 0x3F3C00 to 0x3F3C0F, so the number right after them is not
    // virtual and must come back as it went in.
    EXPECT_EQ(VN::storedNumber(0x3F3C10, song3), 0x3F3C10u);
}

struct OffsetCase
{
    // Becomes part of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* label;
    VN::Offsets offsets;
    std::uint32_t mixing0; // stored number of virtual mixing voice 0
    std::uint32_t sample0; // stored number of virtual sample voice 0
};

class CurrentContentOffsets : public ::testing::TestWithParam<OffsetCase>
{
};

// Checking voice 0 of both kinds is enough to pin the two offsets of a content, since the part
// number is merely added to them.
TEST_P(CurrentContentOffsets, VirtualVoicesLandOnTheOwnersVoices)
{
    const OffsetCase& c = GetParam();
    EXPECT_EQ(VN::storedNumber(0x3F3C00, c.offsets), c.mixing0);
    EXPECT_EQ(VN::storedNumber(0x3F3200, c.offsets), c.sample0);
}

// Songs and multis share the base 0x3F8000, while patterns start at 0x3FC000: pattern 4 has its
// samples at 0x3FC000 + 4 * 0x100 = 0x3FC400 and its mixing voices 0x80 higher.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CurrentContentOffsets,
    ::testing::Values(OffsetCase{"Song5", VN::songOffsets(5), 0x3F8580, 0x3F8500},
                      OffsetCase{"Multi2", VN::multiOffsets(2), 0x3F8280, 0x3F8200},
                      OffsetCase{"Pattern4", VN::patternOffsets(4), 0x3FC480, 0x3FC400},
                      OffsetCase{"PresetSong1", VN::presetSongOffsets(1), 0x408180, 0x408100},
                      OffsetCase{"InitialMulti3", VN::initialMultiOffsets(3), 0x418380, 0x418300},
                      // Preset multi 130 is multi 2 of bank 1: (1 * 0x100 + 2) * 0x100.
                      OffsetCase{"PresetMulti130", VN::presetMultiOffsets(130), 0x428000 + 0x10200 + 0x80,
                                 0x428000 + 0x10200}),
    [](const auto& info) { return std::string(info.param.label); });

// Part numbers wrap instead of failing: mixing part 17 of 16 becomes part 1, giving 0x3F8281, and
// sample 0x85 of 128 becomes 5. An owner beyond its table gives 0xFFFFFFFF, and so does a sample
// voice asked of a multi.
TEST(VoiceNumber, MixingAndSampleNumbersOfOneContent)
{
    const _ContentsSizeTable s = productSizes();
    EXPECT_EQ(VN::mixingVoiceNumber(s, ContType_MultiTemplate, 2, 17), 0x3F8281u);
    EXPECT_EQ(VN::mixingVoiceNumber(s, ContType_MultiTemplate, 128, 0), 0xFFFFFFFFu);
    EXPECT_EQ(VN::mixingVoiceNumber(s, ContType_Song, 0, 0), 0xFFFFFFFFu); // no songs in the product
    const _ContentsSizeTable q = sequencerSizes();
    EXPECT_EQ(VN::mixingVoiceNumber(q, ContType_Pattern, 1, 3), 0x3FC183u);
    EXPECT_EQ(VN::sampleVoiceNumber(q, ContType_Song, 2, 0x85), 0x3F8205u);
    EXPECT_EQ(VN::sampleVoiceNumber(q, ContType_Pattern, 19, 1), 0x3FD301u);
    EXPECT_EQ(VN::sampleVoiceNumber(q, ContType_Pattern, 20, 1), 0xFFFFFFFFu);
    EXPECT_EQ(VN::sampleVoiceNumber(q, ContType_MultiTemplate, 1, 1), 0xFFFFFFFFu);
}

// The value n is either a content or voice number or one of the high selector values, where
// 0xFFFFFFFE asks for the whole range of the kind.
struct LimitCase
{
    const char* label;
    _VoiceType type;
    std::uint32_t n;
    std::uint32_t first;
    std::uint32_t last;
};

class VoiceContentNumberLimit : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(VoiceContentNumberLimit, GivesTheRangeOfTheKind)
{
    const LimitCase& c = GetParam();
    // Both start with values no row expects, so an output the function leaves unwritten fails the
    // test.
    std::uint32_t first = 1, last = 2;
    VN::contentNumberLimit(c.type, c.n, first, last);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
}

// For user voices 0xFFFFFFFC selects bank 1 and 0xFFFFFFF9 bank 4, counting downwards, and
// 0xFFFFFFF8 the drum bank. A value without a meaning for the type comes back as both limits. Song
// 3 covers 0x100 numbers, its sample and mixing halves together.
INSTANTIATE_TEST_SUITE_P(
    Types, VoiceContentNumberLimit,
    ::testing::Values(LimitCase{"UserAll", VoiceType_User, 0xFFFFFFFE, 0x3F0800, 0x3F281F},
                      LimitCase{"UserBank1", VoiceType_User, 0xFFFFFFFC, 0x3F0800, 0x3F087F},
                      LimitCase{"UserBank4", VoiceType_User, 0xFFFFFFF9, 0x3F0B00, 0x3F0B7F},
                      LimitCase{"UserDrum", VoiceType_User, 0xFFFFFFF8, 0x3F2800, 0x3F281F},
                      LimitCase{"UserUnused", VoiceType_User, 0xFFFFFFFD, 0xFFFFFFFD, 0xFFFFFFFD},
                      LimitCase{"UserOne", VoiceType_User, 0x3F0805, 0x3F0805, 0x3F0805},
                      LimitCase{"SongAll", VoiceType_Song, 0xFFFFFFFE, 0x3F8000, 0x3FBFFF},
                      LimitCase{"Song3", VoiceType_Song, 3, 0x3F8300, 0x3F83FF},
                      LimitCase{"Pattern2", VoiceType_Pattern, 2, 0x3FC200, 0x3FC2FF},
                      LimitCase{"SequenceIgnoresN", VoiceType_Sequence, 7, 0x3F8000, 0x3FFFFF},
                      LimitCase{"MultiAll", VoiceType_MultiTemplate, 0xFFFFFFFE, 0x3F8000, 0x3FFFFF},
                      LimitCase{"Multi1", VoiceType_MultiTemplate, 1, 0x3F8100, 0x3F81FF},
                      LimitCase{"PresetSongAll", VoiceType_PresetSong, 0xFFFFFFFE, 0x408000, 0x40FFFF},
                      LimitCase{"PresetMulti4", VoiceType_PresetMulti, 4, 0x428400, 0x4284FF},
                      LimitCase{"InitialMultiAll", VoiceType_InitialMulti, 0xFFFFFFFE, 0x418000, 0x41FFFF},
                      LimitCase{"OtherAll", static_cast<_VoiceType>(0), 0xFFFFFFFE, 0x3F0800, 0x3FFFFF},
                      LimitCase{"OtherOne", static_cast<_VoiceType>(9), 12, 12, 12}),
    [](const auto& info) { return std::string(info.param.label); });

// The selectors count down here too: 0xFFFFFFFB is the second bank of 128, so 128 to 255. A plain
// number is a range of one.
TEST(VoiceNumber, PerformanceBanks)
{
    std::uint32_t first = 0, last = 0;
    VN::performanceNumberLimit(0xFFFFFFFB, first, last);
    EXPECT_EQ(first, 128u);
    EXPECT_EQ(last, 255u);
    VN::performanceNumberLimit(0xFFFFFFFE, first, last);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 511u);
    VN::performanceNumberLimit(77, first, last);
    EXPECT_EQ(first, 77u);
    EXPECT_EQ(last, 77u);
}

// Ids follow one another in the order normal, drum, mixing, sample: 0 to 511, 512 to 543, 544 to
// 799 and 800 to 863. A number of no known kind gets the full span, so a search over it still ends
// at the last id.
TEST(VoiceNumber, IdRangesFollowTheKindOfNumber)
{
    _ContentsSizeTable s = productSizes();
    s.sampleVoiceSum = 64; // N 512, D 32, M 256, S 64
    EXPECT_EQ(VN::userVoiceIdMin(s, 0x3F8085), 544);
    EXPECT_EQ(VN::userVoiceIdMax(s, 0x3F8085), 799);
    EXPECT_EQ(VN::userVoiceIdMin(s, 0x3F8005), 800);
    EXPECT_EQ(VN::userVoiceIdMax(s, 0x3F8005), 863);
    EXPECT_EQ(VN::userVoiceIdMin(s, 0x3F0A7F), 0);
    EXPECT_EQ(VN::userVoiceIdMax(s, 0x3F0A7F), 511);
    EXPECT_EQ(VN::userVoiceIdMin(s, 0x3F281F), 512);
    EXPECT_EQ(VN::userVoiceIdMax(s, 0x3F281F), 543);
    EXPECT_EQ(VN::userVoiceIdMin(s, 0x123456), 0);
    EXPECT_EQ(VN::userVoiceIdMax(s, 0x123456), 863);
}

// Each normal bank takes 128 indexes but 0x100 numbers, so index 511 = 3 * 128 + 127 gives
// 0x3F0B7F. From index 544 on the mixing voices begin, which have no initial number.
TEST(VoiceNumber, InitialNumbersOfTheProductsVoiceTable)
{
    const _ContentsSizeTable s = productSizes();
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 0x3F0800},   {127, 0x3F087F}, {128, 0x3F0900},   {511, 0x3F0B7F},
        {512, 0x3F2800}, {543, 0x3F281F}, {544, 0xFFFFFFFF}, {799, 0xFFFFFFFF}};
    for (const auto& [index, number] : cases)
        EXPECT_EQ(VN::initialVoiceNumber(s, index), number) << "index " << index;
}

// A multi or a song has 16 mixing voices whatever the table says; ContType_Void asks for the total
// of the table instead.
TEST(VoiceNumber, CapacitiesPerContent)
{
    const _ContentsSizeTable s = sequencerSizes();
    EXPECT_EQ(VN::mixingVoiceCapacity(s, ContType_MultiTemplate), 16u);
    EXPECT_EQ(VN::mixingVoiceCapacity(s, ContType_Song), 16u);
    EXPECT_EQ(VN::mixingVoiceCapacity(s, ContType_Void), 256u);
    EXPECT_EQ(VN::sampleVoiceCapacity(s, ContType_Pattern), 128u);
    EXPECT_EQ(VN::sampleVoiceCapacity(s, ContType_MultiTemplate), 128u); // the table's sample count
    EXPECT_EQ(VN::sampleVoiceCapacity(productSizes(), ContType_Void), 0u);
}

// ContType_Void ignores the content number and gives the whole sequencer area. A type without
// sequencer voices returns false, so callers must test the result before using the limits.
TEST(VoiceNumber, SequencerRanges)
{
    std::uint32_t first = 0, last = 0;
    EXPECT_TRUE(VN::sequencerRange(ContType_Void, 5, first, last));
    EXPECT_EQ(first, 0x3F8000u);
    EXPECT_EQ(last, 0x3FFFFFu);
    EXPECT_TRUE(VN::sequencerRange(ContType_Song, 0xFFFFFFFE, first, last));
    EXPECT_EQ(last, 0x3FBFFFu);
    EXPECT_TRUE(VN::sequencerRange(ContType_Pattern, 2, first, last));
    EXPECT_EQ(first, 0x3FC200u);
    EXPECT_EQ(last, 0x3FC2FFu);
    EXPECT_FALSE(VN::sequencerRange(ContType_Voice, 2, first, last));
}

// Without the flag the byte size is rounded up to 512, so 1 gives 512 and 513 gives 1024. With it
// the allocated blocks count: 8 * 512 = 4096. KiB are rounded up as well, so 1025 bytes take 2.
TEST(VoiceNumber, AlignmentCountsWholeSectors)
{
    struct stat st;
    std::memset(&st, 0, sizeof st);
    st.st_size = 1;
    st.st_blocks = 8;
    EXPECT_EQ(VN::alignmentFileSize(st, false), 512u);
    EXPECT_EQ(VN::alignmentFileSize(st, true), 4096u);
    EXPECT_EQ(VN::toKiB(VN::alignmentFileSize(st, false)), 1u);
    st.st_size = 0;
    st.st_blocks = 0;
    EXPECT_EQ(VN::alignmentFileSize(st, false), 0u);
    st.st_size = 513;
    EXPECT_EQ(VN::alignmentFileSize(st, false), 1024u);
    EXPECT_EQ(VN::toKiB(1025), 2u);
    EXPECT_EQ(VN::toKiB(0), 0u);
}

TEST(VoiceNumber, BudgetsInKiB)
{
    EXPECT_EQ(VN::contentsCapacity(ContType_Voice), 4096u);
    EXPECT_EQ(VN::contentsCapacity(ContType_Song), 1024u);
    EXPECT_EQ(VN::contentsCapacity(ContType_System), 0u);
}

// Four digits are a minimum width, not a limit: 7 is padded with zeros and 12345 is kept whole.
TEST(VoiceNumber, SampleVoiceNamesHaveAtLeastFourDigits)
{
    EXPECT_EQ(VN::sampleVoiceName(7), "272:Waveform 0007");
    EXPECT_EQ(VN::sampleVoiceName(3), "272:Waveform 0003");
    EXPECT_EQ(VN::sampleVoiceName(12345), "272:Waveform 12345");
}

// The values sit on both sides of each border, because the area ends at 0x3FFFFF and preset
// numbers such as 0x408000 lie outside it.
TEST(VoiceNumber, SequencerVoiceKinds)
{
    EXPECT_TRUE(VN::isSequencerVoice(0x3F8000));
    EXPECT_TRUE(VN::isSequencerVoice(0x3FFFFF));
    EXPECT_FALSE(VN::isSequencerVoice(0x3F7FFF));
    EXPECT_FALSE(VN::isSequencerVoice(0x408000));
    EXPECT_TRUE(VN::isMixingVoice(0x3F8080));
    EXPECT_FALSE(VN::isMixingVoice(0x3F807F));
}

// The voices of the four normal user banks (128 each) and of the drum user bank (32).
TEST(VoiceNumber, BankVoices)
{
    // The low byte decides within a bank: 0x3F087F is voice 127, while 0x3F0880 falls in the gap
    // before the next bank at 0x3F0900. The drum bank ends after 0x1F.
    const std::pair<std::uint32_t, bool> rows[] = {
        {0x3F0800, true},  {0x3F087F, true},  {0x3F0880, false}, {0x3F0900, true},  {0x3F0B7F, true},
        {0x3F0B80, false}, {0x3F0C00, false}, {0x3F07FF, false}, {0x3F2800, true},  {0x3F281F, true},
        {0x3F2820, false}, {0x3F8080, false}, {0x3F3C00, false}, {0x3F2900, false}, {0xFFFFFFFF, false}};
    for (const auto& [number, bank] : rows)
        EXPECT_EQ(VN::isBankVoice(number), bank) << std::hex << number;
}

} // namespace

} // namespace voice_number_test
