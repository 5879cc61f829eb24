// Modules: the program and the shared libraries in its process. A module handle is the module's
// load address, as on Windows. Our libraries are loaded by absolute path from the program's
// folder, never through the library search path.
#pragma once
#include "wintypes.h"

#include <string>

// A generic function pointer, cast to the real type by the caller. void (*)() is the one function
// type the compiler lets callers cast to any other without a warning.
typedef void(WINAPI* FARPROC)();

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040

// NULL gives the program. A name is resolved as LoadLibraryA resolves it and matched against the
// loaded modules; the reference count is not changed.
HMODULE GetModuleHandleA(LPCSTR lpModuleName);
// The module's path (NULL: the program's). A path that does not fit is cut to nSize - 1
// characters and zero-terminated; the result is then nSize with ERROR_INSUFFICIENT_BUFFER.
// Otherwise the count of characters copied.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
// Names are resolved by win32::ResolveModulePath. Each successful call takes one reference that
// FreeLibrary gives back.
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
// As LoadLibraryA. With LOAD_LIBRARY_AS_DATAFILE (or its _EXCLUSIVE and AS_IMAGE_RESOURCE forms) the
// file is not run: only its resources are read from disk, for FindResource and EnumResourceNames.
// Such a load fails when the file carries no resources.
HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
// Only the module's own exports are found (not those of the libraries it uses); ordinals
// (MAKEINTRESOURCE) only in the platform's own modules, which number some of theirs.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);

inline HMODULE GetModuleHandle(LPCSTR lpModuleName)
{
    return GetModuleHandleA(lpModuleName);
}
inline DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    return GetModuleFileNameA(hModule, lpFilename, nSize);
}
inline HMODULE LoadLibrary(LPCSTR lpLibFileName)
{
    return LoadLibraryA(lpLibFileName);
}
inline HMODULE LoadLibraryEx(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags)
{
    return LoadLibraryExA(lpLibFileName, hFile, dwFlags);
}

namespace win32
{

// The program file's path and its folder (without a trailing "/").
const std::string& ProgramPath();
const std::string& ProgramDir();

// Where a module name points: an absolute path stays as it is; every other name is taken in the
// program's folder: a bare "X.dll" (or "X" without extension) is "<program folder>/libX.so", a
// name ending in "." has no extension, any other name ("libX.so", "plug.8bf", "sub/libY.so") is
// used as it stands below the program's folder.
std::string ResolveModulePath(const char* name);

// The module that holds the address, or null when no module does.
HMODULE ModuleHandleOfAddress(const void* address);

} // namespace win32
