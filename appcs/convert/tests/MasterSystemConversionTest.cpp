/*
 * Feeds hand-built older and sibling data to the master and system conversions and checks the
 * result in a parameter model. Older data is one flat run of bytes with fixed offsets, while
 * sibling data is a chain of records made with putRecord. A test builds the bytes, converts them
 * into a ContSrv::Data, loads that into the model (readMasterBack for masters, load for systems)
 * and only then compares leaves, since the leaf helpers read whatever the model last received. Cut
 * and refused inputs show what a failed conversion leaves in its target.
 */
#include "ConversionTestSupport.h"

namespace master_system_conversion_test
{

using namespace conversion_test_support;

// ---- Masters
// -------------------------------------------------------------------------------------------------

// An older master (83 bytes): common, then four 16-byte zones.
Bytes olderMaster(unsigned char mode, unsigned char zoneSwitch, unsigned char knob)
{
    // The zones start right after the 19 common bytes, and 19 + 4 * 16 = 83. Their bytes are left
    // for the test to fill.
    Bytes b(83);
    putText(b, 0, "Stage");
    b[13] = mode;
    b[14] = 1; // bank MSB
    b[15] = 2; // bank LSB
    b[16] = 33;
    b[17] = zoneSwitch;
    b[18] = knob;
    return b;
}

// A sibling master: common record, the count word, `zones` zone records.
Bytes siblingMaster(unsigned char mode, unsigned char zoneSwitch, unsigned char knob, unsigned int countWord,
                    unsigned int zones)
{
    // countWord and zones are separate so that a test can make the stated count disagree with the
    // zone records that follow. The name has 22 characters, of which the conversion keeps 20.
    Bytes common(32);
    putText(common, 0, "Sibling Master Twenty+");
    common[24] = mode;
    common[25] = 1;
    common[26] = 2;
    common[27] = 33;
    common[28] = zoneSwitch;
    common[29] = knob;
    Bytes out;
    putRecord(out, common);
    putBe32(out, countWord);
    for (unsigned int i = 0; i < zones; ++i)
    {
        Bytes zone(36);
        zone[0] = static_cast<unsigned char>(i); // "Transmit Channel"
        zone[31] = 7;                            // "Control Slider Control Number"
        putRecord(out, zone);
    }
    return out;
}

class MasterConversion : public ConversionFixture
{
protected:
    // Brindle and Wendle take the 83-byte older layout and Ferrule the sibling records, so the
    // form must match the builder that made the bytes.
    enum Form
    {
        Brindle,
        Wendle,
        Ferrule
    };
    unsigned int convert(Form form, const Bytes& bytes, ContSrv::Data& target)
    {
        auto source = dataOf(bytes);
        switch (form)
        {
        case Brindle:
            return converter.convertMasterForBrindle(*source, target);
        case Wendle:
            return converter.convertMasterForWendle(*source, target);
        default:
            return converter.convertMasterForFerrule(*source, target);
        }
    }
    unsigned char commonLeaf(unsigned short index) { return leaf(master().common.param8, index); }
    unsigned char zoneLeaf(unsigned short zone, unsigned short index)
    {
        return leaf(master().zoneNode(zone).param8, index);
    }
};

TEST_F(MasterConversion, ModeKnobAndZoneSwitchRules)
{
    struct Case
    {
        Form form;
        unsigned char mode, zoneSwitch, knob;
        // "Mode Change", bank MSB, bank LSB, "Knob Function Select", "Knob/Slider Zone on/off"
        unsigned char expected[5];
    };
    // Modes 2 and 3 both become 3 and replace the stored bank 1/2 with 63/68, while modes 0 and 1
    // keep mode and bank. The knob result depends on the form too: knob 6 gives 0 on Brindle but 1
    // on Ferrule, with the zone flag on in both cases.
    const Case cases[] = {
        {Brindle, 2, 0, 0, {3, 63, 68, 0, 1}}, {Brindle, 3, 0, 0, {3, 63, 68, 0, 1}},
        {Brindle, 1, 1, 3, {1, 1, 2, 2, 0}},   {Brindle, 1, 1, 6, {1, 1, 2, 0, 1}},
        {Ferrule, 1, 1, 6, {1, 1, 2, 1, 1}},   {Ferrule, 2, 1, 1, {3, 63, 68, 2, 0}},
        {Wendle, 0, 1, 4, {0, 1, 2, 3, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.form << " mode " << int(c.mode) << " knob " << int(c.knob));
        const Bytes bytes = c.form == Ferrule ? siblingMaster(c.mode, c.zoneSwitch, c.knob, 4, 4)
                                              : olderMaster(c.mode, c.zoneSwitch, c.knob);
        ContSrv::Data target;
        ASSERT_EQ(ContSrv::ContRes_Success, convert(c.form, bytes, target));
        readMasterBack(target);
        EXPECT_EQ(c.expected[0], commonLeaf(0));
        EXPECT_EQ(c.expected[1], commonLeaf(1));
        EXPECT_EQ(c.expected[2], commonLeaf(2));
        EXPECT_EQ(33, commonLeaf(3));
        EXPECT_EQ(c.zoneSwitch, commonLeaf(4));
        EXPECT_EQ(c.expected[3], commonLeaf(5));
        EXPECT_EQ(0, commonLeaf(6));
        EXPECT_EQ(c.expected[4], commonLeaf(7));
    }
}

TEST_F(MasterConversion, OlderZonesUnpackTheirBits)
{
    Bytes bytes = olderMaster(1, 1, 0);
    for (unsigned int z = 0; z < 4; ++z)
    {
        // Zone 3 starts at 19 + 16 * 3 = 67 and covers bytes 67 to 82, the end of the data.
        unsigned char* zone = bytes.data() + 19 + 16 * z;
        // z + 3 runs from 3 to 6 and stays below bit 5, so channel and switch share the byte
        // without touching each other. Zone 1 stores 0x24 and must come back as channel 4 with
        // leaf 2 on.
        zone[0] = static_cast<unsigned char>(0x20 | (z + 3)); // channel z + 3, "TG Switch"
        zone[5] = 0x05;                                       // bank select for TG, "Transmit RB"
        zone[12] = 0x48;                                      // bit 3 bank select for MIDI, bit 6 PB
        zone[13] = 0x41;                                      // FC2, assignable knob
        zone[14] = 12;
        zone[15] = 20;
    }
    struct Case
    {
        Form form;
        unsigned char rb;
        unsigned char knob;
    };
    // The single model has no "Transmit RB" and always answers knob control number 10.
    for (const Case& c : {Case{Brindle, 1, 20}, Case{Wendle, 0, 10}})
    {
        SCOPED_TRACE(c.form);
        ContSrv::Data target;
        ASSERT_EQ(ContSrv::ContRes_Success, convert(c.form, bytes, target));
        readMasterBack(target);
        EXPECT_EQ("Stage", text(master().common.nameLeaf, &master()));
        for (unsigned short z = 0; z < 4; ++z)
        {
            SCOPED_TRACE(z);
            EXPECT_EQ(z + 3, zoneLeaf(z, 0));
            // Leaves 1, 13, 17 and 25 are expected to be 0 and catch a conversion that turns on
            // more flags than it should.
            EXPECT_EQ(0, zoneLeaf(z, 1));
            EXPECT_EQ(1, zoneLeaf(z, 2));
            EXPECT_EQ(1, zoneLeaf(z, 12));
            EXPECT_EQ(0, zoneLeaf(z, 13));
            EXPECT_EQ(1, zoneLeaf(z, 14));
            EXPECT_EQ(c.rb, zoneLeaf(z, 16));
            EXPECT_EQ(0, zoneLeaf(z, 17));
            EXPECT_EQ(1, zoneLeaf(z, 23));
            EXPECT_EQ(1, zoneLeaf(z, 24));
            EXPECT_EQ(1, zoneLeaf(z, 30));
            EXPECT_EQ(0, zoneLeaf(z, 25));
            EXPECT_EQ(12, zoneLeaf(z, 31));
            EXPECT_EQ(c.knob, zoneLeaf(z, 32));
        }
    }
}

// The count word says 2, but four zone records follow and all four are read.
TEST_F(MasterConversion, SiblingMasterTakesFourZonesWhateverItsCountSays)
{
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, convert(Ferrule, siblingMaster(1, 1, 0, 2, 4), target));
    readMasterBack(target);
    EXPECT_EQ("Sibling Master Twent", text(master().common.nameLeaf, &master()));
    for (unsigned short z = 0; z < 4; ++z)
    {
        EXPECT_EQ(z, zoneLeaf(z, 0));
        EXPECT_EQ(7, zoneLeaf(z, 31));
        EXPECT_EQ(10, zoneLeaf(z, 32)); // no sibling byte: the initial value
    }

    // Only two zone records exist here, so the conversion fails for want of the third. The target
    // is not rolled back: it already holds the count 4 and three records, so a caller must go by
    // the result code and not by the count.
    ContSrv::Data cut;
    EXPECT_EQ(ContSrv::ContRes_ReadError, convert(Ferrule, siblingMaster(1, 1, 0, 2, 2), cut));
    unsigned int count = 0;
    EXPECT_EQ(3u, recordsOf(cut, 1, &count).size()); // common and the first two zones stay
    EXPECT_EQ(4u, count);
}

// ---- System settings
// -----------------------------------------------------------------------------------------

// Converted system data loaded node by node into a system model of this editor's shape.
class SystemConversion : public ConversionFixture
{
protected:
    // The spec has to provide the two audio input parts, eight tunings and three quick setups that
    // load asks for by index.
    SystemConversion() : system(&manager, CMA::SystemModelSpec{0, 2, 2, 8, 3})
    {
        system.startAsLocalServer("", false);
        system.initialize(true);
    }

    // Loads the records in the system data's order; answers how many there were.
    std::size_t load(const ContSrv::Data& data)
    {
        // Records are matched to nodes by position alone, so the node list has to follow the order
        // the conversion writes: six nodes up to masterEffect, 8 tunings, the sequencer, 3 quick
        // setups and the remote, 19 in all. A node moved in the list would receive another node's
        // bytes.
        const std::vector<Record> records = recordsOf(data, -1);
        std::vector<ModelSrv::ModelPart*> nodes = {&system.system,           system.audioInputPart(0),
                                                   system.audioInputPart(1), &system.adInsertion,
                                                   &system.masterEq,         &system.masterEffect};
        for (unsigned short i = 0; i < 8; ++i)
            nodes.push_back(system.microTuning(i));
        nodes.push_back(&system.sequencer);
        for (unsigned short i = 0; i < 3; ++i)
            nodes.push_back(system.quickSetup(i));
        nodes.push_back(&system.remote);
        // Stops at the shorter of the two lists, so a wrong number of records causes no access out
        // of range; the returned count lets a test notice it.
        for (std::size_t i = 0; i < records.size() && i < nodes.size(); ++i)
            nodes[i]->setMemoryImage(data.payloadBytes() + records[i].at, records[i].size, true,
                                     ModelSrv::ModelPartIndex_All);
        return records.size();
    }

    unsigned char systemLeaf(unsigned short index) { return leaf(system.system.param8, index); }
    std::string tuningName(unsigned short i) { return text(system.microTuning(i)->name, &system); }

    CMA::SystemParameterModel system;
};

enum OlderSystem
{
    BrindleSystem,
    SennetSystem,
    WendleSystem
};
// sequencer and remote are byte offsets into the flat data. In all three layouts remote is the
// last byte, for example 1555 of 1556.
struct OlderSystemLayout
{
    OlderSystem which;
    std::size_t size;
    std::size_t sequencer;
    std::size_t remote;
};
constexpr OlderSystemLayout olderSystems[] = {
    {BrindleSystem, 1556, 1241, 1555},
    {SennetSystem, 545, 262, 544},
    {WendleSystem, 593, 310, 592},
};

TEST_F(SystemConversion, OlderSystemsSettingsTuningsSequencerAndRemote)
{
    for (const OlderSystemLayout& layout : olderSystems)
    {
        SCOPED_TRACE(layout.which);
        Bytes bytes(layout.size);
        // The settings start at byte 96 in all three layouts; only the later offsets differ.
        unsigned char* setting = bytes.data() + 96;
        setting[0] = 101; // "Master Volume"
        setting[2] = 16;  // Master Tune nibbles 0, 4, 0, 0 (the high bits are not read)
        setting[3] = 4;
        setting[31] = 5;                  // "Power on Mode" 5 → 0
        setting[49] = 100;                // "FS Assign" 100 → 88
        // The source has FC2 before FC1, while the model has FC1 at leaf 33 and FC2 at leaf 34.
        // The different values 9 and 8 show whether the two were crossed.
        setting[57] = 9;                  // "FC2 Control Number"
        setting[58] = 8;                  // "FC1 Control Number"
        bytes[layout.sequencer + 3] = 77; // "Click Volume"
        bytes[layout.sequencer + 4] = 3;  // "Click Type"
        bytes[layout.sequencer + 12] = 1; // "MIDI Sync"
        bytes[layout.sequencer + 13] = 0; // "MIDI Clock Out"
        bytes[layout.sequencer + 14] = 2; // "Sequencer Control"
        bytes[layout.remote] = 2;         // "DAW Select" 1

        auto source = dataOf(bytes);
        ContSrv::Data target;
        const unsigned int result =
            layout.which == BrindleSystem  ? converter.convertSystemForBrindle(*source, target)
            : layout.which == SennetSystem ? converter.convertSystemForSennet(*source, target)
                                           : converter.convertSystemForWendle(*source, target);
        ASSERT_EQ(ContSrv::ContRes_Success, result);
        EXPECT_EQ(19u, load(target));
        EXPECT_EQ(101, systemLeaf(0));
        EXPECT_EQ(1024, leaf(system.system.param16, 0));
        EXPECT_EQ(0, systemLeaf(22));
        EXPECT_EQ(88, systemLeaf(29));
        EXPECT_EQ(9, systemLeaf(34));
        EXPECT_EQ(8, systemLeaf(33));
        EXPECT_EQ(86, systemLeaf(35));
        EXPECT_EQ(44, systemLeaf(40));
        EXPECT_EQ(2, systemLeaf(52));
        // The test writes no tuning names, so numbered ones are expected, counting from 1 while
        // the model's index counts from 0.
        for (unsigned short i = 0; i < 8; ++i)
            EXPECT_EQ("Init Tuning " + std::to_string(i + 1), tuningName(i));
        // Leaves 2 to 6 come from offsets 3, 4, 12, 13 and 14 of the sequencer part. Leaf 1 is
        // expected to be 1 although the test sets no byte for it.
        const unsigned char sequencer[7] = {0, 1, 77, 3, 1, 0, 2};
        for (unsigned short k = 0; k < 7; ++k)
            EXPECT_EQ(sequencer[k], leaf(system.sequencer.param8, k)) << k;
        const unsigned char remote[5] = {1, 0, 2, 0, 1};
        for (unsigned short k = 0; k < 5; ++k)
            EXPECT_EQ(remote[k], leaf(system.remote.param8, k)) << k;
    }
}

// The four bytes act as hex digits, highest first: 0, 3, 15, 15 is 3 * 256 + 15 * 16 + 15 = 1023.
// The 16 in the second case has its low half clear, so it counts as 0 and the tune stays 1024.
TEST_F(SystemConversion, OlderMasterTuneTakesTheLowFourBitsOfEachByte)
{
    struct Case
    {
        unsigned char bytes[4];
        unsigned short tune;
    };
    const Case cases[] = {
        {{0, 4, 0, 0}, 1024}, {{16, 4, 0, 0}, 1024}, {{0, 3, 15, 15}, 1023}, {{0, 0, 0, 0}, 0}};
    for (const Case& c : cases)
    {
        Bytes bytes(1556);
        std::memcpy(bytes.data() + 98, c.bytes, 4);
        auto source = dataOf(bytes);
        ContSrv::Data target;
        ASSERT_EQ(ContSrv::ContRes_Success, converter.convertSystemForBrindle(*source, target));
        load(target);
        EXPECT_EQ(c.tune, leaf(system.system.param16, 0)) << c.tune;
    }
}

// A sibling system: setting, A/D, two audio parts, the skipped record, master, eight tunings, sequencer.
Bytes siblingSystem(unsigned char daw, std::size_t skippedSize = 144)
{
    // The record order below is part of the format. These 15 records become 19 in the result: the
    // quick setups and the remote have no record of their own here, and the DAW number for the
    // remote sits in this first record.
    Bytes setting(348);
    putText(setting, 32, "/user/autoload");
    setting[292] = 111; // "Master Volume"
    setting[319] = 2;   // "Power on Mode"
    setting[333] = 1;   // leaf 34 "FC2 Control Number"
    setting[339] = daw;
    setting[344] = 0x00; // Master Tune 0x0300, least significant first
    setting[345] = 0x03;
    Bytes ad(92);
    ad[0] = 2;
    Bytes out;
    putRecord(out, setting);
    putRecord(out, ad);
    Bytes audio(8);
    audio[1] = 55;
    audio[6] = 70; // output select 70 → 0
    putRecord(out, audio);
    putRecord(out, audio);
    putRecord(out, Bytes(skippedSize, 0xEE));
    putRecord(out, Bytes(68));
    for (unsigned int i = 0; i < 8; ++i)
    {
        Bytes tuning(36);
        putText(tuning, 0, "Tuning " + std::to_string(i));
        // A different value in each tuning reveals a wrong order: tuning 3 carries 103.
        tuning[24] = static_cast<unsigned char>(100 + i); // "C"
        putRecord(out, tuning);
    }
    Bytes sequencer(36);
    sequencer[2] = 66; // "Click Volume"
    sequencer[11] = 1; // "MIDI Sync"
    putRecord(out, sequencer);
    return out;
}

// The skipped record has 168 bytes here and the default 144 in SiblingDawSelectMap, and both sizes
// are accepted.
TEST_F(SystemConversion, SiblingSystemReadsEveryRecord)
{
    auto source = dataOf(siblingSystem(1, 168));
    ContSrv::Data target;
    ASSERT_EQ(ContSrv::ContRes_Success, converter.convertSystemForFerrule(*source, target));
    EXPECT_EQ(19u, load(target));
    EXPECT_EQ(111, systemLeaf(0));
    EXPECT_EQ(2, systemLeaf(22));
    EXPECT_EQ(1, systemLeaf(34));
    EXPECT_EQ(2, systemLeaf(25)); // from the A/D record
    EXPECT_EQ(0x300, leaf(system.system.param16, 0));
    EXPECT_EQ("/user/autoload", text(system.system.autoloadPath, &system));
    EXPECT_EQ(55, leaf(system.audioInputPart(1)->param8, 1));
    EXPECT_EQ(0, leaf(system.audioInputPart(1)->param8, 6));
    for (unsigned short i = 0; i < 8; ++i)
    {
        EXPECT_EQ("Tuning " + std::to_string(i), tuningName(i));
        EXPECT_EQ(100 + i, leaf(system.microTuning(i)->param8, 0));
    }
    // Source byte 2 goes to leaf 2 but byte 11 goes to leaf 4, so the sequencer record cannot be
    // copied straight across.
    EXPECT_EQ(66, leaf(system.sequencer.param8, 2));
    EXPECT_EQ(1, leaf(system.sequencer.param8, 4));
    EXPECT_EQ(1, leaf(system.remote.param8, 0));
}

// 2 and 3 change places, 0 and 1 stay, and 9, which has no entry of its own, becomes 0.
TEST_F(SystemConversion, SiblingDawSelectMap)
{
    const unsigned char cases[][2] = {{0, 0}, {1, 1}, {2, 3}, {3, 2}, {9, 0}};
    for (const auto& c : cases)
    {
        auto source = dataOf(siblingSystem(c[0]));
        ContSrv::Data target;
        ASSERT_EQ(ContSrv::ContRes_Success, converter.convertSystemForFerrule(*source, target));
        load(target);
        EXPECT_EQ(c[1], leaf(system.remote.param8, 0)) << int(c[0]);
    }
}

TEST_F(SystemConversion, SiblingSkippedRecordOfAnotherSizeIsRefusedAfterTheFirstRecords)
{
    // 150 is neither 144 nor 168. The four records already written when the refusal comes stay in
    // the target.
    auto source = dataOf(siblingSystem(0, 150));
    ContSrv::Data target;
    EXPECT_EQ(ContSrv::ContRes_BadFileFormat, converter.convertSystemForFerrule(*source, target));
    // "system", both audio input parts and "adInsertion".
    EXPECT_EQ(4u, recordsOf(target, -1).size());

    Bytes cut = siblingSystem(0);
    // Keeps the whole first record (4 + 348 bytes), then a 4-byte header and 50 of the 92 A/D
    // bytes. Nothing is written although the settings are complete: the system record also takes
    // leaf 25 from the A/D record, so it needs both.
    cut.resize(4 + 348 + 4 + 50);
    auto shortSource = dataOf(cut);
    ContSrv::Data nothing;
    EXPECT_EQ(ContSrv::ContRes_BadFileFormat, converter.convertSystemForFerrule(*shortSource, nothing));
    EXPECT_EQ(0u, nothing.payloadSize());
}

} // namespace master_system_conversion_test
