#include "MemSrv.h"

#include "MemChunk.h"
#include "windows.h"

#include <climits>
#include <new>

MemSrv::MemSrv() : m_threshold(0x100000) {}

MemSrv::~MemSrv() = default;

void* MemSrv::Allocate(uint32_t size, bool zeroFill)
{
    void* data = size > m_threshold ? VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)
                                    : HeapAllocate(size, zeroFill);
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
        VirtualFree(data, 0, MEM_RELEASE);
    else
        HeapRelease(data);
    m_current.fetch_sub(size);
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

void MemSrv::HeapRelease(void* data) { HeapFree(GetProcessHeap(), 0, data); }
