/*
 * Pairs each global memory call with a change to one list, so that a handle is resized or freed
 * only while the list holds it.
 */
#include "PSMemoryBlocks.h"

#include "globalmem.h"

#include <algorithm>

HGLOBAL PSMemoryBlocks::Allocate(int32_t size)
{
    if (size < 0)
        return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size));
    if (!block)
        return nullptr;
    // The list may fail to grow; the block is then freed at once, since nothing else would release
    // it.
    try
    {
        m_blocks.push_back(block);
    }
    catch (...)
    {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

bool PSMemoryBlocks::Free(HGLOBAL block)
{
    auto found = std::find(m_blocks.begin(), m_blocks.end(), block);
    if (!block || found == m_blocks.end())
        return false;
    m_blocks.erase(found);
    GlobalFree(block);
    return true;
}

bool PSMemoryBlocks::Resize(HGLOBAL block, int32_t size)
{
    auto found = std::find(m_blocks.begin(), m_blocks.end(), block);
    if (!block || size < 0 || found == m_blocks.end())
        return false;
    // On failure GlobalReAlloc leaves the old block valid, so the entry is replaced only after
    // success.
    HGLOBAL resized = GlobalReAlloc(block, static_cast<SIZE_T>(size), GMEM_MOVEABLE);
    if (!resized)
        return false;
    *found = resized;
    return true;
}

bool PSMemoryBlocks::Contains(HGLOBAL block) const
{
    return block && std::find(m_blocks.begin(), m_blocks.end(), block) != m_blocks.end();
}

void PSMemoryBlocks::FreeAll()
{
    for (HGLOBAL block : m_blocks)
        GlobalFree(block);
    // Emptied so that a second call, such as the destructor's, frees nothing twice.
    m_blocks.clear();
}
