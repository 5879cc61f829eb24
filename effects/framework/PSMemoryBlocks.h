// The memory blocks a filter plug-in allocated through the host's buffer and handle procedures
// during one run. What the plug-in did not free is released with the list, so a plug-in that
// leaks costs nothing past its run.
#pragma once
#include "windows.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class PSMemoryBlocks
{
  public:
    PSMemoryBlocks() = default;
    PSMemoryBlocks(const PSMemoryBlocks&) = delete;
    PSMemoryBlocks& operator=(const PSMemoryBlocks&) = delete;
    ~PSMemoryBlocks() { FreeAll(); }

    // A movable block of the size, kept in the list; null when it cannot be had.
    HGLOBAL Allocate(int32_t size);
    // Only blocks of the list are released; false for any other handle.
    bool Free(HGLOBAL block);
    // Gives the block the new size, keeping its bytes. False, block unchanged, when the memory
    // cannot be had or the block is not one of the list.
    bool Resize(HGLOBAL block, int32_t size);
    bool Contains(HGLOBAL block) const;
    size_t Count() const { return m_blocks.size(); }
    void FreeAll();

  private:
    std::vector<HGLOBAL> m_blocks;
};
