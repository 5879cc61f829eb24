// The memory service for pixel blocks. Blocks above one mebibyte are whole reservations of fresh
// pages from the virtual-memory system (and go back to it on release); smaller ones come from the
// process heap. The service counts the bytes handed out and their peak.
#pragma once
#include <atomic>
#include <cstdint>

class MemChunk;

class MemSrv
{
public:
    MemSrv();
    // Releases nothing: chunks still handed out stay valid, so the service must outlive them.
    virtual ~MemSrv();
    MemSrv(const MemSrv&) = delete;
    MemSrv& operator=(const MemSrv&) = delete;

    // Null when the system has no memory; the counts then stay. Large blocks always read as zero,
    // small ones only with zeroFill.
    void* Allocate(uint32_t size, bool zeroFill);
    // The size must be the one the block was allocated with; releasing null does nothing.
    void Release(void* data, uint32_t size);
    // A chunk owned by the caller, or null. Sizes above the int range of a chunk are refused.
    MemChunk* NewChunk(uint32_t size, bool zeroFill);
    void ReleaseChunk(MemChunk* chunk);

    // The process-heap path alone.
    void* HeapAllocate(uint32_t size, bool zeroFill);
    void HeapRelease(void* data);

    // 64-bit, so that more than 4 GiB in use is counted right.
    uint64_t GetCurrentBytes() const { return m_current.load(); }
    uint64_t GetPeakBytes() const { return m_peak.load(); }
    uint32_t GetLargeBlockThreshold() const { return m_threshold; }

private:
    // Updated atomically, as pixel maps may be made and freed on the preview thread.
    std::atomic<uint64_t> m_current{0};
    std::atomic<uint64_t> m_peak{0};
    const uint32_t m_threshold;
};
