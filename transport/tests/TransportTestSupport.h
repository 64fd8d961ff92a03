#pragma once

// What the transport tests share: an observer that records every message it is handed, a port accessor
// with tables typed by the test, and ownership of a transport by its reference.

#include <QMap>
#include <QString>
#include <QUuid>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "transport/MIDITransport.h"

namespace transport_test_support
{

using Bytes = std::vector<std::uint8_t>;

struct Message
{
    Bytes bytes;
    bool status;
    bool channel;
    std::thread::id thread;
};

// A loss as an observer hears of it: the reason, the number of messages, the thread and how many SysEx
// messages had arrived before it.
struct Loss
{
    TMIDILoss reason;
    int messages;
    std::thread::id thread;
    std::size_t sysExBefore;
};

// Records every message with its flags and thread, and every loss. Any thread may deliver; the test thread
// waits.
class Recorder final : public TMIDIReaderRefConInterface
{
public:
    void lost(TMIDILoss reason, int messages) override
    {
        std::lock_guard lock(m_mutex);
        std::size_t sysEx = 0;
        for (const Message& message : m_messages)
            sysEx += message.channel ? 0 : 1;
        m_losses.push_back(Loss{reason, messages, std::this_thread::get_id(), sysEx});
        m_arrived.notify_all();
    }

    // Waits (up to 30 s) until at least count losses have been reported.
    bool waitForLosses(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::seconds(30), [&] { return m_losses.size() >= count; });
    }

    std::vector<Loss> losses()
    {
        std::lock_guard lock(m_mutex);
        return m_losses;
    }

    int read(int length, const void* data, bool status, bool channel) override
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        Message message{Bytes(bytes, bytes + length), status, channel, std::this_thread::get_id()};
        if (onRead)
            onRead(message);
        std::lock_guard lock(m_mutex);
        m_messages.push_back(std::move(message));
        m_arrived.notify_all();
        return length;
    }

    // Waits (up to 30 s, for a loaded machine) until at least count messages have arrived.
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::seconds(30), [&] { return m_messages.size() >= count; });
    }

    // Waits (up to 30 s) until a message with these bytes has arrived.
    bool waitFor(const Bytes& bytes)
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::seconds(30),
                                  [&]
                                  {
                                      for (const Message& message : m_messages)
                                          if (message.bytes == bytes)
                                              return true;
                                      return false;
                                  });
    }

    std::vector<Message> messages()
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }

    std::vector<Bytes> bytes()
    {
        std::lock_guard lock(m_mutex);
        std::vector<Bytes> all;
        for (const Message& message : m_messages)
            all.push_back(message.bytes);
        return all;
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_messages.clear();
        m_losses.clear();
    }

    // Runs on the delivering thread before the message is recorded; set before delivery starts.
    std::function<void(const Message&)> onRead;

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Message> m_messages;
    std::vector<Loss> m_losses;
};

// A port accessor whose two tables the test types.
class FakeAccessor final : public IMIDIPortAccessor
{
public:
    void Release() override {}
    QUuid portIdentity(const QString&, bool) const override { return QUuid(); }
    QString portName(const QUuid&) const override { return QString(); }
    int numberOfPlugs(bool direction) const override
    {
        return static_cast<int>((direction ? outputs : inputs).size());
    }
    QMap<QUuid, QString> plugs(bool direction) const override { return direction ? outputs : inputs; }

    QMap<QUuid, QString> inputs;
    QMap<QUuid, QString> outputs;
};

struct ReleaseTransport
{
    void operator()(TMIDITransport* transport) const { transport->Release(); }
};
using TransportPtr = std::unique_ptr<TMIDITransport, ReleaseTransport>;

} // namespace transport_test_support
