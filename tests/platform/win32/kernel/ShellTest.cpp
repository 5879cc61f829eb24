/*
 * Exercises starting programs and documents, waiting on process handles and copying files through
 * the Win32 shell calls, with real scripts and folders in scratch directories. Small shell scripts
 * act as the started programs; they write down what they were given, and the tests read it back
 * once the process has ended. Documents, folders and addresses go to an opener named by an
 * environment variable, which a guard object sets for the length of a test. The file operations
 * run on a small tree that is built anew for each test.
 */
#include "shell.h"
#include "TestEnv.h"
#include "error.h"
#include "handle.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// Writes an executable shell script and returns its path, so that the call can be used in place.
// The interpreter line and the execute permission are both needed for it to start as a program.
std::string MakeScript(const std::string& path, const std::string& body)
{
    testenv::WriteFile(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path;
}

// Splits text at newlines. A newline at the very end adds no empty entry, while an empty line in
// the middle is kept: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t a = 0;
    while (a < text.size())
    {
        size_t nl = text.find('\n', a);
        if (nl == std::string::npos)
            nl = text.size();
        lines.push_back(text.substr(a, nl - a));
        a = nl + 1;
    }
    return lines;
}

// Starts a target through the shell and waits for what was started to end.
bool RunAndWait(const std::string& file, const char* params, DWORD* exitCode = nullptr)
{
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    // With this flag the call hands the process handle to the caller, who can then wait on it and
    // has to close it.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = "open";
    info.lpFile = file.c_str();
    info.lpParameters = params;
    info.nShow = SW_SHOW;
    // A failed start is returned to the caller without a test failure, since there is no process
    // to wait for.
    if (!ShellExecuteExA(&info))
        return false;
    EXPECT_GT(reinterpret_cast<intptr_t>(info.hInstApp), 32);
    EXPECT_NE(info.hProcess, nullptr);
    // The wait is limited to 20 seconds, so a target that never ends fails the test instead of
    // blocking it.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 20000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    if (exitCode)
        *exitCode = code;
    EXPECT_TRUE(CloseHandle(info.hProcess));
    return true;
}

// Names the opener for as long as the object lives. The destructor also runs when an ASSERT leaves
// the test early, so the setting does not reach later tests. It removes the variable and does not
// bring back an earlier value.
class OpenerGuard
{
  public:
    explicit OpenerGuard(const std::string& opener) { setenv("BROVISTA_OPENER", opener.c_str(), 1); }
    ~OpenerGuard() { unsetenv("BROVISTA_OPENER"); }
};

} // namespace

TEST(CommandLine, SplitsLikeWindows)
{
    struct Row
    {
        const char* line;
        std::vector<std::string> args;
    };
    // Backslashes are special just before a quote. An even number gives half as many, and the
    // quote opens or closes a quoted part; an odd number gives half, rounded down, and a literal
    // quote. So a\\\"b becomes a\"b, while a\\b stays as it is. Two quotes inside a quoted part
    // give one. Shell characters are ordinary text.
    const Row rows[] = {
        {"", {}},
        {"   \t ", {}},
        {"a b c", {"a", "b", "c"}},
        {"  a \t\tb  ", {"a", "b"}},
        {R"("a b" c)", {"a b", "c"}},
        {R"("" x)", {"", "x"}},
        {R"("")", {""}},
        {R"(ab"c d"ef)", {"abc def"}},
        {R"(a\b)", {R"(a\b)"}},
        {R"(a\\b)", {R"(a\\b)"}},
        {R"(a\"b)", {R"(a"b)"}},
        {R"(a\\"b c")", {R"(a\b c)"}},
        {R"(a\\\"b)", {R"(a\"b)"}},
        {R"("a""b")", {R"(a"b)"}},
        {R"("C:\Program Files\\" next)", {R"(C:\Program Files\)", "next"}},
        {R"(C:\Program Files\x)", {R"(C:\Program)", R"(Files\x)"}},
        {R"("unclosed quote)", {"unclosed quote"}},
        {R"(;rm -rf $HOME `x` | y > z)", {";rm", "-rf", "$HOME", "`x`", "|", "y", ">", "z"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(win32::SplitCommandLine(r.line), r.args) << r.line;
}

TEST(ShellStart, ProgramGetsArgumentsWithoutShell)
{
    const std::string dir = testenv::MakeScratchDir("exec");
    const std::string out = dir + "args.txt";
    // The script writes each argument on its own line, so the splitting can be read back, and ends
    // with a code that is neither success nor a common failure.
    const std::string script = MakeScript(dir + "prog.sh", "printf '%s\\n' \"$@\" > '" + out + "'\nexit 7\n");

    DWORD code = 0;
    // The raw strings need the delimiter x because the text itself contains a closing parenthesis
    // followed by a quote, which would end a plain raw string.
    const std::string params = R"x(one "two words" $HOME "$(touch )x" + dir + R"x(pwned)" ;x)x";
    ASSERT_TRUE(RunAndWait(script, params.c_str(), &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(Lines(testenv::ReadFile(out)),
              (std::vector<std::string>{"one", "two words", "$HOME", "$(touch " + dir + "pwned)", ";x"}));
    // Had a shell expanded the arguments, the touch command would have created this file.
    EXPECT_NE(access((dir + "pwned").c_str(), F_OK), 0);
}

TEST(ShellStart, RunsInGivenFolder)
{
    const std::string dir = testenv::MakeScratchDir("execdir");
    const std::string work = testenv::MakeScratchDir("work");
    // The output name is relative, so the file appears in whichever folder the script was started
    // in.
    const std::string script = MakeScript(dir + "pwd.sh", "pwd > here.txt\n");
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = script.c_str();
    info.lpDirectory = work.c_str();
    ASSERT_TRUE(ShellExecuteExA(&info));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    CloseHandle(info.hProcess);
    char real[4096];
    // The scratch path ends in a slash and may lead through symbolic links. realpath gives the
    // plain form that pwd is expected to print.
    ASSERT_NE(realpath(work.c_str(), real), nullptr);
    EXPECT_EQ(testenv::ReadFile(work + "here.txt"), std::string(real) + "\n");
}

TEST(ProcessHandle, StillActiveTimeoutAndExitCode)
{
    const std::string dir = testenv::MakeScratchDir("wait");
    // The script loops until the file "go" appears. The process is therefore certain to be running
    // during the first checks, and the test decides when it ends.
    const std::string script =
        MakeScript(dir + "waiter.sh", "while [ ! -f '" + dir + "go' ]; do sleep 0.02; done\nexit 3\n");
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = script.c_str();
    ASSERT_TRUE(ShellExecuteExA(&info));
    HANDLE h = info.hProcess;
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);

    // Returns at once in spite of the endless timeout: the script is still waiting for its file,
    // so waiting for its end would hang here.
    EXPECT_EQ(WaitForInputIdle(h, INFINITE), 0u);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(h, 100), WAIT_TIMEOUT);
    // Asks for 95 ms instead of the full 100, which leaves room for rounding in timers.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(95));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);

    ASSERT_TRUE(testenv::WriteFile(dir + "go", ""));
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0); // stays signalled
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, 3u);

    EXPECT_TRUE(CloseHandle(h));
    // After the close the value is no longer a handle: closing again, waiting and asking for the
    // exit code each have to fail.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_FALSE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(WaitForInputIdle(h, 0), WAIT_FAILED);
}

TEST(ProcessHandle, BadHandles)
{
    // Covers null, a tiny value, a large number that was never handed out, and all bits set, which
    // is INVALID_HANDLE_VALUE.
    for (uintptr_t v : {uintptr_t(0), uintptr_t(1), uintptr_t(4000000), ~uintptr_t(0)})
    {
        HANDLE h = reinterpret_cast<HANDLE>(v);
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED) << v;
        EXPECT_FALSE(CloseHandle(h)) << v;
    }
}

TEST(ShellStart, DocumentsFoldersAndAddressesGoToTheOpener)
{
    const std::string dir = testenv::MakeScratchDir("opener");
    const std::string record = dir + "opened.txt";
    // Records the number of arguments first, then the arguments. It appends, so a second start for
    // the same target would show up as additional lines.
    const std::string opener =
        MakeScript(dir + "opener.sh", "printf '%s\\n' \"$#\" \"$@\" >> '" + record + "'\n");
    OpenerGuard guard(opener);

    ASSERT_TRUE(testenv::WriteFile(dir + "photo.jpg", "\xff\xd8\xff"));
    ASSERT_TRUE(testenv::WriteFile(dir + "-h.jpg", "x"));
    // Marked executable but no program: still a document.
    ASSERT_TRUE(testenv::WriteFile(dir + "exec.jpg", "\xff\xd8\xff\xe0"));
    ASSERT_EQ(chmod((dir + "exec.jpg").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "album").c_str(), 0755), 0);

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    char real[4096];
    // Asks for the folder again instead of using dir, because the system's answer has symbolic
    // links resolved. Relative targets are expected with this prefix, absolute ones just as they
    // were given.
    ASSERT_NE(getcwd(real, sizeof real), nullptr);
    const std::string here = std::string(real) + "/";

    struct Row
    {
        std::string target;
        std::string expected;
    };
    const Row rows[] = {
        {dir + "photo.jpg", dir + "photo.jpg"},
        {"photo.jpg", here + "photo.jpg"},
        {"-h.jpg", here + "-h.jpg"}, // absolute, so it cannot pass for an option
        {"exec.jpg", here + "exec.jpg"},
        {dir + "album", dir + "album"},
        {"https://example.com/a?b=1&c=$(id)", "https://example.com/a?b=1&c=$(id)"},
        {"HTTP://example.com/", "HTTP://example.com/"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"file:///tmp/x y", "file:///tmp/x y"},
    };
    for (const Row& r : rows)
    {
        // The opener appends, so the record of the row before has to go first.
        unlink(record.c_str());
        DWORD code = 99;
        // The parameters must not reach the opener: the record is expected to hold the count 1 and
        // the target alone.
        ASSERT_TRUE(RunAndWait(r.target, "ignored params", &code)) << r.target;
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(Lines(testenv::ReadFile(record)), (std::vector<std::string>{"1", r.expected})) << r.target;
    }
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    ASSERT_EQ(chdir(cwd), 0);

    // ShellExecute reports success above 32.
    unlink(record.c_str());
    EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, nullptr, (dir + "photo.jpg").c_str(), nullptr,
                                                       nullptr, SW_SHOWMAXIMIZED)),
              32);
}

TEST(ShellStart, Failures)
{
    const std::string dir = testenv::MakeScratchDir("fail");
    ASSERT_TRUE(testenv::WriteFile(dir + "doc.txt", "x"));
    struct Row
    {
        const char* verb;
        std::string file;
        DWORD error;
        intptr_t seError;
    };
    // "openx" shows that a verb has to match as a whole and not by its beginning. In the last row
    // a plain file stands where a folder is needed, which is reported as a missing path and not as
    // a missing file.
    const Row rows[] = {
        {"open", dir + "missing.jpg", ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
        {nullptr, "", ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
        {"print", dir + "doc.txt", ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
        {"openx", dir + "doc.txt", ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
        {"open", dir + "doc.txt/x", ERROR_PATH_NOT_FOUND, SE_ERR_PNF},
    };
    for (const Row& r : rows)
    {
        SHELLEXECUTEINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = r.verb;
        info.lpFile = r.file.c_str();
        EXPECT_FALSE(ShellExecuteExA(&info)) << r.file;
        EXPECT_EQ(GetLastError(), r.error) << r.file;
        EXPECT_EQ(reinterpret_cast<intptr_t>(info.hInstApp), r.seError) << r.file;
        EXPECT_EQ(info.hProcess, nullptr);
    }
    // A missing opener is a missing association.
    OpenerGuard guard(dir + "no-such-opener");
    EXPECT_EQ(reinterpret_cast<intptr_t>(
                  ShellExecuteA(nullptr, "open", (dir + "doc.txt").c_str(), nullptr, nullptr, SW_SHOW)),
              SE_ERR_NOASSOC);
}

namespace
{

// Runs one copy and returns the shell's result. The sources become a list in which each name ends
// in a zero and one more zero ends the list: {"a", "b"} is stored as a\0b\0\0. No sources give an
// empty list.
int CopyOp(const std::vector<std::string>& from, const std::string& to, FILEOP_FLAGS flags,
           BOOL* aborted = nullptr)
{
    std::string list;
    for (const std::string& f : from)
    {
        list += f;
        list.push_back('\0');
    }
    list.push_back('\0');
    std::string dest = to;
    dest.push_back('\0');
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_COPY;
    op.pFrom = list.c_str();
    op.pTo = dest.c_str();
    op.fFlags = flags;
    // Set to TRUE beforehand, so that a FALSE afterwards must have been written by the call.
    op.fAnyOperationsAborted = TRUE;
    const int rc = SHFileOperationA(&op);
    if (aborted)
        *aborted = op.fAnyOperationsAborted;
    return rc;
}

// Answers each question in advance: no progress display, no confirmation for overwriting or for
// making folders, and no error messages.
constexpr FILEOP_FLAGS kQuiet = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;

// Builds two nested folders, four files whose content is one letter each, and a relative symbolic
// link. The upper-case extension of b.JPG serves the pattern tests.
std::string MakeTree(const std::string& root)
{
    mkdir(root.c_str(), 0755);
    mkdir((root + "/sub").c_str(), 0755);
    mkdir((root + "/sub/deep").c_str(), 0755);
    testenv::WriteFile(root + "/a.txt", "A");
    testenv::WriteFile(root + "/b.JPG", "B");
    testenv::WriteFile(root + "/sub/c.txt", "C");
    testenv::WriteFile(root + "/sub/deep/d.txt", "D");
    symlink("a.txt", (root + "/link").c_str());
    return root;
}

} // namespace

TEST(FileOperation, CopiesFolderTrees)
{
    const std::string dir = testenv::MakeScratchDir("shcopy");
    const std::string src = MakeTree(dir + "src");

    // To a new name: the copy takes that name.
    ASSERT_EQ(CopyOp({src}, dir + "dst", kQuiet), 0);
    EXPECT_EQ(testenv::ReadFile(dir + "dst/a.txt"), "A");
    EXPECT_EQ(testenv::ReadFile(dir + "dst/sub/deep/d.txt"), "D");
    char target[64] = {};
    // readlink adds no terminator, so the buffer starts zeroed and its last byte is held back. The
    // call succeeds just on a link, so this also shows that the link was not copied as a file.
    ASSERT_GT(readlink((dir + "dst/link").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "a.txt");

    // Into an existing folder: the copy goes inside it.
    ASSERT_EQ(mkdir((dir + "into").c_str(), 0755), 0);
    ASSERT_EQ(CopyOp({src}, dir + "into", kQuiet), 0);
    EXPECT_EQ(testenv::ReadFile(dir + "into/src/sub/c.txt"), "C");

    // A folder never goes into itself.
    EXPECT_NE(CopyOp({src}, src + "/sub/inner", kQuiet), 0);
    EXPECT_NE(access((src + "/sub/inner").c_str(), F_OK), 0);
}

TEST(FileOperation, WildcardsAndLists)
{
    const std::string dir = testenv::MakeScratchDir("shwild");
    const std::string src = MakeTree(dir + "src");

    // Only matching entries, case ignored; the destination folder is made.
    ASSERT_EQ(CopyOp({src + "/*.TXT"}, dir + "w1", kQuiet), 0);
    EXPECT_EQ(testenv::ReadFile(dir + "w1/a.txt"), "A");
    EXPECT_NE(access((dir + "w1/b.JPG").c_str(), F_OK), 0);
    EXPECT_NE(access((dir + "w1/sub").c_str(), F_OK), 0);

    // "*" takes folders too, whole.
    ASSERT_EQ(CopyOp({src + "/*"}, dir + "w2/", kQuiet), 0);
    EXPECT_EQ(testenv::ReadFile(dir + "w2/b.JPG"), "B");
    EXPECT_EQ(testenv::ReadFile(dir + "w2/sub/deep/d.txt"), "D");

    // Files only.
    ASSERT_EQ(CopyOp({src + "/*"}, dir + "w3", kQuiet | FOF_FILESONLY), 0);
    EXPECT_EQ(testenv::ReadFile(dir + "w3/a.txt"), "A");
    EXPECT_NE(access((dir + "w3/sub").c_str(), F_OK), 0);

    // Several sources into one folder.
    ASSERT_EQ(CopyOp({src + "/a.txt", src + "/sub/c.txt"}, dir + "w4", kQuiet), 0);
    EXPECT_EQ(testenv::ReadFile(dir + "w4/a.txt"), "A");
    EXPECT_EQ(testenv::ReadFile(dir + "w4/c.txt"), "C");

    // A single file to a new name, parents made.
    ASSERT_EQ(CopyOp({src + "/b.JPG"}, dir + "new/parent/b2.jpg", kQuiet), 0);
    EXPECT_EQ(testenv::ReadFile(dir + "new/parent/b2.jpg"), "B");
}

TEST(FileOperation, OverwriteAndFailures)
{
    const std::string dir = testenv::MakeScratchDir("shover");
    const std::string src = MakeTree(dir + "src");
    ASSERT_EQ(mkdir((dir + "out").c_str(), 0755), 0);
    ASSERT_TRUE(testenv::WriteFile(dir + "out/a.txt", "old"));

    // Without confirmation nobody can be asked: nothing is overwritten, the operation is aborted.
    BOOL aborted = FALSE;
    // FOF_NOCONFIRMATION is missing here, so the existing file raises a question that cannot be
    // answered.
    EXPECT_NE(CopyOp({src + "/a.txt"}, dir + "out", FOF_SILENT | FOF_NOERRORUI, &aborted), 0);
    EXPECT_TRUE(aborted);
    EXPECT_EQ(testenv::ReadFile(dir + "out/a.txt"), "old");

    EXPECT_EQ(CopyOp({src + "/a.txt"}, dir + "out", kQuiet, &aborted), 0);
    EXPECT_FALSE(aborted);
    EXPECT_EQ(testenv::ReadFile(dir + "out/a.txt"), "A");

    EXPECT_NE(CopyOp({dir + "missing"}, dir + "out", kQuiet), 0);
    // Opening the target for writing first would empty the source, so the next check makes sure
    // that the content is still there.
    EXPECT_NE(CopyOp({src + "/a.txt"}, src + "/a.txt", kQuiet), 0); // onto itself
    EXPECT_EQ(testenv::ReadFile(src + "/a.txt"), "A");
    EXPECT_NE(CopyOp({}, dir + "out", kQuiet), 0);

    // A rename never replaces what is there.
    SHFILEOPSTRUCTA ren{};
    ren.wFunc = FO_RENAME;
    // One added zero is enough: together with the terminator that c_str supplies, it forms the
    // double zero that ends a list.
    std::string from = src + "/a.txt";
    from.push_back('\0');
    std::string to = src + "/b.JPG";
    to.push_back('\0');
    ren.pFrom = from.c_str();
    ren.pTo = to.c_str();
    // The error code is the return value itself. Both files are read afterwards, since a refused
    // rename must leave source and target unchanged.
    EXPECT_EQ(SHFileOperationA(&ren), static_cast<int>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(testenv::ReadFile(src + "/b.JPG"), "B");
    EXPECT_EQ(testenv::ReadFile(src + "/a.txt"), "A");
}
