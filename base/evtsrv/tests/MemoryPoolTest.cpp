/*
 * Drives static and dynamic pools over heap, mapped-file and shared-memory blocks and checks the
 * addresses, offsets and sizes they give. An adapter supplies a block of whole pages, and its pool
 * cuts pieces from the bytes behind the block's four-byte link word. Offsets run on from a pool
 * into its extension, so expected values are sums of the pool sizes before them. To share a block,
 * a server pool is serialized into a holder, the holder is moved back to byte 32, and a client
 * pool made from the adapter read there must find the same bytes at the same offsets.
 */
#include <gtest/gtest.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "EvtTestSupport.h"
#include "evtsrv/MemoryPool.h"

namespace memory_pool_test
{

using namespace EvtSrv;

namespace
{

// C++ has no arithmetic on void pointers, so an adapter's address has to become a byte pointer
// before the link word's 4 bytes can be added to it.
unsigned char* bytes(void* p)
{
    return static_cast<unsigned char*>(p);
}

// A private service directory for the mapped-file adapters of one test.
class ServiceDirectory
{
public:
    ServiceDirectory()
    {
        // mkdtemp writes the name it chose over the six X's, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/evtsrv-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        // mkdtemp returns null on failure, and a std::string must not be built from a null
        // pointer.
        path = made ? made : "";
        // The directory is a static setting of the adapter class, so two of these objects must not
        // be alive in one process at once. The tests declare theirs ahead of their pools, which
        // means it is destroyed after them.
        MappedMemoryAdapter::setServiceDirectory(path);
    }
    ~ServiceDirectory()
    {
        MappedMemoryAdapter::setServiceDirectory("");
        // The overload that takes an error code reports a failed removal without throwing; an
        // exception leaving a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

} // namespace

struct PageSizeCase
{
    unsigned long size;
    // The expected block size in bytes, not a number of pages: two pages are written as 8192.
    unsigned long pages;
};

class AdapterPageSize : public ::testing::TestWithParam<PageSizeCase>
{
};

TEST_P(AdapterPageSize, IsWholePagesForSizePlusLinkWord)
{
    EXPECT_EQ(MemoryAdapter::pageSize(GetParam().size), GetParam().pages);
}

// The rows sit on both sides of the page limits. 4092 + 4 fills one page exactly, while 4093 + 4 =
// 4097 needs a second; likewise 8188 + 4 = 8192 still fits two pages and 8189 + 4 = 8193 takes
// three, or 12288 bytes. Size 0 still gets a page, for the link word.
INSTANTIATE_TEST_SUITE_P(Cases, AdapterPageSize,
                         ::testing::Values(PageSizeCase{0, 4096}, PageSizeCase{1, 4096},
                                           PageSizeCase{4092, 4096}, PageSizeCase{4093, 8192},
                                           PageSizeCase{8184, 8192}, PageSizeCase{8188, 8192},
                                           PageSizeCase{8189, 12288}),
                         [](const ::testing::TestParamInfo<PageSizeCase>& info)
                         { return "Size" + std::to_string(info.param.size); });

// 1 + 4 bytes round up to a page of 4096, and the pool may use the whole of it but for the link
// word: 4096 - 4 = 4092. The size to extend by is twice that, 8184, before any rounding to pages.
TEST(MemoryPool, HeapAdapterForOneByteGivesAPageAndAPoolOf4092)
{
    StaticMemoryPool pool(MemoryPool::HeapMemory(), 1, true, false, 0);
    ASSERT_NE(pool.getStart(), nullptr);
    EXPECT_EQ(pool.getAdapter()->getMemorySize(), 4096u);
    EXPECT_EQ(pool.getAdapter()->getKind(), 1);
    EXPECT_TRUE(pool.getAdapter()->isMaster());
    EXPECT_EQ(pool.getStart(), bytes(pool.getAdapter()->getAddress()) + 4);
    EXPECT_EQ(pool.getEndOffset() - pool.getBaseOffset(), 4092u);
    EXPECT_EQ(pool.getExtendMemorySize(), 8184u);
}

// A static pool moves a frontier forward and gives out what lies behind it no more until
// clearMemory puts the frontier back at the start. With the frontier at 4092 even a request for 0
// bytes gets null.
TEST(MemoryPool, StaticPoolTakesItsSizeThenRefusesUntilCleared)
{
    StaticMemoryPool pool(MemoryPool::HeapMemory(), 4092, true, false, 0);
    void* all = pool.allocMemory(4092);
    EXPECT_EQ(all, pool.getStart());
    EXPECT_EQ(pool.allocMemory(1), nullptr);
    EXPECT_EQ(pool.allocMemory(0), nullptr);
    pool.clearMemory();
    EXPECT_EQ(pool.allocMemory(4092), pool.getStart());
}

TEST(MemoryPool, StaticPoolAlignsPiecesAndPlacesAtOffsets)
{
    StaticMemoryPool pool(MemoryPool::HeapMemory(), 4092, true, false, 0);
    // The piece takes bytes 0 to 4, but the next one starts at 8, because the frontier is rounded
    // up and does not stay at 5.
    EXPECT_EQ(pool.allocMemory(5), pool.getStart());
    EXPECT_EQ(pool.allocMemory(1), pool.getStart() + 8);
    // A wanted offset is rounded up as well, 101 to 104, so a caller has to use the returned
    // address and not the offset it asked for. The frontier is then at 108, which is why offset 50
    // is refused next.
    EXPECT_EQ(pool.allocMemory(4, 101), pool.getStart() + 104);
    EXPECT_EQ(pool.allocMemory(4, 50), nullptr); // behind the frontier
    EXPECT_EQ(pool.allocMemory(4, 5000), nullptr);
}

// Growing a piece in a static pool takes a new one at the frontier and copies the old contents
// over, so the old pointer no longer names the current data. Resizing to 0 gives null.
TEST(MemoryPool, StaticPoolResizeCopiesIntoANewPiece)
{
    StaticMemoryPool pool(MemoryPool::HeapMemory(), 4092, true, false, 0);
    void* p = pool.allocMemory(8);
    std::memcpy(p, "abcdefgh", 8);
    void* q = pool.resizeMemory(p, 16);
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    EXPECT_EQ(std::memcmp(q, "abcdefgh", 8), 0);
    EXPECT_EQ(pool.resizeMemory(q, 0), nullptr);
}

TEST(MemoryPool, DynamicPoolPacksPiecesOnFourByteSlots)
{
    DynamicMemoryPool pool(MemoryPool::HeapMemory(), 4092, true, false, 0);
    EXPECT_EQ(pool.allocMemory(5), pool.getStart());
    EXPECT_EQ(pool.allocMemory(5), pool.getStart() + 8);
}

// The pieces lie at 0, 16 and 32. Freeing the middle one leaves a gap of exactly 16 bytes, which
// the next request of that size fills.
TEST(MemoryPool, DynamicPoolReusesAFreedMiddlePieceAndMergesGaps)
{
    DynamicMemoryPool pool(MemoryPool::HeapMemory(), 4092, true, false, 0);
    void* a = pool.allocMemory(16);
    void* b = pool.allocMemory(16);
    void* c = pool.allocMemory(16);
    ASSERT_TRUE(a && b && c);
    pool.freeMemory(b);
    EXPECT_EQ(pool.allocMemory(16), b);

    pool.freeMemory(a);
    pool.freeMemory(c);
    // The middle piece is freed last on purpose: the gap at 0 to 16 and the one from 32 to the end
    // both touch it, so this single call has to join three ranges into one.
    pool.freeMemory(b);
    ASSERT_EQ(pool.getEmpties().size(), 1u);
    // The gaps are keyed by their size, so the one remaining key must be the whole pool, 4092
    // bytes.
    EXPECT_EQ(pool.getEmpties().begin()->first, 4092u);
    EXPECT_EQ(pool.getEntries().size(), 1u);
    EXPECT_EQ(pool.allocMemory(4092), pool.getStart());
}

// The layout is 64 bytes, 4 kept, 8 bytes, 4 kept, then a free tail from 80 on. The kept pieces
// stop the freed ones from merging with each other or with the tail, leaving gaps of 64, 8 and
// 4012 bytes.
TEST(MemoryPool, DynamicPoolPicksTheBestFittingGap)
{
    DynamicMemoryPool pool(MemoryPool::HeapMemory(), 4092, true, false, 0);
    void* big = pool.allocMemory(64);
    void* keep1 = pool.allocMemory(4);
    void* small = pool.allocMemory(8);
    void* keep2 = pool.allocMemory(4);
    ASSERT_TRUE(big && keep1 && small && keep2);
    pool.freeMemory(big);
    pool.freeMemory(small);
    EXPECT_EQ(pool.allocMemory(8), small);
    // The exact gap of 8 is used up by now, so the next smallest that fits is the one of 64, not
    // the tail of 4012.
    EXPECT_EQ(pool.allocMemory(8), big);
}

// The first pool is filled completely, so even 4 more bytes need an extension, whose offsets begin
// where the first pool's end. Its address and offset can be asked of the first pool, which follows
// the chain.
TEST(MemoryPool, FullExtendableDynamicPoolChainsADoubleSizedPool)
{
    DynamicMemoryPool pool(MemoryPool::HeapMemory(), 4092, true, true, 0);
    ASSERT_NE(pool.allocMemory(4092), nullptr);
    void* next = pool.allocMemory(4);
    ASSERT_NE(next, nullptr);
    MemoryPool* extension = pool.getExtension();
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->getBaseOffset(), 4092u);
    // twice the pool's 4092 bytes, in whole pages with the link word
    EXPECT_EQ(extension->getAdapter()->getMemorySize(), 8192u);
    // 2 * 4092 + 4 = 8188 rounds up to 8192, and taking off the link word leaves 8188 usable
    // bytes, so the extension ends at offset 12280.
    EXPECT_EQ(extension->getEndOffset(), 4092u + 8188u);
    EXPECT_EQ(next, extension->getStart());
    EXPECT_EQ(pool.getOffset(next), 4092u);
    EXPECT_EQ(pool.getAddress(4092), next);
}

TEST(MemoryPool, FullExtendableStaticPoolChainsToo)
{
    StaticMemoryPool pool(MemoryPool::HeapMemory(), 4092, true, true, 0);
    ASSERT_NE(pool.allocMemory(4092), nullptr);
    void* next = pool.allocMemory(4);
    ASSERT_NE(pool.getExtension(), nullptr);
    EXPECT_EQ(pool.getOffset(next), 4092u);
}

// One MiB is more than the largest pool a chain can contain, 69,628 bytes. The missing extension
// shows that the request is turned down before a pool is made for it.
TEST(MemoryPool, RequestNoPoolOfAChainCouldHoldIsRefused)
{
    DynamicMemoryPool dynamicPool(MemoryPool::HeapMemory(), 4092, true, true, 0);
    EXPECT_EQ(dynamicPool.allocMemory(1UL << 20), nullptr);
    EXPECT_EQ(dynamicPool.getExtension(), nullptr);
    StaticMemoryPool staticPool(MemoryPool::HeapMemory(), 4092, true, true, 0);
    EXPECT_EQ(staticPool.allocMemory(1UL << 20), nullptr);
    EXPECT_EQ(staticPool.getExtension(), nullptr);
}

// The end of the offset space of a chain grown from a 4,092-byte pool to its 1,024 pools:
// 4092 + 8188 + 16380 + 32764 + 65532, then 1,019 pools of 69,628 bytes (65,536 in whole pages, less
// the link word).
constexpr unsigned long kChainEnd = 71077888;

// Counts the pool passed in as well as its extensions, so a pool without an extension has length
// 1.
unsigned int chainLength(const MemoryPool& pool)
{
    unsigned int n = 0;
    for (const MemoryPool* p = &pool; p; p = p->getExtension())
        ++n;
    return n;
}

TEST(MemoryPool, OffsetsNoChainCouldReachAreRefusedBeforeAnyPoolIsMade)
{
    struct Row
    {
        const char* name;
        bool master;
        unsigned long offset;
        unsigned long size;
    };
    // The rows cover a start far outside, a start exactly at the end, a piece that begins inside
    // but ends 4 bytes past it, and the largest unsigned long. For the last, offset + size wraps
    // round to 3, so a plain comparison of that sum with the end would let it through.
    const Row rows[] = {
        {"far offset, server", true, 0xF0000000ul, 32},
        {"far offset, client", false, 0xF0000000ul, 32},
        {"chain end, server", true, kChainEnd, 4},
        {"piece ending past the chain", false, kChainEnd - 4, 8},
        {"largest offset", true, ~0ul, 4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        DynamicMemoryPool pool(MemoryPool::HeapMemory(), 4092, row.master, true, 0);
        EXPECT_EQ(pool.allocMemory(row.size, row.offset), nullptr);
        EXPECT_EQ(pool.getExtension(), nullptr);
    }
}

TEST(MemoryPool, ChainGrowsToItsWholeLengthAndNoFurther)
{
    DynamicMemoryPool pool(MemoryPool::HeapMemory(), 4092, true, true, 0);
    // This one request names the last 4 bytes of the offset space, so it makes the 1,023
    // extensions before it in a single call.
    void* last = pool.allocMemory(4, kChainEnd - 4);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(pool.getOffset(last), kChainEnd - 4);
    EXPECT_EQ(chainLength(pool), MemoryPool::MaxChainLength);
    const MemoryPool* tail = &pool;
    while (tail->getExtension())
        tail = tail->getExtension();
    EXPECT_EQ(tail->getEndOffset(), kChainEnd);
    EXPECT_EQ(tail->getChainIndex(), MemoryPool::MaxChainLength - 1);

    // Full pools: a request that needs a further pool finds none.
    while (pool.allocMemory(65536) != nullptr)
    {
    }
    EXPECT_EQ(chainLength(pool), MemoryPool::MaxChainLength);
    EXPECT_EQ(pool.allocMemory(4, kChainEnd), nullptr);
}

// The blocker at 32 to 36 sits right behind the piece. Shrinking to 16 leaves a gap up to 32, so
// growing back to 32 works in place, while 64 bytes would run into the blocker and the piece has
// to move.
TEST(MemoryPool, DynamicResizeStaysInPlaceOrMovesWithContents)
{
    DynamicMemoryPool pool(MemoryPool::HeapMemory(), 4092, true, false, 0);
    void* p = pool.allocMemory(32);
    void* blocker = pool.allocMemory(4);
    ASSERT_TRUE(p && blocker);
    std::memcpy(p, "0123456789abcdef", 16);
    EXPECT_EQ(pool.resizeMemory(p, 16), p);
    EXPECT_EQ(pool.resizeMemory(p, 32), p); // its own gap still holds it
    void* moved = pool.resizeMemory(p, 64);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, p);
    EXPECT_EQ(std::memcmp(moved, "0123456789abcdef", 16), 0);
    EXPECT_EQ(pool.allocMemory(32), p); // the old piece was freed
}

// The piece at 100 splits the pool into a gap of 100 bytes before it and a tail from 108. Taking 8
// from the first gap leaves 92 there, so the later request for 100 bytes has to go to the tail.
TEST(MemoryPool, DynamicPoolPlacesPiecesAtOffsets)
{
    DynamicMemoryPool pool(MemoryPool::HeapMemory(), 4092, true, false, 0);
    EXPECT_EQ(pool.allocMemory(8, 100), pool.getStart() + 100);
    EXPECT_EQ(pool.allocMemory(8, 104), nullptr);  // inside the piece just placed
    EXPECT_EQ(pool.allocMemory(8, 4090), nullptr); // would run past the pool
    EXPECT_EQ(pool.allocMemory(8), pool.getStart());
    EXPECT_EQ(pool.allocMemory(100), pool.getStart() + 108);
}

// A client turns an offset into an address inside its own block. 4090 + 8 = 4098 passes the end at
// 4092 and is refused, as is an offset far beyond it.
TEST(MemoryPool, ClientPoolAddressesServerPiecesWithinItsBlockOnly)
{
    DynamicMemoryPool client(MemoryPool::HeapMemory(), 4092, false, false, 0);
    EXPECT_EQ(client.allocMemory(8, 100), client.getStart() + 100);
    EXPECT_EQ(client.allocMemory(8, 4090), nullptr);
    EXPECT_EQ(client.allocMemory(8, 1UL << 40), nullptr);
}

TEST(MemoryPool, SerializedMappedPoolNamesItsFile)
{
    ServiceDirectory directory;
    DynamicMemoryPool pool(MemoryPool::MappedMemory("pool01"), 100, true, false, 0);
    ASSERT_NE(pool.getStart(), nullptr);
    MemoryHolder holder(0);
    MemoryPool::SerializeMemory(&pool, holder);
    // 32 header bytes, 4 for the kind, 4 for the name's length, and the 6 letters of the name
    // padded to 8. The stored length stays 6, so the padding is not read back as part of the name.
    EXPECT_EQ(holder.getUsedSize(), 32u + 4 + 4 + 8);
    std::uint32_t kind = 0;
    std::uint32_t length = 0;
    std::memcpy(&kind, holder.getBuffer() + 32, 4);
    std::memcpy(&length, holder.getBuffer() + 36, 4);
    EXPECT_EQ(kind, 3u);
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(std::memcmp(holder.getBuffer() + 40, "pool01", 6), 0);

    // Reading starts at the holder's current position, which stands behind the description after
    // writing. Without moving back to byte 32 there would be nothing to read.
    holder.seek(32, 0);
    std::unique_ptr<MemoryAdapter> adapter(MemoryPool::DeserializeMemory(holder));
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->getKind(), 3);
    EXPECT_EQ(static_cast<MappedMemoryAdapter*>(adapter.get())->getFileName(), "pool01");
}

TEST(MemoryPool, DeserializingOtherKindsAndTruncatedDescriptions)
{
    MemoryHolder heap(0);
    heap.writeU32(1);
    heap.seek(32, 0);
    std::unique_ptr<MemoryAdapter> adapter(MemoryPool::DeserializeMemory(heap));
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->getKind(), 1);

    MemoryHolder truncated(0);
    truncated.writeU32(3);
    truncated.writeU32(50); // a name of 50 bytes that is not there
    truncated.seek(32, 0);
    // The announced name length is checked against the bytes present, so a description cut short
    // gives null and not an adapter with a partial name.
    EXPECT_EQ(MemoryPool::DeserializeMemory(truncated), nullptr);
    MemoryHolder empty(0);
    EXPECT_EQ(MemoryPool::DeserializeMemory(empty), nullptr);
}

TEST(MemoryPool, MappedFileThatDoesNotExistLeavesThePoolEmpty)
{
    ServiceDirectory directory;
    // The constructor itself reports the failed open, so the capture has to begin before the pool
    // is declared.
    testing::internal::CaptureStderr();
    DynamicMemoryPool pool(MemoryPool::MappedMemory("missing"), 100, false, false, 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pool.getStart(), nullptr);
    // A pool without memory has an empty offset range, which is why the allocation after this
    // finds no room and returns null.
    EXPECT_EQ(pool.getEndOffset(), pool.getBaseOffset());
    EXPECT_EQ(pool.allocMemory(4), nullptr);
    EXPECT_NE(errors.find("MappedMemoryAdapter:: failed : open [ err = "), std::string::npos);
    EXPECT_NE(errors.find("file = missing ].\n"), std::string::npos);
    EXPECT_NE(errors.find("MemoryPool:: failed : create memory [ size = 4096 ].\n"), std::string::npos);
}

TEST(MemoryPool, MappedFileRoundTripIsPrivateToThisUser)
{
    ServiceDirectory directory;
    DynamicMemoryPool server(MemoryPool::MappedMemory("shared-values"), 4092, true, false, 0);
    ASSERT_NE(server.getStart(), nullptr);
    struct stat st
    {
    };
    ASSERT_EQ(stat((directory.path + "/shared-values").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    void* piece = server.allocMemory(16, 64);
    ASSERT_NE(piece, nullptr);
    std::memcpy(piece, "mapped round trip", 16);

    MemoryHolder description(0);
    MemoryPool::SerializeMemory(&server, description);
    description.seek(32, 0);
    DynamicMemoryPool client(MemoryPool::DeserializeMemory(description), 4092, false, false, 0);
    ASSERT_NE(client.getStart(), nullptr);
    void* seen = client.allocMemory(16, 64);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(std::memcmp(seen, "mapped round trip", 16), 0);

    // An existing file is never taken over by a second master.
    testing::internal::CaptureStderr();
    DynamicMemoryPool second(MemoryPool::MappedMemory("shared-values"), 4092, true, false, 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(second.getStart(), nullptr);
}

TEST(MemoryPool, MappedAdapterMapsOnlyFilesOfTheServiceDirectory)
{
    ServiceDirectory directory;
    const std::string outside = directory.path + "-outside";
    // The file exists and holds 8192 bytes, more than the one page a pool of 100 asks for, so a
    // refusal cannot be put down to a missing or short file.
    ASSERT_EQ(std::system(("head -c 8192 /dev/zero > " + outside).c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (directory.path + "/link").c_str()), 0);
    // The first three names lead to that same file: by its absolute path, by climbing out of the
    // directory, and through a symbolic link inside it.
    for (const std::string& name :
         {outside, std::string("../") + std::filesystem::path(outside).filename().string(),
          std::string("link"), std::string("sub/file"), std::string(".."), std::string()})
    {
        SCOPED_TRACE(name);
        testing::internal::CaptureStderr();
        DynamicMemoryPool pool(MemoryPool::MappedMemory(name), 100, false, false, 0);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(pool.getStart(), nullptr);
    }
    // The file lies beside the service directory and not in it, so the directory's destructor does
    // not remove it.
    std::filesystem::remove(outside);
}

TEST(MemoryPool, MappedPoolsCannotGrow)
{
    ServiceDirectory directory;
    DynamicMemoryPool pool(MemoryPool::MappedMemory("fixed"), 4092, true, true, 0);
    // Extension is asked for in the constructor, yet once the 4092 bytes are used up a mapped pool
    // must return null where a heap pool would chain another.
    ASSERT_NE(pool.allocMemory(4092), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(pool.allocMemory(4), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST(MemoryPool, SharedMemoryRoundTripIsPrivateToThisUser)
{
    DynamicMemoryPool server(MemoryPool::SharedMemory(), 4092, true, true, 0);
    ASSERT_NE(server.getStart(), nullptr);
    auto* adapter = static_cast<SharedMemoryAdapter*>(server.getAdapter());
    // With size 0 and no flags shmget looks up an existing segment and creates none, so a valid id
    // proves that the server made it.
    const int id = shmget(adapter->getKey(), 0, 0);
    ASSERT_GE(id, 0);
    shmid_ds info{};
    ASSERT_EQ(shmctl(id, IPC_STAT, &info), 0);
    EXPECT_EQ(info.shm_perm.mode & 0777, 0600u);

    void* piece = server.allocMemory(12, 200);
    ASSERT_NE(piece, nullptr);
    std::memcpy(piece, "shared bytes", 12);
    // A second block: clients find it through the link word.
    ASSERT_NE(server.allocMemory(4092 - 212), nullptr);
    // The piece at 200 to 212 splits the block. The allocation before took the 3880 bytes behind
    // it and this one takes the 200 in front, so the block is full and the next piece must go to
    // an extension.
    ASSERT_NE(server.allocMemory(200), nullptr);
    void* far = server.allocMemory(8);
    ASSERT_NE(server.getExtension(), nullptr);
    std::memcpy(far, "far away", 8);

    MemoryHolder description(0);
    MemoryPool::SerializeMemory(&server, description);
    description.seek(32, 0);
    DynamicMemoryPool client(MemoryPool::DeserializeMemory(description), 4092, false, true, 0);
    ASSERT_NE(client.getStart(), nullptr);
    EXPECT_EQ(std::memcmp(client.allocMemory(12, 200), "shared bytes", 12), 0);
    void* farSeen = client.allocMemory(8, server.getOffset(far));
    ASSERT_NE(farSeen, nullptr);
    EXPECT_EQ(std::memcmp(farSeen, "far away", 8), 0);
}

TEST(MemoryPool, SharedMemoryKeyInUseIsSkippedNotDeleted)
{
    const int taken = SharedMemoryAdapter::getUnusedKey();
    // IPC_EXCL makes the call fail if a segment with this key exists, so success shows that the
    // key really was unused.
    const int id = shmget(taken, 4096, IPC_CREAT | IPC_EXCL | 0600);
    ASSERT_GE(id, 0);
    const int next = SharedMemoryAdapter::getUnusedKey();
    EXPECT_NE(next, taken);
    EXPECT_EQ(shmget(taken, 0, 0), id);
    // A System V segment outlives the process that made it, so the test has to remove it by hand.
    shmctl(id, IPC_RMID, nullptr);
}

TEST(MemoryPool, ClientOfAMissingSegmentHoldsNothing)
{
    const int key = SharedMemoryAdapter::getUnusedKey();
    testing::internal::CaptureStderr();
    DynamicMemoryPool client(MemoryPool::SharedMemory(key), 4092, false, true, 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(client.getStart(), nullptr);
    // Offset 5000 lies past the first block's 4092 bytes, so answering it would mean following a
    // link word; with no block attached there is none to follow.
    EXPECT_EQ(client.allocMemory(8, 5000), nullptr);
}

} // namespace memory_pool_test
