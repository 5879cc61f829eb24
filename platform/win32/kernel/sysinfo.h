// Facts about the system: its version, memory, the screen and the work area (the mouse position
// is in cursor.h). Until a display answers, the screen is a fixed headless one of 1920 x 1080
// (BROVISTA_SCREEN="WxH" sets another size); the display code puts its own answers in place with
// SetScreenLayoutSource.
#pragma once
#include "wintypes.h" // RECT, POINT

#include <functional>

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

struct OSVERSIONINFOA
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;
typedef OSVERSIONINFOA OSVERSIONINFO;

struct OSVERSIONINFOEXA
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};

// Our platform answers as Windows 7 SP1 (6.1, build 7601, NT platform, a workstation), so that the
// program's version checks take their paths for Windows 6 and later. dwOSVersionInfoSize must be
// the size of OSVERSIONINFOA or OSVERSIONINFOEXA (ERROR_INSUFFICIENT_BUFFER otherwise).
BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);
// The same version packed: major in the low byte, minor in the next byte, the build in the high word.
DWORD GetVersion();
inline BOOL GetVersionEx(LPOSVERSIONINFOA lpVersionInformation)
{
    return GetVersionExA(lpVersionInformation);
}

struct MEMORYSTATUSEX
{
    DWORD dwLength;
    DWORD dwMemoryLoad; // percent of the physical memory in use
    ULONGLONG ullTotalPhys;
    ULONGLONG ullAvailPhys;
    ULONGLONG ullTotalPageFile; // the commit limit: physical memory plus swap
    ULONGLONG ullAvailPageFile;
    ULONGLONG ullTotalVirtual; // the process's address space
    ULONGLONG ullAvailVirtual;
    ULONGLONG ullAvailExtendedVirtual;
};
typedef MEMORYSTATUSEX* LPMEMORYSTATUSEX;

// dwLength must be sizeof(MEMORYSTATUSEX) (ERROR_INVALID_PARAMETER otherwise). Values in bytes.
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX lpBuffer);

// GetSystemMetrics and SystemParametersInfo live in sysmetrics.h with the rest of the window
// system's metrics.

namespace win32
{

// The screens as the system reports them.
struct ScreenLayout
{
    RECT primary;       // the primary screen, at (0, 0)
    RECT workArea;      // the primary screen without the task bars
    RECT virtualScreen; // all monitors together
    int monitors;
};

using ScreenLayoutSource = std::function<ScreenLayout()>;

// The headless screen: BROVISTA_SCREEN="WxH" (1 to 32767 each) when set and valid, else
// 1920 x 1080; one monitor whose work area is the whole screen.
ScreenLayout HeadlessScreenLayout();
// The layout in force now.
ScreenLayout CurrentScreenLayout();
// Puts another source of the layout in place (an empty function restores the headless screen);
// returns the one that was in place.
ScreenLayoutSource SetScreenLayoutSource(ScreenLayoutSource source);

} // namespace win32
