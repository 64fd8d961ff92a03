#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Platform::Midi
{

// A table that one reader thread walks without a lock and without allocating, while writers replace it whole.
//
// While the reader walks, it names the table it walks (beginWalk to endWalk); a replaced table is freed by a
// later publish as soon as the reader does not name it, so after a publish at most two tables live: the
// current one and the one the reader walks. beginWalk names a table and then looks whether it is
// still the current one; publish stores the new table and then looks what the reader names. All four steps
// are sequentially consistent, so either the reader sees the new table or the publish sees the old one named.
//
// Writers (publish, current, kept) are serialised by a lock of the caller's; the reader is one thread at a
// time, which may itself publish between two walks or while it walks (the walked table then stays).
template <class Table> class WalkedTable
{
public:
    explicit WalkedTable(Table initial = Table()) { publish(std::move(initial)); }
    WalkedTable(const WalkedTable&) = delete;
    WalkedTable& operator=(const WalkedTable&) = delete;

    // Writers: replaces the table; frees those replaced earlier that the reader does not walk.
    void publish(Table table)
    {
        auto published = std::make_unique<const Table>(std::move(table));
        m_current.store(published.get(), std::memory_order_seq_cst);
        if (m_owned)
            m_replaced.push_back(std::move(m_owned));
        m_owned = std::move(published);
        const Table* walked = m_walking.load(std::memory_order_seq_cst);
        std::erase_if(m_replaced,
                      [&](const std::unique_ptr<const Table>& old) { return old.get() != walked; });
    }
    // Writers: the current table.
    const Table& current() const { return *m_owned; }
    // Writers: the tables alive, the current one included.
    std::size_t kept() const { return m_replaced.size() + 1; }

    // The reader: the current table, which stays alive until endWalk.
    const Table& beginWalk()
    {
        const Table* table = m_current.load(std::memory_order_seq_cst);
        for (;;)
        {
            m_walking.store(table, std::memory_order_seq_cst);
            const Table* now = m_current.load(std::memory_order_seq_cst);
            if (now == table)
                return *table;
            table = now;
        }
    }
    void endWalk() { m_walking.store(nullptr, std::memory_order_seq_cst); }

private:
    std::atomic<const Table*> m_current{nullptr};
    std::atomic<const Table*> m_walking{nullptr};
    std::unique_ptr<const Table> m_owned;                 // writers: owns *m_current
    std::vector<std::unique_ptr<const Table>> m_replaced; // writers: replaced, perhaps still walked
};

} // namespace Platform::Midi
