/*
 * Checks path names as text first, then the calls that touch the disk, run programs and list
 * folders. The text tests are tables of a path and its expected result; the others build what they
 * need in a scratch folder, whose path ends in a separator so that names can simply be appended.
 * Results are turned into standard strings before they are compared. The current folder and the
 * environment belong to the whole process, so a test that changes either one puts it back.
 */
#include "GFileName.h"
#include "GDirScan.h"
#include "GTime.h"
#include "GTmpCurDir.h"
#include "TestEnv.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// Copies by length, so bytes outside ASCII and any embedded zero take part in the comparison.
std::string S(const GString& s)
{
    return std::string(s.GetData(), static_cast<size_t>(s.GetLength()));
}

std::vector<std::string> Pieces(const GStringVector& v)
{
    std::vector<std::string> r;
    for (const GString& s : v)
        r.push_back(S(s));
    return r;
}

// Resolves symbolic links, because the system reports the current folder by its real path while
// the scratch folder may be reached through a link. A path that does not exist gives an empty
// string.
std::string RealPath(const std::string& path)
{
    char buf[4096];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The first line names the interpreter and the mode sets the execute bit; a direct start of the
// script needs both.
std::string MakeScript(const std::string& path, const std::string& body)
{
    testenv::WriteFile(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path;
}

// Restores the current folder whatever a test does.
class KeepCwd
{
  public:
    KeepCwd() { m_ok = getcwd(m_dir, sizeof m_dir) != nullptr; }
    ~KeepCwd()
    {
        if (m_ok)
            (void)!chdir(m_dir);
    }

  private:
    char m_dir[4096];
    bool m_ok;
};

} // namespace

// The folder keeps its trailing separator, so folder and file name put together give the path
// again. The last full stop in the file name divides title and extension, which makes ".hidden" an
// empty title with the extension "hidden". Extensions come back in lower case, as "jpg" for
// "Holiday.Trip.JPG".
TEST(GFileName, Parts)
{
    struct Row
    {
        const char* path;
        const char* folder;
        const char* fileName;
        const char* title;
        const char* extension;
    };
    const Row rows[] = {
        {"/Pics/Holiday.Trip.JPG", "/Pics/", "Holiday.Trip.JPG", "Holiday.Trip", "jpg"},
        {"README", "", "README", "README", ""},
        {"/x/", "/x/", "", "", ""},
        {"/", "/", "", "", ""},
        {"", "", "", "", ""},
        {"a.b/c", "a.b/", "c", "c", ""}, // a full stop in the folder is no extension
        {".hidden", "", ".hidden", "", "hidden"},
        {"/a/name.", "/a/", "name.", "name", ""},
        {"C:\\x\\y.jpg", "", "C:\\x\\y.jpg", "C:\\x\\y", "jpg"}, // a backslash is an ordinary character
        {"/a/b.T\xC9X", "/a/", "b.T\xC9X", "b", "t\xC9x"},       // lower-casing is ASCII only
    };
    for (const Row& r : rows)
    {
        const GFileName name(r.path);
        EXPECT_EQ(S(name.GetDirectory()), r.folder) << r.path;
        EXPECT_EQ(S(name.GetFileName(true)), r.fileName) << r.path;
        EXPECT_EQ(S(name.GetFileName(false)), r.title) << r.path;
        EXPECT_EQ(S(name.GetExtension()), r.extension) << r.path;
        EXPECT_EQ(name.HasExtension(), *r.extension != 0) << r.path;
        EXPECT_EQ(S(name), r.path); // the name is left unchanged
    }
}

// A leading separator yields an empty first piece, which is how an absolute path can be told from
// a relative one, while a trailing separator adds nothing. So "/" gives one empty piece and the
// empty path gives none.
TEST(GFileName, SplitPath)
{
    struct Row
    {
        const char* path;
        std::vector<std::string> pieces;
    };
    const Row rows[] = {
        {"/a/b/c.jpg", {"", "a", "b", "c.jpg"}},
        {"/a/b/", {"", "a", "b"}},
        {"a/b", {"a", "b"}},
        {"a", {"a"}},
        {"", {}},
        {"/", {""}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Pieces(GFileName(r.path).SplitPath()), r.pieces) << r.path;
}

// Each row applies one change to a fresh name. With true, SetFileName keeps the old extension in
// its lower-case form, so "b.PNG" turns into "b_1.png"; with false, the new name replaces
// everything after the folder.
TEST(GFileName, Changes)
{
    struct Row
    {
        const char* path;
        void (*change)(GFileName&);
        const char* result;
    };
    const Row rows[] = {
        {"/x/b.PNG", [](GFileName& f) { f.SetFileName("b_1", true); }, "/x/b_1.png"},
        {"/x/b.PNG", [](GFileName& f) { f.SetFileName("c.gif", false); }, "/x/c.gif"},
        {"README", [](GFileName& f) { f.SetFileName("COPY", true); }, "COPY."},
        {"/x/b.PNG", [](GFileName& f) { f.SetExtension("tif"); }, "/x/b.tif"},
        {"/x/a.b.c", [](GFileName& f) { f.SetExtension("d"); }, "/x/a.b.d"},
        {"/x/noext", [](GFileName& f) { f.SetExtension("jpg"); }, "/x/noext.jpg"},
        {"/x", [](GFileName& f) { f.AppendSeparator(); }, "/x/"},
        {"/x/", [](GFileName& f) { f.AppendSeparator(); }, "/x/"},
        {"", [](GFileName& f) { f.AppendSeparator(); }, "/"},
        {"/x", [](GFileName& f) { f.AppendDirectory("y"); }, "/x/y/"},
        {"/x/", [](GFileName& f) { f.AppendDirectory("y"); }, "/x/y/"},
        {"/a/b.jpg", [](GFileName& f) { f.RemoveLastComponent(); }, "/a/"},
        {"/a/b/", [](GFileName& f) { f.RemoveLastComponent(); }, "/a/"},
        {"/a", [](GFileName& f) { f.RemoveLastComponent(); }, "/"},
        {"a/b", [](GFileName& f) { f.RemoveLastComponent(); }, "a/"},
        {"a", [](GFileName& f) { f.RemoveLastComponent(); }, "/"},
    };
    for (const Row& r : rows)
    {
        GFileName name(r.path);
        r.change(name);
        EXPECT_EQ(S(name), r.result) << r.path;
    }
}

// The result tells whether the last folder was newly made, so a folder that already exists gives
// false. Callers cannot read false as a missing folder. The rows depend on a/b/c having been
// created just before them.
TEST(GFileName, CreateDirectories)
{
    const std::string base = testenv::MakeScratchDir("mkdirs");
    ASSERT_EQ(mkdir((base + "a").c_str(), 0755), 0);
    ASSERT_TRUE(testenv::WriteFile(base + "file", "x"));

    // An absolute path starts at the root, which is never created.
    EXPECT_TRUE(GFileName((base + "a/b/c").c_str()).CreateDirectories());
    EXPECT_TRUE(IsFolder(base + "a/b"));
    EXPECT_TRUE(IsFolder(base + "a/b/c"));

    struct Row
    {
        std::string path;
        bool result;
        const char* made; // a folder that must exist afterwards, or null
    };
    const Row rows[] = {
        {base + "a/b/c", false, nullptr},                        // exists already
        {base + "a/b/c/", false, nullptr},                       // a trailing separator makes no difference
        {base + "t/u/", true, "t/u"},                            //
        {base + "d//e", true, "d/e"},                            // doubled separators name nothing
        {base + "file/x", false, nullptr},                       // a file stands in the way
        {base + "a/b/" + std::string(300, 'n'), false, nullptr}, // the last folder cannot be made
        {"/", false, nullptr},                                   // the root exists
        {"", false, nullptr},                                    // nothing to make
    };
    for (const Row& r : rows)
    {
        EXPECT_EQ(GFileName(r.path.c_str()).CreateDirectories(), r.result) << r.path;
        if (r.made)
        {
            EXPECT_TRUE(IsFolder(base + r.made)) << r.path;
        }
    }

    // A relative path starts at the current folder.
    KeepCwd keep;
    ASSERT_EQ(chdir(base.c_str()), 0);
    EXPECT_TRUE(GFileName("rel/one/two").CreateDirectories());
    EXPECT_TRUE(IsFolder(base + "rel/one/two"));
    EXPECT_TRUE(GFileName("single").CreateDirectories());
    EXPECT_TRUE(IsFolder(base + "single"));
}

TEST(GFileName, FileSystemTests)
{
    const std::string dir = testenv::MakeScratchDir("fs");
    ASSERT_TRUE(testenv::WriteFile(dir + "f.txt", "content"));
    ASSERT_EQ(mkdir((dir + "sub").c_str(), 0755), 0);
    struct Row
    {
        std::string path;
        bool file, folder;
    };
    const Row rows[] = {
        {dir + "f.txt", true, false},    {dir + "sub", false, true}, {dir + "sub/", false, true},
        {dir + "missing", false, false}, {"", false, false},
    };
    // Each path is put to both questions: a folder is not a file, a file is not a folder, and a
    // missing or empty path is neither.
    for (const Row& r : rows)
    {
        EXPECT_EQ(GFileName(r.path.c_str()).FileExists(), r.file) << r.path;
        EXPECT_EQ(GFileName(r.path.c_str()).DirExists(), r.folder) << r.path;
    }

    const GFileName f((dir + "f.txt").c_str());
    const GFileName copy((dir + "copy.txt").c_str());
    // The old content is longer than the new, so a copy that overwrote without cutting the file
    // short would leave a tail behind.
    ASSERT_TRUE(testenv::WriteFile(dir + "copy.txt", "older and longer"));
    EXPECT_TRUE(f.CopyTo(copy)); // overwrites
    EXPECT_EQ(testenv::ReadFile(dir + "copy.txt"), "content");
    EXPECT_TRUE(copy.Delete());
    EXPECT_FALSE(copy.FileExists());
    // Deleting a file that is already gone reports failure, and so does deleting a folder, which
    // stays in place.
    EXPECT_FALSE(copy.Delete());
    EXPECT_FALSE(GFileName((dir + "sub").c_str()).Delete());
    EXPECT_TRUE(IsFolder(dir + "sub"));
}

TEST(GFileName, LastWriteTime)
{
    const std::string dir = testenv::MakeScratchDir("mtime");
    const std::string path = dir + "f.jpg";
    ASSERT_TRUE(testenv::WriteFile(path, "x"));
    const time_t when = 1200000000; // January 2008: no daylight-saving change near it
    // The first entry is the access time and the second the modification time; both are set alike.
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    GTime t;
    ASSERT_TRUE(GFileName(path.c_str()).GetLastWriteTime(t));
    EXPECT_EQ(t.GetValue(), when);
    SYSTEMTIME st{};
    ASSERT_TRUE(t.ToSystemTime(st));
    struct tm local;
    // The expected values come from the system's own local time, so the test holds in any time
    // zone. The C structure counts years from 1900 and months from 0, hence the corrections below.
    ASSERT_NE(localtime_r(&when, &local), nullptr);
    EXPECT_EQ(st.wYear, local.tm_year + 1900);
    EXPECT_EQ(st.wMonth, local.tm_mon + 1);
    EXPECT_EQ(st.wDay, local.tm_mday);
    EXPECT_EQ(st.wHour, local.tm_hour);
    EXPECT_EQ(st.wMinute, local.tm_min);
    EXPECT_EQ(st.wSecond, local.tm_sec);

    EXPECT_FALSE(GFileName((dir + "missing").c_str()).GetLastWriteTime(t));
    EXPECT_FALSE(GFileName(dir.c_str()).GetLastWriteTime(t)); // a folder is no file
}

// The current folder is reported with a trailing separator, ready for a name to be appended, and a
// failed change leaves it as it was.
TEST(GFileName, CurrentFolder)
{
    KeepCwd keep;
    const std::string dir = testenv::MakeScratchDir("cur");
    ASSERT_TRUE(GFileName(dir.c_str()).SetCurrentDir());
    EXPECT_EQ(S(GetCurrentDir()), RealPath(dir) + "/");
    EXPECT_FALSE(GFileName((dir + "missing").c_str()).SetCurrentDir());
    EXPECT_EQ(S(GetCurrentDir()), RealPath(dir) + "/");

    // The root ends in the separator already and gets no second one.
    ASSERT_TRUE(GFileName("/").SetCurrentDir());
    EXPECT_EQ(S(GetCurrentDir()), "/");
}

// Nests two scopes to show that each one returns to the folder that was current when it was built,
// not to the one the test began in.
TEST(GTmpCurDir, RestoresTheFolder)
{
    KeepCwd keep;
    const std::string a = testenv::MakeScratchDir("cura"), b = testenv::MakeScratchDir("curb");
    ASSERT_EQ(chdir(a.c_str()), 0);
    {
        GTmpCurDir scope(GFileName(b.c_str()));
        EXPECT_EQ(S(GetCurrentDir()), RealPath(b) + "/");
        {
            // Without a folder to enter, it only remembers the current one and undoes the chdir
            // that follows.
            GTmpCurDir inner;
            ASSERT_EQ(chdir("/"), 0);
        }
        EXPECT_EQ(S(GetCurrentDir()), RealPath(b) + "/");
    }
    EXPECT_EQ(S(GetCurrentDir()), RealPath(a) + "/");
    {
        // The constructor cannot report that the folder is missing: work inside the scope simply
        // goes on in the old folder, so a caller who cares has to check.
        GTmpCurDir failing(GFileName((a + "missing").c_str())); // ignored
        EXPECT_EQ(S(GetCurrentDir()), RealPath(a) + "/");
    }
    EXPECT_EQ(S(GetCurrentDir()), RealPath(a) + "/");
}

TEST(GFileName, TempDirIsPrivate)
{
    const GFileName dir = GetTempDir();
    ASSERT_FALSE(dir.IsEmpty());
    EXPECT_EQ(dir[dir.GetLength() - 1], '/');
    const char* tmp = std::getenv("TMPDIR");
    // The test needs TMPDIR to be set, because the expected path is built from it together with
    // the effective user id.
    ASSERT_NE(tmp, nullptr);
    EXPECT_EQ(S(dir), std::string(tmp) + "/brovista-" + std::to_string(geteuid()) + "/");
    struct stat st;
    // Uses lstat so that a symbolic link in the folder's place would fail the check instead of
    // being followed. The mask includes the special bits too, so the mode must be exactly 0700.
    ASSERT_EQ(lstat(S(dir).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// The script writes each argument on a line of its own, which makes the splitting visible: the
// quoted "a b" arrives as one argument without its quotes, and c as a second.
TEST(GFileName, ExecuteWaitsAndReportsExitCode)
{
    const std::string dir = testenv::MakeScratchDir("execute");
    const std::string out = dir + "args";
    const GFileName script(
        MakeScript(dir + "run.sh", "printf '%s\\n' \"$@\" > '" + out + "'\nexit 42\n").c_str());
    DWORD code = 0;
    ASSERT_TRUE(script.Execute("\"a b\" c", true, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(testenv::ReadFile(out), "a b\nc\n");
    ASSERT_TRUE(script.Execute("", true));   // no place for the code is fine
    EXPECT_EQ(testenv::ReadFile(out), "\n"); // printf with no arguments prints one empty line

    // Without waiting the call returns while the program still runs.
    const GFileName slow(MakeScript(dir + "slow.sh", "while [ ! -f '" + dir + "go' ] && [ -d '" + dir +
                                                         "' ]; do sleep 0.02; done\ntouch '" + dir +
                                                         "done'\n")
                             .c_str());
    code = 1234;
    ASSERT_TRUE(slow.Execute("", false, &code));
    // Without waiting there is no exit code yet, so the caller's variable keeps the value it had.
    EXPECT_EQ(code, 1234u);
    EXPECT_NE(access((dir + "done").c_str(), F_OK), 0);
    testenv::WriteFile(dir + "go", "");
    // Wait for it to end, so that it never outlives the test program (and its sandbox).
    for (int i = 0; i < 500 && access((dir + "done").c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(access((dir + "done").c_str(), F_OK), 0);

    EXPECT_FALSE(GFileName((dir + "missing.sh").c_str()).Execute("", true, &code));
}

// The target holds a space, an ampersand and backquotes. It must reach the opener as one argument,
// exactly as given; if a shell had read it on the way, the record would be split or changed.
TEST(GFileName, ShellOpenHandsTheTargetToTheOpener)
{
    const std::string dir = testenv::MakeScratchDir("shellopen");
    const std::string record = dir + "opened";
    const std::string opener =
        MakeScript(dir + "opener.sh", "printf '%s\\n' \"$@\" > '" + record + ".part'\nmv '" + record +
                                          ".part' '" + record + "'\n");
    setenv("BROVISTA_OPENER", opener.c_str(), 1);
    ShellOpen("https://example.com/?q=a b&c=`id`");
    // Removed straight after the call, so ShellOpen has to pick up the opener before it returns.
    unsetenv("BROVISTA_OPENER");
    // There is no handle to wait on: look for the record for a while.
    for (int i = 0; i < 500 && access(record.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(testenv::ReadFile(record), "https://example.com/?q=a b&c=`id`\n");
}

TEST(GFileName, CopyFilesShell)
{
    const std::string dir = testenv::MakeScratchDir("copyshell");
    ASSERT_EQ(mkdir((dir + "src").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "src/inner").c_str(), 0755), 0);
    ASSERT_TRUE(testenv::WriteFile(dir + "src/a.jpg", "A"));
    ASSERT_TRUE(testenv::WriteFile(dir + "src/b.png", "B"));
    ASSERT_TRUE(testenv::WriteFile(dir + "src/inner/c.jpg", "C"));

    // The destination does not exist yet, so it becomes the copy of src itself: the file is found
    // at tree/inner, not at tree/src/inner.
    EXPECT_TRUE(CopyFilesShell(GFileName((dir + "src").c_str()), GFileName((dir + "tree").c_str())));
    EXPECT_EQ(testenv::ReadFile(dir + "tree/inner/c.jpg"), "C");
    // The pattern selects within the folder, and the destination folder is created for the
    // matches.
    EXPECT_TRUE(CopyFilesShell(GFileName((dir + "src/*.jpg").c_str()), GFileName((dir + "jpgs").c_str())));
    EXPECT_EQ(testenv::ReadFile(dir + "jpgs/a.jpg"), "A");
    EXPECT_NE(access((dir + "jpgs/b.png").c_str(), F_OK), 0);
    // Confirmations are answered with yes.
    ASSERT_TRUE(testenv::WriteFile(dir + "src/a.jpg", "A2"));
    EXPECT_TRUE(CopyFilesShell(GFileName((dir + "src/a.jpg").c_str()), GFileName((dir + "jpgs").c_str())));
    EXPECT_EQ(testenv::ReadFile(dir + "jpgs/a.jpg"), "A2");
    EXPECT_FALSE(CopyFilesShell(GFileName((dir + "nothing").c_str()), GFileName((dir + "x").c_str())));
}

namespace
{

// Starts from the entry the scan already stands on, since the first match is found when the search
// starts, and leaves the scan at its end. The folder flags, when asked for, line up with the names
// by index.
std::vector<std::string> ScanAll(GDirScan& scan, std::vector<bool>* folders = nullptr)
{
    std::vector<std::string> names;
    for (; scan.IsValid(); scan.Next())
    {
        names.push_back(S(scan.GetFileName()));
        if (folders)
            folders->push_back(scan.IsDirectory());
    }
    return names;
}

} // namespace

TEST(GDirScan, Entries)
{
    const std::string empty = testenv::MakeScratchDir("scanempty");
    {
        // With true the entries "." and ".." are left out, so an empty folder has no first match.
        // The scan can still be queried in that state and answers with an empty name and false.
        GDirScan scan(GFileName((empty + "*").c_str()), true);
        EXPECT_FALSE(scan.IsValid());
        EXPECT_FALSE(scan.Next());
        EXPECT_EQ(S(scan.GetFileName()), "");
        EXPECT_FALSE(scan.IsDirectory());
    }
    {
        GDirScan scan(GFileName((empty + "*").c_str()), false);
        EXPECT_EQ(ScanAll(scan), (std::vector<std::string>{".", ".."}));
    }

    const std::string dir = testenv::MakeScratchDir("scan");
    ASSERT_TRUE(testenv::WriteFile(dir + "b.jpg", ""));
    ASSERT_TRUE(testenv::WriteFile(dir + "A.JPG", ""));
    ASSERT_TRUE(testenv::WriteFile(dir + "c.png", ""));
    ASSERT_EQ(mkdir((dir + "folder.jpg").c_str(), 0755), 0);

    // The pattern ignores case, so "A.JPG" matches, and it applies to folders as well as files.
    // The expected list has a fixed order, so the scan may not return entries just as the file
    // system stores them.
    GDirScan scan(GFileName((dir + "*.jpg").c_str()), true);
    std::vector<bool> folders;
    EXPECT_EQ(ScanAll(scan, &folders), (std::vector<std::string>{"A.JPG", "b.jpg", "folder.jpg"}));
    EXPECT_EQ(folders, (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(scan.IsValid());

    // Start ends the old search and begins again.
    EXPECT_TRUE(scan.Start(GFileName((dir + "*.png").c_str())));
    EXPECT_EQ(S(scan.GetFileName()), "c.png");
    EXPECT_FALSE(scan.Next());
    // A folder that does not exist gives false from Start, just as a search without matches leaves
    // the scan invalid.
    EXPECT_FALSE(scan.Start(GFileName((dir + "missing/*").c_str())));
}
