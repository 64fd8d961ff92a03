/*
 * Hands out pieces of a memory block that an adapter provides (heap, shared memory or a mapped
 * file) and can name a piece by offset as well as by address. Pools form a chain: a further pool
 * continues the offsets where the last one ended, so an offset means one place in the whole chain.
 * StaticMemoryPool only pushes a frontier forward and regains space in clearMemory alone, while
 * DynamicMemoryPool records pieces with the gap behind each and can reuse them. SerializeMemory
 * and DeserializeMemory pass on how to reach the memory, not its contents.
 */
#include "evtsrv/MemoryPool.h"

#include <algorithm>
#include <cstring>

// EVTSRV_REPORT expands this name at the place of use, so it has to be defined before the first
// report.
#define EVTSRV_SOURCE_NAME "src/MemoryPool.cpp"
#include "Report.h"

namespace EvtSrv
{

namespace memory_pool
{

// Rounds up to a multiple of 4: 5 becomes 8, 8 stays 8. For the three largest values the sum wraps
// to a small number, which is why DynamicMemoryPool tests the size before calling this.
constexpr unsigned long round4(unsigned long n)
{
    return (n + 3) & ~3UL;
}

} // namespace memory_pool
using memory_pool::round4;

// --- MemoryPool ---

MemoryPool::MemoryPool(MemoryAdapter* adapter, unsigned long size, bool master, bool extendable,
                       unsigned long baseOffset)
    : m_adapter(adapter), m_baseOffset(baseOffset), m_endOffset(baseOffset), m_extendable(extendable)
{
    // The pool owns the adapter whether or not it yields a block; the destructor deletes it.
    void* block = m_adapter ? m_adapter->allocMemory(size, master) : nullptr;
    if (!block)
    {
        EVTSRV_REPORT("MemoryPool:: failed : create memory [ size = %d ].\n",
                      static_cast<int>(MemoryAdapter::pageSize(size)));
        // m_endOffset still equals m_baseOffset here, so the pool covers an empty offset range and
        // serves nothing.
        return;
    }
    auto* bytes = static_cast<unsigned char*>(block);
    // The first getMemoryOffset() bytes of the block stay out of the pool. With a block of 4096
    // bytes, a memory offset of 4 and a base of 8000, the pool covers offsets 8000 to 12091.
    m_start = bytes + m_adapter->getMemoryOffset();
    m_end = bytes + m_adapter->getMemorySize();
    m_endOffset = m_baseOffset + m_adapter->getMemorySize() - m_adapter->getMemoryOffset();
}

MemoryPool::~MemoryPool()
{
    // The next pool deletes its own extension in turn, so the whole rest of the chain goes with
    // it.
    delete m_extension;
    delete m_adapter;
}

unsigned long MemoryPool::getExtendMemorySize() const
{
    return std::min((m_endOffset - m_baseOffset) * 2, MaxExtendSize);
}

// Works out how far the chain could grow without making a pool, so that a far offset can be judged
// first. The size steps must stay in line with those of getExtendMemorySize and makeExtension.
unsigned long MemoryPool::reachableEndOffset() const
{
    unsigned long end = m_endOffset;
    if (!m_extendable || !m_start)
        return end;
    // Each further pool doubles the size of the one before, up to MaxExtendSize, in whole pages.
    unsigned long size = m_endOffset - m_baseOffset;
    for (unsigned int index = m_chainIndex + 1; index < MaxChainLength; ++index)
    {
        // Each block counts 4 bytes less than its whole pages, and the next doubling starts from
        // that reduced size.
        size = MemoryAdapter::pageSize(std::min(size * 2, MaxExtendSize)) - 4;
        end += size;
    }
    return end;
}

// The next pool of a chain, of the same kind as `pool` and twice its size (at most MaxExtendSize), whose
// offsets start where the pool's end. Null when the pool has no block, the chain already holds
// MaxChainLength pools, or the adapter cannot make a further block.
template <class Pool> Pool* MemoryPool::makeExtension(Pool& pool)
{
    if (!pool.m_start || pool.m_chainIndex + 1 >= MaxChainLength)
        return nullptr;
    MemoryAdapter* adapter = pool.m_adapter->createExtendAdapter();
    if (!adapter)
        return nullptr;
    auto* extension =
        new Pool(adapter, pool.getExtendMemorySize(), pool.m_adapter->isMaster(), true, pool.m_endOffset);
    extension->m_chainIndex = pool.m_chainIndex + 1;
    // The link is set even if the new pool got no block. Such a pool has an empty range and cannot
    // be extended itself, so the loops that walk and grow the chain still end.
    pool.m_extension = extension;
    return extension;
}

// Looks at this pool's own block only; callers walk the chain themselves.
bool MemoryPool::contains(const void* p) const
{
    const auto* bytes = static_cast<const unsigned char*>(p);
    return m_start && bytes >= m_start && bytes < m_start + (m_endOffset - m_baseOffset);
}

// Answers the largest unsigned long when no pool of the chain holds the address. Zero could not
// mark that, since it is a real offset in a pool based at 0.
unsigned long MemoryPool::getOffset(const void* p) const
{
    for (const MemoryPool* pool = this; pool; pool = pool->m_extension)
        if (pool->contains(p))
            return pool->offsetOf(p);
    return static_cast<unsigned long>(-1);
}

// Reverses getOffset. The ranges of chained pools adjoin without overlap, so at most one pool
// matches; an offset outside them gives null.
void* MemoryPool::getAddress(unsigned long offset) const
{
    for (const MemoryPool* pool = this; pool; pool = pool->m_extension)
        if (pool->m_start && offset >= pool->m_baseOffset && offset < pool->m_endOffset)
            return pool->addressOf(offset);
    return nullptr;
}

MemoryAdapter* MemoryPool::HeapMemory()
{
    return new HeapMemoryAdapter();
}
MemoryAdapter* MemoryPool::SharedMemory()
{
    return new SharedMemoryAdapter(SharedMemoryAdapter::getUnusedKey());
}
MemoryAdapter* MemoryPool::SharedMemory(int key)
{
    return new SharedMemoryAdapter(key);
}
MemoryAdapter* MemoryPool::MappedMemory(const std::string& fileName)
{
    return new MappedMemoryAdapter(fileName);
}

// Writes a kind number, followed by the file name for kind 3 or the key for kind 2. Other kinds
// are written as the number alone, and a null pool or adapter as 0.
void MemoryPool::SerializeMemory(MemoryPool* pool, MemoryHolder& holder)
{
    MemoryAdapter* adapter = pool ? pool->m_adapter : nullptr;
    const int kind = adapter ? adapter->getKind() : 0;
    holder.writeU32(static_cast<std::uint32_t>(kind));
    if (kind == 3)
        holder.writeText(static_cast<MappedMemoryAdapter*>(adapter)->getFileName());
    else if (kind == 2)
        holder.writeU32(static_cast<std::uint32_t>(static_cast<SharedMemoryAdapter*>(adapter)->getKey()));
}

// Reads the fields in the order SerializeMemory wrote them. Null means a field could not be read;
// a kind other than 2 or 3, including the 0 of a null pool, gives a heap adapter. The result is
// newly allocated and the caller must pass it on or delete it.
MemoryAdapter* MemoryPool::DeserializeMemory(MemoryHolder& holder)
{
    std::uint32_t kind = 0;
    if (!holder.readU32(kind))
        return nullptr;
    if (kind == 3)
    {
        std::string fileName;
        if (!holder.readText(fileName))
            return nullptr;
        return new MappedMemoryAdapter(fileName);
    }
    if (kind == 2)
    {
        std::uint32_t key = 0;
        if (!holder.readU32(key))
            return nullptr;
        return new SharedMemoryAdapter(static_cast<int>(key));
    }
    return new HeapMemoryAdapter();
}

// --- StaticMemoryPool ---

StaticMemoryPool::StaticMemoryPool(MemoryAdapter* adapter, unsigned long size, bool master, bool extendable,
                                   unsigned long baseOffset)
    : MemoryPool(adapter, size, master, extendable, baseOffset), m_frontier(baseOffset)
{
}

StaticMemoryPool::~StaticMemoryPool() = default;

StaticMemoryPool* StaticMemoryPool::extend()
{
    return makeExtension(*this);
}

// Serves from the last pool of the chain only: once a pool has an extension, the space left in it
// is given up. The frontier moves by the rounded size, so 10 bytes taken at 100 leave it at 112.
void* StaticMemoryPool::allocMemory(unsigned long size)
{
    if (size == 0)
        return nullptr;
    // A request that not even the largest pool of a chain could hold is refused, not chained on.
    const bool mayChain = size <= MemoryAdapter::pageSize(MaxExtendSize) - 4;
    StaticMemoryPool* pool = this;
    for (;;)
    {
        if (pool->m_extension)
        {
            pool = static_cast<StaticMemoryPool*>(pool->m_extension);
            continue;
        }
        // Rounding may carry the frontier past the end of the block. Without the first comparison
        // the subtraction would then wrap and report a huge amount of room.
        if (pool->m_start && pool->m_endOffset >= pool->m_frontier &&
            size <= pool->m_endOffset - pool->m_frontier)
        {
            void* p = pool->addressOf(pool->m_frontier);
            pool->m_frontier += round4(size);
            return p;
        }
        if (!pool->m_extendable || !mayChain)
            return nullptr;
        pool = pool->extend();
        if (!pool)
            return nullptr;
    }
}

// Places a piece at a given offset. An offset below the frontier is refused, so calls must come in
// rising order, and the bytes skipped over stay unused until clearMemory. No pool is added to
// reach an offset past the end of the chain.
void* StaticMemoryPool::allocMemory(unsigned long size, unsigned long offset)
{
    if (size == 0)
        return nullptr;
    StaticMemoryPool* pool = this;
    while (offset >= pool->m_endOffset)
    {
        if (!pool->m_extension)
            return nullptr;
        pool = static_cast<StaticMemoryPool*>(pool->m_extension);
    }
    if (offset < pool->m_baseOffset || pool->m_frontier > offset)
        return nullptr;
    pool->m_frontier = round4(offset);
    return pool->allocMemory(size);
}

// The first pool keeps its block and starts again at its base. Addresses into the deleted
// extensions become invalid.
void StaticMemoryPool::clearMemory()
{
    delete m_extension;
    m_extension = nullptr;
    m_frontier = m_baseOffset;
}

// No record of single pieces is kept, so one cannot be given back alone.
void StaticMemoryPool::freeMemory(void*) {}

void* StaticMemoryPool::resizeMemory(void* p, unsigned long size)
{
    if (size == 0)
    {
        freeMemory(p);
        return nullptr;
    }
    if (!p)
        return allocMemory(size);
    if (contains(p))
    {
        const unsigned long offset = offsetOf(p);
        void* fresh = allocMemory(size);
        // The length of the old piece is not known, so the copy takes the new size, cut off at the
        // end of this block. Its source can run into the fresh piece, hence memmove.
        if (fresh && offset < m_frontier)
            std::memmove(fresh, p, std::min(size, m_endOffset - offset));
        return fresh;
    }
    return m_extension ? m_extension->resizeMemory(p, size) : nullptr;
}

// --- DynamicMemoryPool ---

DynamicMemoryPool::DynamicMemoryPool(MemoryAdapter* adapter, unsigned long size, bool master, bool extendable,
                                     unsigned long baseOffset)
    : MemoryPool(adapter, size, master, extendable, baseOffset), m_master(master)
{
    // Needs the range set by the base constructor, because the head entry spans all of it.
    clearMemory();
}

DynamicMemoryPool::~DynamicMemoryPool() = default;

// m_empties is sorted by gap size and holds the offset of the entry in front of the gap, not where
// the gap starts. Empty gaps are left out. Whoever changes an entry's free part must update both
// tables.
void DynamicMemoryPool::indexGap(unsigned long offset, unsigned long size)
{
    if (size != 0)
        m_empties.emplace(size, offset);
}

// Gaps of equal size are told apart by offset. The size must be the one that was indexed, so this
// has to run before entry.free changes.
void DynamicMemoryPool::unindexGap(unsigned long offset, unsigned long size)
{
    if (size == 0)
        return;
    auto range = m_empties.equal_range(size);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second == offset)
        {
            m_empties.erase(it);
            return;
        }
    }
}

DynamicMemoryPool* DynamicMemoryPool::extend()
{
    return makeExtension(*this);
}

void DynamicMemoryPool::clearMemory()
{
    delete m_extension;
    m_extension = nullptr;
    m_entries.clear();
    m_empties.clear();
    // The head entry has an empty used part and the whole block as its gap. It is kept until the
    // next clearMemory, even when its piece is freed.
    m_entries[m_baseOffset] = {0, m_endOffset - m_baseOffset};
    indexGap(m_baseOffset, m_endOffset - m_baseOffset);
}

// Takes the front of the smallest gap that can hold s. In a fresh pool of 100 bytes at base 0, a
// piece of 12 makes the head {12, 88}; a following piece of 20 changes it to {12, 0} and adds {20,
// 68} at offset 12.
void* DynamicMemoryPool::takeGap(unsigned long s)
{
    auto gap = m_empties.lower_bound(s);
    if (gap == m_empties.end())
        return nullptr;
    const unsigned long free = gap->first;
    const unsigned long entryOffset = gap->second;
    m_empties.erase(gap);
    _entry_element_t& entry = m_entries[entryOffset];
    const unsigned long pieceOffset = entryOffset + entry.used;
    // If the head's used part is empty, pieceOffset is the head's own offset and the next
    // assignment replaces this same entry.
    entry.free = 0;
    m_entries[pieceOffset] = {s, free - s};
    indexGap(pieceOffset, free - s);
    return addressOf(pieceOffset);
}

void* DynamicMemoryPool::allocMemory(unsigned long size)
{
    if (size == 0 || size > ~0UL - 3)
        return nullptr;
    const unsigned long s = round4(size);
    // A request that not even the largest pool of a chain could hold is refused, not chained on.
    const bool mayChain = s <= MemoryAdapter::pageSize(MaxExtendSize) - 4;
    DynamicMemoryPool* pool = this;
    for (;;)
    {
        // Earlier pools are tried first, so gaps freed in them are used again before the chain
        // grows.
        if (void* p = pool->takeGap(s))
            return p;
        if (pool->m_extension)
        {
            pool = static_cast<DynamicMemoryPool*>(pool->m_extension);
            continue;
        }
        if (!pool->m_extendable || !mayChain)
            return nullptr;
        pool = pool->extend();
        if (!pool)
            return nullptr;
    }
}

// The offset must lie in this pool's range, which allocMemory has established; otherwise the
// subtractions below would wrap.
void* DynamicMemoryPool::placeAt(unsigned long offset, unsigned long s)
{
    if (!m_start)
        return nullptr;
    if (!m_master)
    {
        // A client addresses a piece the server placed; it must lie within the block.
        return s <= m_endOffset - offset ? addressOf(offset) : nullptr;
    }
    auto it = m_entries.upper_bound(offset);
    --it; // the head sits at the base offset, so an entry at or before the offset exists
    const unsigned long entryOffset = it->first;
    _entry_element_t& entry = it->second;
    const unsigned long gapStart = entryOffset + entry.used;
    const unsigned long gapEnd = gapStart + entry.free;
    // An offset before gapStart falls into a used piece. Entries adjoin without holes, so the
    // offset is below gapEnd.
    if (offset < gapStart || s > gapEnd - offset)
        return nullptr;
    unindexGap(entryOffset, entry.free);
    const unsigned long after = gapEnd - (offset + s);
    if (offset == entryOffset)
    {
        // Only the head can have an empty used part, so the piece takes its place.
        entry.used = s;
        entry.free = after;
    }
    else
    {
        // The gap is split around the piece. Placing 12 bytes at 40 in a gap from 0 to 100 leaves
        // 40 free before the piece and 48 after it.
        entry.free = offset - gapStart;
        indexGap(entryOffset, entry.free);
        m_entries[offset] = {s, after};
    }
    indexGap(offset, after);
    return addressOf(offset);
}

void* DynamicMemoryPool::allocMemory(unsigned long size, unsigned long offset)
{
    if (size == 0 || size > ~0UL - 3)
        return nullptr;
    const unsigned long s = round4(size);
    DynamicMemoryPool* pool = this;
    while (offset >= pool->m_endOffset && pool->m_extension)
        pool = static_cast<DynamicMemoryPool*>(pool->m_extension);
    if (offset >= pool->m_endOffset)
    {
        // The chain must grow to the offset: refused at once when not even a chain of its greatest
        // length would reach the piece, so that a peer's offset never makes pools it cannot use.
        const unsigned long reachable = pool->reachableEndOffset();
        if (!pool->m_extendable || offset >= reachable || s > reachable - offset)
            return nullptr;
        while (offset >= pool->m_endOffset)
        {
            pool = pool->extend();
            if (!pool)
                return nullptr;
        }
    }
    if (offset < pool->m_baseOffset)
        return nullptr;
    return pool->placeAt(offset, s);
}

// Has no effect in a pool that is not the master, or for an address that is not the start of a
// recorded piece.
void DynamicMemoryPool::freeMemory(void* p)
{
    if (!m_master || !p)
        return;
    if (!contains(p))
    {
        if (m_extension)
            m_extension->freeMemory(p);
        return;
    }
    const unsigned long offset = offsetOf(p);
    auto it = m_entries.find(offset);
    if (it == m_entries.end())
        return;
    _entry_element_t& entry = it->second;
    unindexGap(offset, entry.free);
    const unsigned long sum = entry.used + entry.free;
    // The head has no entry before it to absorb its space, so it stays with an empty used part.
    if (offset == m_baseOffset)
    {
        entry.used = 0;
        entry.free = sum;
        indexGap(offset, sum);
        return;
    }
    auto previous = std::prev(it);
    _entry_element_t& before = previous->second;
    // The piece and the gap behind it both join the gap of the entry before, so two gaps never lie
    // side by side. With {12, 0} at 0 and {20, 8} at 12, freeing the second leaves {12, 28} at 0.
    unindexGap(previous->first, before.free);
    before.free += sum;
    indexGap(previous->first, before.free);
    m_entries.erase(it);
}

void* DynamicMemoryPool::resizeMemory(void* p, unsigned long size)
{
    if (size == 0)
    {
        freeMemory(p);
        return nullptr;
    }
    if (!p)
        return allocMemory(size);
    if (!contains(p))
        return m_extension ? m_extension->resizeMemory(p, size) : nullptr;
    const unsigned long offset = offsetOf(p);
    auto it = m_entries.find(offset);
    if (it == m_entries.end())
        return allocMemory(size);
    if (size > ~0UL - 3)
        return nullptr;
    const unsigned long s = round4(size);
    _entry_element_t& entry = it->second;
    // Stays in place while the piece and its own gap suffice: {20, 8} resized to 25 becomes {28,
    // 0}, resized to 10 it becomes {12, 16}.
    if (entry.used + entry.free >= s)
    {
        unindexGap(offset, entry.free);
        entry.free = entry.used + entry.free - s;
        entry.used = s;
        indexGap(offset, entry.free);
        return p;
    }
    // The old used size is smaller than the new one here, so the copy fits. The old piece is freed
    // only after copying, and remains intact if no new one can be had.
    const unsigned long oldUsed = entry.used;
    void* fresh = allocMemory(size);
    if (!fresh)
        return nullptr;
    std::memcpy(fresh, p, oldUsed);
    freeMemory(p);
    return fresh;
}

} // namespace EvtSrv

#undef EVTSRV_SOURCE_NAME
