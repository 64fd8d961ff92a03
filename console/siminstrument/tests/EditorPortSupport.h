#pragma once
// The editor's end of the simulated instrument's editor port, as the component host makes it: a MIDI
// transport open on Port4 both ways, whose received messages go to the memory API. Shared by the end-to-end
// tests and the benchmark.

#include <QMap>
#include <QString>
#include <QUuid>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"
#include "transport/MIDITransport.h"
#include "transport/MacMIDI.h"

namespace SimInstrumentTest
{

using Bytes = std::vector<unsigned char>;

// What the transport received goes to the memory API as the component host hands it over. Bulk dumps and
// heartbeats are counted and the dumps and acknowledges kept, for a test that drives a bulk itself.
class Receiver final : public TMIDIReaderRefConInterface
{
public:
    int read(int length, const void* data, bool status, bool channel) override
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        bytesIn += static_cast<std::uint64_t>(length);
        if (!channel && status && length >= 12 && bytes[0] == 0xF0 && bytes[1] == 0x43 &&
            (bytes[2] & 0xF0) == 0)
        {
            std::lock_guard lock(mutex);
            dumps.emplace_back(bytes, bytes + length);
        }
        if (!channel && status && length == 10 && bytes[5] == 0x70 && bytes[6] == 0x01 && bytes[7] == 0x00)
            ++heartbeats;
        if (!channel && status && length == 5 && bytes[0] == 0xF0 && bytes[1] == 0x43 && bytes[3] == 0x02)
        {
            std::lock_guard lock(mutex);
            acknowledges.emplace_back(bytes, bytes + length);
        }
        // Counted while it may use the memory API, so that detaching can wait until no delivery is under way.
        ++delivering;
        if (R7QIMemAPI* memoryApi = api.load())
            (void)memoryApi->MAPI_readMIDIFromPort(1, data, length, !status, channel);
        --delivering;
        return length;
    }
    // The memory API given what arrives from now on; null stops delivery and returns only once no delivery
    // of the transport's thread can still reach the API it had (which may then be released).
    void attach(R7QIMemAPI* memoryApi)
    {
        api.store(memoryApi);
        while (memoryApi == nullptr && delivering.load() != 0)
            std::this_thread::yield();
    }
    std::atomic<R7QIMemAPI*> api{nullptr};
    std::atomic<int> delivering{0};
    std::atomic<int> heartbeats{0};
    // Every byte received.
    std::atomic<std::uint64_t> bytesIn{0};
    std::mutex mutex; // guards dumps and acknowledges
    std::vector<Bytes> dumps;
    std::vector<Bytes> acknowledges;
};

// The editor's end of the instrument's editor port: a transport open on Port4 both ways. Like the component's
// port proxy it answers, for each direction, the lasting identity of the port it has open (the null identity
// while none is).
class EditorPort final : public TMIDIProxyInOut
{
public:
    EditorPort() : m_transport(MIDITransportInstance(nullptr)) {}
    ~EditorPort()
    {
        m_transport->closeInput();
        m_transport->closeOutput();
        m_transport->Release();
    }
    // Opens the endpoints by their numbers among all sources and destinations (from 1). With an accessor, the
    // ports' identities are those of its tables (a port key is the port's number, ";" and its name).
    bool open(int input, int output, const IMIDIPortAccessor* identities = nullptr)
    {
        m_transport->registerMIDIobserver(&m_receiver);
        const bool opened = m_transport->openInput(input) != 0 && m_transport->openOutput(output) != 0;
        if (opened && identities != nullptr)
        {
            m_identities[0] = identityOf(*identities, false, input);
            m_identities[1] = identityOf(*identities, true, output);
        }
        return opened;
    }
    void attach(R7QIMemAPI* api) { m_receiver.attach(api); }
    // Waits until what the memory API wrote so far has left the transport's queue for the wire.
    bool waitForOutput(int limitMs) { return m_transport->waitForOutput(limitMs); }
    Receiver& receiver() { return m_receiver; }

    // What the memory API writes.
    int read(int, const void*, bool, bool) override { return 0; }
    bool write(int length, const void* data) override { return m_transport->outputData(length, data); }
    QUuid portIdentity(int direction) const override
    {
        return direction == 0 || direction == 1 ? m_identities[direction] : QUuid();
    }
    int selectPorts(const QUuid*, int) override { return 0; }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }

private:
    static QUuid identityOf(const IMIDIPortAccessor& accessor, bool output, int number)
    {
        const QMap<QUuid, QString> table = accessor.plugs(output);
        for (auto entry = table.constBegin(); entry != table.constEnd(); ++entry)
            if (entry.value().section(QLatin1Char(';'), 0, 0).toInt() == number)
                return entry.key();
        return QUuid();
    }

    Receiver m_receiver;
    TMIDITransport* m_transport;
    // Input and output; set by open only.
    QUuid m_identities[2];
};

} // namespace SimInstrumentTest
