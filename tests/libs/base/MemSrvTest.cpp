#include "MemSrv.h"
#include "GMemStream.h"
#include "MemChunk.h"
#include "windows.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

constexpr uint32_t kMiB = 1048576;

using Bytes = std::vector<unsigned char>;

bool AllZero(const void* data, size_t n)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

Bytes ChunkBytes(const MemChunk& chunk)
{
    return Bytes(chunk.GetData(), chunk.GetData() + chunk.GetSize());
}

// Lowers the address-space limit for its lifetime so that large allocations fail; the test
// programs may run all tests in one process, so the old limit comes back.
class NoMemory
{
  public:
    NoMemory()
    {
        getrlimit(RLIMIT_AS, &m_old);
        std::ifstream statm("/proc/self/statm");
        long pages = 0;
        statm >> pages;
        rlimit low = m_old;
        low.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + 64 * kMiB;
        m_active = setrlimit(RLIMIT_AS, &low) == 0;
    }
    ~NoMemory() { setrlimit(RLIMIT_AS, &m_old); }
    bool IsActive() const { return m_active; }

  private:
    rlimit m_old{};
    bool m_active = false;
};

// A stream that says it holds as much as asked for but whose reads stop short, as a failing file
// would; seeking and the probe of a last byte still work.
class ShortReadStream : public GStream
{
  public:
    ShortReadStream(Bytes bytes, int deliver)
        : GStream(AccessRead), m_bytes(std::move(bytes)), m_deliver(deliver)
    {
    }
    bool Seek(int offset, unsigned char origin) override
    {
        const long long base = origin == SeekStart     ? 0
                               : origin == SeekCurrent ? m_pos
                                                       : (long long)m_bytes.size();
        const long long target = base + offset;
        if (target < 0 || target > (long long)m_bytes.size())
            return false;
        m_pos = static_cast<int>(target);
        return true;
    }
    int Tell() override { return m_pos; }
    int GetByte() override
    {
        if (m_pos >= (int)m_bytes.size())
            return -1;
        return m_bytes[m_pos++];
    }
    int PutByte(int) override { return -1; }
    int Read(void* buffer, int count) override
    {
        int n = std::min({count, (int)m_bytes.size() - m_pos, count > 4 ? m_deliver : count});
        std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return n;
    }
    int Write(const void*, int) override { return 0; }
    bool SetSize(int) override { return false; }
    bool HasError() override { return false; }
    bool IsEof() override { return m_pos >= (int)m_bytes.size(); }
    bool Flush() override { return true; }

  private:
    Bytes m_bytes;
    int m_deliver;
    int m_pos = 0;
};

} // namespace

// --- MemSrv --------------------------------------------------------------------------------------

TEST(MemSrv, HeapUpToOneMebibyteMappedAbove)
{
    MemSrv srv;
    EXPECT_EQ(srv.GetLargeBlockThreshold(), kMiB);

    struct Case
    {
        uint32_t size;
        bool mapped;
    };
    const Case cases[] = {{1, false}, {kMiB - 1, false}, {kMiB, false}, {kMiB + 1, true}, {8 * kMiB, true}};
    for (const Case& c : cases)
    {
        void* p = srv.Allocate(c.size, false);
        ASSERT_NE(p, nullptr) << c.size;
        std::memset(p, 0x5A, c.size); // every byte is usable
        // Only a reservation of the virtual-memory system can be released as one.
        SetLastError(0);
        const BOOL released = VirtualFree(p, 0, MEM_RELEASE);
        EXPECT_EQ(released != FALSE, c.mapped) << c.size;
        if (!released)
        {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
            srv.Release(p, c.size);
        }
    }
}

TEST(MemSrv, ReleaseReturnsLargeBlocksToTheSystem)
{
    // Without a cache at once.
    MemSrv srv;
    srv.SetCacheLimits({0, 0, 0});
    void* p = srv.Allocate(kMiB + 1, false);
    ASSERT_NE(p, nullptr);
    srv.Release(p, kMiB + 1);
    EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE)) << "the reservation should be gone";
    EXPECT_EQ(srv.GetCurrentBytes(), 0u);

    // With one, when the cache is dropped or the service goes.
    MemSrv cached;
    void* q = cached.Allocate(kMiB + 1, false);
    ASSERT_NE(q, nullptr);
    cached.Release(q, kMiB + 1);
    EXPECT_EQ(cached.GetCachedBlocks(), 1u);
    EXPECT_TRUE(cached.DropCache());
    EXPECT_FALSE(cached.DropCache());
    EXPECT_EQ(cached.GetCachedBlocks(), 0u);
    EXPECT_FALSE(VirtualFree(q, 0, MEM_RELEASE)) << "the reservation should be gone";

    void* r = nullptr;
    {
        MemSrv shortLived;
        r = shortLived.Allocate(3 * kMiB, false);
        ASSERT_NE(r, nullptr);
        shortLived.Release(r, 3 * kMiB);
        EXPECT_EQ(shortLived.GetCachedBlocks(), 1u);
    }
    EXPECT_FALSE(VirtualFree(r, 0, MEM_RELEASE)) << "the destructor should give cached blocks back";
}

TEST(MemSrv, LargeBlocksReadAsZeroWithoutZeroFill)
{
    MemSrv srv;
    const uint32_t size = 3 * kMiB + 17;
    // Dirty a block first, so reused pages would show.
    void* dirty = srv.Allocate(size, false);
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xAB, size);
    srv.Release(dirty, size);

    void* p = srv.Allocate(size, false);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllZero(p, size));
    srv.Release(p, size);
}

TEST(MemSrv, SmallBlocksAreZeroedOnRequest)
{
    MemSrv srv;
    for (uint32_t size : {1u, 100u, 4096u, kMiB})
    {
        void* p = srv.Allocate(size, true);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(AllZero(p, size)) << size;
        std::memset(p, 0xEE, size);
        srv.Release(p, size);
    }
}

TEST(MemSrv, CurrentAndPeakCounts)
{
    MemSrv srv;
    EXPECT_EQ(srv.GetCurrentBytes(), 0u);
    EXPECT_EQ(srv.GetPeakBytes(), 0u);
    void* a = srv.Allocate(100, false);
    void* b = srv.Allocate(200, false);
    ASSERT_TRUE(a && b);
    srv.Release(a, 100);
    EXPECT_EQ(srv.GetCurrentBytes(), 200u);
    EXPECT_EQ(srv.GetPeakBytes(), 300u);
    // Below the peak again: the peak stays.
    void* c = srv.Allocate(50, false);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(srv.GetCurrentBytes(), 250u);
    EXPECT_EQ(srv.GetPeakBytes(), 300u);
    srv.Release(c, 50);

    void* big = srv.Allocate(2 * kMiB, false);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(srv.GetCurrentBytes(), 200u + 2 * kMiB);
    EXPECT_EQ(srv.GetPeakBytes(), 200u + 2 * kMiB);
    srv.Release(big, 2 * kMiB);
    srv.Release(b, 200);
    EXPECT_EQ(srv.GetCurrentBytes(), 0u);
    EXPECT_EQ(srv.GetPeakBytes(), 200u + 2 * kMiB);

    srv.Release(nullptr, 50); // nothing was handed out, nothing is taken off
    EXPECT_EQ(srv.GetCurrentBytes(), 0u);
}

TEST(MemSrv, CountsAbove4GiBDoNotWrap)
{
    MemSrv srv;
    const uint32_t size = 3u * 512 * kMiB; // 1.5 GiB, mapped lazily, never touched
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i)
    {
        void* p = srv.Allocate(size, false);
        if (!p)
        {
            for (void* q : blocks)
                srv.Release(q, size);
            GTEST_SKIP() << "the system refuses 4.5 GiB of address space";
        }
        blocks.push_back(p);
    }
    EXPECT_EQ(srv.GetCurrentBytes(), 3ull * size);
    EXPECT_GT(srv.GetCurrentBytes(), 0x100000000ull);
    srv.Release(blocks[0], size);
    EXPECT_EQ(srv.GetCurrentBytes(), 2ull * size);
    EXPECT_EQ(srv.GetPeakBytes(), 3ull * size);
    srv.Release(blocks[1], size);
    srv.Release(blocks[2], size);
    EXPECT_EQ(srv.GetCurrentBytes(), 0u);
}

TEST(MemSrv, FailedAllocationChangesNoCount)
{
    MemSrv srv;
    void* keep = srv.Allocate(100, false);
    {
        NoMemory guard;
        ASSERT_TRUE(guard.IsActive());
        EXPECT_EQ(srv.Allocate(1024 * kMiB, false), nullptr);
        EXPECT_EQ(srv.NewChunk(1024 * kMiB, false), nullptr);
    }
    EXPECT_EQ(srv.GetCurrentBytes(), 100u);
    EXPECT_EQ(srv.GetPeakBytes(), 100u);
    srv.Release(keep, 100);
}

// --- The cache of released large blocks --------------------------------------------------------

namespace
{

// A service whose cache is not disturbed by the state of the machine running the tests.
class CachingSrv : public MemSrv
{
  public:
    CachingSrv()
    {
        SetCacheLimits({8, 512ull * kMiB, 5000});
        SetMemoryLowCheck([this] { return m_low.load(); });
    }
    void SetLow(bool low) { m_low = low; }

  private:
    std::atomic<bool> m_low{false};
};

bool IsReservation(void* p)
{
    // Probing by release would take the block: look for the mapping instead.
    std::ifstream maps("/proc/self/maps");
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    unsigned long long from = 0, to = 0;
    char dash = 0;
    std::string rest;
    while (maps >> std::hex >> from >> dash >> to && std::getline(maps, rest))
        if (at >= from && at < to)
            return true;
    return false;
}

} // namespace

TEST(MemSrvCache, DefaultLimits)
{
    MemSrv srv;
    const MemSrv::CacheLimits limits = srv.GetCacheLimits();
    EXPECT_EQ(limits.blocks, 8u);
    EXPECT_GE(limits.bytes, 256ull * kMiB);
    EXPECT_EQ(limits.idleMs, 5000u);
    EXPECT_EQ(srv.GetCachedBlocks(), 0u);
    EXPECT_EQ(srv.GetCachedBytes(), 0u);
}

TEST(MemSrvCache, ReleasedBlockComesBackForTheSameSizeClass)
{
    CachingSrv srv;
    const uint32_t size = 20 * kMiB + 5;
    void* p = srv.Allocate(size, false);
    ASSERT_NE(p, nullptr);
    srv.Release(p, size);
    EXPECT_EQ(srv.GetCachedBlocks(), 1u);
    EXPECT_EQ(srv.GetCachedBytes(), 22ull * kMiB); // rounded up to 2 MiB
    EXPECT_TRUE(IsReservation(p));

    EXPECT_EQ(srv.Allocate(size, false), p);
    EXPECT_EQ(srv.GetCachedBlocks(), 0u);
    srv.Release(p, size);
    // Another size of the same 2 MiB class takes it too.
    EXPECT_EQ(srv.Allocate(21 * kMiB, false), p);
    srv.Release(p, 21 * kMiB);

    // Another class gets fresh pages and leaves the cached block alone.
    void* other = srv.Allocate(30 * kMiB, false);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, p);
    EXPECT_EQ(srv.GetCachedBlocks(), 1u);
    srv.Release(other, 30 * kMiB);
    EXPECT_EQ(srv.GetCachedBlocks(), 2u);

    // Small blocks never enter the cache.
    void* small = srv.Allocate(kMiB, false);
    srv.Release(small, kMiB);
    EXPECT_EQ(srv.GetCachedBlocks(), 2u);
}

TEST(MemSrvCache, ReusedBlocksReadAsZero)
{
    CachingSrv srv;
    // Dirty the whole class, then take the block back for a smaller size of the class; that user
    // dirties less, and the next user of the whole class still sees zeros everywhere.
    void* p = srv.Allocate(6 * kMiB, false);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 6 * kMiB);
    srv.Release(p, 6 * kMiB);

    ASSERT_EQ(srv.Allocate(4 * kMiB + 1, false), p);
    EXPECT_TRUE(AllZero(p, 4 * kMiB + 1));
    std::memset(p, 0xCD, 4 * kMiB + 1);
    srv.Release(p, 4 * kMiB + 1);

    ASSERT_EQ(srv.Allocate(6 * kMiB, true), p);
    EXPECT_TRUE(AllZero(p, 6 * kMiB));
    srv.Release(p, 6 * kMiB);
}

TEST(MemSrvCache, BoundsHold)
{
    CachingSrv srv;
    srv.SetCacheLimits({2, 100 * kMiB, 5000});
    void* blocks[3];
    for (void*& b : blocks)
    {
        b = srv.Allocate(4 * kMiB, false);
        ASSERT_NE(b, nullptr);
    }
    for (void* b : blocks)
        srv.Release(b, 4 * kMiB);
    // Two blocks at most: the oldest went back.
    EXPECT_EQ(srv.GetCachedBlocks(), 2u);
    EXPECT_EQ(srv.GetCachedBytes(), 8ull * kMiB);
    EXPECT_FALSE(IsReservation(blocks[0]));
    EXPECT_TRUE(IsReservation(blocks[1]));
    EXPECT_TRUE(IsReservation(blocks[2]));

    // The byte cap: a 4 MiB block more than 10 MiB allows pushes out the oldest.
    srv.SetCacheLimits({8, 10 * kMiB, 5000});
    void* more = srv.Allocate(2 * kMiB, false);
    ASSERT_NE(more, nullptr);
    srv.Release(more, 2 * kMiB);
    EXPECT_EQ(srv.GetCachedBytes(), 10ull * kMiB);
    void* fourth = srv.Allocate(5 * kMiB, false); // another class, 6 MiB
    ASSERT_NE(fourth, nullptr);
    srv.Release(fourth, 5 * kMiB);
    // 10 + 6 MiB: both 4 MiB blocks had to go, oldest first.
    EXPECT_EQ(srv.GetCachedBytes(), 8ull * kMiB);
    EXPECT_FALSE(IsReservation(blocks[1]));
    EXPECT_FALSE(IsReservation(blocks[2]));
    EXPECT_TRUE(IsReservation(more));
    EXPECT_TRUE(IsReservation(fourth));

    // A block larger than the cap is never kept.
    void* huge = srv.Allocate(16 * kMiB, false);
    ASSERT_NE(huge, nullptr);
    srv.Release(huge, 16 * kMiB);
    EXPECT_FALSE(IsReservation(huge));

    // Lower bounds give back what is over them at once.
    srv.SetCacheLimits({1, 10 * kMiB, 5000});
    EXPECT_EQ(srv.GetCachedBlocks(), 1u);
    srv.SetCacheLimits({0, 0, 0});
    EXPECT_EQ(srv.GetCachedBlocks(), 0u);
    EXPECT_EQ(srv.GetCachedBytes(), 0u);
    EXPECT_FALSE(IsReservation(fourth));
}

TEST(MemSrvCache, UnclearedBlocksComeAsLeftAndTheRestOfTheClassStaysZero)
{
    CachingSrv srv;
    void* p = srv.Allocate(6 * kMiB, false);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 6 * kMiB);
    srv.Release(p, 6 * kMiB);

    // Taken back for a smaller size of the class without clearing: the bytes as they were.
    ASSERT_EQ(srv.AllocateUncleared(4 * kMiB + 1), p);
    const auto* bytes = static_cast<const unsigned char*>(p);
    EXPECT_EQ(bytes[0], 0xAB);
    EXPECT_EQ(bytes[4 * kMiB], 0xAB);
    EXPECT_EQ(srv.GetCurrentBytes(), 4u * kMiB + 1);
    EXPECT_EQ(srv.GetCachedBlocks(), 0u);
    srv.Release(p, 4 * kMiB + 1);

    // A user of the whole class that needs zeros still finds them everywhere.
    ASSERT_EQ(srv.Allocate(6 * kMiB, false), p);
    EXPECT_TRUE(AllZero(p, 6 * kMiB));
    srv.Release(p, 6 * kMiB);

    // Fresh pages are zero whichever way they are asked for; small blocks come from the heap.
    void* fresh = srv.AllocateUncleared(10 * kMiB);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(AllZero(fresh, 10 * kMiB));
    void* small = srv.AllocateUncleared(1000);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(srv.GetCurrentBytes(), 10u * kMiB + 1000);
    srv.Release(small, 1000);
    srv.Release(fresh, 10 * kMiB);
    EXPECT_EQ(srv.GetCurrentBytes(), 0u);
}

TEST(MemSrvCache, FreshPagesFirstGiveBackCachedBlocksBeyondThePeakInUse)
{
    CachingSrv srv;
    // The steps of a picture operation: a new map beside the old, then the old goes.
    void* first = srv.Allocate(96 * kMiB, false);
    void* second = srv.Allocate(80 * kMiB, false);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(srv.GetPeakBytes(), 176u * kMiB);
    srv.Release(first, 96 * kMiB);
    EXPECT_EQ(srv.GetCachedBlocks(), 1u);
    // 80 in use, 96 cached and 70 fresh would be more than the 176 ever in use: the cached block
    // goes back before the fresh pages come.
    void* third = srv.Allocate(70 * kMiB, false);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(srv.GetCachedBlocks(), 0u);
    EXPECT_FALSE(IsReservation(first));

    // Within the peak a cached block stays: 70 in use, 80 cached and 20 fresh.
    srv.Release(second, 80 * kMiB);
    void* fourth = srv.Allocate(20 * kMiB, false);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(srv.GetCachedBlocks(), 1u);
    EXPECT_TRUE(IsReservation(second));
    // A block of the cached class is still taken from the cache, whatever the sums.
    EXPECT_EQ(srv.Allocate(80 * kMiB, false), second);
    EXPECT_EQ(srv.GetPeakBytes(), 176u * kMiB);
    srv.Release(second, 80 * kMiB);
    srv.Release(third, 70 * kMiB);
    srv.Release(fourth, 20 * kMiB);
    EXPECT_EQ(srv.GetCurrentBytes(), 0u);

    // Small amounts never make the cache give anything back.
    CachingSrv little;
    void* a = little.Allocate(8 * kMiB, false);
    little.Release(a, 8 * kMiB);
    void* b = little.Allocate(20 * kMiB, false);
    EXPECT_EQ(little.GetCachedBlocks(), 1u);
    little.Release(b, 20 * kMiB);
}

TEST(MemSrvCache, IdleBlocksGoBackOnTheNextCall)
{
    win32::ManualClock clock;
    CachingSrv srv;
    void* p = srv.Allocate(4 * kMiB, false);
    ASSERT_NE(p, nullptr);
    srv.Release(p, 4 * kMiB);
    clock.Advance(4999);
    void* small = srv.Allocate(64, false);
    EXPECT_EQ(srv.GetCachedBlocks(), 1u);
    clock.Advance(1);
    // Any call of the service looks, a small one too.
    srv.Release(small, 64);
    EXPECT_EQ(srv.GetCachedBlocks(), 0u);
    EXPECT_FALSE(IsReservation(p));

    // A block in use for a while is idle only from its release on.
    void* q = srv.Allocate(4 * kMiB, false);
    ASSERT_NE(q, nullptr);
    clock.Advance(60000);
    srv.Release(q, 4 * kMiB);
    void* r = srv.Allocate(6 * kMiB, false);
    EXPECT_EQ(srv.GetCachedBlocks(), 1u);
    clock.Advance(5000);
    srv.Release(r, 6 * kMiB);
    // q was idle for 5 s; r has just come.
    EXPECT_FALSE(IsReservation(q));
    EXPECT_TRUE(IsReservation(r));
    EXPECT_EQ(srv.GetCachedBlocks(), 1u);
}

TEST(MemSrvCache, LowMemoryGivesBlocksBack)
{
    CachingSrv srv;
    void* p = srv.Allocate(4 * kMiB, false);
    void* q = srv.Allocate(4 * kMiB, false);
    ASSERT_TRUE(p && q);
    srv.Release(p, 4 * kMiB);
    EXPECT_EQ(srv.GetCachedBlocks(), 1u);
    srv.SetLow(true);
    srv.Release(q, 4 * kMiB);
    EXPECT_EQ(srv.GetCachedBlocks(), 0u);
    EXPECT_FALSE(IsReservation(p));
    EXPECT_FALSE(IsReservation(q));
}

TEST(MemSrvCache, FailingFreshAllocationDropsTheCacheAndRetries)
{
    // Without cached blocks, the request does not fit under the lowered limit at all.
    {
        CachingSrv srv;
        NoMemory guard;
        ASSERT_TRUE(guard.IsActive());
        EXPECT_EQ(srv.Allocate(100 * kMiB, false), nullptr);
    }
    CachingSrv srv;
    void* blocks[2] = {srv.Allocate(40 * kMiB, false), srv.Allocate(40 * kMiB, false)};
    ASSERT_TRUE(blocks[0] && blocks[1]);
    for (void* b : blocks)
        srv.Release(b, 40 * kMiB);
    ASSERT_EQ(srv.GetCachedBlocks(), 2u);
    void* p = nullptr;
    {
        NoMemory guard; // 64 MiB more than now, the cached blocks included
        ASSERT_TRUE(guard.IsActive());
        p = srv.Allocate(100 * kMiB, false);
        EXPECT_NE(p, nullptr);
        EXPECT_EQ(srv.GetCachedBlocks(), 0u);
    }
    EXPECT_EQ(srv.GetCurrentBytes(), p ? 100u * kMiB : 0u);
    if (p)
        srv.Release(p, 100 * kMiB);
}

TEST(MemSrvCache, CountsAreOfBlocksHandedOut)
{
    CachingSrv srv;
    void* p = srv.Allocate(8 * kMiB, false);
    ASSERT_NE(p, nullptr);
    srv.Release(p, 8 * kMiB);
    EXPECT_EQ(srv.GetCurrentBytes(), 0u);
    EXPECT_EQ(srv.GetPeakBytes(), 8u * kMiB);
    EXPECT_EQ(srv.GetCachedBytes(), 8ull * kMiB);

    ASSERT_EQ(srv.Allocate(7 * kMiB + 3, false), p);
    EXPECT_EQ(srv.GetCurrentBytes(), 7u * kMiB + 3);
    EXPECT_EQ(srv.GetPeakBytes(), 8u * kMiB);
    EXPECT_EQ(srv.GetCachedBytes(), 0u);
    void* q = srv.Allocate(8 * kMiB, false);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(srv.GetCurrentBytes(), 15u * kMiB + 3);
    EXPECT_EQ(srv.GetPeakBytes(), 15u * kMiB + 3);
    srv.Release(p, 7 * kMiB + 3);
    srv.Release(q, 8 * kMiB);
    EXPECT_EQ(srv.GetCurrentBytes(), 0u);
    EXPECT_EQ(srv.GetCachedBytes(), 16ull * kMiB);
}

TEST(MemSrvCache, ThreadsNeverShareABlock)
{
    CachingSrv srv;
    std::atomic<int> clashes{0};
    auto work = [&](unsigned char tag)
    {
        for (int i = 0; i < 200; ++i)
        {
            const uint32_t size = (i % 3 + 2) * kMiB + 1;
            unsigned char* p = static_cast<unsigned char*>(srv.Allocate(size, false));
            if (!p)
            {
                ++clashes;
                continue;
            }
            if (p[0] != 0 || p[size - 1] != 0)
                ++clashes;
            p[0] = tag;
            p[size - 1] = tag;
            std::this_thread::yield();
            if (p[0] != tag || p[size - 1] != tag)
                ++clashes;
            srv.Release(p, size);
        }
    };
    std::thread a(work, 1), b(work, 2), c(work, 3);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_EQ(srv.GetCurrentBytes(), 0u);
    EXPECT_LE(srv.GetCachedBlocks(), 8u);
}

// --- MemChunk ------------------------------------------------------------------------------------

TEST(MemChunk, NewChunkAndDestructionCount)
{
    MemSrv srv;
    {
        std::unique_ptr<MemChunk> small(srv.NewChunk(64, true));
        std::unique_ptr<MemChunk> large(srv.NewChunk(2 * kMiB, false));
        ASSERT_TRUE(small && large);
        EXPECT_EQ(small->GetSize(), 64);
        EXPECT_TRUE(AllZero(small->GetData(), 64));
        EXPECT_TRUE(AllZero(large->GetData(), 2 * kMiB));
        EXPECT_EQ(srv.GetCurrentBytes(), 64u + 2 * kMiB);
    }
    EXPECT_EQ(srv.GetCurrentBytes(), 0u);
    // A chunk keeps its size as an int.
    EXPECT_EQ(srv.NewChunk(0x80000000u, false), nullptr);
    EXPECT_EQ(srv.GetCurrentBytes(), 0u);
}

TEST(MemChunk, ResizeAndClone)
{
    MemSrv srv;
    std::unique_ptr<MemChunk> chunk(srv.NewChunk(16, false));
    ASSERT_TRUE(chunk);
    for (int i = 0; i < 16; ++i)
        chunk->GetData()[i] = static_cast<unsigned char>(i + 1);

    // The same size keeps block and bytes.
    unsigned char* before = chunk->GetData();
    EXPECT_TRUE(chunk->Resize(16));
    EXPECT_EQ(chunk->GetData(), before);
    EXPECT_EQ(chunk->GetData()[15], 16);

    std::unique_ptr<MemChunk> copy(chunk->Clone());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->GetData(), chunk->GetData());
    EXPECT_EQ(ChunkBytes(*copy), ChunkBytes(*chunk));
    EXPECT_EQ(srv.GetCurrentBytes(), 32u);

    // Another size takes a new block of that size; crossing the threshold moves it to mapped pages.
    EXPECT_TRUE(chunk->Resize(int(kMiB) + 1));
    EXPECT_EQ(chunk->GetSize(), int(kMiB) + 1);
    EXPECT_TRUE(AllZero(chunk->GetData(), kMiB + 1));
    EXPECT_EQ(srv.GetCurrentBytes(), 16u + kMiB + 1);
    EXPECT_TRUE(chunk->Resize(8));
    EXPECT_EQ(chunk->GetSize(), 8);
    EXPECT_EQ(srv.GetCurrentBytes(), 24u);

    EXPECT_FALSE(chunk->Resize(-1));
    EXPECT_EQ(chunk->GetSize(), 8);
}

TEST(MemChunk, FailedResizeKeepsTheOldBlock)
{
    MemSrv srv;
    std::unique_ptr<MemChunk> chunk(srv.NewChunk(32, false));
    ASSERT_TRUE(chunk);
    std::memset(chunk->GetData(), 0x42, 32);
    unsigned char* before = chunk->GetData();
    {
        NoMemory guard;
        ASSERT_TRUE(guard.IsActive());
        EXPECT_FALSE(chunk->Resize(0x7FFFFFFF));
    }
    EXPECT_EQ(chunk->GetSize(), 32);
    EXPECT_EQ(chunk->GetData(), before);
    EXPECT_EQ(ChunkBytes(*chunk), Bytes(32, 0x42));
    EXPECT_EQ(srv.GetCurrentBytes(), 32u);
}

TEST(MemChunk, WriteByteForByte)
{
    MemSrv srv;
    std::unique_ptr<MemChunk> chunk(srv.NewChunk(3, false));
    ASSERT_TRUE(chunk);
    chunk->GetData()[0] = 0xAA;
    chunk->GetData()[1] = 0xBB;
    chunk->GetData()[2] = 0xCC;
    unsigned char buffer[16];
    GMemStream out(buffer, sizeof buffer, GStream::AccessWrite);
    ASSERT_TRUE(chunk->Write(out));
    EXPECT_EQ(Bytes(buffer, buffer + out.Tell()), (Bytes{3, 0, 0, 0, 0xAA, 0xBB, 0xCC}));

    // A stream without room for the bytes refuses the record.
    GMemStream full(buffer, 6, GStream::AccessWrite);
    EXPECT_FALSE(chunk->Write(full));
}

TEST(MemChunk, StreamRoundTrip)
{
    MemSrv srv;
    struct Case
    {
        int written;
        int readerSize; // size of the chunk that reads the record
    };
    // Same size (read in place), smaller and larger readers, small and mapped blocks.
    const Case cases[] = {{5, 5}, {5, 1}, {300, 7}, {7, 300}, {int(kMiB) + 3, 10}, {10, int(kMiB) + 3}};
    for (const Case& c : cases)
    {
        std::unique_ptr<MemChunk> source(srv.NewChunk(c.written, false));
        std::unique_ptr<MemChunk> target(srv.NewChunk(c.readerSize, false));
        ASSERT_TRUE(source && target);
        for (int i = 0; i < c.written; ++i)
            source->GetData()[i] = static_cast<unsigned char>(i * 7 + 3);
        std::memset(target->GetData(), 0xFF, c.readerSize);

        Bytes buffer(4 + c.written);
        GMemStream out(buffer.data(), int(buffer.size()), GStream::AccessWrite);
        ASSERT_TRUE(source->Write(out));
        GMemStream in(buffer.data(), int(buffer.size()), GStream::AccessRead);
        EXPECT_TRUE(target->Read(in)) << c.written << " into " << c.readerSize;
        EXPECT_EQ(target->GetSize(), c.written);
        EXPECT_EQ(ChunkBytes(*target), ChunkBytes(*source));
        EXPECT_EQ(in.Tell(), int(buffer.size()));
        EXPECT_EQ(srv.GetCurrentBytes(), 2u * c.written);
    }
}

TEST(MemChunk, RefusedRecordsLeaveTheChunkAsItWas)
{
    MemSrv srv;
    struct Case
    {
        const char* name;
        Bytes record;
    };
    const Case cases[] = {
        {"2 bytes, no count", {8, 0}},
        {"count 0", {0, 0, 0, 0}},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}},
        {"8 announced, 5 there", {8, 0, 0, 0, 1, 2, 3, 4, 5}},
        {"4 announced, 3 there", {4, 0, 0, 0, 1, 2, 3}}, // same size as the chunk
        {"2 GiB announced", {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<MemChunk> chunk(srv.NewChunk(4, false));
        ASSERT_TRUE(chunk);
        std::memset(chunk->GetData(), 0x77, 4);
        unsigned char* before = chunk->GetData();
        Bytes record = c.record;
        GMemStream in(record.data(), int(record.size()), GStream::AccessRead);
        EXPECT_FALSE(chunk->Read(in)) << c.name;
        EXPECT_EQ(chunk->GetSize(), 4) << c.name;
        EXPECT_EQ(chunk->GetData(), before) << c.name;
        EXPECT_EQ(ChunkBytes(*chunk), Bytes(4, 0x77)) << c.name;
        EXPECT_EQ(srv.GetCurrentBytes(), 4u) << c.name;
    }
}

TEST(MemChunk, DataCutShortWhileReadingIsNeverTakenForGood)
{
    MemSrv srv;
    // The stream claims the whole record, but the read stops after 3 of its 6 bytes.
    const Bytes record = {6, 0, 0, 0, 1, 2, 3, 4, 5, 6};

    // Another size: the chunk stays as it was and the new block is given back.
    std::unique_ptr<MemChunk> other(srv.NewChunk(2, false));
    ASSERT_TRUE(other);
    std::memset(other->GetData(), 0x77, 2);
    ShortReadStream a(record, 3);
    EXPECT_FALSE(other->Read(a));
    EXPECT_EQ(ChunkBytes(*other), Bytes(2, 0x77));
    EXPECT_EQ(srv.GetCurrentBytes(), 2u);

    // The same size is read in place: the half-read block is cleared, not kept.
    std::unique_ptr<MemChunk> same(srv.NewChunk(6, false));
    ASSERT_TRUE(same);
    std::memset(same->GetData(), 0x77, 6);
    ShortReadStream b(record, 3);
    EXPECT_FALSE(same->Read(b));
    EXPECT_EQ(same->GetSize(), 6);
    EXPECT_EQ(ChunkBytes(*same), Bytes(6, 0));

    // Delivered whole, the same stream type reads fine.
    ShortReadStream c(record, 100);
    EXPECT_TRUE(same->Read(c));
    EXPECT_EQ(ChunkBytes(*same), (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST(MemChunk, RecordsFollowEachOtherOnOneStream)
{
    MemSrv srv;
    // The length probe must not move the stream or end it early.
    const Bytes stream = {2, 0, 0, 0, 9, 8, 3, 0, 0, 0, 7, 6, 5, 0xEE};
    Bytes copy = stream;
    GMemStream in(copy.data(), int(copy.size()), GStream::AccessRead);
    std::unique_ptr<MemChunk> first(srv.NewChunk(1, false));
    std::unique_ptr<MemChunk> second(srv.NewChunk(1, false));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->Read(in));
    EXPECT_FALSE(in.IsEof());
    EXPECT_TRUE(second->Read(in));
    EXPECT_EQ(ChunkBytes(*first), (Bytes{9, 8}));
    EXPECT_EQ(ChunkBytes(*second), (Bytes{7, 6, 5}));
    EXPECT_FALSE(in.IsEof());
    EXPECT_EQ(in.GetByte(), 0xEE);
}
