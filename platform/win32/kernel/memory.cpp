#include "memory.h"

#include "error.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

// munmap needs the length, VirtualFree gets only the base: every live reservation is kept here.
std::mutex g_regionsLock;
// Never destroyed: memory services held in static objects release their blocks during exit.
std::map<void*, size_t>& Regions()
{
    static auto* regions = new std::map<void*, size_t>;
    return *regions;
}

// Any distinct non-null value serves as the handle of the one heap.
char g_processHeap;

// Large reservations are backed by huge pages where the system allows: on virtual machines the
// first touch of every 4 KiB page costs more than the work done on it.
constexpr size_t kHugePage = size_t(2) << 20;

void* MapPages(size_t length)
{
    void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// Huge pages need 2 MiB alignment: reserve one huge page more, then trim both ends.
void* MapHugePageAligned(size_t length)
{
    if (length > SIZE_MAX - kHugePage)
        return nullptr;
    char* raw = static_cast<char*>(MapPages(length + kHugePage));
    if (!raw)
        return nullptr;
    const uintptr_t address = reinterpret_cast<uintptr_t>(raw);
    char* base = raw + ((kHugePage - address % kHugePage) % kHugePage);
    if (base > raw)
        munmap(raw, static_cast<size_t>(base - raw));
    char* end = base + length;
    if (raw + length + kHugePage > end)
        munmap(end, static_cast<size_t>(raw + length + kHugePage - end));
    // Only advice: without transparent huge pages the mapping simply keeps small pages.
    madvise(base, length, MADV_HUGEPAGE);
    return base;
}

} // namespace

LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect)
{
    if (lpAddress || dwSize == 0 || flAllocationType != (MEM_COMMIT | MEM_RESERVE) ||
        flProtect != PAGE_READWRITE)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    if (dwSize > SIZE_MAX - page)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const size_t length = (dwSize + page - 1) / page * page;
    void* p = length >= kHugePage ? MapHugePageAligned(length) : MapPages(length);
    if (!p)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    try
    {
        std::lock_guard<std::mutex> lock(g_regionsLock);
        Regions()[p] = length;
    }
    catch (...)
    {
        munmap(p, length);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return p;
}

BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType)
{
    if (dwFreeType != MEM_RELEASE || dwSize != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size_t length;
    {
        std::lock_guard<std::mutex> lock(g_regionsLock);
        auto it = Regions().find(lpAddress);
        if (it == Regions().end())
        {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        length = it->second;
        Regions().erase(it);
    }
    if (munmap(lpAddress, length) != 0)
    {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    return TRUE;
}

HANDLE GetProcessHeap()
{
    return &g_processHeap;
}

LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes)
{
    if (hHeap != GetProcessHeap())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // malloc(0) may give null; a heap block always has an address of its own.
    const size_t n = dwBytes ? dwBytes : 1;
    void* p = (dwFlags & HEAP_ZERO_MEMORY) ? std::calloc(1, n) : std::malloc(n);
    if (!p)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem)
{
    (void)dwFlags;
    if (hHeap != GetProcessHeap())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::free(lpMem);
    return TRUE;
}
