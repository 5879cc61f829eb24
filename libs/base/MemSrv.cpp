#include "MemSrv.h"

#include "MemChunk.h"
#include "windows.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace
{

// The size class of large blocks: the huge-page size, so a reused block fits any request of it.
constexpr uint64_t kSizeClass = uint64_t(2) << 20;

uint64_t ClassLength(uint32_t size)
{
    return (uint64_t(size) + kSizeClass - 1) / kSizeClass * kSizeClass;
}

bool PhysicalMemory(uint64_t& total, uint64_t& available)
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return false;
    total = status.ullTotalPhys;
    available = status.ullAvailPhys;
    return true;
}

MemSrv::CacheLimits DefaultLimits()
{
    uint64_t total = 0, available = 0;
    PhysicalMemory(total, available);
    return MemSrv::CacheLimits{8, std::max<uint64_t>(uint64_t(256) << 20, total / 8), 5000};
}

} // namespace

MemSrv::MemSrv() : m_threshold(0x100000), m_limits(DefaultLimits()) {}

MemSrv::~MemSrv()
{
    DropCache();
}

void* MemSrv::Allocate(uint32_t size, bool zeroFill)
{
    return AllocateCounted(size, zeroFill, true);
}

void* MemSrv::AllocateUncleared(uint32_t size)
{
    return AllocateCounted(size, false, false);
}

void* MemSrv::AllocateCounted(uint32_t size, bool zeroFill, bool clearLarge)
{
    if (size <= m_threshold)
        TrimIdle();
    void* data = size > m_threshold ? AllocateLarge(size, clearLarge) : HeapAllocate(size, zeroFill);
    if (!data)
        return nullptr;
    const uint64_t current = m_current.fetch_add(size) + size;
    uint64_t peak = m_peak.load();
    while (current > peak && !m_peak.compare_exchange_weak(peak, current))
    {
    }
    return data;
}

void MemSrv::Release(void* data, uint32_t size)
{
    if (!data)
        return;
    if (size > m_threshold)
        ReleaseLarge(data, size);
    else
    {
        HeapRelease(data);
        TrimIdle();
    }
    m_current.fetch_sub(size);
}

void* MemSrv::AllocateLarge(uint32_t size, bool clear)
{
    const uint64_t length = ClassLength(size);
    uint64_t dirty = 0;
    if (void* data = TakeCached(length, dirty))
    {
        // Large blocks read as zero. The pages are still there, so clearing them is cheaper than
        // fresh pages, which are cleared by the system and touched for the first time.
        if (clear)
            std::memset(data, 0, static_cast<size_t>(dirty));
        else if (dirty > size)
            // What lies beyond the new user's bytes stays zero, as the next release assumes.
            std::memset(static_cast<char*>(data) + size, 0, static_cast<size_t>(dirty - size));
        return data;
    }
    {
        std::lock_guard<std::mutex> lock(m_cacheLock);
        KeepWithinPeak(length);
    }
    void* data = VirtualAlloc(nullptr, static_cast<SIZE_T>(length), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    // Blocks kept for reuse must not cost a picture its memory.
    if (!data && DropCache())
        data = VirtualAlloc(nullptr, static_cast<SIZE_T>(length), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    return data;
}

void MemSrv::ReleaseLarge(void* data, uint32_t size)
{
    const uint64_t length = ClassLength(size);
    // Asked outside the lock: the check may read system files.
    const bool low = IsMemoryLow();
    std::lock_guard<std::mutex> lock(m_cacheLock);
    FreeIdle(low ? UINT64_MAX : GetTickCount64());
    if (low || m_limits.blocks == 0 || length > m_limits.bytes)
    {
        VirtualFree(data, 0, MEM_RELEASE);
        return;
    }
    // Make room by giving back the oldest blocks.
    while (!m_cache.empty() && (m_cache.size() >= m_limits.blocks || m_cachedBytes + length > m_limits.bytes))
        FreeOldest();
    try
    {
        m_cache.push_back(CachedBlock{data, length, size, GetTickCount64()});
        m_cachedBytes += length;
        m_cachedHint.store(m_cache.size());
    }
    catch (...)
    {
        // No room to note the block: it goes back to the system.
        VirtualFree(data, 0, MEM_RELEASE);
    }
}

void* MemSrv::TakeCached(uint64_t length, uint64_t& dirty)
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    FreeIdle(GetTickCount64());
    // The most recently released block of the class: its pages are the likeliest in the caches.
    for (auto it = m_cache.rbegin(); it != m_cache.rend(); ++it)
    {
        if (it->length != length)
            continue;
        void* data = it->data;
        dirty = it->dirty;
        m_cachedBytes -= it->length;
        m_cache.erase(std::next(it).base());
        m_cachedHint.store(m_cache.size());
        return data;
    }
    return nullptr;
}

void MemSrv::KeepWithinPeak(uint64_t length)
{
    const uint64_t budget = std::max(m_peak.load(), kCacheFloor);
    while (!m_cache.empty() && m_current.load() + m_cachedBytes + length > budget)
        FreeOldest();
}

void MemSrv::TrimIdle()
{
    // Small blocks are many: they only take the lock when something is cached.
    if (m_cachedHint.load(std::memory_order_relaxed) == 0)
        return;
    std::lock_guard<std::mutex> lock(m_cacheLock);
    FreeIdle(GetTickCount64());
}

void MemSrv::FreeIdle(uint64_t now)
{
    // Released in order, so the idle ones are at the front.
    while (!m_cache.empty() && (now == UINT64_MAX || now - m_cache.front().releasedMs >= m_limits.idleMs))
        FreeOldest();
}

void MemSrv::FreeOldest()
{
    VirtualFree(m_cache.front().data, 0, MEM_RELEASE);
    m_cachedBytes -= m_cache.front().length;
    m_cache.erase(m_cache.begin());
    m_cachedHint.store(m_cache.size());
}

bool MemSrv::IsMemoryLow() const
{
    std::function<bool()> check;
    {
        std::lock_guard<std::mutex> lock(m_cacheLock);
        check = m_memoryLow;
    }
    if (check)
        return check();
    uint64_t total = 0, available = 0;
    return PhysicalMemory(total, available) && available < total / 16;
}

MemSrv::CacheLimits MemSrv::GetCacheLimits() const
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    return m_limits;
}

void MemSrv::SetCacheLimits(const CacheLimits& limits)
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    m_limits = limits;
    // Blocks over the new bounds go back, oldest first.
    while (!m_cache.empty() && (m_cache.size() > limits.blocks || m_cachedBytes > limits.bytes))
        FreeOldest();
}

void MemSrv::SetMemoryLowCheck(std::function<bool()> check)
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    m_memoryLow = std::move(check);
}

uint32_t MemSrv::GetCachedBlocks() const
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    return static_cast<uint32_t>(m_cache.size());
}

uint64_t MemSrv::GetCachedBytes() const
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    return m_cachedBytes;
}

bool MemSrv::DropCache()
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    if (m_cache.empty())
        return false;
    FreeIdle(UINT64_MAX);
    return true;
}

MemChunk* MemSrv::NewChunk(uint32_t size, bool zeroFill)
{
    // A chunk keeps its size as an int.
    if (size > static_cast<uint32_t>(INT_MAX))
        return nullptr;
    void* data = Allocate(size, zeroFill);
    if (!data)
        return nullptr;
    MemChunk* chunk = new (std::nothrow) MemChunk(static_cast<int>(size), data, this);
    if (!chunk)
        Release(data, size);
    return chunk;
}

void MemSrv::ReleaseChunk(MemChunk* chunk)
{
    if (chunk)
        Release(chunk->GetData(), static_cast<uint32_t>(chunk->GetSize()));
}

void* MemSrv::HeapAllocate(uint32_t size, bool zeroFill)
{
    return HeapAlloc(GetProcessHeap(), zeroFill ? HEAP_ZERO_MEMORY : 0, size);
}

void MemSrv::HeapRelease(void* data)
{
    HeapFree(GetProcessHeap(), 0, data);
}
