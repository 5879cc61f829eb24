// The dialog manager: dialogs from templates in dialog units, modal dialogs and EndDialog,
// DefDlgProc's answers, the dialog keyboard (Tab, arrows in groups, Enter, Escape, mnemonics)
// and the helpers for controls by id.
#include "WindowTestSupport.h"
#include "dialogimpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace wndtest;

namespace
{

// Builds a DLGTEMPLATE (or DLGTEMPLATEEX) in memory, as a resource compiler lays it out.
class TemplateBuilder
{
  public:
    TemplateBuilder(DWORD style, short x, short y, short cx, short cy, const std::string& title,
                    bool extended = false, int points = 8, const std::string& face = "MS Shell Dlg",
                    bool italic = false)
        : m_extended(extended)
    {
        if (extended)
        {
            Word(1);
            Word(0xFFFF);
            Dword(0); // help id
            Dword(0); // extended style
            Dword(style | DS_SETFONT);
        }
        else
        {
            Dword(style | DS_SETFONT);
            Dword(0);
        }
        m_countAt = m_bytes.size();
        Word(0);
        Word(static_cast<WORD>(x));
        Word(static_cast<WORD>(y));
        Word(static_cast<WORD>(cx));
        Word(static_cast<WORD>(cy));
        Word(0); // no menu
        Word(0); // the dialog class
        String(title);
        Word(static_cast<WORD>(points));
        if (extended)
        {
            Word(italic ? 700 : 400);
            m_bytes.push_back(italic ? 1 : 0);
            m_bytes.push_back(1);
        }
        String(face);
    }

    void Item(const std::string& cls, const std::string& text, WORD id, DWORD style, short x, short y,
              short cx, short cy)
    {
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
        if (m_extended)
        {
            Dword(0);
            Dword(0);
            Dword(style | WS_CHILD | WS_VISIBLE);
        }
        else
        {
            Dword(style | WS_CHILD | WS_VISIBLE);
            Dword(0);
        }
        Word(static_cast<WORD>(x));
        Word(static_cast<WORD>(y));
        Word(static_cast<WORD>(cx));
        Word(static_cast<WORD>(cy));
        if (m_extended)
            Dword(id);
        else
            Word(id);
        String(cls);
        String(text);
        Word(0); // no creation data
        WORD count;
        std::memcpy(&count, m_bytes.data() + m_countAt, 2);
        ++count;
        std::memcpy(m_bytes.data() + m_countAt, &count, 2);
    }

    size_t Size() const { return m_bytes.size(); }
    LPCDLGTEMPLATEA Get()
    {
        m_aligned.assign((m_bytes.size() + 3) / 4, 0);
        std::memcpy(m_aligned.data(), m_bytes.data(), m_bytes.size());
        return reinterpret_cast<LPCDLGTEMPLATEA>(m_aligned.data());
    }

  private:
    void Word(WORD w)
    {
        m_bytes.push_back(static_cast<BYTE>(w & 0xFF));
        m_bytes.push_back(static_cast<BYTE>(w >> 8));
    }
    void Dword(DWORD d)
    {
        Word(static_cast<WORD>(d & 0xFFFF));
        Word(static_cast<WORD>(d >> 16));
    }
    void String(const std::string& s) // ASCII is enough for the tests
    {
        for (char c : s)
            Word(static_cast<BYTE>(c));
        Word(0);
    }

    bool m_extended;
    size_t m_countAt = 0;
    std::vector<BYTE> m_bytes;
    std::vector<DWORD> m_aligned;
};

// Test controls standing in for the standard ones: they answer WM_GETDLGCODE and the button
// messages the dialog manager uses.
LRESULT CALLBACK ControlProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    char cls[32];
    GetClassNameA(h, cls, sizeof cls);
    const std::string kind = cls;
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(h, GWL_STYLE));
    switch (m)
    {
    case WM_GETDLGCODE:
        if (kind == "DlgTestEdit")
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (kind == "DlgTestLabel")
            return DLGC_STATIC;
        if (kind == "DlgTestRadio")
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON | ((style & 0x0F) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_CLICK:
        if (kind == "DlgTestRadio")
            SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0);
        SendMessageA(GetParent(h), WM_COMMAND, MAKELONG(GetDlgCtrlID(h), BN_CLICKED),
                     reinterpret_cast<LPARAM>(h));
        return 0;
    case BM_SETCHECK:
        SetWindowLongPtrA(h, GWLP_USERDATA, static_cast<LONG_PTR>(w));
        return 0;
    case BM_GETCHECK:
        return GetWindowLongPtrA(h, GWLP_USERDATA);
    case EM_SETSEL:
        SetPropA(h, "selected", reinterpret_cast<HANDLE>(1));
        return 0;
    case WM_SETFONT:
        SetPropA(h, "font", reinterpret_cast<HANDLE>(w));
        return 0;
    default:
        return DefWindowProcA(h, m, w, l);
    }
}

void RegisterControls()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const char* name : {"DlgTestButton", "DlgTestEdit", "DlgTestLabel", "DlgTestRadio"})
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = ControlProc;
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
}

struct DialogLog
{
    std::vector<UINT> messages;
    std::vector<WORD> commands;
    LPARAM initParam = 0;
    HWND initFocus = nullptr;
};
DialogLog g_log;

INT_PTR CALLBACK LoggingProc(HWND hDlg, UINT m, WPARAM w, LPARAM l)
{
    g_log.messages.push_back(m);
    switch (m)
    {
    case WM_INITDIALOG:
        g_log.initParam = l;
        g_log.initFocus = reinterpret_cast<HWND>(w);
        return TRUE;
    case WM_COMMAND:
        g_log.commands.push_back(LOWORD(w));
        return TRUE;
    case WM_APP + 5:
        SetWindowLongPtrA(hDlg, DWLP_MSGRESULT, 77);
        return TRUE;
    default:
        return FALSE;
    }
}

class Dialogs : public WindowFixture
{
  protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        RegisterControls();
        g_log = DialogLog{};
    }
    // Runs the loop of a modeless dialog until nothing is left.
    void PumpDialog(HWND hDlg)
    {
        MSG msg;
        for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        {
            if (!IsDialogMessageA(hDlg, &msg))
            {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    }
    void Key(UINT vk, bool shift = false)
    {
        if (shift)
            m_display->InjectKey(VK_SHIFT, true);
        m_display->InjectKey(vk, true);
        m_display->InjectKey(vk, false);
        if (shift)
            m_display->InjectKey(VK_SHIFT, false);
    }

    // A dialog: a label, an edit, two push buttons (the first the default), a group of two
    // radio buttons and a button that is not a tab stop.
    HWND MakeKeyboardDialog()
    {
        TemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10, 10, 200, 100, "Keys");
        t.Item("DlgTestLabel", "&Name", 100, 0, 5, 5, 40, 10);
        t.Item("DlgTestEdit", "", 101, WS_TABSTOP | WS_GROUP, 50, 5, 100, 12);
        t.Item("DlgTestButton", "OK", 10, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 5, 30, 50, 14);
        t.Item("DlgTestButton", "&Other", 11, WS_TABSTOP, 60, 30, 50, 14);
        t.Item("DlgTestRadio", "One", 20, WS_TABSTOP | WS_GROUP, 5, 60, 50, 10);
        t.Item("DlgTestRadio", "Two", 21, 0, 60, 60, 50, 10);
        t.Item("DlgTestButton", "Skip", 30, WS_GROUP, 120, 60, 50, 14);
        HWND hDlg = CreateDialogIndirectParamA(nullptr, t.Get(), nullptr, LoggingProc, 5);
        EXPECT_NE(hDlg, nullptr);
        m_windows.push_back(hDlg);
        return hDlg;
    }
};

} // namespace

TEST_F(Dialogs, ATemplateMakesTheDialogAndItsControlsInDialogUnits)
{
    for (bool extended : {false, true})
    {
        SCOPED_TRACE(extended ? "DLGTEMPLATEEX" : "DLGTEMPLATE");
        g_log = DialogLog{};
        TemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 20, 10, 100, 50, "Test dialog",
                          extended);
        t.Item("DlgTestEdit", "hello", 101, WS_TABSTOP, 10, 10, 80, 12);
        t.Item("DlgTestButton", "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 30, 40, 14);
        HWND owner = Make(300, 200, 400, 300, WS_POPUP | WS_VISIBLE);
        HWND hDlg = CreateDialogIndirectParamA(nullptr, t.Get(), owner, LoggingProc, 1234);
        ASSERT_NE(hDlg, nullptr);
        m_windows.push_back(hDlg);
        const std::vector<UINT> made = g_log.messages;
        EXPECT_EQ(GetWindow(hDlg, GW_OWNER), owner);
        char cls[16];
        GetClassNameA(hDlg, cls, sizeof cls);
        EXPECT_STREQ(cls, "#32770");
        char title[32];
        GetWindowTextA(hDlg, title, sizeof title);
        EXPECT_STREQ(title, "Test dialog");
        EXPECT_FALSE(IsWindowVisible(hDlg)); // the template has no WS_VISIBLE

        // MS Shell Dlg at 8 points is DejaVu Sans of 11 pixels: its letters average 7 pixels and
        // it is 13 high, so a unit is 1.75 by 1.625 pixels.
        RECT client;
        GetClientRect(hDlg, &client);
        EXPECT_EQ(client.right, 175);
        EXPECT_EQ(client.bottom, 81);
        RECT du{1000, 1000, 10000, 10000};
        ASSERT_TRUE(MapDialogRect(hDlg, &du));
        EXPECT_EQ(du.left, 1750);
        EXPECT_EQ(du.top, 1625);
        EXPECT_EQ(du.right, 17500);
        EXPECT_EQ(du.bottom, 16250);
        // The position is relative to the owner's client area.
        POINT origin{0, 0};
        ClientToScreen(hDlg, &origin);
        RECT window;
        GetWindowRect(hDlg, &window);
        EXPECT_EQ(window.left, 300 + 35);
        EXPECT_EQ(window.top, 200 + 16);

        HWND edit = GetDlgItem(hDlg, 101);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(GetDlgCtrlID(edit), 101);
        EXPECT_EQ(GetParent(edit), hDlg);
        RECT r;
        GetWindowRect(edit, &r);
        EXPECT_EQ(r.left - origin.x, 18); // 17.5 rounds away from zero
        EXPECT_EQ(r.top - origin.y, 16);
        EXPECT_EQ(r.right - r.left, 140);
        EXPECT_EQ(r.bottom - r.top, 20);
        char text[16];
        EXPECT_EQ(GetDlgItemTextA(hDlg, 101, text, sizeof text), 5u);
        EXPECT_STREQ(text, "hello");
        // The controls got the dialog's font, which the dialog reports.
        EXPECT_NE(GetPropA(edit, "font"), nullptr);
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(hDlg, WM_GETFONT, 0, 0)),
                  reinterpret_cast<HFONT>(GetPropA(edit, "font")));
        // WM_INITDIALOG came last with the parameter and the first tab stop, which gets the
        // focus, with its text selected, once the dialog shows.
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(made.back(), static_cast<UINT>(WM_INITDIALOG));
        EXPECT_NE(std::find(made.begin(), made.end(), static_cast<UINT>(WM_SETFONT)), made.end());
        EXPECT_EQ(g_log.initParam, 1234);
        EXPECT_EQ(g_log.initFocus, edit);
        ShowWindow(hDlg, SW_SHOW);
        EXPECT_EQ(GetFocus(), edit);
        EXPECT_NE(GetPropA(edit, "selected"), nullptr);
        EXPECT_EQ(GetDlgItem(hDlg, 999), nullptr);
        // The default push button of the template is the default id.
        EXPECT_EQ(SendMessageA(hDlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
        DestroyWindow(hDlg);
    }
}

// The average width of the Latin letters in the font, rounded, and the font's height.
POINT LetterUnits(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    SIZE size{};
    GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &size);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    return {static_cast<LONG>(std::lround(size.cx / 52.0)), tm.tmHeight};
}

// Dialog units follow what the dialog's font measures, not its point size: a wide face at a
// size gets wider units than a narrow one would.
TEST_F(Dialogs, DialogUnitsAreMeasuredFromTheDialogFont)
{
    struct Case
    {
        int points;
        const char* face;
    };
    const Case cases[] = {{8, "MS Shell Dlg"}, {12, "MS Sans Serif"}, {20, "Tahoma"}, {9, "Courier New"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.points));
        TemplateBuilder t(WS_POPUP, 0, 0, 40, 16, "Units", false, c.points, c.face);
        HWND hDlg = CreateDialogIndirectParamA(nullptr, t.Get(), nullptr, LoggingProc, 0);
        ASSERT_NE(hDlg, nullptr);
        m_windows.push_back(hDlg);
        const POINT units = LetterUnits(reinterpret_cast<HFONT>(SendMessageA(hDlg, WM_GETFONT, 0, 0)));
        ASSERT_GT(units.x, 0);
        RECT r{0, 0, 400, 800};
        ASSERT_TRUE(MapDialogRect(hDlg, &r));
        EXPECT_EQ(r.right, units.x * 100);
        EXPECT_EQ(r.bottom, units.y * 100);
        RECT client;
        GetClientRect(hDlg, &client);
        EXPECT_EQ(client.right, units.x * 10);
        EXPECT_EQ(client.bottom, units.y * 2);
    }
    const POINT system = LetterUnits(nullptr);
    const LONG base = GetDialogBaseUnits();
    EXPECT_EQ(LOWORD(base), system.x);
    EXPECT_EQ(HIWORD(base), system.y);
}

TEST_F(Dialogs, DefDlgProcReturnsTheResultTheProcedureLeaves)
{
    TemplateBuilder t(WS_POPUP, 0, 0, 50, 50, "");
    HWND hDlg = CreateDialogIndirectParamA(nullptr, t.Get(), nullptr, LoggingProc, 0);
    ASSERT_NE(hDlg, nullptr);
    m_windows.push_back(hDlg);
    EXPECT_EQ(SendMessageA(hDlg, WM_APP + 5, 0, 0), 77); // through DWLP_MSGRESULT
    EXPECT_EQ(reinterpret_cast<DLGPROC>(GetWindowLongPtrA(hDlg, DWLP_DLGPROC)), &LoggingProc);
    EXPECT_EQ(SetWindowLongPtrA(hDlg, DWLP_USER, 9), 0);
    EXPECT_EQ(GetWindowLongPtrA(hDlg, DWLP_USER), 9);
    // WM_CLOSE becomes IDCANCEL.
    SendMessageA(hDlg, WM_CLOSE, 0, 0);
    EXPECT_EQ(g_log.commands, (std::vector<WORD>{IDCANCEL}));
    EXPECT_TRUE(IsWindow(hDlg));
    // The dialog background is the 3D face colour.
    ShowWindow(hDlg, SW_SHOWNA);
    raster::OwnedSurface pixels = win32::ReadWindowPixels(hDlg);
    EXPECT_EQ(PixelAt(pixels, 10, 10), win32::PixelOf(GetSysColor(COLOR_3DFACE)) & 0xFFFFFFu);
}

TEST_F(Dialogs, AModalDialogRunsUntilEndDialogWithItsOwnerDisabled)
{
    HWND owner = Make(100, 100, 300, 200, WS_POPUP | WS_VISIBLE);
    TemplateBuilder t(WS_POPUP | WS_CAPTION, 0, 0, 100, 50, "Modal");
    t.Item("DlgTestButton", "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 30, 40, 14);
    static HWND s_owner;
    static bool s_ownerDisabled;
    s_owner = owner;
    s_ownerDisabled = false;
    const INT_PTR result = DialogBoxIndirectParamA(
        nullptr, t.Get(), owner,
        [](HWND hDlg, UINT m, WPARAM w, LPARAM) -> INT_PTR
        {
            if (m == WM_INITDIALOG)
            {
                PostMessageA(hDlg, WM_APP, 0, 0); // handled inside the dialog's own loop
                return TRUE;
            }
            if (m == WM_APP)
            {
                s_ownerDisabled = !IsWindowEnabled(s_owner) && IsWindowVisible(hDlg);
                // Enter goes to the default button through the dialog keyboard.
                MSG key{GetFocus(), WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
                IsDialogMessageA(hDlg, &key);
                return TRUE;
            }
            if (m == WM_COMMAND && LOWORD(w) == IDOK)
            {
                EndDialog(hDlg, 42);
                return TRUE;
            }
            return FALSE;
        },
        0);
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(s_ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // The dialog is gone; the owner's loop goes on.
    EXPECT_EQ(FindWindowA("#32770", "Modal"), nullptr);
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, nullptr, owner, LoggingProc, 0), -1);
}

TEST_F(Dialogs, WmQuitEndsAModalLoopAndIsPostedAgain)
{
    TemplateBuilder t(WS_POPUP, 0, 0, 100, 50, "Quit");
    const INT_PTR result = DialogBoxIndirectParamA(
        nullptr, t.Get(), nullptr,
        [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR
        {
            if (m == WM_INITDIALOG)
                PostQuitMessage(7);
            return m == WM_INITDIALOG;
        },
        0);
    EXPECT_EQ(result, 0);
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(Dialogs, TabAndShiftTabMoveThroughTheTabStops)
{
    HWND hDlg = MakeKeyboardDialog();
    SetForegroundWindow(hDlg);
    PumpDialog(hDlg);
    HWND edit = GetDlgItem(hDlg, 101), ok = GetDlgItem(hDlg, 10), other = GetDlgItem(hDlg, 11),
         one = GetDlgItem(hDlg, 20);
    ASSERT_EQ(GetFocus(), edit);
    // Label, second radio and "Skip" are no tab stops.
    for (HWND want : {ok, other, one, edit})
    {
        Key(VK_TAB);
        PumpDialog(hDlg);
        EXPECT_EQ(GetFocus(), want);
    }
    Key(VK_TAB, true);
    PumpDialog(hDlg);
    EXPECT_EQ(GetFocus(), one);
    EXPECT_EQ(GetNextDlgTabItem(hDlg, nullptr, FALSE), edit);
    EXPECT_EQ(GetNextDlgTabItem(hDlg, nullptr, TRUE), one);
    // A disabled control is passed over.
    EnableWindow(ok, FALSE);
    EXPECT_EQ(GetNextDlgTabItem(hDlg, edit, FALSE), other);
}

TEST_F(Dialogs, EnterEscapeArrowsAndMnemonics)
{
    HWND hDlg = MakeKeyboardDialog();
    SetForegroundWindow(hDlg);
    PumpDialog(hDlg);
    HWND edit = GetDlgItem(hDlg, 101), other = GetDlgItem(hDlg, 11), one = GetDlgItem(hDlg, 20),
         two = GetDlgItem(hDlg, 21);
    // Enter in the edit clicks the default button; on another push button, that button.
    Key(VK_RETURN);
    PumpDialog(hDlg);
    EXPECT_EQ(g_log.commands, (std::vector<WORD>{10}));
    SetFocus(other);
    Key(VK_RETURN);
    Key(VK_ESCAPE);
    PumpDialog(hDlg);
    EXPECT_EQ(g_log.commands, (std::vector<WORD>{10, 11, IDCANCEL}));
    // DM_SETDEFID changes the default.
    SendMessageA(hDlg, DM_SETDEFID, 11, 0);
    SetFocus(edit);
    Key(VK_RETURN);
    PumpDialog(hDlg);
    EXPECT_EQ(g_log.commands.back(), 11);
    // Arrows move within a group, wrapping, and click radio buttons.
    SetFocus(one);
    Key(VK_DOWN);
    PumpDialog(hDlg);
    EXPECT_EQ(GetFocus(), two);
    EXPECT_EQ(IsDlgButtonChecked(hDlg, 21), static_cast<UINT>(BST_CHECKED));
    Key(VK_RIGHT);
    PumpDialog(hDlg);
    EXPECT_EQ(GetFocus(), one);
    EXPECT_EQ(GetNextDlgGroupItem(hDlg, two, TRUE), one);
    // An edit that wants arrows keeps them.
    SetFocus(edit);
    Key(VK_DOWN);
    PumpDialog(hDlg);
    EXPECT_EQ(GetFocus(), edit);
    // Mnemonics: Alt+N goes through the label to the edit; Alt+O clicks the button.
    SetFocus(one);
    g_log.commands.clear();
    m_display->InjectKey(VK_MENU, true);
    m_display->InjectKey('N', true);
    m_display->InjectKey('N', false);
    m_display->InjectKey('O', true);
    m_display->InjectKey('O', false);
    m_display->InjectKey(VK_MENU, false);
    PumpDialog(hDlg);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(g_log.commands, (std::vector<WORD>{11}));
}

TEST_F(Dialogs, ControlsByIdNumbersAndChecks)
{
    HWND hDlg = MakeKeyboardDialog();
    struct Case
    {
        const char* text;
        BOOL isSigned;
        BOOL ok;
        UINT value;
    } cases[] = {
        {"42", FALSE, TRUE, 42},
        {"  17  ", FALSE, TRUE, 17},
        {"-5", TRUE, TRUE, static_cast<UINT>(-5)},
        {"-5", FALSE, FALSE, 0},
        {"12a", FALSE, FALSE, 0},
        {"", FALSE, FALSE, 0},
        {"4294967295", FALSE, TRUE, 4294967295u},
        {"4294967296", FALSE, FALSE, 0},
        {"2147483648", TRUE, FALSE, 0},
        {"+8", TRUE, TRUE, 8},
    };
    for (const Case& c : cases)
    {
        SetDlgItemTextA(hDlg, 101, c.text);
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(hDlg, 101, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    SetDlgItemInt(hDlg, 101, static_cast<UINT>(-12), TRUE);
    char text[16];
    GetDlgItemTextA(hDlg, 101, text, sizeof text);
    EXPECT_STREQ(text, "-12");
    SetDlgItemInt(hDlg, 101, static_cast<UINT>(-12), FALSE);
    GetDlgItemTextA(hDlg, 101, text, sizeof text);
    EXPECT_STREQ(text, "4294967284");

    EXPECT_TRUE(CheckDlgButton(hDlg, 20, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(hDlg, 20), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(CheckRadioButton(hDlg, 20, 21, 21));
    EXPECT_EQ(IsDlgButtonChecked(hDlg, 20), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(hDlg, 21), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(SendDlgItemMessageA(hDlg, 21, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_FALSE(CheckDlgButton(hDlg, 555, BST_CHECKED));
    EXPECT_EQ(GetDlgCtrlID(hDlg), 0); // a top-level window has no id
}

// Every cut of a valid template fails to read, and forged counts and lengths never read past the
// bytes given.
TEST_F(Dialogs, DamagedTemplatesFailWithoutReadingOutOfRange)
{
    for (bool extended : {false, true})
    {
        SCOPED_TRACE(extended ? "DLGTEMPLATEEX" : "DLGTEMPLATE");
        TemplateBuilder t(WS_POPUP | WS_CAPTION, 0, 0, 100, 50, "Cut", extended);
        t.Item("DlgTestEdit", "hello", 101, WS_TABSTOP, 10, 10, 80, 12);
        t.Item("DlgTestButton", "OK", IDOK, WS_TABSTOP, 10, 30, 40, 14);
        const BYTE* whole = reinterpret_cast<const BYTE*>(t.Get());
        const size_t size = t.Size();
        ASSERT_TRUE(win32::dlg::Parse(whole, size).has_value());
        EXPECT_EQ(win32::dlg::Parse(whole, size)->items.size(), 2u);
        for (size_t cut = 0; cut < size; ++cut)
        {
            // A copy of exactly the cut length, so a read past it is a read past the allocation.
            std::vector<BYTE> part(whole, whole + cut);
            EXPECT_FALSE(win32::dlg::Parse(part.data(), part.size()).has_value()) << "cut at " << cut;
        }

        // More items than there are bytes for.
        std::vector<BYTE> forged(whole, whole + size);
        const size_t countAt = extended ? 16 : 8;
        forged[countAt] = 0xFF;
        forged[countAt + 1] = 0xFF;
        EXPECT_FALSE(win32::dlg::Parse(forged.data(), forged.size()).has_value());
        // A title that never ends.
        std::vector<BYTE> endless(whole, whole + (extended ? 30 : 22));
        std::fill(endless.begin() + (extended ? 26 : 18), endless.end(), 'A');
        EXPECT_FALSE(win32::dlg::Parse(endless.data(), endless.size()).has_value());
    }
    // Creation data longer than the template.
    TemplateBuilder t(WS_POPUP, 0, 0, 100, 50, "Data");
    t.Item("DlgTestEdit", "x", 101, 0, 0, 0, 10, 10);
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(t.Get()),
                            reinterpret_cast<const BYTE*>(t.Get()) + t.Size());
    bytes[bytes.size() - 2] = 0x00;
    bytes[bytes.size() - 1] = 0x40;
    EXPECT_FALSE(win32::dlg::Parse(bytes.data(), bytes.size()).has_value());
    bytes[bytes.size() - 1] = 0x00;
    EXPECT_TRUE(win32::dlg::Parse(bytes.data(), bytes.size()).has_value());
    EXPECT_FALSE(win32::dlg::Parse(nullptr, 100).has_value());
}

namespace
{
std::vector<std::string> g_added;
LRESULT CALLBACK ListProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == 0x0180 || m == 0x0143)
    {
        g_added.push_back(std::to_string(GetDlgCtrlID(h)) + ":" + reinterpret_cast<const char*>(l));
        return static_cast<LRESULT>(g_added.size() - 1);
    }
    return DefWindowProcA(h, m, w, l);
}

void InitRecord(std::vector<BYTE>& out, WORD id, WORD msg, const std::string& bytes)
{
    auto word = [&](WORD v)
    {
        out.push_back(static_cast<BYTE>(v & 0xFF));
        out.push_back(static_cast<BYTE>(v >> 8));
    };
    word(id);
    word(msg);
    word(static_cast<WORD>(bytes.size()));
    word(0);
    out.insert(out.end(), bytes.begin(), bytes.end());
}
} // namespace

TEST_F(Dialogs, DialogInitDataFillsListsAndCombosAndStopsAtDamage)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = ListProc;
    wc.lpszClassName = "DlgTestList";
    RegisterClassA(&wc);
    TemplateBuilder t(WS_POPUP, 0, 0, 100, 50, "Init");
    t.Item("DlgTestList", "", 301, 0, 0, 0, 50, 50);
    t.Item("DlgTestList", "", 302, 0, 50, 0, 50, 50);
    HWND hDlg = CreateDialogIndirectParamA(nullptr, t.Get(), nullptr, LoggingProc, 0);
    ASSERT_NE(hDlg, nullptr);
    m_windows.push_back(hDlg);

    std::vector<BYTE> init;
    InitRecord(init, 301, 0x0401, std::string("Red\0", 4));
    InitRecord(init, 302, 0x0143, std::string("Large\0", 6));
    InitRecord(init, 301, 0x0180, "Green"); // no zero: the record's length ends it
    InitRecord(init, 302, 0x1234, "ignored");
    InitRecord(init, 999, 0x0180, std::string("nobody\0", 7));
    init.push_back(0);
    init.push_back(0);
    g_added.clear();
    EXPECT_TRUE(win32::ExecuteDialogInit(hDlg, init.data(), init.size()));
    EXPECT_EQ(g_added, (std::vector<std::string>{"301:Red", "302:Large", "301:Green"}));

    // Without its end record, or with a length past the end: the records before are applied.
    for (size_t cut : {init.size() - 2, init.size() - 5, size_t(3)})
    {
        g_added.clear();
        std::vector<BYTE> part(init.begin(), init.begin() + static_cast<long>(cut));
        SetLastError(0);
        EXPECT_FALSE(win32::ExecuteDialogInit(hDlg, part.data(), part.size())) << cut;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
    std::vector<BYTE> forged;
    InitRecord(forged, 301, 0x0180, "Blue");
    forged[4] = 0xFF; // a length far past the end
    g_added.clear();
    EXPECT_FALSE(win32::ExecuteDialogInit(hDlg, forged.data(), forged.size()));
    EXPECT_TRUE(g_added.empty());
    EXPECT_TRUE(win32::ExecuteDialogInit(hDlg, nullptr, 0));
}

// A dialog that destroys itself from its command (Enter, Escape, a mnemonic's button) is not
// touched afterwards, and its keyboard message counts as handled.
TEST_F(Dialogs, ADialogDestroyedByItsCommandIsLeftAlone)
{
    for (WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_ESCAPE), WPARAM('o')})
    {
        SCOPED_TRACE(key);
        TemplateBuilder t(WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, "Gone");
        t.Item("DlgTestButton", "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 5, 40, 14);
        t.Item("DlgTestButton", "&Other", 11, WS_TABSTOP, 50, 5, 40, 14);
        HWND hDlg = CreateDialogIndirectParamA(
            nullptr, t.Get(), nullptr,
            [](HWND h, UINT m, WPARAM, LPARAM) -> INT_PTR
            {
                if (m == WM_COMMAND)
                {
                    DestroyWindow(h);
                    return TRUE;
                }
                return m == WM_INITDIALOG;
            },
            0);
        ASSERT_NE(hDlg, nullptr);
        HWND button = GetDlgItem(hDlg, IDOK);
        MSG msg{button, key == 'o' ? UINT(WM_CHAR) : UINT(WM_KEYDOWN), key, 0, 0, {}};
        EXPECT_TRUE(IsDialogMessageA(hDlg, &msg));
        EXPECT_FALSE(IsWindow(hDlg));
        EXPECT_FALSE(IsDialogMessageA(hDlg, &msg)); // a dead dialog handles nothing
        Pump();
    }
}

// A template whose font was rewritten in memory (another face, size, weight and style) makes its
// dialog with that font and the base units of its size.
TEST_F(Dialogs, ARewrittenTemplateFontSetsTheFontAndTheUnits)
{
    TemplateBuilder t(WS_POPUP, 0, 0, 100, 50, "Font", true, 10, "Tahoma", true);
    t.Item("DlgTestEdit", "x", 101, 0, 4, 8, 40, 16);
    HWND hDlg = CreateDialogIndirectParamA(nullptr, t.Get(), nullptr, LoggingProc, 0);
    ASSERT_NE(hDlg, nullptr);
    m_windows.push_back(hDlg);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(hDlg, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTA lf{};
    ASSERT_EQ(GetObjectA(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_STREQ(lf.lfFaceName, "Tahoma");
    EXPECT_EQ(lf.lfHeight, -13); // 10 points at 96 pixels per inch
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_TRUE(lf.lfItalic);
    // 10 points bold: base units 9 x 15 measured from the font, so (4, 8) dialog units are
    // (9, 15) pixels.
    RECT r{4, 8, 44, 24};
    ASSERT_TRUE(MapDialogRect(hDlg, &r));
    EXPECT_EQ(r.left, 9);
    EXPECT_EQ(r.top, 15);
    EXPECT_EQ(r.right, 99);
    EXPECT_EQ(r.bottom, 45);
    RECT item;
    GetWindowRect(GetDlgItem(hDlg, 101), &item);
    EXPECT_EQ(item.right - item.left, 90);
    EXPECT_EQ(item.bottom - item.top, 30);
    EXPECT_EQ(GetPropA(GetDlgItem(hDlg, 101), "font"), font);
}
