/*
 * Tests two frame-stamped buffers, one for MIDI events and one for level meters. MIDI events are
 * queued with AddEvent and take effect when BeginProcess opens a block; after that the state can
 * be asked at a given frame or, without a frame, as it stands after the block's last event. The
 * meter buffer holds levels pending until Update or DecFrame brings their frame due. Frames passed
 * to both are relative, so the order of queueing, advancing and reading decides each expected
 * value.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "FrameworkTestSupport.h"
#include "effectframework/JMidiEvent.h"
#include "effectframework/JVuBuffer.h"

namespace buffers_test
{

using testing::ElementsAre;

// Keeps the low eight bits, so status bytes and data bytes above 127 turn negative: 0x90 (144)
// becomes -112. This lets the tests write bytes in their usual unsigned form.
signed char Byte(int v)
{
    return static_cast<signed char>(v);
}

class Midi : public testing::Test
{
protected:
    std::unique_ptr<JMidiEvent> midi = std::make_unique<JMidiEvent>();

    void Add(int status, int data1, int data2, long frame)
    {
        midi->AddEvent(Byte(status), Byte(data1), Byte(data2), frame);
    }

    // Walks the held keys by index, as they stand after the block's last event. Index 0 is the key
    // held longest and the last index the newest, so the result also shows the order of the
    // strikes.
    std::vector<int> HeldKeys()
    {
        std::vector<int> keys;
        for (long n = 0; n < midi->GetNoteOnCount(); ++n)
            keys.push_back(midi->GetNoteOnKeyNumber(n));
        return keys;
    }
};

TEST_F(Midi, ANewBufferAnswersItsInitialState)
{
    EXPECT_EQ(midi->GetPitchBendValue(), 8192);
    EXPECT_EQ(midi->GetPitchBendValue(100), 8192);
    for (int controller : {0, 1, 64, 123, 127})
        EXPECT_EQ(midi->GetControlChangeValue(Byte(controller)), 0);
    // With no key held the count is 0, while key lookups answer -1, because 0 is itself a valid
    // key number.
    EXPECT_EQ(midi->GetNoteOnCount(), 0);
    EXPECT_EQ(midi->GetLastNoteOn(), -1);
    EXPECT_EQ(midi->GetNoteOnKeyNumber(0), -1);
}

struct BendRow
{
    const char* name;
    int data1;
    int data2;
    short value;
};

class PitchBend : public Midi, public testing::WithParamInterface<BendRow>
{
};

// The value is data2 x 128 + data1: 0x40 gives 64 x 128 = 8192, and 0x7F twice gives 127 x 128 +
// 127 = 16383. The low four bits of status 0xE3 name a channel, which the query does not ask for.
TEST_P(PitchBend, TheSecondDataByteCarriesTheHighSevenBits)
{
    const BendRow& row = GetParam();
    Add(0xE3, row.data1, row.data2, 0);
    midi->BeginProcess();
    EXPECT_EQ(midi->GetPitchBendValue(), row.value);
}

INSTANTIATE_TEST_SUITE_P(Bytes, PitchBend,
                         testing::Values(BendRow{"Centre", 0x00, 0x40, 8192},
                                         BendRow{"Top", 0x7F, 0x7F, 16383}, BendRow{"Bottom", 0x00, 0x00, 0},
                                         BendRow{"LowBitsOnly", 0x7F, 0x00, 127}),
                         [](const testing::TestParamInfo<BendRow>& info) { return info.param.name; });

TEST_F(Midi, ANoteSoundsFromItsOnFrameUpToItsOffFrame)
{
    // The on frame is included and the off frame excluded, so the key sounds for frames 10 to 19.
    // The release velocity 64 must not show up as a sounding velocity.
    Add(0x90, 60, 100, 10);
    Add(0x80, 60, 64, 20);
    midi->BeginProcess();
    for (long frame : {0L, 9L})
        EXPECT_EQ(midi->GetVelocity(60, frame), 0) << "frame " << frame;
    for (long frame : {10L, 15L, 19L})
        EXPECT_EQ(midi->GetVelocity(60, frame), 100) << "frame " << frame;
    for (long frame : {20L, 500L})
        EXPECT_EQ(midi->GetVelocity(60, frame), 0) << "frame " << frame;
    EXPECT_EQ(midi->GetVelocity(60), 0) << "without a frame: the state after the block's last event";
    EXPECT_TRUE(midi->IsNoteOn(60, 12));
    // The ring holds one entry per change, at frames 10 and 20. GetNextFrame looks strictly after
    // the frame given, so 10 leads to 20, and 20 leads to -1 because nothing follows.
    EXPECT_EQ(midi->NoteInfo().Ring().GetNumValues(), 2);
    EXPECT_EQ(midi->NoteInfo().Ring().GetNextFrame(10), 20);
    EXPECT_EQ(midi->NoteInfo().Ring().GetNextFrame(-1), 10);
    EXPECT_EQ(midi->NoteInfo().Ring().GetNextFrame(20), -1);
}

TEST_F(Midi, AKeyStruckAgainMovesToTheNewestPlace)
{
    Add(0x90, 60, 100, 0);
    Add(0x91, 64, 90, 1);
    Add(0x92, 67, 80, 2);
    // The second strike of 64 comes on another channel than the first, yet it replaces that entry:
    // keys are tracked across channels. The order 60, 64, 67 becomes 60, 67, 64.
    Add(0x90, 64, 70, 3);
    midi->BeginProcess();
    EXPECT_THAT(HeldKeys(), ElementsAre(60, 67, 64));
    EXPECT_EQ(midi->GetLastNoteOn(), 64);
    EXPECT_EQ(midi->GetVelocity(64), 70);
    // At frame 2 the second strike, due at frame 3, has not happened yet, so 67 is still the
    // newest key.
    EXPECT_EQ(midi->GetLastNoteOn(2), 67);
}

TEST_F(Midi, VelocityZeroReleasesTheKey)
{
    Add(0x90, 60, 100, 0);
    Add(0x90, 62, 100, 0);
    Add(0x90, 60, 0, 5);
    midi->BeginProcess();
    EXPECT_THAT(HeldKeys(), ElementsAre(62));
    EXPECT_FALSE(midi->IsNoteOn(60));
}

TEST_F(Midi, AllNotesOffClearsEveryKey)
{
    Add(0x90, 60, 100, 0);
    Add(0x90, 64, 100, 0);
    Add(0xB0, 7, 99, 1);
    // Controller 123 is the MIDI All Notes Off message. It acts at frame 8, so both keys still
    // count as held at frame 7.
    Add(0xB0, 123, 0, 8);
    midi->BeginProcess();
    EXPECT_EQ(midi->GetNoteOnCount(), 0);
    EXPECT_EQ(midi->GetNoteOnCount(7), 2);
    EXPECT_EQ(midi->GetControlChangeValue(123), 0);
    EXPECT_EQ(midi->GetControlChangeValue(7), 99);
    EXPECT_EQ(midi->GetControlChangeValue(7, 0), 0);
}

TEST_F(Midi, EventsAddedDuringABlockWaitForTheNextOne)
{
    Add(0x90, 60, 100, 0);
    midi->BeginProcess();
    // The block is already open, so this event stays queued until EndProcess and the next
    // BeginProcess.
    Add(0x90, 61, 100, 0);
    EXPECT_FALSE(midi->IsNoteOn(61));
    midi->EndProcess();
    midi->BeginProcess();
    EXPECT_TRUE(midi->IsNoteOn(61));
    EXPECT_TRUE(midi->IsNoteOn(60, 0)) << "the state carries over from the previous block";
}

TEST_F(Midi, ReportsAChangeOfTheHeldNotesOnce)
{
    EXPECT_FALSE(midi->ChangeNoteOnInfo(0)) << "nothing played yet";
    Add(0x90, 60, 100, 5);
    midi->BeginProcess();
    EXPECT_FALSE(midi->ChangeNoteOnInfo(4));
    // The change is reported at the frame where it falls due, and asking for a later frame does
    // not report it again.
    EXPECT_TRUE(midi->ChangeNoteOnInfo(5));
    EXPECT_FALSE(midi->ChangeNoteOnInfo(6));
}

TEST_F(Midi, DataBytesOutsideTheMidiRangeAreIgnored)
{
    // 0x85 and 0x90 have the top bit set, which a MIDI data byte may not have, and 0xF0 is a
    // system status rather than a channel message. None of the three leaves an entry in the ring.
    Add(0x90, 0x85, 100, 0);
    Add(0xB0, 0x90, 5, 0);
    Add(0xF0, 60, 100, 0);
    midi->BeginProcess();
    EXPECT_EQ(midi->GetNoteOnCount(), 0);
    EXPECT_EQ(midi->NoteInfo().Ring().GetNumValues(), 0);
    // The key arrives here as -123, and such a key answers velocity 0.
    EXPECT_EQ(midi->GetVelocity(Byte(0x85)), 0);
    EXPECT_EQ(midi->GetNoteOnKeyNumber(200), -1);
}

TEST(VuBuffer, ANewBufferShowsItsResetLevelAndZeroBeyondItsChannels)
{
    JVuBuffer vu(1, 0.0f);
    EXPECT_EQ(vu.GetNumVuChannels(), 1);
    EXPECT_EQ(vu.GetValue(0), 0.0f);
    EXPECT_EQ(vu.GetValue(1), 0.0f);
    JVuBuffer none(0, 0.3f);
    EXPECT_EQ(none.GetNumVuChannels(), 0);
    JVuBuffer two(2, 0.3f);
    EXPECT_EQ(two.GetValue(1), 0.3f);
}

TEST(VuBuffer, ALevelAtFrameZeroShowsAtTheNextUpdate)
{
    JVuBuffer vu(1, 0.0f);
    vu.SetValue(0, 0.7f, 0);
    // SetValue only queues the level; the reset level shows until Update runs, even for frame 0.
    EXPECT_EQ(vu.GetValue(0), 0.0f);
    vu.Update();
    EXPECT_EQ(vu.GetValue(0), 0.7f);
    vu.SetValue(1, 0.9f, 0);
    vu.Update();
    EXPECT_EQ(vu.GetValue(0), 0.7f) << "a second channel's level is ignored by a one-channel buffer";
}

TEST(VuBuffer, AnOffsetDelaysALevelByThatManyFrames)
{
    JVuBuffer vu(1, 0.0f);
    // The offset is added to the frame of a level set afterwards: 0 + 512. Two steps of 256 use it
    // up, and the level becomes current when exactly nothing remains.
    vu.SetOffsetFrame(512);
    vu.SetValue(0, 0.5f, 0);
    vu.DecFrame(256);
    EXPECT_EQ(vu.GetValue(0), 0.0f) << "still pending";
    vu.DecFrame(256);
    EXPECT_EQ(vu.GetValue(0), 0.5f);
}

TEST(VuBuffer, LevelsBecomeCurrentInTurnAsFramesPass)
{
    JVuBuffer vu(1, 0.0f);
    vu.SetValue(0, 0.1f, 10);
    vu.SetValue(0, 0.2f, 20);
    vu.SetValue(0, 0.3f, 30);
    // Starts at a value that is no expected level, so a lookup that wrote nothing would be
    // noticed.
    float at = -1.0f;
    // The answer is the latest level due by frame 25, the one at frame 20.
    vu.Channel(0)->GetValueByFrame(at, 25);
    EXPECT_EQ(at, 0.2f);
    EXPECT_EQ(vu.GetValue(0), 0.0f) << "looking ahead consumes nothing";
    // Levels at 10 and 20 are now due and the later one wins. The level at 30 moves to 10 frames
    // ahead, hence 0.2 at frame 9 and 0.3 at frame 10.
    vu.DecFrame(20);
    EXPECT_EQ(vu.GetValue(0), 0.2f);
    vu.Channel(0)->GetValueByFrame(at, 9);
    EXPECT_EQ(at, 0.2f);
    vu.Channel(0)->GetValueByFrame(at, 10);
    EXPECT_EQ(at, 0.3f) << "the third is still pending";
}

TEST(VuBuffer, ResetDropsEveryPendingLevelOfThatChannel)
{
    JVuBuffer vu(2, 0.0f);
    vu.SetValue(0, 0.9f, 0);
    vu.SetValue(1, 0.8f, 0);
    vu.ResetValue(0, 0.1f);
    // Channel 5 does not exist in a two-channel buffer, so the call changes nothing.
    vu.ResetValue(5, 0.4f);
    vu.Update();
    EXPECT_EQ(vu.GetValue(0), 0.1f);
    EXPECT_EQ(vu.GetValue(1), 0.8f);
    vu.ResetAllValue(0.0f);
    EXPECT_EQ(vu.GetValue(1), 0.0f);
}

} // namespace buffers_test
