// File mappings backed by the paging file: blocks of memory that views map into the process, named
// ones shared by all of the user's processes of the session that use the name (see namedobject.h).
// Mapping real files is not offered.
#pragma once
#include "handle.h"
#include "memory.h"
#include "wintypes.h"

#ifndef PAGE_READONLY
#define PAGE_READONLY 0x02u
#endif
#define SEC_COMMIT 0x08000000u

#define FILE_MAP_COPY 0x0001u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

#ifndef ERROR_INVALID_ADDRESS
#define ERROR_INVALID_ADDRESS 487L
#endif
#ifndef ERROR_MAPPED_ALIGNMENT
#define ERROR_MAPPED_ALIGNMENT 1132L
#endif

// hFile must be INVALID_HANDLE_VALUE (anything else fails with ERROR_INVALID_HANDLE) and the size
// above 0. flProtect is PAGE_READWRITE or PAGE_READONLY, optionally with SEC_COMMIT. A fresh block
// reads as zero. When a named block exists it is opened instead, at the size its creator gave,
// and the last error is ERROR_ALREADY_EXISTS; a fresh one leaves ERROR_SUCCESS.
HANDLE CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes, DWORD flProtect,
                          DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCSTR lpName);
// ERROR_FILE_NOT_FOUND when no live process holds a block of that name.
HANDLE OpenFileMappingA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
// Maps dwNumberOfBytesToMap bytes (0: up to the end) from the offset, which must be a multiple of
// 65536 (ERROR_MAPPED_ALIGNMENT). FILE_MAP_WRITE or FILE_MAP_ALL_ACCESS give a writable view,
// FILE_MAP_READ a read-only one; FILE_MAP_COPY is not offered. The block lives on while a view of
// it is mapped, even when all its handles are closed.
LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
// lpBaseAddress must be an address that MapViewOfFile returned (ERROR_INVALID_ADDRESS otherwise).
BOOL UnmapViewOfFile(LPCVOID lpBaseAddress);
// Views share their memory with every other view of the block at once; nothing to write back.
BOOL FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush);

inline HANDLE CreateFileMapping(HANDLE hFile, LPSECURITY_ATTRIBUTES a, DWORD protect, DWORD sizeHigh,
                                DWORD sizeLow, LPCSTR name)
{
    return CreateFileMappingA(hFile, a, protect, sizeHigh, sizeLow, name);
}
inline HANDLE OpenFileMapping(DWORD access, BOOL inherit, LPCSTR name)
{
    return OpenFileMappingA(access, inherit, name);
}
