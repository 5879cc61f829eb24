// Kernel services the self-extracting installer leans on: free disk space, unique temporary
// files, system message texts, DOS times and file times, the interface language and "mlang.dll",
// and deleting a tree without following its links.
#include "ScopedEnv.h"
#include "TestEnv.h"
#include "builtinmodule.h"
#include "codepage.h"
#include "diskspace.h"
#include "error.h"
#include "file.h"
#include "fileobject.h"
#include "module.h"
#include "shell.h"
#include "uilanguage.h"
#include "wintime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
using testenv::ScopedEnv;

// Joins the two halves of a file time into one number, so that two times can be compared with a
// single check and a failure prints one value.
ULONGLONG U64(const FILETIME& f)
{
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    return (ULONGLONG(f.dwHighDateTime) << 32) | f.dwLowDateTime;
}

// Uses lstat, so a symbolic link counts as existing even when its target is gone. Any failure of
// lstat reads as "not there".
bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}
} // namespace

// Runs in three stages that depend on their order: the real query, a staged source that answers
// and then refuses, and the real query again.
TEST(DiskSpace, MatchesStatvfsAndTakesAStagedSource)
{
    const std::string dir = testenv::MakeScratchDir("disk");
    ULARGE_INTEGER avail{}, total{}, free{};
    ASSERT_TRUE(GetDiskFreeSpaceExA(dir.c_str(), &avail, &total, &free));
    struct statvfs st;
    ASSERT_EQ(statvfs(dir.c_str(), &st), 0);
    // f_blocks counts units of f_frsize. The cast makes the product 64 bits wide, whatever the
    // width of the statvfs fields.
    EXPECT_EQ(total.QuadPart, ULONGLONG(st.f_blocks) * st.f_frsize);
    EXPECT_GT(total.QuadPart, 0u);
    // Only the order of the two counts is checked, since other programs may change the free space
    // between the calls. The caller's share can be smaller than the free total, but not larger.
    EXPECT_LE(avail.QuadPart, free.QuadPart);

    // Clears the error first, so a code left by an earlier call cannot satisfy the check below.
    SetLastError(0);
    EXPECT_FALSE(GetDiskFreeSpaceExA((dir + "missing/deeper").c_str(), &avail, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    std::string asked;
    // The staged source replaces the file system for every folder, so "/staged/" need not exist.
    win32::SetDiskSpaceSource(
        [&](const std::string& folder, win32::DiskSpace& space, DWORD*)
        {
            asked = folder;
            space.freeToCaller = 1234;
            // 2^40 does not fit in 32 bits. A total cut to its low half would come out as 0 and
            // fail the check below.
            space.total = 1ull << 40;
            space.totalFree = 5678;
            return true;
        });
    ASSERT_TRUE(GetDiskFreeSpaceExA("/staged/", &avail, &total, nullptr));
    EXPECT_EQ(asked, "/staged/");
    EXPECT_EQ(avail.QuadPart, 1234u);
    EXPECT_EQ(total.QuadPart, 1ull << 40);
    // This source reports failure by returning false and leaves its reason in *error. The call
    // must pass on both, the reason through GetLastError.
    win32::SetDiskSpaceSource(
        [](const std::string&, win32::DiskSpace&, DWORD* error)
        {
            *error = ERROR_ACCESS_DENIED;
            return false;
        });
    EXPECT_FALSE(GetDiskFreeSpaceExA("/x", &avail, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // An empty function brings back the real query. The next call shows it, because the refusing
    // source would still fail here.
    win32::SetDiskSpaceSource({});
    EXPECT_TRUE(GetDiskFreeSpaceExA(dir.c_str(), &avail, nullptr, nullptr));
}

TEST(TempFileName, MakesDistinctPrivateFilesAndNeverReusesAName)
{
    const std::string dir = testenv::MakeScratchDir("tempname");
    std::set<std::string> names;
    // The files of earlier rounds stay in the folder, so each round must find a number not yet
    // taken. The set then holds 50 names only if no name came twice.
    for (int i = 0; i < 50; ++i)
    {
        char name[MAX_PATH];
        // The number 0 asks for a generated number and for the file itself to be created. Only
        // three characters of the prefix are used, so "stubX" gives names that start with "stu".
        const UINT number = GetTempFileNameA(dir.c_str(), "stubX", 0, name);
        ASSERT_NE(number, 0u);
        const std::string n = name;
        EXPECT_EQ(n.rfind(dir + "stu", 0), 0u) << n;
        EXPECT_EQ(n.substr(n.size() - 4), ".tmp");
        struct stat st;
        // Looks at the name itself with lstat, so a link left under that name would not pass as a
        // regular file.
        ASSERT_EQ(lstat(name, &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_size, 0);
        // The mask leaves the permission bits: read and write for the owner, nothing for group or
        // others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        names.insert(n);
    }
    EXPECT_EQ(names.size(), 50u);

    // A number given by the caller only forms the name.
    char formed[MAX_PATH];
    // The number appears in upper-case hex without padding, so 0x1A gives "lnk" + "1A" + ".tmp".
    // It also comes back as the result.
    ASSERT_EQ(GetTempFileNameA(dir.c_str(), "lnk", 0x1A, formed), 0x1Au);
    EXPECT_EQ(std::string(formed), dir + "lnk1A.tmp");
    EXPECT_FALSE(Exists(formed));

    SetLastError(0);
    char name[MAX_PATH];
    EXPECT_EQ(GetTempFileNameA((dir + "no/such/").c_str(), "x", 0, name), 0u);
    EXPECT_NE(GetLastError(), 0u);
    // The folder alone has 1 + 300 + 1 = 302 characters, more than the MAX_PATH bytes of name. The
    // call must refuse it instead of writing past the buffer.
    const std::string longDir = "/" + std::string(300, 'd') + "/";
    EXPECT_EQ(GetTempFileNameA(longDir.c_str(), "x", 0, name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
}

TEST(SystemMessageText, GivesTheSystemTextsWithTheirLineEnd)
{
    char buffer[256];
    const struct
    {
        DWORD code;
        const char* text;
    } cases[] = {
        {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
        {ERROR_DISK_FULL, "There is not enough space on the disk.\r\n"},
        {ERROR_FILE_EXISTS, "The file exists.\r\n"},
        {ERROR_BAD_PATHNAME, "The specified path is invalid.\r\n"},
        {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.\r\n"},
        {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long.\r\n"},
    };
    for (const auto& c : cases)
    {
        // Inserts are ignored because no arguments are passed for them. The size 255 leaves one
        // byte of the buffer unused.
        const DWORD n =
            FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, c.code,
                           MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, 255, nullptr);
        // Building the string from the returned count checks the count too. It leaves out the
        // closing zero: "Access is denied." and its line end make 19.
        EXPECT_EQ(std::string(buffer, n), c.text) << c.code;
    }
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x7654321, 0, buffer, 255, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
    // The text needs 19 characters and a zero, so 5 are too few. The call must return 0 and not a
    // shortened text.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 5, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(DosTime, ConvertsAsTheCalendarSays)
{
    // 2021-07-04 13:45:58: date (41 << 9) | (7 << 5) | 4, time (13 << 11) | (45 << 5) | 29.
    FILETIME ft;
    // The year counts from 1980, so 41 means 2021. Seconds are stored in steps of two, so 29 means
    // 58.
    ASSERT_TRUE(DosDateTimeToFileTime((41 << 9) | (7 << 5) | 4, (13 << 11) | (45 << 5) | 29, &ft));
    SYSTEMTIME st;
    // Splits the file time into fields again. The hour must still be 13, so neither conversion may
    // shift by a time zone.
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(st.wYear, 2021);
    EXPECT_EQ(st.wMonth, 7);
    EXPECT_EQ(st.wDay, 4);
    EXPECT_EQ(st.wHour, 13);
    EXPECT_EQ(st.wMinute, 45);
    EXPECT_EQ(st.wSecond, 58);
    EXPECT_FALSE(DosDateTimeToFileTime((41 << 9) | (13 << 5) | 4, 0, &ft)); // month 13
    EXPECT_FALSE(DosDateTimeToFileTime((41 << 9) | (2 << 5) | 30, 0, &ft)); // 30 February
    // Hour 24 fits in the five bits of its field but is past 23, so it takes a range check to
    // refuse it.
    EXPECT_FALSE(DosDateTimeToFileTime((41 << 9) | (1 << 5) | 1, 24 << 11, &ft));
}

TEST(FileHandle, SetFileTimeSetsTheLastWriteTimeAndKeepsTheAccessTime)
{
    const std::string dir = testenv::MakeScratchDir("filetime");
    const std::string path = dir + "f.txt";
    ASSERT_TRUE(testenv::WriteFile(path, "x"));
    // Keeps the access time from before the handle is opened, for comparison once SetFileTime has
    // been told to leave it alone.
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // No sharing: a second opener that shares nothing is refused while the first holds it.
    EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

    SYSTEMTIME s{};
    s.wYear = 2004;
    s.wMonth = 2;
    s.wDay = 29;
    s.wHour = 23;
    s.wMinute = 59;
    s.wSecond = 58;
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&s, &ft));
    // The null in the middle means "leave the access time as it is". Creation and last-write time
    // get the same value.
    ASSERT_TRUE(SetFileTime(h, &ft, nullptr, &ft));
    FILETIME created, accessed, written;
    ASSERT_TRUE(GetFileTime(h, &created, &accessed, &written));
    EXPECT_EQ(U64(written), U64(ft));
    // The handle shares nothing, so it must be closed before the file can be opened again below.
    ASSERT_TRUE(CloseHandle(h));

    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, 1078099198); // 2004-02-29 23:59:58 UTC
    EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
    EXPECT_EQ(after.st_atim.tv_nsec, before.st_atim.tv_nsec);

    // A creation time alone becomes the last-write time (Linux keeps no creation time).
    h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME later = ft;
    // One more in the high half is 2^32 ticks of 100 ns, about 429 seconds, so the new time is
    // clearly later in whole seconds.
    later.dwHighDateTime += 1;
    ASSERT_TRUE(SetFileTime(h, &later, nullptr, nullptr));
    CloseHandle(h);
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_GT(after.st_mtim.tv_sec, 1078099198);

    EXPECT_EQ(CreateFileA((dir + "none").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A folder cannot be opened as a plain file, even though the path exists.
    EXPECT_EQ(CreateFileA(dir.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_FALSE(SetFileTime(nullptr, &ft, nullptr, &ft));
}

TEST(UiLanguage, FollowsTheLocaleEnvironmentInItsOrder)
{
    // All four variables are set here, so the locale of whoever runs the tests has no influence.
    ScopedEnv language("LANGUAGE", nullptr);
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    ScopedEnv lang("LANG", "de_CH.UTF-8");
    // The language is in the low ten bits and the region above them: (2 << 10) | 7 = 0x0807 for
    // Swiss German.
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x0807);
    {
        // Each variable added in this block outranks the ones before it: LC_MESSAGES over LANG,
        // LC_ALL over that, and LANGUAGE over all. LANGUAGE holds a list, and its first entry,
        // pt_BR, decides.
        ScopedEnv m("LC_MESSAGES", "fr_CA.UTF-8");
        EXPECT_EQ(GetUserDefaultUILanguage(), 0x0C0C);
        ScopedEnv a("LC_ALL", "ja_JP.UTF-8");
        EXPECT_EQ(GetUserDefaultUILanguage(), 0x0411);
        ScopedEnv l("LANGUAGE", "pt_BR:en_US");
        EXPECT_EQ(GetUserDefaultUILanguage(), 0x0416);
    }
    // "C" and "POSIX" mean US English. A missing or unknown region leaves the bare language, as
    // 0x0007 for "de_XX". The parts after "." and "@" play no role.
    const struct
    {
        const char* locale;
        LANGID id;
    } cases[] = {
        {"C", 0x0409},
        {"POSIX", 0x0409},
        {"C.UTF-8", 0x0409},
        {"de", 0x0007},
        {"de_LI.UTF-8", 0x1407},
        {"de_XX", 0x0007},
        {"nb_NO.UTF-8", 0x0414},
        {"zh_HK.UTF-8", 0x0C04},
        {"sr_RS", LOCALE_CUSTOM_UNSPECIFIED},
        {"en_GB.ISO-8859-1@euro", 0x0809},
    };
    for (const auto& c : cases)
    {
        // LANG decides here because the three stronger variables have no value at this point.
        ScopedEnv l("LANG", c.locale);
        EXPECT_EQ(GetUserDefaultUILanguage(), c.id) << c.locale;
    }
}

TEST(UiLanguage, MlangTurnsIdentifiersIntoNames)
{
    typedef HRESULT(WINAPI * Proc)(DWORD, LPWSTR, int);
    HMODULE mlang = LoadLibraryA("mlang.dll");
    ASSERT_NE(mlang, nullptr);
    auto proc = reinterpret_cast<Proc>(GetProcAddress(mlang, "LcidToRfc1766W"));
    ASSERT_NE(proc, nullptr);
    // Narrows the wide name to plain characters for easy comparison. Any result other than S_OK
    // becomes "<fail>", which no language name equals.
    auto name = [&](DWORD id)
    {
        WCHAR buffer[85] = {};
        if (proc(id, buffer, 85) != S_OK)
            return std::string("<fail>");
        std::string out;
        for (const WCHAR* p = buffer; *p; ++p)
            out += static_cast<char>(*p);
        return out;
    };
    EXPECT_EQ(name(0x0807), "de-ch");
    EXPECT_EQ(name(0x0409), "en-us");
    EXPECT_EQ(name(0x0C04), "zh-hk");
    EXPECT_EQ(name(0x0014), "no");
    EXPECT_EQ(name(LOCALE_CUSTOM_UNSPECIFIED), "<fail>");
    // "de-ch" needs six units with its zero, so three are too few and the call must fail.
    WCHAR tiny[3];
    EXPECT_EQ(proc(0x0807, tiny, 3), E_INVALIDARG);
    // Round trip of what the environment gives.
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv language("LANGUAGE", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    ScopedEnv lang("LANG", "de_CH.UTF-8");
    // Chains both steps: the environment gives 0x0807, and that number gives the name.
    EXPECT_EQ(name(GetUserDefaultUILanguage()), "de-ch");
    EXPECT_EQ(GetProcAddress(mlang, "NoSuchExport"), nullptr);
    FreeLibrary(mlang);
}

TEST(CodePage, WideToUtf8AndBack)
{
    // Mixes characters of one to four UTF-8 bytes. The last one needs two UTF-16 units, so
    // surrogate pairs are covered in both directions.
    const char* text = "Grüße 日本 \xF0\x9F\x98\x80";
    WCHAR wide[64];
    const int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, 64);
    ASSERT_GT(units, 0);
    char back[64];
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, back, 64, nullptr, nullptr);
    // The length -1 includes the closing zero in the conversion and in the count: 19 bytes of text
    // give 20.
    ASSERT_EQ(bytes, static_cast<int>(std::strlen(text)) + 1);
    EXPECT_STREQ(back, text);
    // With no buffer and size 0 the call only measures, and it must arrive at the same count.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, units, nullptr, 0, nullptr, nullptr), bytes);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, units, back, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Half of a surrogate pair has no UTF-8 form. It becomes the replacement character of three
    // bytes, so with the "a" the result is 4.
    const WCHAR lone[] = {0xD800, u'a'};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 2, back, 64, nullptr, nullptr), 4);
    // The literal is split because "a" is a hex digit and would otherwise be read as part of \xBD.
    EXPECT_EQ(std::string(back, 4), "\xEF\xBF\xBD"
                                    "a");
}

TEST(FileOperation, DeleteRemovesATreeButNeverWhatItsLinksPointTo)
{
    const std::string dir = testenv::MakeScratchDir("fo-links");
    mkdir((dir + "keep").c_str(), 0755);
    ASSERT_TRUE(testenv::WriteFile(dir + "keep/precious.txt", "P"));
    mkdir((dir + "tree").c_str(), 0755);
    mkdir((dir + "tree/sub").c_str(), 0755);
    ASSERT_TRUE(testenv::WriteFile(dir + "tree/sub/a.txt", "A"));
    // Both links lead out of the tree. A deletion that followed them would remove
    // keep/precious.txt, which is read at the end.
    ASSERT_EQ(symlink((dir + "keep").c_str(), (dir + "tree/sub/tofolder").c_str()), 0);
    ASSERT_EQ(symlink((dir + "keep/precious.txt").c_str(), (dir + "tree/tofile").c_str()), 0);

    std::string list = dir + "tree";
    // pFrom is a list of names, each closed by a zero, with one more zero to end the list.
    list.push_back('\0');
    list.push_back('\0');
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = list.c_str();
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    ASSERT_EQ(SHFileOperationA(&op), 0);
    EXPECT_FALSE(Exists(dir + "tree"));
    EXPECT_EQ(testenv::ReadFile(dir + "keep/precious.txt"), "P");
}
