#pragma once
// The two preallocated lock-free queues between the host's audio thread and the editor's threads.
//
// HostEventQueue carries what process takes from the host (the last point of a parameter queue, three note
// bytes) to the processor's forwarding thread, in order: one producer (process; a host calls it on one
// thread at a time), which publishes a block's events at once, and one consumer (the forwarding thread). A
// full queue refuses the event; nothing waits.
//
// MidiOutQueue carries the editor's outgoing notes to process. Writers (editor threads) are serialised by
// the caller's lock; the reader is process and never locks. Each slot is one atomic word holding the
// event's sequence number and its three bytes, so the reader sees a whole event or skips one that a writer
// reused; the writer never waits for the reader. With 100 or more events waiting, a write empties the queue
// first: everything before it is skipped by the next drain.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace VstR7qModule
{

struct HostEvent
{
    enum Kind : std::uint8_t
    {
        kParameter,
        kNote
    };
    std::uint64_t session = 0; // the connection the event was taken for
    double value = 0;          // kParameter: the normalized value
    std::uint32_t parameterId = 0;
    Kind kind = kParameter;
    std::uint8_t bytes[3] = {0, 0, 0}; // kNote
};

class HostEventQueue
{
public:
    static constexpr std::size_t kCapacity = 4096;

    // Producer: stores the event for the next publish; false (nothing stored) when the queue is full.
    bool push(const HostEvent& event) noexcept
    {
        if (m_written - m_tail.load(std::memory_order_acquire) >= kCapacity)
            return false;
        m_slots[m_written % kCapacity] = event;
        ++m_written;
        return true;
    }
    // Producer: hands the events pushed since the last publish to the consumer, in one sequentially
    // consistent store (see VstR7q's wake of its forwarding thread).
    void publish() noexcept { m_head.store(m_written, std::memory_order_seq_cst); }
    // The events published and not yet taken.
    std::size_t size() const noexcept
    {
        return std::size_t(m_head.load(std::memory_order_seq_cst) - m_tail.load(std::memory_order_acquire));
    }
    // Consumer: false when nothing published is waiting.
    bool pop(HostEvent& event) noexcept
    {
        const std::uint64_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail == m_head.load(std::memory_order_acquire))
            return false;
        event = m_slots[tail % kCapacity];
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

private:
    alignas(64) std::atomic<std::uint64_t> m_head{0};
    alignas(64) std::atomic<std::uint64_t> m_tail{0};
    alignas(64) std::uint64_t m_written = 0; // producer only
    std::array<HostEvent, kCapacity> m_slots{};
};

class MidiOutQueue
{
public:
    static constexpr std::size_t kCapacity = 256;
    static constexpr std::uint64_t kEmptyAt = 100;

    // Writer (one at a time, under the caller's lock).
    void write(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) noexcept
    {
        const std::uint64_t head = m_head.load(std::memory_order_relaxed);
        const std::uint64_t tail = m_tail.load(std::memory_order_acquire);
        std::uint64_t from = m_skipBefore.load(std::memory_order_relaxed);
        if (tail > from)
            from = tail;
        if (head - from >= kEmptyAt)
            m_skipBefore.store(head, std::memory_order_release);
        const std::uint64_t word = ((head + 1) << 32) | (std::uint64_t(status) << 16) |
                                   (std::uint64_t(data1) << 8) | std::uint64_t(data2);
        m_slots[head % kCapacity].store(word, std::memory_order_release);
        m_head.store(head + 1, std::memory_order_release);
    }

    // Reader: calls emit(status, data1, data2) for every waiting event, oldest first, and empties the queue.
    template <typename Emit> void drain(Emit&& emit) noexcept
    {
        const std::uint64_t head = m_head.load(std::memory_order_acquire);
        std::uint64_t at = m_tail.load(std::memory_order_relaxed);
        const std::uint64_t skip = m_skipBefore.load(std::memory_order_acquire);
        if (skip > at)
            at = skip;
        if (head > kCapacity && head - kCapacity > at)
            at = head - kCapacity;
        for (; at < head; ++at)
        {
            const std::uint64_t word = m_slots[at % kCapacity].load(std::memory_order_acquire);
            // A slot a writer reused since holds a later sequence number: that event was emptied away.
            if ((word >> 32) != ((at + 1) & 0xFFFFFFFFu))
                continue;
            emit(static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
                 static_cast<std::uint8_t>(word));
        }
        if (head > m_tail.load(std::memory_order_relaxed))
            m_tail.store(head, std::memory_order_release);
    }

private:
    alignas(64) std::atomic<std::uint64_t> m_head{0};
    alignas(64) std::atomic<std::uint64_t> m_tail{0};
    alignas(64) std::atomic<std::uint64_t> m_skipBefore{0};
    std::array<std::atomic<std::uint64_t>, kCapacity> m_slots{};
};

} // namespace VstR7qModule
