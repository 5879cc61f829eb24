// The save dialog on the headless display with scripted input: the extension walk, the name kept
// in step with the type, the Options button only where a dialog exists, the question before
// replacing.
#include "SaveDialogEx.h"
#include "FileDialogSupport.h"
#include "GImageLoaderBMP.h"
#include "GImageLoaderJPG.h"
#include "GImageLoaderPNG.h"
#include "GImageLoaderTIF.h"
#include "Headless.h"
#include "SaveFileDlgFilter.h"
#include "ServiceTestSupport.h"
#include "scripted.h"
#include "windows.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

using service_test::LoaderTest;

TEST(FileDialogSupport, EntryExtensionStaysWithinTheFilter)
{
    const std::vector<char> filter =
        filedlg::ConvertFilter("Tiff (*.tif;*.tiff)|*.tif;*.tiff|X|*.jp|Y|zz|Z|*.");
    ASSERT_EQ(filter.size(), std::strlen("Tiff (*.tif;*.tiff)|*.tif;*.tiff|X|*.jp|Y|zz|Z|*.") + 2);
    struct Case
    {
        int index;
        const char* extension;
    };
    for (const Case& c : {Case{1, "tif"}, Case{2, "jp"}, Case{3, ""}, Case{4, ""}, Case{5, ""}, Case{0, ""},
                          Case{-3, ""}, Case{1 << 29, ""}})
        EXPECT_EQ(std::string(filedlg::EntryExtension(filter, c.index).GetData()), c.extension) << c.index;
    // A filter cut short (no closing zeros) ends the walk at its end.
    const std::vector<char> cut = {'A', '\0', '*', '.', 'p', 'n', 'g', 'x'};
    EXPECT_EQ(std::string(filedlg::EntryExtension(cut, 1).GetData()), "png");
    EXPECT_EQ(std::string(filedlg::EntryExtension(cut, 2).GetData()), "");
    EXPECT_TRUE(filedlg::ConvertFilter("").empty());
}

namespace
{

class SaveDialogTest : public LoaderTest
{
  protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        display::UseHeadless();
    }
    void TearDown() override
    {
        win32::SetScriptedAnswers(nullptr);
        LoaderTest::TearDown();
    }
    // Runs `start` once the dialog's loop runs.
    void Script(std::function<void(HWND)> start)
    {
        win32::SetScriptedAnswers(
            [start](HWND h, win32::ModalKind kind) -> std::optional<INT_PTR>
            {
                if (kind != win32::ModalKind::Dialog)
                    return std::nullopt;
                start(h);
                return std::nullopt;
            });
    }
    static void ChooseType(HWND dlg, int position)
    {
        SendDlgItemMessageA(dlg, cmb1, CB_SETCURSEL, position, 0);
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dlg, cmb1)));
    }
    static HWND Options(HWND dlg)
    {
        for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (HWND o = GetDlgItem(c, SaveDialogEx::IdOptions))
                return o;
        return nullptr;
    }
    // A dialog still open a while after the test's input has refused a name it should have taken:
    // it is cancelled then, rather than waiting for ever.
    static void CancelLater(HWND dlg)
    {
        SetTimer(dlg, 0x5AFE, 2000,
                 [](HWND hwnd, UINT, UINT_PTR, DWORD) { PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0); });
    }
    static std::string NameBox(HWND dlg)
    {
        char text[MAX_PATH] = "";
        GetDlgItemTextA(dlg, edt1, text, sizeof text);
        return text;
    }
};

} // namespace

TEST_F(SaveDialogTest, SetFilterIndexGivesTheEntrysMainExtension)
{
    const SaveFileDlgFilter filter(*srv);
    SaveDialogEx dialog(*srv, filter);
    EXPECT_EQ(dialog.GetRecord().lStructSize, sizeof(OPENFILENAMEA));
    dialog.SetFileName(GFileName("/pics/photo.png"));
    dialog.SetFilterIndex(filter.IndexOfFormat(ImageFormatTIF));
    EXPECT_STREQ(dialog.GetFileName().GetData(), "/pics/photo.tif");
    EXPECT_EQ(dialog.GetFilterIndex(), filter.IndexOfFormat(ImageFormatTIF));
    dialog.SetFilterIndex(filter.IndexOfFormat(ImageFormatJPG));
    EXPECT_STREQ(dialog.GetFileName().GetData(), "/pics/photo.jpg");
    // Past the list: the name stays.
    dialog.SetFilterIndex(99);
    EXPECT_STREQ(dialog.GetFileName().GetData(), "/pics/photo.jpg");
    // A name longer than the buffer is cut, never overrun.
    dialog.SetFileName(GFileName(std::string(400, 'a').c_str()));
    EXPECT_EQ(dialog.GetFileName().GetLength(), 259);
}

TEST_F(SaveDialogTest, OptionsOnlyForFormatsWithADialogAndTheNameFollowsTheType)
{
    const SaveFileDlgFilter filter(*srv);
    for (GImageFormat f : filter)
    {
        const bool expected = f != ImageFormatPNG && f != ImageFormatBMP && srv->HasEncodeOptions(f);
        SaveDialogEx probe(*srv, filter);
        EXPECT_EQ(probe.HasOptionsDialog(f), expected) << int(f);
    }
    EXPECT_TRUE(srv->HasEncodeOptions(ImageFormatPNG)); // the case that used to enable a dead button

    struct Seen
    {
        bool enabledAtStart = true, enabledJpg = false, enabledBmp = true, enabledTif = false;
        std::string nameJpg, nameTif;
    } seen;
    srv->GetEncodeOptions(ImageFormatJPG)->SetInt("Quality", 300);
    SaveDialogEx dialog(*srv, filter);
    dialog.SetFileName(GFileName((dir + "photo.png").c_str()));
    dialog.SetFilterIndex(filter.IndexOfFormat(ImageFormatPNG));
    Script(
        [&](HWND dlg)
        {
            HWND options = Options(dlg);
            ASSERT_NE(options, nullptr);
            seen.enabledAtStart = IsWindowEnabled(options);
            ChooseType(dlg, filter.IndexOfFormat(ImageFormatJPG));
            seen.enabledJpg = IsWindowEnabled(options);
            seen.nameJpg = NameBox(dlg);
            // The button opens the JPEG options, whose OK brings the quality into its range.
            SendMessageA(GetParent(options), WM_COMMAND, MAKEWPARAM(SaveDialogEx::IdOptions, BN_CLICKED),
                         reinterpret_cast<LPARAM>(options));
            ChooseType(dlg, filter.IndexOfFormat(ImageFormatBMP));
            seen.enabledBmp = IsWindowEnabled(options);
            ChooseType(dlg, filter.IndexOfFormat(ImageFormatTIF));
            seen.enabledTif = IsWindowEnabled(options);
            seen.nameTif = NameBox(dlg);
            RECT o{}, c{};
            GetWindowRect(options, &o);
            GetWindowRect(GetDlgItem(dlg, IDCANCEL), &c);
            EXPECT_EQ(o.left, c.left);
            EXPECT_EQ(o.top, c.bottom + 8);
            const char* keep = std::getenv("BROVISTA_SHOTS");
            EXPECT_TRUE(win32::SaveWindowPng(dlg, (keep && *keep ? std::string(keep) + "/" : dir) +
                                                      "save-dialog.png"));
            PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
        });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_FALSE(seen.enabledAtStart);
    EXPECT_TRUE(seen.enabledJpg);
    EXPECT_FALSE(seen.enabledBmp);
    EXPECT_TRUE(seen.enabledTif);
    EXPECT_EQ(seen.nameJpg, "photo.jpg");
    EXPECT_EQ(seen.nameTif, "photo.tif");
    int quality = 0;
    srv->GetEncodeOptions(ImageFormatJPG)->GetInt("Quality", quality);
    EXPECT_EQ(quality, 100);
}

TEST_F(SaveDialogTest, ATypedNameGetsTheExtensionAndReplacingIsAskedFirst)
{
    testenv::WriteFile(dir + "photo.jpg", "old");
    const SaveFileDlgFilter filter(*srv);
    SaveDialogEx dialog(*srv, filter);
    dialog.SetFileName(GFileName((dir + "start.jpg").c_str()));
    dialog.SetFilterIndex(filter.IndexOfFormat(ImageFormatJPG));
    std::vector<std::string> boxNames;
    Script(
        [&](HWND dlg)
        {
            SetDlgItemTextA(dlg, edt1, "photo");
            PostMessageA(dlg, WM_COMMAND, IDOK, 0); // completed to photo.jpg, which exists: Cancel
            PostMessageA(dlg, WM_COMMAND, IDOK, 0); // asked again: OK replaces
        });
    answers = {IDCANCEL, IDOK};
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(std::string(dialog.GetFileName().GetData()), dir + "photo.jpg");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "File 'photo.jpg' already exists.\nDo you want to replace it?");
    EXPECT_EQ(testenv::ReadFile(dir + "photo.jpg"), "old"); // the dialog only chooses
}

// The question before replacing concerns the file the dialog hands back, wherever the typed name
// puts it: a full path into another folder is asked about there, and a new file there is not
// asked about because the folder shown has one of that name.
TEST_F(SaveDialogTest, TheQuestionConcernsTheFileThatWillBeWritten)
{
    const std::string shown = dir + "shown/", other = dir + "other/";
    ASSERT_EQ(mkdir(shown.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
    testenv::WriteFile(other + "taken.jpg", "other's");
    testenv::WriteFile(shown + "fresh.jpg", "shown's");
    const SaveFileDlgFilter filter(*srv);
    struct Case
    {
        std::string typed;
        std::vector<int> answers; // of the questions, in order
        std::vector<std::string> questions;
        std::string chosen;
    };
    const std::vector<Case> cases = {
        // Over a file of the other folder: asked about it by its whole name; Cancel, then Replace.
        {other + "taken.jpg",
         {IDCANCEL, IDOK},
         {"File '" + other + "taken.jpg' already exists.\nDo you want to replace it?",
          "File '" + other + "taken.jpg' already exists.\nDo you want to replace it?"},
         other + "taken.jpg"},
        // Completed with the type's extension in the folder typed, then asked about there.
        {other + "taken",
         {IDOK},
         {"File '" + other + "taken.jpg' already exists.\nDo you want to replace it?"},
         other + "taken.jpg"},
        // A new file in the other folder: nothing to ask, though the folder shown has one so named.
        {other + "fresh.jpg", {}, {}, other + "fresh.jpg"},
        {"../other/fresh", {}, {}, other + "fresh.jpg"},
        // The folder shown: asked by the file's name alone.
        {"fresh.jpg",
         {IDOK},
         {"File 'fresh.jpg' already exists.\nDo you want to replace it?"},
         shown + "fresh.jpg"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        SaveDialogEx dialog(*srv, filter);
        dialog.SetFileName(GFileName((shown + "start.jpg").c_str()));
        dialog.SetFilterIndex(filter.IndexOfFormat(ImageFormatJPG));
        Script(
            [&](HWND dlg)
            {
                SetDlgItemTextA(dlg, edt1, c.typed.c_str());
                // One OK per question and one more: a refused confirmation keeps the dialog open.
                for (size_t i = 0; i <= c.answers.size(); ++i)
                    PostMessageA(dlg, WM_COMMAND, IDOK, 0);
                CancelLater(dlg);
            });
        boxes.clear();
        answers.assign(c.answers.begin(), c.answers.end());
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(std::string(dialog.GetFileName().GetData()), c.chosen);
        std::vector<std::string> asked;
        for (const service_test::ShownBox& box : boxes)
            asked.push_back(box.text);
        EXPECT_EQ(asked, c.questions);
    }
    // The dialog only chooses: every file is as it was.
    EXPECT_EQ(testenv::ReadFile(other + "taken.jpg"), "other's");
    EXPECT_EQ(testenv::ReadFile(shown + "fresh.jpg"), "shown's");
}

// The extension typed picks the type among those the dialog writes; an extension of no such type
// gets the chosen type's extension after it. The file's name and content never disagree.
TEST_F(SaveDialogTest, TheTypedExtensionPicksTheFormat)
{
    const SaveFileDlgFilter filter(*srv);
    struct Case
    {
        std::string typed;
        GImageFormat type; // chosen in the dialog before typing
        std::string chosen;
        GImageFormat format;
    };
    const std::vector<Case> cases = {
        {"x.png", ImageFormatJPG, "x.png", ImageFormatPNG},
        {"x.PNG", ImageFormatJPG, "x.PNG", ImageFormatPNG},
        {"x.jpeg", ImageFormatPNG, "x.jpeg", ImageFormatJPG},
        {"x.tiff", ImageFormatJPG, "x.tiff", ImageFormatTIF},
        {"x.jpg", ImageFormatJPG, "x.jpg", ImageFormatJPG},
        {"x.foo", ImageFormatJPG, "x.foo.jpg", ImageFormatJPG},
        {"2024.05.01", ImageFormatPNG, "2024.05.01.png", ImageFormatPNG},
        // Photo CD is read, not written: its extension is no type of this dialog.
        {"x.pcd", ImageFormatBMP, "x.pcd.bmp", ImageFormatBMP},
        {"x.", ImageFormatJPG, "x.jpg", ImageFormatJPG},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        SaveDialogEx dialog(*srv, filter);
        dialog.SetFileName(GFileName((dir + "start").c_str()));
        dialog.SetFilterIndex(filter.IndexOfFormat(c.type));
        std::string typeShown;
        Script(
            [&](HWND dlg)
            {
                SetDlgItemTextA(dlg, edt1, c.typed.c_str());
                PostMessageA(dlg, WM_COMMAND, IDOK, 0);
                CancelLater(dlg);
            });
        boxes.clear();
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(std::string(dialog.GetFileName().GetData()), dir + c.chosen);
        EXPECT_EQ(filter.FormatAt(dialog.GetFilterIndex()), c.format);
        EXPECT_TRUE(boxes.empty());
    }
}

// A type chosen while the name holds a folder keeps the folder and changes the extension only.
TEST_F(SaveDialogTest, ATypeChangeKeepsTheTypedFolder)
{
    const SaveFileDlgFilter filter(*srv);
    SaveDialogEx dialog(*srv, filter);
    dialog.SetFileName(GFileName((dir + "start.png").c_str()));
    dialog.SetFilterIndex(filter.IndexOfFormat(ImageFormatPNG));
    std::string renamed;
    Script(
        [&](HWND dlg)
        {
            SetDlgItemTextA(dlg, edt1, "/elsewhere/photo.png");
            ChooseType(dlg, filter.IndexOfFormat(ImageFormatTIF));
            renamed = NameBox(dlg);
            PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
        });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(renamed, "/elsewhere/photo.tif");
}
