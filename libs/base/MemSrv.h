// The memory service for pixel blocks. Blocks above one mebibyte are reservations of fresh pages
// from the virtual-memory system; smaller ones come from the process heap. The service counts the
// bytes handed out and their peak.
//
// Released large blocks are kept in a small cache and handed out again for a request of the same
// size class (sizes rounded up to 2 MiB), so that a decode, an undo backup or an effect does not
// pay for the first touch of fresh pages each time. The cache is bounded in blocks and bytes,
// gives back blocks unused for a few seconds (checked on each Allocate and Release), and is
// dropped when the system is short of memory or a fresh reservation fails. It never makes the
// process hold more than the most it had in use (or kCacheFloor, below which it does not count):
// a request that needs fresh pages first gives back cached blocks, oldest first, while the blocks
// in use, the cached ones and the new one together would exceed that peak (a picture operation's
// steps then reuse what the step before let go instead of keeping it beside their new maps).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class MemChunk;

class MemSrv
{
  public:
    struct CacheLimits
    {
        uint32_t blocks;
        uint64_t bytes;
        // A cached block unused for longer goes back to the system.
        uint64_t idleMs;
    };

    // Blocks in use and cached up to this many bytes never make the cache give any back.
    static constexpr uint64_t kCacheFloor = uint64_t(64) << 20;

    MemSrv();
    // Releases nothing that is handed out: chunks still alive stay valid, so the service must
    // outlive them. Cached blocks go back to the system.
    virtual ~MemSrv();
    MemSrv(const MemSrv&) = delete;
    MemSrv& operator=(const MemSrv&) = delete;

    // Null when the system has no memory; the counts then stay. Large blocks always read as zero,
    // small ones only with zeroFill.
    void* Allocate(uint32_t size, bool zeroFill);
    // As Allocate, for a block whose bytes the caller writes before it reads any: a large block
    // taken from the cache is handed out as its last user left it, not cleared.
    void* AllocateUncleared(uint32_t size);
    // The size must be the one the block was allocated with; releasing null does nothing.
    void Release(void* data, uint32_t size);
    // A chunk owned by the caller, or null. Sizes above the int range of a chunk are refused.
    MemChunk* NewChunk(uint32_t size, bool zeroFill);
    void ReleaseChunk(MemChunk* chunk);

    // The process-heap path alone.
    void* HeapAllocate(uint32_t size, bool zeroFill);
    void HeapRelease(void* data);

    // 64-bit, so that more than 4 GiB in use is counted right. Cached blocks are not in use.
    uint64_t GetCurrentBytes() const { return m_current.load(); }
    uint64_t GetPeakBytes() const { return m_peak.load(); }
    uint32_t GetLargeBlockThreshold() const { return m_threshold; }

    // Up to 8 blocks and the larger of 256 MiB and an eighth of the physical memory (room for a
    // few full layers of a large photo), each kept 5 seconds. Blocks 0 turns the cache off.
    CacheLimits GetCacheLimits() const;
    void SetCacheLimits(const CacheLimits& limits);
    // Tells whether the system is short of memory; by default, when less than a sixteenth of the
    // physical memory is available. An empty function restores the default.
    void SetMemoryLowCheck(std::function<bool()> check);
    uint32_t GetCachedBlocks() const;
    uint64_t GetCachedBytes() const;
    // Gives every cached block back to the system; false when there was none.
    bool DropCache();

  private:
    struct CachedBlock
    {
        void* data;
        uint64_t length; // the reservation: the size class
        uint64_t dirty;  // bytes from the start that may have been written
        uint64_t releasedMs;
    };

    void* AllocateCounted(uint32_t size, bool zeroFill, bool clearLarge);
    void* AllocateLarge(uint32_t size, bool clear);
    // Gives back cached blocks, oldest first, while they and the blocks in use would hold more
    // than the peak in use once `length` more bytes are reserved. The lock is held.
    void KeepWithinPeak(uint64_t length);
    void ReleaseLarge(void* data, uint32_t size);
    // Takes a block of the class out of the cache; null when there is none. The blocks idle for
    // too long go back to the system first.
    void* TakeCached(uint64_t length, uint64_t& dirty);
    // Gives back the blocks idle for too long; called on the small-block paths too.
    void TrimIdle();
    // The lock is held by the callers of these two. FreeIdle(UINT64_MAX) frees every block.
    void FreeIdle(uint64_t now);
    void FreeOldest();
    bool IsMemoryLow() const;

    // Updated atomically, as pixel maps may be made and freed on the preview thread.
    std::atomic<uint64_t> m_current{0};
    std::atomic<uint64_t> m_peak{0};
    const uint32_t m_threshold;

    mutable std::mutex m_cacheLock;
    std::vector<CachedBlock> m_cache; // oldest first
    uint64_t m_cachedBytes = 0;
    // The number of cached blocks, readable without the lock.
    std::atomic<size_t> m_cachedHint{0};
    CacheLimits m_limits;
    std::function<bool()> m_memoryLow;
};
