/*
 * Checks the SysEx address and data-size tables against a written-out receive map, and the helpers
 * that read a part index or a bulk checksum from a message. The map is a list of blocks, each
 * naming the tables to search, the high and mid bytes to look for and the low bytes expected. A
 * parameterized test collects the low bytes found in the tables and compares the two sets. Further
 * tests pin single entries, run lengths and the agreement of address and size tables by leaf
 * index. The message tests need no tables of their own and work on literal byte rows.
 */
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "message/SysExAddressTables.h"
#include "message/SysExCheck.h"

namespace sysex_address_tables_test
{

using namespace CMA;

namespace
{

using Bytes = std::vector<unsigned char>;

// A set of low bytes as the receive map lists them: "00 01 06-0B", "odd 03-21" (every odd byte of the
// range), "even 26-36".
std::set<unsigned char> lowSet(const std::string& text)
{
    // A set, so the order of the tokens and repeated values make no difference to the comparison.
    std::set<unsigned char> out;
    std::istringstream in(text);
    std::string token;
    // Distance between the values of a range. It is changed by a word token and holds for the one
    // range or value that follows.
    int step = 1;
    while (in >> token)
    {
        // Both words just set a step of 2; whether the values are odd or even comes from the start
        // of the range. "even 26-36" gives the nine values 26, 28 and so on up to 36.
        if (token == "odd" || token == "even")
        {
            step = 2;
            continue;
        }
        // A token without a dash is a single value, treated as a range that starts and ends at the
        // same number. Numbers are hexadecimal without a prefix.
        const auto dash = token.find('-');
        const int from = std::stoi(token.substr(0, dash), nullptr, 16);
        const int to = dash == std::string::npos ? from : std::stoi(token.substr(dash + 1), nullptr, 16);
        // Counts in int, so a range ending at FF would still stop instead of wrapping to 0.
        for (int b = from; b <= to; b += step)
            out.insert(static_cast<unsigned char>(b));
        // Back to single steps: in "00 odd 03-21 02" the closing 02 is read normally. The whole
        // text gives 18 values, 16 of them from the range.
        step = 1;
    }
    return out;
}

// One registration: every entry of these tables whose high and mid bytes are h and m.
struct Registration
{
    // Points at the tables themselves and copies nothing. Tables that belong to other blocks may
    // be listed too, since the test filters entries by the two address bytes.
    std::vector<const SysExAddrTable*> tables;
    unsigned char high;
    unsigned char mid;
};

// One test case. The name is a label for failure messages and may be shared by several blocks; the
// registrations decide what is searched and lows is the expected result in the notation of lowSet.
struct Block
{
    const char* name;
    std::vector<Registration> registrations;
    const char* lows;
};

// The test framework uses this to print a failing parameter; without it the output would be a dump
// of the object's bytes.
std::ostream& operator<<(std::ostream& out, const Block& block)
{
    return out << block.name;
}

// The blocks of the receive map, each with the tables its registrations read and the low bytes it accepts.
// "as 00 03" (an effect block): 00, every odd byte 03 to 21, and 02.
const char* const effect = "00 odd 03-21 02";
// The longer effect block: its odd run goes on to 41, which makes 32 values, or 34 with 00 and 02.
const char* const effectL = "00 odd 03-41 02";

// The lists from here on group the same kind of table for normal voice, drum voice, performance
// and multi. One list can serve several blocks, because entries with a different high or mid byte
// are passed over in the search.
const std::vector<const SysExAddrTable*> reverb8{
    &sysExNormalVoiceReverbParam8AddrTable, &sysExDrumVoiceReverbParam8AddrTable,
    &sysExPerfReverbParam8AddrTable, &sysExMultiReverbParam8AddrTable};
const std::vector<const SysExAddrTable*> reverb16{
    &sysExNormalVoiceReverbParam16AddrTable, &sysExDrumVoiceReverbParam16AddrTable,
    &sysExPerfReverbParam16AddrTable, &sysExMultiReverbParam16AddrTable};
const std::vector<const SysExAddrTable*> chorus8{
    &sysExNormalVoiceChorusParam8AddrTable, &sysExDrumVoiceChorusParam8AddrTable,
    &sysExPerfChorusParam8AddrTable, &sysExMultiChorusParam8AddrTable};
const std::vector<const SysExAddrTable*> chorus16{
    &sysExNormalVoiceChorusParam16AddrTable, &sysExDrumVoiceChorusParam16AddrTable,
    &sysExPerfChorusParam16AddrTable, &sysExMultiChorusParam16AddrTable};
// Holds common and part tables of both value widths together. The mid byte 30 picks the common
// entries for high bytes 30 and 36, while high bytes 34 and 38 with mid byte 00 pick the part
// entries.
const std::vector<const SysExAddrTable*> arp{
    &sysExNormalVoiceArpCommonParam8AddrTable,  &sysExDrumVoiceArpCommonParam8AddrTable,
    &sysExPerfArpCommonParam8AddrTable,         &sysExMultiArpCommonParam8AddrTable,
    &sysExNormalVoiceArpCommonParam16AddrTable, &sysExDrumVoiceArpCommonParam16AddrTable,
    &sysExPerfArpCommonParam16AddrTable,        &sysExMultiArpCommonParam16AddrTable,
    &sysExNormalVoiceArpPartParam8AddrTable,    &sysExDrumVoiceArpPartParam8AddrTable,
    &sysExPerfArpPartParam8AddrTable,           &sysExMultiArpPartParam8AddrTable,
    &sysExNormalVoiceArpPartParam16AddrTable,   &sysExDrumVoiceArpPartParam16AddrTable,
    &sysExPerfArpPartParam16AddrTable,          &sysExMultiArpPartParam16AddrTable};
const std::vector<const SysExAddrTable*> partEq{
    &sysExNormalVoicePartEqParam8AddrTable, &sysExDrumVoicePartEqParam8AddrTable,
    &sysExPerfPartEqParam8AddrTable, &sysExMultiPartEqParam8AddrTable};
const std::vector<const SysExAddrTable*> partParam8{&sysExPerfPartParam8AddrTable,
                                                    &sysExMultiPartParam8AddrTable};
const std::vector<const SysExAddrTable*> partVoice{&sysExPerfPartVoiceAddrTable,
                                                   &sysExMultiPartVoiceAddrTable};
const std::vector<const SysExAddrTable*> voiceName{&sysExNormalVoiceNameAddrTable,
                                                   &sysExDrumVoiceNameAddrTable};
const std::vector<const SysExAddrTable*> voiceCommon{&sysExNormalVoiceCommonParam8AddrTable,
                                                     &sysExDrumVoiceCommonParam8AddrTable};
// Serves three blocks: 41 and 42 are the two halves of a normal voice element, and 47 is the drum
// voice counterpart.
const std::vector<const SysExAddrTable*> element{
    &sysExNormalVoiceElementParam8AddrTable, &sysExDrumVoiceElementParam8AddrTable,
    &sysExNormalVoiceElementParam16AddrTable, &sysExDrumVoiceElementParam16AddrTable};
const std::vector<const SysExAddrTable*> audition{
    &sysExNormalVoiceAuditionParam8AddrTable, &sysExDrumVoiceAuditionParam8AddrTable,
    &sysExNormalVoiceAuditionParam16AddrTable, &sysExDrumVoiceAuditionParam16AddrTable};
const std::vector<const SysExAddrTable*> multiName{&sysExPerfNameAddrTable, &sysExMultiNameAddrTable};
const std::vector<const SysExAddrTable*> multiCommon{&sysExPerfCommonParam8AddrTable,
                                                     &sysExMultiCommonParam8AddrTable};
const std::vector<const SysExAddrTable*> audioPart{&sysExPerfAudioPartParam8AddrTable,
                                                   &sysExMultiAudioPartParam8AddrTable};

std::vector<Block> blocks()
{
    // A name such as "00 30-37" gives the range of mid bytes on the wire, while its registration
    // holds the mid byte stored in the tables, here 00. Blocks with several registrations expect
    // the union of what these find.
    std::vector<Block> out = {
        {"00 00",
         {{{&sysExSystemParam8AddrTable, &sysExSystemParam16AddrTable}, 0x00, 0x00}},
         "00 01 06-0B 0D 0E 11 12 14 15 18-20 23 28-35 37-39 3B-3E 40 02"},
        {"00 40", {{{&sysExVoiceAudioPartParam8AddrTable}, 0x00, 0x00}}, "00-04 06 07"},
        {"00 03", {{{&sysExADInsAParam16AddrTable}, 0x00, 0x03}}, effect},
        {"00 04", {{{&sysExADInsBParam16AddrTable}, 0x00, 0x04}}, effect},
        {"00 20", {{{&sysExVoiceMasterEqParam8AddrTable}, 0x00, 0x20}}, "00-06 08-0A 0C-0E 10-13"},
        {"00 21",
         {{{&sysExVoiceMasterEffectParam16AddrTable, &sysExVoiceMasterEffectParam8AddrTable}, 0x00, 0x21}},
         "00 odd 03-21 02 23"},
        {"00 30-37", {{{&sysExSystemMicroTuningParam8AddrTable}, 0x00, 0x00}}, "even 00-16"},
        {"00 50-57", {{{&sysExMicroTuningNameAddrTable}, 0x00, 0x00}}, "00-13"},
        {"00 60-62",
         {{{&sysExQuickSetupNameAddrTable, &sysExSystemQuickSetupParam8AddrTable}, 0x00, 0x00}},
         "00-07 08-0B"},
        {"00 05", {{{&sysExSystemSeqSetupParam8AddrTable}, 0x00, 0x05}}, "00-03 0B-0D"},
        {"00 06", {{{&sysExSystemRemoteParam8AddrTable}, 0x00, 0x06}}, "00-04"},
        {"01 00",
         {{{&sysExRemoteTemplateNameAddrTable, &sysExRemoteVstiNameAddrTable,
            &sysExRemoteCommonParam8AddrTable},
           0x01,
           0x00}},
         "00-0C 0D-18 19 1A"},
        {"01 10-1B",
         {{{&sysExControllerParamNameAddrTable, &sysExControllerParamIdAddrTable,
            &sysExRemoteControllerParam8AddrTable},
           0x01,
           0x00}},
         "09-17 00 18 19"},
        {"01 20", {{{&sysExAddRemoteParam8AddrTable}, 0x01, 0x20}}, "00"},
        {"01 21", {{{&sysExAddRemoteParam8AddrTable}, 0x01, 0x21}}, "00"},
        {"30 00",
         {{multiName, 0x30, 0x00}, {multiCommon, 0x30, 0x00}, {partParam8, 0x30, 0x00}},
         "00-13 18 19 1E 1F 21-26 28-2B 2E 2F 31-33 35 36 38-3C 3F 40 42 43 4C 4D"},
        {"31 00-03",
         {{partVoice, 0x31, 0x00}, {partParam8, 0x31, 0x00}, {partEq, 0x31, 0x00}},
         "01-03 00 04-0F 11 13 14 16 17 19-2C 2E 2F 3D 3E 31 33 35 37-39 3B"},
        {"32 00-03", {{{&sysExMasterZoneParam8AddrTable}, 0x32, 0x00}}, "00-04 06-0F"},
        {"33 00",
         {{{&sysExMasterNameAddrTable, &sysExMasterCommonParam8AddrTable}, 0x33, 0x00}},
         "00-13 19-1F"},
        {"35 40 41", {{audioPart, 0x35, 0x00}}, "00-04 06 07"},
        {"36 00",
         {{multiName, 0x36, 0x00}, {multiCommon, 0x36, 0x00}, {partParam8, 0x36, 0x00}},
         "00-13 1E 3F 40 4C 4D"},
        {"37 00-0F",
         {{partVoice, 0x37, 0x00}, {partParam8, 0x37, 0x00}, {partEq, 0x37, 0x00}},
         "01-03 04-0F 11 13 14 16 17 19-1D 1F-2C 2E 2F 3D 3E 31 33 35 37-39 3B"},
        {"39 40", {{audioPart, 0x39, 0x00}}, "00-04 06 07"},
        {"40 00",
         {{voiceName, 0x40, 0x00},
          {voiceCommon, 0x40, 0x00},
          {{&sysExNormalVoiceInsParam8AddrTable, &sysExDrumVoiceInsParam8AddrTable}, 0x40, 0x00},
          {partEq, 0x40, 0x00}},
         "00-13 18 19 1E-26 28-2B 39-3C 40-4D 4E 2D 2F 31 33-35 37"},
        {"40 05",
         {{{&sysExNormalVoiceInsLParam16AddrTable, &sysExDrumVoiceInsLParam16AddrTable}, 0x40, 0x05}},
         effectL},
        {"40 06",
         {{voiceCommon, 0x40, 0x06}},
         "00 01 03 05 06 08 0A 0B 0D 0F 10 12 14 15 17 19 1A 1C 1E-2A 2C 2D 2F 30 32-44"},
        {"40 30", {{arp, 0x40, 0x30}}, "00 01 0D 13-1F 21 27 29-31 odd 33-43 45 47 49 4B 4D"},
        {"40 07", {{audition, 0x40, 0x07}}, "02 03 00"},
        {"41 00-07",
         {{element, 0x41, 0x00}},
         "00-02 05-15 17-19 1B 1D 1E 20-23 25-2D 2F-37 39 3B 3D 3F-43 45-4E 50 52 54 56 58-5E 03"},
        {"42 00-07",
         {{element, 0x42, 0x00}},
         "00 01 03 05-07 0A 0C 0E-13 15 17 19 1B 1D-28 2A 2C 2E 30-34 36 37 39-45"},
        {"46 00",
         {{voiceName, 0x46, 0x00},
          {voiceCommon, 0x46, 0x00},
          {{&sysExNormalVoiceInsParam8AddrTable, &sysExDrumVoiceInsParam8AddrTable}, 0x46, 0x00},
          {partEq, 0x46, 0x00}},
         "00-13 18 19 1E 1F 21 22 2A 2B 39-3C 40 42-45 47 48 46 2D 2F 31 33-35 37"},
        {"46 05",
         {{{&sysExNormalVoiceInsLParam16AddrTable, &sysExDrumVoiceInsLParam16AddrTable}, 0x46, 0x05}},
         effectL},
        {"46 08", {{voiceCommon, 0x46, 0x08}}, "00 01 03 05 06 08 0A 0B 0D 0F 10 12 14 15 17 19 1A 1C"},
        {"47 00-48",
         {{element, 0x47, 0x00}},
         "00 01 03-05 08-0C 0E-11 13-15 19 1C-1E 20 22 23 25 27-29 2B 2C 2E 06"},
    };
    // The performance and multi effect and arpeggio blocks, and the voices' ones that are laid out alike.
    for (unsigned char high : {0x30, 0x36, 0x40, 0x46})
    {
        // These names come back for each high byte, so the failure message of the test adds the
        // high byte to tell them apart.
        out.push_back({"reverb", {{reverb8, high, 0x01}, {reverb16, high, 0x01}}, "23 24 00 odd 03-21 02"});
        // The chorus block expects one low byte more than reverb, 25, and has the same effect
        // parameters otherwise.
        out.push_back({"chorus", {{chorus8, high, 0x02}, {chorus16, high, 0x02}}, "23-25 00 odd 03-21 02"});
    }
    for (unsigned char high : {0x30, 0x36})
    {
        out.push_back({"insertion A",
                       {{{&sysExPerfInsAParam16AddrTable, &sysExMultiInsAParam16AddrTable}, high, 0x03}},
                       effect});
        out.push_back({"insertion B",
                       {{{&sysExPerfInsBParam16AddrTable, &sysExMultiInsBParam16AddrTable}, high, 0x04}},
                       effect});
        out.push_back(
            {"master EQ",
             {{{&sysExPerfMasterEqParam8AddrTable, &sysExMultiMasterEqParam8AddrTable}, high, 0x10}},
             "00-06 08-0A 0C-0E 10-13"});
        out.push_back(
            {"master effect",
             {{{&sysExPerfMasterEffectParam8AddrTable, &sysExMultiMasterEffectParam8AddrTable}, high, 0x11},
              {{&sysExPerfMasterEffectParam16AddrTable, &sysExMultiMasterEffectParam16AddrTable},
               high,
               0x11}},
             "23 00 odd 03-21 02"});
        // For performance and multi the common block is short. The voices' blocks at 40 30 and 46
        // 30 have the longer list because they include part parameters.
        out.push_back({"arpeggio common", {{arp, high, 0x30}}, "00 03-05 07 09 0B 01"});
    }
    for (unsigned char high : {0x34, 0x38})
        out.push_back(
            {"arpeggio part", {{arp, high, 0x00}}, "00-03 06-12 14 1A 1C-24 even 26-36 38 3A 3C 3E 40"});
    for (unsigned char high : {0x40, 0x46})
    {
        out.push_back(
            {"voice insertion A",
             {{{&sysExNormalVoiceInsAParam16AddrTable, &sysExDrumVoiceInsAParam16AddrTable}, high, 0x03}},
             effect});
        out.push_back(
            {"voice insertion B",
             {{{&sysExNormalVoiceInsBParam16AddrTable, &sysExDrumVoiceInsBParam16AddrTable}, high, 0x04}},
             effect});
    }
    // The same low bytes as block 40 30; a change to the voice arpeggio layout has to be made in
    // both lists.
    out.push_back({"46 30", {{arp, 0x46, 0x30}}, "00 01 0D 13-1F 21 27 29-31 odd 33-43 45 47 49 4B 4D"});
    out.push_back({"46 07", {{audition, 0x46, 0x07}}, "02 03 00"});
    return out;
}

class AddressMap : public ::testing::TestWithParam<Block>
{
};

} // namespace

// Builds the set of low bytes from the tables and compares it with the written list in both
// directions, so a missing address and an extra one both fail. Two tables that share an address
// count once; this test does not report such sharing.
TEST_P(AddressMap, LowBytesOfABlockAreThoseItsRegistrationsAccept)
{
    const Block& block = GetParam();
    std::set<unsigned char> lows;
    for (const Registration& registration : block.registrations)
    {
        // An empty list would add nothing and could hide a registration that was left unfilled, so
        // it ends the case at once.
        ASSERT_FALSE(registration.tables.empty());
        for (const SysExAddrTable* table : registration.tables)
        {
            for (unsigned short leaf = 0; leaf < table->count; ++leaf)
            {
                const unsigned char* a = table->address(leaf);
                // Leaves without an address return null and are skipped; the null test must come
                // before the bytes are read.
                if (a != nullptr && a[0] == registration.high && a[1] == registration.mid)
                    lows.insert(a[2]);
            }
        }
    }
    // The high byte is printed in decimal, so 46 hex appears as 70. The first registration is
    // enough for this, as those of one block share the high byte.
    EXPECT_EQ(lows, lowSet(block.lows))
        << "block " << block.name << " at " << int(block.registrations[0].high);
}

// Makes one test out of each block, so a wrong block fails by itself and the others still run.
INSTANTIATE_TEST_SUITE_P(EveryBlock, AddressMap, ::testing::ValuesIn(blocks()));

TEST(AddressLookup, SharedAndMovedEntries)
{
    // Turns a missing address into an empty list. Comparing it with three expected bytes then
    // fails normally instead of reading through null.
    auto bytes = [](const unsigned char* a) { return a == nullptr ? Bytes{} : Bytes{a[0], a[1], a[2]}; };
    // The insertion part switch leaves the part block for the common one, with four data bytes.
    EXPECT_EQ(bytes(sysExPerfPartParam8AddrTable.address(54)), (Bytes{0x30, 0x00, 0x4D}));
    EXPECT_EQ(sysExMultiPartParam8SpecTable.size(54), 4);
    // Performance and multi share leaf numbers but not the set of addressed leaves. Leaves 0 and
    // 55 have an address in the performance table and none in the multi table, so code that walks
    // one of them must expect null.
    EXPECT_EQ(bytes(sysExPerfPartParam8AddrTable.address(55)), (Bytes{0x31, 0x00, 0x1E}));
    EXPECT_EQ(bytes(sysExPerfPartParam8AddrTable.address(0)), (Bytes{0x31, 0x00, 0x00}));
    EXPECT_EQ(sysExMultiPartParam8AddrTable.address(0), nullptr);
    EXPECT_EQ(sysExMultiPartParam8AddrTable.address(55), nullptr);
    EXPECT_EQ(bytes(sysExMultiPartParam8AddrTable.address(56)), (Bytes{0x37, 0x00, 0x3D}));
    // Leaf 7 of an audio part leaves its own block as well and lands on the low byte 4D of the
    // common block. The voice table has the same leaf without an address.
    EXPECT_EQ(bytes(sysExMultiAudioPartParam8AddrTable.address(7)), (Bytes{0x36, 0x00, 0x4D}));
    EXPECT_EQ(sysExVoiceAudioPartParam8AddrTable.address(7), nullptr);
    // Element leaves move to the second element block at 84.
    EXPECT_EQ(bytes(sysExNormalVoiceElementParam8AddrTable.address(83)), (Bytes{0x41, 0x00, 0x5E}));
    // The low byte starts again at 00 in the new block, so an address cannot be worked out from
    // the leaf number without knowing the split.
    EXPECT_EQ(bytes(sysExNormalVoiceElementParam8AddrTable.address(84)), (Bytes{0x42, 0x00, 0x00}));
    // Voice common from leaf 39 on: the controller block.
    EXPECT_EQ(bytes(sysExNormalVoiceCommonParam8AddrTable.address(39)), (Bytes{0x40, 0x06, 0x00}));
    // The drum voice splits at the same leaf but continues in block 46 08. That block has 18 low
    // bytes, for leaves 39 to 56, so 57 is the first leaf without an address and 92 the last leaf
    // of the table.
    EXPECT_EQ(bytes(sysExDrumVoiceCommonParam8AddrTable.address(39)), (Bytes{0x46, 0x08, 0x00}));
    EXPECT_EQ(sysExDrumVoiceCommonParam8AddrTable.address(57), nullptr);
    EXPECT_EQ(sysExDrumVoiceCommonParam8AddrTable.address(92), nullptr);
    // An entry without address whatever its size.
    EXPECT_EQ(sysExAddCommonParam8AddrTable.address(2), nullptr);
    EXPECT_EQ(sysExAddCommonParam8SpecTable.size(2), 1);
    // The gap inside the table matches the block list, which goes from 06 to 08. A null address
    // therefore does not mean that the end is reached.
    EXPECT_EQ(sysExVoiceMasterEqParam8AddrTable.address(7), nullptr);
    // Template select and store keep their own mid bytes.
    EXPECT_EQ(bytes(sysExAddRemoteParam8AddrTable.address(0)), (Bytes{0x01, 0x20, 0x00}));
    EXPECT_EQ(bytes(sysExAddRemoteParam8AddrTable.address(1)), (Bytes{0x01, 0x21, 0x00}));
    // Past the end of a table there is nothing.
    EXPECT_EQ(sysExVoiceMasterEqParam8AddrTable.address(18), nullptr);
    // Leaf 18 is the first past the end and 40 is well beyond it. Both lookups are bounded by the
    // count and answer null, or size 0, instead of reading on.
    EXPECT_EQ(sysExVoiceMasterEqParam8AddrTable.address(40), nullptr);
    EXPECT_EQ(sysExMasterEqParam8SpecTable.size(40), 0);
    // Named constants and the tables agree.
    EXPECT_EQ(bytes(sysExMasterZoneParam8AddrTable.address(12)),
              Bytes(SX::MST::ZN_TRANSMIT_1.bytes, SX::MST::ZN_TRANSMIT_1.bytes + 3));
    EXPECT_EQ(bytes(sysExMultiPartParam8AddrTable.address(13)),
              Bytes(SX::MLT::MP_DETUNE.bytes, SX::MLT::MP_DETUNE.bytes + 3));
}

TEST(DataSizes, LeafCountsAndSizes)
{
    // The leaf count is the length of the parameter array that a table describes, so an entry
    // added or lost shifts the meaning of the leaves behind it.
    const struct
    {
        const SysExSpecTable* table;
        unsigned short count;
    } counts[] = {{&sysExVoiceCommonParam8SpecTable, 93}, {&sysExVoiceElementParam8SpecTable, 137},
                  {&sysExMultiPartParam8SpecTable, 58},   {&sysExMultiCommonParam8SpecTable, 41},
                  {&sysExArpPartParam8SpecTable, 37},     {&sysExSystemParam8SpecTable, 53},
                  {&sysExMasterZoneParam8SpecTable, 33},  {&sysExInsLParam16SpecTable, 37}};
    for (const auto& row : counts)
        EXPECT_EQ(row.table->count, row.count);

    // Runs read off by position: VoiceElementParam8 "1 x22, 2 x9, 1 x24, 2 x4 ...".
    EXPECT_EQ(sysExVoiceElementParam8SpecTable.size(21), 1);
    // The first run covers leaves 0 to 21, the second 22 to 30 and the third 31 to 54, so 55 opens
    // the next run of twos. Checking both edges of a run catches a length that is off by one. With
    // 137 leaves, 136 is the last.
    EXPECT_EQ(sysExVoiceElementParam8SpecTable.size(22), 2);
    EXPECT_EQ(sysExVoiceElementParam8SpecTable.size(30), 2);
    EXPECT_EQ(sysExVoiceElementParam8SpecTable.size(31), 1);
    EXPECT_EQ(sysExVoiceElementParam8SpecTable.size(55), 2);
    EXPECT_EQ(sysExVoiceElementParam8SpecTable.size(136), 1);
    EXPECT_EQ(sysExMultiPartParam8SpecTable.size(13), 2);
    EXPECT_EQ(sysExMultiPartEqParam8SpecTable.size(0), 2);
    EXPECT_EQ(sysExMultiPartEqParam8SpecTable.size(1), 1);
    EXPECT_EQ(sysExMicroTuningParam8SpecTable.size(11), 2);
    // Size 0 marks a leaf with no data bytes. Here leaves 0, 2 and 3 are such leaves, in between
    // those with one or two bytes.
    const unsigned char effectSizes[] = {0, 2, 0, 0, 1, 2};
    for (unsigned short leaf = 0; leaf < 6; ++leaf)
        EXPECT_EQ(sysExADInsAParam16SpecTable.size(leaf), effectSizes[leaf]) << leaf;
}

TEST(DataSizes, EveryAddressedLeafHasDataAndOnlyThreeLeavesHaveFour)
{
    // Address tables and the data-size table each one uses.
    const struct
    {
        // Several address tables can use one size table, as the performance and multi parts do. A
        // leaf of such a size table is then visited once for each pair.
        const SysExAddrTable* address;
        const SysExSpecTable* sizes;
    } pairs[] = {
        {&sysExSystemParam8AddrTable, &sysExSystemParam8SpecTable},
        {&sysExSystemParam16AddrTable, &sysExSystemParam16SpecTable},
        {&sysExVoiceAudioPartParam8AddrTable, &sysExMultiAudioPartParam8SpecTable},
        {&sysExVoiceMasterEqParam8AddrTable, &sysExMasterEqParam8SpecTable},
        {&sysExPerfMasterEqParam8AddrTable, &sysExMasterEqParam8SpecTable},
        {&sysExMultiMasterEqParam8AddrTable, &sysExMasterEqParam8SpecTable},
        {&sysExVoiceMasterEffectParam8AddrTable, &sysExMasterEffectParam8SpecTable},
        {&sysExSystemQuickSetupParam8AddrTable, &sysExQuickSetupParam8SpecTable},
        {&sysExSystemSeqSetupParam8AddrTable, &sysExSeqSetupParam8SpecTable},
        {&sysExSystemRemoteParam8AddrTable, &sysExRemoteParam8SpecTable},
        {&sysExRemoteCommonParam8AddrTable, &sysExRemoteCommonParam8SpecTable},
        {&sysExRemoteControllerParam8AddrTable, &sysExRemoteControllerParam8SpecTable},
        {&sysExMasterCommonParam8AddrTable, &sysExMasterCommonParam8SpecTable},
        {&sysExMasterZoneParam8AddrTable, &sysExMasterZoneParam8SpecTable},
        {&sysExPerfCommonParam8AddrTable, &sysExMultiCommonParam8SpecTable},
        {&sysExMultiCommonParam8AddrTable, &sysExMultiCommonParam8SpecTable},
        {&sysExPerfPartParam8AddrTable, &sysExMultiPartParam8SpecTable},
        {&sysExMultiPartParam8AddrTable, &sysExMultiPartParam8SpecTable},
        {&sysExPerfPartVoiceAddrTable, &sysExMultiPartVoiceSpecTable},
        {&sysExPerfAudioPartParam8AddrTable, &sysExMultiAudioPartParam8SpecTable},
        {&sysExMultiAudioPartParam8AddrTable, &sysExMultiAudioPartParam8SpecTable},
        {&sysExPerfReverbParam8AddrTable, &sysExMultiReverbParam8SpecTable},
        {&sysExPerfChorusParam8AddrTable, &sysExMultiChorusParam8SpecTable},
        {&sysExPerfArpCommonParam8AddrTable, &sysExArpCommonParam8SpecTable},
        {&sysExNormalVoiceArpCommonParam8AddrTable, &sysExArpCommonParam8SpecTable},
        {&sysExPerfArpCommonParam16AddrTable, &sysExArpCommonParam16SpecTable},
        {&sysExPerfArpPartParam8AddrTable, &sysExArpPartParam8SpecTable},
        {&sysExNormalVoiceArpPartParam8AddrTable, &sysExArpPartParam8SpecTable},
        {&sysExPerfArpPartParam16AddrTable, &sysExArpPartParam16SpecTable},
        {&sysExNormalVoiceArpPartParam16AddrTable, &sysExArpPartParam16SpecTable},
        {&sysExPerfPartEqParam8AddrTable, &sysExMultiPartEqParam8SpecTable},
        {&sysExNormalVoicePartEqParam8AddrTable, &sysExMultiPartEqParam8SpecTable},
        {&sysExNormalVoiceCommonParam8AddrTable, &sysExVoiceCommonParam8SpecTable},
        {&sysExDrumVoiceCommonParam8AddrTable, &sysExVoiceCommonParam8SpecTable},
        {&sysExNormalVoiceElementParam8AddrTable, &sysExVoiceElementParam8SpecTable},
        {&sysExDrumVoiceElementParam8AddrTable, &sysExVoiceElementParam8SpecTable},
        {&sysExNormalVoiceElementParam16AddrTable, &sysExVoiceElementParam16SpecTable},
        {&sysExNormalVoiceInsParam8AddrTable, &sysExInsParam8SpecTable},
        {&sysExNormalVoiceAuditionParam8AddrTable, &sysExVoiceAuditionParam8SpecTable},
        {&sysExNormalVoiceAuditionParam16AddrTable, &sysExVoiceAuditionParam16SpecTable},
        {&sysExAddCommonParam8AddrTable, &sysExAddCommonParam8SpecTable},
        {&sysExAddPartParam8AddrTable, &sysExAddPartParam8SpecTable},
        {&sysExAddMultiParam8AddrTable, &sysExAddMultiParam8SpecTable},
        {&sysExAddVoiceParam8AddrTable, &sysExAddVoiceParam8SpecTable},
        {&sysExAddRemoteParam8AddrTable, &sysExAddRemoteParam8SpecTable},
        {&sysExAddBypassParam8AddrTable, &sysExAddBypassParam8SpecTable},
        {&sysExAddTempoParam8AddrTable, &sysExAddTempoParam8SpecTable},
        {&sysExAddElementParam8AddrTable, &sysExAddElementParam8SpecTable},
        {&sysExSystemMicroTuningParam8AddrTable, &sysExMicroTuningParam8SpecTable},
        {&sysExPerfReverbParam16AddrTable, &sysExMultiReverbParam16SpecTable},
        {&sysExPerfChorusParam16AddrTable, &sysExMultiChorusParam16SpecTable},
        {&sysExADInsAParam16AddrTable, &sysExADInsAParam16SpecTable},
        {&sysExMultiInsBParam16AddrTable, &sysExMultiInsBParam16SpecTable},
        {&sysExVoiceMasterEffectParam16AddrTable, &sysExMasterEffectParam16SpecTable},
        {&sysExNormalVoiceInsLParam16AddrTable, &sysExInsLParam16SpecTable},
    };
    int fours = 0;
    for (const auto& pair : pairs)
    {
        // The same leaf index is used on both tables, so different lengths would pair addresses
        // with the wrong sizes.
        EXPECT_EQ(pair.address->count, pair.sizes->count);
        for (unsigned short leaf = 0; leaf < pair.address->count; ++leaf)
        {
            const unsigned char size = pair.sizes->size(leaf);
            // The rule holds in one direction. An addressed leaf must have data, but a leaf
            // without an address may still have a size, as leaf 2 of the additional common table
            // does with size 1.
            if (pair.address->address(leaf) != nullptr)
            {
                EXPECT_NE(size, 0) << "leaf " << leaf;
            }
            // Three data bytes are not a valid size, which leaves 4 as the one case handled below.
            EXPECT_NE(size, 3);
            if (size != 4)
                continue;
            ++fours;
            // Tables are told apart by their address in memory, so the three permitted leaves are
            // tied to a particular size table and not just to a number.
            const bool expected = (pair.sizes == &sysExSystemParam16SpecTable && leaf == 0) ||
                                  (pair.sizes == &sysExMultiPartParam8SpecTable && leaf == 54) ||
                                  (pair.sizes == &sysExMultiAudioPartParam8SpecTable && leaf == 7);
            EXPECT_TRUE(expected) << "leaf " << leaf;
        }
    }
    // Makes sure that the check above ran at least once. An exact 3 would be wrong because shared
    // size tables repeat: one system pair, two part pairs and three audio part pairs can give up
    // to six.
    EXPECT_GT(fours, 0);
}

// --- part index and bulk checksum ---

TEST(PartIndex, WrittenForPartAndVoiceAreasAndNeverAnswered)
{
    // Byte 5 of a message is the high address byte and byte 6 the mid byte. For 31, 35 and 37 the
    // mid byte is returned unchanged, so 41 stays 41. Voice areas 41 and 4A give 0 whatever the
    // mid byte is, and 45 and 36 give FF. The last row has 30 instead of 10 in byte 2 and gives FF
    // although its area is 37.
    const struct
    {
        Bytes message;
        unsigned char part;
    } rows[] = {
        {{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x37, 0x05, 0x12, 0x01, 0xF7}, 0x05},
        {{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x31, 0x0F, 0x12, 0x01, 0xF7}, 0x0F},
        {{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x35, 0x41, 0x00, 0x01, 0xF7}, 0x41},
        {{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x41, 0x02, 0x10, 0x01, 0xF7}, 0x00},
        {{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x4A, 0x02, 0x10, 0x01, 0xF7}, 0x00},
        {{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x45, 0x02, 0x10, 0x01, 0xF7}, 0xFF},
        {{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x36, 0x00, 0x1E, 0x01, 0xF7}, 0xFF},
        {{0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x37, 0x05, 0x12, 0xF7}, 0xFF},
    };
    for (const auto& row : rows)
    {
        // 55 is not among the expected results, so a match shows that the output was written even
        // though the function returns false.
        unsigned char part = 0x55;
        EXPECT_FALSE(checkSysExPartIndx(row.message.data(), part));
        EXPECT_EQ(part, row.part) << int(row.message[5]);
    }
}

TEST(BulkChecksum, SumOfCountAddressAndData)
{
    const struct
    {
        Bytes head; // F0 43 00 7F 0D bh bl ah am al, then the data
        // Brings the low seven bits of the sum to zero. In the first row 01 + 0A + 05 is 10, and
        // 80 - 10 gives 70. In the last row the sum is 23E, its low seven bits are 3E, and 80 - 3E
        // gives 42.
        unsigned char checksum;
    } rows[] = {
        {{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x01, 0x0A, 0x00, 0x00, 0x05}, 0x70},
        {{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x00, 0x30, 0x00, 0x00}, 0x50},
        {{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x02, 0x40, 0x7F, 0x7F, 0x7F, 0x7F}, 0x42},
    };
    for (const auto& row : rows)
    {
        Bytes block = row.head;
        // The checksum goes directly behind the data and in front of the closing F7, where the
        // check looks for it.
        block.push_back(row.checksum);
        block.push_back(0xF7);
        EXPECT_EQ(getBulkSumValue(block.data(), block.size()), row.checksum);
        EXPECT_TRUE(bulkCheckSum(block.data(), block.size()));
        // The second byte from the end is the checksum. Flipping its lowest bit makes it wrong by
        // one and keeps it a valid seven-bit value, so the refusal is due to the sum and not to
        // the form.
        block[block.size() - 2] = static_cast<unsigned char>(row.checksum ^ 0x01);
        EXPECT_FALSE(bulkCheckSum(block.data(), block.size()));
    }
}

TEST(BulkChecksum, TheHighCountByteCountsLikeTheBulkEngines)
{
    // Count bytes 01 00: 128 data bytes (all 0) behind the address 0E 0F 00; the sum 01 + 0E + 0F = 1E
    // gives 62.
    Bytes block{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x01, 0x00, 0x0E, 0x0F, 0x00};
    // The count bytes carry seven bits each, so 01 00 means 1 * 128 + 0. The ten bytes in front
    // are the head up to the end of the address. Leaving the high count byte out of the sum would
    // give 1D and a checksum of 63.
    block.resize(10 + 128, 0x00);
    block.push_back(0x62);
    block.push_back(0xF7);
    // Fits because 10 head bytes, 128 data bytes, the checksum and F7 make exactly the 140 bytes
    // passed in.
    EXPECT_TRUE(fitsBulkBlock(block.data(), block.size()));
    EXPECT_EQ(getBulkSumValue(block.data(), block.size()), 0x62);
    EXPECT_TRUE(bulkCheckSum(block.data(), block.size()));
}

TEST(BulkChecksum, AMessageLongerThanItsCountDoesNotFit)
{
    // The 70-hex block of one data byte with one byte too many behind its F7.
    const Bytes block{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x01, 0x0A, 0x00, 0x00, 0x05, 0x70, 0xF7, 0xF7};
    // One data byte calls for 10 + 1 + 2 = 13 bytes, and this message has 14. The length must
    // match exactly, even if the surplus byte is another F7.
    EXPECT_FALSE(fitsBulkBlock(block.data(), block.size()));
    EXPECT_FALSE(bulkCheckSum(block.data(), block.size()));
    // A block that does not fit gives 0 from the sum function, while the check function reports
    // the refusal as false.
    EXPECT_EQ(getBulkSumValue(block.data(), block.size()), 0);
    // The same bytes with the length cut to 13 pass, so it was the length alone that caused the
    // refusal.
    EXPECT_TRUE(bulkCheckSum(block.data(), block.size() - 1));
}

TEST(BulkChecksum, ABlockShorterThanItsCountIsRefusedUnread)
{
    // Declares 0x7F data bytes but ends after two; an exact-size copy shows any read past it.
    const Bytes block{0xF0, 0x43, 0x00, 0x7F, 0x0D, 0x00, 0x7F, 0x40, 0x00, 0x00, 0x01, 0x02, 0xF7};
    // A count of 7F would need 139 bytes, while the array holds 13. Placed on the heap at its
    // exact size, it lets a memory checker notice a read that trusts the count.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[block.size()]);
    std::copy(block.begin(), block.end(), copy.get());
    EXPECT_FALSE(bulkCheckSum(copy.get(), block.size()));
    EXPECT_EQ(getBulkSumValue(copy.get(), block.size()), 0);
    // Six bytes end between the two count bytes, so the length has to be tested before the count
    // is read.
    EXPECT_FALSE(bulkCheckSum(copy.get(), 6));
    // A null pointer with length 0 is refused like any other block that is too short.
    EXPECT_FALSE(bulkCheckSum(nullptr, 0));
}

} // namespace sysex_address_tables_test
