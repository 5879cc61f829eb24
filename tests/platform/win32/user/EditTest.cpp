// The "Edit" control on the headless display: typing and selecting with injected keys and mouse,
// the clipboard and undo, the limits and styles that filter input, the line messages with their
// bounds, scrolling to keep the caret in view, the notifications to the parent and how it looks.
#include "InputTestSupport.h"
#include "ParentClassSupport.h"
#include "Png.h"
#include "TestEnv.h"
#include "WindowTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

using namespace inputtest;

namespace
{

constexpr int kEditId = 41;
constexpr const char* kParentClass = "EditTestParent";

// The parent's WM_COMMAND notifications from the edit, in order, and an optional hook run on each.
std::vector<WORD>& Codes()
{
    static std::vector<WORD> codes;
    return codes;
}
std::function<void(HWND edit, WORD code)>& Hook()
{
    static std::function<void(HWND, WORD)> hook;
    return hook;
}
// The parent's answer to WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC (null: the default handling).
std::function<LRESULT(UINT msg, HDC dc)>& ColourHook()
{
    static std::function<LRESULT(UINT, HDC)> hook;
    return hook;
}

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && LOWORD(wParam) == kEditId)
    {
        Codes().push_back(HIWORD(wParam));
        if (Hook())
            Hook()(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        return 0;
    }
    if ((msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORSTATIC) && ColourHook())
        return ColourHook()(msg, reinterpret_cast<HDC>(wParam));
    if (msg == WM_ACTIVATE)
        return 0;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class Edit : public InputFixture
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        ASSERT_TRUE(parenttest::RegisterParentClass(kParentClass, ParentProc));
        m_top = Make(0, 0, 320, 240, kParentClass);
        SetForegroundWindow(m_top);
        Codes().clear();
        Hook() = nullptr;
    }
    void TearDown() override
    {
        Hook() = nullptr;
        ColourHook() = nullptr;
        InputFixture::TearDown();
    }

    HWND MakeEdit(DWORD style, const char* text = "", int x = 10, int y = 10, int w = 200, int h = 24)
    {
        HWND edit = CreateWindowExA(0, "Edit", text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, m_top,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)),
                                    GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(edit, nullptr);
        m_windows.push_back(edit);
        SetFocus(edit);
        Pump();
        Codes().clear();
        return edit;
    }

    void Key(UINT vk, bool down, const std::string& text = {}) { m_display->InjectKey(vk, down, text); }
    void Tap(UINT vk, const std::string& text = {})
    {
        Key(vk, true, text);
        Key(vk, false);
        Pump();
    }
    // Types text as key presses (letters, digits, space and a few signs of the US layout).
    void Type(const std::string& text)
    {
        for (char c : text)
        {
            UINT vk = static_cast<UINT>(std::toupper(static_cast<unsigned char>(c)));
            if (c == ' ')
                vk = VK_SPACE;
            else if (c == '\r')
                vk = VK_RETURN;
            else if (!std::isalnum(static_cast<unsigned char>(c)))
                vk = VK_OEM_PERIOD;
            Key(vk, true, std::string(1, c));
            Key(vk, false);
        }
        Pump();
    }
    // A key with modifiers held.
    void Chord(const std::vector<UINT>& mods, UINT vk)
    {
        for (UINT m : mods)
            Key(m, true);
        Key(vk, true);
        Key(vk, false);
        for (UINT m : mods)
            Key(m, false);
        Pump();
    }

    static std::string Text(HWND edit)
    {
        char buffer[512] = {};
        GetWindowTextA(edit, buffer, sizeof(buffer));
        return buffer;
    }
    static std::pair<DWORD, DWORD> Sel(HWND edit)
    {
        DWORD a = 0, b = 0;
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {a, b};
    }
    static std::string Clipboard()
    {
        std::string out;
        if (!OpenClipboard(nullptr))
            return out;
        if (HANDLE h = GetClipboardData(CF_TEXT))
        {
            if (const char* p = static_cast<const char*>(GlobalLock(h)))
                out = p;
            GlobalUnlock(h);
        }
        CloseClipboard();
        return out;
    }
    static void SetClipboard(const std::string& text)
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        memcpy(GlobalLock(mem), text.c_str(), text.size() + 1);
        GlobalUnlock(mem);
        SetClipboardData(CF_TEXT, mem);
        CloseClipboard();
    }
    // The width of the text in the edit's font.
    static int Extent(HWND edit, const std::string& text)
    {
        HDC dc = GetDC(edit);
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0));
        SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        ReleaseDC(edit, dc);
        return size.cx;
    }
    raster::OwnedSurface Shot() { return Presented(m_top); }

    HWND m_top = nullptr;
};

uint32_t Pixel(const raster::Surface& s, int x, int y)
{
    return wndtest::PixelAt(s, x, y);
}

uint32_t Rgb(COLORREF c)
{
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// How many pixels of the rectangle have this colour.
int CountColour(const raster::Surface& s, RECT r, uint32_t rgb)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += Pixel(s, x, y) == rgb ? 1 : 0;
    return n;
}

// A program that sets an edit's text hears of the change, and the edit then tells it that no user
// changed it, even after the user typed in it before.
TEST_F(Edit, TextSetByTheProgramIsToldAsUnmodified)
{
    HWND edit = MakeEdit(ES_AUTOHSCROLL);
    Type("12");
    ASSERT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), TRUE);
    std::vector<LRESULT> modifiedAtChange;
    Hook() = [&](HWND e, WORD code)
    {
        if (code == EN_CHANGE)
            modifiedAtChange.push_back(SendMessageA(e, EM_GETMODIFY, 0, 0));
    };
    SetWindowTextA(edit, "34");
    Type("5");
    Hook() = nullptr;
    EXPECT_EQ(modifiedAtChange, (std::vector<LRESULT>{FALSE, TRUE}));
    // The text set puts the caret at its start, as on Windows.
    EXPECT_EQ(Text(edit), "534");
}

TEST_F(Edit, TypingGivesTheTextAndGetTextKeepsToTheGivenSize)
{
    HWND edit = MakeEdit(ES_AUTOHSCROLL);
    Type("Hello");
    EXPECT_EQ(Text(edit), "Hello");
    EXPECT_EQ(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0), 5);
    char buffer[8];
    memset(buffer, 'X', sizeof(buffer));
    EXPECT_EQ(SendMessageA(edit, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)), 2);
    EXPECT_EQ(std::string(buffer, 4), std::string("He\0X", 4));
    EXPECT_EQ(SendMessageA(edit, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_EQ(buffer[0], 'H');
    EXPECT_EQ(SendMessageA(edit, WM_GETTEXT, 8, 0), 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), TRUE);
    SetWindowTextA(edit, "set");
    EXPECT_EQ(Text(edit), "set");
    EXPECT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), FALSE);
    EXPECT_EQ(SendMessageA(edit, EM_CANUNDO, 0, 0), FALSE);
}

TEST_F(Edit, EachChangeSendsUpdateThenChangeOnceAfterTheRedraw)
{
    HWND edit = MakeEdit(ES_AUTOHSCROLL);
    bool pendingAtChange = true;
    Hook() = [&](HWND h, WORD code)
    {
        if (code == EN_CHANGE)
        {
            RECT r{};
            pendingAtChange = GetUpdateRect(h, &r, FALSE) != FALSE;
        }
    };
    Type("ab");
    EXPECT_EQ(Codes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
    EXPECT_FALSE(pendingAtChange) << "EN_CHANGE came before the edit was drawn";
    Codes().clear();
    // Moving the caret or selecting changes nothing.
    Tap(VK_LEFT);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    EXPECT_TRUE(Codes().empty());
    // One change per replacement, a refused key none.
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("xyz"));
    EXPECT_EQ(Codes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
    Codes().clear();
    SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
    Type("q");
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(Text(edit), "xyz");
    // Text set by the program: a single line reports it, a multi-line edit only updates.
    SetWindowTextA(edit, "new");
    EXPECT_EQ(Codes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
    HWND multi = MakeEdit(ES_MULTILINE, "", 10, 50, 200, 60);
    SetWindowTextA(multi, "new\r\ntext");
    EXPECT_EQ(Codes(), std::vector<WORD>{EN_UPDATE});
}

struct SelCase
{
    const char* name;
    std::vector<UINT> mods;
    UINT vk;
    int repeat;
    DWORD start;
    DWORD end;
};

TEST_F(Edit, ShiftKeysSelectFromTheCaret)
{
    // Caret at the end of "hello big world" (15 characters) before each case.
    const SelCase cases[] = {
        {"Shift+Left twice", {VK_SHIFT}, VK_LEFT, 2, 13, 15},
        {"Shift+Home", {VK_SHIFT}, VK_HOME, 1, 0, 15},
        {"Ctrl+Shift+Left", {VK_CONTROL, VK_SHIFT}, VK_LEFT, 1, 10, 15},
        {"Ctrl+Shift+Left twice", {VK_CONTROL, VK_SHIFT}, VK_LEFT, 2, 6, 15},
        {"Ctrl+Shift+Home", {VK_CONTROL, VK_SHIFT}, VK_HOME, 1, 0, 15},
        {"Left drops the selection", {}, VK_LEFT, 1, 14, 14},
    };
    HWND edit = MakeEdit(ES_AUTOHSCROLL, "hello big world");
    for (const SelCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SendMessageA(edit, EM_SETSEL, 15, 15);
        for (int i = 0; i < c.repeat; ++i)
            Chord(c.mods, c.vk);
        EXPECT_EQ(Sel(edit), std::make_pair(c.start, c.end));
    }
    // Shift+Right after Shift+Home shrinks the selection from the caret's side.
    SendMessageA(edit, EM_SETSEL, 15, 15);
    Chord({VK_SHIFT}, VK_HOME);
    Chord({VK_SHIFT}, VK_RIGHT);
    EXPECT_EQ(Sel(edit), std::make_pair(DWORD(1), DWORD(15)));
    // From the start, Ctrl+Shift+Right selects a word with its space; Ctrl+Shift+End the rest.
    SendMessageA(edit, EM_SETSEL, 0, 0);
    Chord({VK_CONTROL, VK_SHIFT}, VK_RIGHT);
    EXPECT_EQ(Sel(edit), std::make_pair(DWORD(0), DWORD(6)));
    Chord({VK_CONTROL, VK_SHIFT}, VK_END);
    EXPECT_EQ(Sel(edit), std::make_pair(DWORD(0), DWORD(15)));
    // Typing replaces the selection.
    Type("x");
    EXPECT_EQ(Text(edit), "x");
}

TEST_F(Edit, CutPasteAndUndoGoThroughTheClipboard)
{
    HWND edit = MakeEdit(ES_AUTOHSCROLL, "hello world");
    SendMessageA(edit, EM_SETSEL, 6, 11);
    Chord({VK_CONTROL}, 'X');
    EXPECT_EQ(Text(edit), "hello ");
    EXPECT_EQ(Clipboard(), "world");
    Chord({VK_CONTROL}, VK_HOME);
    Chord({VK_CONTROL}, 'V');
    EXPECT_EQ(Text(edit), "worldhello ");
    EXPECT_EQ(Sel(edit), std::make_pair(DWORD(5), DWORD(5)));
    EXPECT_EQ(SendMessageA(edit, EM_CANUNDO, 0, 0), TRUE);
    Chord({VK_CONTROL}, 'Z');
    EXPECT_EQ(Text(edit), "hello ");
    // Undo turns into its reverse: a second undo puts the paste back.
    SendMessageA(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(edit), "worldhello ");

    // Typed characters undo together; copy keeps the text.
    SendMessageA(edit, EM_SETSEL, 11, 11);
    Type("abc");
    EXPECT_EQ(Text(edit), "worldhello abc");
    SendMessageA(edit, WM_UNDO, 0, 0);
    EXPECT_EQ(Text(edit), "worldhello ");
    SendMessageA(edit, EM_SETSEL, 0, 5);
    SendMessageA(edit, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "world");
    SendMessageA(edit, WM_CLEAR, 0, 0);
    EXPECT_EQ(Text(edit), "hello ");
    SendMessageA(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), "worldhello ");
    // Shift+Delete cuts, Shift+Insert pastes, Ctrl+Insert copies.
    SendMessageA(edit, EM_SETSEL, 0, 5);
    Chord({VK_SHIFT}, VK_DELETE);
    EXPECT_EQ(Text(edit), "hello ");
    Chord({VK_SHIFT}, VK_INSERT);
    EXPECT_EQ(Text(edit), "worldhello ");
    SendMessageA(edit, EM_SETSEL, 5, 10);
    Chord({VK_CONTROL}, VK_INSERT);
    EXPECT_EQ(Clipboard(), "hello");
}

TEST_F(Edit, LimitTextRefusesTheExcess)
{
    HWND edit = MakeEdit(ES_AUTOHSCROLL);
    SendMessageA(edit, EM_LIMITTEXT, 5, 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 5);
    Type("abcdefg");
    EXPECT_EQ(Text(edit), "abcde");
    EXPECT_EQ(std::count(Codes().begin(), Codes().end(), EN_MAXTEXT), 2);
    EXPECT_EQ(std::count(Codes().begin(), Codes().end(), EN_CHANGE), 5);
    // A paste keeps what fits; replacing a selection frees its room first.
    SendMessageA(edit, EM_SETSEL, 1, 4);
    SetClipboard("WXYZ");
    SendMessageA(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), "aWXYe");
    // Text set by the program is not limited.
    SetWindowTextA(edit, "0123456789");
    EXPECT_EQ(Text(edit), "0123456789");
    SendMessageA(edit, EM_SETLIMITTEXT, 0, 0);
    EXPECT_GT(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 65535);
}

struct FilterCase
{
    const char* name;
    DWORD style;
    const char* typed;
    const char* kept;
};

TEST_F(Edit, StylesFilterWhatIsTyped)
{
    const FilterCase cases[] = {
        {"number", ES_NUMBER, "a1b2 3", "123"},
        {"upper case", ES_UPPERCASE, "aBc 1", "ABC 1"},
        {"lower case", ES_LOWERCASE, "aBc 1", "abc 1"},
        {"read-only", ES_READONLY, "abc", "was"},
        {"single line drops Enter", 0, "a\rb", "ab"},
        // The box is one line tall: without ES_AUTOVSCROLL the second line would be refused.
        {"multi-line breaks at Enter", ES_MULTILINE | ES_AUTOVSCROLL, "a\rb", "a\r\nb"},
    };
    for (const FilterCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        HWND edit = MakeEdit(ES_AUTOHSCROLL | c.style, (c.style & ES_READONLY) ? "was" : "");
        SendMessageA(edit, EM_SETSEL, 0, -1);
        Type(c.typed);
        EXPECT_EQ(Text(edit), c.kept);
        DestroyWindow(edit);
    }
    // Read-only still copies but neither cuts nor pastes; EM_SETREADONLY lifts it.
    HWND edit = MakeEdit(ES_READONLY, "fixed");
    SendMessageA(edit, EM_SETSEL, 0, 5);
    SetClipboard("other");
    SendMessageA(edit, WM_CUT, 0, 0);
    SendMessageA(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), "fixed");
    SendMessageA(edit, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "fixed");
    SendMessageA(edit, EM_SETREADONLY, FALSE, 0);
    EXPECT_EQ(GetWindowLongA(edit, GWL_STYLE) & ES_READONLY, 0);
    Type("x");
    EXPECT_EQ(Text(edit), "x");
}

TEST_F(Edit, PasswordHidesTheTextAndKeepsItFromTheClipboard)
{
    HWND edit = MakeEdit(ES_PASSWORD | ES_AUTOHSCROLL);
    EXPECT_EQ(SendMessageA(edit, EM_GETPASSWORDCHAR, 0, 0), '*');
    Type("secret");
    EXPECT_EQ(Text(edit), "secret");
    SetClipboard("before");
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, WM_COPY, 0, 0);
    SendMessageA(edit, WM_CUT, 0, 0);
    EXPECT_EQ(Clipboard(), "before");
    EXPECT_EQ(Text(edit), "secret");
    SendMessageA(edit, EM_SETPASSWORDCHAR, '#', 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETPASSWORDCHAR, 0, 0), '#');
    SendMessageA(edit, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_EQ(GetWindowLongA(edit, GWL_STYLE) & ES_PASSWORD, 0);
    SendMessageA(edit, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "secret");
}

TEST_F(Edit, LineMessagesKeepToTheirBounds)
{
    HWND edit = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, "first\r\nsecond line\r\n\r\nlast", 10, 10, 200, 100);
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, 1, 0), 7);
    EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, 3, 0), 22);
    EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, 4, 0), -1);
    EXPECT_EQ(SendMessageA(edit, EM_LINELENGTH, 9, 0), 11);
    EXPECT_EQ(SendMessageA(edit, EM_LINELENGTH, 20, 0), 0);
    EXPECT_EQ(SendMessageA(edit, EM_LINEFROMCHAR, 22, 0), 3);
    // The line is copied up to the size in the buffer's first word, with no terminator.
    char buffer[16];
    memset(buffer, 'X', sizeof(buffer));
    WORD size = 4;
    memcpy(buffer, &size, sizeof(size));
    EXPECT_EQ(SendMessageA(edit, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_EQ(std::string(buffer, 5), "secoX");
    size = 0;
    memcpy(buffer, &size, sizeof(size));
    EXPECT_EQ(SendMessageA(edit, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buffer)), 0);
    size = 15;
    memcpy(buffer, &size, sizeof(size));
    EXPECT_EQ(SendMessageA(edit, EM_GETLINE, 9, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETLINE, 0, 0), 0);
    // Selections and the caret never split a line break.
    SendMessageA(edit, EM_SETSEL, 6, 6);
    EXPECT_EQ(Sel(edit), std::make_pair(DWORD(5), DWORD(5)));
    Tap(VK_RIGHT);
    EXPECT_EQ(Sel(edit), std::make_pair(DWORD(7), DWORD(7)));
    Tap(VK_BACK);
    EXPECT_EQ(Text(edit), "firstsecond line\r\n\r\nlast");
    // Up and Down keep the column.
    SendMessageA(edit, EM_SETSEL, 2, 2);
    Tap(VK_DOWN);
    EXPECT_EQ(SendMessageA(edit, EM_LINEFROMCHAR, -1, 0), 1);
    // Through the empty line the column is kept: "fi|" lands inside "last", not at its start.
    Tap(VK_DOWN);
    Tap(VK_DOWN);
    EXPECT_EQ(SendMessageA(edit, EM_LINEFROMCHAR, -1, 0), 2);
    EXPECT_GT(Sel(edit).first, 20u);
    EXPECT_LT(Sel(edit).first, 24u);
    // Bad positions are clamped.
    SendMessageA(edit, EM_SETSEL, 1000, -5);
    EXPECT_EQ(Sel(edit).second, SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0));
    // Scrolling requests out of range stop at the ends.
    EXPECT_EQ(SendMessageA(edit, EM_LINESCROLL, 0x7FFFFFFF, 0x7FFFFFFF), TRUE);
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0),
              SendMessageA(edit, EM_GETLINECOUNT, 0, 0) - 1);
    EXPECT_EQ(SendMessageA(edit, EM_LINESCROLL, -0x7FFFFFFF, -0x7FFFFFFF), TRUE);
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(Edit, MultiLineScrollsToKeepTheCaretVisible)
{
    HWND edit = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, "", 10, 10, 120, 50);
    for (int i = 0; i < 10; ++i)
        Type("line\r");
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 11);
    const LRESULT first = SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
    EXPECT_GT(first, 5);
    EXPECT_LE(first, 10);
    Chord({VK_CONTROL}, VK_HOME);
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // EM_LINESCROLL moves the view only; EM_SCROLLCARET brings the caret back.
    EXPECT_EQ(SendMessageA(edit, EM_LINESCROLL, 0, 4), TRUE);
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 4);
    EXPECT_EQ(Sel(edit).first, 0u);
    SendMessageA(edit, EM_SCROLLCARET, 0, 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // Scrolling by the scroll bar tells the parent.
    Codes().clear();
    SendMessageA(edit, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    EXPECT_EQ(Codes(), std::vector<WORD>{EN_VSCROLL});

    // A single line that scrolls sideways shows its end while typing.
    HWND line = MakeEdit(ES_AUTOHSCROLL, "", 10, 80, 60, 24);
    Type("a rather long line of text");
    EXPECT_GT(SendMessageA(line, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    Tap(VK_HOME);
    EXPECT_EQ(SendMessageA(line, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(Edit, TheScrollBarsFollowTheTextAndTheView)
{
    HWND edit = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL,
                         "one\r\ntwo", 10, 10, 120, 90);
    auto bar = [&](int which)
    {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        GetScrollInfo(edit, which, &si);
        return si;
    };
    // Everything in view: both bars stay, disabled.
    EXPECT_EQ(GetWindowLongA(edit, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), WS_VSCROLL | WS_HSCROLL);
    EXPECT_EQ(bar(SB_VERT).nMax, 1);
    EXPECT_FALSE(EnableScrollBar(edit, SB_VERT, ESB_DISABLE_BOTH)); // already disabled
    EXPECT_FALSE(EnableScrollBar(edit, SB_HORZ, ESB_DISABLE_BOTH));

    Chord({VK_CONTROL}, VK_END);
    for (int i = 0; i < 10; ++i)
        Type("\rline");
    SCROLLINFO v = bar(SB_VERT);
    EXPECT_EQ(v.nMin, 0);
    EXPECT_EQ(v.nMax, 11); // twelve lines
    EXPECT_GT(v.nPage, 1u);
    EXPECT_LT(v.nPage, 12u);
    EXPECT_EQ(v.nPos, SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    EXPECT_EQ(v.nPos + static_cast<int>(v.nPage) - 1, 11);         // the caret's line at the bottom
    EXPECT_TRUE(EnableScrollBar(edit, SB_VERT, ESB_DISABLE_BOTH)); // it was enabled
    EnableScrollBar(edit, SB_VERT, ESB_ENABLE_BOTH);

    SendMessageA(edit, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(bar(SB_VERT).nPos, 0);
    SendMessageA(edit, EM_LINESCROLL, 0, 3);
    EXPECT_EQ(bar(SB_VERT).nPos, 3);

    // A line wider than the view gives the horizontal bar a range past its page.
    EXPECT_LE(bar(SB_HORZ).nMax, static_cast<int>(bar(SB_HORZ).nPage));
    Type(" and a good deal more text than fits across");
    SCROLLINFO h = bar(SB_HORZ);
    EXPECT_GT(h.nMax, static_cast<int>(h.nPage));
    EXPECT_GT(h.nPos, 0); // the caret at the end of the long line is in view
    SendMessageA(edit, WM_HSCROLL, SB_TOP, 0);
    EXPECT_EQ(bar(SB_HORZ).nPos, 0);
    SendMessageA(edit, EM_LINESCROLL, 4, 0);
    EXPECT_EQ(bar(SB_HORZ).nPos, 4);
    if (const char* dir = std::getenv("BROVISTA_SHOT_DIR"); dir && *dir)
        win32::SaveWindowPng(edit, std::string(dir) + "/edit-bars.png");

    // Cleared, the range shrinks back.
    SetWindowTextA(edit, "");
    EXPECT_EQ(bar(SB_VERT).nMax, 0);
    EXPECT_EQ(bar(SB_VERT).nPos, 0);
    EXPECT_EQ(bar(SB_HORZ).nPos, 0);

    // Without the styles there are no bars to keep.
    HWND plain = MakeEdit(ES_MULTILINE, "a\r\nb\r\nc\r\nd\r\ne\r\nf", 10, 120, 120, 30);
    EXPECT_EQ(GetWindowLongA(plain, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
}

TEST_F(Edit, MouseClicksDragsAndDoubleClicksSelect)
{
    HWND edit = MakeEdit(ES_AUTOHSCROLL, "alpha beta gamma", 10, 10, 200, 24);
    SetFocus(m_top);
    Pump();
    const int left = 10 + LOWORD(SendMessageA(edit, EM_GETMARGINS, 0, 0));
    const int y = 20;
    // A click between "alpha " and "beta" puts the caret there and gives the focus.
    Click(left + Extent(edit, "alpha "), y);
    Pump();
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Sel(edit), std::make_pair(DWORD(6), DWORD(6)));
    // A drag selects from the press to the release.
    m_clock.Advance(1000);
    Press(left + Extent(edit, "al"), y);
    Move(left + Extent(edit, "alpha be"), y);
    Release(left + Extent(edit, "alpha be"), y);
    Pump();
    EXPECT_EQ(Sel(edit), std::make_pair(DWORD(2), DWORD(8)));
    // Shift+click extends from the anchor.
    m_clock.Advance(1000);
    Key(VK_SHIFT, true);
    Click(left + Extent(edit, "alpha beta gam"), y);
    Key(VK_SHIFT, false);
    Pump();
    EXPECT_EQ(Sel(edit), std::make_pair(DWORD(2), DWORD(14)));
    // A double click selects the word.
    m_clock.Advance(1000);
    const int inBeta = left + Extent(edit, "alpha b") + 1;
    Click(inBeta, y);
    m_clock.Advance(50);
    Click(inBeta, y);
    Pump();
    EXPECT_EQ(Sel(edit), std::make_pair(DWORD(6), DWORD(10)));
}

TEST_F(Edit, FocusAndDialogCodeAnswers)
{
    HWND single = MakeEdit(ES_AUTOHSCROLL);
    HWND multi = MakeEdit(ES_MULTILINE, "", 10, 50, 200, 60);
    const LRESULT base = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    EXPECT_EQ(SendMessageA(single, WM_GETDLGCODE, 0, 0), base);
    EXPECT_EQ(SendMessageA(multi, WM_GETDLGCODE, 0, 0), base | DLGC_WANTALLKEYS);
    // Asked about a key: a multi-line edit leaves Escape to the dialog, and Enter unless ES_WANTRETURN.
    HWND wantsReturn = MakeEdit(ES_MULTILINE | ES_WANTRETURN, "", 220, 50, 80, 60);
    struct KeyCase
    {
        HWND edit;
        UINT msg;
        WPARAM key;
        LRESULT want;
    };
    const KeyCase keys[] = {
        {multi, WM_KEYDOWN, VK_RETURN, base},
        {multi, WM_CHAR, '\r', base},
        {multi, WM_KEYDOWN, VK_ESCAPE, base},
        {multi, WM_KEYDOWN, VK_TAB, base | DLGC_WANTALLKEYS},
        {multi, WM_KEYDOWN, 'A', base | DLGC_WANTALLKEYS},
        {wantsReturn, WM_KEYDOWN, VK_RETURN, base | DLGC_WANTALLKEYS},
        {wantsReturn, WM_KEYDOWN, VK_ESCAPE, base},
        {single, WM_KEYDOWN, VK_RETURN, base},
    };
    for (const KeyCase& k : keys)
    {
        MSG m{k.edit, k.msg, k.key, 0, 0, {}};
        EXPECT_EQ(SendMessageA(k.edit, WM_GETDLGCODE, k.key, reinterpret_cast<LPARAM>(&m)), k.want)
            << "message " << k.msg << " key " << k.key;
    }
    Codes().clear();
    SetFocus(single);
    EXPECT_EQ(Codes(), (std::vector<WORD>{EN_KILLFOCUS, EN_SETFOCUS}));
    HFONT font = CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    SendMessageA(single, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(single, WM_GETFONT, 0, 0)), font);
    DestroyWindow(single);
    DeleteObject(font);
}

TEST_F(Edit, AnEditDestroyedByItsParentInANotificationIsLeftAlone)
{
    for (WORD when : {WORD(EN_UPDATE), WORD(EN_CHANGE), WORD(EN_MAXTEXT), WORD(EN_KILLFOCUS)})
    {
        SCOPED_TRACE(when);
        HWND edit = MakeEdit(ES_AUTOHSCROLL);
        SendMessageA(edit, EM_LIMITTEXT, 1, 0);
        Hook() = [when](HWND h, WORD code)
        {
            if (code == when)
                DestroyWindow(h);
        };
        Type("ab");
        SetFocus(m_top);
        Pump();
        EXPECT_FALSE(IsWindow(edit));
        Hook() = nullptr;
    }
    // Destroyed when it asks for its colours, or when a click gives it the focus.
    HWND painted = MakeEdit(ES_AUTOHSCROLL, "paint");
    ColourHook() = [&](UINT, HDC)
    {
        DestroyWindow(painted);
        return LRESULT(0);
    };
    InvalidateRect(painted, nullptr, TRUE);
    UpdateWindow(painted);
    Pump();
    EXPECT_FALSE(IsWindow(painted));
    ColourHook() = nullptr;
    HWND clicked = MakeEdit(ES_AUTOHSCROLL, "click", 10, 10, 100, 24);
    SetFocus(m_top);
    Pump();
    Hook() = [](HWND h, WORD code)
    {
        if (code == EN_SETFOCUS)
            DestroyWindow(h);
    };
    Click(20, 20);
    Pump();
    EXPECT_FALSE(IsWindow(clicked));
}

TEST_F(Edit, DrawsTextSelectionCaretAndMargins)
{
    HWND plain = MakeEdit(ES_AUTOHSCROLL | WS_BORDER, "Selected text", 10, 10, 200, 24);
    HWND password = MakeEdit(ES_PASSWORD | WS_BORDER, "hidden", 10, 44, 200, 24);
    HWND readOnly = MakeEdit(ES_READONLY | WS_BORDER, "Read only", 10, 78, 200, 24);
    HWND multi = MakeEdit(ES_MULTILINE | WS_BORDER, "Two lines\r\nof text with a margin", 10, 112, 200, 60);
    HWND stars = MakeEdit(ES_AUTOHSCROLL | WS_BORDER, "******", 10, 180, 200, 24);
    SendMessageA(multi, EM_SETMARGINS, EC_LEFTMARGIN, MAKELONG(30, 0));
    SetFocus(plain);
    SendMessageA(plain, EM_SETSEL, 0, 8);
    raster::OwnedSurface shot = Shot();
    // BROVISTA_EDIT_SHOT keeps the picture for a look.
    const char* keep = std::getenv("BROVISTA_EDIT_SHOT");
    const std::string file = keep && *keep ? keep : testenv::MakeScratchDir("edit") + "edit.png";
    EXPECT_TRUE(display::SavePng(shot, file, display::PngAlpha::Opaque));

    RECT r{};
    GetWindowRect(plain, &r);
    const uint32_t highlight = Rgb(GetSysColor(COLOR_HIGHLIGHT));
    const uint32_t window = Rgb(GetSysColor(COLOR_WINDOW));
    const uint32_t face = Rgb(GetSysColor(COLOR_BTNFACE));
    const int selWidth = Extent(plain, "Selected");
    // The selection is highlighted, the rest on the window colour.
    EXPECT_GT(CountColour(shot, RECT{r.left + 2, r.top + 2, r.left + 2 + selWidth, r.bottom - 2}, highlight),
              selWidth * 4);
    EXPECT_EQ(CountColour(shot, RECT{r.left + 4 + selWidth + 2, r.top, r.right, r.bottom}, highlight), 0);
    // The password edit looks like an edit holding the stars.
    GetWindowRect(password, &r);
    RECT s{};
    GetWindowRect(stars, &s);
    int differing = 0;
    for (int y = 0; y < r.bottom - r.top; ++y)
        for (int x = 0; x < r.right - r.left; ++x)
            differing += Pixel(shot, r.left + x, r.top + y) != Pixel(shot, s.left + x, s.top + y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    EXPECT_LT(CountColour(shot, RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, window),
              (r.right - r.left - 4) * (r.bottom - r.top - 4));
    // Read-only is on the face colour.
    GetWindowRect(readOnly, &r);
    EXPECT_GT(CountColour(shot, RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, face), 1000);
    // Nothing is drawn in the left margin of the multi-line edit.
    GetWindowRect(multi, &r);
    EXPECT_EQ(CountColour(shot, RECT{r.left + 1, r.top + 1, r.left + 30, r.bottom - 1}, window),
              29 * (r.bottom - r.top - 2));
    EXPECT_LT(CountColour(shot, RECT{r.left + 31, r.top + 1, r.right - 1, r.bottom - 1}, window),
              (r.right - r.left - 32) * (r.bottom - r.top - 2));
}

// What typing, moving and undoing leave on the screen is what a fresh edit with the same text,
// caret and selection draws: no stale caret, highlight or text.
TEST_F(Edit, RedrawingAfterChangesLeavesNothingStale)
{
    const DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER;
    auto area = [&](HWND edit)
    {
        raster::OwnedSurface shot = Shot();
        RECT r{};
        GetWindowRect(edit, &r);
        std::vector<uint32_t> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                pixels.push_back(Pixel(shot, x, y));
        return pixels;
    };
    HWND typed = MakeEdit(style, "", 10, 10, 200, 80);
    Type("hello\rworld");
    Chord({VK_CONTROL}, VK_HOME);
    Chord({VK_SHIFT}, VK_END);
    SendMessageA(typed, EM_UNDO, 0, 0); // takes "world" away while "hello" is selected
    EXPECT_EQ(Text(typed), "hello\r\n");
    const auto seen = area(typed);
    const auto sel = Sel(typed);
    DestroyWindow(typed);
    HWND fresh = MakeEdit(style, "hello\r\n", 10, 10, 200, 80);
    SendMessageA(fresh, EM_SETSEL, sel.second, sel.first);
    EXPECT_EQ(Sel(fresh), sel);
    const auto want = area(fresh);
    EXPECT_TRUE(seen == want) << "the typed edit shows something the fresh one does not";
}

TEST_F(Edit, ALineThatDoesNotScrollTakesOnlyWhatFits)
{
    HWND edit = MakeEdit(0, "", 10, 10, 60, 24);
    const unsigned beeps = win32::BeepCount();
    Type("wwwwwwwwwwwwwwwwwwww");
    EXPECT_GT(win32::BeepCount(), beeps);
    const std::string kept = Text(edit);
    EXPECT_LT(kept.size(), 20u);
    EXPECT_GT(kept.size(), 2u);
    RECT box{};
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&box));
    EXPECT_LE(Extent(edit, kept), box.right - box.left);
    EXPECT_GT(Extent(edit, kept + "w"), box.right - box.left);
    EXPECT_GT(std::count(Codes().begin(), Codes().end(), EN_MAXTEXT), 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(Edit, TheParentChoosesTheColours)
{
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    std::vector<UINT> asked;
    ColourHook() = [&](UINT msg, HDC dc)
    {
        asked.push_back(msg);
        SetTextColor(dc, RGB(200, 0, 0));
        return reinterpret_cast<LRESULT>(green);
    };
    HWND edit = MakeEdit(ES_AUTOHSCROLL, "WWWW", 10, 10, 100, 24);
    raster::OwnedSurface shot = Shot();
    RECT r{};
    GetWindowRect(edit, &r);
    EXPECT_GT(CountColour(shot, r, 0x00C800), (r.right - r.left) * (r.bottom - r.top) / 2);
    // The text is drawn in the parent's colour (smoothed edges blend it with the green).
    int reddish = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
        {
            const uint32_t p = Pixel(shot, x, y);
            reddish += ((p >> 16) & 0xFF) > 120 && ((p >> 8) & 0xFF) < 100 ? 1 : 0;
        }
    EXPECT_GT(reddish, 20);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), UINT(WM_CTLCOLOREDIT));
    // Read-only and disabled edits ask as statics do.
    SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
    Shot();
    EXPECT_EQ(asked.back(), UINT(WM_CTLCOLORSTATIC));
    ColourHook() = nullptr;
    DestroyWindow(edit);
    DeleteObject(green);
}

TEST_F(Edit, TheCaretShowsWhereTypingGoesWhileTheEditHasTheFocus)
{
    HWND edit = MakeEdit(ES_AUTOHSCROLL, "abc", 10, 10, 100, 24);
    const int left = 10 + LOWORD(SendMessageA(edit, EM_GETMARGINS, 0, 0));
    const uint32_t ink = Rgb(GetSysColor(COLOR_WINDOWTEXT));
    // The dark pixels of the column where the caret stands after "a".
    auto column = [&](int x)
    {
        raster::OwnedSurface shot = Shot();
        return CountColour(shot, RECT{x, 10, x + 1, 34}, ink);
    };
    const int x = left + Extent(edit, "a");
    SendMessageA(edit, EM_SETSEL, 1, 1);
    const int focused = column(x);
    SetFocus(m_top);
    Pump();
    const int unfocused = column(x);
    EXPECT_GE(focused - unfocused, 10) << "no caret as tall as the text";
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 3, 3);
    EXPECT_EQ(column(x), unfocused) << "the caret stayed behind";
    // It blinks, and shows again at once when it moves.
    SendMessageA(edit, EM_SETSEL, 1, 1);
    EXPECT_EQ(column(x), focused);
    m_clock.Advance(600);
    EXPECT_EQ(column(x), unfocused) << "the caret does not blink";
    m_clock.Advance(600);
    EXPECT_EQ(column(x), focused);
    m_clock.Advance(600);
    EXPECT_EQ(column(x), unfocused);
    Tap(VK_LEFT);
    Tap(VK_RIGHT);
    EXPECT_EQ(column(x), focused) << "a moved caret waits for the blink";
}

} // namespace

// The visual lines of a multi-line edit as the line messages give them.
std::vector<std::string> Lines(HWND edit)
{
    std::vector<std::string> lines;
    const LRESULT count = SendMessageA(edit, EM_GETLINECOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
    {
        char buffer[256] = {};
        WORD size = sizeof(buffer) - 1;
        memcpy(buffer, &size, sizeof(size));
        const LRESULT n =
            SendMessageA(edit, EM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        const LRESULT index = SendMessageA(edit, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
        EXPECT_EQ(SendMessageA(edit, EM_LINELENGTH, static_cast<WPARAM>(index), 0), n) << "line " << i;
        EXPECT_EQ(SendMessageA(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(index), 0), i);
        lines.emplace_back(buffer, static_cast<size_t>(n));
    }
    return lines;
}

int LineHeightOf(HWND edit)
{
    HDC dc = GetDC(edit);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0));
    SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    ReleaseDC(edit, dc);
    return tm.tmHeight;
}

TEST_F(Edit, AMultiLineEditWithoutSidewaysScrollingWrapsAtWords)
{
    struct Case
    {
        const char* text;
        const char* room; // the box is exactly as wide as this text
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"hello world", "hello world", {"hello world"}},
        {"hello world", "hello wor", {"hello ", "world"}},
        {"one two three", "one two", {"one two ", "three"}},
        {"aaaaaaaaaaaa", "aaaaa", {"aaaaa", "aaaaa", "aa"}},
        {"a\r\nbb cc", "bb c", {"a", "bb ", "cc"}},
        {"word    next", "word  ", {"word    ", "next"}},
        {"hi thereverylongword x", "thereverylo", {"hi ", "thereverylo", "ngword x"}},
        {"ab cd\r\n\r\nef", "ab c", {"ab ", "cd", "", "ef"}},
        {"ab cd   ", "ab c", {"ab ", "cd   "}},
        {"ab\tcd", "ab c", {"ab\t", "cd"}},
    };
    HWND probe = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, "", 10, 10, 100, 100);
    for (const Case& c : cases)
    {
        const int width = Extent(probe, c.room) + 2; // the margins are a pixel each
        HWND edit = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, c.text, 10, 10, width, 100);
        EXPECT_EQ(Lines(edit), c.lines) << c.text << " in the width of \"" << c.room << "\"";
        DestroyWindow(edit);
    }
    // Right and centred lines align their words; the blanks they wrapped after hang past the edge.
    for (DWORD align : {DWORD(ES_RIGHT), DWORD(ES_CENTER)})
    {
        HWND edit = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL | align, "abc   defgh", 10, 10,
                             Extent(probe, "abc  de") + 2, 100);
        ASSERT_EQ(Lines(edit), (std::vector<std::string>{"abc   ", "defgh"}));
        RECT box{};
        SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&box));
        const int room = box.right - box.left - Extent(edit, "abc");
        const int left = box.left + (align == ES_RIGHT ? room : room / 2);
        EXPECT_EQ(static_cast<short>(LOWORD(SendMessageA(edit, EM_POSFROMCHAR, 0, 0))), left);
        DestroyWindow(edit);
    }
    // With ES_AUTOHSCROLL or a horizontal bar the lines end only at the line breaks.
    for (DWORD style : {DWORD(ES_AUTOHSCROLL), DWORD(WS_HSCROLL)})
    {
        HWND edit = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL | style, "one two three", 10, 10, 40, 100);
        EXPECT_EQ(Lines(edit), std::vector<std::string>{"one two three"});
        DestroyWindow(edit);
    }
}

TEST_F(Edit, TypingAndEditingWrapsAsTheWholeTextWould)
{
    // Words typed, inserted and deleted anywhere leave the lines a fresh layout of the text gives.
    const DWORD style = ES_MULTILINE | ES_AUTOVSCROLL;
    // Narrow enough that long words break inside; single wide and narrow letters and spaces move
    // the break points by a character.
    HWND edit = MakeEdit(style, "", 10, 10, 60, 400);
    const char* words[] = {"a", "tiny", "wordy", "considerable", "x",   "paragraphs", "of", "text",
                           "W", "i",    "",      "WWWWWWWWWW",   "iiii"};
    unsigned seed = 7;
    auto next = [&seed](unsigned n)
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 300; ++step)
    {
        const int length = static_cast<int>(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0));
        const unsigned what = next(10);
        if (what < 6 || length < 4)
        {
            const unsigned end = next(6);
            std::string piece = std::string(words[next(13)]) + (end == 0 ? "\r\n" : end == 1 ? "" : " ");
            const int at = static_cast<int>(next(static_cast<unsigned>(length) + 1));
            SendMessageA(edit, EM_SETSEL, at, at);
            SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(piece.c_str()));
        }
        else
        {
            const int at = static_cast<int>(next(static_cast<unsigned>(length)));
            SendMessageA(edit, EM_SETSEL, at, std::min(length, at + 1 + static_cast<int>(next(6))));
            SendMessageA(edit, WM_CHAR, '\b', 1);
        }
        char text[4096] = {};
        GetWindowTextA(edit, text, sizeof(text));
        HWND fresh = MakeEdit(style, text, 10, 10, 60, 400);
        ASSERT_EQ(Lines(edit), Lines(fresh)) << "after step " << step << " the text is \"" << text << "\"";
        DestroyWindow(fresh);
        SetFocus(edit);
    }
    // A space typed at the start of a line can join the end of the line before the one above:
    // "i WWW" fits, "WWWW" does not, so "WWW" broke at the very place of the space.
    ASSERT_GT(Extent(edit, "W"), Extent(edit, "i "));
    HWND joined = MakeEdit(style, "i WWWWWW", 10, 10, Extent(edit, "i WWW") + 2, 400);
    ASSERT_EQ(Lines(joined), (std::vector<std::string>{"i ", "WWW", "WWW"}));
    SendMessageA(joined, EM_SETSEL, 5, 5);
    SendMessageA(joined, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(" "));
    EXPECT_EQ(Lines(joined), (std::vector<std::string>{"i WWW ", "WWW"}));
    DestroyWindow(joined);
    SetFocus(edit);

    // Typing one key at a time, as a person does, too.
    SetWindowTextA(edit, "");
    Type("the quick brown fox jumps over the lazy dog and keeps on running");
    HWND fresh =
        MakeEdit(style, "the quick brown fox jumps over the lazy dog and keeps on running", 10, 10, 60, 400);
    EXPECT_EQ(Lines(edit), Lines(fresh));
    EXPECT_GT(Lines(edit).size(), 3u);
}

TEST_F(Edit, ResizingAndANewFontWrapTheTextAgain)
{
    // In a fixed-pitch font the wrap points are plain to see: 13, then 7 characters a line.
    const char* text = "several short words to wrap";
    HFONT mono = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans Mono");
    HWND edit = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, text, 10, 10, 300, 150);
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(mono), TRUE);
    const int column = Extent(edit, "m");
    ASSERT_EQ(Extent(edit, "several short"), 13 * column);
    SetWindowPos(edit, nullptr, 0, 0, 13 * column + 2, 150, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Lines(edit), (std::vector<std::string>{"several short ", "words to wrap"}));
    SetWindowPos(edit, nullptr, 0, 0, 7 * column + 2, 150, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Lines(edit), (std::vector<std::string>{"several ", "short ", "words ", "to wrap"}));
    SetWindowPos(edit, nullptr, 0, 0, Extent(edit, text) + 2, 150, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Lines(edit), std::vector<std::string>{text});
    HFONT big = CreateFontA(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
    EXPECT_GT(Lines(edit).size(), 1u);
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(mono), TRUE);
    EXPECT_EQ(Lines(edit), std::vector<std::string>{text});
    DestroyWindow(edit);
    DeleteObject(big);
    DeleteObject(mono);

    // The vertical bar takes room from the text, which wraps again; the bar's range follows.
    HWND barred = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, "", 10, 10, 120, 60);
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "word" + std::to_string(i) + " ";
    SetWindowTextA(barred, words.c_str());
    Pump();
    RECT box{};
    SendMessageA(barred, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&box));
    for (const std::string& line : Lines(barred))
    {
        std::string shown = line;
        while (!shown.empty() && shown.back() == ' ')
            shown.pop_back();
        EXPECT_LE(Extent(barred, shown), box.right - box.left) << line;
    }
    int low = 0, high = 0;
    GetScrollRange(barred, SB_VERT, &low, &high);
    EXPECT_EQ(high, SendMessageA(barred, EM_GETLINECOUNT, 0, 0) - 1);
}

TEST_F(Edit, TheCaretMovesOnTheWrappedLines)
{
    // "hello world " and "again" on two lines: the caret after the space is at the end of the first.
    HWND probe = MakeEdit(ES_MULTILINE, "", 10, 10, 100, 40);
    const int width = Extent(probe, "hello world ag") + 2;
    DestroyWindow(probe);
    HWND edit = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, "hello world again", 10, 10, width, 100);
    ASSERT_EQ(Lines(edit), (std::vector<std::string>{"hello world ", "again"}));
    const int height = LineHeightOf(edit);
    Chord({VK_CONTROL}, VK_HOME);
    Tap(VK_END);
    EXPECT_EQ(Sel(edit), std::make_pair(12u, 12u));
    EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 0)
        << "End stays on the first line";
    {
        // and the caret is drawn there, after the space, as tall as the line.
        RECT box{};
        SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&box));
        const raster::OwnedSurface shot = Shot();
        const int x = 10 + box.left + Extent(edit, "hello world ");
        const int y = 10 + box.top;
        EXPECT_EQ(CountColour(shot, RECT{x, y, x + 1, y + height}, Rgb(GetSysColor(COLOR_WINDOWTEXT))),
                  height);
    }
    Chord({VK_SHIFT}, VK_HOME);
    EXPECT_EQ(Sel(edit), std::make_pair(0u, 12u));
    // Down keeps the column, on the visual line below.
    SendMessageA(edit, EM_SETSEL, 1, 1);
    Tap(VK_DOWN);
    EXPECT_GE(Sel(edit).first, 12u);
    EXPECT_LE(Sel(edit).first, 14u);
    EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 12);
    Tap(VK_END);
    EXPECT_EQ(Sel(edit).first, 17u);
    Tap(VK_HOME);
    EXPECT_EQ(Sel(edit).first, 12u);
    EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 12) << "the start of the second";
    Tap(VK_UP);
    EXPECT_EQ(Sel(edit).first, 0u);
    // Positions of characters and characters at positions follow the visual lines.
    RECT box{};
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&box));
    const LRESULT at = SendMessageA(edit, EM_POSFROMCHAR, 13, 0);
    EXPECT_EQ(static_cast<short>(LOWORD(at)), box.left + Extent(edit, "a"));
    EXPECT_EQ(static_cast<short>(HIWORD(at)), box.top + height);
    EXPECT_EQ(SendMessageA(edit, EM_POSFROMCHAR, 17, 0), -1);
    const LRESULT hit =
        SendMessageA(edit, EM_CHARFROMPOS, 0, MAKELPARAM(box.right - 1, box.top + height / 2));
    EXPECT_EQ(LOWORD(hit), 12);
    EXPECT_EQ(HIWORD(hit), 0);
    const LRESULT second =
        SendMessageA(edit, EM_CHARFROMPOS, 0, MAKELPARAM(box.left + 1, box.top + height + 2));
    EXPECT_EQ(LOWORD(second), 12);
    EXPECT_EQ(HIWORD(second), 1);
    // A click past the end of the first line puts the caret there; typing goes in at that place.
    Click(10 + box.right - 2, 10 + box.top + height / 2);
    Pump();
    EXPECT_EQ(Sel(edit), std::make_pair(12u, 12u));
    EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 0);
    // Nothing scrolls sideways however long the word typed.
    Type("wwwwwwwwwwwwwwwwwwwwwwwwwwwwww");
    const LRESULT caret = SendMessageA(edit, EM_POSFROMCHAR, Sel(edit).first - 1, 0);
    EXPECT_GE(static_cast<short>(LOWORD(caret)), box.left);
    EXPECT_LT(static_cast<short>(LOWORD(caret)), box.right);
    EXPECT_EQ(static_cast<short>(LOWORD(SendMessageA(edit, EM_POSFROMCHAR, 0, 0))), box.left);
}

TEST_F(Edit, ABoxThatDoesNotScrollDownRefusesWhatWouldNotShow)
{
    HWND probe = MakeEdit(ES_MULTILINE, "", 10, 10, 100, 40);
    const int height = LineHeightOf(probe);
    const int width = Extent(probe, "cd efg") + 2;
    DestroyWindow(probe);
    HWND edit = MakeEdit(ES_MULTILINE, "", 10, 10, width, 2 * height + 3);
    Type("ab\rcd");
    const unsigned beeps = win32::BeepCount();
    Codes().clear();
    Type("\r");
    EXPECT_EQ(Text(edit), "ab\r\ncd");
    EXPECT_EQ(win32::BeepCount(), beeps + 1);
    EXPECT_EQ(Codes(), std::vector<WORD>{EN_MAXTEXT});
    // Typing on the last line goes in until its words would wrap to a third.
    Type(" efgh");
    EXPECT_EQ(Text(edit), "ab\r\ncd efg");
    EXPECT_GT(win32::BeepCount(), beeps + 1);
    // A paste that would not show is refused whole; one that does goes in.
    SetClipboard("x\r\ny");
    Chord({VK_CONTROL}, 'V');
    EXPECT_EQ(Text(edit), "ab\r\ncd efg");
    SendMessageA(edit, EM_SETSEL, 0, 6);
    Chord({VK_CONTROL}, 'V');
    EXPECT_EQ(Text(edit), "x\r\ny efg") << "the paste replaced two lines with two";
    DestroyWindow(edit);

    // With ES_AUTOVSCROLL the lines go on below.
    HWND scrolls = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, "", 10, 10, 100, 2 * height + 3);
    Type("ab\rcd\ref");
    EXPECT_EQ(Text(scrolls), "ab\r\ncd\r\nef");
    EXPECT_EQ(std::count(Codes().begin(), Codes().end(), EN_MAXTEXT), 0);
}

TEST_F(Edit, AWrappedMultiLineEditLooksRight)
{
    HWND edit = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER,
                         "A multi-line edit wraps its words at the width of the box; averyveryverylongword "
                         "breaks inside.\r\nA new paragraph.",
                         10, 10, 140, 140);
    SendMessageA(edit, EM_SETSEL, 2, 12);
    raster::OwnedSurface shot = Shot();
    const char* keep = std::getenv("BROVISTA_EDIT_WRAP_SHOT");
    const std::string file = keep && *keep ? keep : testenv::MakeScratchDir("edit") + "edit-wrap.png";
    EXPECT_TRUE(display::SavePng(shot, file, display::PngAlpha::Opaque));
    // No text is drawn past the right margin, and the later lines hold text.
    RECT r{};
    GetWindowRect(edit, &r);
    const uint32_t window = Rgb(GetSysColor(COLOR_WINDOW));
    const int height = LineHeightOf(edit);
    EXPECT_EQ(CountColour(shot, RECT{r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}, window),
              r.bottom - r.top - 2);
    const int lines = static_cast<int>(SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
    EXPECT_GT(lines, 5);
    for (int line = 0; line < lines; ++line)
    {
        const int top = r.top + 2 + line * height;
        EXPECT_LT(CountColour(shot, RECT{r.left + 2, top, r.right - 2, top + height}, window),
                  (r.right - r.left - 4) * height)
            << "line " << line << " shows nothing";
    }
}

// Words pushed down and pulled back across the wrapped lines leave on the screen what a fresh edit
// with the same text and caret draws.
TEST_F(Edit, RedrawingAWrappingEditLeavesNothingStale)
{
    const DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER;
    auto area = [&](HWND edit)
    {
        raster::OwnedSurface shot = Shot();
        RECT r{};
        GetWindowRect(edit, &r);
        std::vector<uint32_t> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                pixels.push_back(Pixel(shot, x, y));
        return pixels;
    };
    HWND typed = MakeEdit(style, "", 10, 10, 90, 120);
    Type("one two three four five six seven");
    Shot();
    // Each change is drawn on its own, after the selection was.
    SendMessageA(typed, EM_SETSEL, 4, 4);
    Shot();
    Type("zero ");
    Shot();
    SendMessageA(typed, EM_SETSEL, 0, 4);
    Shot();
    Tap(VK_DELETE);
    const std::string text = Text(typed);
    EXPECT_EQ(text, "zero two three four five six seven");
    const auto seen = area(typed);
    const auto sel = Sel(typed);
    DestroyWindow(typed);
    HWND fresh = MakeEdit(style, text.c_str(), 10, 10, 90, 120);
    SendMessageA(fresh, EM_SETSEL, sel.first, sel.second);
    EXPECT_GT(SendMessageA(fresh, EM_GETLINECOUNT, 0, 0), 2);
    EXPECT_TRUE(seen == area(fresh)) << "the typed edit shows something the fresh one does not";
}
