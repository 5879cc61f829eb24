// The file dialogs as components, run on the headless display with scripted input: one file and
// several (their order and full paths), cancel leaving the name alone, the save dialog's question
// before replacing a file and its default extension, the type chosen read back, OnCanClose, and a
// filter that is not made of pairs refused without showing the dialog.
#include "TOpenDialog.h"
#include "ControlTestSupport.h"
#include "Png.h"
#include "TApplication.h"
#include "TForm.h"
#include "TSaveDialog.h"
#include "TestEnv.h"
#include "msgbox.h"
#include "scripted.h"

#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

constexpr UINT_PTR kGuardTimer = 77;

// Execute does not return until its dialog closes, so a test calls Script first to install the
// handlers that act from inside that call. The start function gets the dialog's window and posts
// or injects input, which the dialog handles after start has returned. Results are then read from
// the component, and from m_dlg, m_shown and m_boxTexts, which the handlers fill.
class OpenDialogTest : public vcltest::ControlFixture
{
  protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        const std::string dir = testenv::MakeScratchDir("vcl-filedlg");
        for (const char* f : {"a.jpg", "b.png", "beach.jpg", "notes.txt"})
            testenv::WriteFile(dir + f, "x");
        mkdir((dir + "sub").c_str(), 0755);
        // The scratch path ends in a slash, as the joins above rely on. It is dropped here, so
        // expected names are written as m_dir + "/b.png".
        m_dir = dir.substr(0, dir.size() - 1);
    }
    void TearDown() override
    {
        // Both handlers capture this fixture, so they are removed before it goes away.
        win32::SetScriptedAnswers(nullptr);
        win32::SetMessageBoxHandler(nullptr);
        ControlFixture::TearDown();
    }

    // Runs `start` once the file dialog is up; message boxes are answered from `boxes` in turn
    // (Cancel when they run out) and their texts noted.
    void Script(std::function<void(HWND)> start, std::vector<int> boxes = {})
    {
        // The answers are replaced on each call, but m_boxTexts keeps growing, so a test that
        // scripts several dialogs clears it before counting again.
        m_boxes = std::move(boxes);
        win32::SetMessageBoxHandler(
            [this](HWND, const char* text, const char*, UINT)
            {
                m_boxTexts.push_back(text);
                if (m_boxes.empty())
                    return IDCANCEL;
                const int answer = m_boxes.front();
                m_boxes.erase(m_boxes.begin());
                return answer;
            });
        win32::SetScriptedAnswers(
            [this, start](HWND h, win32::ModalKind kind) -> std::optional<INT_PTR>
            {
                // Any other kind of modal window is answered with Cancel at once and is not
                // counted in m_shown.
                if (kind != win32::ModalKind::Dialog)
                    return IDCANCEL;
                m_dlg = h;
                ++m_shown;
                // A guard: a script that does not end the dialog fails the test instead of hanging it.
                SetTimer(h, kGuardTimer, 3000,
                         [](HWND dlg, UINT, UINT_PTR, DWORD)
                         {
                             ADD_FAILURE() << "the script left the dialog open";
                             // Cancelling lets Execute return, so the test can end after the
                             // failure has been noted.
                             PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
                         });
                start(h);
                // No value means no ready answer: the dialog runs on and works through what start
                // has queued.
                return std::nullopt;
            });
    }
    // The characters are posted one by one, so a Press that follows is handled after the whole
    // text. The cast keeps bytes above 127 from being sign-extended into the message parameter.
    static void Type(HWND dlg, const std::string& text)
    {
        HWND edit = GetDlgItem(dlg, edt1);
        for (char c : text)
            PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 0);
    }
    // Posted rather than sent, so the dialog does not act on the button while start is still
    // running, and several presses are handled in turn.
    static void Press(HWND dlg, int id) { PostMessageA(dlg, WM_COMMAND, id, 0); }
    // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand. Both
    // messages are sent, so the dialog has reacted when this returns. The index counts from 0
    // while FilterIndex counts from 1: index 1 here is read back as 2.
    static void ChooseType(HWND dlg, int index)
    {
        HWND types = GetDlgItem(dlg, cmb1);
        SendMessageA(types, CB_SETCURSEL, index, 0);
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
    }
    // Clicks the row of the list (folders first, then the files by name).
    void ClickRow(HWND dlg, int row)
    {
        HWND list = GetDlgItem(dlg, lst1);
        RECT r{};
        // LVM_GETITEMRECT reads from left which part of the row is wanted, so it must be set
        // before the call.
        r.left = LVIR_LABEL;
        SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
        POINT p{r.left + 10, (r.top + r.bottom) / 2};
        // The rectangle is in the list's client coordinates, while the injected button takes
        // screen ones.
        ClientToScreen(list, &p);
        m_display->InjectButton(p.x, p.y, 1, true);
        m_display->InjectButton(p.x, p.y, 1, false);
    }
    // The key goes in as display input, like the clicks of ClickRow. A posted Press would not do
    // after a click, since posted messages are taken from the queue ahead of input.
    void Enter()
    {
        m_display->InjectKey(VK_RETURN, true);
        m_display->InjectKey(VK_RETURN, false);
    }
    static std::vector<std::string> Listed(TStrings* s)
    {
        std::vector<std::string> out;
        for (int i = 0; i < s->GetCount(); ++i)
            out.push_back(s->GetStrings(i).c_str());
        return out;
    }

    std::string m_dir;
    // Window of the dialog shown last; it stays set after the dialog has closed, so it serves for
    // comparison only.
    HWND m_dlg = nullptr;
    // Dialogs shown so far, which lets a test prove that none came up.
    int m_shown = 0;
    std::vector<int> m_boxes;
    std::vector<std::string> m_boxTexts;
};

using Lines = std::vector<std::string>;

} // namespace

TEST(OpenDialogFilter, PairsBecomeZeroEndedPartsAndAnythingElseIsRefused)
{
    std::vector<char> out;
    ASSERT_TRUE(TOpenDialog::FilterParts("Text|*.txt|All|*.*", out));
    // The length is given because a string made from the literal alone would stop at its first
    // zero. 21 takes in the literal's own closing zero after the two written out.
    EXPECT_EQ(std::string(out.data(), out.size()), std::string("Text\0*.txt\0All\0*.*\0\0", 21));
    struct Case
    {
        const char* filter;
        bool ok;
    };
    // An empty filter is accepted. Otherwise the parts must be even in number and none may be
    // empty: "Text||All|*.*" has four parts but is refused for its empty second one.
    for (const Case& c : {Case{"", true}, Case{"Pictures (*.jpg;*.png)|*.jpg;*.png", true},
                          Case{"Text", false}, Case{"Text|*.txt|All", false}, Case{"Text||All|*.*", false},
                          Case{"|", false}, Case{"Text|*.txt|", false}, Case{"|*.txt", false}})
    {
        EXPECT_EQ(TOpenDialog::FilterParts(c.filter, out), c.ok) << c.filter;
        if (!c.ok)
        {
            // The vector is shared by all cases, so this also proves that a refusal empties what
            // an accepted filter left in it.
            EXPECT_TRUE(out.empty()) << c.filter;
        }
    }
}

TEST_F(OpenDialogTest, OneFileOverTheActiveFormWithItsTitleAndEvents)
{
    TForm form(nullptr);
    form.SetBounds(150, 120, 300, 200);
    form.Show();
    Pump();
    // The form must be active before the dialog opens, or the owner check below would say nothing
    // about it.
    ASSERT_EQ(GetActiveWindow(), form.GetHandle());

    TOpenDialog dialog(&form);
    dialog.SetTitle("Select image(s)");
    dialog.SetFilter("Pictures|*.jpg;*.png|All files|*.*");
    dialog.SetInitialDir(m_dir.c_str());
    std::vector<std::string> events;
    HWND handleAtShow = nullptr;
    dialog.OnShow = [&](TObject* sender)
    {
        EXPECT_EQ(sender, &dialog);
        handleAtShow = dialog.GetHandle();
        events.push_back("show");
    };
    dialog.OnClose = [&](TObject*) { events.push_back("close"); };
    dialog.OnFolderChange = [&](TObject*) { events.push_back("folder"); };
    std::string title;
    HWND owner = nullptr;
    Script(
        [&](HWND dlg)
        {
            char text[64] = "";
            GetWindowTextA(dlg, text, sizeof text);
            title = text;
            owner = GetWindow(dlg, GW_OWNER);
            ClickRow(dlg, 2); // sub, a.jpg, b.png
            Enter();
        });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(title, "Select image(s)");
    EXPECT_EQ(owner, form.GetHandle());
    EXPECT_EQ(handleAtShow, m_dlg);
    // The handle is there only while the dialog is open: set during OnShow, null again after
    // Execute.
    EXPECT_EQ(dialog.GetHandle(), nullptr);
    // Nothing in the script changes folder, so the one folder event comes from opening in the
    // initial directory, after OnShow.
    EXPECT_EQ(events, (Lines{"show", "folder", "close"}));
    EXPECT_EQ(std::string(dialog.GetFileName().c_str()), m_dir + "/b.png");
    EXPECT_EQ(Listed(dialog.GetFiles()), Lines{m_dir + "/b.png"});
    EXPECT_EQ(dialog.GetFilterIndex(), 1);
}

TEST_F(OpenDialogTest, SeveralFilesComeInTheOrderChosenWithTheirFolder)
{
    TOpenDialog dialog(nullptr);
    dialog.SetFilter("All files|*.*");
    dialog.SetInitialDir(m_dir.c_str());
    dialog.SetOptions(TOpenOptions() << ofAllowMultiSelect << ofPathMustExist << ofFileMustExist);
    Script(
        [&](HWND dlg)
        {
            // The names are not in alphabetical order, so a result sorted like the list would fail
            // the comparison.
            SetDlgItemTextA(dlg, edt1, "\"notes.txt\" \"a.jpg\" \"beach.jpg\"");
            Press(dlg, IDOK);
        });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(Listed(dialog.GetFiles()),
              (Lines{m_dir + "/notes.txt", m_dir + "/a.jpg", m_dir + "/beach.jpg"}));
    EXPECT_EQ(std::string(dialog.GetFileName().c_str()), m_dir + "/notes.txt");

    // Picked with the mouse: a.jpg, then beach.jpg with Ctrl (the rows: sub, a, b, beach, notes).
    Script(
        [&](HWND dlg)
        {
            ClickRow(dlg, 1);
            // Ctrl is held down through the second click, which adds beach.jpg to the selection
            // instead of replacing a.jpg.
            m_display->InjectKey(VK_CONTROL, true);
            ClickRow(dlg, 3);
            m_display->InjectKey(VK_CONTROL, false);
            Enter(); // injected after the clicks, so read after them
        });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(Listed(dialog.GetFiles()), (Lines{m_dir + "/a.jpg", m_dir + "/beach.jpg"}));

    // With path and file that must exist, a missing name is refused with a message and the
    // dialog stays until a name that is there.
    m_boxTexts.clear();
    Script(
        [&](HWND dlg)
        {
            // Posted in turn, so the second name is put after the first was refused.
            PostMessageA(GetDlgItem(dlg, edt1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("missing.jpg"));
            Press(dlg, IDOK);
            // A posted WM_SETTEXT carries just the pointer and is read after this function has
            // returned. String literals live on; a local buffer would not.
            PostMessageA(GetDlgItem(dlg, edt1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("b.png"));
            Press(dlg, IDOK);
        },
        {IDOK});
    ASSERT_TRUE(dialog.Execute());
    // One message for the missing name and none for b.png.
    ASSERT_EQ(m_boxTexts.size(), 1u);
    EXPECT_NE(m_boxTexts[0].find("File not found"), std::string::npos) << m_boxTexts[0];
    EXPECT_EQ(Listed(dialog.GetFiles()), Lines{m_dir + "/b.png"});
}

TEST_F(OpenDialogTest, CancelAnswersFalseAndLeavesTheNames)
{
    TOpenDialog dialog(nullptr);
    dialog.SetInitialDir(m_dir.c_str());
    dialog.SetFileName("kept.jpg");
    // Files is filled by hand, so a list that cancel cleared or replaced would be noticed.
    dialog.GetFiles()->Add("kept.jpg");
    dialog.SetFilterIndex(2);
    dialog.SetFilter("Pictures|*.jpg|Text|*.txt");
    std::string shownName;
    Script(
        [&](HWND dlg)
        {
            char text[64] = "";
            GetDlgItemTextA(dlg, edt1, text, sizeof text);
            shownName = text;
            // The type is changed before the cancel, so the names must survive a dialog that was
            // already used.
            ChooseType(dlg, 0);
            Press(dlg, IDCANCEL);
        });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(shownName, "kept.jpg"); // FileName is where the dialog starts
    EXPECT_EQ(std::string(dialog.GetFileName().c_str()), "kept.jpg");
    EXPECT_EQ(Listed(dialog.GetFiles()), Lines{"kept.jpg"});
}

TEST_F(OpenDialogTest, FilterIndexIsReadBackAndOnCanCloseMayKeepTheDialog)
{
    TOpenDialog dialog(nullptr);
    dialog.SetInitialDir(m_dir.c_str());
    dialog.SetFilter("Pictures|*.jpg;*.png|Text|*.txt|All|*.*");
    // OnCanClose refuses while this is above 0, so the first OK is turned down and the second
    // accepted. Its end value of 0 proves that the event was called.
    int refusals = 1;
    std::vector<int> typeChanges;
    dialog.OnTypeChange = [&](TObject*) { typeChanges.push_back(dialog.GetFilterIndex()); };
    dialog.OnCanClose = [&](TObject*, bool& canClose)
    {
        if (refusals > 0)
        {
            --refusals;
            canClose = false;
        }
    };
    int countAfterType = -1;
    Script(
        [&](HWND dlg)
        {
            ChooseType(dlg, 1);
            // ChooseType has sent its messages, so the list is already filtered when it is
            // counted.
            countAfterType = static_cast<int>(SendDlgItemMessageA(dlg, lst1, LVM_GETITEMCOUNT, 0, 0));
            SetDlgItemTextA(dlg, edt1, "notes.txt");
            Press(dlg, IDOK); // refused by OnCanClose
            Press(dlg, IDOK);
        });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(refusals, 0);
    EXPECT_EQ(countAfterType, 2); // sub and notes.txt
    // Inside OnTypeChange the new FilterIndex can already be read. A single entry shows that the
    // type set at the start raises no event.
    EXPECT_EQ(typeChanges, std::vector<int>{2});
    EXPECT_EQ(dialog.GetFilterIndex(), 2);
    EXPECT_EQ(std::string(dialog.GetFileName().c_str()), m_dir + "/notes.txt");
}

TEST_F(OpenDialogTest, AFilterNotMadeOfPairsIsRefusedWithoutShowingTheDialog)
{
    TOpenDialog dialog(nullptr);
    dialog.SetInitialDir(m_dir.c_str());
    dialog.SetFileName("kept.jpg");
    // If a dialog did come up, this would close it, and m_shown would give it away.
    Script([&](HWND dlg) { Press(dlg, IDCANCEL); });
    for (const char* filter : {"Text|*.txt|All", "Text||All|*.*", "|"})
    {
        dialog.SetFilter(filter);
        EXPECT_FALSE(dialog.Execute()) << filter;
    }
    EXPECT_EQ(m_shown, 0);
    EXPECT_EQ(std::string(dialog.GetFileName().c_str()), "kept.jpg");
}

TEST_F(OpenDialogTest, SaveAsksBeforeReplacingAndAddsTheDefaultExtension)
{
    TSaveDialog dialog(nullptr);
    dialog.SetTitle("Save script");
    dialog.SetInitialDir(m_dir.c_str());
    dialog.SetFilter("Pictures (*.jpg)|*.jpg");
    dialog.SetDefaultExt("jpg");
    dialog.SetOptions(TOpenOptions() << ofOverwritePrompt << ofHideReadOnly);
    Script(
        [&](HWND dlg)
        {
            // Just "beach" is typed: the default extension must be added before the check for an
            // existing file, or no question would be asked.
            Type(dlg, "beach");
            Press(dlg, IDOK); // beach.jpg exists: No keeps the dialog
            Press(dlg, IDOK); // Yes replaces it
        },
        {IDNO, IDYES});
    ASSERT_TRUE(dialog.Execute());
    // Each OK asks anew: the first box takes IDNO, the second IDYES.
    ASSERT_EQ(m_boxTexts.size(), 2u);
    EXPECT_NE(m_boxTexts[0].find("beach.jpg already exists."), std::string::npos) << m_boxTexts[0];
    EXPECT_EQ(std::string(dialog.GetFileName().c_str()), m_dir + "/beach.jpg");

    // A new name asks nothing and gets the extension.
    m_boxTexts.clear();
    Script(
        [&](HWND dlg)
        {
            SetDlgItemTextA(dlg, edt1, "script");
            Press(dlg, IDOK);
        });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_TRUE(m_boxTexts.empty());
    EXPECT_EQ(std::string(dialog.GetFileName().c_str()), m_dir + "/script.jpg");
    EXPECT_EQ(Listed(dialog.GetFiles()), Lines{m_dir + "/script.jpg"});

    // Without ofOverwritePrompt an existing file is taken without a question.
    dialog.SetOptions(TOpenOptions() << ofHideReadOnly);
    Script(
        [&](HWND dlg)
        {
            // With the extension this is a.jpg, which exists, so the missing question is due to
            // the option alone.
            SetDlgItemTextA(dlg, edt1, "a");
            Press(dlg, IDOK);
        });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_TRUE(m_boxTexts.empty());
    EXPECT_EQ(std::string(dialog.GetFileName().c_str()), m_dir + "/a.jpg");
}

TEST_F(OpenDialogTest, ScreenshotOfTheOpenDialog)
{
    TOpenDialog dialog(nullptr);
    dialog.SetTitle("Select image(s)");
    dialog.SetFilter("Pictures (*.jpg;*.png)|*.jpg;*.png|All files (*.*)|*.*");
    dialog.SetInitialDir(m_dir.c_str());
    dialog.SetOptions(TOpenOptions() << ofAllowMultiSelect << ofPathMustExist << ofFileMustExist
                                     << ofHideReadOnly);
    raster::OwnedSurface shot;
    Script(
        [&](HWND dlg)
        {
            // The dialog has not yet come to its own paint messages here, so painting is forced
            // before the pixels are read.
            UpdateWindow(dlg);
            shot = win32::ReadWindowPixels(dlg);
            Press(dlg, IDCANCEL);
        });
    EXPECT_FALSE(dialog.Execute());
    // The picture must have a plausible size before it is saved; an empty surface stops the test
    // here.
    ASSERT_GT(shot.width, 200);
    ASSERT_GT(shot.height, 150);
    Save(shot, "open-dialog");
}
