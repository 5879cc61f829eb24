/*
 * Wraps system queries as plain values and adds some arithmetic on rectangles, pixel formats, byte
 * order and resolutions. The folder functions share one path: a helper fills a local buffer, and
 * FolderOrEmpty turns success into a file name and failure into an empty one. The version query
 * only fills a record, which a separate function without system calls maps to a code. Nothing is
 * cached, so each query asks the system again.
 */
#include "GSystem.h"

#include "cursor.h"
#include "folders.h"
#include "sync.h"
#include "sysinfo.h"
#include "sysmetrics.h"

#include <cstring>

namespace
{

// The folders are read into a buffer of MAX_PATH characters like the system's own callers do.
GFileName FolderOrEmpty(bool ok, const char* buffer, bool withSeparator)
{
    // The order matters: after a failed call the buffer may be uninitialised and must not be read.
    if (!ok || !*buffer)
        return GFileName();
    GFileName folder(buffer);
    if (withSeparator)
        folder.AppendSeparator();
    return folder;
}

GFileName SystemFolder(UINT (*get)(LPSTR, UINT))
{
    char buffer[MAX_PATH];
    const UINT n = get(buffer, sizeof buffer);
    // On success the system returns the length without the terminator; when the buffer is too
    // small it returns the size required. Hence only a value from 1 to below the buffer size means
    // the text is there.
    return FolderOrEmpty(n > 0 && n < sizeof buffer, buffer, true);
}

GFileName ShellFolder(int csidl)
{
    char buffer[MAX_PATH];
    buffer[0] = '\0';
    return FolderOrEmpty(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer) == S_OK,
                         buffer, false);
}

} // namespace

unsigned char GetOSVersionCode(DWORD major, DWORD minor, DWORD buildNumber, DWORD platformId)
{
    const bool family9x = platformId == VER_PLATFORM_WIN32_WINDOWS;
    const bool familyNT = platformId == VER_PLATFORM_WIN32_NT;
    // The 9x family keeps its version in the high word of the build number. 0x040A07CE is version
    // 4.10, and its low word 0x07CE is build 1998.
    const DWORD build = buildNumber & 0xFFFFu;
    if (major == 4 && minor == 0 && family9x)
        return 10;
    if (major == 4 && minor == 10 && family9x && build == 1998)
        return 20;
    if (major == 4 && minor == 10 && family9x && build == 2222)
        return 30;
    if (major == 4 && minor == 90 && family9x)
        return 40;
    if (major == 3 && minor == 51)
        return 50;
    if (major == 4 && minor == 0 && familyNT)
        return 60;
    if (major == 5 && minor == 0)
        return 70;
    if (major == 5 && minor == 1)
        return buildNumber == 2600 ? 80 : 90;
    return 0;
}

unsigned char GetOSVersion()
{
    OSVERSIONINFOA info;
    std::memset(&info, 0, sizeof info);
    // The system reads the size to learn which form of the record it gets, so it must be set
    // before the call.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info))
        return 0;
    return GetOSVersionCode(info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber, info.dwPlatformId);
}

GFileName GetWindowsDir()
{
    return SystemFolder(GetWindowsDirectoryA);
}

GFileName GetSystemDir()
{
    return SystemFolder(GetSystemDirectoryA);
}

GFileName GetLocalAppDataDir()
{
    return ShellFolder(CSIDL_LOCAL_APPDATA);
}

GFileName GetCommonAppDataDir()
{
    return ShellFolder(CSIDL_COMMON_APPDATA);
}

GPoint GetCursorPosition()
{
    POINT p{0, 0};
    GetCursorPos(&p);
    return GPoint(p.x, p.y);
}

GPoint GetScreenSize()
{
    return GPoint(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

GPoint GetWorkAreaSize()
{
    RECT r{0, 0, 0, 0};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0))
        return GPoint(0, 0);
    return GPoint(r.right - r.left, r.bottom - r.top);
}

GRect GetVirtualScreenRect()
{
    return GRect::FromPosAndSize(
        GPoint(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)),
        GPoint(GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)));
}

GRect FitRectToVirtualScreen(const GRect& rect)
{
    const GRect v = GetVirtualScreenRect();
    // Wide enough for any coordinates and sizes the rectangles can hold.
    const long long width = static_cast<long long>(rect.right) - rect.left;
    const long long height = static_cast<long long>(rect.bottom) - rect.top;
    // Once the rectangle is known to fit, right - width cannot fall below left, so the clamps
    // below never work against each other.
    if (width > static_cast<long long>(v.right) - v.left || height > static_cast<long long>(v.bottom) - v.top)
        return GRect(0, 0, 0, 0);
    long long left = rect.left;
    if (left < v.left)
        left = v.left;
    else if (left > v.right - width)
        left = v.right - width;
    long long top = rect.top;
    if (top < v.top)
        top = v.top;
    else if (top > v.bottom - height)
        top = v.bottom - height;
    return GRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + width),
                 static_cast<int>(top + height));
}

void SleepMs(unsigned int milliseconds)
{
    Sleep(milliseconds);
}

int GetBitsPerPixel(short pixelFormat)
{
    // In the listed codes from 101 to 316 the last two digits equal the result, as in 204 for 4;
    // 400 does not follow this and gives 32.
    switch (pixelFormat)
    {
    case 15:
        return 15;
    case 16:
    case 216:
    case 316:
        return 16;
    case 24:
        return 24;
    case 32:
    case 400:
        return 32;
    case 48:
        return 48;
    case 64:
        return 64;
    case 101:
    case 201:
    case 301:
        return 1;
    case 102:
    case 202:
    case 302:
        return 2;
    case 103:
        return 3;
    case 104:
    case 204:
    case 304:
        return 4;
    case 105:
        return 5;
    case 106:
        return 6;
    case 107:
        return 7;
    case 108:
    case 208:
    case 308:
        return 8;
    default:
        return 0;
    }
}

std::uint16_t SwapBytes16(std::uint16_t value)
{
    // The shift is done in int, so 0x1234 first becomes 0x123400; the cast drops the upper part
    // and leaves 0x3412.
    return static_cast<std::uint16_t>((value >> 8) | (value << 8));
}

std::uint32_t SwapBytes32(std::uint32_t value)
{
    // Each byte moves to its mirrored place: 0x11223344 becomes 0x44332211.
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

double DpcmToDpi(int dotsPerCentimetre)
{
    // One inch is 2.54 centimetres: 38 dots give 96.52, plus 0.5 makes 97.02, truncated to 97.
    return dotsPerCentimetre * 2.54 + 0.5;
}

double DpmToDpi(int dotsPerMetre)
{
    // 3780 dots per metre give 96.012, plus 0.5 makes 96.512, truncated to 96.
    return dotsPerMetre * 2.54 * 0.01 + 0.5;
}
