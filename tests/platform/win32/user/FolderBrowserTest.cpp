// The folder browser driven by scripted input on the headless display: a folder chosen with the
// mouse, the callback's messages in their order, a selection set by path, cancelling, the OK button
// switched off, typed names validated, a new folder made and named, and a screenshot.
#include "Png.h"
#include "ShellTestSupport.h"
#include "WindowTestSupport.h"

#include "dialogs/folderbrowser.h"

#include <cstring>
#include <functional>

using namespace shelltest;

namespace
{

// Runs SHBrowseForFolderA without a person at the screen. The fixture registers a hook for modal
// windows; a test puts its script in m_script and calls Browse, and the hook stores the opened
// window in m_dialog before it runs that script. The script reads the tree through messages and
// injects mouse or key input, then returns an answer such as IDCANCEL, or std::nullopt to let its
// input decide how the dialog ends. Callback messages pass through Record into a CallbackLog,
// whose reply can steer the dialog. Results, log and captured locals are checked after Browse
// returns.
struct Heard
{
    UINT msg;
    std::string detail; // the selected path, or the text that failed
};

// Reaches Record as the lParam of the browse info, so it has to stay alive for the whole Browse
// call. An empty reply means the callback answers 0.
struct CallbackLog
{
    std::vector<Heard> heard;
    std::function<int(HWND, UINT, LPARAM)> reply;
};

// How lParam is read depends on the message: an id list for a changed selection, an ANSI string
// for a failed validation. Reading it the wrong way would follow a pointer of the wrong type, so
// other messages leave the detail empty.
int CALLBACK Record(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data)
{
    auto* log = reinterpret_cast<CallbackLog*>(data);
    std::string detail;
    if (msg == BFFM_SELCHANGED)
        detail = PathOf(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam));
    else if (msg == BFFM_VALIDATEFAILEDA)
        detail = reinterpret_cast<const char*>(lParam);
    // Logged before the reply runs, because a reply may send the dialog a message that causes
    // another callback. Setting the selection during BFFM_INITIALIZED would otherwise put
    // BFFM_SELCHANGED first in the log.
    log->heard.push_back({msg, detail});
    return log->reply ? log->reply(hwnd, msg, lParam) : 0;
}

class FolderBrowser : public wndtest::WindowFixture, protected ShellScratch
{
  protected:
    // The test folders hang off m_root, so the scratch area is made before m_tree is built from
    // it.
    void SetUp() override
    {
        WindowFixture::SetUp();
        MakeScratch();
        m_tree = m_root + "/tree";
        // Parents stand before their children in the list, since mkdir makes one level at a time:
        // "/sub" has to exist before "/sub/deep".
        for (const std::string& dir : {m_tree, m_tree + "/sub", m_tree + "/sub/deep", m_tree + "/other"})
            ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        // The hook looks at m_script each time it is called, so a test can set its script after
        // SetUp and swap it between two Browse calls.
        m_previous = win32::SetScriptedAnswers(
            [this](HWND window, win32::ModalKind kind) -> std::optional<INT_PTR>
            {
                // Stored before the script runs, because Tree and ClickButton find their controls
                // through this window.
                m_dialog = window;
                return m_script ? m_script(window, kind) : std::nullopt;
            });
    }
    // The hook captures this fixture, so the previous one is put back before the fixture goes
    // away.
    void TearDown() override
    {
        win32::SetScriptedAnswers(m_previous);
        WindowFixture::TearDown();
    }

    // The root stays null, which starts the tree at the desktop; a test that needs another root
    // fills its own BROWSEINFOA. The caller owns the returned id list, and null means that nothing
    // was chosen.
    PIDLIST_ABSOLUTE Browse(UINT flags, CallbackLog* log, char* name = nullptr, int* image = nullptr)
    {
        BROWSEINFOA info{};
        info.pszDisplayName = name;
        info.lpszTitle = "Choose the folder to copy the pictures to:";
        info.ulFlags = flags;
        info.lpfn = log ? Record : nullptr;
        info.lParam = reinterpret_cast<LPARAM>(log);
        PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
        // Read after the call, because the dialog reports the icon index by writing it into the
        // same structure.
        if (image)
            *image = info.iImage;
        return chosen;
    }

    // Usable once the hook has stored a dialog, so it is called from inside scripts.
    HWND Tree() const { return GetDlgItem(m_dialog, win32::kFolderBrowserTree); }
    // Compares the direct children of one item and gives the first match, or null. A deeper folder
    // takes one call for each level, as the screenshot test does with Home and then Pictures.
    HTREEITEM Find(HTREEITEM from, const std::string& text) const
    {
        for (auto item = reinterpret_cast<HTREEITEM>(
                 SendMessageA(Tree(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(from)));
             item; item = reinterpret_cast<HTREEITEM>(
                       SendMessageA(Tree(), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
            if (Text(item) == text)
                return item;
        return nullptr;
    }
    // The buffer starts empty, so an item that cannot be read gives an empty string instead of
    // stray bytes.
    std::string Text(HTREEITEM item) const
    {
        char buffer[MAX_PATH] = "";
        TVITEMA tvi{};
        tvi.mask = TVIF_TEXT | TVIF_HANDLE;
        tvi.hItem = item;
        tvi.pszText = buffer;
        tvi.cchTextMax = sizeof buffer;
        SendMessageA(Tree(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tvi));
        return buffer;
    }
    HTREEITEM Root() const
    {
        return reinterpret_cast<HTREEITEM>(SendMessageA(Tree(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
    }
    HTREEITEM Selected() const
    {
        return reinterpret_cast<HTREEITEM>(SendMessageA(Tree(), TVM_GETNEXTITEM, TVGN_CARET, 0));
    }
    // Clicks the middle of a control's client point, through the display.
    void ClickAt(HWND window, POINT point)
    {
        // The display takes screen coordinates. The point was passed by value, so converting it in
        // place leaves the caller's copy alone.
        ClientToScreen(window, &point);
        m_display->InjectButton(point.x, point.y, 1, true);
        m_display->InjectButton(point.x, point.y, 1, false);
    }
    void ClickItem(HTREEITEM item)
    {
        RECT rc{};
        // TVM_GETITEMRECT takes the item handle from the first bytes of the rectangle it is about
        // to fill. Copying the bytes puts the handle there without writing through a pointer of
        // another type.
        std::memcpy(&rc, &item, sizeof item);
        // TRUE asks for the rectangle of the label alone, so the click lands on the text and not
        // on the expand button. A failed assertion leaves this helper without clicking, but the
        // script that called it goes on.
        ASSERT_TRUE(SendMessageA(Tree(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rc)));
        ClickAt(Tree(), {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    }
    void ClickButton(int id)
    {
        HWND button = GetDlgItem(m_dialog, id);
        ASSERT_NE(button, nullptr);
        RECT rc{};
        GetClientRect(button, &rc);
        // A client rectangle starts at 0,0, so half of right and bottom is the centre of the
        // button.
        ClickAt(button, {rc.right / 2, rc.bottom / 2});
    }
    // The text goes with the press alone; keys such as Escape and Enter are sent without any.
    void Key(UINT vk, const std::string& text = {})
    {
        m_display->InjectKey(vk, true, text);
        m_display->InjectKey(vk, false);
    }

    std::string m_tree;
    HWND m_dialog = nullptr;
    // Scripts capture the test's locals by reference, so one may run only while the test body that
    // set it is still active.
    std::function<std::optional<INT_PTR>(HWND, win32::ModalKind)> m_script;
    win32::ScriptedAnswer m_previous;
};

// Covers the whole successful path: what the tree shows, the chosen path, the display name, the
// image index and the callback's messages.
TEST_F(FolderBrowser, TheUserClicksAFolderAndOk)
{
    CallbackLog log;
    std::string shown;
    m_script = [&](HWND, win32::ModalKind kind) -> std::optional<INT_PTR>
    {
        EXPECT_EQ(kind, win32::ModalKind::Dialog);
        HTREEITEM root = Root();
        // The root's own text comes before the colon and its children follow in display order.
        // "Desktop" therefore appears twice in the expected string, first as the root and then as
        // a folder below it.
        shown = Text(root) + ":";
        for (auto item = reinterpret_cast<HTREEITEM>(
                 SendMessageA(Tree(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root)));
             item; item = reinterpret_cast<HTREEITEM>(
                       SendMessageA(Tree(), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
            shown += " " + Text(item);
        HTREEITEM pictures = Find(root, "Pictures");
        EXPECT_NE(pictures, nullptr);
        // EXPECT does not stop the script, so a missing item is answered with 0 here before a null
        // handle can be clicked.
        if (!pictures)
            return 0;
        ClickItem(pictures);
        ClickButton(IDOK);
        // No answer is given, so the dialog has to end through the injected click on OK.
        return std::nullopt;
    };
    char name[MAX_PATH] = "";
    int image = -1;
    PIDLIST_ABSOLUTE chosen = Browse(BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE, &log, name, &image);
    ASSERT_NE(chosen, nullptr);
    // Takes over the id list, while chosen stays valid as a plain pointer until the end of the
    // test.
    IdList owned(chosen);
    EXPECT_EQ(shown, "Desktop: Home Desktop Pictures File System");
    EXPECT_EQ(PathOf(chosen), m_home + "/Pictures");
    EXPECT_STREQ(name, "Pictures");
    EXPECT_EQ(image, win32::SystemIconIndex(win32::SystemIcon::Pictures));
    // Three messages in all: the start, the first selection and the clicked folder. Pressing OK
    // adds none.
    ASSERT_EQ(log.heard.size(), 3u);
    EXPECT_EQ(log.heard[0].msg, UINT(BFFM_INITIALIZED));
    EXPECT_EQ(log.heard[1].msg, UINT(BFFM_SELCHANGED));
    EXPECT_EQ(log.heard[1].detail, m_home + "/Desktop"); // the desktop, selected at the start
    EXPECT_EQ(log.heard[2].msg, UINT(BFFM_SELCHANGED));
    EXPECT_EQ(log.heard[2].detail, m_home + "/Pictures");
}

// Setting the selection from BFFM_INITIALIZED replaces the usual start on the desktop folder. The
// log therefore holds two messages, and its one selection change already names the deep folder.
TEST_F(FolderBrowser, TheCallbackSelectsAFolderByPathAndTheUserCancels)
{
    CallbackLog log;
    const std::string deep = m_tree + "/sub/deep";
    log.reply = [&](HWND hwnd, UINT msg, LPARAM)
    {
        if (msg == BFFM_INITIALIZED)
        {
            // SendMessage returns after the dialog has handled the message, so a string local to
            // this block lives long enough.
            const std::u16string wide = Wide(deep);
            SendMessageA(hwnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(wide.c_str()));
        }
        return 0;
    };
    std::string selected;
    m_script = [&](HWND, win32::ModalKind) -> std::optional<INT_PTR>
    {
        // The item's text and its parent's show that the path was followed through the tree down
        // to "deep" below "sub".
        selected = Text(Selected());
        HTREEITEM parent = reinterpret_cast<HTREEITEM>(
            SendMessageA(Tree(), TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(Selected())));
        selected += " in " + Text(parent);
        Key(VK_ESCAPE);
        return std::nullopt;
    };
    // Filled beforehand to show that cancelling leaves the caller's name buffer alone.
    char name[MAX_PATH] = "untouched";
    EXPECT_EQ(Browse(BIF_RETURNONLYFSDIRS, &log, name), nullptr);
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(selected, "deep in sub");
    ASSERT_EQ(log.heard.size(), 2u);
    EXPECT_EQ(log.heard[0].msg, UINT(BFFM_INITIALIZED));
    EXPECT_EQ(log.heard[1].msg, UINT(BFFM_SELCHANGED));
    EXPECT_EQ(log.heard[1].detail, deep);
}

TEST_F(FolderBrowser, OkSwitchedOffByTheCallbackCannotBePressed)
{
    CallbackLog log;
    log.reply = [&](HWND hwnd, UINT msg, LPARAM)
    {
        // Answers each selection change, the first one included, so OK is already off when the
        // script looks at it. For BFFM_ENABLEOK the zero in lParam is what disables the button.
        if (msg == BFFM_SELCHANGED)
            SendMessageA(hwnd, BFFM_ENABLEOK, 0, 0);
        return 0;
    };
    // Starts true so that the check below fails if the script does not run.
    bool okEnabled = true;
    m_script = [&](HWND window, win32::ModalKind) -> std::optional<INT_PTR>
    {
        okEnabled = IsWindowEnabled(GetDlgItem(window, IDOK));
        Key(VK_RETURN); // refused: OK is off
        ClickButton(IDOK);
        // Ends the dialog as cancelled. Had Enter or the click been accepted, Browse would have
        // returned a folder instead of null.
        Key(VK_ESCAPE);
        return std::nullopt;
    };
    EXPECT_EQ(Browse(BIF_RETURNONLYFSDIRS, &log), nullptr);
    EXPECT_FALSE(okEnabled);
}

TEST_F(FolderBrowser, OkIsOffOnAFolderThatNoLongerHasAPath)
{
    CallbackLog log;
    log.reply = [&](HWND hwnd, UINT msg, LPARAM)
    {
        if (msg == BFFM_INITIALIZED)
            SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(m_tree.c_str()));
        return 0;
    };
    // Holds three samples of the OK button: on the tree folder, on the removed "other", and on
    // "sub".
    std::vector<bool> okEnabled;
    m_script = [&](HWND window, win32::ModalKind) -> std::optional<INT_PTR>
    {
        HWND ok = GetDlgItem(window, IDOK);
        okEnabled.push_back(IsWindowEnabled(ok));
        // The folder is expanded first so that its children can be found below it.
        SendMessageA(Tree(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(Selected()));
        HTREEITEM other = Find(Selected(), "other");
        HTREEITEM sub = Find(Selected(), "sub");
        EXPECT_TRUE(other && sub);
        if (!other || !sub)
            return 0;
        // Removed from disk after the tree has listed it, which leaves an item whose folder no
        // longer exists.
        EXPECT_EQ(rmdir((m_tree + "/other").c_str()), 0);
        // Sent, not posted, so the selection has changed and the state of OK can be read on the
        // next line.
        SendMessageA(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(other));
        okEnabled.push_back(IsWindowEnabled(ok));
        Key(VK_RETURN); // refused
        SendMessageA(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(sub));
        okEnabled.push_back(IsWindowEnabled(ok));
        return std::nullopt;
    };
    // Enter was refused while "other" was selected; the dialog is still open when "sub" is chosen.
    win32::ScriptedAnswer script = win32::SetScriptedAnswers(nullptr);
    // Wraps the fixture's hook, which the call above took out and returned. The wrapper runs the
    // test's script first and then presses OK itself.
    win32::SetScriptedAnswers(
        [&](HWND window, win32::ModalKind kind)
        {
            std::optional<INT_PTR> answer = script(window, kind);
            // Posted so that the command is handled by the dialog's message loop after the hook
            // has returned, not in the middle of it.
            PostMessageA(window, WM_COMMAND, IDOK, 0);
            return answer;
        });
    PIDLIST_ABSOLUTE chosen = Browse(BIF_RETURNONLYFSDIRS, &log);
    // The wrapper refers to the local script, so it is taken out before the assertions, one of
    // which can leave the test early.
    win32::SetScriptedAnswers(script);
    ASSERT_NE(chosen, nullptr);
    IdList owned(chosen);
    EXPECT_EQ(PathOf(chosen), m_tree + "/sub");
    EXPECT_EQ(okEnabled, (std::vector<bool>{true, false, true}));
}

// Opens the dialog twice with the same script: the old style has a status line that shows the
// callback's text, the new style has no such control.
TEST_F(FolderBrowser, TheCallbackWritesTheStatusLine)
{
    CallbackLog log;
    log.reply = [&](HWND hwnd, UINT msg, LPARAM lParam)
    {
        if (msg == BFFM_SELCHANGED)
        {
            const std::string text = "Now in " + PathOf(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam));
            SendMessageA(hwnd, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        return 0;
    };
    std::string status;
    bool newStyleHasNone = false;
    m_script = [&](HWND window, win32::ModalKind) -> std::optional<INT_PTR>
    {
        char text[MAX_PATH] = "";
        GetWindowTextA(GetDlgItem(window, win32::kFolderBrowserStatus), text, sizeof text);
        status = text;
        // Set anew on each run, so it is false after the first Browse and true after the second.
        // The status text is overwritten as well, which is why it is checked between the two
        // calls.
        newStyleHasNone = GetDlgItem(window, win32::kFolderBrowserStatus) == nullptr;
        return IDCANCEL;
    };
    EXPECT_EQ(Browse(BIF_STATUSTEXT, &log), nullptr);
    EXPECT_EQ(status, "Now in " + m_home + "/Desktop");
    EXPECT_FALSE(newStyleHasNone);
    EXPECT_EQ(Browse(BIF_STATUSTEXT | BIF_NEWDIALOGSTYLE, &log), nullptr);
    EXPECT_TRUE(newStyleHasNone);
}

// Each row opens the dialog on "sub", types a name and presses OK. "deep" is found relative to the
// selection and an absolute path is taken as it is. "nothing" does not exist, and "../other" is
// refused although such a folder is on disk.
TEST_F(FolderBrowser, TypedNamesAreCheckedAndFailuresReported)
{
    struct Case
    {
        std::string typed;
        // Zero lets the dialog close without a result. A nonzero answer would keep it open, and
        // the script has no further input to end it.
        int keepOpen;     // the callback's answer to a failure
        std::string path; // the result, empty for none
        std::vector<std::string> failures;
    } cases[] = {
        {"deep", 0, m_tree + "/sub/deep", {}},
        {m_tree + "/other", 0, m_tree + "/other", {}},
        {"nothing", 0, "", {"nothing"}},
        {"../other", 0, "", {"../other"}},
    };
    for (const Case& c : cases)
    {
        CallbackLog log;
        log.reply = [&](HWND hwnd, UINT msg, LPARAM)
        {
            // The joined path is a temporary, but it lives until the end of the full expression
            // and so outlasts the SendMessage call.
            if (msg == BFFM_INITIALIZED)
                SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE,
                             reinterpret_cast<LPARAM>((m_tree + "/sub").c_str()));
            return msg == BFFM_VALIDATEFAILEDA ? c.keepOpen : 0;
        };
        m_script = [&](HWND window, win32::ModalKind) -> std::optional<INT_PTR>
        {
            SetWindowTextA(GetDlgItem(window, win32::kFolderBrowserEdit), c.typed.c_str());
            ClickButton(IDOK);
            return std::nullopt;
        };
        // BIF_VALIDATE works together with BIF_EDITBOX: the edit box takes the typed name, and
        // validation reports a bad one to the callback.
        PIDLIST_ABSOLUTE chosen = Browse(BIF_EDITBOX | BIF_VALIDATE | BIF_RETURNONLYFSDIRS, &log);
        IdList owned(chosen);
        // The last two rows give a null result, which is compared as an empty string so that
        // PathOf is not asked about it.
        EXPECT_EQ(chosen ? PathOf(chosen) : std::string(), c.path) << c.typed;
        std::vector<std::string> failures;
        // The log also holds the start and the selection changes, so the failures are picked out
        // first.
        for (const Heard& h : log.heard)
            if (h.msg == BFFM_VALIDATEFAILEDA)
                failures.push_back(h.detail);
        EXPECT_EQ(failures, c.failures) << c.typed;
    }
}

// "New Folder" is made beforehand, so the dialog has to offer "New Folder (2)". The script renames
// that while its label is being edited, and the result has to carry the new name.
TEST_F(FolderBrowser, MakeNewFolderCreatesItAndTheUserNamesIt)
{
    CallbackLog log;
    log.reply = [&](HWND hwnd, UINT msg, LPARAM)
    {
        if (msg == BFFM_INITIALIZED)
            SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(m_tree.c_str()));
        return 0;
    };
    ASSERT_EQ(mkdir((m_tree + "/New Folder").c_str(), 0755), 0); // the next free name is taken
    std::string editing;
    m_script = [&](HWND, win32::ModalKind) -> std::optional<INT_PTR>
    {
        // Sent as the button's own click notification. When it returns, the folder is there,
        // selected and open for renaming, and the next lines rely on that.
        SendMessageA(m_dialog, WM_COMMAND, MAKEWPARAM(win32::kFolderBrowserNewFolder, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(m_dialog, win32::kFolderBrowserNewFolder)));
        editing = Text(Selected());
        HWND edit = reinterpret_cast<HWND>(SendMessageA(Tree(), TVM_GETEDITCONTROL, 0, 0));
        EXPECT_NE(edit, nullptr);
        if (edit)
            SetWindowTextA(edit, "Trip");
        Key(VK_RETURN); // ends the label edit
        // Enter has been used up by the label edit, so the dialog still needs its OK.
        ClickButton(IDOK);
        return std::nullopt;
    };
    char name[MAX_PATH] = "";
    PIDLIST_ABSOLUTE chosen = Browse(BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS, &log, name);
    ASSERT_NE(chosen, nullptr);
    IdList owned(chosen);
    EXPECT_EQ(editing, "New Folder (2)");
    EXPECT_EQ(PathOf(chosen), m_tree + "/Trip");
    EXPECT_STREQ(name, "Trip");
    // Lists the parent folder to show that "New Folder (2)" was renamed and not left beside
    // "Trip".
    EXPECT_TRUE(Enumerate(Bind(Desktop().get(), IdList(Parse(Desktop().get(), m_tree)).get()).get(),
                          SHCONTF_FOLDERS) ==
                (std::vector<std::string>{"New Folder", "other", "sub", "Trip"}));
}

// With no hook to answer and no input coming, the call has to return null and not wait for
// someone.
TEST_F(FolderBrowser, NobodyToAskMeansCancelled)
{
    win32::SetScriptedAnswers(nullptr);
    EXPECT_EQ(Browse(BIF_RETURNONLYFSDIRS, nullptr), nullptr);
}

// Fills BROWSEINFOA itself, because Browse has no parameter for a root. The id list in root has to
// outlive the first call.
TEST_F(FolderBrowser, StartsAtTheRootGivenAndRefusesADamagedOne)
{
    std::vector<std::string> shown;
    m_script = [&](HWND, win32::ModalKind) -> std::optional<INT_PTR>
    {
        // The root comes first and its direct children follow; "deep" is one level further down
        // and so is absent.
        shown.push_back(Text(Root()));
        for (auto item = reinterpret_cast<HTREEITEM>(
                 SendMessageA(Tree(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(Root())));
             item; item = reinterpret_cast<HTREEITEM>(
                       SendMessageA(Tree(), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
            shown.push_back(Text(item));
        return IDCANCEL;
    };
    Ref<IShellFolder> desktop = Desktop();
    IdList root = Parse(desktop.get(), m_tree);
    BROWSEINFOA info{};
    info.pidlRoot = root.get();
    EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"tree", "other", "sub"}));

    // Emptied so that the last check shows the script was not run at all for the damaged root: it
    // is refused before anybody is asked.
    shown.clear();
    const BYTE damaged[] = {7, 0, 2, 0, '.', '.', 0, 0, 0}; // the way up
    info.pidlRoot = reinterpret_cast<PCIDLIST_ABSOLUTE>(damaged);
    EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);
    EXPECT_TRUE(shown.empty());
}

// Growing the window by 60 by 40 has to enlarge the tree by the same amount and move OK by it.
// Only the new style has a sizing border.
TEST_F(FolderBrowser, TheNewStyleDialogResizesAroundItsTree)
{
    RECT treeBefore{}, treeAfter{}, okBefore{}, okAfter{}, dialog{};
    LONG_PTR oldStyle = 0;
    LONG_PTR newStyle = 0;
    m_script = [&](HWND window, win32::ModalKind) -> std::optional<INT_PTR>
    {
        GetWindowRect(Tree(), &treeBefore);
        GetWindowRect(GetDlgItem(window, IDOK), &okBefore);
        GetWindowRect(window, &dialog);
        newStyle = GetWindowLongPtrA(window, GWL_STYLE);
        // SWP_NOMOVE makes the two zeros ignored, so the top left corner stays and all the growth
        // is at the right and bottom.
        SetWindowPos(window, nullptr, 0, 0, dialog.right - dialog.left + 60, dialog.bottom - dialog.top + 40,
                     SWP_NOMOVE | SWP_NOZORDER);
        GetWindowRect(Tree(), &treeAfter);
        GetWindowRect(GetDlgItem(window, IDOK), &okAfter);
        return IDCANCEL;
    };
    EXPECT_EQ(Browse(BIF_NEWDIALOGSTYLE, nullptr), nullptr);
    EXPECT_TRUE(newStyle & WS_THICKFRAME);
    EXPECT_EQ(treeAfter.right - treeAfter.left, treeBefore.right - treeBefore.left + 60);
    EXPECT_EQ(treeAfter.bottom - treeAfter.top, treeBefore.bottom - treeBefore.top + 40);
    EXPECT_EQ(okAfter.left - okBefore.left, 60);
    EXPECT_EQ(okAfter.top - okBefore.top, 40);

    // Replaces the first script for a second dialog, opened without flags, which has the old
    // style.
    m_script = [&](HWND window, win32::ModalKind) -> std::optional<INT_PTR>
    {
        oldStyle = GetWindowLongPtrA(window, GWL_STYLE);
        return IDCANCEL;
    };
    EXPECT_EQ(Browse(0, nullptr), nullptr);
    EXPECT_FALSE(oldStyle & WS_THICKFRAME);
}

TEST_F(FolderBrowser, Screenshot)
{
    std::string file;
    bool painted = false;
    m_script = [&](HWND window, win32::ModalKind) -> std::optional<INT_PTR>
    {
        HTREEITEM home = Find(Root(), "Home");
        SendMessageA(Tree(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(home));
        SendMessageA(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Find(home, "Pictures")));
        // Paints what expanding and selecting left invalid before the pixels are read.
        UpdateWindow(window);
        raster::OwnedSurface px = win32::ReadWindowPixels(window);
        const char* keep = std::getenv("BROVISTA_FOLDERBROWSER_SHOT");
        // A path given in the environment keeps the picture in a known place; unset or empty, it
        // goes to a scratch folder.
        file = keep && *keep ? keep : testenv::MakeScratchDir("browse") + "browse.png";
        EXPECT_TRUE(display::SavePng(px, file, display::PngAlpha::Opaque));
        // The tree's background is the window colour and the title is drawn on the dialog face.
        RECT tree{};
        GetWindowRect(Tree(), &tree);
        RECT dialog{};
        GetWindowRect(window, &dialog);
        // Both rectangles are in screen coordinates, so their difference is a position in the
        // window's own picture. With the tree's right edge at 300 and the dialog's left at 20, the
        // column read is 274, six pixels inside the tree's corner.
        painted = wndtest::PixelAt(px, tree.right - dialog.left - 6, tree.bottom - dialog.top - 6) ==
                  (win32::PixelOf(GetSysColor(COLOR_WINDOW)) & 0xFFFFFFu);
        return IDCANCEL;
    };
    EXPECT_EQ(Browse(BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX, nullptr), nullptr);
    EXPECT_TRUE(painted);
    std::printf("folder browser: %s\n", file.c_str());
}

} // namespace
