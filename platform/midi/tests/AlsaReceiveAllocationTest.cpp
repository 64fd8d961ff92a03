// Turning received sequencer events into packet lists allocates nothing. This file counts the process's
// allocations, so it is kept out of the unity batches.
#include <gtest/gtest.h>

#include <vector>

#include "AlsaCoding.h"
#include "platform/testsupport/AllocationCount.h"

namespace alsa_receive_allocation_test
{

namespace
{

TEST(AlsaReceiveAllocation, TenThousandEventsAllocateNothing)
{
    std::vector<std::uint8_t> dump(612, 0x11);
    dump.front() = 0xF0;
    dump.back() = 0xF7;
    std::vector<std::uint8_t> longSysEx(5000, 0x22);
    longSysEx.front() = 0xF0;
    longSysEx.back() = 0xF7;
    // Notes, a controller, a clock, a dump and a SysEx of two lists.
    std::vector<snd_seq_event_t> events(5);
    snd_seq_ev_set_noteon(&events[0], 0, 60, 100);
    snd_seq_ev_set_controller(&events[1], 2, 7, 100);
    events[2].type = SND_SEQ_EVENT_CLOCK;
    snd_seq_ev_set_sysex(&events[3], static_cast<unsigned int>(dump.size()), dump.data());
    snd_seq_ev_set_sysex(&events[4], static_cast<unsigned int>(longSysEx.size()), longSysEx.data());

    Platform::Midi::EventReceiver receiver;
    ASSERT_TRUE(receiver.valid());
    long lists = 0;
    long bytes = 0;
    auto deliver = [&](const MIDIPacketList& list)
    {
        ++lists;
        bytes += list.packet[0].length;
    };

    TestSupport::AllocationCount::start();
    for (int i = 0; i < 10000; ++i)
        receiver.receive(events[std::size_t(i) % events.size()], MIDITimeStamp(i), deliver);
    const unsigned long allocations = TestSupport::AllocationCount::stop();

    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(lists, 2000L * 6);
    EXPECT_EQ(bytes, 2000L * (3 + 3 + 1 + 612 + 5000));
}

} // namespace

} // namespace alsa_receive_allocation_test
