/*
 * Answers questions about version, memory and screen from fixed values, the Linux /proc files and
 * one replaceable screen source. The memory query reads text from /proc through MemInfoValue and
 * turns to the sysinfo call when the total isn't found there. The screen query asks the installed
 * source, or builds a headless layout from an environment variable or a default size. That source
 * is the state shared between threads here, guarded by one mutex.
 */
#include "sysinfo.h"

#include "error.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/resource.h>
#include <sys/sysinfo.h>

namespace
{

// Guards g_screenSource, which one thread may replace while another copies it.
std::mutex g_screenLock;
// Empty until a source is installed; CurrentScreenLayout then uses the headless layout.
win32::ScreenLayoutSource g_screenSource;

// Strict "W x H": digits, 'x' (or 'X'), digits, nothing else.
bool ParseScreenSize(const char* text, LONG& width, LONG& height)
{
    // getenv gives null for an unset variable, so null counts as no valid size.
    if (!text)
        return false;
    long values[2] = {0, 0};
    const char* p = text;
    for (int i = 0; i < 2; ++i)
    {
        if (*p < '0' || *p > '9')
            return false;
        long v = 0;
        while (*p >= '0' && *p <= '9')
        {
            v = v * 10 + (*p++ - '0');
            // Checking after each digit keeps v at 327679 or less, so a long run of digits can't
            // overflow it.
            if (v > 32767)
                return false;
        }
        values[i] = v;
        if (i == 0)
        {
            if (*p != 'x' && *p != 'X')
                return false;
            ++p;
        }
    }
    // Trailing text and zero sizes are refused: "1920x1080" passes, "0x600" and "800x600 " don't.
    // The outputs are written after this check, so a failure leaves them untouched.
    if (*p != '\0' || values[0] < 1 || values[1] < 1)
        return false;
    width = static_cast<LONG>(values[0]);
    height = static_cast<LONG>(values[1]);
    return true;
}

// /proc/meminfo values in bytes by name; false when the line is missing.
bool MemInfoValue(const char* text, const char* key, ULONGLONG& bytes)
{
    const size_t keyLength = std::strlen(key);
    for (const char* line = text; line && *line;
         line = std::strchr(line, '\n') ? std::strchr(line, '\n') + 1 : nullptr)
    {
        // The match must start the line and end at the colon, so "Cached" doesn't pick up the
        // "SwapCached" line.
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':')
        {
            // strtoull skips the padding and stops at the unit: "MemTotal:   2048 kB" gives 2048 *
            // 1024 = 2097152.
            bytes = std::strtoull(line + keyLength + 1, nullptr, 10) * 1024ull; // given in kB
            return true;
        }
    }
    return false;
}

// The process's current size of address space in bytes, from /proc/self/status.
ULONGLONG UsedVirtual()
{
    FILE* f = std::fopen("/proc/self/status", "re");
    if (!f)
        return 0;
    char text[4096];
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    ULONGLONG bytes = 0;
    // The result is ignored on purpose: bytes stays 0 when the line is missing, the same answer as
    // for an unreadable file.
    MemInfoValue(text, "VmSize", bytes);
    return bytes;
}

} // namespace

BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation)
{
    if (!lpVersionInformation)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD size = lpVersionInformation->dwOSVersionInfoSize;
    // The caller's size tells which of the two structures it passed, and so how much memory may be
    // written.
    if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA))
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    lpVersionInformation->dwMajorVersion = 6;
    lpVersionInformation->dwMinorVersion = 1;
    lpVersionInformation->dwBuildNumber = 7601;
    lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(lpVersionInformation->szCSDVersion, 0, sizeof lpVersionInformation->szCSDVersion);
    if (size == sizeof(OSVERSIONINFOEXA))
    {
        // Both structures begin with the same fields in the same order, so the cast reaches the
        // extra tail, which exists only for the larger size.
        auto* ex = reinterpret_cast<OSVERSIONINFOEXA*>(lpVersionInformation);
        ex->wServicePackMajor = 1;
        ex->wServicePackMinor = 0;
        ex->wSuiteMask = 0;
        ex->wProductType = 1; // a workstation
        ex->wReserved = 0;
    }
    return TRUE;
}

// Works out to 0x1DB10106: 7601 is 0x1DB1, then minor 01 and major 06.
DWORD GetVersion()
{
    // Major version in the low byte, minor in the next, the build in the high word (NT: bit 31 clear).
    return 6u | (1u << 8) | (7601u << 16);
}

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX lpBuffer)
{
    if (!lpBuffer || lpBuffer->dwLength != sizeof(MEMORYSTATUSEX))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ULONGLONG totalPhys = 0, availPhys = 0, totalSwap = 0, freeSwap = 0;
    // Becomes true when MemTotal was found; otherwise the sysinfo call below sets all four values
    // anew.
    bool fromProc = false;
    if (FILE* f = std::fopen("/proc/meminfo", "re"))
    {
        char text[8192];
        const size_t n = std::fread(text, 1, sizeof text - 1, f);
        std::fclose(f);
        text[n] = '\0';
        ULONGLONG free = 0, buffers = 0, cached = 0;
        fromProc = MemInfoValue(text, "MemTotal", totalPhys);
        if (!MemInfoValue(text, "MemAvailable", availPhys))
        {
            // Older kernels: free memory plus what the caches would give back.
            MemInfoValue(text, "MemFree", free);
            MemInfoValue(text, "Buffers", buffers);
            MemInfoValue(text, "Cached", cached);
            availPhys = free + buffers + cached;
        }
        MemInfoValue(text, "SwapTotal", totalSwap);
        MemInfoValue(text, "SwapFree", freeSwap);
    }
    if (!fromProc)
    {
        struct sysinfo si
        {
        };
        if (::sysinfo(&si) != 0)
        {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        // The counts come in units of mem_unit bytes, hence the multiplication; widening first
        // keeps it in 64 bits.
        totalPhys = ULONGLONG(si.totalram) * si.mem_unit;
        availPhys = ULONGLONG(si.freeram + si.bufferram) * si.mem_unit;
        totalSwap = ULONGLONG(si.totalswap) * si.mem_unit;
        freeSwap = ULONGLONG(si.freeswap) * si.mem_unit;
    }
    // The values are unsigned, so an available figure above its total would make the subtraction
    // below wrap to a huge number.
    availPhys = std::min(availPhys, totalPhys);
    freeSwap = std::min(freeSwap, totalSwap);

    lpBuffer->ullTotalPhys = totalPhys;
    lpBuffer->ullAvailPhys = availPhys;
    // With 16 GB in total and 4 GB available this gives 12 * 100 / 16 = 75; a total of 0 skips the
    // division.
    lpBuffer->dwMemoryLoad = totalPhys ? static_cast<DWORD>((totalPhys - availPhys) * 100 / totalPhys) : 0;
    lpBuffer->ullTotalPageFile = totalPhys + totalSwap;
    lpBuffer->ullAvailPageFile = availPhys + freeSwap;
    // The address space a 64-bit process may use, unless a limit is set.
    ULONGLONG totalVirtual = 1ull << 47;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < totalVirtual)
        totalVirtual = limit.rlim_cur;
    lpBuffer->ullTotalVirtual = totalVirtual;
    const ULONGLONG used = UsedVirtual();
    // When the used size couldn't be read it is 0, and the whole address space is reported as
    // available.
    lpBuffer->ullAvailVirtual = used < totalVirtual ? totalVirtual - used : 0;
    lpBuffer->ullAvailExtendedVirtual = 0;
    return TRUE;
}

namespace win32
{

ScreenLayout HeadlessScreenLayout()
{
    LONG width = 1920, height = 1080;
    LONG w, h;
    // w and h are set only when parsing succeeds, so they are read nowhere else.
    if (ParseScreenSize(std::getenv("BROVISTA_SCREEN"), w, h))
    {
        width = w;
        height = h;
    }
    const RECT screen{0, 0, width, height};
    return ScreenLayout{screen, screen, screen, 1};
}

ScreenLayout CurrentScreenLayout()
{
    // The source is copied under the lock but called after its release, so it may take its time or
    // call SetScreenLayoutSource itself without a deadlock.
    ScreenLayoutSource source;
    {
        std::lock_guard<std::mutex> guard(g_screenLock);
        source = g_screenSource;
    }
    return source ? source() : HeadlessScreenLayout();
}

ScreenLayoutSource SetScreenLayoutSource(ScreenLayoutSource source)
{
    std::lock_guard<std::mutex> guard(g_screenLock);
    // After the swap the parameter holds the former source, which the caller can pass back later
    // to restore it.
    std::swap(source, g_screenSource);
    return source;
}

} // namespace win32
