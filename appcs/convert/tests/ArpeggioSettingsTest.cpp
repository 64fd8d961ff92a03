// The arpeggio settings of older performances and multis into the arpeggio common and part nodes.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "cma/ArpeggioParameterModel.h"
#include "convert/ArpeggioSettings.h"
#include "evtsrv/EventPortManager.h"

namespace arpeggio_settings_test
{

namespace
{

template <typename T, typename Leaves> T read(Leaves& leaves, unsigned short index)
{
    T v{};
    EXPECT_EQ(leaves.get(v, index, false), ModelSrv::ModelRes_Success);
    return v;
}

// The older type word itself, so the tests see which bytes were read for each slot.
unsigned short typeWord(unsigned char high, unsigned char low)
{
    return static_cast<unsigned short>(high * 128 + low);
}

// A performance-sized structure with the arpeggio fields filled; every other byte is 0x55.
std::vector<unsigned char> olderStructure()
{
    std::vector<unsigned char> s(64, 0x55);
    s[17] = 5;             // MIDI out channel
    s[18] = 1;             // MIDI out switch
    s[20] = 3, s[21] = 16; // current type 400
    s[22] = 1;             // switch
    const unsigned char hold[9] = {1, 2, 10, 100, 5, 120, 3, 1, 0};
    for (int i = 0; i < 9; ++i)
        s[23 + i] = hold[i];
    s[32] = 0;             // quantize value, counted from 0
    s[33] = 50;            // quantize strength
    s[34] = 1, s[35] = 72; // velocity rate: (1 << 7) + 72 = 200
    s[36] = 2, s[37] = 20; // gate time rate: low 8 bits of 276 = 20
    s[38] = 1, s[39] = 0;  // swing 128
    s[40] = 1, s[41] = 0;  // tempo 128
    const unsigned char types[10] = {0, 7, 1, 1, 3, 16, 64, 5, 2, 0};
    for (int i = 0; i < 10; ++i)
        s[42 + i] = types[i];
    return s;
}

} // namespace

class ArpeggioSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(model.startAsLocalServer("", true), ModelSrv::ModelRes_Success);
        model.initialize(false, true, true);
    }
    void TearDown() override { model.stop(true); }

    EvtSrv::EventPortManager manager;
    CMA::ArpeggioParameterModel model{&manager};
};

TEST_F(ArpeggioSettings, CurrentTypeInTheThirdSlotSelectsItAndLeavesTheStructure)
{
    std::vector<unsigned char> s = olderStructure();
    const std::vector<unsigned char> before = s;
    ContSrv::setModelPerfArpeggioCommon(model.common, s);
    EXPECT_EQ(s, before);
    EXPECT_EQ(read<unsigned char>(model.common.param8, 6), 2); // "Select"
    EXPECT_EQ(read<unsigned char>(model.common.param8, 0), 1); // "Switch"
    EXPECT_EQ(read<unsigned char>(model.common.param8, 1), 0); // "Synchro Quantize Value"
    for (unsigned short offset = 2; offset <= 5; ++offset)
        EXPECT_EQ(read<unsigned char>(model.common.param8, offset), 128) << offset;
    EXPECT_EQ(read<unsigned short>(model.common.param16, 0), 128);
}

TEST_F(ArpeggioSettings, CurrentTypeInNoSlotBecomesTheFirstSlot)
{
    std::vector<unsigned char> s = olderStructure();
    s[20] = 9, s[21] = 9; // 1161, in no slot
    ContSrv::setModelPerfArpeggioCommon(model.common, s);
    EXPECT_EQ(read<unsigned char>(model.common.param8, 6), 0);
    EXPECT_EQ(s[42], 9);
    EXPECT_EQ(s[43], 9);
    EXPECT_EQ(s[44], 1); // the other slots untouched
    ContSrv::setModelMultiArpeggioPart(model.part(0), s, typeWord);
    EXPECT_EQ(read<unsigned short>(model.part(0).param16, 0), 1161);
    EXPECT_EQ(read<unsigned short>(model.part(0).param16, 1), 129);
}

TEST_F(ArpeggioSettings, TempoComesFromTheStructureExceptForAnOlderFamilyMulti)
{
    struct Case
    {
        ContSrv::ArpeggioSource source;
        unsigned char tempo[2];
        unsigned short expected;
    };
    const Case cases[] = {
        {ContSrv::ArpeggioSource::BrindlePerformance, {1, 0}, 128},
        {ContSrv::ArpeggioSource::BrindlePerformance, {0, 120}, 120},
        {ContSrv::ArpeggioSource::WendleMulti, {1, 0}, 128},
        {ContSrv::ArpeggioSource::WendleMulti, {2, 4}, 260},
        {ContSrv::ArpeggioSource::BrindleMulti, {1, 0}, 90},
        {ContSrv::ArpeggioSource::BrindleMulti, {2, 4}, 90},
    };
    for (const Case& c : cases)
    {
        std::vector<unsigned char> s = olderStructure();
        s[40] = c.tempo[0], s[41] = c.tempo[1];
        model.common.param16.set(200, 0, true);
        ContSrv::setModelArpeggioCommon(model.common, s, c.source);
        EXPECT_EQ(read<unsigned short>(model.common.param16, 0), c.expected) << int(c.source);
    }
    std::vector<unsigned char> s = olderStructure();
    ContSrv::setModelMultiArpeggioCommon(model.common, s, false);
    EXPECT_EQ(read<unsigned short>(model.common.param16, 0), 90);
    ContSrv::setModelMultiArpeggioCommon(model.common, s, true);
    EXPECT_EQ(read<unsigned short>(model.common.param16, 0), 128);
}

TEST_F(ArpeggioSettings, PartLeavesInTheirOrder)
{
    const std::vector<unsigned char> s = olderStructure();
    ContSrv::setModelMultiArpeggioPart(model.part(4), s, typeWord);
    const unsigned char expected[37] = {
        1,   1,   5,   1,                                 // switch, MIDI out switch and channel, loop
        1,   2,   10,  100, 5,   120, 3,   1,   0,        // hold ... change timing
        1,   50,  200, 20,  128,                          // quantize value + 1, strength, rates, swing
        64,  64,  64,  1,   0,   1,   1,   64,            // octave range ... random SFX velocity offset
        128, 128, 128, 128, 128, 128, 128, 128, 128, 128, // ARP1-ARP5 rate offsets
        0,                                                // ARP note mute
    };
    for (unsigned short i = 0; i < 37; ++i)
        EXPECT_EQ(read<unsigned char>(model.part(4).param8, i), expected[i]) << "leaf " << i;
    const unsigned short types[5] = {7, 129, 400, 8197, 256};
    for (unsigned short i = 0; i < 5; ++i)
        EXPECT_EQ(read<unsigned short>(model.part(4).param16, i), types[i]) << "Assign Type SF" << i + 1;
}

TEST_F(ArpeggioSettings, AStructureShorterThanTheArpeggioFieldsSetsNothing)
{
    std::vector<unsigned char> s = olderStructure();
    s.resize(ContSrv::ArpeggioFieldsEnd - 1);
    s[20] = 9; // would rewrite slot 1 if it were read
    ContSrv::setModelPerfArpeggioCommon(model.common, s);
    ContSrv::setModelMultiArpeggioPart(model.part(0), s, typeWord);
    EXPECT_EQ(s[42], 0);
    EXPECT_EQ(read<unsigned short>(model.common.param16, 0), 90);   // initial
    EXPECT_EQ(read<unsigned char>(model.part(0).param8, 0), 0);     // still off
    EXPECT_EQ(read<unsigned short>(model.part(0).param16, 0), 615); // initial
}

} // namespace arpeggio_settings_test
