// Tone-generator codes, tables and byte tables.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "cma/TgCodes.h"
#include "message/TgTables.h"

namespace tg_tables_test
{

namespace
{

using Bytes = std::vector<unsigned char>;

// Copies the four code bytes into a vector, so that EXPECT_EQ compares contents and prints them on
// a mismatch. The pointer is dereferenced without a check, so callers must skip null entries
// first.
Bytes bytesOf(const TG::Code* code)
{
    return Bytes(code->bytes, code->bytes + 4);
}

// One row feeds two tests: the shape test run per table and the walk over all codes. Rows are
// filled by position, so reordering the fields means reordering every row of the list.
struct TableCase
{
    // Becomes the last part of the gtest test name, so it must be unique among the rows and hold
    // just letters, digits and underscores.
    const char* name;
    const CMA::TgTable* table;
    // Not a key for a table: several tables share one word, for example 0xF0000200 for both
    // MultiCommonParam8 and MultiPartVoice.
    unsigned int command;
    // Both the expected count and the first index past the end.
    unsigned short leaves;
};

// Every table with its command word and leaf count.
const std::vector<TableCase>& tables()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The rows hold addresses of the tables and own nothing.
    static const std::vector<TableCase> all = {
        {"SystemParam8", &CMA::tgiSystemParam8Table, 0xF0000100, 53},
        {"SystemParam16", &CMA::tgiSystemParam16Table, 0xF0000100, 1},
        {"SystemMicroTuningParam8", &CMA::tgiSystemMicroTuningParam8Table, 0xF0000900, 12},
        {"SystemSequencerParam8", &CMA::tgiSystemSequencerParam8Table, 0xF0000200, 7},
        {"MasterEqParam8", &CMA::tgiMasterEqParam8Table, 0xF0000500, 18},
        {"MasterEffectParam8", &CMA::tgiMasterEffectParam8Table, 0xF0000500, 1},
        {"MasterEffectParam16", &CMA::tgiMasterEffectParam16Table, 0xF0000500, 21},
        {"EffectInsertionAParam16", &CMA::tgiEffectInsertionAParam16Table, 0xF0000600, 21},
        {"EffectInsertionBParam16", &CMA::tgiEffectInsertionBParam16Table, 0xF0000600, 21},
        {"EffectInsertionLParam16", &CMA::tgiEffectInsertionLParam16Table, 0xF0000600, 37},
        {"EffectInsertionParam8", &CMA::tgiEffectInsertionParam8Table, 0xF0000600, 1},
        {"VoiceEffectReverbParam16", &CMA::tgiVoiceEffectReverbParam16Table, 0xF0000500, 21},
        {"VoiceEffectChorusParam16", &CMA::tgiVoiceEffectChorusParam16Table, 0xF0000500, 21},
        {"VoiceEffectReverbParam8", &CMA::tgiVoiceEffectReverbParam8Table, 0xF0000500, 2},
        {"VoiceEffectChorusParam8", &CMA::tgiVoiceEffectChorusParam8Table, 0xF0000500, 3},
        {"VoiceCommonParam8", &CMA::tgiVoiceCommonParam8Table, 0xF0000700, 93},
        {"VoiceElementParam8", &CMA::tgiVoiceElementParam8Table, 0xF0000700, 137},
        {"VoiceElementParam16", &CMA::tgiVoiceElementParam16Table, 0xF0000700, 1},
        {"MultiCommonParam8", &CMA::tgiMultiCommonParam8Table, 0xF0000200, 41},
        {"MultiPartVoice", &CMA::tgiMultiPartVoiceTable, 0xF0000200, 3},
        {"MultiPartParam8", &CMA::tgiMultiPartParam8Table, 0xF0000200, 58},
        {"MultiPartReceiveSwitch", &CMA::tgiMultiPartReceiveSwitchTable, 0xF0000200, 58},
        {"MultiPartEqParam8", &CMA::tgiMultiPartEqParam8Table, 0xF0000200, 7},
        {"PartPartAegDecay2Time", &CMA::tgiPartPartAegDecay2TimeTable, 0xF0000200, 1},
        {"PartPartFegDecay2Time", &CMA::tgiPartPartFegDecay2TimeTable, 0xF0000200, 1},
        {"AdditionalVoice", &CMA::tgiAdditionalVoiceTable, 0xF0000200, 7},
        {"AudioInputPartParam8", &CMA::tgiAudioInputPartParam8Table, 0xF0000300, 8},
        {"AudioInPartMute", &CMA::tgiAudioInPartMuteTable, 0xF0000300, 1},
        {"AudioVolume", &CMA::tgiAudioVolumeTable, 0xF0000300, 1},
        {"zNetMonitorInMute", &CMA::tgizNetMonitorInMuteTable, 0xF0000100, 1},
        {"NotePitchOffset", &CMA::tgiNotePitchOffsetTable, 0xF0000900, 1},
        {"WaveCommonParam16", &CMA::tgiWaveCommonParam16Table, 0xF0000800, 2},
        {"WaveKeybankParam8", &CMA::tgiWaveKeybankParam8Table, 0xF0000800, 19},
        {"WaveKeybankParam16", &CMA::tgiWaveKeybankParam16Table, 0xF0000800, 6},
        {"WaveKeybankParam32", &CMA::tgiWaveKeybankParam32Table, 0xF0000800, 9},
        {"VoiceStore", &CMA::tgiVoiceStoreTable, 0x01000000, 2},
        {"WaveStore", &CMA::tgiWaveStoreTable, 0x02000000, 1},
        {"WaveformStore", &CMA::tgiWaveformStoreTable, 0xF4013F06, 1},
    };
    return all;
}

// Empty on purpose: TEST_P needs a fixture class that carries the parameter type and provides
// GetParam().
class TgTableShape : public ::testing::TestWithParam<TableCase>
{
};

TEST_P(TgTableShape, CommandWordLeafCountAndBoundedLookup)
{
    const TableCase& c = GetParam();
    EXPECT_EQ(c.table->command, c.command);
    EXPECT_EQ(c.table->count, c.leaves);
    // The first index past the end must give null. With 53 leaves, 52 is the last one in range and
    // 53 is refused, which catches a bound written as "<=".
    EXPECT_EQ(c.table->code(c.leaves), nullptr);
    // The largest unsigned short, to show that the bound also holds far from the edge.
    EXPECT_EQ(c.table->code(0xFFFF), nullptr);
}

// The lambda names each case after its row instead of its index, so a failure reads
// AllTables/TgTableShape.CommandWordLeafCountAndBoundedLookup/SystemParam8.
INSTANTIATE_TEST_SUITE_P(AllTables, TgTableShape, ::testing::ValuesIn(tables()),
                         [](const ::testing::TestParamInfo<TableCase>& info) { return info.param.name; });

// Only voice store, waveform store and the sequencer output select carry code bytes.
TEST(TgCodes, OnlyFourCodesAreNotZero)
{
    EXPECT_EQ(bytesOf(&TG::VS_NOMAL), (Bytes{0x1F, 0x00, 0x00, 0x00}));
    EXPECT_EQ(bytesOf(&TG::VS_DRUM), (Bytes{0x2F, 0x00, 0x00, 0x00}));
    EXPECT_EQ(bytesOf(&TG::WS_COMMAND), (Bytes{0x7F, 0x00, 0x00, 0x00}));
    // All four bytes differ here, so this line also fails if the byte order is changed.
    EXPECT_EQ(bytesOf(&TG::SQ_OUTPUT_SELECT), (Bytes{0x01, 0x02, 0x03, 0x04}));

    // Holds addresses, so a code that several tables refer to is kept once, however often the walk
    // meets it.
    std::set<const TG::Code*> nonZero;
    unsigned int codes = 0;
    for (const TableCase& c : tables())
    {
        // Runs to the table's own count, not the expected one, so the walk follows the table even
        // when the shape test fails for it.
        for (unsigned short leaf = 0; leaf < c.table->count; ++leaf)
        {
            const TG::Code* code = c.table->code(leaf);
            // Null is a normal result for a leaf inside the range. It has to be skipped before
            // bytesOf reads through the pointer.
            if (code == nullptr)
                continue;
            // Counts filled leaves, not distinct codes: a code found in two tables counts twice.
            ++codes;
            if (bytesOf(code) != Bytes{0, 0, 0, 0})
                nonZero.insert(code);
        }
    }
    // Set equality works both ways: a fifth non-zero code fails, and so does one of these four
    // that no listed table refers to.
    EXPECT_EQ(nonZero, (std::set<const TG::Code*>{&TG::VS_NOMAL, &TG::VS_DRUM, &TG::WS_COMMAND,
                                                  &TG::SQ_OUTPUT_SELECT}));
    // The rows list 699 leaves in total. This lower bound notices when many entries turn null,
    // which the set comparison above would miss as long as the four codes stay reachable.
    EXPECT_GT(codes, 400u);
}

// Leaves without a tone-generator parameter have no entry; a few named leaves have theirs.
TEST(TgTables, EmptyAndNamedEntries)
{
    struct Entry
    {
        const CMA::TgTable* table;
        unsigned short leaf;
        // Null here means a leaf inside the range without a code, unlike the null for an index
        // past the end: leaf 3 of SystemParam8 is well below its 53 leaves.
        const TG::Code* code;
    };
    // Many rows sit where a shift by one would show: next to a gap (MasterEffectParam16 leaf 3 is
    // null, leaf 4 is filled) or on the last leaf (136 of 137 in VoiceElementParam8). Leaf 27 is
    // null in MultiPartParam8 but filled in MultiPartReceiveSwitch, which tells these two tables
    // of equal length apart.
    const Entry entries[] = {
        {&CMA::tgiSystemParam8Table, 0, &TG::S_MASTER_VOLUME},
        {&CMA::tgiSystemParam8Table, 3, nullptr},
        {&CMA::tgiSystemParam8Table, 9, &TG::S_ASSIGN_OUT_L_R_OUTPUT_GAIN},
        {&CMA::tgiSystemParam8Table, 37, &TG::S_SUSTAIN_PEDAL_SELECT},
        {&CMA::tgiSystemSequencerParam8Table, 0, nullptr},
        {&CMA::tgiSystemSequencerParam8Table, 1, &TG::SQ_OUTPUT_SELECT},
        {&CMA::tgiMasterEqParam8Table, 7, nullptr},
        {&CMA::tgiMasterEqParam8Table, 17, &TG::ME_SHAPE5},
        {&CMA::tgiMasterEffectParam16Table, 3, nullptr},
        {&CMA::tgiMasterEffectParam16Table, 4, &TG::EM_TEMPLETE_NUMBER},
        {&CMA::tgiEffectInsertionLParam16Table, 36, &TG::EL_PARAMETER32},
        {&CMA::tgiVoiceEffectReverbParam16Table, 5, &TG::ER_PARAMETER1},
        {&CMA::tgiVoiceCommonParam8Table, 5, &TG::MP_PAN},
        {&CMA::tgiVoiceCommonParam8Table, 21, nullptr},
        {&CMA::tgiVoiceCommonParam8Table, 22, &TG::VC_NUMBER_OF_ELEMENT},
        {&CMA::tgiVoiceCommonParam8Table, 56, &TG::VC_CONTROLLER_SET6_DEPTH},
        {&CMA::tgiVoiceCommonParam8Table, 92, &TG::VC_LFO_RANDOM_SPEED_DEPTH},
        {&CMA::tgiVoiceElementParam8Table, 0, &TG::VE_ELEMENT_ASSIGN},
        {&CMA::tgiVoiceElementParam8Table, 1, nullptr},
        {&CMA::tgiVoiceElementParam8Table, 84, &TG::VE_FILTER_TYPE},
        {&CMA::tgiVoiceElementParam8Table, 136, &TG::VE_COMMON_LFO_BOX3_DEPTH_RATIO},
        {&CMA::tgiVoiceElementParam16Table, 0, nullptr},
        {&CMA::tgiMultiCommonParam8Table, 40, nullptr},
        {&CMA::tgiMultiPartParam8Table, 0, &TG::MP_RECEIVE_NOTE_MESSAGE},
        {&CMA::tgiMultiPartParam8Table, 1, nullptr},
        {&CMA::tgiMultiPartParam8Table, 27, nullptr},
        {&CMA::tgiMultiPartParam8Table, 54, &TG::MP_INSERTION_SWITCH},
        {&CMA::tgiMultiPartParam8Table, 57, nullptr},
        {&CMA::tgiMultiPartReceiveSwitchTable, 26, nullptr},
        {&CMA::tgiMultiPartReceiveSwitchTable, 27, &TG::MP_RECEIVE_AT},
        {&CMA::tgiMultiPartReceiveSwitchTable, 30, nullptr},
        {&CMA::tgiMultiPartReceiveSwitchTable, 41, &TG::MP_RECEIVE_ASSIGNABLE_SWITCH_2},
        {&CMA::tgiAdditionalVoiceTable, 2, &TG::MP_PROGRAM_NUMBER},
        {&CMA::tgiAdditionalVoiceTable, 3, nullptr},
        {&CMA::tgiAudioInputPartParam8Table, 6, &TG::MA_OUTPUT_SELECT},
        {&CMA::tgiWaveKeybankParam32Table, 6, &TG::WK_WAVE_START_ADDRESS_STEREO_R},
        {&CMA::tgiWaveKeybankParam32Table, 7, nullptr},
        {&CMA::tgiVoiceStoreTable, 1, &TG::VS_DRUM},
    };
    // Compares addresses, not bytes. Nearly all codes hold four zero bytes, so a byte comparison
    // would accept the wrong code.
    for (const Entry& e : entries)
        EXPECT_EQ(e.table->code(e.leaf), e.code) << "leaf " << e.leaf << " of table " << e.table;
}

TEST(TgTables, ByteTables)
{
    // The first eight entries of each of these tables map an index to itself; later entries, if a
    // table has them, are not checked here.
    for (unsigned char unit = 0; unit < 8; ++unit)
    {
        EXPECT_EQ(CMA::tgiEffectInsParamUnitNumber[unit], unit);
        EXPECT_EQ(CMA::tgiEffectInsSwitchUnitNumber[unit], unit);
        EXPECT_EQ(CMA::tgiMicroTuningUserScaleTable[unit], unit);
    }
    // Pairs of index and expected value, including both ends, 0 and 255. The curve is steep at the
    // bottom and flattens towards the top: from 4 upwards each doubling adds about 32, so 4, 16,
    // 64 and 128 give 47, 111, 175 and 207. The sample at 200 checks a point between the powers of
    // two.
    const unsigned int volumes[][2] = {{0, 0},    {1, 6},     {2, 14},    {4, 47},   {16, 111},
                                       {64, 175}, {128, 207}, {255, 239}, {200, 228}};
    for (const auto& v : volumes)
        EXPECT_EQ(CMA::tgiAudioVolumeValueTable[v[0]], v[1]) << "volume " << v[0];
}

} // namespace

} // namespace tg_tables_test
