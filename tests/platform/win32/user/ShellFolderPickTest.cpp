// The folder-pick form of the file dialog object, made by class id: it starts at the folder set,
// shows its title, hands back the chosen folder's file-system path, and reports cancelling.
#include "ShellTestSupport.h"
#include "WindowTestSupport.h"

#include <functional>

using namespace shelltest;

namespace
{

// Drives the folder-pick dialog from creation to returned path without a user. SetUp installs a
// scripted-answer hook that runs while the dialog is open, copies its title, OK text and selected
// tree item into the m_seen fields, and then returns m_answer. PickFolder creates the dialog,
// shows it and turns the chosen item into text, keeping the result of Show in m_shown. A test
// therefore sets m_answer before calling PickFolder and looks at the m_seen fields afterwards.
class ShellFolderPick : public wndtest::WindowFixture, protected ShellScratch
{
  protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        MakeScratch();
        m_target = m_root + "/docs/Setup";
        ASSERT_EQ(mkdir(m_target.c_str(), 0755), 0);
        // The hook captures this fixture, so the one it replaces is kept and put back in TearDown.
        m_previous = win32::SetScriptedAnswers(
            [this](HWND window, win32::ModalKind) -> std::optional<INT_PTR>
            {
                char title[256] = "";
                GetWindowTextA(GetDlgItem(window, win32::kFolderBrowserTitle), title, sizeof title);
                m_seenTitle = title;
                char ok[64] = "";
                GetWindowTextA(GetDlgItem(window, IDOK), ok, sizeof ok);
                m_seenOk = ok;
                HWND tree = GetDlgItem(window, win32::kFolderBrowserTree);
                // The caret item is the tree's selected one, which shows where the dialog opened.
                auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
                char text[MAX_PATH] = "";
                TVITEMA tvi{};
                tvi.mask = TVIF_TEXT | TVIF_HANDLE;
                tvi.hItem = item;
                tvi.pszText = text;
                tvi.cchTextMax = sizeof text;
                SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tvi));
                m_seenSelection = text;
                // An empty answer lets the dialog carry on with its message loop; a value such as
                // IDCANCEL ends it with that result.
                return m_answer;
            });
    }
    void TearDown() override
    {
        win32::SetScriptedAnswers(m_previous);
        WindowFixture::TearDown();
    }

    // What the installer's folder picker does: empty text when cancelled or on any failure.
    std::string PickFolder(const std::string& start, const std::u16string& title)
    {
        IFileOpenDialog* raw = nullptr;
        if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                    reinterpret_cast<void**>(&raw))))
            return {};
        // From here the Ref holds the reference that CoCreateInstance gave out, so every later
        // return releases the dialog.
        Ref<IFileOpenDialog> dialog(raw);
        FILEOPENDIALOGOPTIONS options = 0;
        dialog->GetOptions(&options);
        // The new flags are added to the ones read back, so the dialog's defaults stay in force.
        dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_DEFAULTNOMINIMODE);
        if (!title.empty())
            dialog->SetTitle(title.c_str());
        const std::u16string wide = Wide(start);
        void* folder = nullptr;
        // A start path that does not parse is no failure: SetFolder is skipped and the dialog
        // opens at the desktop.
        if (SUCCEEDED(SHCreateItemFromParsingName(wide.c_str(), nullptr, IID_IShellItem, &folder)))
        {
            dialog->SetFolder(static_cast<IShellItem*>(folder));
            static_cast<IShellItem*>(folder)->Release();
        }
        // Cancelling and failing both give empty text, so the result is kept for tests that must
        // tell them apart.
        m_shown = dialog->Show(nullptr);
        IShellItem* result = nullptr;
        if (FAILED(m_shown) || FAILED(dialog->GetResult(&result)))
            return {};
        Ref<IShellItem> owned(result);
        LPWSTR path = nullptr;
        if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &path)))
            return {};
        std::string text;
        // Each UTF-16 unit is narrowed to one char, which keeps ASCII text as it is.
        for (LPWSTR c = path; *c; ++c)
            text += static_cast<char>(*c);
        // The name was allocated for the caller by GetDisplayName and goes back to the task
        // allocator.
        CoTaskMemFree(path);
        return text;
    }

    std::string m_target;
    std::optional<INT_PTR> m_answer;
    std::string m_seenTitle;
    std::string m_seenOk;
    std::string m_seenSelection;
    HRESULT m_shown = S_OK;
    win32::ScriptedAnswer m_previous;
};

TEST_F(ShellFolderPick, ChoosesTheFolderItStartedAt)
{
    m_answer = std::nullopt;
    // The loop runs on; OK is pressed through the dialog's own keyboard handling.
    win32::ScriptedAnswer inner = win32::SetScriptedAnswers(nullptr);
    // This hook wraps the fixture's own, held in inner: it calls it for the recording, drops its
    // answer, and posts IDOK so that the dialog's loop handles the press after the hook has
    // returned.
    win32::SetScriptedAnswers(
        [&](HWND window, win32::ModalKind kind) -> std::optional<INT_PTR>
        {
            inner(window, kind);
            PostMessageA(window, WM_COMMAND, IDOK, 0);
            return std::nullopt;
        });
    EXPECT_EQ(PickFolder(m_target, u"Select the installation folder"), m_target);
    EXPECT_EQ(m_shown, S_OK);
    EXPECT_EQ(m_seenTitle, "Select the installation folder");
    EXPECT_EQ(m_seenSelection, "Setup");
    // The wrapping hook refers to locals of this test, so it must be taken out before they go out
    // of scope.
    win32::SetScriptedAnswers(inner);
}

TEST_F(ShellFolderPick, CancellingGivesNothing)
{
    m_answer = IDCANCEL;
    EXPECT_EQ(PickFolder(m_target, u""), "");
    EXPECT_EQ(m_shown, HRESULT_FROM_WIN32(ERROR_CANCELLED));
    EXPECT_EQ(m_seenSelection, "Setup");
}

TEST_F(ShellFolderPick, WithoutAStartFolderItOpensAtTheDesktop)
{
    m_answer = IDCANCEL;
    EXPECT_EQ(PickFolder(m_root + "/missing", u""), "");
    EXPECT_EQ(m_seenSelection, "Desktop");
}

TEST_F(ShellFolderPick, TheDialogObjectKeepsItsSettings)
{
    IFileOpenDialog* raw = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                               reinterpret_cast<void**>(&raw)),
              S_OK);
    Ref<IFileOpenDialog> dialog(raw);
    FILEOPENDIALOGOPTIONS options = 0;
    ASSERT_EQ(dialog->GetOptions(&options), S_OK);
    EXPECT_EQ(options, FILEOPENDIALOGOPTIONS(FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST | FOS_NOCHANGEDIR));
    // The made-up pointer shows that a failing GetResult still writes null.
    IShellItem* result = reinterpret_cast<IShellItem*>(1);
    EXPECT_EQ(dialog->GetResult(&result), E_UNEXPECTED);
    EXPECT_EQ(result, nullptr);
    // The files form is the classic dialog's, not this object's.
    EXPECT_EQ(dialog->Show(nullptr), E_NOTIMPL);

    void* other = nullptr;
    const GUID unknown = {0x12345678, 0x1, 0x2, {0, 1, 2, 3, 4, 5, 6, 7}};
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_ALL, IID_IUnknown, &other), REGDB_E_CLASSNOTREG);
    // A known class fails in two more ways: a context without the in-process server counts as not
    // registered, while a missing interface has an error of its own.
    EXPECT_EQ(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &other),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IShellFolder, &other),
              E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
}

} // namespace
