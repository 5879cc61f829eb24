// A slab allocator for small plain nodes: blocks of 2, 4, 8, ... nodes taken from the heap, a
// free list threaded through the first word of each free node, all blocks freed at once.
#pragma once
#include "GEx.h"
#include "GVector.h"

#include <cstdlib>
#include <type_traits>

// Hands out fixed-size nodes from malloc blocks that double in count. Alloc pops the head of the
// free list and calls Grow when the list is empty; Free pushes a node back, so the last one freed
// is the next one given out. Blocks return to the heap only in the destructor, which ends the life
// of all nodes still in use.
template <class T> class GSlabCache
{
    static_assert(sizeof(T) >= sizeof(void*), "a node must hold the free-list link");
    static_assert(std::is_trivially_destructible_v<T>, "nodes are never destroyed one by one");

  public:
    typedef GVector<void*> MemPtrVector;

    GSlabCache() = default;
    GSlabCache(const GSlabCache&) = delete;
    GSlabCache& operator=(const GSlabCache&) = delete;
    ~GSlabCache()
    {
        for (void* block : m_blocks)
            std::free(block);
    }

    T* Alloc()
    {
        if (!m_freeHead)
            Grow();
        Node* node = m_freeHead;
        m_freeHead = node->next;
        --m_freeCount;
        // The memory is handed over without running a constructor, and its first word still holds
        // the old link.
        return reinterpret_cast<T*>(node);
    }

    void Free(T* p)
    {
        if (!p)
            return;
        Node* node = reinterpret_cast<Node*>(p);
        // The link overwrites the start of the node, so its contents are lost once it is freed.
        node->next = m_freeHead;
        m_freeHead = node;
        ++m_freeCount;
    }

    int GetTotal() const { return m_total; }
    int GetFreeCount() const { return m_freeCount; }
    int GetBlockCount() const { return static_cast<int>(m_blocks.size()); }

  private:
    struct Node
    {
        Node* next;
    };

    static constexpr size_t NodeSize()
    {
        // Rounding up to the stricter alignment keeps each following node aligned: size 12 with
        // alignment 8 gives (12 + 7) / 8 * 8 = 16.
        size_t a = alignof(T) > alignof(Node) ? alignof(T) : alignof(Node);
        return (sizeof(T) + a - 1) / a * a;
    }

    void Grow()
    {
        const int count = m_nextBlockSize;
        char* block = static_cast<char*>(std::malloc(NodeSize() * static_cast<size_t>(count)));
        if (!block)
            throw GExNoMemory();
        try
        {
            // The block is recorded before its nodes are linked, so if this throws, the free list
            // and counts are still unchanged.
            m_blocks.push_back(block);
        }
        catch (...)
        {
            std::free(block);
            throw GExNoMemory();
        }
        // Link the nodes in address order; the last one points to the old head.
        for (int i = 0; i < count; ++i)
        {
            Node* node = reinterpret_cast<Node*>(block + NodeSize() * static_cast<size_t>(i));
            node->next = (i + 1 < count)
                             ? reinterpret_cast<Node*>(block + NodeSize() * static_cast<size_t>(i + 1))
                             : m_freeHead;
        }
        m_freeHead = reinterpret_cast<Node*>(block);
        m_total += count;
        m_freeCount += count;
        m_nextBlockSize *= 2;
    }

    int m_total = 0;
    int m_freeCount = 0;
    int m_nextBlockSize = 2;
    Node* m_freeHead = nullptr;
    MemPtrVector m_blocks;
};
