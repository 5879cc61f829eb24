// The folder picker: the chosen folder comes back with a trailing "/", a cancel as empty text.
#include "BrowseForFolder.h"
#include "StubTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct ScriptedPicker
{
    explicit ScriptedPicker(INT_PTR answer)
    {
        previous = win32::SetScriptedAnswers(
            [this, answer](HWND window, win32::ModalKind kind) -> std::optional<INT_PTR>
            {
                ++shown;
                EXPECT_EQ(kind, win32::ModalKind::Dialog);
                if (answer != IDOK)
                    return answer;
                // OK as a person presses it, so that the dialog hands back its selection.
                PostMessageA(window, WM_COMMAND, IDOK, 0);
                return std::nullopt;
            });
    }
    ~ScriptedPicker() { win32::SetScriptedAnswers(previous); }
    win32::ScriptedAnswer previous;
    int shown = 0;
};
} // namespace

TEST(BrowseForFolder, ChosenFolderEndsWithASlashAndCancelIsEmpty)
{
    const std::string dir = testenv::MakeScratchDir("browse");
    ASSERT_TRUE(CreateDirectoryA((dir + "start").c_str(), nullptr));
    {
        ScriptedPicker picker(IDOK);
        EXPECT_EQ(cptlib::BrowseForFolder(nullptr, (dir + "start").c_str(), "Choose", ""), dir + "start/");
    }
    {
        ScriptedPicker picker(IDCANCEL);
        EXPECT_EQ(cptlib::BrowseForFolder(nullptr, dir.c_str(), "", ""), "");
        EXPECT_EQ(picker.shown, 1);
    }
}
