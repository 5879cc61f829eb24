/*
 * Checks the version, memory and folder queries of the Win32 layer on Linux. The version must be
 * one fixed answer in all its forms, and the memory figures must match what the kernel's sysinfo
 * call reports. The folder tests steer the results through environment variables and the
 * user-dirs.dirs file. An override variable comes first, then for desktop, documents and pictures
 * the file, then a default below the home or XDG folders. Those tests therefore clear the
 * overrides they do not want before they look at defaults.
 */
#include "sysinfo.h"
#include "ScopedEnv.h"
#include "TestEnv.h"
#include "error.h"
#include "folders.h"
#include "profile.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysinfo.h>

namespace
{

// An unset variable gives an empty string, since a std::string must not be built from a null
// pointer.
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

TEST(SysInfo, VersionIsThatOfTheSystemTheProgramKnows)
{
    OSVERSIONINFOA info;
    // Filled with a non-zero pattern, so a field the call forgets to write does not pass as zero.
    std::memset(&info, 0xCC, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_EQ(info.dwBuildNumber, 7601u);
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(info.szCSDVersion[0], '\0');

    OSVERSIONINFOEXA ex;
    std::memset(&ex, 0xCC, sizeof ex);
    ex.dwOSVersionInfoSize = sizeof ex;
    // The extended structure starts with the same fields as the plain one, and its larger size
    // field tells the call how much it may fill.
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
    EXPECT_EQ(ex.dwBuildNumber, 7601u);
    EXPECT_EQ(ex.wServicePackMajor, 1);
    EXPECT_EQ(ex.wProductType, 1);
    // The packed form agrees.
    EXPECT_EQ(LOBYTE(LOWORD(GetVersion())), 6);
    // GetVersion packs the major version into the lowest byte, the minor into the next and the
    // build into the high word: 7601, 1 and 6 give 0x1DB10106.
    EXPECT_EQ(HIBYTE(LOWORD(GetVersion())), 1);
    EXPECT_EQ(HIWORD(GetVersion()), 7601);

    // One byte short of the smaller structure, so the size fits neither of the two forms.
    info.dwOSVersionInfoSize = sizeof info - 1;
    EXPECT_FALSE(GetVersionExA(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_FALSE(GetVersionExA(nullptr));
}

TEST(SysInfo, MemoryStatusComesWholeFromTheKernel)
{
    MEMORYSTATUSEX status;
    std::memset(&status, 0, sizeof status);
    // A length other than that of the structure is refused before the real query is made.
    status.dwLength = sizeof status - 8;
    EXPECT_FALSE(GlobalMemoryStatusEx(&status));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    struct sysinfo si
    {
    };
    ASSERT_EQ(sysinfo(&si), 0);
    // The same totals as the kernel reports by its other road, in whole 64-bit bytes.
    EXPECT_EQ(status.ullTotalPhys, ULONGLONG(si.totalram) * si.mem_unit);
    // The page file total is memory and swap together. Each count is widened to 64 bits before it
    // is multiplied by the unit, so large machines do not overflow.
    EXPECT_EQ(status.ullTotalPageFile, status.ullTotalPhys + ULONGLONG(si.totalswap) * si.mem_unit);
    EXPECT_GT(status.ullAvailPhys, 0u);
    EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
    EXPECT_LE(status.ullAvailPageFile, status.ullTotalPageFile);
    // Free memory is part of what can still be committed, so this figure cannot be the smaller
    // one.
    EXPECT_GE(status.ullAvailPageFile, status.ullAvailPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    // A whole percentage, rounded down: 16 GiB in total with 6 GiB available gives 62, not 62.5.
    // Multiplying before dividing keeps the result from dropping to 0.
    EXPECT_EQ(status.dwMemoryLoad,
              static_cast<DWORD>((status.ullTotalPhys - status.ullAvailPhys) * 100 / status.ullTotalPhys));
    EXPECT_GT(status.ullTotalVirtual, 0u);
    // Strictly less, because the running process itself takes up address space.
    EXPECT_LT(status.ullAvailVirtual, status.ullTotalVirtual);
}

TEST(Folders, WindowsFolderIsTheOneTheIniFunctionsUse)
{
    // With the override out of the way, the folder falls back to its place below XDG_CONFIG_HOME.
    testenv::ScopedEnv own("BROVISTA_WINDOWS_DIR", nullptr);
    char dir[MAX_PATH];
    const UINT n = GetWindowsDirectoryA(dir, sizeof dir);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(n, std::strlen(dir));
    EXPECT_EQ(std::string(dir), Env("XDG_CONFIG_HOME") + "/brovista/windows");
    // A bare ini name lands in that folder.
    ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "V", "foldertest.ini"));
    EXPECT_NE(testenv::ReadFile(std::string(dir) + "/foldertest.ini").find("K=V"), std::string::npos);

    // Too small a buffer: the size needed, the buffer untouched.
    char small[4] = {'#', '#', '#', '#'};
    // On success the result is the length without the terminating zero, on failure the size needed
    // with it. For a path of 30 characters, a buffer of 30 gives 31 and one of 31 gives 30.
    EXPECT_EQ(GetWindowsDirectoryA(small, sizeof small), n + 1);
    EXPECT_EQ(small[0], '#');
    EXPECT_EQ(GetWindowsDirectoryA(dir, n), n + 1);
    EXPECT_EQ(GetWindowsDirectoryA(dir, n + 1), n);
}

TEST(Folders, ProgramFoldersCanBeRedirected)
{
    const std::string scratch = testenv::MakeScratchDir("folders");
    // The values end in one slash, none and two. The folders must come back without any, so that
    // callers can append "/name".
    testenv::ScopedEnv win("BROVISTA_WINDOWS_DIR", (scratch + "win/").c_str());
    testenv::ScopedEnv sys("BROVISTA_SYSTEM_DIR", (scratch + "sys").c_str());
    testenv::ScopedEnv common("BROVISTA_COMMON_APPDATA_DIR", (scratch + "common//").c_str());
    char dir[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(dir, sizeof dir), 0u);
    EXPECT_EQ(std::string(dir), scratch + "win");
    ASSERT_GT(GetSystemDirectoryA(dir, sizeof dir), 0u);
    EXPECT_EQ(std::string(dir), scratch + "sys");
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, dir), S_OK);
    EXPECT_EQ(std::string(dir), scratch + "common");
}

TEST(Folders, ShellFoldersFollowTheXdgFolders)
{
    // A variable set in the user's own session would win over both the file and the defaults.
    testenv::ScopedEnv sys("BROVISTA_SYSTEM_DIR", nullptr);
    testenv::ScopedEnv common("BROVISTA_COMMON_APPDATA_DIR", nullptr);
    testenv::ScopedEnv desktop("XDG_DESKTOP_DIR", nullptr);
    testenv::ScopedEnv documents("XDG_DOCUMENTS_DIR", nullptr);
    testenv::ScopedEnv pictures("XDG_PICTURES_DIR", nullptr);
    const std::string home = Env("HOME");
    const std::string config = Env("XDG_CONFIG_HOME");
    const std::string data = Env("XDG_DATA_HOME");
    const std::string userDirs = config + "/user-dirs.dirs";
    // A file left in the configuration folder would change the desktop, documents and pictures
    // defaults checked first.
    std::remove(userDirs.c_str());

    struct Case
    {
        int csidl;
        std::string path;
    };
    const Case defaults[] = {
        {CSIDL_LOCAL_APPDATA, data},
        {CSIDL_COMMON_APPDATA, data + "/brovista/common"},
        {CSIDL_APPDATA, config},
        {CSIDL_SYSTEM, config + "/brovista/system"},
        {CSIDL_DESKTOPDIRECTORY, home + "/Desktop"},
        {CSIDL_DESKTOP, home + "/Desktop"},
        {CSIDL_PERSONAL, home + "/Documents"},
        {CSIDL_MYPICTURES, home + "/Pictures"},
        {CSIDL_PROFILE, home},
    };
    char dir[MAX_PATH];
    for (const Case& c : defaults)
    {
        ASSERT_EQ(SHGetFolderPathA(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, dir), S_OK) << c.csidl;
        EXPECT_EQ(std::string(dir), c.path) << c.csidl;
    }

    // One entry of each sort: below $HOME, which must be expanded, absolute with a trailing slash,
    // which is trimmed, and relative, which is ignored in favour of the default.
    ASSERT_TRUE(testenv::WriteFile(userDirs, "# written by xdg-user-dirs-update\n"
                                             "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                             "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n"
                                             "XDG_PICTURES_DIR=\"relative/pictures\"\n"));
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, dir), S_OK);
    EXPECT_EQ(std::string(dir), home + "/Schreibtisch");
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, dir), S_OK);
    EXPECT_EQ(std::string(dir), "/srv/docs");
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_MYPICTURES, nullptr, SHGFP_TYPE_CURRENT, dir), S_OK);
    EXPECT_EQ(std::string(dir), home + "/Pictures"); // relative entries are not valid
    {
        // The variable must win over the file's entry for the same folder, which is still in place
        // here.
        testenv::ScopedEnv over("XDG_DESKTOP_DIR", "/elsewhere/desk");
        ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, dir, CSIDL_DESKTOPDIRECTORY, FALSE));
        EXPECT_EQ(std::string(dir), "/elsewhere/desk");
    }
    std::remove(userDirs.c_str());
}

TEST(Folders, CreateFlagMakesThePrivateFolder)
{
    const std::string scratch = testenv::MakeScratchDir("create");
    // None of the three levels a, b and c exists, so the create flag has to make the parents as
    // well.
    testenv::ScopedEnv common("BROVISTA_COMMON_APPDATA_DIR", (scratch + "a/b/c").c_str());
    char dir[MAX_PATH];
    struct stat st
    {
    };
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, dir), S_OK);
    EXPECT_NE(::stat(dir, &st), 0); // not made without the flag
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, dir, CSIDL_COMMON_APPDATA, TRUE));
    ASSERT_EQ(::stat(dir, &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Others get no rights at all on a folder made this way.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Folders, UnknownOrTooLongFoldersGiveAnEmptyPath)
{
    // The mark shows that a failing call really writes an empty string and does not just leave the
    // buffer alone.
    char dir[MAX_PATH] = "#";
    EXPECT_EQ(SHGetFolderPathA(nullptr, 0x0003 /* control panel */, nullptr, SHGFP_TYPE_CURRENT, dir),
              E_INVALIDARG);
    EXPECT_EQ(dir[0], '\0');
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, nullptr), E_INVALIDARG);
    // The slash and MAX_PATH letters are already one character more than the buffer holds, before
    // the terminating zero is counted.
    testenv::ScopedEnv common("BROVISTA_COMMON_APPDATA_DIR", ("/" + std::string(MAX_PATH, 'x')).c_str());
    // The first failure emptied the buffer, so the mark is set again for the next one.
    std::strcpy(dir, "#");
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, dir), E_FAIL);
    EXPECT_EQ(dir[0], '\0');
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, dir, CSIDL_COMMON_APPDATA, FALSE));
}

} // namespace
