// The task allocator: the memory that the shell hands out (item id lists, wide names) and that
// callers give back with CoTaskMemFree or through the IMalloc of SHGetMalloc.
#pragma once
#include "ole.h"
#include "wintypes.h"

extern const IID IID_IMalloc;

struct IMalloc : IUnknown
{
    virtual void* Alloc(SIZE_T cb) = 0;
    virtual void* Realloc(void* pv, SIZE_T cb) = 0;
    virtual void Free(void* pv) = 0;
    virtual SIZE_T GetSize(void* pv) = 0;
    virtual int DidAlloc(void* pv) = 0;
    virtual void HeapMinimize() = 0;
};
typedef IMalloc* LPMALLOC;

// Null when the memory cannot be had; freeing null does nothing.
LPVOID CoTaskMemAlloc(SIZE_T cb);
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void CoTaskMemFree(LPVOID pv);

// The one allocator object; each call adds a reference the caller releases.
HRESULT SHGetMalloc(LPMALLOC* ppMalloc);
