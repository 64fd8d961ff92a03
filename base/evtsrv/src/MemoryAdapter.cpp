/*
 * Obtains page-rounded memory blocks from three sources: the heap, System V shared memory and
 * mapped files. In each, allocMemory first frees the block already held, then records role and
 * size through the base class, and then fetches the memory, with null meaning failure. The master
 * creates the segment or file and removes it in freeMemory, while other users open what exists.
 * For shared memory, createExtendAdapter passes the key of the next block through the first bytes
 * of the current one.
 */
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "evtsrv/MemoryPool.h"

#define EVTSRV_SOURCE_NAME "src/MemoryAdapter.cpp"
#include "Report.h"

namespace EvtSrv
{

// --- MemoryAdapter ---

MemoryAdapter::~MemoryAdapter() = default;

int MemoryAdapter::getKind()
{
    return 0;
}

// Adds four bytes to the request and rounds up to whole pages; the mask works because the page
// size is a power of two. With 4096-byte pages, 4092 gives 4096 and 4093 gives 8192. A request
// that would overflow gives 0, which the adapters treat as failure.
unsigned long MemoryAdapter::pageSize(unsigned long size)
{
    if (size > ULONG_MAX - (4 + MemoryPageSize))
        return 0;
    return (size + 4 + MemoryPageSize - 1) & ~(MemoryPageSize - 1);
}

// Records role and size but obtains no memory. Derived classes call it after their own freeMemory,
// which still needs the old block's values.
void* MemoryAdapter::allocMemory(unsigned long size, bool master)
{
    m_master = master;
    m_size = pageSize(size);
    return m_address;
}

// --- HeapMemoryAdapter ---

HeapMemoryAdapter::~HeapMemoryAdapter()
{
    freeMemory();
}

int HeapMemoryAdapter::getKind()
{
    return 1;
}

MemoryAdapter* HeapMemoryAdapter::createExtendAdapter()
{
    return new HeapMemoryAdapter();
}

// Heap memory has no second party to attach to it, so the role argument is ignored and the adapter
// is its own master. The block comes back zeroed.
void* HeapMemoryAdapter::allocMemory(unsigned long size, bool)
{
    freeMemory();
    MemoryAdapter::allocMemory(size, true);
    m_address = m_size ? std::calloc(1, m_size) : nullptr;
    return m_address;
}

void HeapMemoryAdapter::freeMemory()
{
    std::free(m_address);
    m_address = nullptr;
}

// --- SharedMemoryAdapter ---

unsigned int SharedMemoryAdapter::counter = 0;

namespace memory_adapter
{

// Size 0 and no flags make shmget a pure lookup. Errors other than ENOENT, such as a denied
// permission, also mean that the key is taken.
bool segmentExists(int key)
{
    return shmget(key, 0, 0) >= 0 || errno != ENOENT;
}

// The next key of this process that no segment uses. A taken key belongs to somebody else (or to
// an earlier run): it is skipped, never removed.
int nextFreeKey()
{
    const int pid = static_cast<int>(getpid());
    for (int tries = 0; tries < 1000; ++tries)
    {
        // Process 1234 with counter 5 tries key 123405, then 123406 if that one is taken.
        const int key = pid * 100 + static_cast<int>(SharedMemoryAdapter::counter);
        if (!segmentExists(key))
            return key;
        ++SharedMemoryAdapter::counter;
    }
    // After 1000 taken keys the result is untested; IPC_EXCL in allocMemory then makes a collision
    // fail instead of sharing a foreign segment.
    return pid * 100 + static_cast<int>(SharedMemoryAdapter::counter);
}

} // namespace memory_adapter
using memory_adapter::nextFreeKey;

int SharedMemoryAdapter::getUnusedKey()
{
    return nextFreeKey();
}

SharedMemoryAdapter::~SharedMemoryAdapter()
{
    freeMemory();
}

int SharedMemoryAdapter::getKind()
{
    return 2;
}

void* SharedMemoryAdapter::allocMemory(unsigned long size, bool master)
{
    freeMemory();
    MemoryAdapter::allocMemory(size, master);
    // Advanced even if the allocation fails, so the next key search starts past this value.
    ++counter;
    if (!m_size)
        return nullptr;
    // Created for this user only, and only when the key is really free.
    const int id = master ? shmget(m_key, m_size, IPC_CREAT | IPC_EXCL | 0600) : shmget(m_key, m_size, 0600);
    // m_address is null here because freeMemory cleared it, and m_id stays -1, so there is nothing
    // to remove later.
    if (id < 0)
        return m_address;
    m_id = id;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1))
    {
        m_address = nullptr;
        if (master)
        {
            // A System V segment outlives its process, so one that was created but could not be
            // attached has to be removed here.
            shmctl(id, IPC_RMID, nullptr);
            m_id = -1;
        }
        return nullptr;
    }
    m_address = address;
    if (master)
        std::memcpy(m_address, &m_key, sizeof m_key);
    return m_address;
}

// The master picks a free key and publishes it at the start of its block; an attached user reads
// it from there. The master therefore has to extend first, or the other side still finds the
// current block's own key, stored by allocMemory. Without a block, a non-master passes on -1.
MemoryAdapter* SharedMemoryAdapter::createExtendAdapter()
{
    int key = -1;
    if (m_master)
    {
        key = nextFreeKey();
        if (m_address)
            std::memcpy(m_address, &key, sizeof key);
    }
    else if (m_address)
    {
        std::memcpy(&key, m_address, sizeof key);
    }
    return new SharedMemoryAdapter(key);
}

void SharedMemoryAdapter::freeMemory()
{
    if (m_address)
    {
        if (shmdt(m_address) != 0)
            EVTSRV_REPORT("SharedMemoryAdapter:: failed : detach shared memory.\n");
        m_address = nullptr;
    }
    // A user that merely attached leaves the segment in place. Removal marks it for destruction,
    // and the system keeps it until the last process detaches.
    if (m_master && m_id >= 0)
    {
        if (shmctl(m_id, IPC_RMID, nullptr) != 0)
            EVTSRV_REPORT("SharedMemoryAdapter:: failed : delete shared memory [ id = %d ].\n", m_id);
    }
    m_id = -1;
}

// --- MappedMemoryAdapter ---

namespace memory_adapter
{

std::mutex directoryMutex;
// Guarded by directoryMutex. While empty, the per-user default directory applies.
std::string serviceDirectory;

std::string defaultServiceDirectory()
{
    return "/tmp/evtsrv-" + std::to_string(getuid());
}

// The service directory exists, is a real directory (not a link) and belongs to this user.
bool prepareServiceDirectory(const std::string& directory)
{
    // An existing entry is accepted here because the checks below decide whether it can be used.
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st
    {
    };
    // lstat examines the entry itself, so a symbolic link fails the directory test even if it
    // points to a directory.
    if (lstat(directory.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

// Maps a file name to a path inside the service directory: a plain name, or an absolute path
// directly inside the directory. Anything else names a file the service does not own.
bool resolveInServiceDirectory(const std::string& fileName, std::string& path)
{
    const std::string directory = MappedMemoryAdapter::getServiceDirectory();
    std::string name = fileName;
    if (!name.empty() && name[0] == '/')
    {
        // With directory /tmp/evtsrv-1000, the name /tmp/evtsrv-1000/a becomes a, while
        // /tmp/evtsrv-1000x/a matches the prefix but fails the separator test. The length test
        // comes first so that the index stays in range.
        if (name.compare(0, directory.size(), directory) != 0 || name.size() <= directory.size() + 1 ||
            name[directory.size()] != '/')
            return false;
        name = name.substr(directory.size() + 1);
    }
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return false;
    if (!prepareServiceDirectory(directory))
        return false;
    path = directory + "/" + name;
    return true;
}

} // namespace memory_adapter
using memory_adapter::defaultServiceDirectory;
using memory_adapter::directoryMutex;
using memory_adapter::resolveInServiceDirectory;
using memory_adapter::serviceDirectory;

void MappedMemoryAdapter::setServiceDirectory(const std::string& directory)
{
    std::lock_guard<std::mutex> lock(directoryMutex);
    serviceDirectory = directory;
    // Trailing slashes are dropped because resolveInServiceDirectory expects the separator right
    // after the directory text.
    while (serviceDirectory.size() > 1 && serviceDirectory.back() == '/')
        serviceDirectory.pop_back();
}

std::string MappedMemoryAdapter::getServiceDirectory()
{
    std::lock_guard<std::mutex> lock(directoryMutex);
    return serviceDirectory.empty() ? defaultServiceDirectory() : serviceDirectory;
}

MappedMemoryAdapter::~MappedMemoryAdapter()
{
    freeMemory();
}

int MappedMemoryAdapter::getKind()
{
    return 3;
}

MemoryAdapter* MappedMemoryAdapter::createExtendAdapter()
{
    return new MappedMemoryAdapter(std::string());
}

void* MappedMemoryAdapter::allocMemory(unsigned long size, bool master)
{
    freeMemory();
    MemoryAdapter::allocMemory(size, master);
    std::string path;
    if (!resolveInServiceDirectory(m_fileName, path))
    {
        EVTSRV_REPORT("MappedMemoryAdapter:: failed : open [ err = %s file = %s ].\n", std::strerror(EACCES),
                      m_fileName.c_str());
        return nullptr;
    }
    // The master must create the file itself, so an existing name is an error. O_NOFOLLOW refuses
    // a link as the last path component.
    const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (master ? O_CREAT | O_EXCL : 0);
    m_fd = open(path.c_str(), flags, 0600);
    if (m_fd < 0)
    {
        EVTSRV_REPORT("MappedMemoryAdapter:: failed : open [ err = %s file = %s ].\n", std::strerror(errno),
                      m_fileName.c_str());
        return nullptr;
    }
    // Set once the exclusive create has succeeded, so freeMemory unlinks just a file that this
    // adapter made.
    if (master)
        m_path = path;
    int error = 0;
    struct stat st
    {
    };
    if (master && ftruncate(m_fd, static_cast<off_t>(m_size)) != 0)
        error = errno;
    else if (fstat(m_fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode) || static_cast<unsigned long>(st.st_size) < m_size)
        error = EINVAL; // mapping past the end of the file would fault on first access
    void* address = MAP_FAILED;
    if (!error && m_size)
    {
        address = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        if (address == MAP_FAILED)
            error = errno;
    }
    // A zero m_size also ends here with no error set, hence the EINVAL fallback. The descriptor
    // and m_path stay set until freeMemory closes and unlinks them.
    if (address == MAP_FAILED)
    {
        EVTSRV_REPORT("MappedMemoryAdapter:: failed : mmap [ err = %s file = %s fd = %d size = %d ].\n",
                      std::strerror(error ? error : EINVAL), m_fileName.c_str(), m_fd,
                      static_cast<int>(m_size));
        m_address = nullptr;
        return nullptr;
    }
    m_address = address;
    return m_address;
}

void MappedMemoryAdapter::freeMemory()
{
    if (m_address)
    {
        // Needs the size the block was mapped with, which is why allocMemory calls freeMemory
        // before storing a new one.
        munmap(m_address, m_size);
        m_address = nullptr;
    }
    if (m_fd >= 0)
    {
        close(m_fd);
        m_fd = -1;
    }
    // The master made the file; it goes with the block.
    if (!m_path.empty())
    {
        unlink(m_path.c_str());
        m_path.clear();
    }
}

} // namespace EvtSrv

#undef EVTSRV_SOURCE_NAME
