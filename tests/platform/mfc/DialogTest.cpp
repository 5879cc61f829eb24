// Dialogs from templates: a modal dialog filled by OnInitDialog, its items subclassed by
// DDX_Control, ended by scripted Enter and Escape; a dialog from a template in memory with
// dialog-init data; the template editor's font.
#include "ControlsTemplate.h"
#include "MfcTestSupport.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using mfctest::CControlsDlg;
using mfctest::DialogTemplateBuilder;
using mfctest::ItemClass;
using mfctest::MakeTemplate;
using mfctest::MfcFixture;
using namespace mfctest;

// Runs dialogs built from the shared control template and checks what they show, return and leave
// behind. A modal dialog blocks its test, so a script has to be set before DoModal: the library
// calls it with the dialog's window once the loop is up. PressWhenShown's script looks at the
// dialog, posts one key and returns no value, so the loop goes on and the key ends it; a script
// that returns a value ends the dialog with that value. m_shown keeps the handle so that a test
// can check afterwards that the window is gone.
class Dialogs : public MfcFixture
{
  protected:
    // Scripts the modal loop: once the dialog is up, the test looks at it and presses a key.
    void PressWhenShown(UINT vk, std::function<void(HWND)> look = {})
    {
        // The key and the look are captured by copy, because the script runs inside DoModal, after
        // this function has returned.
        win32::SetScriptedAnswers(
            [this, vk, look](HWND dlg, win32::ModalKind kind) -> std::optional<INT_PTR>
            {
                EXPECT_EQ(kind, win32::ModalKind::Dialog);
                m_shown = dlg;
                // An empty std::function tests false, and calling it would throw.
                if (look)
                    look(dlg);
                // The key goes to the control with the focus, as from a keyboard, or to the dialog
                // if none has it. It is posted, not sent, so the loop handles it after the script
                // returns.
                HWND focus = ::GetFocus();
                ::PostMessageA(focus ? focus : dlg, WM_KEYDOWN, vk, 1);
                return std::nullopt;
            });
    }
    HWND m_shown = nullptr;
};

} // namespace

TEST_F(Dialogs, ModalDialogIsFilledByOnInitDialogAndEndsWithEnterAsOk)
{
    DialogTemplateBuilder t = MakeTemplate();
    CControlsDlg dlg(t.Get());
    std::vector<std::string> seen;
    PressWhenShown(VK_RETURN,
                   [&](HWND h)
                   {
                       EXPECT_TRUE(::IsWindowVisible(h));
                       char text[64] = {};
                       ::GetDlgItemTextA(h, IDC_LABEL, text, sizeof text);
                       seen.push_back(text);
                       // Selections count from zero, so 1 is the second entry.
                       EXPECT_EQ(::SendDlgItemMessageA(h, IDC_CHOICE, CB_GETCURSEL, 0, 0), 1);
                       EXPECT_EQ(::SendDlgItemMessageA(h, IDC_ITEMS, LB_GETCOUNT, 0, 0), 3);
                       EXPECT_EQ(::SendDlgItemMessageA(h, IDC_PROGRESS, PBM_GETPOS, 0, 0), 60);
                       if (const char* dir = std::getenv("BROVISTA_SHOTS"); dir && *dir)
                           win32::SaveWindowPng(h, std::string(dir) + "/mfc-controls-dialog.png");
                   });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.subclassedAtInit) << "DDX_Control subclassed the items before OnInitDialog went on";
    EXPECT_EQ(seen, (std::vector<std::string>{"Pick a colour and a fruit"}));
    EXPECT_STREQ(dlg.m_text, "Grüße") << "OnOK exchanged the data back";
    // The dialog object outlives its window, so its members can still be read after DoModal, but
    // its handle must be cleared.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_FALSE(::IsWindow(m_shown));
    EXPECT_EQ(dlg.m_name.m_hWnd, nullptr) << "the subclassed items let go with their windows";
}

TEST_F(Dialogs, EscapeGivesCancelAndAScriptedAnswerEndsAtOnce)
{
    DialogTemplateBuilder t = MakeTemplate();
    {
        CControlsDlg dlg(t.Get());
        PressWhenShown(VK_ESCAPE);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_STREQ(dlg.m_text, "") << "Cancel exchanges nothing";
    }
    {
        CControlsDlg dlg(t.Get());
        // No key is posted here: the returned value alone ends the dialog and becomes DoModal's
        // result, though it is no button's id.
        win32::SetScriptedAnswers([](HWND, win32::ModalKind) -> std::optional<INT_PTR> { return 4711; });
        EXPECT_EQ(dlg.DoModal(), 4711);
    }
}

TEST_F(Dialogs, CreateIndirectAppliesDialogInitData)
{
    DialogTemplateBuilder t = MakeTemplate();
    // Dialog-init data: control id, message, length, bytes; id 0 ends it.
    std::vector<BYTE> init;
    auto put16 = [&](WORD w)
    {
        // Words are stored low byte first, so 0x0401 becomes 01 04.
        init.push_back(static_cast<BYTE>(w));
        init.push_back(static_cast<BYTE>(w >> 8));
    };
    auto add = [&](WORD id, WORD msg, const char* text)
    {
        put16(id);
        put16(msg);
        // The length counts the terminator: "from init" has nine characters and is stored as ten
        // bytes.
        const size_t n = std::strlen(text) + 1;
        put16(static_cast<WORD>(n));
        // The length field is 32 bits wide; this is its upper half, zero for such short texts.
        put16(0);
        init.insert(init.end(), text, text + n);
    };
    // These message numbers are not the values LB_ADDSTRING and CB_ADDSTRING have in the headers,
    // so the library has to translate them before sending.
    add(IDC_ITEMS, 0x0401 /* LB_ADDSTRING, as the records name it */, "from init");
    add(IDC_CHOICE, 0x0403 /* CB_ADDSTRING */, "choice from init");
    // Without this closing id the reader would run on past the end of the vector.
    put16(0);
    CDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t.Get(), nullptr, init.data()));
    EXPECT_FALSE(dlg.IsWindowVisible()) << "the template is not visible";
    CString text;
    CListBox* items = static_cast<CListBox*>(dlg.GetDlgItem(IDC_ITEMS));
    ASSERT_NE(items, nullptr);
    // A plain CDialog runs none of CControlsDlg's filling, so the one entry comes from the init
    // data.
    EXPECT_EQ(items->GetCount(), 1);
    items->GetText(0, text);
    EXPECT_STREQ(text, "from init");
    EXPECT_EQ(dlg.SendDlgItemMessage(IDC_CHOICE, CB_GETCOUNT), 1);
    dlg.DestroyWindow();
}

TEST_F(Dialogs, EveryTemplatePassesTheModulesOccManager)
{
    struct CountingManager : COccManager
    {
        const DLGTEMPLATE* PreCreateDialog(_AFX_OCC_DIALOG_INFO* info, const DLGTEMPLATE* t) override
        {
            ++seen;
            // Passing on to the base keeps the normal result, so counting does not change how the
            // dialog is made.
            return COccManager::PreCreateDialog(info, t);
        }
        int seen = 0;
    } manager;
    // The manager must be in place before the first dialog is created, since it is asked at
    // creation.
    AfxEnableControlContainer(&manager);
    DialogTemplateBuilder t = MakeTemplate();
    CControlsDlg modal(t.Get());
    PressWhenShown(VK_ESCAPE);
    modal.DoModal();
    CDialog modeless;
    modeless.CreateIndirect(t.Get());
    modeless.DestroyWindow();
    // One call comes from the modal dialog and one from the modeless.
    EXPECT_EQ(manager.seen, 2);
    // The manager is a local of this test, so the module must drop its pointer before the test
    // returns.
    AfxEnableControlContainer(nullptr);
}

TEST_F(Dialogs, TemplateFontIsRewrittenAndDetached)
{
    DialogTemplateBuilder t = MakeTemplate();
    CDialogTemplate edit(t.Get());
    CString face;
    WORD size = 0;
    ASSERT_TRUE(edit.GetFont(face, size));
    EXPECT_STREQ(face, "MS Shell Dlg");
    EXPECT_EQ(size, 8);
    // The new face name is 14 characters long against 12. The control entries follow the font in a
    // dialog template, so they have to move and be aligned again.
    ASSERT_TRUE(edit.SetFont("Tahoma Ünicode", 11));
    ASSERT_TRUE(edit.GetFont(face, size));
    EXPECT_STREQ(face, "Tahoma Ünicode");
    EXPECT_EQ(size, 11);
    // Detach hands the memory to the caller, and the cleared handle keeps the editor from freeing
    // it as well. The test frees it once the dialog is gone.
    HGLOBAL h = edit.Detach();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(edit.m_hTemplate, nullptr);
    // The rewritten template still makes the whole dialog.
    CDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(h));
    // Finding these controls shows that the entries behind the longer font name are still read
    // correctly.
    EXPECT_NE(dlg.GetDlgItem(IDC_PROGRESS), nullptr);
    EXPECT_NE(dlg.GetDlgItem(IDCANCEL), nullptr);
    dlg.DestroyWindow();
    ::GlobalFree(h);
}

TEST_F(Dialogs, PopupMenuAndColourDialogTakeScriptedChoices)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                               nullptr, nullptr));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 501, "Open");
    menu.AppendMenu(MF_STRING, 502, "Delete");
    win32::SetScriptedAnswers(
        [](HWND, win32::ModalKind kind) -> std::optional<INT_PTR>
        {
            EXPECT_EQ(kind, win32::ModalKind::Menu);
            return 502;
        });
    // TPM_RETURNCMD makes the chosen id the return value of the call, so 502 comes straight back
    // from the script.
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, &owner), 502);

    CColorDialog colour(RGB(0, 0, 0), CC_FULLOPEN | CC_ANYCOLOR, &owner);
    // The script fills the colour fields before it answers OK, and GetColor must then give what
    // they held: 12, 34, 56.
    win32::SetScriptedAnswers(
        [](HWND dlg, win32::ModalKind) -> std::optional<INT_PTR>
        {
            ::SetDlgItemInt(dlg, COLOR_RED, 12, FALSE);
            ::SetDlgItemInt(dlg, COLOR_GREEN, 34, FALSE);
            ::SetDlgItemInt(dlg, COLOR_BLUE, 56, FALSE);
            return IDOK;
        });
    EXPECT_EQ(colour.DoModal(), IDOK);
    EXPECT_EQ(colour.GetColor(), RGB(12, 34, 56));
    win32::SetScriptedAnswers([](HWND, win32::ModalKind) -> std::optional<INT_PTR> { return IDCANCEL; });
    // The same dialog object can be run a second time, now with the answer Cancel.
    EXPECT_EQ(colour.DoModal(), IDCANCEL);
    owner.DestroyWindow();
}
