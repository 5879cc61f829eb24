/*
 * Measures, lays out, paints and hit-tests the menu bar in a window's frame, and attaches a menu
 * to a window. Layout and painting take the same path: ReadBarWindow copies the handle and frame
 * geometry under the window lock, Snapshot copies the menu under the menu lock, and Arrange then
 * works from the copies. A top-level window keeps its menu handle in the id field. Changing the
 * menu goes through SetWindowPos with SWP_FRAMECHANGED, so that the frame is worked out again.
 */
#include "menubar.h"

#include "dc.h"
#include "defwnd.h"
#include "draw.h"
#include "font.h"
#include "gdiobj.h"
#include "menuimpl.h"
#include "paint.h"
#include "sysmetrics.h"
#include "text.h"
#include "window.h"
#include "wndtree.h"

#include <algorithm>
#include <cctype>

using win32::menus::Item;
using win32::menus::Menu;
using namespace win32::wnd;

namespace
{

constexpr int kItemPad = 7; // room either side of an item's text

HFONT BarFont()
{
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The first match wins. WS_CAPTION includes the WS_DLGFRAME bit, so a captioned window without a
// sizing border gets the dialog frame's width.
int OuterFrame(DWORD style, DWORD exStyle)
{
    if (style & WS_THICKFRAME)
        return GetSystemMetrics(SM_CXFRAME);
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        return GetSystemMetrics(SM_CXDLGFRAME);
    if (style & WS_BORDER)
        return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

int CaptionHeight(DWORD style, DWORD exStyle)
{
    // WS_CAPTION is two bits, so both are compared; a window with WS_BORDER alone has no caption.
    if ((style & WS_CAPTION) != WS_CAPTION)
        return 0;
    return (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
}

// The items' rectangles relative to the band's top left, rows of SM_CYMENU; an item that does not
// fit beside the others, or that starts a break, begins a new row.
std::vector<RECT> Arrange(const Menu& menu, int width, int& height)
{
    const int row = GetSystemMetrics(SM_CYMENU);
    std::vector<RECT> rects;
    // The text is only measured, so the screen's DC will do and no window is needed.
    HDC hdc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(hdc, BarFont());
    int x = 0, y = 0;
    for (const Item& it : menu.items)
    {
        RECT t{0, 0, 0, 0};
        if (!it.text.empty())
            DrawTextA(hdc, it.text.c_str(), static_cast<int>(it.text.size()), &t,
                      DT_SINGLELINE | DT_CALCRECT);
        // Text 30 pixels wide gives an item of 30 + 14 = 44; a separator takes 7.
        const int w = (it.type & MFT_SEPARATOR) ? kItemPad : (t.right - t.left) + 2 * kItemPad;
        const bool breaks = (it.type & (MFT_MENUBREAK | MFT_MENUBARBREAK)) != 0;
        // The x > 0 test keeps an item wider than the bar from leaving an empty row above it. In a
        // width of 100, items of 44 sit at 0 and 44, and a third would end at 132, so it starts
        // the next row.
        if (x > 0 && (breaks || x + w > width))
        {
            x = 0;
            y += row;
        }
        // One rectangle per item, separators included, so an index here is also the item's
        // position in the menu.
        rects.push_back(RECT{x, y, x + w, y + row});
        x += w;
    }
    SelectObject(hdc, old);
    ReleaseDC(nullptr, hdc);
    // Even a menu without items takes one row.
    height = y + row;
    return rects;
}

struct BarWindow
{
    HMENU bar = nullptr;
    RECT band{}; // window coordinates, the height still open
    POINT origin{};
    UINT uiState = 0;
};

// Fails for a window that can have no bar: the desktop, a child, a minimized window or one without
// an id. It does not check that the handle still names a menu; the callers do.
bool ReadBarWindow(HWND hwnd, BarWindow& out)
{
    Guard guard(Lock());
    Window* w = Get(hwnd, false);
    if (!w || w->isDesktop || w->IsChild() || !w->id || (w->style & WS_MINIMIZE))
        return false;
    out.bar = reinterpret_cast<HMENU>(w->id);
    const int outer = OuterFrame(w->style, w->exStyle);
    const int top = outer + CaptionHeight(w->style, w->exStyle);
    // Top and bottom are equal here; callers add the height once Arrange has found it.
    out.band = RECT{outer, top, w->Width() - outer, top};
    out.origin = WindowOrigin(w);
    out.uiState = w->uiState;
    return true;
}

// The first single ampersand decides, and a doubled one is a literal character. "&File" matches f,
// and "A&&B&C" matches only c, in either case.
bool Mnemonic(const std::string& text, char key)
{
    for (size_t i = 0; i + 1 < text.size(); ++i)
    {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&')
        {
            ++i;
            continue;
        }
        // The casts matter: toupper is undefined for the negative values a plain char may hold.
        return std::toupper(static_cast<unsigned char>(text[i + 1])) ==
               std::toupper(static_cast<unsigned char>(key));
    }
    return false;
}

} // namespace

namespace win32::menubar
{

HMENU BarOf(HWND hwnd)
{
    BarWindow b;
    if (!ReadBarWindow(hwnd, b) || !IsMenu(b.bar))
        return nullptr;
    return b.bar;
}

int BarHeight(HMENU bar, int width)
{
    Menu m;
    if (!menus::Snapshot(bar, m))
        return 0;
    int height = 0;
    Arrange(m, std::max(width, 1), height);
    return height;
}

bool BarLayout(HWND hwnd, RECT& band, std::vector<RECT>& items)
{
    BarWindow b;
    Menu m;
    if (!ReadBarWindow(hwnd, b) || !menus::Snapshot(b.bar, m))
        return false;
    int height = 0;
    items = Arrange(m, std::max<int>(b.band.right - b.band.left, 1), height);
    // Moves the rectangles from the band's corner to window coordinates, which BarItemAt relies
    // on.
    for (RECT& r : items)
        OffsetRect(&r, b.band.left, b.band.top);
    band = b.band;
    band.bottom = band.top + height;
    return true;
}

int BarItemAt(HWND hwnd, POINT screen)
{
    RECT band;
    std::vector<RECT> items;
    if (!BarLayout(hwnd, band, items))
        return -1;
    RECT win;
    GetWindowRect(hwnd, &win);
    // The bar lies outside the client area, so the point is taken relative to the window's corner.
    // Separators can be hit too.
    const POINT local{screen.x - win.left, screen.y - win.top};
    for (size_t i = 0; i < items.size(); ++i)
        if (PtInRect(&items[i], local))
            return static_cast<int>(i);
    return -1;
}

void PaintBar(HWND hwnd, HDC hdc)
{
    BarWindow b;
    Menu m;
    if (!ReadBarWindow(hwnd, b) || !menus::Snapshot(b.bar, m))
        return;
    int height = 0;
    const std::vector<RECT> items = Arrange(m, std::max<int>(b.band.right - b.band.left, 1), height);
    RECT band = b.band;
    band.bottom = band.top + height;
    FillRect(hdc, &band, m.background ? m.background : GetSysColorBrush(COLOR_MENU));
    HGDIOBJ oldFont = SelectObject(hdc, BarFont());
    SetBkMode(hdc, TRANSPARENT);
    const UINT fmt =
        DT_SINGLELINE | DT_VCENTER | DT_CENTER | ((b.uiState & UISF_HIDEACCEL) ? DT_HIDEPREFIX : 0);
    for (size_t i = 0; i < items.size(); ++i)
    {
        const Item& it = m.items[i];
        if (it.type & MFT_SEPARATOR)
            continue;
        RECT r = items[i];
        OffsetRect(&r, band.left, band.top);
        // An item wider than the whole bar is cut at the band's right edge.
        r.right = std::min(r.right, band.right);
        const bool selected = (it.state & MFS_HILITE) != 0;
        // True if either the grayed or the disabled bit is set.
        const bool grey = (it.state & MFS_GRAYED) != 0;
        if (selected)
            FillRect(hdc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        if (grey && !selected)
        {
            // Engraved: a light copy one pixel down and right under the shadow.
            RECT lower = r;
            OffsetRect(&lower, 1, 1);
            SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
            DrawTextA(hdc, it.text.c_str(), static_cast<int>(it.text.size()), &lower, fmt);
            SetTextColor(hdc, GetSysColor(COLOR_BTNSHADOW));
        }
        else
            SetTextColor(hdc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT
                                          : grey   ? COLOR_GRAYTEXT
                                                   : COLOR_MENUTEXT));
        DrawTextA(hdc, it.text.c_str(), static_cast<int>(it.text.size()), &r, fmt);
    }
    SelectObject(hdc, oldFont);
}

void RedrawBar(HWND hwnd)
{
    if (!BarOf(hwnd) || !IsWindowVisible(hwnd))
        return;
    if (HDC hdc = GetWindowDC(hwnd))
    {
        PaintBar(hwnd, hdc);
        ReleaseDC(hwnd, hdc);
    }
}

int BarMnemonic(HMENU bar, char key)
{
    Menu m;
    if (!menus::Snapshot(bar, m))
        return -1;
    // The first matching item wins, even if it is grayed.
    for (size_t i = 0; i < m.items.size(); ++i)
        if (!(m.items[i].type & MFT_SEPARATOR) && Mnemonic(m.items[i].text, key))
            return static_cast<int>(i);
    return -1;
}

} // namespace win32::menubar

BOOL SetMenu(HWND hWnd, HMENU hMenu)
{
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        // A child window is refused because its id field does not hold a menu. A null hMenu is
        // accepted and takes the bar away.
        if (!w || w->IsChild())
            return FALSE;
        // Takes the menu lock inside the window lock; code holding the menu lock should not wait
        // for the window lock.
        if (hMenu && !IsMenu(hMenu))
            return FALSE;
        w->id = reinterpret_cast<UINT_PTR>(hMenu);
    }
    // The client area gives the bar its rows, or takes them back.
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

HMENU GetMenu(HWND hWnd)
{
    Guard guard(Lock());
    Window* w = Get(hWnd);
    // Returns the stored value without checking that the menu still exists; BarOf does check.
    return w ? reinterpret_cast<HMENU>(w->id) : nullptr;
}

BOOL DrawMenuBar(HWND hWnd)
{
    if (!win32::menubar::BarOf(hWnd))
        return FALSE;
    // Nothing is painted directly here; the call only reports a changed frame, leaving position,
    // size and order as they are.
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}
