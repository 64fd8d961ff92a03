/*
 * Runs the public MIDI functions against the loopback driver, with scripted endpoints in place of
 * devices. A test adds sources and destinations, connects the fixture's input port, injects lists
 * or sends them, and then looks at what the callbacks or the record of sends kept. Callbacks run
 * on the driver's delivery thread, so a test calls waitUntilDelivered before it checks their
 * results. Several tests race or nest a disconnect with a running callback, to hold the layer to
 * its promise that nothing is delivered after the disconnect returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/MidiLoopback.h"
#include "platform/midi/MidiServices.h"

namespace midi_loopback_test
{

namespace
{

namespace Loopback = Platform::MidiLoopback;
using Bytes = std::vector<std::uint8_t>;

// What one input port read: every list's packets, the references it came with and the thread it ran on.
struct Reader
{
    // Guards the four vectors, which grow together: entry i of each belongs to the same call.
    // Tests index them without the lock once waitUntilDelivered has returned.
    std::mutex mutex;
    std::vector<std::vector<Bytes>> lists;
    std::vector<void*> readRefCons;
    std::vector<void*> connectionRefCons;
    std::vector<std::thread::id> threads;
    // The number of read calls running now; it is back at 0 whenever none is.
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};

    static void read(const MIDIPacketList* list, void* readRefCon, void* connectionRefCon)
    {
        auto* reader = static_cast<Reader*>(readRefCon);
        // fetch_add answers the value before the addition, so a call that enters while another is
        // still inside gets 1 and counts an overlap. This happens before the lock is taken,
        // because calls queued at the lock would otherwise never be seen together.
        if (reader->inside.fetch_add(1) != 0)
            ++reader->overlaps;
        {
            std::lock_guard lock(reader->mutex);
            reader->lists.push_back(MIDIPacketListContents(list));
            reader->readRefCons.push_back(readRefCon);
            reader->connectionRefCons.push_back(connectionRefCon);
            reader->threads.push_back(std::this_thread::get_id());
        }
        reader->inside.fetch_sub(1);
    }

    // Takes the lock, so it may be called while lists are still being delivered.
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return lists.size();
    }
};

// Gives each test a client with one input and one output port. The input port reports to reader
// and starts unconnected, so a test receives nothing until it connects a source.
class LoopbackMidi : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so nothing is tried on
        // another driver.
        ASSERT_TRUE(Loopback::active()) << "the tests run with TARNLOW_MIDI_DRIVER=loopback";
        Loopback::reset();
        // The fixture itself is the callback's reference, which is how the static setupChanged
        // finds the counters of the running test.
        ASSERT_EQ(MIDIClientCreate("MIDI Client", &LoopbackMidi::setupChanged, this, &client), kMIDINoError);
        ASSERT_EQ(MIDIInputPortCreate(client, "Input port", &Reader::read, &reader, &input), kMIDINoError);
        ASSERT_EQ(MIDIOutputPortCreate(client, "Output port", &output), kMIDINoError);
    }

    void TearDown() override
    {
        // The layer holds pointers to this fixture and its reader, so the client has to go before
        // they are destroyed.
        EXPECT_EQ(MIDIClientDispose(client), kMIDINoError);
        Loopback::reset();
    }

    // Runs on the delivery thread while the test body may be reading, which is why both members it
    // writes are atomic.
    static void setupChanged(void* refCon)
    {
        auto* self = static_cast<LoopbackMidi*>(refCon);
        ++self->setupChanges;
        self->setupThread = std::this_thread::get_id();
    }

    // Makes a packet of the given size with a chosen first byte and 0x11 for the rest. Passing
    // 0x11 as the first byte gives a packet that only continues a SysEx; a size of 0 gives an
    // empty one.
    static Bytes bytes(std::size_t size, std::uint8_t first = 0xF0)
    {
        Bytes data(size, 0x11);
        if (size > 0)
            data[0] = first;
        return data;
    }

    // Puts all packets into one list and sends it through the fixture's output port. The answers
    // of add are not looked at; the status is the one MIDISend gives.
    OSStatus send(const std::vector<Bytes>& packets, MIDIEndpointRef destination)
    {
        MIDIPacketListBuilder builder;
        for (const Bytes& packet : packets)
            builder.add(packet.data(), packet.size());
        return MIDISend(output, destination, builder.list());
    }

    MIDIClientRef client = 0;
    MIDIPortRef input = 0;
    MIDIPortRef output = 0;
    Reader reader;
    std::atomic<int> setupChanges{0};
    std::atomic<std::thread::id> setupThread{};
};

TEST_F(LoopbackMidi, EndpointsAreFoundByIndexAndZeroMeansNone)
{
    const MIDIEndpointRef first = Loopback::addSource("Synth", "Port1");
    const MIDIEndpointRef second = Loopback::addSource("Synth", "Port2");
    const MIDIEndpointRef destination = Loopback::addDestination("Synth", "Port1");

    ASSERT_EQ(MIDIGetNumberOfSources(), 2);
    ASSERT_EQ(MIDIGetNumberOfDestinations(), 1);
    EXPECT_EQ(MIDIGetSource(0), first);
    EXPECT_EQ(MIDIGetSource(1), second);
    EXPECT_EQ(MIDIGetDestination(0), destination);
    // The indexes tried are one below the range, the count itself and one beyond it. With two
    // sources the valid ones are 0 and 1, so 2 is the first that must answer 0.
    for (long index : {-1L, 2L, 3L})
        EXPECT_EQ(MIDIGetSource(index), 0u) << index;
    for (long index : {-1L, 1L, 2L})
        EXPECT_EQ(MIDIGetDestination(index), 0u) << index;
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
}

// A row scripts the two names of a source, where nullopt means that the name is missing, and the
// status expected from asking for each.
struct NameRow
{
    const char* name;
    std::optional<std::string> device;
    std::optional<std::string> endpoint;
    OSStatus deviceStatus;
    OSStatus endpointStatus;
};

// Needs no client: names are asked of the endpoint directly, so the fixture only resets the
// loopback around each row.
class EndpointNames : public testing::TestWithParam<NameRow>
{
protected:
    void SetUp() override { Loopback::reset(); }
    void TearDown() override { Loopback::reset(); }
};

TEST_P(EndpointNames, AreTheScriptedOnesAndFailWhenMissing)
{
    const NameRow& row = GetParam();
    const MIDIEndpointRef endpoint = Loopback::addSource(row.device, row.endpoint);
    // A value no row uses, so that the checks below can tell a string left alone by a failed call
    // from one that was written.
    std::string device = "unchanged";
    std::string name = "unchanged";
    EXPECT_EQ(MIDIEndpointGetDeviceName(endpoint, &device), row.deviceStatus);
    EXPECT_EQ(MIDIEndpointGetName(endpoint, &name), row.endpointStatus);
    // For a missing name the expected text is the initial one: a failing call must not touch the
    // caller's string.
    EXPECT_EQ(device, row.device.value_or("unchanged"));
    EXPECT_EQ(name, row.endpoint.value_or("unchanged"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, EndpointNames,
    testing::Values(NameRow{"Both", "USB MIDI Interface", "Port 1", kMIDINoError, kMIDINoError},
                    NameRow{"NamelessEndpoint", "Synth", std::nullopt, kMIDINoError, kMIDINoName},
                    NameRow{"NamelessDevice", std::nullopt, "Port 1", kMIDINoName, kMIDINoError},
                    NameRow{"Utf8", "Gerät", "Ausgang 2", kMIDINoError, kMIDINoError}),
    [](const testing::TestParamInfo<NameRow>& info) { return std::string(info.param.name); });

TEST_F(LoopbackMidi, UnpluggingChangesTheCountsAndFiresSetupChanged)
{
    const MIDIEndpointRef source = Loopback::addSource("Synth", "Port1");
    const MIDIEndpointRef destination = Loopback::addDestination("Synth", "Port1");
    Loopback::waitUntilDelivered();
    // One callback for each endpoint added above; the unplugging below makes it three.
    EXPECT_EQ(setupChanges.load(), 2);
    EXPECT_EQ(setupThread.load(), Loopback::deliveryThread());

    ASSERT_TRUE(Loopback::unplug(source));
    Loopback::waitUntilDelivered();
    EXPECT_EQ(setupChanges.load(), 3);
    EXPECT_EQ(MIDIGetNumberOfSources(), 0);
    EXPECT_EQ(MIDIGetNumberOfDestinations(), 1);
    std::string name;
    // The caller still holds the old reference after the unplugging. Asking its name, injecting,
    // connecting and unplugging it again must each be refused, not reach some other endpoint.
    EXPECT_EQ(MIDIEndpointGetName(source, &name), kMIDIUnknownEndpoint);
    EXPECT_FALSE(Loopback::inject(source, {{0x90, 0x3C, 0x64}}));
    EXPECT_EQ(MIDIPortConnectSource(input, source, nullptr), kMIDIUnknownEndpoint);
    EXPECT_FALSE(Loopback::unplug(source));

    ASSERT_TRUE(Loopback::unplug(destination));
    EXPECT_EQ(send({{0x90, 0x3C, 0x64}}, destination), kMIDIUnknownEndpoint);
}

TEST_F(LoopbackMidi, AnInjectedListReachesTheCallbackOnTheDeliveryThreadAsGiven)
{
    const MIDIEndpointRef source = Loopback::addSource("Synth", "Port1");
    int connection = 0;
    ASSERT_EQ(MIDIPortConnectSource(input, source, &connection), kMIDINoError);

    // One list with an empty packet in the middle and a SysEx split over two packets. It must
    // arrive as a single list with the same packet borders, neither joined nor with the empty
    // packet dropped.
    const std::vector<Bytes> packets{{0x90, 0x3C, 0x64}, {}, {0xF0, 0x43, 0x10, 0x7F}, {0x0D, 0xF7}};
    ASSERT_TRUE(Loopback::inject(source, packets));
    Loopback::waitUntilDelivered();

    ASSERT_EQ(reader.count(), 1u);
    EXPECT_EQ(reader.lists[0], packets);
    // The first reference was given when the port was made and comes with all its data; the second
    // was given at the connect and tells the sources of one port apart.
    EXPECT_EQ(reader.readRefCons[0], &reader);
    EXPECT_EQ(reader.connectionRefCons[0], &connection);
    EXPECT_EQ(reader.threads[0], Loopback::deliveryThread());
    EXPECT_NE(reader.threads[0], std::this_thread::get_id());
}

TEST_F(LoopbackMidi, OnlyConnectedSourcesAreRead)
{
    const MIDIEndpointRef connected = Loopback::addSource("Synth", "Port1");
    const MIDIEndpointRef other = Loopback::addSource("Synth", "Port2");
    Reader second;
    MIDIPortRef secondInput = 0;
    ASSERT_EQ(MIDIInputPortCreate(client, "Second input", &Reader::read, &second, &secondInput),
              kMIDINoError);
    int firstConnection = 1;
    int secondConnection = 2;
    ASSERT_EQ(MIDIPortConnectSource(input, connected, &firstConnection), kMIDINoError);
    ASSERT_EQ(MIDIPortConnectSource(secondInput, connected, &secondConnection), kMIDINoError);

    // Goes in ahead of the list that is expected, so the wait below covers it too and a wrong
    // delivery would show in the counts.
    Loopback::inject(other, {{0xC0, 0x05}});
    Loopback::inject(connected, {{0xC0, 0x06}});
    Loopback::waitUntilDelivered();

    ASSERT_EQ(reader.count(), 1u);
    EXPECT_EQ(reader.lists[0], (std::vector<Bytes>{{0xC0, 0x06}}));
    ASSERT_EQ(second.count(), 1u);
    EXPECT_EQ(second.connectionRefCons[0], &secondConnection);

    // A second connect only replaces the reference.
    ASSERT_EQ(MIDIPortConnectSource(input, connected, &secondConnection), kMIDINoError);
    // The count goes from 1 to 2 and not to 3: connecting again must not make a second connection
    // that delivers the list twice.
    Loopback::inject(connected, {{0xC0, 0x07}});
    Loopback::waitUntilDelivered();
    ASSERT_EQ(reader.count(), 2u);
    EXPECT_EQ(reader.connectionRefCons[1], &secondConnection);
    // This port was never connected to that source, so there is nothing to undo and the call says
    // so.
    EXPECT_EQ(MIDIPortDisconnectSource(input, other), kMIDINotConnected);
}

// Many lists in flight while the port is disconnected from another thread: no callback runs once the
// disconnect has returned, and callbacks of the port never overlap.
TEST_F(LoopbackMidi, NoCallbackRunsAfterDisconnectReturns)
{
    const MIDIEndpointRef source = Loopback::addSource("Synth", "Port1");
    const MIDIEndpointRef second = Loopback::addSource("Synth", "Port2");
    ASSERT_EQ(MIDIPortConnectSource(input, source, nullptr), kMIDINoError);
    ASSERT_EQ(MIDIPortConnectSource(input, second, nullptr), kMIDINoError);

    // Static because the callback is passed as a plain function pointer, which a lambda with
    // captures cannot become. Statics keep their values when the test is repeated in one process,
    // so they are set again below.
    static std::atomic<bool> disconnected;
    static std::atomic<int> late;
    static std::atomic<int> calls;
    disconnected = false;
    late = 0;
    calls = 0;
    MIDIPortRef watched = 0;
    const auto watch = [](const MIDIPacketList* list, void* refCon, void* connection)
    {
        // The flag is looked at on entry and again after the sleep. The first look catches a
        // callback that starts too late, the second one that was still running when the disconnect
        // returned; the sleep makes that second window wider.
        if (disconnected)
            ++late;
        Reader::read(list, refCon, connection);
        ++calls;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (disconnected)
            ++late; // the disconnect returned while this callback still ran
    };
    // This port shares reader with the fixture's input port, and both are connected to source, so
    // overlaps also counts the two ports' callbacks running at the same time.
    ASSERT_EQ(MIDIInputPortCreate(client, "Watched", watch, &reader, &watched), kMIDINoError);
    ASSERT_EQ(MIDIPortConnectSource(watched, source, nullptr), kMIDINoError);

    std::thread injector(
        [&]
        {
            // Even numbers go to source and odd ones to second, 1000 lists each; the watched port
            // is connected to source alone.
            for (int i = 0; i < 2000; ++i)
                Loopback::inject(i % 2 ? second : source, {{0x90, 0x3C, static_cast<std::uint8_t>(i % 128)}});
        });
    // Waits until the watched port is well under way, so that the disconnect meets a stream of
    // deliveries. The deadline turns a delivery that never comes into a failed check instead of a
    // hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (calls < 50 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_GE(calls.load(), 50);
    EXPECT_EQ(MIDIPortDisconnectSource(watched, source), kMIDINoError);
    // Set only after the disconnect has returned. Set any earlier, it would count callbacks that
    // the disconnect is still allowed to wait for.
    disconnected = true;
    // The injector must have finished before the wait, or lists could still be added after it and
    // escape the check.
    injector.join();
    Loopback::waitUntilDelivered();

    EXPECT_EQ(late.load(), 0);
    EXPECT_EQ(reader.overlaps.load(), 0);
}

TEST_F(LoopbackMidi, ACallbackMayDisconnectItsOwnPort)
{
    const MIDIEndpointRef source = Loopback::addSource("Synth", "Port1");
    static MIDIPortRef self;
    static MIDIEndpointRef from;
    static std::atomic<int> calls;
    static std::atomic<OSStatus> status;
    calls = 0;
    from = source;
    const auto disconnectSelf = [](const MIDIPacketList*, void*, void*)
    {
        ++calls;
        // Disconnects from inside the port's own callback. The change must not wait for the
        // delivery it is part of, since that delivery cannot end before this call returns.
        status = MIDIPortDisconnectSource(self, from);
    };
    ASSERT_EQ(MIDIInputPortCreate(client, "Self", disconnectSelf, nullptr, &self), kMIDINoError);
    ASSERT_EQ(MIDIPortConnectSource(self, source, nullptr), kMIDINoError);

    Loopback::inject(source, {{0xF8}});
    // Injected as a second chance to be called: by the time it is handed over the connection is
    // gone, so calls stays at 1.
    Loopback::inject(source, {{0xF8}});
    Loopback::waitUntilDelivered();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(status.load(), kMIDINoError);
}

// A thread disconnecting a port waits for the port's running callback, and that callback may change its own
// port meanwhile: neither waits for the other, and the disconnect returns after the callback has ended.
TEST_F(LoopbackMidi, ACallbackMayChangeItsPortWhileAnotherThreadWaitsToChangeIt)
{
    const MIDIEndpointRef source = Loopback::addSource("Synth", "Port1");
    const MIDIEndpointRef other = Loopback::addSource("Synth", "Port2");
    static MIDIPortRef self;
    static MIDIEndpointRef from;
    static std::atomic<bool> inside;
    static std::atomic<bool> waiting;
    static std::atomic<int> calls;
    static std::atomic<OSStatus> status;
    from = source;
    inside = false;
    waiting = false;
    calls = 0;
    const auto changeSelf = [](const MIDIPacketList*, void*, void*)
    {
        // The two flags make the threads meet. The callback reports that it is running and holds
        // on until the test thread is about to disconnect, so that both changes to the port are
        // under way together.
        inside = true;
        while (!waiting)
            std::this_thread::yield();
        // Time for the other thread to reach its wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        status = MIDIPortDisconnectSource(self, from);
        // Counted last, after the callback's own disconnect, so that a count of 1 means the
        // callback had got through its work.
        ++calls;
    };
    ASSERT_EQ(MIDIInputPortCreate(client, "Self", changeSelf, nullptr, &self), kMIDINoError);
    ASSERT_EQ(MIDIPortConnectSource(self, source, nullptr), kMIDINoError);
    ASSERT_EQ(MIDIPortConnectSource(self, other, nullptr), kMIDINoError);

    Loopback::inject(source, {{0xF8}});
    while (!inside)
        std::this_thread::yield();
    // Lets the callback go on. It has to be set before the disconnect, which waits for the
    // callback and would otherwise never return.
    waiting = true;
    // Removes the other connection, not the one being delivered, and must still wait, because a
    // change waits for the deliveries of the whole port.
    EXPECT_EQ(MIDIPortDisconnectSource(self, other), kMIDINoError);
    // Read without waitUntilDelivered on purpose: the disconnect alone has to guarantee that the
    // callback is over.
    EXPECT_EQ(calls.load(), 1);
    Loopback::waitUntilDelivered();
    EXPECT_EQ(status.load(), kMIDINoError);
    // Each thread removed one of the two connections, so neither source may reach the port now. A
    // change lost in the race would show as a second call.
    Loopback::inject(source, {{0xF8}});
    Loopback::inject(other, {{0xF8}});
    Loopback::waitUntilDelivered();
    EXPECT_EQ(calls.load(), 1);
}

// What a port's lost callback heard: the references and how many lists the port had read before.
struct LossLog
{
    Reader reader;
    std::mutex mutex;
    std::vector<std::pair<void*, void*>> refCons;
    std::vector<std::size_t> listsBefore;
    std::vector<std::thread::id> threads;

    static void lost(void* readRefCon, void* connectionRefCon)
    {
        auto* log = static_cast<LossLog*>(readRefCon);
        // Taken before the log's own mutex, so the reader's lock and this one are never held
        // together here.
        const std::size_t before = log->reader.count();
        std::lock_guard lock(log->mutex);
        log->refCons.emplace_back(readRefCon, connectionRefCon);
        log->listsBefore.push_back(before);
        log->threads.push_back(std::this_thread::get_id());
    }

    static void read(const MIDIPacketList* list, void* readRefCon, void* connectionRefCon)
    {
        // The port's reference is the log, but Reader::read expects a Reader, so the inner one is
        // passed on. For that reason its readRefCons hold the reader's address and not the log's.
        Reader::read(list, &static_cast<LossLog*>(readRefCon)->reader, connectionRefCon);
    }
};

// An overflow from a source reaches the lost callback of every port connected to it, once per connection,
// on the delivery thread and in order with the lists; ports without the callback and sources not connected
// hear nothing.
TEST_F(LoopbackMidi, AnOverflowReachesTheLostCallbackOfEveryConnectionToItsSource)
{
    const MIDIEndpointRef source = Loopback::addSource("Synth", "Port1");
    const MIDIEndpointRef other = Loopback::addSource("Synth", "Port2");
    LossLog log;
    MIDIPortRef lossy = 0;
    // The form of the call that takes a lost callback too; both callbacks get the log as their
    // reference.
    ASSERT_EQ(MIDIInputPortCreate(client, "Lossy", &LossLog::read, &LossLog::lost, &log, &lossy),
              kMIDINoError);
    int fromSource = 0;
    int fromOther = 0;
    ASSERT_EQ(MIDIPortConnectSource(lossy, source, &fromSource), kMIDINoError);
    ASSERT_EQ(MIDIPortConnectSource(lossy, other, &fromOther), kMIDINoError);
    // The fixture's port was made without a lost callback. It must go on reading both lists around
    // the overflow and hear nothing of the loss.
    ASSERT_EQ(MIDIPortConnectSource(input, source, nullptr), kMIDINoError);

    ASSERT_TRUE(Loopback::inject(source, {{0x90, 0x3C, 0x64}}));
    ASSERT_TRUE(Loopback::injectOverflow(source));
    ASSERT_TRUE(Loopback::inject(source, {{0x80, 0x3C, 0x00}}));
    EXPECT_FALSE(Loopback::injectOverflow(0x7FFFFFFF));
    Loopback::waitUntilDelivered();
    {
        // The lock lasts only for this block. The lost callback takes the same mutex, so a lock
        // held across the later injections could block the delivery thread while the test waits
        // for it.
        std::lock_guard lock(log.mutex);
        ASSERT_EQ(log.refCons.size(), 1u);
        EXPECT_EQ(log.refCons[0].first, &log);
        EXPECT_EQ(log.refCons[0].second, &fromSource);
        // The overflow was injected between two lists, and one list read before it shows that it
        // kept its place in the order.
        EXPECT_EQ(log.listsBefore[0], 1u);
        EXPECT_EQ(log.threads[0], Loopback::deliveryThread());
    }
    EXPECT_EQ(log.reader.count(), 2u);
    EXPECT_EQ(reader.count(), 2u);

    ASSERT_EQ(MIDIPortDisconnectSource(lossy, source), kMIDINoError);
    ASSERT_TRUE(Loopback::injectOverflow(source));
    Loopback::waitUntilDelivered();
    std::lock_guard lock(log.mutex);
    // Still the one entry from before: the second overflow came after the disconnect from its
    // source.
    EXPECT_EQ(log.refCons.size(), 1u);
}

TEST_F(LoopbackMidi, SendsAreRecordedWithTheirTimeUpTo4096Bytes)
{
    const MIDIEndpointRef destination = Loopback::addDestination("Synth", "Port1");
    // The two times enclose the first send, so its recorded time can be checked without assuming
    // how long a send takes.
    const auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(send({bytes(4096)}, destination), kMIDINoError);
    const auto after = std::chrono::steady_clock::now();
    // The limit applies to the whole list: 2048 + 2048 = 4096 is just allowed, while the 2048 +
    // 2049 = 4097 tried further down is refused.
    ASSERT_EQ(send({bytes(2048), bytes(2048, 0x11)}, destination), kMIDINoError);

    // One packet longer than the builder allows, laid out by hand.
    std::vector<std::uint8_t> oversized(4 + 10 + 4097, 0x11);
    const std::uint32_t one = 1;
    const std::uint16_t length = 4097;
    // The list is laid out as a packet count in bytes 0 to 3, the time stamp in bytes 4 to 11, the
    // length in bytes 12 and 13, and the data from byte 14. That makes 4 + 10 + 4097 = 4111 bytes
    // in all.
    std::memcpy(oversized.data(), &one, 4);
    std::memset(oversized.data() + 4, 0, 8);
    std::memcpy(oversized.data() + 12, &length, 2);
    EXPECT_EQ(MIDISend(output, destination, reinterpret_cast<const MIDIPacketList*>(oversized.data())),
              kMIDIMessageTooLong);
    MIDIPacketListBuilder refused;
    // The builder refuses a single packet of this size by itself, which is why the list above had
    // to be made without it.
    EXPECT_FALSE(refused.add(oversized.data(), 4097));
    EXPECT_EQ(send({bytes(2048), bytes(2049, 0x11)}, destination), kMIDIMessageTooLong);
    EXPECT_EQ(MIDISend(output, destination, nullptr), kMIDIInvalidArgument);
    MIDIPacketListBuilder builder;
    builder.add("\x90\x3C\x64", 3);
    // The list is valid here, so the status can only come from the port, which is an input and
    // cannot send. The next call has a proper port and fails on the destination instead.
    EXPECT_EQ(MIDISend(input, destination, builder.list()), kMIDIInvalidPort);
    EXPECT_EQ(MIDISend(output, 0, builder.list()), kMIDIUnknownEndpoint);

    const std::vector<Loopback::Send> sends = Loopback::sends();
    // Refused sends leave no record: just the two that succeeded are there.
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[0].port, output);
    EXPECT_EQ(sends[0].destination, destination);
    EXPECT_EQ(sends[0].bytes, bytes(4096));
    EXPECT_EQ(sends[0].packets, 1u);
    EXPECT_GE(sends[0].time, before);
    EXPECT_LE(sends[0].time, after);
    // The record joins the bytes of a list's packets and keeps their number separately, here 4096
    // bytes from two packets.
    EXPECT_EQ(sends[1].bytes.size(), 4096u);
    EXPECT_EQ(sends[1].packets, 2u);
    EXPECT_GE(sends[1].time, sends[0].time);
}

TEST_F(LoopbackMidi, TheResponderAnswersThroughASource)
{
    const MIDIEndpointRef destination = Loopback::addDestination("Synth", "Port1");
    const MIDIEndpointRef source = Loopback::addSource("Synth", "Port1");
    ASSERT_EQ(MIDIPortConnectSource(input, source, nullptr), kMIDINoError);
    // An identity request is answered with a reply.
    Loopback::setResponder(
        [source](MIDIEndpointRef to, const Bytes& request)
        {
            if (request == Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7})
                Loopback::inject(source, {{0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43,
                                           static_cast<std::uint8_t>(to & 0x7F), 0xF7}});
        });
    ASSERT_EQ(send({{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}}, destination), kMIDINoError);
    // Not the request the responder looks for, so it gets no answer and the reader's count stays
    // at 1.
    ASSERT_EQ(send({{0x90, 0x3C, 0x64}}, destination), kMIDINoError);
    Loopback::waitUntilDelivered();

    ASSERT_EQ(reader.count(), 1u);
    EXPECT_EQ(reader.lists[0], (std::vector<Bytes>{{0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43,
                                                    static_cast<std::uint8_t>(destination & 0x7F), 0xF7}}));
}

TEST_F(LoopbackMidi, InjectedFailuresAnswerNonZero)
{
    const MIDIEndpointRef source = Loopback::addSource("Synth", "Port1");
    const MIDIEndpointRef destination = Loopback::addDestination("Synth", "Port1");
    // Both references start as non-zero values, so the zero checks show that a failed creation
    // clears what the caller passed in.
    MIDIClientRef other = 77;
    MIDIPortRef port = 77;

    Loopback::failClientCreate(true);
    EXPECT_EQ(MIDIClientCreate("MIDI Client", nullptr, nullptr, &other), kMIDIClientFailed);
    EXPECT_EQ(other, 0u);
    // Switched off again before the next step, as are the switches below, so that each failure is
    // seen alone.
    Loopback::failClientCreate(false);

    Loopback::failPortCreate(true);
    EXPECT_EQ(MIDIInputPortCreate(client, "Input port", &Reader::read, &reader, &port), kMIDIPortFailed);
    EXPECT_EQ(port, 0u);
    EXPECT_EQ(MIDIOutputPortCreate(client, "Output port", &port), kMIDIPortFailed);
    Loopback::failPortCreate(false);

    Loopback::failConnect(true);
    EXPECT_EQ(MIDIPortConnectSource(input, source, nullptr), kMIDIConnectFailed);
    Loopback::failConnect(false);
    // A connect that failed must leave no half-made connection behind, so there is nothing to
    // disconnect.
    EXPECT_EQ(MIDIPortDisconnectSource(input, source), kMIDINotConnected);

    // The argument picks which send from now on fails, and it fails once: the first passes, the
    // second is refused, the third passes again. The record then holds the messages ending in 64
    // and 66.
    Loopback::failSend(2);
    EXPECT_EQ(send({{0x90, 0x3C, 0x64}}, destination), kMIDINoError);
    EXPECT_EQ(send({{0x90, 0x3C, 0x65}}, destination), kMIDISendFailed);
    EXPECT_EQ(send({{0x90, 0x3C, 0x66}}, destination), kMIDINoError);
    const std::vector<Loopback::Send> sends = Loopback::sends();
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[0].bytes, (Bytes{0x90, 0x3C, 0x64}));
    EXPECT_EQ(sends[1].bytes, (Bytes{0x90, 0x3C, 0x66}));
}

TEST_F(LoopbackMidi, DisposingOfTheClientEndsItsPorts)
{
    const MIDIEndpointRef source = Loopback::addSource("Synth", "Port1");
    ASSERT_EQ(MIDIPortConnectSource(input, source, nullptr), kMIDINoError);
    // A second client with its own port on the same source, so that disposing of it can be told
    // apart from stopping the source.
    MIDIClientRef second = 0;
    MIDIPortRef secondInput = 0;
    Reader secondReader;
    ASSERT_EQ(MIDIClientCreate("Second", nullptr, nullptr, &second), kMIDINoError);
    ASSERT_EQ(MIDIInputPortCreate(second, "Input port", &Reader::read, &secondReader, &secondInput),
              kMIDINoError);
    ASSERT_EQ(MIDIPortConnectSource(secondInput, source, nullptr), kMIDINoError);

    // The port is neither disconnected nor disposed of first; ending the client has to do both.
    ASSERT_EQ(MIDIClientDispose(second), kMIDINoError);
    Loopback::inject(source, {{0xC0, 0x01}});
    Loopback::waitUntilDelivered();
    EXPECT_EQ(secondReader.count(), 0u);
    // The first client's port is connected to the same source and must still be served.
    EXPECT_EQ(reader.count(), 1u);
    // The caller's old references stay invalid: the port's is refused because it went with its
    // client, and the client's is refused both for a second disposal and for making a new port.
    EXPECT_EQ(MIDIPortConnectSource(secondInput, source, nullptr), kMIDIInvalidPort);
    EXPECT_EQ(MIDIClientDispose(second), kMIDIInvalidClient);
    EXPECT_EQ(MIDIInputPortCreate(second, "Input port", &Reader::read, &secondReader, &secondInput),
              kMIDIInvalidClient);
}

} // namespace

} // namespace midi_loopback_test
