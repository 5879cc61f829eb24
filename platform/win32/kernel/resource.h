// Module resources: every module (the program, each of our shared libraries) carries its
// resource folder compiled by scripts/rescomp.py and registers it when it is loaded. The functions
// below find, load and enumerate those resources as the Windows ones do.
#pragma once
#include "wintypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#define RT_CURSOR MAKEINTRESOURCEA(1)
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_MENU MAKEINTRESOURCEA(4)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_DLGINIT MAKEINTRESOURCEA(240)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_FONTDIR MAKEINTRESOURCEA(7)
#define RT_FONT MAKEINTRESOURCEA(8)
#define RT_ACCELERATOR MAKEINTRESOURCEA(9)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEA(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEA(12)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)
#define RT_VERSION MAKEINTRESOURCEA(16)
#define RT_HTML MAKEINTRESOURCEA(23)
#define RT_MANIFEST MAKEINTRESOURCEA(24)

#ifndef ERROR_RESOURCE_ENUM_USER_STOP
#define ERROR_RESOURCE_ENUM_USER_STOP 15106L
#endif

typedef BOOL(CALLBACK* ENUMRESNAMEPROCA)(HMODULE hModule, LPCSTR lpType, LPSTR lpName, LONG_PTR lParam);

// A null module means the program. Names and types are strings (matched without regard to ASCII
// case; "#123" is the id 123) or MAKEINTRESOURCE ids.
HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
// The resource's bytes; they stay valid while the module is loaded and are read-only.
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
// Nothing to free: resources live in their module. Returns FALSE as Windows does.
BOOL FreeResource(HGLOBAL hResData);
// Calls the procedure for every resource of the type: named ones first (by upper-case name, the
// name as stored), then ids ascending. The name handed to the procedure is a copy it may keep only
// for the call. A procedure that returns FALSE stops the walk: the result is then FALSE with
// ERROR_RESOURCE_ENUM_USER_STOP.
BOOL EnumResourceNamesA(HMODULE hModule, LPCSTR lpType, ENUMRESNAMEPROCA lpEnumFunc, LONG_PTR lParam);
// Copies the string into the buffer, cut to cchBufferMax - 1 characters and zero-terminated, and
// returns the count of characters copied; 0 when the string does not exist (the buffer then holds
// the empty text). The read-only pointer form of Windows (cchBufferMax 0) is not offered: a buffer
// size below 1 or a null buffer copies nothing and returns 0.
int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

inline HRSRC FindResource(HMODULE hModule, LPCSTR lpName, LPCSTR lpType)
{
    return FindResourceA(hModule, lpName, lpType);
}
inline BOOL EnumResourceNames(HMODULE hModule, LPCSTR lpType, ENUMRESNAMEPROCA lpEnumFunc, LONG_PTR lParam)
{
    return EnumResourceNamesA(hModule, lpType, lpEnumFunc, lParam);
}
inline int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax)
{
    return LoadStringA(hInstance, uID, lpBuffer, cchBufferMax);
}

namespace win32
{

// Called by the code that scripts/rescomp.py generates: enters or removes the resource block of the
// module that holds it (the module is found from the block's address).
void RegisterModuleResources(const void* block, std::size_t size);
void UnregisterModuleResources(const void* block);

// Enters a resource block under a handle of the caller's choosing (modules loaded as data files).
// The block must stay valid until it is removed. False when the block is malformed.
bool RegisterResourceBlock(HMODULE handle, const void* block, std::size_t size);
void UnregisterResourceBlock(HMODULE handle);

// Reads the resource block of a module file from disk without loading it. False (with the last
// error set) when the file cannot be read or carries no resources.
bool ReadResourceBlockFromFile(const std::string& path, std::vector<std::uint8_t>& block);

// The bytes of one resource of a resource block held in memory, or false when it is not there.
bool FindResourceInBlock(const void* block, std::size_t size, LPCSTR name, LPCSTR type, const void** data,
                         std::size_t* dataSize);

} // namespace win32
