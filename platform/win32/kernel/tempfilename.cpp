/*
 * Builds temporary file names from a folder, up to three prefix characters and a hexadecimal
 * number. With a number from the caller it just writes the name; with 0 it searches for a free
 * number and creates the empty file to reserve it. Both ways copy the name out through the same
 * length check.
 */
#include "clock.h"
#include "error.h"
#include "file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
// Folder "/tmp/", prefix "abc" and number 26 give "/tmp/abc1A.tmp"; the folder must already end in
// a slash.
std::string TempName(const std::string& folder, const std::string& prefix, UINT number)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", number);
    return folder + prefix + hex + ".tmp";
}
} // namespace

UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName)
{
    if (!lpPathName || !lpTempFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string folder = lpPathName;
    if (folder.empty())
        folder = "./";
    else if (folder.back() != '/')
        folder += '/';
    const std::string prefix = lpPrefixString ? std::string(lpPrefixString).substr(0, 3) : std::string();
    // A slash among the three kept characters would move the file into another folder.
    if (prefix.find('/') != std::string::npos)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto fits = [&](const std::string& name)
    {
        // The terminating zero counts towards MAX_PATH; a name that is too long leaves the
        // caller's buffer untouched.
        if (name.size() + 1 > MAX_PATH)
        {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return false;
        }
        std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
        return true;
    };
    if (uUnique != 0)
    {
        // The low 16 bits count: 0x12345 becomes 0x2345, both in the name and as the result. No
        // file is created or looked for.
        uUnique &= 0xFFFF;
        return fits(TempName(folder, prefix, uUnique)) ? uUnique : 0;
    }

    // Start from the clock as Windows does, and a per-process step so that parallel callers
    // rarely meet.
    static std::atomic<UINT> s_step{0};
    const UINT start =
        static_cast<UINT>((win32::ClockMs() + s_step.fetch_add(1) * 7919u + getpid()) & 0xFFFF);
    for (UINT i = 0; i < 0x10000; ++i)
    {
        // The search wraps after 0xFFFF, and 0 is replaced by 1 because a result of 0 means
        // failure.
        const UINT number = ((start + i) & 0xFFFF) ? (start + i) & 0xFFFF : 1;
        const std::string name = TempName(folder, prefix, number);
        // Tested before open, so no file is left behind whose name can't be returned.
        if (name.size() + 1 > MAX_PATH)
        {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        // O_EXCL makes creating the file the test for a free name, so two processes can't both get
        // the same one.
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            close(fd);
            return fits(name) ? number : 0;
        }
        // Only a name already taken is worth another number; other errors end the search.
        if (errno != EEXIST)
        {
            SetLastError(errno == ENOENT ? ERROR_DIRECTORY : ErrnoToWin32(errno));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}
