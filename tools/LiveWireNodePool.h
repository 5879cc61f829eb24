// The queue nodes of the live-wire search. A pixel's record keeps its node as a 32-bit handle, so
// nodes are numbered rather than pointed to: handle 0 is none, handle i + 1 the i-th node. Nodes
// come from blocks of 2, 4, 8, ... nodes that never move, and go back to a free list; the blocks
// are freed with the pool.
#pragma once
#include "GEx.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>

struct LiveWireNode
{
    uint32_t next;
    uint32_t prev;
    uint16_t x;
    uint16_t y;
    // The path cost from the seed, modulo 256.
    uint8_t cost;
};

class LiveWireNodePool
{
  public:
    LiveWireNodePool() = default;
    LiveWireNodePool(const LiveWireNodePool&) = delete;
    LiveWireNodePool& operator=(const LiveWireNodePool&) = delete;
    ~LiveWireNodePool()
    {
        for (LiveWireNode* block : m_blocks)
            std::free(block);
    }

    // A free node's handle; throws GExNoMemory when no block can be had.
    uint32_t Alloc()
    {
        if (!m_freeHead)
            Grow();
        const uint32_t handle = m_freeHead;
        m_freeHead = At(handle).next;
        --m_freeCount;
        return handle;
    }

    void Free(uint32_t handle)
    {
        if (!handle)
            return;
        At(handle).next = m_freeHead;
        m_freeHead = handle;
        ++m_freeCount;
    }

    LiveWireNode& At(uint32_t handle) const
    {
        // Block k holds the 2^(k+1) nodes from index 2^(k+1) - 2 on.
        const uint64_t shifted = static_cast<uint64_t>(handle) + 1; // index + 2
        const int k = std::bit_width(shifted) - 2;
        return m_blocks[k][shifted - (uint64_t{1} << (k + 1))];
    }

    uint64_t GetTotal() const { return m_total; }
    uint64_t GetFreeCount() const { return m_freeCount; }
    int GetBlockCount() const { return m_blockCount; }

  private:
    // Handles must stay below 2^32: 31 blocks hold 2^32 - 2 nodes.
    static constexpr int kMaxBlocks = 31;

    void Grow()
    {
        if (m_blockCount == kMaxBlocks)
            throw GExNoMemory();
        const uint64_t count = uint64_t{1} << (m_blockCount + 1);
        auto* block = static_cast<LiveWireNode*>(std::malloc(count * sizeof(LiveWireNode)));
        if (!block)
            throw GExNoMemory();
        m_blocks[m_blockCount] = block;
        const uint64_t first = count - 2; // the block's first index
        ++m_blockCount;
        // Link the block's nodes in order in front of the (empty) free list.
        for (uint64_t i = 0; i < count; ++i)
            block[i].next = (i + 1 < count) ? static_cast<uint32_t>(first + i + 2) : m_freeHead;
        m_freeHead = static_cast<uint32_t>(first + 1);
        m_total += count;
        m_freeCount += count;
    }

    std::array<LiveWireNode*, kMaxBlocks> m_blocks{};
    int m_blockCount = 0;
    uint32_t m_freeHead = 0;
    uint64_t m_total = 0;
    uint64_t m_freeCount = 0;
};
