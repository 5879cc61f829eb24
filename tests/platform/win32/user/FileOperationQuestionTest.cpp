/*
 * Runs shell copies and deletes through SHFileOperationA against real files in scratch directories
 * and checks what happens when a question is refused, accepted or left unanswered. The fixture
 * installs the file operation UI, and each test supplies answers through a scripted dialog
 * callback or a message box handler. Results are judged by the return code, the aborted flag and
 * the file contents afterwards.
 */
#include "InputTestSupport.h"
#include "TestEnv.h"
#include "error.h"
#include "scripted.h"
#include "shell/fileoperationui.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <sys/stat.h>

namespace
{

class FileOperationQuestionTest : public inputtest::InputFixture
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        win32::InstallFileOperationUi();
    }
    // The handlers are global and capture a test's locals by reference, so they are cleared before
    // those answers could leak into the next test.
    void TearDown() override
    {
        win32::SetScriptedAnswers({});
        win32::SetMessageBoxHandler({});
        win32::SetFileOperationUi(nullptr);
        InputFixture::TearDown();
    }
};

int Copy(const std::vector<std::string>& from, const std::string& to, BOOL& aborted)
{
    std::string list;
    for (const std::string& f : from)
        list += f + '\0';
    // pFrom is a list of NUL-terminated paths closed by an extra NUL: "a" and "b" become a\0b\0\0.
    list += '\0';
    const std::string dest = to + '\0';
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_COPY;
    op.pFrom = list.c_str();
    op.pTo = dest.c_str();
    const int rc = SHFileOperationA(&op);
    aborted = op.fAnyOperationsAborted;
    return rc;
}

} // namespace

TEST_F(FileOperationQuestionTest, TheQuestionHasFourAnswers)
{
    const std::string dir = testenv::MakeScratchDir("foq");
    mkdir((dir + "out").c_str(), 0755);
    for (const char* n : {"a", "b", "c"})
    {
        testenv::WriteFile(dir + n, std::string("new"));
        testenv::WriteFile(dir + "out/" + n, std::string("old"));
    }
    // One answer per question: No keeps the old a, Yes to all replaces b and also covers c, so c
    // raises no question and the queue ends empty.
    std::deque<INT_PTR> answers = {IDNO, win32::kIdYesToAll};
    std::vector<std::string> buttons;
    win32::SetScriptedAnswers(
        [&](HWND dlg, win32::ModalKind kind) -> std::optional<INT_PTR>
        {
            EXPECT_EQ(kind, win32::ModalKind::Dialog);
            // The labels are read during the first question only, while the dialog still exists.
            if (buttons.empty())
                for (int id : {IDYES, win32::kIdYesToAll, IDNO, IDCANCEL})
                {
                    char text[64] = {};
                    GetWindowTextA(GetDlgItem(dlg, id), text, sizeof text);
                    buttons.push_back(text);
                }
            const INT_PTR a = answers.front();
            answers.pop_front();
            return a;
        });
    BOOL aborted = FALSE;
    EXPECT_EQ(Copy({dir + "a", dir + "b", dir + "c"}, dir + "out", aborted), 0);
    // Skipping a single file sets the flag even though the call returns 0.
    EXPECT_TRUE(aborted);
    EXPECT_EQ(buttons, (std::vector<std::string>{"&Yes", "Yes to &all", "&No", "Cancel"}));
    EXPECT_EQ(testenv::ReadFile(dir + "out/a"), "old");
    EXPECT_EQ(testenv::ReadFile(dir + "out/b"), "new");
    EXPECT_EQ(testenv::ReadFile(dir + "out/c"), "new");
    EXPECT_TRUE(answers.empty());
}

TEST_F(FileOperationQuestionTest, NobodyToAskReplacesNothingAndDeleteAsksTheMessageBox)
{
    const std::string dir = testenv::MakeScratchDir("foq2");
    mkdir((dir + "out").c_str(), 0755);
    testenv::WriteFile(dir + "a", "new");
    testenv::WriteFile(dir + "out/a", "old");
    BOOL aborted = FALSE;
    // No scripted answer is set here, so the conflict counts as refused and the old file stays.
    EXPECT_EQ(Copy({dir + "a"}, dir + "out", aborted), 0);
    EXPECT_TRUE(aborted);
    EXPECT_EQ(testenv::ReadFile(dir + "out/a"), "old");

    std::string asked;
    win32::SetMessageBoxHandler(
        [&](HWND, const char* text, const char*, UINT)
        {
            asked = text;
            return IDNO;
        });
    std::string list = dir + "a" + '\0' + '\0';
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = list.c_str();
    // Unlike the refused copy, a refused delete returns an error code.
    EXPECT_EQ(SHFileOperationA(&op), static_cast<int>(ERROR_CANCELLED));
    EXPECT_TRUE(op.fAnyOperationsAborted);
    EXPECT_NE(asked.find("delete"), std::string::npos);
    EXPECT_EQ(testenv::ReadFile(dir + "a"), "new");
}
