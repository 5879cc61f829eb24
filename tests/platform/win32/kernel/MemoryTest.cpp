#include "memory.h"
#include "globalmem.h"
#include "error.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

bool AllZero(const void* data, size_t n)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

} // namespace

TEST(VirtualAlloc, FreshPagesReadAsZeroAndReleaseWhole)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    for (size_t size : {size_t(1), page, page + 1, size_t(5) * 1024 * 1024 + 3})
    {
        unsigned char* p =
            static_cast<unsigned char*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        ASSERT_NE(p, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % page, 0u);
        EXPECT_TRUE(AllZero(p, size)) << size;
        p[0] = 1;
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
    EXPECT_EQ(VirtualAlloc(nullptr, SIZE_MAX - 10, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));

    void* p = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(p, nullptr);
    SetLastError(0);
    EXPECT_FALSE(VirtualFree(p, 4096, MEM_RELEASE)); // a release names no size
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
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
    EXPECT_NE(empty1, empty2);
    EXPECT_TRUE(HeapFree(heap, 0, empty1));
    EXPECT_TRUE(HeapFree(heap, 0, empty2));
    EXPECT_TRUE(HeapFree(heap, 0, nullptr));

    int other;
    SetLastError(0);
    EXPECT_EQ(HeapAlloc(&other, 0, 16), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(HeapFree(&other, 0, nullptr));
}
