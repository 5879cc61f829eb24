// The status bar: parts laid out from their right edges (-1 reaching the end), each with a text
// (tabs split it into left, centred and right columns), an icon or the parent's own drawing; a
// simple mode with one text of its own; a size grip at the corner. It keeps itself at the bottom
// (or top) of its parent whenever it is sized.
#include "controls/statusbar.h"

#include "controls/builtin.h"
#include "controls/controlstate.h"
#include "controls/fontmetrics.h"
#include "controls/paintclient.h"
#include "ownerdraw.h"
#include "scrollbarmodel.h"
#include "windows.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// SB_SETPARTS refuses a larger count and leaves the current parts as they are.
constexpr int kMaxParts = 256;
constexpr int kBorderX = 0, kBorderY = 2, kGap = 2;

// One part, or the simple text. A negative right edge is resolved against the client width each
// time a rectangle is asked for.
struct Part
{
    int right = -1;
    std::string text;
    UINT type = 0;   // SBT_ flags
    LPARAM data = 0; // the owner-draw value
    HICON icon = nullptr;
};

// Allocated at WM_NCCREATE, attached to the window and freed at WM_NCDESTROY. Messages change the
// fields and invalidate; Paint reads them later, and Place takes the height from the font and
// minHeight. There is one part from the start and SB_SETPARTS refuses zero, so the window text
// messages can use parts[0] without a check. The simple text is kept apart, so leaving simple mode
// brings the parts back with their texts.
struct State
{
    std::vector<Part> parts{Part{}};
    Part simple;
    bool isSimple = false;
    int minHeight = 0;
    HFONT font = nullptr;
};

State* StateOf(HWND hwnd)
{
    return win32::controls::ControlState<State>(hwnd);
}

DWORD StyleOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
}

int GripSize()
{
    return GetSystemMetrics(SM_CXVSCROLL);
}

bool ShowsGrip(HWND hwnd)
{
    // No grip on a maximised parent: there is nothing to size.
    HWND top = GetAncestor(hwnd, GA_ROOT);
    return (StyleOf(hwnd) & SBARS_SIZEGRIP) && !(top && IsZoomed(top));
}

// The rectangle of part i (SB_SIMPLEID: the simple text), in client coordinates.
bool PartRect(HWND hwnd, const State& s, int i, RECT& r)
{
    RECT c{};
    GetClientRect(hwnd, &c);
    // In simple mode only SB_SIMPLEID has a rectangle, so a numbered part fails here; SB_SETTEXT
    // then stores the text without invalidating anything.
    if (s.isSimple ? i != SB_SIMPLEID : (i < 0 || i >= static_cast<int>(s.parts.size())))
        return false;
    r = RECT{c.left + kBorderX, c.top + kBorderY, c.right, c.bottom};
    if (s.isSimple)
        return true;
    const auto edge = [&](int k)
    { return s.parts[k].right < 0 ? c.right : std::min<int>(s.parts[k].right, c.right); };
    // With a client area 300 pixels wide and right edges 100, 200 and -1, the parts span 0 to 100,
    // 102 to 200 and 202 to 300: each later part starts kGap after the edge before it.
    r.left = i == 0 ? kBorderX : edge(i - 1) + kGap;
    // Edges out of order give a part of zero width rather than a negative one: after an edge of
    // 200, a part ending at 100 becomes 202 to 202, and Paint skips it.
    r.right = std::max<int>(r.left, edge(i));
    return true;
}

// Unlike PartRect, this finds the simple text in either mode, so a program can set it before
// switching. A pointer to a numbered part goes into the vector and must not be kept across
// SB_SETPARTS, which may move the parts.
Part* PartOf(State& s, int i)
{
    if (i == SB_SIMPLEID)
        return &s.simple;
    return i >= 0 && i < static_cast<int>(s.parts.size()) ? &s.parts[i] : nullptr;
}

HFONT FontOf(const State& s)
{
    return s.font ? s.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The larger of the font height and minHeight, plus the borders above and below and four more
// pixels: a 13 pixel font gives 13 + 4 + 4 = 21.
int Height(HWND hwnd, const State& s)
{
    const TEXTMETRICA tm = win32::controls::FontMetricsOn(hwnd, FontOf(s));
    const int text = std::max<int>(tm.tmHeight, s.minHeight);
    return text + 2 * kBorderY + 4;
}

// Keeps the bar across the whole of its parent's client area, at its bottom (or top).
void Place(HWND hwnd, const State& s)
{
    const DWORD style = StyleOf(hwnd);
    HWND parent = GetParent(hwnd);
    if (!parent || (style & CCS_NORESIZE))
        return;
    RECT pc{};
    GetClientRect(parent, &pc);
    const int h = Height(hwnd, s);
    // CCS_BOTTOM has both the CCS_TOP and the CCS_NOMOVEY bit set, so testing for CCS_TOP alone
    // would take a bottom bar for a top one. A style with neither bit goes to the bottom.
    const bool top = (style & (CCS_TOP | CCS_NOMOVEY)) == CCS_TOP;
    // The position stays as the program left it, but the width still comes from the parent and the
    // height from the font.
    if (style & CCS_NOPARENTALIGN)
    {
        RECT me{};
        GetWindowRect(hwnd, &me);
        SetWindowPos(hwnd, nullptr, 0, 0, pc.right, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // The move may send WM_SIZE to the bar, which leads back here; the second pass asks for the
    // same rectangle, so it settles.
    SetWindowPos(hwnd, nullptr, 0, top ? 0 : pc.bottom - h, pc.right, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void DrawPartText(HDC hdc, const Part& p, RECT r)
{
    if (p.icon)
    {
        const int size = GetSystemMetrics(SM_CXSMICON);
        DrawIconEx(hdc, r.left + 2, r.top + (r.bottom - r.top - size) / 2, p.icon, size, size, 0, nullptr,
                   DI_NORMAL);
        r.left += size + 4;
    }
    r.left += 2;
    r.right -= 2;
    // Up to two tabs: what comes before the first is at the left, then centred, then at the right.
    const UINT formats[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    size_t from = 0;
    for (int column = 0; column < 3 && from <= p.text.size(); ++column)
    {
        // A text of A, tab, B, tab, C gives three columns. The third takes the rest without
        // looking for more tabs, and SBT_NOTABPARSING keeps the whole text in the first.
        size_t tab = (p.type & SBT_NOTABPARSING) || column == 2 ? std::string::npos : p.text.find('\t', from);
        const std::string part =
            p.text.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
        RECT tr = r;
        DrawTextA(hdc, part.c_str(), static_cast<int>(part.size()), &tr,
                  formats[column] | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (tab == std::string::npos)
            break;
        // After a trailing tab, from equals the length of the text; the loop still runs and substr
        // gives an empty column.
        from = tab + 1;
    }
}

// Draws one part; false when the parent destroyed the bar while drawing it.
bool PaintPart(HWND hwnd, HDC hdc, const Part& p, int index, const RECT& r)
{
    RECT frame = r;
    if (!(p.type & SBT_NOBORDERS))
        DrawEdge(hdc, &frame, (p.type & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (p.type & SBT_OWNERDRAW)
    {
        DRAWITEMSTRUCT dis{};
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        dis.itemID = static_cast<UINT>(index);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.hwndItem = hwnd;
        dis.hDC = hdc;
        dis.rcItem = frame;
        dis.itemData = static_cast<ULONG_PTR>(p.data);
        if (HWND parent = GetParent(hwnd))
            SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        // The parent's handler can do anything during the SendMessageA, so the window is checked
        // before the caller touches it again.
        return IsWindow(hwnd) != FALSE;
    }
    DrawPartText(hdc, p, frame);
    return true;
}

void Paint(HWND hwnd, HDC hdc)
{
    RECT c{};
    GetClientRect(hwnd, &c);
    FillRect(hdc, &c, GetSysColorBrush(COLOR_3DFACE));
    State* s = StateOf(hwnd);
    if (s)
    {
        HGDIOBJ oldFont = SelectObject(hdc, FontOf(*s));
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        // A copy: the parent's drawing may change the parts (or destroy the bar) meanwhile.
        const std::vector<Part> parts = s->isSimple ? std::vector<Part>{s->simple} : s->parts;
        const bool simple = s->isSimple;
        // PartRect checks the index against this copy, so it stays in step with the copied parts
        // whatever SB_SETPARTS or SB_SIMPLE does during WM_DRAWITEM. From here on s is not read
        // again.
        const State layout = *s;
        bool alive = true;
        for (size_t i = 0; i < parts.size() && alive; ++i)
        {
            const int index = simple ? SB_SIMPLEID : static_cast<int>(i);
            RECT r{};
            if (PartRect(hwnd, layout, index, r) && r.right > r.left)
                alive = PaintPart(hwnd, hdc, parts[i], index, r);
        }
        if (alive)
        {
            if (ShowsGrip(hwnd))
            {
                const int g = GripSize();
                win32::wnd::PaintSizeGrip(hdc, RECT{c.right - g, c.bottom - g, c.right, c.bottom});
            }
            SelectObject(hdc, oldFont);
        }
    }
}

// For a text part the answer has the length in the low word and the flags in the high word: five
// characters with SBT_POPOUT give 0x02000005. An owner-drawn part writes nothing to out.
LRESULT TextOf(const Part* p, char* out)
{
    if (!p)
        return 0;
    if (p->type & SBT_OWNERDRAW)
        return p->data; // the value given, as Windows answers it
    if (out)
    {
        std::copy(p->text.begin(), p->text.end(), out);
        out[p->text.size()] = '\0';
    }
    return MAKELONG(static_cast<WORD>(std::min<size_t>(p->text.size(), 0xFFFF)), static_cast<WORD>(p->type));
}

LRESULT Message(HWND hwnd, State& s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case SB_SETTEXTA:
    {
        // wParam carries two things: the low byte is the part index and the next byte the SBT_
        // flags, so 0x0201 is part 1 drawn popped out.
        Part* p = PartOf(s, static_cast<int>(wParam & 0xFF));
        if (!p)
            return FALSE;
        p->type = static_cast<UINT>(wParam) & 0xFF00;
        if (p->type & SBT_OWNERDRAW)
        {
            p->data = lParam;
            p->text.clear();
        }
        else
        {
            const char* text = reinterpret_cast<const char*>(lParam);
            p->text = text ? std::string(text, strnlen(text, 0x7FFF)) : std::string();
        }
        RECT r{};
        if (PartRect(hwnd, s, static_cast<int>(wParam & 0xFF), r))
            InvalidateRect(hwnd, &r, FALSE);
        return TRUE;
    }
    case SB_GETTEXTA:
        // The caller's buffer holds SB_GETTEXTLENGTH + 1 characters; a part that does not exist
        // writes nothing.
        return TextOf(PartOf(s, static_cast<int>(wParam)), reinterpret_cast<char*>(lParam));
    case SB_GETTEXTLENGTHA:
    {
        const Part* p = PartOf(s, static_cast<int>(wParam));
        if (!p)
            return 0;
        return MAKELONG(
            static_cast<WORD>(p->type & SBT_OWNERDRAW ? 0 : std::min<size_t>(p->text.size(), 0xFFFF)),
            static_cast<WORD>(p->type));
    }
    case SB_SETPARTS:
    {
        const auto* rights = reinterpret_cast<const int*>(lParam);
        if (!rights || wParam == 0 || wParam > kMaxParts)
            return FALSE;
        // Parts that remain keep their text, icon and flags; added ones start empty, and those
        // beyond the new count are dropped with their contents.
        s.parts.resize(wParam);
        for (size_t i = 0; i < wParam; ++i)
            s.parts[i].right = rights[i];
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case SB_GETPARTS:
    {
        // At most wParam values are written, the size of the caller's array. The answer is the
        // full count, so a call with a null array asks how many parts there are.
        if (auto* rights = reinterpret_cast<int*>(lParam))
            for (size_t i = 0; i < std::min<size_t>(wParam, s.parts.size()); ++i)
                rights[i] = s.parts[i].right;
        return static_cast<LRESULT>(s.parts.size());
    }
    case SB_GETBORDERS:
        if (auto* b = reinterpret_cast<int*>(lParam))
        {
            b[0] = kBorderX;
            b[1] = kBorderY;
            b[2] = kGap;
            return TRUE;
        }
        return FALSE;
    case SB_SETMINHEIGHT:
        s.minHeight = std::clamp(static_cast<int>(wParam), 0, 4096); // applied at the next WM_SIZE
        return 0;
    case SB_SIMPLE:
        if (s.isSimple != (wParam != 0))
        {
            s.isSimple = wParam != 0;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case SB_ISSIMPLE:
        return s.isSimple;
    case SB_GETRECT:
    {
        RECT r{};
        if (!PartRect(hwnd, s, static_cast<int>(wParam), r))
            return FALSE;
        if (auto* out = reinterpret_cast<RECT*>(lParam))
            *out = r;
        return TRUE;
    }
    case SB_SETICON:
    {
        // Here -1 stands for the simple text; as a plain index PartOf would refuse it.
        Part* p = PartOf(s, wParam == static_cast<WPARAM>(-1) ? SB_SIMPLEID : static_cast<int>(wParam));
        if (!p)
            return FALSE;
        // The handle itself is stored and nothing here destroys it, so the caller must keep the
        // icon alive while it is shown.
        p->icon = reinterpret_cast<HICON>(lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case SB_GETICON:
    {
        const Part* p = PartOf(s, wParam == static_cast<WPARAM>(-1) ? SB_SIMPLEID : static_cast<int>(wParam));
        return p ? reinterpret_cast<LRESULT>(p->icon) : 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK StatusBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    State* s = StateOf(hwnd);
    switch (msg)
    {
    case WM_NCCREATE:
    {
        // s was read before this message attached anything, so the new state is filled through
        // made. The window's name becomes the text of part 0.
        auto* made = new State;
        if (const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam); cs && cs->lpszName)
            made->parts[0].text = std::string(cs->lpszName, strnlen(cs->lpszName, 0x7FFF));
        win32::controls::AttachControlState(hwnd, made);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE:
        // CreateStatusWindowA asks for a window of zero size, so this first placement gives the
        // bar its height and position.
        if (s)
            Place(hwnd, *s);
        return 0;
    case WM_NCDESTROY:
        win32::controls::FreeControlState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        win32::controls::PaintClient(hwnd, reinterpret_cast<HDC>(wParam),
                                     [hwnd](HDC dc) { Paint(hwnd, dc); });
        return 0;
    }
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg)
    {
    case WM_SIZE:
        // The parent passes its own WM_SIZE on: whatever size is asked, the bar takes its place.
        Place(hwnd, *s);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFONT:
        // The height is not recomputed here; it follows the new font at the next WM_SIZE.
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT:
        // A wParam of 0 means part 0 without flags, so an owner-drawn first part becomes a text
        // part again.
        return Message(hwnd, *s, SB_SETTEXTA, 0, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(s->parts[0].type & SBT_OWNERDRAW ? 0 : s->parts[0].text.size());
    case WM_GETTEXT:
    {
        auto* out = reinterpret_cast<char*>(lParam);
        if (!out || wParam == 0)
            return 0;
        const std::string& text = s->parts[0].type & SBT_OWNERDRAW ? std::string() : s->parts[0].text;
        const size_t n = std::min<size_t>(text.size(), wParam - 1);
        std::copy_n(text.begin(), n, out);
        out[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_NCHITTEST:
    {
        if (ShowsGrip(hwnd))
        {
            // The words are cast to signed values because screen coordinates are negative on a
            // monitor left of or above the primary one.
            POINT at{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
            ScreenToClient(hwnd, &at);
            RECT c{};
            GetClientRect(hwnd, &c);
            const int g = GripSize();
            if (at.x >= c.right - g && at.y >= c.bottom - g && at.x < c.right && at.y < c.bottom)
                return HTBOTTOMRIGHT;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_NCLBUTTONDOWN:
        if (wParam == HTBOTTOMRIGHT)
        {
            // The grip sizes the top-level window the bar sits in.
            HWND top = GetAncestor(hwnd, GA_ROOT);
            if (top && top != hwnd)
                SendMessageA(top, WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT, lParam);
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTBOTTOMRIGHT)
        {
            SetCursor(LoadCursorA(nullptr, IDC_SIZENWSE));
            return TRUE;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    default:
        return Message(hwnd, *s, msg, wParam, lParam);
    }
}

} // namespace

namespace win32::controls
{

bool RegisterStatusBarClass()
{
    static const bool registered = RegisterControlClass(STATUSCLASSNAMEA, StatusBarProc, CS_DBLCLKS);
    return registered;
}

} // namespace win32::controls

// The style is passed as given, so the caller includes WS_CHILD for a bar inside a parent; wID
// then serves as the child identifier.
HWND CreateStatusWindowA(LONG style, LPCSTR lpszText, HWND hwndParent, UINT wID)
{
    return CreateWindowExA(0, STATUSCLASSNAMEA, lpszText, static_cast<DWORD>(style), 0, 0, 0, 0, hwndParent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(wID)), nullptr, nullptr);
}
