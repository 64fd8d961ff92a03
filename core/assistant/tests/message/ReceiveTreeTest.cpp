/*
 * Checks how an arriving parameter change or request finds its target and what it leaves behind.
 * Of the three address bytes, high picks an area, mid a block in it and low an entry of that
 * block. TreeTest compares the registered tree with a table, Routing checks the result codes,
 * Changes the decoded values, and ChangeTest holds the cases with several steps and the requests.
 * They share TreeFixture, whose route() calls the router directly, while receive() takes a whole
 * message with a group id. The state has to be set before routing, since an area is refused in a
 * state it does not belong to.
 */
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../CoreTestSupport.h"
#include "cma/ArpeggioParameterModel.h"
#include "message/JobResult.h"
#include "stmcsrv/StateTypes.h"

namespace receive_tree_test
{

using CoreTest::Bytes;

namespace
{

constexpr unsigned int success = 0x00100001;
// The answer when the address leads nowhere or the number of data bytes does not fit. The state
// error below is for an area that exists but is closed in the current state.
constexpr unsigned int doNothing = 0x80100032;
constexpr unsigned int stateError = 0x80110003;

// A set of low bytes: "00 01 06-0B", "odd 03-21" (every odd byte of the range), "even 26-36".
std::set<unsigned char> lowSet(const std::string& text)
{
    std::set<unsigned char> out;
    std::istringstream in(text);
    std::string token;
    int step = 1;
    while (in >> token)
    {
        // Both words just set the step to 2; the start of the range that follows decides which
        // bytes are taken, so odd 03-21 gives 03, 05 and on to 21.
        if (token == "odd" || token == "even")
        {
            step = 2;
            continue;
        }
        // Without a dash the position is npos, substr() returns the whole token, and the range
        // shrinks to one byte. The numbers are hexadecimal.
        const auto dash = token.find('-');
        const int from = std::stoi(token.substr(0, dash), nullptr, 16);
        const int to = dash == std::string::npos ? from : std::stoi(token.substr(dash + 1), nullptr, 16);
        for (int b = from; b <= to; b += step)
            out.insert(static_cast<unsigned char>(b));
        // The word holds for the next token alone; a plain range after it runs in steps of 1
        // again.
        step = 1;
    }
    return out;
}

// A parameter change as it arrives: F0 43 10 7F 0D h m l data F7.
Bytes change(unsigned char high, unsigned char mid, unsigned char low, const Bytes& data)
{
    Bytes out{0xF0, 0x43, 0x10, 0x7F, 0x0D, high, mid, low};
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(0xF7);
    return out;
}

// Records every value announced on a leaf array with the message-group id current at the time.
struct Write
{
    unsigned short leaf;
    unsigned int value;
    unsigned short groupId;
    bool operator==(const Write&) const = default;
};

// Holds references to the assistant and the log, so both have to live as long as the subscription.
// The group id is read inside update() because it can change between two leaves of one message, as
// the receive-switch test expects with 39 and 38.
template <typename T> class RecordingUpdater : public ModelSrv::ModelUpdater<T>
{
public:
    RecordingUpdater(CMA::Assistant& assistant, std::vector<Write>& log) : assistant_(assistant), log_(log) {}
    void update(ModelSrv::ModelPart*, const T& value, unsigned short index) override
    {
        log_.push_back({index, value, assistant_.getGroupIdTool().current()});
    }
    using ModelSrv::ModelUpdater<T>::update;

private:
    CMA::Assistant& assistant_;
    std::vector<Write>& log_;
};

struct TreeFixture : CoreTest::CoreFixture
{
    // Drops what building the assistant put on the bridge, so that the tests count from an empty
    // one.
    TreeFixture() { bridge->clear(); }

    CMA::MultiParameterModel& multi() { return *assistant->getCoreModel().multi(); }
    CMA::VoiceParameterModel& voice(unsigned short part) { return *assistant->getCoreModel().voice(part); }
    // Gives null for a high byte without an area, so a test can ask for one that must be missing.
    CMA::MIDIBase* area(unsigned char high)
    {
        auto found = assistant->getSysExHolder().find(high);
        return found == assistant->getSysExHolder().end() ? nullptr : found->second;
    }

    // Routes a change directly, so that its result can be seen (the SysEx entry does not look at it).
    unsigned int route(const Bytes& message)
    {
        std::vector<unsigned char> copy(message);
        // The count includes the closing F7: a message of ten bytes has one data byte and gives 2,
        // and one without data gives 1. The copy keeps the case's own bytes unchanged whatever
        // routing does with them.
        return assistant->receiveSysExParameterChange(copy.data() + 5, copy.data() + 8,
                                                      static_cast<unsigned int>(copy.size() - 8));
    }
    unsigned int routeRequest(unsigned char high, unsigned char mid, unsigned char low)
    {
        const unsigned char message[] = {high, mid, low, 0xF7};
        return assistant->requestSysExParameterChange(message);
    }

    template <typename T> std::vector<Write>& watch(CMA::ModelParams<T>& leaves)
    {
        (void)leaves.subscribe(new RecordingUpdater<T>(*assistant, writes), false);
        return writes;
    }
    template <typename T> unsigned int leaf(CMA::ModelParams<T>& leaves, unsigned short index)
    {
        T value{};
        (void)leaves.get(value, index, false);
        return value;
    }
    // Type 1 is the drum kind. The new voice goes out as a whole, so a test that looks at the
    // messages clears the bridge after this.
    void useDrumVoice(unsigned short part) { voice(part).initialize(1, true); }

    std::vector<Write> writes;
};

// --- the tree ---

struct TreeRow
{
    unsigned char high;
    unsigned char firstMid;
    unsigned char lastMid;
    const char* lows;
};

std::ostream& operator<<(std::ostream& out, const TreeRow& row)
{
    return out << std::hex << int(row.high) << " " << int(row.firstMid) << "-" << int(row.lastMid);
}

// The low bytes many effect blocks have in common: 00, 02 and the sixteen odd bytes 03 to 21,
// eighteen in all. Their order in the text does not count, as it is read into a set.
const char* const effect = "00 odd 03-21 02";

// A range of mid bytes stands for items of one kind: area 0x37 has 00 to 0F for sixteen parts,
// area 0x47 has 00 to 48 for 73 drum keys. A low byte added to the receive map or taken from it
// needs the same change here.
const TreeRow treeRows[] = {
    {0x00, 0x00, 0x00, "00 01 06-0B 0D 0E 11 12 14 15 18-20 23 28-35 37-39 3B-3E 40 02"},
    {0x00, 0x40, 0x40, "00-04 06 07"},
    {0x00, 0x03, 0x03, effect},
    {0x00, 0x04, 0x04, effect},
    {0x00, 0x20, 0x20, "00-06 08-0A 0C-0E 10-13"},
    {0x00, 0x21, 0x21, "00 odd 03-21 02 23"},
    {0x00, 0x30, 0x37, "even 00-16"},
    {0x00, 0x50, 0x57, "00-13"},
    {0x00, 0x60, 0x62, "00-07 08-0B"},
    {0x00, 0x05, 0x05, "00-03 0B-0D"},
    {0x00, 0x06, 0x06, "00-04"},
    {0x01, 0x00, 0x00, "00-0C 0D-18 19 1A"},
    {0x01, 0x10, 0x1B, "09-17 00 18 19"},
    {0x01, 0x20, 0x20, "00"},
    {0x01, 0x21, 0x21, "00"},
    {0x30, 0x00, 0x00, "00-13 18 19 1E 1F 21-26 28-2B 2E 2F 31-33 35 36 38-3C 3F 40 42 43 4C 4D"},
    {0x30, 0x01, 0x01, "23 24 00 odd 03-21 02"},
    {0x30, 0x02, 0x02, "23-25 00 odd 03-21 02"},
    {0x30, 0x03, 0x03, effect},
    {0x30, 0x04, 0x04, effect},
    {0x30, 0x10, 0x10, "00-06 08-0A 0C-0E 10-13"},
    {0x30, 0x11, 0x11, "23 00 odd 03-21 02"},
    {0x30, 0x30, 0x30, "00 03-05 07 09 0B 01"},
    {0x31, 0x00, 0x03, "01-03 00 04-0F 11 13 14 16 17 19-2C 2E 2F 3D 3E 31 33 35 37-39 3B"},
    {0x32, 0x00, 0x03, "00-04 06-0F"},
    {0x33, 0x00, 0x00, "00-13 19-1F"},
    {0x34, 0x00, 0x03, "00-03 06-12 14 1A 1C-24 even 26-36 38 3A 3C 3E 40"},
    {0x35, 0x40, 0x41, "00-04 06 07"},
    {0x36, 0x00, 0x00, "00-13 1E 3F 40 4C 4D"},
    {0x36, 0x01, 0x01, "23 24 00 odd 03-21 02"},
    {0x36, 0x02, 0x02, "23-25 00 odd 03-21 02"},
    {0x36, 0x03, 0x03, effect},
    {0x36, 0x04, 0x04, effect},
    {0x36, 0x10, 0x10, "00-06 08-0A 0C-0E 10-13"},
    {0x36, 0x11, 0x11, "23 00 odd 03-21 02"},
    {0x36, 0x30, 0x30, "00 03-05 07 09 0B 01"},
    {0x37, 0x00, 0x0F, "01-03 04-0F 11 13 14 16 17 19-1D 1F-2C 2E 2F 3D 3E 31 33 35 37-39 3B"},
    {0x38, 0x00, 0x0F, "00-03 06-12 14 1A 1C-24 even 26-36 38 3A 3C 3E 40"},
    {0x39, 0x40, 0x40, "00-04 06 07"},
    {0x40, 0x00, 0x00, "00-13 18 19 1E-26 28-2B 39-3C 40-4D 4E 2D 2F 31 33-35 37"},
    {0x40, 0x01, 0x01, "23 24 00 odd 03-21 02"},
    {0x40, 0x02, 0x02, "23-25 00 odd 03-21 02"},
    {0x40, 0x03, 0x03, effect},
    {0x40, 0x04, 0x04, effect},
    {0x40, 0x05, 0x05, "00 odd 03-41 02"},
    {0x40, 0x06, 0x06, "00 01 03 05 06 08 0A 0B 0D 0F 10 12 14 15 17 19 1A 1C 1E-2A 2C 2D 2F 30 32-44"},
    {0x40, 0x30, 0x30, "00 01 0D 13-1F 21 27 29-31 odd 33-43 45 47 49 4B 4D"},
    {0x40, 0x07, 0x07, "02 03 00"},
    {0x41, 0x00, 0x07,
     "00-02 05-15 17-19 1B 1D 1E 20-23 25-2D 2F-37 39 3B 3D 3F-43 45-4E 50 52 54 56 58-5E 03"},
    {0x42, 0x00, 0x07, "00 01 03 05-07 0A 0C 0E-13 15 17 19 1B 1D-28 2A 2C 2E 30-34 36 37 39-45"},
    {0x46, 0x00, 0x00, "00-13 18 19 1E 1F 21 22 2A 2B 39-3C 40 42-45 47 48 46 2D 2F 31 33-35 37"},
    {0x46, 0x01, 0x01, "23 24 00 odd 03-21 02"},
    {0x46, 0x02, 0x02, "23-25 00 odd 03-21 02"},
    {0x46, 0x03, 0x03, effect},
    {0x46, 0x04, 0x04, effect},
    {0x46, 0x05, 0x05, "00 odd 03-41 02"},
    {0x46, 0x30, 0x30, "00 01 0D 13-1F 21 27 29-31 odd 33-43 45 47 49 4B 4D"},
    {0x46, 0x07, 0x07, "02 03 00"},
    {0x46, 0x08, 0x08, "00 01 03 05 06 08 0A 0B 0D 0F 10 12 14 15 17 19 1A 1C"},
    {0x47, 0x00, 0x48, "00 01 03-05 08-0C 0E-11 13-15 19 1C-1E 20 22 23 25 27-29 2B 2C 2E 06"},
};

class TreeTest : public ::testing::Test, public TreeFixture
{
};

// Every block of the receive map holds exactly its listed low bytes, under each of its mid keys, and one
// block object serves all of them.
TEST_F(TreeTest, EveryBlockRegistersItsLowBytes)
{
    for (const TreeRow& row : treeRows)
    {
        SCOPED_TRACE(::testing::PrintToString(row));
        CMA::MIDIBase* node = area(row.high);
        ASSERT_NE(node, nullptr);
        CMA::MIDIBase* block = node->next(row.firstMid);
        ASSERT_NE(block, nullptr);
        std::set<unsigned char> lows;
        // The counter is wider than a byte, so it can reach 256 and end the loop. Asking for all
        // 256 low bytes also finds entries that the table lacks.
        for (unsigned int low = 0; low < 256; ++low)
        {
            if (block->isNext(static_cast<unsigned char>(low)))
                lows.insert(static_cast<unsigned char>(low));
        }
        EXPECT_EQ(lows, lowSet(row.lows));
        EXPECT_EQ(block->nextSize(), lows.size());
        for (unsigned int mid = row.firstMid; mid <= row.lastMid; ++mid)
            EXPECT_EQ(node->next(static_cast<unsigned char>(mid)), block);
    }
}

// The test above shows that the listed blocks are there; equal counts per area show that there are
// no others. Mid bytes are counted, not block objects: area 0x47 has one block under 73 keys.
TEST_F(TreeTest, AreasHaveNoOtherBlocks)
{
    // Mid bytes per area, counted from the receive map.
    const std::pair<unsigned char, unsigned int> blockKeys[] = {
        {0x00, 1 + 1 + 1 + 1 + 1 + 1 + 8 + 8 + 3 + 1 + 1},
        {0x01, 1 + 12 + 2},
        {0x30, 8},
        {0x31, 4},
        {0x32, 4},
        {0x33, 1},
        {0x34, 4},
        {0x35, 2},
        {0x36, 8},
        {0x37, 16},
        {0x38, 16},
        {0x39, 1},
        {0x40, 9},
        {0x41, 8},
        {0x42, 8},
        {0x46, 9},
        {0x47, 73}};
    for (const auto& [high, keys] : blockKeys)
    {
        SCOPED_TRACE(int(high));
        ASSERT_NE(area(high), nullptr);
        EXPECT_EQ(area(high)->nextSize(), keys);
    }
    for (unsigned char mid : {0x01, 0x02, 0x07, 0x10, 0x11})
        EXPECT_EQ(area(0x00)->next(mid), nullptr);
    EXPECT_EQ(area(0x46)->next(0x06), nullptr);
    EXPECT_EQ(area(0x02), nullptr);
}

TEST_F(TreeTest, SharedAddressesAreServedByTheirFirstParameter)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    // 30 00 4D is the part parameter "Insertion Switch" (index 54) with four data bytes: three are refused.
    setState(StmcSrv::StateTyp_GeneralPerformance);
    EXPECT_EQ(route(change(0x30, 0x00, 0x4D, {0x00, 0x00, 0x7F})), doNothing);
    // The last byte holds bits 0 to 6 of the switch set, so 0x7F turns on the switch of part 0,
    // which is bit 0.
    EXPECT_EQ(route(change(0x30, 0x00, 0x4D, {0x00, 0x00, 0x00, 0x7F})), success);
    EXPECT_EQ(leaf(multi().part(0)->param8, 54), 1u);
    // 00 00 1A is index 16, whatever 17 and 18 hold.
    auto& system = this->system().system.param8;
    (void)system.set(1, 17, false);
    // 0x04 has bit 2 set, and bits 0 to 2 belong to leaves 16 to 18. Leaf 17 was set to 1
    // beforehand to show that a clear bit is written as 0.
    EXPECT_EQ(route(change(0x00, 0x00, 0x1A, {0x04})), success);
    EXPECT_EQ(leaf(system, 16), 0u);
    EXPECT_EQ(leaf(system, 17), 0u);
    EXPECT_EQ(leaf(system, 18), 1u);
}

// The results of routing: what is refused where, and that nothing is written then.
struct RouteCase
{
    const char* name;
    unsigned int state;
    bool drumOnEditedPart;
    Bytes message;
    unsigned int result;
};

std::ostream& operator<<(std::ostream& out, const RouteCase& c)
{
    return out << c.name;
}

class Routing : public ::testing::TestWithParam<RouteCase>, public TreeFixture
{
};

TEST_P(Routing, AnswersItsResult)
{
    const RouteCase& c = GetParam();
    setState(c.state);
    assistant->setPartSetControl(3);
    // Voice messages concern part 0 in the Voice state and the part set above, 3, in the others,
    // so the drum voice goes to the same place.
    if (c.drumOnEditedPart)
        useDrumVoice(c.state == StmcSrv::StateTyp_GeneralVoice ? 0 : 3);
    bridge->clear(); // a new voice type goes out as a whole; only the routed message counts
    EXPECT_EQ(route(c.message), c.result);
    if (c.result != success)
    {
        EXPECT_TRUE(bridge->midi.empty());
    }
}

using namespace StmcSrv;
// The cases show the order of the checks. 47 49 00 with a drum voice passes the state check and
// then finds no block, as the keys end at 48; with a normal voice the same bytes are refused by
// state before the missing block matters. TwoBytesForOne and NoDataByte use a valid address whose
// leaf takes exactly one byte.
INSTANTIATE_TEST_SUITE_P(
    ReceiveTree, Routing,
    ::testing::Values(
        RouteCase{"NoArea", StateTyp_GeneralMulti, false, change(0x02, 0x00, 0x00, {0x01}), doNothing},
        RouteCase{"MultiAreaInVoice", StateTyp_GeneralVoice, false, change(0x36, 0x00, 0x1E, {0x01}),
                  stateError},
        RouteCase{"NormalVoiceAreaWithDrumPartSet", StateTyp_GeneralMulti, true,
                  change(0x40, 0x00, 0x1E, {0x01}), stateError},
        RouteCase{"NormalVoiceAreaInPerformance", StateTyp_GeneralPerformance, false,
                  change(0x40, 0x00, 0x1E, {0x01}), stateError},
        RouteCase{"NoBlock", StateTyp_GeneralMulti, false, change(0x00, 0x07, 0x00, {0x01}), doNothing},
        RouteCase{"NoLeaf", StateTyp_GeneralMulti, false, change(0x00, 0x40, 0x05, {0x01}), doNothing},
        RouteCase{"TwoBytesForOne", StateTyp_GeneralMulti, false, change(0x00, 0x00, 0x00, {0x01, 0x02}),
                  doNothing},
        RouteCase{"NoDataByte", StateTyp_GeneralMulti, false, change(0x00, 0x00, 0x00, {}), doNothing},
        RouteCase{"OneByteForOne", StateTyp_GeneralMulti, false, change(0x00, 0x00, 0x00, {0x01}), success},
        RouteCase{"PastTheDrumKeys", StateTyp_GeneralVoice, true, change(0x47, 0x49, 0x00, {0x01}),
                  doNothing},
        RouteCase{"DrumKeysWithANormalVoice", StateTyp_GeneralVoice, false, change(0x47, 0x49, 0x00, {0x01}),
                  stateError},
        RouteCase{"MasterAreaOutsideMaster", StateTyp_GeneralVoice, false, change(0x33, 0x00, 0x19, {0x01}),
                  stateError},
        RouteCase{"VoiceModeReverbInMulti", StateTyp_GeneralMulti, false, change(0x40, 0x01, 0x23, {0x01}),
                  stateError},
        RouteCase{"VoiceModeArpeggioInMulti", StateTyp_GeneralMulti, false, change(0x40, 0x30, 0x0D, {0x01}),
                  stateError}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeTest, ARequestMustEndAfterItsAddress)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    // A data byte stands where F7 should follow the address, so this does not count as a request
    // and nothing is answered.
    const unsigned char extra[] = {0x00, 0x00, 0x00, 0x01, 0xF7};
    EXPECT_EQ(assistant->requestSysExParameterChange(extra), doNothing);
    EXPECT_TRUE(bridge->midi.empty());
    EXPECT_EQ(routeRequest(0x00, 0x00, 0x00), success);
    EXPECT_EQ(bridge->messages().size(), 1u);
}

// --- changes ---

class ChangeTest : public ::testing::Test, public TreeFixture
{
};

TEST_F(ChangeTest, ReceiveSwitchesArePackedWithTheirLastLeafUnderTheMessagesGroup)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    auto& part5 = multi().part(5)->param8;
    watch(part5);
    EXPECT_EQ(receive(change(0x37, 0x05, 0x20, {0x7C}), 38), success);
    // 0x7C has bits 2 to 6 set, so all five switches are on. The first four writes run under id 39
    // and the last under 38, the id the message came with: by the time a subscriber hears the
    // message's own id, the other switches of the shared byte are in place.
    const std::vector<Write> expected = {{24, 1, 39}, {25, 1, 39}, {26, 1, 39}, {27, 1, 39}, {28, 1, 38}};
    EXPECT_EQ(writes, expected);
}

TEST_F(ChangeTest, ThePerformanceAlwaysReceivesBankAndProgram)
{
    setState(StmcSrv::StateTyp_GeneralPerformance);
    auto& part1 = multi().part(1)->param8;
    // 0x04 sets bit 2, which is leaf 24, and leaves bits 3 to 6 clear. Leaves 25 and 26 end at 1
    // all the same, because in Performance bank and program reception stay on, while 27 and 28
    // follow their clear bits.
    EXPECT_EQ(route(change(0x31, 0x01, 0x20, {0x04})), success);
    EXPECT_EQ(leaf(part1, 24), 1u);
    EXPECT_EQ(leaf(part1, 25), 1u);
    EXPECT_EQ(leaf(part1, 26), 1u);
    EXPECT_EQ(leaf(part1, 27), 0u);
    EXPECT_EQ(leaf(part1, 28), 0u);
}

TEST_F(ChangeTest, InsertionSwitchesOfAllParts)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    // d3 = 01: part 0; d2 = 3F: parts 7 to 12; d1 = 20: audio-input part 0. Eight switches on in all.
    EXPECT_EQ(route(change(0x36, 0x00, 0x4D, {0x00, 0x20, 0x3F, 0x01})), success);
    for (unsigned short p = 0; p < 16; ++p)
    {
        // Clear bits count as well: part 13 belongs to bit 0x40 of the third data byte, which 0x3F
        // leaves out, so its switch must end at 0.
        const unsigned int on = p == 0 || (p >= 7 && p <= 12) ? 1 : 0;
        EXPECT_EQ(leaf(multi().part(p)->param8, 54), on) << "part " << p;
    }
    EXPECT_EQ(leaf(multi().audioInputPart(0)->param8, 7), 1u);
}

// One message and the leaves it must leave behind.
struct ChangeCase
{
    const char* name;
    unsigned int state;
    Bytes message;
    // The cases are built before a fixture exists, so they cannot refer to a model. read gets the
    // running test's fixture once the message has been routed, and returns the leaves in the order
    // of expected.
    std::function<std::vector<unsigned int>(TreeFixture&)> read;
    std::vector<unsigned int> expected;
};

std::ostream& operator<<(std::ostream& out, const ChangeCase& c)
{
    return out << c.name;
}

class Changes : public ::testing::TestWithParam<ChangeCase>, public TreeFixture
{
};

TEST_P(Changes, WriteTheDecodedValues)
{
    const ChangeCase& c = GetParam();
    setState(c.state);
    // Byte 5 is the area. The master areas 32 and 33 are refused while the master state is off.
    if ((c.message[5] == 0x32 || c.message[5] == 0x33))
        assistant->getGeneralStateTool().changeStateMaster(StmcSrv::StateTyp_MasterOn);
    EXPECT_EQ(route(c.message), success);
    EXPECT_EQ(c.read(*this), c.expected);
}

template <typename T>
std::vector<unsigned int> leaves(CMA::ModelParams<T>& array, std::vector<unsigned short> at)
{
    std::vector<unsigned int> out;
    for (unsigned short i : at)
    {
        T value{};
        (void)array.get(value, i, false);
        out.push_back(value);
    }
    return out;
}

CMA::ArpeggioParameterModel& arpeggio(TreeFixture& f)
{
    return *f.assistant->getCoreModel().arpeggio();
}

// Values of several bytes come in two codings. Detune joins half-bytes, 05 0A to 0x5A, and the
// master tune does so with four, 00 04 00 00 to 0x0400. Level scaling and arpeggio velocity join
// groups of seven bits: 01 05 is 128 + 5 = 133, 01 48 is 128 + 72 = 200, and 02 05 is 261, held at
// 255.
INSTANTIATE_TEST_SUITE_P(
    ReceiveTree, Changes,
    ::testing::Values(
        ChangeCase{"Detune",
                   StateTyp_GeneralMulti,
                   change(0x37, 0x00, 0x11, {0x05, 0x0A}),
                   [](TreeFixture& f) { return leaves(f.multi().part(0)->param8, {13}); },
                   {0x5A}},
        ChangeCase{"ReverbType",
                   StateTyp_GeneralMulti,
                   change(0x36, 0x01, 0x00, {0x01, 0x02}),
                   [](TreeFixture& f) {
                       // Here the two data bytes are not joined: each has a leaf of its own.
                       return leaves(f.multi().reverb.param16, {0, 1});
                   },
                   {1, 2}},
        ChangeCase{"ElementLevelScalingOffsetOver255",
                   StateTyp_GeneralVoice,
                   change(0x41, 0x02, 0x37, {0x02, 0x05}),
                   [](TreeFixture& f) { return leaves(f.voice(0).element(2)->param8, {55}); },
                   {255}},
        ChangeCase{"ElementLevelScalingOffset",
                   StateTyp_GeneralVoice,
                   change(0x41, 0x02, 0x37, {0x01, 0x05}),
                   [](TreeFixture& f) { return leaves(f.voice(0).element(2)->param8, {55}); },
                   {133}},
        ChangeCase{"PanelLock",
                   StateTyp_GeneralMulti,
                   change(0x00, 0x00, 0x1A, {0x05}),
                   [](TreeFixture& f) {
                       // 0x05 has bits 0 and 2 set, which are leaves 16 and 18.
                       return leaves(f.system().system.param8, {16, 17, 18});
                   },
                   {1, 0, 1}},
        ChangeCase{"MasterTune",
                   StateTyp_GeneralMulti,
                   change(0x00, 0x00, 0x02, {0x00, 0x04, 0x00, 0x00}),
                   [](TreeFixture& f) { return leaves(f.system().system.param16, {0}); },
                   {0x0400}},
        ChangeCase{
            "ZoneChannelAndSwitches",
            StateTyp_GeneralVoice,
            change(0x32, 0x01, 0x00, {0x35}),
            [](TreeFixture& f) {
                // One byte fills three leaves: the low half of 0x35 is channel 5, and bits 4 and 5
                // are the two switches.
                return leaves(f.assistant->getCoreModel().master()->zone.getElement(1)->param8, {0, 1, 2});
            },
            {5, 1, 1}},
        ChangeCase{"ZoneTransmit1",
                   StateTyp_GeneralVoice,
                   change(0x32, 0x02, 0x0B, {0x14}),
                   [](TreeFixture& f) {
                       return leaves(f.assistant->getCoreModel().master()->zone.getElement(2)->param8,
                                     {12, 13, 14, 15, 16});
                   },
                   {0, 0, 0, 1, 1}},
        ChangeCase{"ArpeggioVelocityRate",
                   StateTyp_GeneralMulti,
                   change(0x38, 0x05, 0x12, {0x01, 0x48}),
                   [](TreeFixture& f) { return leaves(arpeggio(f).parts.getElement(5)->param8, {15}); },
                   {200}},
        ChangeCase{"VoiceModeArpeggioSwitch",
                   StateTyp_GeneralVoice,
                   change(0x40, 0x30, 0x0D, {0x01}),
                   [](TreeFixture& f) { return leaves(arpeggio(f).parts.getElement(0)->param8, {0}); },
                   {1}},
        ChangeCase{"RemoteControllerParam",
                   StateTyp_GeneralMulti,
                   change(0x01, 0x1B, 0x18, {0x4A}),
                   [](TreeFixture& f) {
                       // The mid byte counts controllers from 0x10, so 0x1B is element 11.
                       return leaves(f.assistant->getCoreModel().remote()->controllers.getElement(11)->param8,
                                     {0});
                   },
                   {0x4A}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChangeTest, EffectParameterTakesTwoBytesAndTypeChangeKeepsCodes)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    // Low byte 03 is leaf 5, and the data bytes join by sevens: 3 * 128 + 127 = 511.
    EXPECT_EQ(route(change(0x36, 0x01, 0x03, {0x03, 0x7F})), success);
    unsigned short value = 0;
    (void)multi().reverb.param16.get(value, 5, false);
    // 0x1FF decoded; the block keeps it within the parameter's own range.
    const unsigned short top = multi().reverb.param16.getSpec().maximum(5);
    EXPECT_EQ(value, std::min<unsigned short>(0x1FF, top));
}

TEST_F(ChangeTest, PerformanceCreatorProgramStaysInItsBank)
{
    // Leaf 39 is the bank and leaf 40 the program, whose limit depends on the bank: 0x7F is held
    // at 63 with bank 12 and at 0 with bank 15. The bank has to be stored before the program
    // arrives.
    auto& system = this->system().system.param8;
    (void)system.set(12, 39, false);
    EXPECT_EQ(route(change(0x00, 0x00, 0x37, {0x7F})), success);
    EXPECT_EQ(leaf(system, 40), 63u);
    (void)system.set(15, 39, false);
    EXPECT_EQ(route(change(0x00, 0x00, 0x37, {0x7F})), success);
    EXPECT_EQ(leaf(system, 40), 0u);
}

TEST_F(ChangeTest, MicroTuningNoteTakesTwoBytesKeptAt255)
{
    // Mid byte 33 is element 3, counted from 30, and the even low byte 04 is leaf 2.
    auto& tuning = system().microTunings.getElement(3)->param8;
    // 01 7F is 255 and 02 00 is 256, one past the limit. The note goes back to 0 before each
    // message, so the first result cannot pass for the second.
    for (const Bytes& data : {Bytes{0x01, 0x7F}, Bytes{0x02, 0x00}})
    {
        (void)tuning.set(0, 2, false);
        EXPECT_EQ(route(change(0x00, 0x33, 0x04, data)), success);
        // The note's own range may hold it lower.
        EXPECT_EQ(leaf(tuning, 2), std::min<unsigned int>(255, tuning.getSpec().maximum(2)));
    }
}

TEST_F(ChangeTest, NamesTurnAColonIntoASpaceWhereTheNameAsksIt)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    char name[21] = {};
    EXPECT_EQ(route(change(0x36, 0x00, 0x00, {':'})), success);
    (void)multi().common.name.getText(name, false);
    EXPECT_EQ(name[0], ' ');

    // A quick setup name keeps its colon, so the replacement depends on the name being written and
    // is not a rule for all received text.
    EXPECT_EQ(route(change(0x00, 0x60, 0x00, {':'})), success);
    char quick[9] = {};
    (void)system().quickSetups.getElement(0)->name.getText(quick, false);
    EXPECT_EQ(quick[0], ':');

    assistant->getGeneralStateTool().changeStateMaster(StmcSrv::StateTyp_MasterOn);
    EXPECT_EQ(route(change(0x33, 0x00, 0x00, {':'})), success);
    char master[21] = {};
    (void)assistant->getCoreModel().master()->common.nameLeaf.getText(master, false);
    EXPECT_EQ(master[0], ' ');
}

TEST_F(ChangeTest, AVoiceNameCharacterWritesThePartSetVoice)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    // In Multi the voice area 40 writes to the voice of the part chosen here, so the text is read
    // back from part 2 and not from part 0.
    assistant->setPartSetControl(2);
    EXPECT_EQ(route(change(0x40, 0x00, 0x00, {':'})), success);
    char name[21] = {};
    (void)voice(2).common.name.getText(name, false);
    EXPECT_EQ(name[0], ' ');
}

TEST_F(ChangeTest, ControllerParameterIdEndsAtItsFirstZero)
{
    auto& controller = *assistant->getCoreModel().remote()->controllers.getElement(11);
    // The identifier arrives as nine bytes in one message. Its first zero ends it, so this gives
    // AB; nine filled bytes give nine characters, and the buffer of ten has room for the closing
    // zero.
    EXPECT_EQ(route(change(0x01, 0x1B, 0x00, {0x41, 0x42, 0, 0, 0, 0, 0, 0, 0})), success);
    char id[10] = {};
    (void)controller.parameterId.getText(id, false);
    EXPECT_STREQ(id, "AB");
    EXPECT_EQ(route(change(0x01, 0x1B, 0x00, {'1', '2', '3', '4', '5', '6', '7', '8', '9'})), success);
    (void)controller.parameterId.getText(id, false);
    EXPECT_STREQ(id, "123456789");
    // A short identifier has to be padded with zeros to nine bytes: two bytes alone are refused.
    EXPECT_EQ(route(change(0x01, 0x1B, 0x00, {0x41, 0x42})), doNothing);
}

TEST_F(ChangeTest, ABankSelectAloneChangesNothingAndTheProgramAppliesIt)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    auto& voice2 = multi().part(2)->voice;
    const std::vector<unsigned int> before = leaves(voice2, {0, 1, 2});
    // Low bytes 01 and 02 carry the two halves of the bank. Both are accepted but held back, and
    // the program at 03 brings them into voice leaves 0 and 1 together with its own value in leaf
    // 2.
    EXPECT_EQ(route(change(0x37, 0x02, 0x01, {0x3F})), success);
    EXPECT_EQ(route(change(0x37, 0x02, 0x02, {0x20})), success);
    EXPECT_EQ(leaves(voice2, {0, 1, 2}), before);
    // 3F/20 is a drum bank; its program count is smaller than 0x7F.
    EXPECT_EQ(route(change(0x37, 0x02, 0x03, {0x7F})), success);
    const std::vector<unsigned int> after = leaves(voice2, {0, 1, 2});
    EXPECT_EQ(after[0], 0x3Fu);
    EXPECT_EQ(after[1], 0x20u);
    EXPECT_LT(after[2], 0x7Fu);
    // A pair that is no voice bank leaves the bank as it is.
    EXPECT_EQ(route(change(0x37, 0x02, 0x01, {0x11})), success);
    // The program is taken over although the bank byte 0x11 is not: leaf 2 becomes 0 while leaves
    // 0 and 1 stay at 3F and 20.
    EXPECT_EQ(route(change(0x37, 0x02, 0x03, {0x00})), success);
    EXPECT_EQ(leaves(voice2, {0, 1}), (std::vector<unsigned int>{0x3F, 0x20}));
    EXPECT_EQ(leaf(voice2, 2), 0u);
}

// --- requests ---

TEST_F(ChangeTest, ANameRequestAnswersOneCharacter)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    (void)multi().common.name.setText("ABCDE", true);
    bridge->clear();
    // 0x30 as the third byte marks a request, where a change has 0x10. Low byte 03 asks for the
    // fourth character, D.
    EXPECT_EQ(receive({0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x36, 0x00, 0x03, 0xF7}, 38), success);
    ASSERT_EQ(bridge->messages().size(), 1u);
    EXPECT_EQ(bridge->messages()[0], (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x36, 0x00, 0x03, 'D', 0xF7}));
    (void)multi().common.name.setText("AB", true);
    bridge->clear();
    EXPECT_EQ(receive({0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x36, 0x00, 0x03, 0xF7}, 38), success);
    ASSERT_EQ(bridge->messages().size(), 1u);
    // The name now has two characters, and a position past its end is answered with 0x00 rather
    // than with silence.
    EXPECT_EQ(bridge->messages()[0], (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x36, 0x00, 0x03, 0x00, 0xF7}));
}

TEST_F(ChangeTest, RemoteNameRequestsAreAnsweredOnPortOne)
{
    (void)assistant->getCoreModel().remote()->common.vstiName.setText("WXYZ", true);
    bridge->clear();
    // This name starts at low byte 0D, so 10 is its fourth character.
    EXPECT_EQ(routeRequest(0x01, 0x00, 0x10), success);
    ASSERT_EQ(bridge->midi.size(), 1u);
    EXPECT_EQ(bridge->midi[0].port, 1);
    EXPECT_EQ(bridge->midi[0].bytes, (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x01, 0x00, 0x10, 'Z', 0xF7}));
}

TEST_F(ChangeTest, ASystemRequestResendsTheStoredValue)
{
    auto& system = this->system().system.param8;
    (void)system.set(0x55, 0, false);
    bridge->clear();
    EXPECT_EQ(receive({0xF0, 0x43, 0x30, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0xF7}, 38), success);
    ASSERT_EQ(bridge->messages().size(), 1u);
    EXPECT_EQ(bridge->messages()[0], (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x55, 0xF7}));
    // The id the message came with is still current, so an id set up for answering the request has
    // been given back.
    EXPECT_EQ(assistant->getGroupIdTool().current(), 38);
}

TEST_F(ChangeTest, InMultiAVoiceChangeWritesThePartSetPartAndARequestReadsPartZero)
{
    setState(StmcSrv::StateTyp_GeneralMulti);
    assistant->setPartSetControl(4);
    auto& part4 = voice(4).common.param8;
    auto& part0 = voice(0).common.param8;
    // Read beforehand because it serves twice: the change must leave part 0 as it was, and the
    // request must answer with this value.
    const unsigned int before0 = leaf(part0, 0);
    EXPECT_EQ(route(change(0x40, 0x00, 0x18, {0x01})), success);
    EXPECT_EQ(leaf(part4, 0), 1u);
    EXPECT_EQ(leaf(part0, 0), before0);
    std::vector<Write> heard4;
    std::vector<Write> heard0;
    (void)part4.subscribe(new RecordingUpdater<unsigned char>(*assistant, heard4), false);
    (void)part0.subscribe(new RecordingUpdater<unsigned char>(*assistant, heard0), false);
    bridge->clear();
    EXPECT_EQ(routeRequest(0x40, 0x00, 0x18), success);
    // Part 0's first subscriber, its send updater, answers under group 41: part 0 selected, then part 0's
    // value, no tone-generator record. Part 4 is not asked, nor any later subscriber.
    EXPECT_EQ(bridge->messages(),
              (std::vector<Bytes>{change(0x0D, 0x00, 0x00, {0x00}),
                                  change(0x40, 0x00, 0x18, {static_cast<unsigned char>(before0)})}));
    EXPECT_TRUE(bridge->tg.empty());
    EXPECT_TRUE(heard4.empty());
    EXPECT_TRUE(heard0.empty());
}

} // namespace

} // namespace receive_tree_test
