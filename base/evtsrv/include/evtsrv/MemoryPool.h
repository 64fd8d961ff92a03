#pragma once

#include <map>
#include <string>

#include "evtsrv/MemoryHolder.h"
#include "krvsyssrv_export.h"

namespace EvtSrv
{

inline constexpr unsigned long MemoryPageSize = 4096;

// MemoryAdapter: provides one block of memory for a memory pool: private heap memory, a System V
// shared-memory segment, or a memory-mapped file. Blocks are whole pages for the requested size plus
// a 4-byte link word at the start, which pools never hand out. The master created the block and owns
// it; a non-master attached to a block another process made. Owned by the pool it is given to.
class KRVSYSSRV_EXPORT MemoryAdapter
{
public:
    MemoryAdapter() = default;
    virtual ~MemoryAdapter();
    MemoryAdapter(const MemoryAdapter&) = delete;
    MemoryAdapter& operator=(const MemoryAdapter&) = delete;

    virtual int getKind();
    // A new adapter of the same kind for the next block of a chain.
    virtual MemoryAdapter* createExtendAdapter() = 0;
    // Allocates the block; answers its address, or null when that failed.
    virtual void* allocMemory(unsigned long size, bool master);

    bool isMaster() const { return m_master; }
    unsigned long getMemorySize() const { return m_size; }
    unsigned long getMemoryOffset() const { return 4; }
    void* getAddress() const { return m_address; }

    // (size + 4) rounded up to whole pages.
    static unsigned long pageSize(unsigned long size);

protected:
    bool m_master = true;
    unsigned long m_size = 0;
    void* m_address = nullptr;
};

class KRVSYSSRV_EXPORT HeapMemoryAdapter : public MemoryAdapter
{
public:
    HeapMemoryAdapter() = default;
    ~HeapMemoryAdapter() override;
    int getKind() override;
    MemoryAdapter* createExtendAdapter() override;
    void* allocMemory(unsigned long size, bool master) override;
    void freeMemory();
};

// A System V segment named by an int key, created with mode 0600 and exclusively: a key that is
// already taken is never deleted, the next one is used instead.
class KRVSYSSRV_EXPORT SharedMemoryAdapter : public MemoryAdapter
{
public:
    explicit SharedMemoryAdapter(int key) : m_key(key) {}
    ~SharedMemoryAdapter() override;
    int getKind() override;
    MemoryAdapter* createExtendAdapter() override;
    void* allocMemory(unsigned long size, bool master) override;
    void freeMemory();
    int getKey() const { return m_key; }

    // A key of this process (process id * 100 + counter) that no segment uses yet.
    static int getUnusedKey();
    static unsigned int counter;

private:
    int m_key;
    int m_id = -1;
};

// A file mapped read-write and shared. The master creates the file (mode 0600, exclusively) in the
// service's own directory and removes it when it releases the block; a non-master maps an existing
// file. Names are resolved inside the service directory: absolute names elsewhere, names with "..",
// and symbolic links out of it are refused (the allocation fails with the open report).
class KRVSYSSRV_EXPORT MappedMemoryAdapter : public MemoryAdapter
{
public:
    explicit MappedMemoryAdapter(const std::string& fileName) : m_fileName(fileName) {}
    ~MappedMemoryAdapter() override;
    int getKind() override;
    MemoryAdapter* createExtendAdapter() override;
    void* allocMemory(unsigned long size, bool master) override;
    void freeMemory();
    const std::string& getFileName() const { return m_fileName; }

    // The directory that holds the mapped files (default: /tmp/evtsrv-<uid>, made 0700 on first use).
    static void setServiceDirectory(const std::string& directory);
    static std::string getServiceDirectory();

private:
    std::string m_fileName;
    std::string m_path; // the resolved file the master created
    int m_fd = -1;
};

// MemoryPool: hands out 4-byte aligned pieces of an adapter's block. A pool that runs out of room
// can chain a further pool of the same kind (extendable pools); the pools of one chain share one
// offset space, so an offset names the same piece in the server and in every client. A chain holds
// at most MaxChainLength pools: an offset beyond what such a chain can reach is refused before
// anything is allocated, and a chain grows pool by pool in a loop, whatever a peer asks for. Owns
// its adapter and its extension. Not thread-safe: used under the lock of the model root that owns
// it. Allocation answers null when there is no room, the size is 0, or the block is missing.
class KRVSYSSRV_EXPORT MemoryPool
{
public:
    MemoryPool(MemoryAdapter* adapter, unsigned long size, bool master, bool extendable,
               unsigned long baseOffset);
    virtual ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    virtual void* allocMemory(unsigned long size) = 0;
    virtual void* allocMemory(unsigned long size, unsigned long offset) = 0;
    virtual void clearMemory() = 0;
    virtual void freeMemory(void* p) = 0;
    virtual void* resizeMemory(void* p, unsigned long size) = 0;

    // Twice the pool's size, at most 65536.
    unsigned long getExtendMemorySize() const;
    // Position of this pool in its chain: 0 for the first one.
    unsigned int getChainIndex() const { return m_chainIndex; }
    // The number of pools a chain may hold.
    static constexpr unsigned int MaxChainLength = 1024;

    MemoryAdapter* getAdapter() const { return m_adapter; }
    unsigned char* getStart() const { return m_start; }
    unsigned char* getEnd() const { return m_end; }
    unsigned long getBaseOffset() const { return m_baseOffset; }
    unsigned long getEndOffset() const { return m_endOffset; }
    bool isExtendable() const { return m_extendable; }
    MemoryPool* getExtension() const { return m_extension; }
    // Chain offset of an address of this pool or its extensions; (unsigned long)-1 when outside.
    unsigned long getOffset(const void* p) const;
    // Address of a chain offset in this pool or its extensions; null when outside.
    void* getAddress(unsigned long offset) const;

    static MemoryAdapter* HeapMemory();
    static MemoryAdapter* SharedMemory();
    static MemoryAdapter* SharedMemory(int key);
    static MemoryAdapter* MappedMemory(const std::string& fileName);
    static void SerializeMemory(MemoryPool* pool, MemoryHolder& holder);
    // Null when the holder does not hold a whole description.
    static MemoryAdapter* DeserializeMemory(MemoryHolder& holder);

protected:
    bool contains(const void* p) const;
    unsigned long offsetOf(const void* p) const
    {
        return m_baseOffset + (static_cast<const unsigned char*>(p) - m_start);
    }
    unsigned char* addressOf(unsigned long offset) const { return m_start + (offset - m_baseOffset); }
    // Largest size a pool in a chain may have; requests above it are refused instead of chaining.
    static constexpr unsigned long MaxExtendSize = 65536;
    // The end of the chain's offset space once this pool's chain has grown to MaxChainLength pools
    // (this pool is taken to be the last one); its own end offset when it cannot be extended.
    unsigned long reachableEndOffset() const;
    // The next pool of the chain, of the same kind (see the .cpp); becomes this pool's extension.
    template <class Pool> static Pool* makeExtension(Pool& pool);

    MemoryAdapter* m_adapter;
    unsigned char* m_start = nullptr;
    unsigned char* m_end = nullptr;
    unsigned long m_baseOffset;
    unsigned long m_endOffset;
    bool m_extendable;
    MemoryPool* m_extension = nullptr;
    unsigned int m_chainIndex = 0;
};

// A pool that never frees: pieces are handed out from a frontier that only clearMemory resets.
class KRVSYSSRV_EXPORT StaticMemoryPool : public MemoryPool
{
public:
    StaticMemoryPool(MemoryAdapter* adapter, unsigned long size, bool master, bool extendable,
                     unsigned long baseOffset);
    ~StaticMemoryPool() override;
    void* allocMemory(unsigned long size) override;
    void* allocMemory(unsigned long size, unsigned long offset) override;
    void clearMemory() override;
    void freeMemory(void* p) override;
    void* resizeMemory(void* p, unsigned long size) override;

private:
    StaticMemoryPool* extend();
    unsigned long m_frontier;
};

// A pool with free lists: best fit through a size-ordered index of the gaps; freed pieces merge
// with the gaps before and after them.
class KRVSYSSRV_EXPORT DynamicMemoryPool : public MemoryPool
{
public:
    struct _entry_element_t
    {
        unsigned long used;
        unsigned long free;
    };

    DynamicMemoryPool(MemoryAdapter* adapter, unsigned long size, bool master, bool extendable,
                      unsigned long baseOffset);
    ~DynamicMemoryPool() override;
    void* allocMemory(unsigned long size) override;
    void* allocMemory(unsigned long size, unsigned long offset) override;
    void clearMemory() override;
    void freeMemory(void* p) override;
    void* resizeMemory(void* p, unsigned long size) override;

    const std::map<unsigned long, _entry_element_t>& getEntries() const { return m_entries; }
    const std::multimap<unsigned long, unsigned long>& getEmpties() const { return m_empties; }

private:
    DynamicMemoryPool* extend();
    // Best fit of s bytes (a multiple of 4) in this pool alone.
    void* takeGap(unsigned long s);
    // The piece of s bytes at an offset of this pool.
    void* placeAt(unsigned long offset, unsigned long s);
    void indexGap(unsigned long offset, unsigned long size);
    void unindexGap(unsigned long offset, unsigned long size);

    bool m_master;
    std::map<unsigned long, _entry_element_t> m_entries;
    std::multimap<unsigned long, unsigned long> m_empties;
};

} // namespace EvtSrv
