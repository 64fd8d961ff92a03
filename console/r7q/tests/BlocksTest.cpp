// Parameter blocks of the model, compare references and the compare switches, and the initialisation of
// parameter groups.
#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include "ConsoleTestSupport.h"

namespace BlocksTest
{

constexpr unsigned int kAllFlags = 0xFFFFFFFFu;
// The cast turns 0x80000008 into the negative int -2147483640, so the tests compare against this
// exact status and not merely for a negative result.
constexpr int kFailure = static_cast<int>(0x80000008u);

// Addresses the tests edit: kMultiPartParam8 (50) kPartMode (3) and kPortamentoTime (22), kVoiceCommonParam8
// (62) kAegAttackTime (5), kEditFlag (219) kVoice (4), kEditorState (220) kMode (1); the insertion switches:
// kMultiPartParam8 kInsertionSwitch (55) and kMultiAudioInputPartParam8 (51) kInsertionSwitch (8).
constexpr short kMultiPart = 50;
constexpr short kPartMode = 3;
constexpr short kPortamentoTime = 22;
constexpr short kVoiceCommon = 62;
constexpr short kAegAttack = 5;
constexpr short kInsertionSwitch = 55;
constexpr short kAudioInputPart = 51;
constexpr short kAudioInsertionSwitch = 8;
constexpr short kEditFlag = 219;
constexpr short kVoiceFlag = 4;

// One memory API is made for the test. The base fixture keeps it in its own list and releases it
// in TearDown, so api is a borrowed pointer that the tests must not release.
class Blocks : public ConsoleTest::MemApiTest
{
protected:
    void SetUp() override
    {
        // The base has to run first: it installs the recording device link, and make would
        // otherwise build the API with the previous factory's objects.
        MemApiTest::SetUp();
        api = make();
        ASSERT_NE(api, nullptr);
    }
    int get(short element, short param, short channel) const
    {
        return api->MAPI_getIndParam(element, param, channel, false, nullptr);
    }
    void set(short element, short param, short channel, int value)
    {
        // Status 0 does not prove that the value changed: a switch refused by the insertion limit
        // also answers 0, so the test of that limit reads the values back.
        ASSERT_EQ(api->MAPI_setIndParam(element, param, channel, value, kAllFlags, IMemAPI::ePostUpdate), 0)
            << element << "/" << param << "/" << channel;
    }
    // A value of the parameter other than its current one, inside its range.
    int otherValue(short element, short param, short channel) const
    {
        // With a minimum of 0, a value of 64 gives 63 and a value of 0 gives 1. The upper limit is
        // not asked for, because the step up happens just at the minimum; the range must hold at
        // least two values.
        const int now = get(element, param, channel);
        const int minimum = api->MAPI_getIndParamMin(element, param, channel, nullptr);
        return now > minimum ? now - 1 : now + 1;
    }

    R7QIMemAPI* api = nullptr;
};

// Every block kind: one byte short is refused and the model stays as it was, even when the bytes differ.
TEST_F(Blocks, ABlockOfTheWrongSizeIsRefusedAndChangesNothing)
{
    using Get = std::function<int(QByteArray&)>;
    using Set = std::function<int(const QByteArray&)>;
    struct Kind
    {
        const char* name;
        Get get;
        Set set;
    };
    const Kind kinds[] = {
        {"multi", [&](QByteArray& b) { return api->MAPI_getMultiParam(b); },
         [&](const QByteArray& b) { return api->MAPI_setMultiParam(b); }},
        {"multi part", [&](QByteArray& b) { return api->MAPI_getMultiPartParam(b, 3); },
         [&](const QByteArray& b) { return api->MAPI_setMultiPartParam(b, 3); }},
        {"arpeggio", [&](QByteArray& b) { return api->MAPI_getArpeggioParam(b); },
         [&](const QByteArray& b) { return api->MAPI_setArpeggioParam(b); }},
        {"arpeggio part", [&](QByteArray& b) { return api->MAPI_getArpeggioPartParam(b, 3); },
         [&](const QByteArray& b) { return api->MAPI_setArpeggioPartParam(b, 3); }},
        {"arpeggio part flag", [&](QByteArray& b) { return api->MAPI_getArpeggioPartFlag(b, 3); },
         [&](const QByteArray& b) { return api->MAPI_setArpeggioPartFlag(b, 3); }},
        {"voice", [&](QByteArray& b) { return api->MAPI_getVoiceParam(b, 3); },
         [&](const QByteArray& b) { return api->MAPI_setVoiceParam(b, 3); }},
    };
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        QByteArray before;
        ASSERT_EQ(kind.get(before), 0);
        ASSERT_GT(before.size(), 1);
        QByteArray changed = before;
        // Flipping the lowest bit changes the whole block, for example 0x40 becomes 0x41. With
        // unchanged bytes, a partial write before the refusal would go unnoticed.
        for (char& byte : changed)
            byte = static_cast<char>(byte ^ 0x01);
        EXPECT_EQ(kind.set(changed.left(changed.size() - 1)), kFailure);
        // One byte too many is refused as well: the size must match exactly, not merely reach a
        // minimum.
        EXPECT_EQ(kind.set(changed + '\0'), kFailure);
        QByteArray after;
        ASSERT_EQ(kind.get(after), 0);
        EXPECT_EQ(after, before);
    }
    QByteArray ignored;
    // Parts run from 0 to 15, so 16 and -1 are the first numbers outside on either side.
    EXPECT_EQ(api->MAPI_getVoiceParam(ignored, 16), kFailure);
    EXPECT_EQ(api->MAPI_getMultiPartParam(ignored, -1), kFailure);
}

TEST_F(Blocks, TheMultiAndAVoiceBlockPutBackWhatTheyHeld)
{
    const int portamento = get(kMultiPart, kPortamentoTime, 6);
    const int attack = get(kVoiceCommon, kAegAttack, 4);
    QByteArray multi;
    QByteArray voice;
    ASSERT_EQ(api->MAPI_getMultiParam(multi), 0);
    ASSERT_EQ(api->MAPI_getVoiceParam(voice, 4), 0);

    set(kMultiPart, kPortamentoTime, 6, otherValue(kMultiPart, kPortamentoTime, 6));
    set(kVoiceCommon, kAegAttack, 4, otherValue(kVoiceCommon, kAegAttack, 4));
    ASSERT_EQ(api->MAPI_setMultiParam(multi), 0);
    ASSERT_EQ(api->MAPI_setVoiceParam(voice, 4), 0);

    EXPECT_EQ(get(kMultiPart, kPortamentoTime, 6), portamento);
    EXPECT_EQ(get(kVoiceCommon, kAegAttack, 4), attack);
}

// The element leaves of element 9 (kVoiceElementParam8 instance 8, element 75; the param is the leaf + 1)
// whose zero is outside their range, with the initial value of their row.
struct FreshLeaf
{
    const char* name;
    short param;
    int value;
};
// The first row expects 0 and the other eleven expect non-zero values, so an element left zeroed
// would not match them.
constexpr FreshLeaf kElement9[] = {
    {"Element Switch", 1, 0},
    {"Rcv Note Off", 4, 1},
    {"Velocity Limit Low", 14, 1},
    {"Element Reverb Send Level", 19, 127},
    {"Key On Delay Tempo", 32, 11},
    {"Level Scaling Break Point 1", 52, 36},
    {"Level Scaling Break Point 2", 53, 48},
    {"Level Scaling Break Point 3", 54, 60},
    {"Level Scaling Break Point 4", 55, 72},
    {"Coarse Tune", 61, 64},
    {"EQ Low Frequency", 122, 54},
    {"EQ High Frequency", 124, 231},
};

// A fresh part voice is a normal voice: it plays eight elements and never writes the other 65, which hold the
// initial element all the same. Its block written back is the same voice, byte for byte, and tells the
// instrument nothing.
TEST_F(Blocks, AFreshVoiceBlockWrittenBackIsTheSameVoiceAndSendsNothing)
{
    for (short part : {0, 9, 15})
    {
        SCOPED_TRACE(part);
        for (const FreshLeaf& leaf : kElement9)
            EXPECT_EQ(get(75, leaf.param, part), leaf.value) << leaf.name;
        // Element n of the voice sits at 66 + n: element 9 at 75 and element 73, the last, at 139.
        // It lies beyond the eight that a normal voice plays and must still hold its initial
        // value.
        EXPECT_EQ(get(139, 61, part), 64) << "Coarse Tune of element 73";
        EXPECT_EQ(get(148, 1, part), 1) << "Wave Number of element 9";
    }
    for (short part = 0; part < 16; ++part)
    {
        SCOPED_TRACE(part);
        QByteArray fresh;
        ASSERT_EQ(api->MAPI_getVoiceParam(fresh, part), 0);
        // Messages sent while the API was made or the previous part was written are dropped here,
        // so the count below belongs to this write alone.
        link.bridge->clear();
        ASSERT_EQ(api->MAPI_setVoiceParam(fresh, part), 0);
        EXPECT_TRUE(link.bridge->messages().empty()) << link.bridge->messages().size() << " messages";
        QByteArray back;
        ASSERT_EQ(api->MAPI_getVoiceParam(back, part), 0);
        EXPECT_EQ(back, fresh);
    }
}

TEST_F(Blocks, TheMultiWithVoiceBlockHoldsEighteenPartParametersAsIntegers)
{
    QByteArray block;
    EXPECT_EQ(api->MAPI_getMultiWithVoiceParam(block, 16), kFailure);
    EXPECT_EQ(api->MAPI_getMultiWithVoiceParam(block, -1), kFailure);

    const int mode = otherValue(kMultiPart, kPartMode, 0);
    const int portamento = otherValue(kMultiPart, kPortamentoTime, 0);
    set(kMultiPart, kPartMode, 0, mode);
    set(kMultiPart, kPortamentoTime, 0, portamento);
    ASSERT_EQ(api->MAPI_getMultiWithVoiceParam(block, 0), 0);
    ASSERT_EQ(block.size(), 72);
    // Eighteen integers of four bytes make the 72 bytes. They are copied out with memcpy because
    // the array's data need not be aligned for them; the sixth starts at byte 5 * 4 = 20.
    std::int32_t first = 0;
    std::int32_t sixth = 0;
    std::memcpy(&first, block.constData(), 4);
    std::memcpy(&sixth, block.constData() + 5 * 4, 4);
    EXPECT_EQ(first, mode);
    EXPECT_EQ(sixth, portamento);

    // Written into another part it carries both values there; a block of 71 bytes is refused.
    EXPECT_EQ(api->MAPI_setMultiWithVoiceParam(block.left(71), 9), kFailure);
    EXPECT_EQ(api->MAPI_setMultiWithVoiceParam(block, 16), kFailure);
    ASSERT_EQ(api->MAPI_setMultiWithVoiceParam(block, 9), 0);
    EXPECT_EQ(get(kMultiPart, kPartMode, 9), mode);
    EXPECT_EQ(get(kMultiPart, kPortamentoTime, 9), portamento);
}

TEST_F(Blocks, MultiCompareOnPlaysTheReferenceAndOffRestoresTheEditsAndVoiceFlags)
{
    const int original = get(kMultiPart, kPortamentoTime, 2);
    const int originalAttack = get(kVoiceCommon, kAegAttack, 7);
    // The reference is the model as it stands at this call. It has to be taken before the edits,
    // or the compare would play the edits back.
    ASSERT_EQ(api->MAPI_initialMultiParam(), 0);
    const int edited = otherValue(kMultiPart, kPortamentoTime, 2);
    const int editedAttack = otherValue(kVoiceCommon, kAegAttack, 7);
    set(kMultiPart, kPortamentoTime, 2, edited);
    set(kVoiceCommon, kAegAttack, 7, editedAttack);
    set(kEditFlag, kVoiceFlag, 7, 1);
    set(kEditFlag, kVoiceFlag, 2, 0);

    ASSERT_EQ(api->MAPI_compareMultiParam(true), 0);
    EXPECT_EQ(get(kMultiPart, kPortamentoTime, 2), original);
    EXPECT_EQ(get(kVoiceCommon, kAegAttack, 7), originalAttack);
    // The reference counts as unedited, so the voice flag reads 0 in all sixteen parts, including
    // part 7, where it was set to 1.
    for (short part = 0; part < 16; ++part)
        EXPECT_EQ(get(kEditFlag, kVoiceFlag, part), 0) << part;
    // The repeated call must not set the reference aside as if it were the edits; otherwise
    // switching off below would bring back the original values.
    EXPECT_EQ(api->MAPI_compareMultiParam(true), 0); // already on

    ASSERT_EQ(api->MAPI_compareMultiParam(false), 0);
    EXPECT_EQ(get(kMultiPart, kPortamentoTime, 2), edited);
    EXPECT_EQ(get(kVoiceCommon, kAegAttack, 7), editedAttack);
    EXPECT_EQ(get(kEditFlag, kVoiceFlag, 7), 1);
    EXPECT_EQ(get(kEditFlag, kVoiceFlag, 2), 0);
}

// At most eight insertion switches are on at once, the A/D input's among them. A multi block holding eight
// switches on comes back with the same eight, whatever the model held before: as a plain write, as the
// reference a compare plays, and as the edits the compare puts back.
TEST_F(Blocks, InsertionSwitchesComeBackWithTheMultiBlockAndTheCompare)
{
    // Index 0 to 15 is the part and index 16 the A/D input, the same layout that pattern builds,
    // so the two vectors compare directly.
    auto switches = [&]
    {
        std::vector<int> on;
        for (short part = 0; part < 16; ++part)
            on.push_back(get(kMultiPart, kInsertionSwitch, part));
        on.push_back(get(kAudioInputPart, kAudioInsertionSwitch, 0));
        return on;
    };
    auto pattern = [](std::initializer_list<int> parts, bool audioInput)
    {
        std::vector<int> on(17, 0);
        for (int part : parts)
            on[static_cast<std::size_t>(part)] = 1;
        on[16] = audioInput ? 1 : 0;
        return on;
    };
    // Eight on: parts 1 to 7 and the A/D input.
    for (short part = 0; part < 16; ++part)
        set(kMultiPart, kInsertionSwitch, part, 0);
    // The part switches were cleared first, since one left on would use up one of the eight
    // places. Seven parts and the A/D input then make exactly eight.
    for (short part = 1; part <= 7; ++part)
        set(kMultiPart, kInsertionSwitch, part, 1);
    set(kAudioInputPart, kAudioInsertionSwitch, 0, 1);
    const std::vector<int> reference = pattern({1, 2, 3, 4, 5, 6, 7}, true);
    ASSERT_EQ(switches(), reference);

    QByteArray multi;
    ASSERT_EQ(api->MAPI_getMultiParam(multi), 0);
    // The model already has eight on when the block arrives, so a write that counted the old
    // switches against the new ones would lose some.
    ASSERT_EQ(api->MAPI_setMultiParam(multi), 0);
    EXPECT_EQ(switches(), reference);

    // The eight switches become the reference here. The edits below take two off before putting
    // two on, so 8 - 2 + 2 stays within the limit; in the other order the new ones would be
    // refused.
    ASSERT_EQ(api->MAPI_initialMultiParam(), 0);
    // The edits: the A/D input and part 1 off, parts 9 and 15 on.
    set(kAudioInputPart, kAudioInsertionSwitch, 0, 0);
    set(kMultiPart, kInsertionSwitch, 1, 0);
    set(kMultiPart, kInsertionSwitch, 9, 1);
    set(kMultiPart, kInsertionSwitch, 15, 1);
    const std::vector<int> edited = pattern({2, 3, 4, 5, 6, 7, 9, 15}, false);
    ASSERT_EQ(switches(), edited);
    // A ninth is refused.
    set(kMultiPart, kInsertionSwitch, 0, 1);
    // The set above still answers 0, so the refusal shows in the unchanged pattern and not in a
    // status.
    ASSERT_EQ(switches(), edited);

    ASSERT_EQ(api->MAPI_compareMultiParam(true), 0);
    EXPECT_EQ(switches(), reference);
    // Going back in part order would pass through nine: part 1 off leaves seven, 9 and 15 on make
    // nine, and the A/D input goes off last. The restore must reach the eight edits in spite of
    // such a step.
    ASSERT_EQ(api->MAPI_compareMultiParam(false), 0);
    EXPECT_EQ(switches(), edited);
    // The count followed: one more switch still cannot go on, one off lets another on.
    set(kMultiPart, kInsertionSwitch, 0, 1);
    EXPECT_EQ(get(kMultiPart, kInsertionSwitch, 0), 0);
    set(kMultiPart, kInsertionSwitch, 15, 0);
    set(kMultiPart, kInsertionSwitch, 0, 1);
    // Eight were on, part 15 went off to leave seven, and part 0 makes eight again. A count left
    // too high by the compare would refuse it here; one left too low would have let part 0 on
    // earlier.
    EXPECT_EQ(get(kMultiPart, kInsertionSwitch, 0), 1);
}

TEST_F(Blocks, WhenTheModeChangedDuringAMultiCompareTheReferenceStays)
{
    const int original = get(kMultiPart, kPortamentoTime, 2);
    ASSERT_EQ(api->MAPI_initialMultiParam(), 0);
    set(kMultiPart, kPortamentoTime, 2, otherValue(kMultiPart, kPortamentoTime, 2));
    ASSERT_EQ(api->MAPI_compareMultiParam(true), 0);
    set(220, 1, 0, otherValue(220, 1, 0));
    ASSERT_EQ(api->MAPI_compareMultiParam(false), 0);
    EXPECT_EQ(get(kMultiPart, kPortamentoTime, 2), original);
    // The compare is over: a voice compare may start now.
    EXPECT_EQ(api->MAPI_compareVoiceParam(0, true), 0);
}

TEST_F(Blocks, OneCompareRefusesWhileTheOtherRuns)
{
    ASSERT_EQ(api->MAPI_initialMultiParam(), 0);
    // With no voice compare running, an abort answers 1, which is neither success nor kFailure.
    EXPECT_EQ(api->MAPI_compareVoiceAbort(3), 1);
    ASSERT_EQ(api->MAPI_compareMultiParam(true), 0);
    EXPECT_EQ(api->MAPI_compareVoiceParam(3, true), kFailure);
    ASSERT_EQ(api->MAPI_compareMultiParam(false), 0);

    // No compare is running at this point, so this refusal comes from the part number alone.
    EXPECT_EQ(api->MAPI_compareVoiceParam(16, true), kFailure);
    ASSERT_EQ(api->MAPI_compareVoiceParam(3, true), 0);
    EXPECT_EQ(api->MAPI_compareMultiParam(true), kFailure);
    EXPECT_EQ(api->MAPI_compareVoiceAbort(3), 0);
    EXPECT_EQ(api->MAPI_compareMultiParam(true), 0);
}

TEST_F(Blocks, VoiceCompareInMultiModeSwapsOnlyThatPart)
{
    const int original = get(kVoiceCommon, kAegAttack, 5);
    // The multi reference covers the part voices too: no separate voice reference is taken, yet
    // the compare below plays the original of part 5.
    ASSERT_EQ(api->MAPI_initialMultiParam(), 0);
    const int edited = otherValue(kVoiceCommon, kAegAttack, 5);
    const int otherPart = otherValue(kVoiceCommon, kAegAttack, 6);
    set(kVoiceCommon, kAegAttack, 5, edited);
    set(kVoiceCommon, kAegAttack, 6, otherPart);
    set(kEditFlag, kVoiceFlag, 5, 1);

    ASSERT_EQ(api->MAPI_compareVoiceParam(5, true), 0);
    EXPECT_EQ(get(kVoiceCommon, kAegAttack, 5), original);
    EXPECT_EQ(get(kVoiceCommon, kAegAttack, 6), otherPart);
    EXPECT_EQ(get(kEditFlag, kVoiceFlag, 5), 0);
    ASSERT_EQ(api->MAPI_compareVoiceParam(5, false), 0);
    EXPECT_EQ(get(kVoiceCommon, kAegAttack, 5), edited);
    EXPECT_EQ(get(kEditFlag, kVoiceFlag, 5), 1);

    // An aborted compare writes nothing back: the reference stays in the model.
    ASSERT_EQ(api->MAPI_compareVoiceParam(5, true), 0);
    ASSERT_EQ(api->MAPI_compareVoiceAbort(5), 0);
    EXPECT_EQ(get(kVoiceCommon, kAegAttack, 5), original);
    EXPECT_EQ(api->MAPI_compareVoiceAbort(5), 1);
}

TEST_F(Blocks, ReferencesOfVoiceModeAreRefusedInMultiModeAndPartReferencesAreKept)
{
    QByteArray block;
    EXPECT_EQ(api->MAPI_getInitialMultiParam(block), kFailure);
    EXPECT_EQ(api->MAPI_getInitialArpeggioParam(block), kFailure);
    EXPECT_EQ(api->MAPI_setInitialMultiParam(block), kFailure);
    EXPECT_EQ(api->MAPI_getInitialVoiceParam(16, block), kFailure);
    EXPECT_EQ(api->MAPI_initialVoiceParam(16), kFailure);

    QByteArray voice;
    ASSERT_EQ(api->MAPI_getVoiceParam(voice, 11), 0);
    ASSERT_EQ(api->MAPI_initialVoiceParam(11), 0);
    ASSERT_EQ(api->MAPI_getInitialVoiceParam(11, block), 0);
    EXPECT_EQ(block, voice);
    // A reference is stored as given: one byte is accepted and read back, where a write of the
    // voice itself insists on the exact size.
    ASSERT_EQ(api->MAPI_setInitialVoiceParam(11, QByteArray("x")), 0);
    ASSERT_EQ(api->MAPI_getInitialVoiceParam(11, block), 0);
    EXPECT_EQ(block, QByteArray("x"));
}

TEST_F(Blocks, StorableAndDrumBanks)
{
    // 0-7 preset, 8-11 user, 12 GM, 13 drum GM, 14 drum preset, 15 drum user, 16 mixing.
    const bool storable[17] = {false, false, false, false, false, false, false, false, true,
                               true,  true,  true,  false, false, false, true,  true};
    const bool drum[17] = {false, false, false, false, false, false, false, false, false,
                           false, false, false, false, true,  true,  true,  false};
    for (int bank = 0; bank <= 16; ++bank)
    {
        EXPECT_EQ(api->MAPI_canStoreVoiceBank(static_cast<VoiceBank::Bank>(bank)), storable[bank]) << bank;
        // The flags compare as 0 and 1, so the type of a drum bank must be exactly 1.
        EXPECT_EQ(api->MAPI_getVoiceBankType(static_cast<VoiceBank::Bank>(bank)), drum[bank]) << bank;
    }
}

TEST_F(Blocks, ControllerAssignGoesBackToItsDefaultsAndLeavesItsNeighbours)
{
    // A default of 0 is replaced by 1 and other defaults by 0, so that each value written differs
    // from its default.
    for (short param = 10; param <= 19; ++param)
        set(1, param, 0, api->MAPI_getIndParamDefault(1, param, 0, false, nullptr) == 0 ? 1 : 0);
    // Parameter 19 was moved off its default too. The call resets the nine parameters 10 to 18, so
    // 19 must keep this value; an upper bound one too high would reset it.
    const int neighbour = get(1, 19, 0);
    ASSERT_EQ(api->MAPI_initializeControllerAssign(), 0);
    for (short param = 10; param <= 18; ++param)
        EXPECT_EQ(get(1, param, 0), api->MAPI_getIndParamDefault(1, param, 0, false, nullptr)) << param;
    EXPECT_EQ(get(1, 19, 0), neighbour);
}

} // namespace BlocksTest
