// Version information of module files: the version block that scripts/rescomp.py builds from a
// module's version.txt, read from the file on disk as Windows reads it.
#pragma once
#include "wintypes.h"

#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FFI_STRUCVERSION 0x00010000u
#define VFT_UNKNOWN 0x00000000u
#define VFT_APP 0x00000001u
#define VFT_DLL 0x00000002u

struct VS_FIXEDFILEINFO
{
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

// The size of the file's version block; 0 (with the last error) when the file cannot be read or
// has none. Names are resolved as LoadLibraryA resolves them. *lpdwHandle is set to 0.
DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle);
// Copies the version block; fails with ERROR_INSUFFICIENT_BUFFER when dwLen is below its size.
BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
// Looks a value up in a block that GetFileVersionInfoA filled. lpSubBlock "\" (or "/") gives the
// VS_FIXEDFILEINFO; "\VarFileInfo\Translation" the language and code-page pairs (*puLen in bytes);
// "\StringFileInfo\<language><code page>\<name>" a zero-terminated text (*puLen in characters,
// the terminator included). Keys match without regard to ASCII case; "/" separates like "\".
BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);

inline DWORD GetFileVersionInfoSize(LPCSTR lptstrFilename, LPDWORD lpdwHandle)
{
    return GetFileVersionInfoSizeA(lptstrFilename, lpdwHandle);
}
inline BOOL GetFileVersionInfo(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData)
{
    return GetFileVersionInfoA(lptstrFilename, dwHandle, dwLen, lpData);
}
inline BOOL VerQueryValue(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen)
{
    return VerQueryValueA(pBlock, lpSubBlock, lplpBuffer, puLen);
}
