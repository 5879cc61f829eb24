// Global memory blocks (HGLOBAL), as the clipboard and drag and drop hand data around. A fixed
// block's handle is the address of its bytes; a movable block's handle is a token that
// GlobalLock turns into the address. Every call checks the handle against the live blocks, so a
// stale or foreign handle fails instead of touching memory.
#pragma once
#include "wintypes.h"

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_NOCOMPACT 0x0010u
#define GMEM_NODISCARD 0x0020u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_MODIFY 0x0080u
#define GMEM_DISCARDABLE 0x0100u
#define GMEM_SHARE 0x2000u
#define GMEM_DDESHARE 0x2000u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GMEM_LOCKCOUNT 0x00FFu
#define GMEM_INVALID_HANDLE 0x8000u

#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif

// A block of dwBytes (GMEM_ZEROINIT: zeroed); null with ERROR_NOT_ENOUGH_MEMORY when no memory
// is left, ERROR_INVALID_PARAMETER for unknown flags.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// Resizes a block, keeping its bytes (the new part zeroed with GMEM_ZEROINIT). A locked movable
// block or a fixed block may move; the handle of a fixed block then changes. Null on failure.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
// The address of the block's bytes; a movable block's lock count goes up. Null for an unknown
// handle (ERROR_INVALID_HANDLE).
LPVOID GlobalLock(HGLOBAL hMem);
// Lowers a movable block's lock count: nonzero while it stays locked; 0 with ERROR_SUCCESS when
// it reaches 0, with ERROR_NOT_LOCKED when it was not locked. Fixed blocks: always TRUE.
BOOL GlobalUnlock(HGLOBAL hMem);
// The block's size in bytes; 0 for an unknown handle.
SIZE_T GlobalSize(HGLOBAL hMem);
// Frees the block: null on success, the handle itself when it is not a live block.
HGLOBAL GlobalFree(HGLOBAL hMem);
// The handle of the block whose bytes begin at pMem; null when none does.
HGLOBAL GlobalHandle(LPCVOID pMem);
// The lock count in the low byte; GMEM_INVALID_HANDLE for an unknown handle.
UINT GlobalFlags(HGLOBAL hMem);

namespace win32::globalmem
{
// True when the handle names a live block (tests, and callers that must not trust a handle).
bool IsLive(HGLOBAL hMem);
// Number of live blocks (leak tests).
size_t LiveCount();
} // namespace win32::globalmem
