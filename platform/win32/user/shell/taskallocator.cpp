/*
 * Implements the task allocator on top of malloc, with a small header in front of each block. The
 * free functions do the work, and the IMalloc object passes its calls on to them, so blocks from
 * either side can be mixed. Callers see only the address just past the header, and HeaderOf leads
 * back from it.
 */
#include "shell/taskallocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

const IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace
{

// Each block carries its size and a mark so that GetSize and DidAlloc can answer for it.
struct alignas(16) BlockHeader
{
    SIZE_T size;
    std::uint64_t mark;
};
constexpr std::uint64_t kMark = 0x42564d454d54534bull;

BlockHeader* HeaderOf(void* pv)
{
    return static_cast<BlockHeader*>(pv) - 1;
}

class TaskAllocator final : public IMalloc
{
  public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IMalloc)
        {
            *ppv = static_cast<IMalloc*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The allocator lives as long as the program: references are not counted down to a delete.
    ULONG AddRef() override { return 2; }
    // The counts are fixed values that never reach zero, so unbalanced calls do no harm to the
    // static object.
    ULONG Release() override { return 1; }
    void* Alloc(SIZE_T cb) override { return CoTaskMemAlloc(cb); }
    void* Realloc(void* pv, SIZE_T cb) override { return CoTaskMemRealloc(pv, cb); }
    void Free(void* pv) override { CoTaskMemFree(pv); }
    SIZE_T GetSize(void* pv) override
    {
        // Gives the size that was asked for, without the header or the byte added for empty
        // requests. Null or a missing mark gives -1.
        return pv && HeaderOf(pv)->mark == kMark ? HeaderOf(pv)->size : static_cast<SIZE_T>(-1);
    }
    int DidAlloc(void* pv) override { return pv && HeaderOf(pv)->mark == kMark ? 1 : 0; }
    void HeapMinimize() override {}
};

TaskAllocator gAllocator;

} // namespace

LPVOID CoTaskMemAlloc(SIZE_T cb)
{
    // Keeps the sum with the header size from overflowing into a tiny allocation.
    if (cb > SIZE_MAX / 2)
        return nullptr;
    // A request for 0 bytes still gets a block of its own, with a recorded size of 0, so null
    // means failure only.
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + (cb ? cb : 1)));
    if (!header)
        return nullptr;
    header->size = cb;
    header->mark = kMark;
    return header + 1;
}

LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb)
{
    if (!pv)
        return CoTaskMemAlloc(cb);
    if (cb > SIZE_MAX / 2)
        return nullptr;
    BlockHeader* old = HeaderOf(pv);
    old->mark = 0; // a stale pointer to the old block no longer counts as ours
    auto* header = static_cast<BlockHeader*>(std::realloc(old, sizeof(BlockHeader) + (cb ? cb : 1)));
    if (!header)
    {
        // A failed realloc leaves the old block alive and still owned by the caller, so its mark
        // has to come back.
        old->mark = kMark;
        return nullptr;
    }
    // A new size of 0 does not free the block: the caller gets a valid pointer and still has to
    // free it.
    header->size = cb;
    header->mark = kMark;
    return header + 1;
}

void CoTaskMemFree(LPVOID pv)
{
    if (!pv)
        return;
    BlockHeader* header = HeaderOf(pv);
    header->mark = 0;
    std::free(header);
}

HRESULT SHGetMalloc(LPMALLOC* ppMalloc)
{
    if (!ppMalloc)
        return E_INVALIDARG;
    *ppMalloc = &gAllocator;
    return S_OK;
}
