/*
 * Checks the Win32 file calls against a real Linux file system: searching with wildcards,
 * attributes and times, deleting, copying, folders, and the private temporary folder. Files are
 * prepared and inspected with POSIX calls, so the functions tested are not their own witnesses.
 * Many checks read the last error right after the failing call, because callers tell the kinds of
 * failure apart by it. Changes that reach the whole process, such as environment variables and the
 * current folder, are undone at the end of the test, and the file size limit is set only in a
 * forked child.
 */
#include "file.h"
#include "PeerProcess.h"
#include "TestEnv.h"
#include "error.h"
#include "handle.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// Sets (or, with nullptr, removes) an environment variable for one scope.
class EnvGuard
{
  public:
    // The old value is copied, since the pointer from getenv may not survive setenv. m_had keeps a
    // variable that was set but empty apart from one that was not set, so the destructor can
    // restore either state.
    EnvGuard(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
        {
            m_had = true;
            m_old = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard()
    {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

  private:
    std::string m_name, m_old;
    bool m_had = false;
};

// Returns the names in the order the search delivers them. With error given, it receives the
// reason the search could not start or the reason it ended.
std::vector<std::string> FindAll(const std::string& pattern, DWORD* error = nullptr)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
    {
        if (error)
            *error = GetLastError();
        return names;
    }
    do
        names.push_back(data.cFileName);
    while (FindNextFileA(h, &data));
    // Read before FindClose, which could replace the code left by the last FindNextFileA.
    if (error)
        *error = GetLastError();
    EXPECT_TRUE(FindClose(h));
    return names;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    // lstat reports a link's own mode, and the mask keeps the permission bits together with the
    // set-id and sticky bits. A missing path gives 0.
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

TEST(Wildcard, MatchTable)
{
    struct Row
    {
        const char* pattern;
        const char* name;
        bool match;
    };
    // A final ".*" may match nothing, so "x.*" takes "x" but not "xy", and a final "." asks for a
    // name without an extension. "*a" against "banana" needs the star to give way until the last
    // a, not to settle for the first one.
    const Row rows[] = {
        {"*", "a.txt", true},
        {"*", "", true},
        {"*", ".", true},
        {"*.*", "README", true}, // "*.*" matches every name
        {"*.*", "..", true},
        {"*.*", "a.b.c", true},
        {"*.TXT", "notes.txt", true},
        {"*.txt", "NOTES.TXT", true},
        {"*.txt", "notes.txt.bak", false},
        {"*.jpg", "a.jpeg", false},
        {"*.jp?", "x.JPG", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "abbc", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"*a", "banana", true},
        {"*a", "bananas", false},
        {"x.*", "x", true},
        {"x.*", "x.png", true},
        {"x.*", "xy", false},
        {"*.", "noext", true},
        {"*.", "has.ext", false},
        {"abc", "ABC", true},
        {"abc", "abcd", false},
        {"~brovista*", "~BROVISTA0000012345.tmp", true},
        {"\xC9*", "\xE9t\xE9", false}, // case is ASCII only
        {"\xE9*", "\xE9t\xE9", true},
        {"", "", true},
        {"", "a", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(win32::MatchWildcard(r.pattern, r.name), r.match) << r.pattern << " vs " << r.name;
}

TEST(FindFile, OrderCaseAndDots)
{
    const std::string dir = testenv::MakeScratchDir("find");
    // Created in an order that is not the expected one, so the search must sort by itself.
    for (const char* f : {"b.TXT", "a.txt", "C.jpg", "d"})
        ASSERT_TRUE(testenv::WriteFile(dir + f, "12345"));
    ASSERT_EQ(mkdir((dir + "sub").c_str(), 0755), 0);

    struct Row
    {
        const char* pattern;
        std::vector<std::string> names;
    };
    // The dot entries come first and the rest follow without regard to case: C.jpg stands between
    // b.TXT and d, while plain byte order would put it before a.txt. The pattern "*." also takes
    // the dot entries.
    const Row rows[] = {
        {"*", {".", "..", "a.txt", "b.TXT", "C.jpg", "d", "sub"}},
        {"*.*", {".", "..", "a.txt", "b.TXT", "C.jpg", "d", "sub"}},
        {"*.txt", {"a.txt", "b.TXT"}},
        {"?.JPG", {"C.jpg"}},
        {"A.TXT", {"a.txt"}}, // a plain name is found without regard to case, too
        {"sub", {"sub"}},
        {"*.", {".", "..", "d", "sub"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FindAll(dir + r.pattern), r.names) << r.pattern;

    // Three outcomes have three codes: a folder without a match, a folder that does not exist, and
    // a search that has delivered its last name.
    DWORD err = 0;
    EXPECT_TRUE(FindAll(dir + "zz*", &err).empty());
    EXPECT_EQ(err, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(FindAll(dir + "missing/*", &err).empty());
    EXPECT_EQ(err, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(FindAll(dir + "*.txt", &err).size(), 2u);
    EXPECT_EQ(err, static_cast<DWORD>(ERROR_NO_MORE_FILES));
}

TEST(FindFile, EntryDataAndHandles)
{
    const std::string dir = testenv::MakeScratchDir("finddata");
    ASSERT_TRUE(testenv::WriteFile(dir + "f.bin", std::string(70000, 'x')));
    ASSERT_EQ(mkdir((dir + "folder").c_str(), 0755), 0);

    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((dir + "f.bin").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Failure is INVALID_HANDLE_VALUE and not null, but a valid search handle must not be null
    // either.
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(data.cFileName, "f.bin");
    EXPECT_EQ(data.nFileSizeLow, 70000u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_FALSE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    struct stat st;
    ASSERT_EQ(stat((dir + "f.bin").c_str(), &st), 0);
    // The expected time goes through the same conversion that the FileTime test checks against
    // fixed numbers.
    const FILETIME ft = win32::UnixTimeToFileTime(st.st_mtim);
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, ft.dwLowDateTime);
    EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, ft.dwHighDateTime);
    // A search handle is closed with FindClose, not CloseHandle, and only once.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(FindClose(h));
    EXPECT_FALSE(FindClose(h));
    EXPECT_FALSE(FindNextFileA(h, &data));

    h = FindFirstFileA((dir + "fold*").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(FindClose(h));
}

TEST(FindFile, RootHasNoDotEntries)
{
    const std::vector<std::string> names = FindAll("/*");
    ASSERT_FALSE(names.empty());
    // The root has no parent to lead to, so a search there leaves both dot entries out, unlike in
    // other folders.
    for (const std::string& n : names)
        EXPECT_TRUE(n != "." && n != "..") << n;
}

TEST(FileTime, UnixTimeConversion)
{
    struct Row
    {
        time_t sec;
        long nsec;
        uint64_t ticks;
    };
    // A FILETIME counts steps of 100 ns from 1601, which is 11644473600 seconds before the Unix
    // epoch. One second and 500 ns after the epoch therefore adds 10000000 + 5 steps to the first
    // row's value. The last row lies one second before 1601 and is held at 0 instead of wrapping
    // round to a huge number.
    const Row rows[] = {
        {0, 0, 116444736000000000ull},
        {1, 500, 116444736010000005ull},
        {-11644473600LL, 0, 0},
        {-11644473601LL, 0, 0},
    };
    for (const Row& r : rows)
    {
        const struct timespec ts
        {
            r.sec, r.nsec
        };
        const FILETIME ft = win32::UnixTimeToFileTime(ts);
        // The two halves are joined into one 64-bit count, the high half widened before it is
        // shifted.
        EXPECT_EQ((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, r.ticks) << r.sec;
    }
}

TEST(FileAttributes, Kinds)
{
    const std::string dir = testenv::MakeScratchDir("attrs");
    ASSERT_TRUE(testenv::WriteFile(dir + "plain", "x"));
    ASSERT_TRUE(testenv::WriteFile(dir + "ro", "x"));
    ASSERT_EQ(chmod((dir + "ro").c_str(), 0444), 0);
    ASSERT_TRUE(testenv::WriteFile(dir + ".hidden", "x"));
    ASSERT_EQ(symlink((dir + "nowhere").c_str(), (dir + "dangling").c_str()), 0);

    // These compare the whole value and not single bits: FILE_ATTRIBUTE_NORMAL stands alone and is
    // not combined with read-only, hidden or the link flag.
    EXPECT_EQ(GetFileAttributesA((dir + "plain").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesA((dir + "ro").c_str()), FILE_ATTRIBUTE_READONLY);
    // Hidden follows from the leading dot of the name.
    EXPECT_EQ(GetFileAttributesA((dir + ".hidden").c_str()), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(GetFileAttributesA(dir.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    // A dangling link still exists as a name.
    EXPECT_EQ(GetFileAttributesA((dir + "dangling").c_str()), FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(GetFileAttributesA((dir + "missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A trailing slash asks for a folder, so the plain file does not answer to it.
    EXPECT_EQ(GetFileAttributesA((dir + "plain/").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(""), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(nullptr), INVALID_FILE_ATTRIBUTES);
}

TEST(FileAttributes, ExactNameWithTimesAndSize)
{
    const std::string dir = testenv::MakeScratchDir("attrsex");
    ASSERT_TRUE(testenv::WriteFile(dir + "pic.jpg", std::string(5000, 'x')));
    // On Linux a star is an ordinary character in a file name, which lets the test tell an exact
    // lookup from a pattern.
    ASSERT_TRUE(testenv::WriteFile(dir + "a*b", "wild"));
    ASSERT_EQ(mkdir((dir + "sub").c_str(), 0755), 0);
    // Access time first, write time second. They differ, so swapping the two would be noticed, and
    // the 500 ns must survive as 5 steps.
    struct timespec times[2] = {{1600000000, 0}, {1500000000, 500}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir + "pic.jpg").c_str(), times, 0), 0);

    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExA((dir + "pic.jpg").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.nFileSizeLow, 5000u);
    const FILETIME written = win32::UnixTimeToFileTime(times[1]);
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, written.dwLowDateTime);
    EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, written.dwHighDateTime);
    const FILETIME accessed = win32::UnixTimeToFileTime(times[0]);
    EXPECT_EQ(data.ftLastAccessTime.dwLowDateTime, accessed.dwLowDateTime);

    // The name is taken as it stands: no other case, no wildcards.
    EXPECT_FALSE(GetFileAttributesExA((dir + "PIC.JPG").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // As a pattern this would find pic.jpg; taken as a name it finds nothing, while "a*b" below is
    // found because a file is really called that.
    EXPECT_FALSE(GetFileAttributesExA((dir + "p*").c_str(), GetFileExInfoStandard, &data));
    ASSERT_TRUE(GetFileAttributesExA((dir + "a*b").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 4u);

    ASSERT_TRUE(GetFileAttributesExA((dir + "sub").c_str(), GetFileExInfoStandard, &data));
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(data.nFileSizeLow, 0u);
    // The path is missing as well, yet the error names the parameter, so the information level is
    // checked before the path is looked up.
    EXPECT_FALSE(GetFileAttributesExA((dir + "gone").c_str(), GetFileExMaxInfoLevel, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(GetFileAttributesExA((dir + "pic.jpg").c_str(), GetFileExInfoStandard, nullptr));
    EXPECT_FALSE(GetFileAttributesExA("", GetFileExInfoStandard, &data));
}

TEST(FileOps, DeleteFile)
{
    const std::string dir = testenv::MakeScratchDir("delete");
    ASSERT_TRUE(testenv::WriteFile(dir + "f", "x"));
    ASSERT_TRUE(testenv::WriteFile(dir + "target", "keep"));
    ASSERT_EQ(symlink((dir + "target").c_str(), (dir + "link").c_str()), 0);

    EXPECT_TRUE(DeleteFileA((dir + "f").c_str()));
    EXPECT_EQ(access((dir + "f").c_str(), F_OK), -1);
    // The second attempt finds nothing and says so, instead of counting an absent file as deleted.
    EXPECT_FALSE(DeleteFileA((dir + "f").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Folders are refused.
    EXPECT_FALSE(DeleteFileA(dir.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // A link goes; its target stays.
    EXPECT_TRUE(DeleteFileA((dir + "link").c_str()));
    EXPECT_EQ(testenv::ReadFile(dir + "target"), "keep");
}

TEST(FileOps, CopyFile)
{
    const std::string dir = testenv::MakeScratchDir("copy");
    const std::string src = dir + "src", dst = dir + "dst";
    // The different ending makes a copy that lost its tail fail the comparison.
    ASSERT_TRUE(testenv::WriteFile(src, std::string(300000, 'a') + "end"));
    // The nanoseconds are no multiple of 100 on purpose of the check: passing through FILETIME
    // steps would turn 123456789 into 123456700.
    const struct timespec times[2] = {{1000000000, 0}, {1200000000, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, src.c_str(), times, 0), 0);

    ASSERT_TRUE(CopyFileA(src.c_str(), dst.c_str(), TRUE));
    EXPECT_EQ(testenv::ReadFile(dst), testenv::ReadFile(src));
    struct stat st;
    ASSERT_EQ(stat(dst.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);

    // Fail-if-exists keeps the destination; without it the destination is replaced, shorter or not.
    ASSERT_TRUE(testenv::WriteFile(src, "new"));
    EXPECT_FALSE(CopyFileA(src.c_str(), dst.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    // Still 300000 + 3 bytes from the first copy.
    EXPECT_EQ(testenv::ReadFile(dst).size(), 300003u);
    EXPECT_TRUE(CopyFileA(src.c_str(), dst.c_str(), FALSE));
    // Three bytes replace 300003; had the old file not been cut, its remainder would follow them.
    EXPECT_EQ(testenv::ReadFile(dst), "new");

    // Copying a file onto itself (here through a link) must not cut it.
    ASSERT_EQ(symlink(src.c_str(), (dir + "alias").c_str()), 0);
    // Both names lead to the same file. Emptying the destination before reading would destroy the
    // source, so the call must see that they are one.
    EXPECT_FALSE(CopyFileA(src.c_str(), (dir + "alias").c_str(), FALSE));
    EXPECT_EQ(testenv::ReadFile(src), "new");

    // A read-only destination is not overwritten.
    ASSERT_EQ(chmod(dst.c_str(), 0444), 0);
    EXPECT_FALSE(CopyFileA(src.c_str(), dst.c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    EXPECT_FALSE(CopyFileA((dir + "missing").c_str(), (dir + "x").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(CopyFileA(dir.c_str(), (dir + "x").c_str(), FALSE)); // folders are no files
}

TEST(FileOps, CreateDirectory)
{
    const std::string dir = testenv::MakeScratchDir("mkdir");
    EXPECT_TRUE(CreateDirectoryA((dir + "a").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA((dir + "a").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Only the last part of a path is created. The missing parent x is reported as
    // ERROR_PATH_NOT_FOUND, not made along the way.
    EXPECT_FALSE(CreateDirectoryA((dir + "x/y").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // A trailing slash on the new folder's name is accepted.
    EXPECT_TRUE(CreateDirectoryA((dir + "a/b/").c_str(), nullptr));
}

TEST(FileOps, CurrentDirectory)
{
    char before[4096];
    // The current folder belongs to the whole process, so it is noted here and set back at the end
    // for the tests that follow.
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    const std::string dir = testenv::MakeScratchDir("cwd");
    char real[4096];
    // The system reports the current folder with links resolved, so the expected path must be
    // resolved too.
    ASSERT_NE(realpath(dir.c_str(), real), nullptr);

    ASSERT_TRUE(SetCurrentDirectoryA(dir.c_str()));
    char buf[4096];
    // On success the result is the length without the terminator. When the buffer is too small it
    // is n + 1, the size to provide, so a caller can tell the cases apart by comparing the result
    // with its buffer size.
    const DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    EXPECT_EQ(std::string(buf), std::string(real));
    EXPECT_EQ(n, std::string(real).size());
    // Too small: the size needed, terminator included, and nothing written.
    char small[4] = {'?', '?', '?', '?'};
    EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), n + 1);
    EXPECT_EQ(small[0], '?');
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), n + 1);

    EXPECT_FALSE(SetCurrentDirectoryA((dir + "missing").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    ASSERT_TRUE(SetCurrentDirectoryA(before));
}

// Points TMPDIR at a scratch folder and removes BROVISTA_TEMP_DIR, so the tests neither depend on
// the user's settings nor touch the real temporary folder.
class PrivateTemp : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_base = testenv::MakeScratchDir("tmpbase");
        // MakeScratchDir ends its path with a slash; it is taken off so that the expected path
        // below has just one.
        m_base.pop_back();
        m_tmpdir = std::make_unique<EnvGuard>("TMPDIR", m_base.c_str());
        m_override = std::make_unique<EnvGuard>("BROVISTA_TEMP_DIR", nullptr);
        // The effective user id is part of the name, so users who share a temporary folder do not
        // meet at the same path.
        m_expected = m_base + "/brovista-" + std::to_string(geteuid());
    }
    void TearDown() override
    {
        m_override.reset();
        m_tmpdir.reset();
    }
    std::string m_base, m_expected;
    // Held by pointer because the guards are made in SetUp and must put the variables back in
    // TearDown.
    std::unique_ptr<EnvGuard> m_tmpdir, m_override;
};

TEST_F(PrivateTemp, MadeWithMode0700AndReused)
{
    const std::string dir = win32::PrivateTempDir();
    EXPECT_EQ(dir, m_expected + "/");
    // The mode leaves the folder to its owner alone; group and others get no rights at all.
    EXPECT_EQ(ModeOf(m_expected), 0700u);
    char buf[MAX_PATH + 1];
    // GetTempPathA gives the same folder, slash included, and returns its length without the
    // terminator.
    const DWORD n = GetTempPathA(sizeof buf, buf);
    EXPECT_EQ(std::string(buf), dir);
    EXPECT_EQ(n, dir.size());
    // A folder that is already right is used as it is, with its content.
    ASSERT_TRUE(testenv::WriteFile(dir + "keep", "k"));
    EXPECT_EQ(win32::PrivateTempDir(), dir);
    EXPECT_EQ(testenv::ReadFile(dir + "keep"), "k");
}

TEST_F(PrivateTemp, UnsafeFolderIsRefused)
{
    struct Case
    {
        const char* what;
        bool needsRoot;
        // Plants something at the shared path before PrivateTempDir looks there; base is a place
        // for helper folders.
        void (*make)(const std::string& path, const std::string& base);
    };
    // Each case breaks one condition: the mode must be 0700, the name must be a folder and not a
    // link or a file, and the folder must belong to the user. The link is refused although the
    // folder behind it has the right mode.
    const Case cases[] = {
        {"loose mode", false,
         [](const std::string& p, const std::string&) { mkdir(p.c_str(), 0700), chmod(p.c_str(), 0755); }},
        {"symlink to a private folder", false,
         [](const std::string& p, const std::string& base)
         {
             const std::string real = base + "/elsewhere";
             mkdir(real.c_str(), 0700);
             symlink(real.c_str(), p.c_str());
         }},
        {"plain file", false, [](const std::string& p, const std::string&) { testenv::WriteFile(p, "x"); }},
        {"other user's folder", true,
         [](const std::string& p, const std::string&)
         {
             mkdir(p.c_str(), 0700);
             (void)!chown(p.c_str(), 12345, 12345);
         }},
    };
    for (const Case& c : cases)
    {
        if (c.needsRoot && geteuid() != 0)
            continue; // only root can give a folder away
        SCOPED_TRACE(c.what);
        // A fresh base per case: each case plants its own trap at the shared name.
        const std::string base = testenv::MakeScratchDir("unsafe").substr(0);
        const std::string trimmed = base.substr(0, base.size() - 1);
        // Lives for one round of the loop, so the fixture's TMPDIR is back before the next case
        // begins.
        EnvGuard tmp("TMPDIR", trimmed.c_str());
        const std::string shared = trimmed + "/brovista-" + std::to_string(geteuid());
        c.make(shared, trimmed);
        struct stat before;
        // lstat records the planted entry itself, so for the link case the later comparison is
        // about the link and not its target.
        ASSERT_EQ(lstat(shared.c_str(), &before), 0);

        const std::string dir = win32::PrivateTempDir();
        ASSERT_FALSE(dir.empty());
        EXPECT_NE(dir, shared + "/");
        // The replacement keeps the shared name as its beginning and adds a dash and something
        // more, so it lies beside the refused entry.
        EXPECT_EQ(dir.rfind(shared + "-", 0), 0u) << dir;
        EXPECT_EQ(dir.back(), '/');
        const std::string made = dir.substr(0, dir.size() - 1);
        // The replacement must meet the conditions the planted entry failed: mode 0700, a real
        // folder, and owned by the user.
        EXPECT_EQ(ModeOf(made), 0700u);
        struct stat st;
        ASSERT_EQ(lstat(made.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, geteuid());
        // The same process keeps its own folder; the trap is left untouched.
        EXPECT_EQ(win32::PrivateTempDir(), dir);
        struct stat after;
        ASSERT_EQ(lstat(shared.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
    }
}

TEST_F(PrivateTemp, OverrideByEnvironment)
{
    const std::string over = testenv::MakeScratchDir("override");
    // Laid over the fixture's guard, which had removed the variable. It ends with the test body,
    // before TearDown runs, so the two restore in the right order.
    EnvGuard guard("BROVISTA_TEMP_DIR", over.substr(0, over.size() - 1).c_str());
    // The folder is used as given, without a brovista- folder inside it; only the trailing slash
    // is added.
    EXPECT_EQ(win32::PrivateTempDir(), over);
    char buf[MAX_PATH + 1];
    GetTempPathA(sizeof buf, buf);
    EXPECT_EQ(std::string(buf), over);
}

namespace
{

// The names in a folder, to see that a failed copy leaves nothing behind.
std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str()))
    {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    // readdir promises no order, so the lists are sorted to be compared as they stand.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(FileOps, CopyFileThatFailsMidwayLeavesTheDestinationAsItWas)
{
    const std::string dir = testenv::MakeScratchDir("copyfail");
    const std::string src = dir + "src", dst = dir + "dst";
    // 1 MiB against a limit of 64 KiB, so some bytes can be written before the copy fails.
    ASSERT_TRUE(testenv::WriteFile(src, std::string(1 << 20, 's')));
    const std::string old = "the destination's own bytes\n";
    struct Case
    {
        const char* what;
        std::string source;
        rlim_t sizeLimit; // for the copying process; RLIM_INFINITY: none
    } cases[] = {
        {"the disk refuses the bytes past a limit", src, 64 * 1024},
        {"the source gives a read error", "/proc/self/mem", RLIM_INFINITY},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testenv::WriteFile(dst, old));
        // An unusual mode, so a destination that was replaced by a new file with default rights
        // would be noticed.
        ASSERT_EQ(chmod(dst.c_str(), 0640), 0);
        const std::vector<std::string> before = Names(dir);
        // The copy runs in a child because a lowered hard limit on file size stays with the
        // process and would hamper the tests after it.
        testenv::ForkedChild child(
            [&]
            {
                signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of ending the process
                const rlimit limit{c.sizeLimit, c.sizeLimit};
                if (c.sizeLimit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    return 10;
                const BOOL copied = CopyFileA(c.source.c_str(), dst.c_str(), FALSE);
                // Only 1 is the wanted result: the copy failed and set an error. 10 means the
                // limit could not be set, 11 that the copy claimed success, and 12 that it failed
                // without giving a reason.
                return copied ? 11 : GetLastError() != ERROR_SUCCESS ? 1 : 12;
            },
            false);
        EXPECT_EQ(child.Result(), 1);
        EXPECT_EQ(testenv::ReadFile(dst), old);
        struct stat st
        {
        };
        EXPECT_EQ(stat(dst.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_EQ(Names(dir), before); // and no half copy beside it
    }
}

TEST(FileOps, CopyFileOverAnExistingFileKeepsItsModeAndItsLinks)
{
    const std::string dir = testenv::MakeScratchDir("copymode");
    const std::string src = dir + "src", dst = dir + "dst", link = dir + "link";
    ASSERT_TRUE(testenv::WriteFile(src, "fresh"));
    // Source and destination get different modes, so the check afterwards shows whose mode was
    // kept.
    ASSERT_EQ(chmod(src.c_str(), 0600), 0);
    ASSERT_TRUE(testenv::WriteFile(dst, "older and longer"));
    ASSERT_EQ(chmod(dst.c_str(), 0664), 0);
    // The target is relative and is found from the link's own folder, not from the current one.
    ASSERT_EQ(symlink("dst", link.c_str()), 0);

    // The copy is addressed to the link, but the new content must land in dst.
    ASSERT_TRUE(CopyFileA(src.c_str(), link.c_str(), FALSE));
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)); // the file behind the link was replaced, not the link
    EXPECT_EQ(testenv::ReadFile(dst), "fresh");
    ASSERT_EQ(stat(dst.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);

    // A new destination takes the source's mode; fail-if-exists keeps an existing one whole.
    ASSERT_TRUE(CopyFileA(src.c_str(), (dir + "new").c_str(), TRUE));
    ASSERT_EQ(stat((dir + "new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The source changes first; otherwise "fresh" in the destination would not show whether the
    // refused copy had written to it.
    ASSERT_TRUE(testenv::WriteFile(src, "other"));
    EXPECT_FALSE(CopyFileA(src.c_str(), (dir + "new").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(testenv::ReadFile(dir + "new"), "fresh");
    // Exactly the four known names remain, so neither the successful copies nor the refused one
    // left a temporary file behind.
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"dst", "link", "new", "src"}));
}
