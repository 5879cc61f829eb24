/*
 * Checks the Win32 calls for version, memory, screen metrics and standard folders against the
 * Linux system beneath them. Screen and folder answers depend on environment variables, which
 * EnvVar changes for the length of a scope and then restores. The tests expect a changed variable,
 * layout source or user-dirs.dirs file to show in the very next call. Several buffers start with a
 * marker value that shows whether a call wrote to them.
 */
#include "TestEnv.h"
#include "windows.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/sysinfo.h>

namespace
{

// Sets or clears an environment variable for one test and puts the old value back.
class EnvVar
{
  public:
    // The old value is copied into a string before setenv or unsetenv runs, because those may
    // invalidate the pointer getenv returned. A null value removes the variable, which differs
    // from setting it to an empty string.
    EnvVar(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // An m_old without a value means the variable did not exist, so it is removed again rather
    // than left empty.
    ~EnvVar()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

  private:
    const char* m_name;
    std::optional<std::string> m_old;
};

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

TEST(SysInfo, VersionIsThatOfTheSystemTheProgramKnows)
{
    OSVERSIONINFOA info;
    // The 0xCC fill makes a field that the call leaves unwritten fail the comparisons below.
    std::memset(&info, 0xCC, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_EQ(info.dwBuildNumber, 2600u);
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(info.szCSDVersion[0], '\0');

    OSVERSIONINFOEXA ex;
    std::memset(&ex, 0xCC, sizeof ex);
    ex.dwOSVersionInfoSize = sizeof ex;
    // The size field tells the call that the longer structure is behind the pointer, so
    // wServicePackMajor gets filled too.
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
    EXPECT_EQ(ex.dwBuildNumber, 2600u);
    EXPECT_EQ(ex.wServicePackMajor, 0);

    info.dwOSVersionInfoSize = sizeof info - 1;
    EXPECT_FALSE(GetVersionExA(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_FALSE(GetVersionExA(nullptr));
}

TEST(SysInfo, MemoryStatusComesWholeFromTheKernel)
{
    MEMORYSTATUSEX status;
    std::memset(&status, 0, sizeof status);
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
    EXPECT_EQ(status.ullTotalPageFile, status.ullTotalPhys + ULONGLONG(si.totalswap) * si.mem_unit);
    // Free memory changes from moment to moment, so the available figures are held to bounds
    // instead of being compared with sysinfo.
    EXPECT_GT(status.ullAvailPhys, 0u);
    EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
    EXPECT_LE(status.ullAvailPageFile, status.ullTotalPageFile);
    EXPECT_GE(status.ullAvailPageFile, status.ullAvailPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    // The load is the used share in whole percent, rounded down, from the same structure: 1000
    // bytes in total with 299 available would give 701 * 100 / 1000 = 70.
    EXPECT_EQ(status.dwMemoryLoad,
              static_cast<DWORD>((status.ullTotalPhys - status.ullAvailPhys) * 100 / status.ullTotalPhys));
    EXPECT_GT(status.ullTotalVirtual, 0u);
    EXPECT_LT(status.ullAvailVirtual, status.ullTotalVirtual);
}

TEST(SysInfo, HeadlessScreenTakesItsSizeFromTheEnvironment)
{
    {
        // The inner scope puts the variable back before the second EnvVar records the old value.
        EnvVar screen("BROVISTA_SCREEN", nullptr);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    }
    EnvVar screen("BROVISTA_SCREEN", "1024x768");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), 0);
    EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 768);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    EXPECT_EQ(GetSystemMetrics(9999), 0); // no such metric
    RECT work{-1, -1, -1, -1};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.left, 0);
    EXPECT_EQ(work.top, 0);
    EXPECT_EQ(work.right, 1024);
    EXPECT_EQ(work.bottom, 768);
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETWORKAREA, 0, nullptr, 0));
    EXPECT_FALSE(SystemParametersInfoA(0x7777, 0, &work, 0)); // no such action
}

TEST(SysInfo, MalformedScreenSizesAreIgnored)
{
    // A text must parse as a whole or both defaults apply: "1024x" may not supply a width of 1024
    // beside the default height.
    for (const char* text : {"", "1024", "1024x", "x768", "0x768", "1024x0", "99999x100", "10x10x", " 10x10",
                             "-5x10", "10 x 10", "0x10"})
    {
        EnvVar screen("BROVISTA_SCREEN", text);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920) << '"' << text << '"';
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080) << '"' << text << '"';
    }
    // A capital X separates as well, and a width of 32767 and a height of 1 are still accepted.
    EnvVar screen("BROVISTA_SCREEN", "32767X1");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 32767);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1);
}

TEST(SysInfo, DisplayCanPutItsOwnLayoutInPlace)
{
    const RECT primary{0, 0, 1600, 1200};
    const RECT work{0, 0, 1600, 1160};
    const RECT all{-1280, -200, 1600, 1200};
    // The lambda captures the rectangles by reference, so it may be called only while this test's
    // locals exist. The call hands back the earlier source, which is needed for the restore below.
    auto previous = win32::SetScreenLayoutSource([&] { return win32::ScreenLayout{primary, work, all, 2}; });
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1600);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1280);
    EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), -200);
    // The virtual screen's size is the distance between its edges: 1600 - (-1280) = 2880 across
    // and 1200 - (-200) = 1400 down.
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2880);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1400);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    RECT r{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0));
    EXPECT_EQ(r.bottom, 1160);
    win32::SetScreenLayoutSource(previous);
    EnvVar screen("BROVISTA_SCREEN", nullptr);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
}

TEST(Folders, WindowsFolderIsTheOneTheIniFunctionsUse)
{
    // Without the override the folder lies below XDG_CONFIG_HOME, which the test run has to set
    // for the comparison below.
    EnvVar own("BROVISTA_WINDOWS_DIR", nullptr);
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
    EXPECT_EQ(GetWindowsDirectoryA(small, sizeof small), n + 1);
    EXPECT_EQ(small[0], '#');
    // Success returns the length without the terminator, failure the size with it. A folder of 20
    // characters fits in 21 bytes but not in 20, and 21 is then the answer.
    EXPECT_EQ(GetWindowsDirectoryA(dir, n), n + 1);
    EXPECT_EQ(GetWindowsDirectoryA(dir, n + 1), n);
}

TEST(Folders, ProgramFoldersCanBeRedirected)
{
    const std::string scratch = testenv::MakeScratchDir("folders");
    // One or several trailing slashes are dropped from the result. The temporary string may die
    // after the constructor because setenv copies the value.
    EnvVar win("BROVISTA_WINDOWS_DIR", (scratch + "win/").c_str());
    EnvVar sys("BROVISTA_SYSTEM_DIR", (scratch + "sys").c_str());
    EnvVar common("BROVISTA_COMMON_APPDATA_DIR", (scratch + "common//").c_str());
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
    // Variables that would take precedence are cleared first, and an old user-dirs.dirs is
    // removed, so the table below meets the built-in defaults.
    EnvVar sys("BROVISTA_SYSTEM_DIR", nullptr);
    EnvVar common("BROVISTA_COMMON_APPDATA_DIR", nullptr);
    EnvVar desktop("XDG_DESKTOP_DIR", nullptr);
    EnvVar documents("XDG_DOCUMENTS_DIR", nullptr);
    EnvVar pictures("XDG_PICTURES_DIR", nullptr);
    const std::string home = Env("HOME");
    const std::string config = Env("XDG_CONFIG_HOME");
    const std::string data = Env("XDG_DATA_HOME");
    const std::string userDirs = config + "/user-dirs.dirs";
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

    // The folders were already asked for above, so the answers must follow the new file rather
    // than an earlier lookup. $HOME is expanded, a trailing slash goes, and a relative entry falls
    // back to the default.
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
        // The environment variable wins over the entry still present in the file.
        EnvVar over("XDG_DESKTOP_DIR", "/elsewhere/desk");
        ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, dir, CSIDL_DESKTOPDIRECTORY, FALSE));
        EXPECT_EQ(std::string(dir), "/elsewhere/desk");
    }
    std::remove(userDirs.c_str());
}

TEST(Folders, CreateFlagMakesThePrivateFolder)
{
    const std::string scratch = testenv::MakeScratchDir("create");
    // The folder is three levels below the scratch directory, so missing parents have to be made
    // too.
    EnvVar common("BROVISTA_COMMON_APPDATA_DIR", (scratch + "a/b/c").c_str());
    char dir[MAX_PATH];
    struct stat st
    {
    };
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, dir), S_OK);
    EXPECT_NE(::stat(dir, &st), 0); // not made without the flag
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, dir, CSIDL_COMMON_APPDATA, TRUE));
    ASSERT_EQ(::stat(dir, &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Folders, UnknownOrTooLongFoldersGiveAnEmptyPath)
{
    // The marker shows that a failing call empties the path instead of leaving old text in it.
    char dir[MAX_PATH] = "#";
    EXPECT_EQ(SHGetFolderPathA(nullptr, 0x0003 /* control panel */, nullptr, SHGFP_TYPE_CURRENT, dir),
              E_INVALIDARG);
    EXPECT_EQ(dir[0], '\0');
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, nullptr), E_INVALIDARG);
    // A slash and MAX_PATH letters make MAX_PATH + 1 characters, too long even before the
    // terminator. The path is refused, not cut short.
    EnvVar common("BROVISTA_COMMON_APPDATA_DIR", ("/" + std::string(MAX_PATH, 'x')).c_str());
    std::strcpy(dir, "#");
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, dir), E_FAIL);
    EXPECT_EQ(dir[0], '\0');
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, dir, CSIDL_COMMON_APPDATA, FALSE));
}

} // namespace
