/*
 * Exercises page allocation and the process heap through their Windows-style calls and checks the
 * results from outside. One helper scans the returned bytes for zero, and two others read the
 * kernel's own description of a mapping, so that alignment, huge-page advice and trimming are seen
 * as Linux sees them. Calls whose error code is checked follow a SetLastError(0), so a code left
 * by an earlier failure can't satisfy the check.
 */
#include "memory.h"
#include "error.h"
#include "globalmem.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{

bool AllZero(const void* data, size_t n)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

// The VmFlags line of the mapping that holds the address, from /proc/self/smaps; empty when none.
std::string MappingFlags(const void* address)
{
    std::ifstream smaps("/proc/self/smaps");
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    std::string line;
    while (std::getline(smaps, line))
    {
        unsigned long long from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        // A header such as "7f00-7f20 rw-p 0 00:00 0" has its first space before its first colon,
        // while an attribute line such as "Size: 4 kB" has the colon first. The dash is checked
        // too because names like AnonHugePages start with a hex digit. The end address is
        // exclusive, so a byte just past a mapping doesn't belong to it.
        if (head >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' '))
            inside = at >= from && at < to;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return std::string();
}

bool HasFlag(const std::string& flags, const char* flag)
{
    std::istringstream words(flags);
    std::string word;
    while (words >> word)
        if (word == flag)
            return true;
    return false;
}

} // namespace

TEST(VirtualAlloc, FreshPagesReadAsZeroAndReleaseWhole)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // One byte, exactly one page, one byte into a second page, and a large odd size: the rounding
    // to whole pages is met on both sides of a boundary.
    for (size_t size : {size_t(1), page, page + 1, size_t(5) * 1024 * 1024 + 3})
    {
        unsigned char* p = static_cast<unsigned char*>(
            VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        ASSERT_NE(p, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % page, 0u);
        EXPECT_TRUE(AllZero(p, size)) << size;
        p[0] = 1;
        // Touching the last byte faults if the mapping was rounded down. With size 1 this is the
        // same byte as the first.
        p[size - 1] = 2;
        // Only the base releases, and only once.
        if (size > 1)
        {
            SetLastError(0);
            EXPECT_FALSE(VirtualFree(p + 1, 0, MEM_RELEASE));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
        }
        EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE)) << size;
        EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE)) << size;
    }
}

TEST(VirtualAlloc, LargeReservationsAreAlignedForHugePages)
{
    constexpr size_t kHuge = size_t(2) << 20;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    struct Case
    {
        size_t size;
        bool huge; // the size in whole pages is 2 MiB or more
    };
    // With 4096-byte pages, kHuge - page is 511 pages and gets no advice, while kHuge - 1 rounds
    // up to 512 pages, a full 2 MiB, and does.
    const Case cases[] = {
        {kHuge - page, false}, {kHuge - 1, true}, {kHuge, true}, {3 * kHuge + 5, true}, {96000000, true}};
    for (const Case& c : cases)
    {
        unsigned char* p = static_cast<unsigned char*>(
            VirtualAlloc(nullptr, c.size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        ASSERT_NE(p, nullptr) << c.size;
        const std::string flags = MappingFlags(p);
        ASSERT_FALSE(flags.empty()) << c.size;
        // "hg": the mapping carries the huge-page advice.
        EXPECT_EQ(HasFlag(flags, "hg"), c.huge) << c.size << ": " << flags;
        if (c.huge)
        {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kHuge, 0u) << c.size;
            // The over-reservation is trimmed: the last byte is ours, the advice ends with it.
            EXPECT_TRUE(HasFlag(MappingFlags(p + c.size - 1), "hg")) << c.size;
            // The size is rounded up to the first byte after the last page: 3 * kHuge + 5 is
            // 6291461 and becomes 6295552. If nothing is mapped there, the flags are empty and the
            // check holds as well.
            EXPECT_FALSE(HasFlag(MappingFlags(p + (c.size + page - 1) / page * page), "hg")) << c.size;
        }
        // Still zero-filled, whatever the pages are.
        EXPECT_TRUE(AllZero(p, c.size)) << c.size;
        std::memset(p, 0x5A, c.size);
        EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE)) << c.size;
    }
}

TEST(VirtualAlloc, RefusesWhatItDoesNotOffer)
{
    struct Case
    {
        const char* name;
        LPVOID address;
        SIZE_T size;
        DWORD type;
        DWORD protect;
    };
    // Any non-null address will do for the "given address" case, and this one is valid.
    static char somewhere;
    const Case cases[] = {
        {"size 0", nullptr, 0, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE},
        {"reserve only", nullptr, 4096, MEM_RESERVE, PAGE_READWRITE},
        {"commit only", nullptr, 4096, MEM_COMMIT, PAGE_READWRITE},
        {"other protection", nullptr, 4096, MEM_COMMIT | MEM_RESERVE, 0x02},
        {"given address", &somewhere, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE},
    };
    for (const Case& c : cases)
    {
        SetLastError(0);
        EXPECT_EQ(VirtualAlloc(c.address, c.size, c.type, c.protect), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.name;
    }

    SetLastError(0);
    // Rounding this size up to whole pages would wrap around zero, so it must fail as too large
    // and not come back as a tiny block.
    EXPECT_EQ(VirtualAlloc(nullptr, SIZE_MAX - 10, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));

    void* p = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(p, nullptr);
    SetLastError(0);
    EXPECT_FALSE(VirtualFree(p, 4096, MEM_RELEASE)); // a release names no size
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Neither refused call may harm the block, which the release below still has to find intact.
    EXPECT_FALSE(VirtualFree(nullptr, 0, MEM_RELEASE));
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
}

TEST(HeapAlloc, ProcessHeapBlocks)
{
    HANDLE heap = GetProcessHeap();
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(GetProcessHeap(), heap);

    // Dirty a block first, so that a reused one would show.
    void* dirty = HeapAlloc(heap, 0, 10000);
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xAB, 10000);
    EXPECT_TRUE(HeapFree(heap, 0, dirty));
    void* zeroed = HeapAlloc(heap, HEAP_ZERO_MEMORY, 10000);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_TRUE(AllZero(zeroed, 10000));
    EXPECT_TRUE(HeapFree(heap, 0, zeroed));

    void* empty1 = HeapAlloc(heap, 0, 0);
    void* empty2 = HeapAlloc(heap, 0, 0);
    ASSERT_TRUE(empty1 && empty2);
    // Blocks of zero bytes are real blocks: non-null, distinct while both live, and freed one by
    // one.
    EXPECT_NE(empty1, empty2);
    EXPECT_TRUE(HeapFree(heap, 0, empty1));
    EXPECT_TRUE(HeapFree(heap, 0, empty2));
    EXPECT_TRUE(HeapFree(heap, 0, nullptr));

    // The address of a local is a non-null handle that is not the process heap.
    int other;
    SetLastError(0);
    EXPECT_EQ(HeapAlloc(&other, 0, 16), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // Null is a valid block to free on the right heap, as above, yet the wrong heap is refused
    // even then.
    EXPECT_FALSE(HeapFree(&other, 0, nullptr));
}
