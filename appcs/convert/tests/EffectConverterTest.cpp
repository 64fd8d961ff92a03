/*
 * Tests how an older effect type and its 16 parameters become a new type with a new parameter
 * block. A table lookup turns the older type's two bytes into the new two bytes and a kind, and
 * the kind picks the rule that fills the block from old values, defaults or both. The tests check
 * the lookup, the rules and the value converters separately, and also run convert, which joins
 * lookup and rule and takes defaults from an effect node. Blocks are built with blockOf and read
 * back with valuesOf, so expectations are plain numbers.
 */
#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "cma/MultiModel.h"
#include "contsrv/Result.h"
#include "convert/EffectConverter.h"
#include "evtsrv/EventPortManager.h"

namespace effect_converter_test
{

using ContSrv::EffectConverter;

namespace
{

// A parameter block of 16 values, each stored as (value >> 7, value & 127).
using Block = std::array<unsigned char, 32>;

// 300 becomes 2 and 44. The high byte stays within seven bits only for values up to 16383, which
// is stored as 127 and 127.
Block blockOf(const std::array<unsigned short, 16>& values)
{
    Block b{};
    for (unsigned int i = 0; i < 16; ++i)
    {
        b[2 * i] = static_cast<unsigned char>(values[i] >> 7);
        b[2 * i + 1] = static_cast<unsigned char>(values[i] & 127);
    }
    return b;
}

std::array<unsigned short, 16> valuesOf(const Block& b)
{
    std::array<unsigned short, 16> v{};
    for (unsigned int i = 0; i < 16; ++i)
        v[i] = static_cast<unsigned short>(b[2 * i] * 128 + b[2 * i + 1]);
    return v;
}

// Old values and defaults do not overlap, so a copied number in a result names its source: 13 is
// old parameter 3 and 103 is default 3.
constexpr std::array<unsigned short, 16> kOld = {11, 12, 13, 14, 15, 16, 17, 18,
                                                 19, 20, 21, 22, 23, 24, 25, 26};
constexpr std::array<unsigned short, 16> kDefaults = {101, 102, 103, 104, 105, 106, 107, 108,
                                                      109, 110, 111, 112, 113, 114, 115, 116};

// A multi whose effect nodes supply the new types' defaults; its leaves are never written here.
class EffectNodes : public ::testing::Test
{
protected:
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    // Takes the manager's address, so manager must stay declared above it: members are built in
    // declaration order and destroyed in reverse.
    CMA::MultiParameterModel multi{&manager, CMA::MultiModelSpec{1, 1, 2}};
    EffectConverter converter;
};

struct TypeCase
{
    const char* name;
    unsigned char olderMsb;
    unsigned char olderLsb;
    unsigned char msb;
    unsigned char lsb;
    unsigned char kind;
};

// Rows with the same target can differ in kind: 1/48 and 1/49 both become 1/32, but the first
// takes all defaults (kind 1) and the second keeps its values (kind 0).
const TypeCase kTypes[] = {
    {"HallToVantorHall", 1, 0, 1, 2, 0},
    {"PlateWithDefaults", 1, 48, 1, 32, 1},
    {"SecondPlateRowKeeps", 1, 49, 1, 32, 0},
    {"DelayLcr", 2, 0, 2, 80, 0},
    {"DelayLrStereoToControlDelay", 2, 72, 2, 48, 1},
    {"Thru", 4, 1, 0, 0, 0},
    {"ChorusRule", 5, 0, 3, 16, 2},
    {"GChorus", 5, 9, 3, 0, 2},
    {"RotaryWithDefaults", 8, 113, 6, 32, 1},
    {"LastRotaryKeeps", 8, 114, 6, 32, 0},
    {"CompDist1", 9, 0, 7, 32, 6},
    {"CompDist2", 9, 48, 7, 32, 7},
    {"CompDistDelay1", 9, 64, 7, 48, 8},
    {"CompDistDelay2", 10, 65, 7, 48, 9},
    {"Pitch2Chorus", 11, 1, 13, 64, 3},
    {"Band3Eq", 15, 0, 13, 0, 4},
    {"Band2Eq", 15, 1, 13, 0, 5},
    {"DynamicFilter", 15, 120, 12, 32, 0},
};

class TypeTable : public ::testing::TestWithParam<TypeCase>
{
};

// One kind with the block it must produce from kOld and kDefaults. Kind 10 has no rule of its own
// and gives the same block as kind 0.
struct RuleCase
{
    const char* name;
    unsigned short kind;
    std::array<unsigned short, 16> expected;
};

// Old parameters 11..26 (parameter n holds n + 10); defaults 101..116 (default n is n + 100).
const RuleCase kRules[] = {
    {"KeepsForKind0", 0, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26}},
    {"KeepsForUnknownKind", 10, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26}},
    {"AllDefaults", 1, {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116}},
    {"Chorus", 2, {11, 102, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26}},
    {"Pitch2Chorus", 3, {11, 13, 12, 15, 105, 14, 107, 108, 19, 20, 21, 22, 23, 24, 25, 26}},
    {"CompDist1", 6, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 112, 113, 114, 0, 26}},
    {"CompDist2", 7, {11, 102, 103, 13, 14, 16, 107, 108, 109, 20, 21, 112, 113, 114, 0, 26}},
    // Level(P6 = 16) = 16 * 100 / 127 + 0.5 = 13.1 -> 13; Level(P4 = 14) = 11.5 -> 11.
    {"CompDistDelay1", 8, {13, 102, 103, 104, 105, 11, 12, 13, 14, 20, 111, 112, 113, 24, 25, 26}},
    {"CompDistDelay2", 9, {11, 102, 103, 104, 105, 11, 11, 11, 12, 20, 111, 112, 23, 24, 25, 26}},
};

class Rules : public ::testing::TestWithParam<RuleCase>
{
};

} // namespace

TEST_P(TypeTable, FirstRowOfTheOlderTypeGivesTheNewTypeAndKind)
{
    const TypeCase& c = GetParam();
    EffectConverter::ConvertionInfomation info{};
    ASSERT_EQ(ContSrv::ContRes_Success,
              EffectConverter::getConvertionInfomation(info, c.olderMsb, c.olderLsb));
    EXPECT_EQ(c.msb, info.msb);
    EXPECT_EQ(c.lsb, info.lsb);
    EXPECT_EQ(c.kind, info.kind);
}

INSTANTIATE_TEST_SUITE_P(Rows, TypeTable, ::testing::ValuesIn(kTypes),
                         [](const ::testing::TestParamInfo<TypeCase>& info) { return info.param.name; });

// Both bytes must match a row: 1/0 is in the table, yet 1/3 is not found, and neither is 15/121
// right beside the listed 15/120.
TEST(EffectTypeTable, TypesMissingFromTheTableAreNotConverted)
{
    for (const auto& [msb, lsb] : std::vector<std::pair<unsigned char, unsigned char>>{
             {16, 0}, {0, 0}, {1, 3}, {15, 121}, {2, 8}, {255, 255}})
    {
        // Starting from 9 shows that a failed lookup leaves msb as the caller set it; a start of 0
        // would look like the Thru answer 0/0.
        EffectConverter::ConvertionInfomation info{9, 9, 9};
        EXPECT_EQ(ContSrv::ContRes_DoNothing, EffectConverter::getConvertionInfomation(info, msb, lsb))
            << int(msb) << "/" << int(lsb);
        EXPECT_EQ(9, info.msb);
    }
}

TEST_F(EffectNodes, ThruKeepsItsParameters)
{
    unsigned char msb = 4;
    unsigned char lsb = 1;
    Block block = blockOf(kOld);
    ASSERT_EQ(ContSrv::ContRes_Success,
              converter.convert(&msb, &lsb, block.data(), *multi.adInsertion.block(0)));
    EXPECT_EQ(0, msb);
    EXPECT_EQ(0, lsb);
    EXPECT_EQ(kOld, valuesOf(block));
}

// Type 2/72 has kind 1, so the old values are dropped and the whole block comes from the new
// type's defaults. The delay time 1858 needs both bytes and is held as 14 and 66.
TEST_F(EffectNodes, DelayLrStereoBecomesControlDelayWithItsDefaults)
{
    unsigned char msb = 2;
    unsigned char lsb = 72;
    Block block = blockOf(kOld);
    ASSERT_EQ(ContSrv::ContRes_Success,
              converter.convert(&msb, &lsb, block.data(), *multi.adInsertion.block(0)));
    EXPECT_EQ(2, msb);
    EXPECT_EQ(48, lsb);
    // "Control Delay", template "Basic": delay time 185.8 ms, transition rate 27, feedback 80, high damp 10,
    // EQ low 22 / 64, EQ high 46 / 64, dry/wet 64, control type normal; empty slots hold 0.
    const std::array<unsigned short, 16> expected = {1858, 27, 80, 10, 0, 22, 64, 46,
                                                     64,   64, 0,  0,  0, 0,  0,  0};
    EXPECT_EQ(expected, valuesOf(block));
}

TEST_F(EffectNodes, UnknownTypeAndNullPointersChangeNothing)
{
    unsigned char msb = 16;
    unsigned char lsb = 0;
    Block block = blockOf(kOld);
    EXPECT_EQ(ContSrv::ContRes_DoNothing, converter.convert(&msb, &lsb, block.data(), multi.reverb));
    EXPECT_EQ(16, msb);
    EXPECT_EQ(0, lsb);
    EXPECT_EQ(kOld, valuesOf(block));

    // 2/72 is a type the table knows, so the null pointer alone can be the reason for
    // ContRes_DoNothing. No call may change anything, which lets the three calls share the same
    // bytes and block.
    msb = 2;
    lsb = 72;
    EXPECT_EQ(ContSrv::ContRes_DoNothing, converter.convert(nullptr, &lsb, block.data(), multi.chorus));
    EXPECT_EQ(ContSrv::ContRes_DoNothing, converter.convert(&msb, nullptr, block.data(), multi.masterEffect));
    EXPECT_EQ(ContSrv::ContRes_DoNothing, converter.convert(&msb, &lsb, nullptr, multi.reverb));
    EXPECT_EQ(2, msb);
    EXPECT_EQ(72, lsb);
    EXPECT_EQ(kOld, valuesOf(block));
}

// Kind 5 sends P1 34 to slot 1 as 72, P2 70 to slot 2 as 240, P3 0 to slot 12 as 4 and P4 64 to
// slot 13 as 180. Slots 15 and 16 keep the old 25 and 26; the other slots take their defaults.
TEST(EffectParameterRules, Band2EqConvertsFrequencyAndGainAndTakesDefaultsForTheRest)
{
    std::array<unsigned short, 16> old = kOld;
    old[0] = 34; // 1.0k
    old[1] = 70; // +6 dB
    old[2] = 0;  // 20 Hz
    old[3] = 64; // 0 dB
    Block block = blockOf(old);
    ASSERT_EQ(ContSrv::ContRes_Success,
              EffectConverter::convertParameters(block.data(), kDefaults.data(), 5));
    const std::array<unsigned short, 16> expected = {72,  240, 103, 104, 105, 106, 107, 108,
                                                     109, 110, 111, 4,   180, 114, 25,  26};
    EXPECT_EQ(expected, valuesOf(block));
}

// Kind 3 shows why the order matters: slot 2 gets old P3 and slot 3 gets old P2, so writing 13
// into slot 2 before P2 was read would lose the 12. Kind 2 moves P2 to P4 one slot up and has the
// same need.
TEST_P(Rules, ReadEveryOldParameterBeforeWriting)
{
    Block block = blockOf(kOld);
    ASSERT_EQ(ContSrv::ContRes_Success,
              EffectConverter::convertParameters(block.data(), kDefaults.data(), GetParam().kind));
    EXPECT_EQ(GetParam().expected, valuesOf(block));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Rules, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

TEST(EffectParameterRules, CompDistDelay1ScalesTheLevelOntoAHundred)
{
    // The result is level * 100 / 127 + 0.5 with the fraction dropped: 64 gives 50.89, so 50, and
    // 1 gives 1.29, so 1.
    for (const auto& [level, expected] :
         std::vector<std::pair<unsigned short, unsigned short>>{{127, 100}, {64, 50}, {0, 0}, {1, 1}})
    {
        std::array<unsigned short, 16> old = kOld;
        old[5] = level;
        Block block = blockOf(old);
        (void)EffectConverter::convertParameters(block.data(), kDefaults.data(), 8);
        EXPECT_EQ(expected, valuesOf(block)[0]) << level;
    }
}

// The values change place as well as scale. P6 and P1 go to slots 1 and 2 (4, 240), P4, P2 and P3
// to slots 6 to 8 (6, 72, 120), and P7 and P5 to slots 12 and 13 (124, 180). Slots 15 and 16 keep
// 25 and 26, and the rest are defaults.
TEST(EffectParameterRules, Band3EqMovesThreeBands)
{
    // P1 gain low 70, P2 freq mid 34 (1.0k), P3 gain mid 58, P4 Q 7, P5 gain high 64, P6 freq low 0 (20 Hz),
    // P7 freq high 60 (20.0k).
    const std::array<unsigned short, 16> old = {70, 34, 58, 7, 64, 0, 60, 18, 19, 20, 21, 22, 23, 24, 25, 26};
    Block block = blockOf(old);
    (void)EffectConverter::convertParameters(block.data(), kDefaults.data(), 4);
    const std::array<unsigned short, 16> expected = {4,   240, 103, 104, 105, 6,   72, 120,
                                                     109, 110, 111, 124, 180, 114, 25, 26};
    EXPECT_EQ(expected, valuesOf(block));
}

TEST(EffectValueConverters, EqFrequencyIsTheNearestOfTheNewList)
{
    // Older index -> new index: 20 Hz is "20.0" (4); 22 Hz lies between "21.2" and "22.4" (6); 1.0k is
    // "1.00k" (72); 1.1k lies between "1.06k" and "1.12k" (74); 20.0k is "20.0k" (124); beyond 60: 0.
    const std::vector<std::pair<unsigned short, unsigned short>> cases = {
        {0, 4}, {1, 6}, {34, 72}, {35, 74}, {60, 124}, {61, 0}, {65535, 0}};
    for (const auto& [older, expected] : cases)
        EXPECT_EQ(expected, ContSrv::ConvertParam_EQ_Freq(older)) << older;
}

// Older Q values count tenths, so 7 means 0.7 and 20 means 2.0. Values outside the new list are
// held at its ends: 0 gives entry 0 and 200 gives entry 60.
TEST(EffectValueConverters, EqQIsTheNearestOfTheNewList)
{
    // 0.7 is nearest "0.71" (6); 20.0 beyond the last "16.00" (60); 1.0 is "1.00" (12); 0.5 and below "0.50".
    const std::vector<std::pair<unsigned short, unsigned short>> cases = {{7, 6}, {200, 60}, {10, 12}, {5, 0},
                                                                          {0, 0}, {160, 60}, {20, 24}};
    for (const auto& [older, expected] : cases)
        EXPECT_EQ(expected, ContSrv::ConvertParam_EQ_Q(older)) << older;
}

// The result is (older - 64) * 10 + 180, so 70 gives 240, and 46, which is 18 dB below the centre,
// lands on 0.
TEST(EffectValueConverters, EqGainMovesTenthsOfADecibelAround180)
{
    EXPECT_EQ(180, ContSrv::ConvertParam_EQ_Gain(64));
    EXPECT_EQ(240, ContSrv::ConvertParam_EQ_Gain(70));
    EXPECT_EQ(60, ContSrv::ConvertParam_EQ_Gain(52));
    EXPECT_EQ(0, ContSrv::ConvertParam_EQ_Gain(46));
}

TEST(EffectParameterAccess, BlockValuesAreHighTimes128PlusLow)
{
    unsigned char block[32] = {1, 5};
    EXPECT_EQ(133, ContSrv::getPrmValue(block, 0));
    ContSrv::setPrmValue(block, 0, 300);
    EXPECT_EQ(2, block[0]);
    EXPECT_EQ(44, block[1]);
    ContSrv::setPrmValue(block, 15, 16383);
    EXPECT_EQ(127, block[30]);
    EXPECT_EQ(127, block[31]);

    // Outside the block nothing is read or written.
    EXPECT_EQ(0, ContSrv::getPrmValue(block, 16));
    EXPECT_EQ(0, ContSrv::getPrmValue(nullptr, 0));
    ContSrv::setPrmValue(nullptr, 0, 1);
    // GetEffectParamValue counts parameters from 1 to 16 while getPrmValue counts from 0 to 15.
    // Parameter 1 therefore reads the 300 written to slot 0 above, and both 0 and 17 are out of
    // range.
    const ContSrv::EffectParamConv conv = ContSrv::setup_EffectParamConv(block, nullptr);
    EXPECT_EQ(300, ContSrv::GetEffectParamValue(conv, 1));
    EXPECT_EQ(0, ContSrv::GetEffectParamValue(conv, 0));
    EXPECT_EQ(0, ContSrv::GetEffectParamValue(conv, 17));
    ContSrv::SetEffectParamValue(conv, 17, 5);
    ContSrv::CopyEffectParamTemplateNo1(conv, 1); // no defaults: nothing
    EXPECT_EQ(300, ContSrv::GetEffectParamValue(conv, 1));

    const std::array<unsigned short, 16> list = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 200};
    EXPECT_EQ(ContSrv::ContRes_Success, ContSrv::setPrmValueList(block, list.data()));
    EXPECT_EQ(200, ContSrv::getPrmValue(block, 15));
}

// Every conversion carries its own block and defaults: conversions on two threads never write into each
// other's blocks (the ThreadSanitizer build checks the rest).
TEST(EffectConversionState, ConversionsOnSeveralThreadsKeepTheirOwnBlocks)
{
    auto run = [](unsigned short kind, std::array<unsigned short, 16> expected, bool& ok)
    {
        ok = true;
        for (int i = 0; i < 2000 && ok; ++i)
        {
            Block block = blockOf(kOld);
            (void)EffectConverter::convertParameters(block.data(), kDefaults.data(), kind);
            ok = valuesOf(block) == expected;
        }
    };
    bool first = false;
    bool second = false;
    // Kind 1 must give exactly kDefaults. std::ref is needed because std::thread copies its
    // arguments; each thread gets its own bool, and the test reads both only after the joins.
    std::thread a(run, 1, kDefaults, std::ref(first));
    // kRules[3] is the Chorus row, the one for kind 2, so a row inserted above it would pair the
    // wrong expectation with this kind.
    std::thread b(run, 2, kRules[3].expected, std::ref(second));
    a.join();
    b.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

} // namespace effect_converter_test
