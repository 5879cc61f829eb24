/*
 * Keeps a process-wide table of heap blocks behind HGLOBAL handles, so that a handle or a byte
 * address can be checked before use. GlobalAlloc enters a block in two maps, one by handle and one
 * by address, and GlobalReAlloc and GlobalFree keep both in step under one mutex. The calls that
 * take a handle look it up under that mutex and report an unknown one instead of following it. The
 * lock count is kept for movable blocks and does not stop a block from being resized or freed.
 */
#include "globalmem.h"

#include "error.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace
{

struct Block
{
    void* bytes = nullptr;
    SIZE_T size = 0;
    bool movable = false;
    UINT locks = 0;
};

// Movable handles are odd multiples of 4 (4 mod 8); the heap never returns such addresses, so
// the two kinds of handle cannot be confused.
struct Table
{
    std::mutex lock;
    std::unordered_map<uintptr_t, Block> blocks;        // by handle value
    std::unordered_map<uintptr_t, uintptr_t> byAddress; // bytes -> handle
    uintptr_t nextToken = 1;
};

Table& T()
{
    static Table* table = new Table; // outlives static destructors that may still free blocks
    return *table;
}

// GMEM_DDESHARE has the same value as GMEM_SHARE, and GMEM_FIXED is 0, so both pass without being
// listed.
constexpr UINT kKnownFlags = GMEM_MOVEABLE | GMEM_NOCOMPACT | GMEM_NODISCARD | GMEM_ZEROINIT | GMEM_MODIFY |
                             GMEM_DISCARDABLE | GMEM_SHARE;

void* AllocBytes(SIZE_T size, bool zero)
{
    // A zero-sized block still gets an address of its own.
    const SIZE_T n = size ? size : 1;
    return zero ? std::calloc(1, n) : std::malloc(n);
}

// The caller holds t.lock and keeps it while using the result: the pointer dies as soon as the
// entry is erased.
Block* FindLocked(Table& t, HGLOBAL h)
{
    auto it = t.blocks.find(reinterpret_cast<uintptr_t>(h));
    return it == t.blocks.end() ? nullptr : &it->second;
}

} // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    if (uFlags & ~kKnownFlags)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* bytes = AllocBytes(dwBytes, (uFlags & GMEM_ZEROINIT) != 0);
    if (!bytes)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Table& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    const bool movable = (uFlags & GMEM_MOVEABLE) != 0;
    // The first movable handles are 1 * 8 + 4 = 12, then 20, then 28; a fixed block is its own
    // handle.
    const uintptr_t handle = movable ? (t.nextToken++ * 8 + 4) : reinterpret_cast<uintptr_t>(bytes);
    try
    {
        t.blocks[handle] = Block{bytes, dwBytes, movable, 0};
        t.byAddress[reinterpret_cast<uintptr_t>(bytes)] = handle;
    }
    catch (const std::bad_alloc&)
    {
        // Either insertion may have thrown, so the first entry is taken back before the bytes it
        // names are freed.
        t.blocks.erase(handle);
        std::free(bytes);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return reinterpret_cast<HGLOBAL>(handle);
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags)
{
    Table& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    Block* b = FindLocked(t, hMem);
    if (!b)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (uFlags & GMEM_MODIFY)
        return hMem; // attribute changes mean nothing here
    // On failure realloc leaves the old bytes in place, and the table has not been changed yet, so
    // the old handle stays valid.
    void* bytes = std::realloc(b->bytes, dwBytes ? dwBytes : 1);
    if (!bytes)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Needs the old size, so it runs before the entry is updated: growing 16 bytes to 24 clears
    // bytes 16 to 23.
    if ((uFlags & GMEM_ZEROINIT) && dwBytes > b->size)
        std::memset(static_cast<char*>(bytes) + b->size, 0, dwBytes - b->size);
    // A copy, because erasing a fixed block's entry below would leave b dangling.
    Block moved = *b;
    t.byAddress.erase(reinterpret_cast<uintptr_t>(b->bytes));
    moved.bytes = bytes;
    moved.size = dwBytes;
    uintptr_t handle = reinterpret_cast<uintptr_t>(hMem);
    if (!moved.movable)
    {
        t.blocks.erase(handle);
        handle = reinterpret_cast<uintptr_t>(bytes);
    }
    t.blocks[handle] = moved;
    t.byAddress[reinterpret_cast<uintptr_t>(bytes)] = handle;
    return reinterpret_cast<HGLOBAL>(handle);
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    Table& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    Block* b = FindLocked(t, hMem);
    if (!b)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The count stops at 255, so that GlobalFlags can return it within the low byte.
    if (b->movable && b->locks < GMEM_LOCKCOUNT)
        ++b->locks;
    return b->bytes;
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    Table& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    Block* b = FindLocked(t, hMem);
    if (!b)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!b->movable)
        return TRUE;
    if (b->locks == 0)
    {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // FALSE here means the last lock is gone, not a failure; callers tell the two apart by the
    // last error.
    if (--b->locks == 0)
    {
        SetLastError(ERROR_SUCCESS);
        return FALSE;
    }
    return TRUE;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    Table& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    Block* b = FindLocked(t, hMem);
    if (!b)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return b->size;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    if (!hMem)
        return nullptr;
    Table& t = T();
    void* bytes = nullptr;
    {
        // Both entries go before the bytes are freed. The other way round, another thread could be
        // given the same address and enter it, and this call would then erase that thread's entry.
        std::lock_guard<std::mutex> guard(t.lock);
        Block* b = FindLocked(t, hMem);
        if (!b)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return hMem;
        }
        bytes = b->bytes;
        t.byAddress.erase(reinterpret_cast<uintptr_t>(bytes));
        t.blocks.erase(reinterpret_cast<uintptr_t>(hMem));
    }
    std::free(bytes);
    return nullptr;
}

// Only the exact start address is found; a pointer into the middle of a block fails.
HGLOBAL GlobalHandle(LPCVOID pMem)
{
    Table& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byAddress.find(reinterpret_cast<uintptr_t>(pMem));
    if (it == t.byAddress.end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return reinterpret_cast<HGLOBAL>(it->second);
}

UINT GlobalFlags(HGLOBAL hMem)
{
    Table& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    Block* b = FindLocked(t, hMem);
    return b ? b->locks : GMEM_INVALID_HANDLE;
}

namespace win32::globalmem
{

bool IsLive(HGLOBAL hMem)
{
    Table& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    return FindLocked(t, hMem) != nullptr;
}

size_t LiveCount()
{
    Table& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.blocks.size();
}

} // namespace win32::globalmem
