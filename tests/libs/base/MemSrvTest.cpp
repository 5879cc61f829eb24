#include "GMemStream.h"
#include "MemChunk.h"
#include "MemSrv.h"
#include "windows.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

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
    ShortReadStream(Bytes bytes, int deliver) : GStream(AccessRead), m_bytes(std::move(bytes)), m_deliver(deliver) {}
    bool Seek(int offset, unsigned char origin) override
    {
        const long long base = origin == SeekStart ? 0 : origin == SeekCurrent ? m_pos : (long long)m_bytes.size();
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
    MemSrv srv;
    void* p = srv.Allocate(kMiB + 1, false);
    ASSERT_NE(p, nullptr);
    srv.Release(p, kMiB + 1);
    EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE)) << "the reservation should be gone";
    EXPECT_EQ(srv.GetCurrentBytes(), 0u);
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
