/*
 * Drives SHFileOperationA through copying, moving and deleting, and checks the result both on disk
 * and in the questions it asked. FileOp builds the request and returns the result code, and can
 * also hand back the aborted flag. Where questions or progress matter, the fixture puts a
 * ScriptedUi in place of the current interface, which answers from a prepared list and counts the
 * calls. The tests on plain behaviour pass FOF_SILENT and FOF_NOCONFIRMATION, so nothing is asked
 * there. Each test works in a scratch folder of its own.
 */
#include "TestEnv.h"
#include "error.h"
#include "shell.h"

#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// The names form one buffer in which each ends with a null and an additional null closes the list:
// {"a", "b"} becomes a\0b\0\0. Without the last null a reader would run on past the end.
std::string List(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& n : names)
    {
        list += n;
        list.push_back('\0');
    }
    list.push_back('\0');
    return list;
}

int FileOp(UINT func, const std::vector<std::string>& from, const std::string& to, FILEOP_FLAGS flags,
           BOOL* aborted = nullptr)
{
    // The request holds bare pointers into these two strings, so they must live until the call has
    // returned.
    const std::string source = List(from);
    const std::string dest = List({to});
    SHFILEOPSTRUCTA op{};
    op.wFunc = func;
    op.pFrom = source.c_str();
    // An empty target means there is none, as for deleting, and is passed as null rather than as
    // an empty list.
    op.pTo = to.empty() ? nullptr : dest.c_str();
    op.fFlags = flags;
    const int rc = SHFileOperationA(&op);
    if (aborted)
        *aborted = op.fAnyOperationsAborted;
    return rc;
}

bool Exists(const std::string& path)
{
    struct stat st;
    // lstat looks at the name itself, so a link counts as present even when its target is gone.
    return lstat(path.c_str(), &st) == 0;
}

// Answers the questions from a list and counts what was shown.
struct ScriptedUi : win32::FileOperationUi
{
    std::deque<win32::OverwriteAnswer> answers;
    bool deleteAnswer = true;
    int asked = 0;
    int deleteAsked = 0;
    int begun = 0;
    int steps = 0;
    int ended = 0;
    // Number of the last step that is allowed to go on; a negative value never cancels.
    int cancelAfter = -1;
    std::vector<std::string> askedTargets;

    win32::OverwriteAnswer AskOverwrite(HWND, const std::string& target, const std::string&) override
    {
        ++asked;
        askedTargets.push_back(target);
        // A question beyond the prepared answers is answered with Cancel, so it shows up as a
        // cancelled operation instead of passing as consent.
        if (answers.empty())
            return win32::OverwriteAnswer::Cancel;
        const win32::OverwriteAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    bool AskDelete(HWND, const std::vector<std::string>&, bool) override
    {
        ++deleteAsked;
        return deleteAnswer;
    }
    void BeginProgress(HWND, UINT, size_t, const char*) override { ++begun; }
    bool StepProgress(const std::string&, size_t done) override
    {
        ++steps;
        // With cancelAfter 2, steps 1 and 2 go on and step 3 stops the operation.
        return cancelAfter < 0 || int(done) <= cancelAfter;
    }
    void EndProgress() override { ++ended; }
};

// Installs the scripted interface for one test and puts the earlier one back afterwards. The
// pointer handed over is to a member, so it must not stay installed once the fixture is gone.
class FileOperationUiTest : public ::testing::Test
{
  protected:
    void SetUp() override { m_old = win32::SetFileOperationUi(&ui); }
    void TearDown() override { win32::SetFileOperationUi(m_old); }
    ScriptedUi ui;

  private:
    win32::FileOperationUi* m_old = nullptr;
};

long long MTimeNs(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return -1;
    // Whole nanoseconds, so a copy that kept only the seconds would be noticed; a path that cannot
    // be examined gives -1.
    return st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

void SetOldTime(const std::string& path, time_t seconds)
{
    // The first entry is the access time and the second the write time; both get the same value.
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

} // namespace

TEST_F(FileOperationUiTest, OverwriteAnswers)
{
    const std::string dir = testenv::MakeScratchDir("fo-answers");
    mkdir((dir + "src").c_str(), 0755);
    mkdir((dir + "dst").c_str(), 0755);
    for (const char* n : {"1", "2", "3", "4"})
    {
        // The contents name both the side and the number, so a later read tells which version
        // survived.
        testenv::WriteFile(dir + "src/" + n, std::string("new") + n);
        testenv::WriteFile(dir + "dst/" + n, std::string("old") + n);
    }
    const std::vector<std::string> all = {dir + "src/1", dir + "src/2", dir + "src/3", dir + "src/4"};

    // No for the first, Yes for the second, Yes to all for the rest.
    ui.answers = {win32::OverwriteAnswer::No, win32::OverwriteAnswer::Yes, win32::OverwriteAnswer::YesToAll};
    BOOL aborted = FALSE;
    // Declining one file is no failure: the result is 0, and only the aborted flag tells that
    // something was left out.
    EXPECT_EQ(FileOp(FO_COPY, all, dir + "dst", 0, &aborted), 0);
    EXPECT_TRUE(aborted); // one was declined
    EXPECT_EQ(ui.asked, 3);
    EXPECT_EQ(testenv::ReadFile(dir + "dst/1"), "old1");
    EXPECT_EQ(testenv::ReadFile(dir + "dst/2"), "new2");
    EXPECT_EQ(testenv::ReadFile(dir + "dst/3"), "new3");
    EXPECT_EQ(testenv::ReadFile(dir + "dst/4"), "new4");
    EXPECT_EQ(ui.begun, 1);
    EXPECT_EQ(ui.ended, 1);
    // The declined file counts as a step too.
    EXPECT_EQ(ui.steps, 4);

    // Cancel stops at once: nothing after it is touched.
    for (const char* n : {"1", "2", "3", "4"})
        testenv::WriteFile(dir + "dst/" + n, std::string("old") + n);
    ui.asked = 0;
    ui.answers = {win32::OverwriteAnswer::Yes, win32::OverwriteAnswer::Cancel};
    // File 1 was moved before the question about file 2 was cancelled, and it stays moved. From
    // file 2 on, sources and targets are as they were.
    EXPECT_EQ(FileOp(FO_MOVE, all, dir + "dst", 0, &aborted), static_cast<int>(ERROR_CANCELLED));
    EXPECT_TRUE(aborted);
    EXPECT_EQ(testenv::ReadFile(dir + "dst/1"), "new1");
    EXPECT_FALSE(Exists(dir + "src/1"));
    EXPECT_EQ(testenv::ReadFile(dir + "dst/2"), "old2");
    EXPECT_EQ(testenv::ReadFile(dir + "src/2"), "new2");
    EXPECT_EQ(testenv::ReadFile(dir + "dst/3"), "old3");

    // Silent and unasked: no progress, no question.
    ui.asked = ui.begun = 0;
    // The source src/3 is still there because the cancelled move never reached it.
    EXPECT_EQ(FileOp(FO_COPY, {dir + "src/3"}, dir + "dst", FOF_SILENT | FOF_NOCONFIRMATION), 0);
    EXPECT_EQ(ui.asked, 0);
    EXPECT_EQ(ui.begun, 0);
    EXPECT_EQ(testenv::ReadFile(dir + "dst/3"), "new3");
}

TEST_F(FileOperationUiTest, ProgressCancelStops)
{
    const std::string dir = testenv::MakeScratchDir("fo-cancel");
    mkdir((dir + "src").c_str(), 0755);
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i)
    {
        files.push_back(dir + "src/f" + std::to_string(i));
        testenv::WriteFile(files.back(), "x");
    }
    // The step is reported before its file is copied and counts from 1: f0 and f1 pass as steps 1
    // and 2, and step 3 is refused before f2 is written.
    ui.cancelAfter = 2;
    BOOL aborted = FALSE;
    // The folder dst was not made beforehand; the copy creates it.
    EXPECT_EQ(FileOp(FO_COPY, files, dir + "dst", FOF_NOCONFIRMATION, &aborted),
              static_cast<int>(ERROR_CANCELLED));
    EXPECT_TRUE(aborted);
    EXPECT_TRUE(Exists(dir + "dst/f1"));
    EXPECT_FALSE(Exists(dir + "dst/f2"));
}

TEST(FileOperation, CopyKeepsLastWriteTimes)
{
    const std::string dir = testenv::MakeScratchDir("fo-times");
    testenv::WriteFile(dir + "a.jpg", "A");
    // A time long past cannot be confused with the moment of the copy.
    SetOldTime(dir + "a.jpg", 1000000000);
    ASSERT_EQ(FileOp(FO_COPY, {dir + "a.jpg"}, dir + "out/", FOF_SILENT | FOF_NOCONFIRMATION), 0);
    EXPECT_EQ(MTimeNs(dir + "out/a.jpg"), MTimeNs(dir + "a.jpg"));
}

TEST(FileOperation, MovesWithinAndAcrossFileSystems)
{
    const std::string disk = testenv::MakeScratchDir("fo-move");
    char shmTemplate[] = "/dev/shm/bv-fo-XXXXXX";
    const char* shm = mkdtemp(shmTemplate);
    struct stat a, b;
    // The device numbers must differ, or the second half would only repeat the rename.
    if (!shm || stat(disk.c_str(), &a) != 0 || stat(shm, &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system to move to";
    const std::string other = std::string(shm) + "/";

    // Within one file system: a rename, the inode stays.
    mkdir((disk + "tree").c_str(), 0755);
    testenv::WriteFile(disk + "tree/x.txt", "X");
    testenv::WriteFile(disk + "single.txt", "S");
    SetOldTime(disk + "single.txt", 1100000000);
    struct stat before;
    // The inode number is noted before the move; a copy followed by a delete would give the file a
    // new one.
    stat((disk + "single.txt").c_str(), &before);
    ASSERT_EQ(FileOp(FO_MOVE, {disk + "single.txt"}, disk + "here/", FOF_SILENT | FOF_NOCONFIRMATION), 0);
    struct stat after;
    ASSERT_EQ(stat((disk + "here/single.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_FALSE(Exists(disk + "single.txt"));

    // Across file systems: copied with its time, then the source goes; folders whole.
    ASSERT_EQ(
        FileOp(FO_MOVE, {disk + "here/single.txt", disk + "tree"}, other, FOF_SILENT | FOF_NOCONFIRMATION),
        0);
    EXPECT_EQ(testenv::ReadFile(other + "single.txt"), "S");
    EXPECT_EQ(MTimeNs(other + "single.txt"), 1100000000LL * 1000000000LL);
    EXPECT_EQ(testenv::ReadFile(other + "tree/x.txt"), "X");
    EXPECT_FALSE(Exists(disk + "here/single.txt"));
    EXPECT_FALSE(Exists(disk + "tree"));

    // A folder never goes into itself.
    mkdir((disk + "self").c_str(), 0755);
    // Both the result and the folder matter: a refused move must not have removed its source.
    EXPECT_NE(FileOp(FO_MOVE, {disk + "self"}, disk + "self/inner", FOF_SILENT | FOF_NOCONFIRMATION), 0);
    EXPECT_TRUE(Exists(disk + "self"));
    testenv::RunCommand("rm -rf '" + other + "'");
}

TEST(FileOperation, DeletesForGoodOrIntoTheTrash)
{
    const std::string dir = testenv::MakeScratchDir("fo-delete");
    const std::string data = dir + "data";
    const char* oldData = std::getenv("XDG_DATA_HOME");
    // The old value is copied before setenv, which may invalidate the pointer from getenv.
    // Afterwards oldData serves only to tell whether the variable was set.
    const std::string saved = oldData ? oldData : "";
    // The trash lies under this folder, so the test fills one in its scratch folder and not the
    // user's own.
    setenv("XDG_DATA_HOME", data.c_str(), 1);

    mkdir((dir + "f").c_str(), 0755);
    testenv::WriteFile(dir + "f/gone.txt", "G");
    // The blank and the percent sign are there because both must be escaped in the trash's record.
    testenv::WriteFile(dir + "f/a b%.jpg", "T");
    mkdir((dir + "f/sub").c_str(), 0755);
    testenv::WriteFile(dir + "f/sub/inner.txt", "I");

    // Without FOF_ALLOWUNDO the file is gone for good and leaves no copy in the trash.
    ASSERT_EQ(FileOp(FO_DELETE, {dir + "f/gone.txt"}, "", FOF_SILENT | FOF_NOCONFIRMATION), 0);
    EXPECT_FALSE(Exists(dir + "f/gone.txt"));
    EXPECT_FALSE(Exists(data + "/Trash/files/gone.txt"));

    std::string name;
    ASSERT_EQ(FileOp(FO_DELETE, {dir + "f/a b%.jpg", dir + "f/sub"}, "",
                     FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO),
              0);
    EXPECT_FALSE(Exists(dir + "f/a b%.jpg"));
    EXPECT_EQ(testenv::ReadFile(data + "/Trash/files/a b%.jpg"), "T");
    EXPECT_EQ(testenv::ReadFile(data + "/Trash/files/sub/inner.txt"), "I");
    const std::string info = testenv::ReadFile(data + "/Trash/info/a b%.jpg.trashinfo");
    // Finding the text at position 0 means that the record begins with it.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u);
    char real[PATH_MAX];
    // The record holds the resolved path, so the folder is resolved here before the two are
    // compared.
    ASSERT_TRUE(realpath((dir + "f").c_str(), real));
    EXPECT_NE(info.find("Path=" + win32::EscapePathForUri(std::string(real) + "/a b%.jpg") + "\n"),
              std::string::npos);
    EXPECT_NE(info.find("%20b%25.jpg"), std::string::npos);
    EXPECT_NE(info.find("\nDeletionDate=20"), std::string::npos);

    // The same name again gets a name of its own.
    testenv::WriteFile(dir + "f/a b%.jpg", "T2");
    // The first "a b%.jpg" is still in the trash, so the second becomes "a b%.jpg.2", and its
    // record follows that name.
    ASSERT_TRUE(win32::MoveToTrash(dir + "f/a b%.jpg", &name));
    EXPECT_EQ(name, "a b%.jpg.2");
    EXPECT_EQ(testenv::ReadFile(data + "/Trash/files/a b%.jpg.2"), "T2");
    EXPECT_TRUE(Exists(data + "/Trash/info/a b%.jpg.2.trashinfo"));

    // Nothing there: nothing to trash.
    EXPECT_FALSE(win32::MoveToTrash(dir + "f/missing"));

    if (oldData)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(FileOperationUiTest, DeleteAsksOnce)
{
    const std::string dir = testenv::MakeScratchDir("fo-ask");
    testenv::WriteFile(dir + "1", "1");
    testenv::WriteFile(dir + "2", "2");
    ui.deleteAnswer = false;
    BOOL aborted = FALSE;
    // One question stands for the whole list. A refusal deletes nothing and, unlike a declined
    // overwrite, returns ERROR_CANCELLED.
    EXPECT_EQ(FileOp(FO_DELETE, {dir + "1", dir + "2"}, "", 0, &aborted), static_cast<int>(ERROR_CANCELLED));
    EXPECT_TRUE(aborted);
    EXPECT_TRUE(Exists(dir + "1"));
    ui.deleteAnswer = true;
    EXPECT_EQ(FileOp(FO_DELETE, {dir + "1", dir + "2"}, "", 0, &aborted), 0);
    EXPECT_FALSE(aborted);
    // One question for each of the two calls, although each call named two files.
    EXPECT_EQ(ui.deleteAsked, 2);
    EXPECT_FALSE(Exists(dir + "1"));
    EXPECT_FALSE(Exists(dir + "2"));
}
