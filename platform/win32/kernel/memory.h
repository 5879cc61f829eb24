// Virtual memory and the process heap by their Windows names: whole reservations of fresh,
// zeroed pages and plain heap blocks.
#pragma once
#include "wintypes.h"

// Code that asks for the C library's <memory.h> may find this header first on the include path;
// that header only offered the <string.h> functions, so this one offers them too.
#include <string.h>

#define MEM_COMMIT 0x00001000u
#define MEM_RESERVE 0x00002000u
#define MEM_RELEASE 0x00008000u
#define PAGE_READWRITE 0x04u
#define HEAP_ZERO_MEMORY 0x00000008u

#ifndef ERROR_INVALID_ADDRESS
#define ERROR_INVALID_ADDRESS 487L
#endif

// Reserves and commits dwSize bytes of fresh read-write pages, which read as zero. Only a new
// reservation (lpAddress null, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE) is offered; anything
// else fails with ERROR_INVALID_PARAMETER. Null (ERROR_NOT_ENOUGH_MEMORY) when no memory is left.
// Reservations of 2 MiB and more start on a 2 MiB boundary and are advised to use huge pages.
LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect);
// Releases a whole reservation: lpAddress must be the base VirtualAlloc returned, dwSize 0 and
// dwFreeType MEM_RELEASE. Any other address fails with ERROR_INVALID_ADDRESS.
BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType);

// The one heap of the process.
HANDLE GetProcessHeap();
// A block of dwBytes (a zero-sized request still gives a block of its own), zeroed with
// HEAP_ZERO_MEMORY; null when no memory is left or hHeap is not the process heap.
LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
// Frees a block of HeapAlloc; freeing null succeeds and does nothing.
BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
