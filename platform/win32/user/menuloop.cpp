// The popup menu: its windows, their layout and drawing, and the modal loop that tracks keys and
// the mouse until an item is chosen or the menu is dismissed.
#include "menu.h"

#include "Headless.h"
#include "bitblt.h"
#include "bitmap.h"
#include "brush.h"
#include "dc.h"
#include "defwnd.h"
#include "draw.h"
#include "edge.h"
#include "error.h"
#include "font.h"
#include "gdiobj.h"
#include "keyboard.h"
#include "menubar.h"
#include "menuimpl.h"
#include "mouse.h"
#include "paint.h"
#include "pen.h"
#include "scripted.h"
#include "sysmetrics.h"
#include "text.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#ifndef ERROR_INVALID_WINDOW_HANDLE
// Defined here only if the included headers lack them, so either source of the codes works.
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif
#ifndef ERROR_INVALID_MENU_HANDLE
#define ERROR_INVALID_MENU_HANDLE 1401L
#endif
#ifndef ERROR_POPUP_ALREADY_ACTIVE
#define ERROR_POPUP_ALREADY_ACTIVE 1446L
#endif

using win32::menus::Item;
using win32::menus::Menu;

namespace
{

// Layout starts items this far inside the popup, and OpenLevel overlaps a submenu with its parent
// by the same amount.
constexpr int kBorder = 3;      // the raised edge and one pixel inside it
// Added once per column, whether or not an item in it is checked, so that the labels line up.
constexpr int kCheckWidth = 18; // room for the check mark left of the text
constexpr int kArrowWidth = 16; // room for the submenu arrow
constexpr int kAccelGap = 16;
// Must leave room for the two-pixel line DrawItem centres in it: with a top of 20 and a bottom of
// 29 the line starts at 23.
constexpr int kSeparatorHeight = 9;
constexpr int kBarGap = 4; // a MF_MENUBARBREAK column starts after its line

// One open popup. The vectors rects and accelX run parallel to menu.items and are filled by Layout
// once, so menu may only be replaced by one with as many items.
struct Level
{
    // The live menu; `menu` below is the copy that the loop and the drawing work from, refreshed
    // on WM_PAINT.
    HMENU handle = nullptr;
    Menu menu;
    HWND wnd = nullptr;
    std::vector<RECT> rects; // one per item, client coordinates
    std::vector<int> accelX; // per item: where its column's shortcut texts start
    std::vector<int> bars;   // x of the lines between columns
    // Index into menu.items, -1 while nothing is selected. It never rests on a separator, since
    // the callers of Select check Selectable first.
    int sel = -1;
    // Size of the whole popup window, both borders included.
    int width = 0, height = 0;
};

// The state of one running menu loop, living on the stack of TrackPopupMenuEx or TrackBar.
// Handlers only set done, chose and chosen; the command itself goes out after the loop has ended
// and the popups are gone.
struct Tracker
{
    // Receives the notifications and the measure and draw requests of owner-drawn items. It may be
    // destroyed by its own handlers while the loop runs, hence the IsWindow checks.
    HWND owner = nullptr;
    UINT flags = 0;
    // False under TPM_NONOTIFY. It silences Notify, WM_MENUCHAR and the final command, but not
    // WM_MEASUREITEM and WM_DRAWITEM, without which owner-drawn items would have no size or look.
    bool notify = true;
    // The open popups from the first to the deepest, each the submenu of the selection in the one
    // before it. OpenLevel may reallocate the vector, so a Level reference must not be used after
    // it.
    std::vector<Level> levels;
    bool done = false;
    // Tells a choice from a dismissal, as done is set for both.
    bool chose = false;
    UINT chosen = 0;
    // A window's menu bar the loop moves along (null for a popup alone): its highlighted item and
    // whether popups open as the selection moves.
    HMENU bar = nullptr;
    int barSel = -1;
    // Stays true on a bar item without a popup, so that moving on from there opens the next item's
    // popup again.
    bool barOpen = false;
};

// The innermost loop running on this thread, null for none. The window procedure, EndMenu and
// ActiveMenuWindow reach the loop's state through it.
thread_local Tracker* t_tracker = nullptr;

// Returns a shared font that callers must not delete. The bold one, for default items, is derived
// from the stock GUI font, and the normal one stands in if it could not be created.
HFONT MenuFont(bool bold)
{
    static HFONT normal = nullptr, heavy = nullptr;
    static std::once_flag once;
    // Menus may run on several threads at once, so the fonts are made exactly once.
    std::call_once(once,
                   []
                   {
                       normal = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
                       LOGFONTA lf{};
                       GetObjectA(normal, sizeof lf, &lf);
                       lf.lfWeight = FW_BOLD;
                       heavy = CreateFontIndirectA(&lf);
                   });
    return bold && heavy ? heavy : normal;
}

// The label and the shortcut text right of the tab.
void Split(const std::string& text, std::string& label, std::string& accel)
{
    const size_t tab = text.find('\t');
    // Without a tab, `tab` is npos and substr takes the whole text: "Open\tCtrl+O" gives "Open"
    // and "Ctrl+O", while "Exit" gives "Exit" and an empty shortcut.
    label = text.substr(0, tab);
    accel = tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// The character after the single '&' of the text (0 for none), upper case.
char Mnemonic(const std::string& text)
{
    // The bound i + 1 < size() ignores an '&' at the very end and also holds for an empty text,
    // where size() - 1 would wrap round.
    for (size_t i = 0; i + 1 < text.size(); ++i)
    {
        if (text[i] != '&')
            continue;
        // "&&" stands for a plain ampersand. Both characters are skipped, so "A && &B" yields 'B'
        // and not a blank.
        if (text[i + 1] == '&')
        {
            ++i;
            continue;
        }
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

// Whether the selection may rest on the item. Greyed items qualify: they can be highlighted, and
// Enabled is what keeps them from being chosen.
bool Selectable(const Item& it)
{
    return !(it.type & MFT_SEPARATOR);
}

// MFS_GRAYED covers the bits of both MF_GRAYED and MF_DISABLED, so an item with either one is
// neither chosen nor opened.
bool Enabled(const Item& it)
{
    return !(it.state & MFS_GRAYED);
}

// Measures with the font currently selected into hdc, so the caller selects the bold one first for
// a default item.
SIZE TextSize(HDC hdc, const std::string& s)
{
    // DrawText measures as it draws: the '&' of a mnemonic takes no room.
    RECT rc{0, 0, 0, 0};
    DrawTextA(hdc, s.c_str(), static_cast<int>(s.size()), &rc, DT_SINGLELINE | DT_CALCRECT);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

// Computes the sizes and positions of a level in two passes: the first measures the items and
// splits them into columns, the second places them, as a column's width is known only after its
// last item. It needs lv.menu filled and must run before the window is created, which takes its
// size from here.
void Layout(Tracker& tr, Level& lv)
{
    HDC hdc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(hdc, MenuFont(false));
    SIZE probe{};
    GetTextExtentPoint32A(hdc, "Ay", 2, &probe);
    // The height of a text row: three pixels above and below the font, but at least 17.
    // Separators, bitmaps and owner-drawn items bring their own.
    const int textHeight = std::max<int>(probe.cy + 6, 17);

    struct Column
    {
        // Half-open range of item indices, so the empty first column of an empty menu places
        // nothing.
        size_t first = 0, last = 0;
        int label = 0, accel = 0, height = 0;
        bool bar = false;
    };
    std::vector<Column> cols(1);
    std::vector<SIZE> sizes(lv.menu.items.size());
    for (size_t i = 0; i < lv.menu.items.size(); ++i)
    {
        const Item& it = lv.menu.items[i];
        // A break flag on the first item is ignored, as it would leave an empty column before it.
        if (i > 0 && (it.type & (MFT_MENUBREAK | MFT_MENUBARBREAK)))
        {
            cols.push_back({});
            cols.back().first = i;
            cols.back().bar = (it.type & MFT_MENUBARBREAK) != 0;
        }
        Column& c = cols.back();
        c.last = i + 1;
        SIZE s{0, textHeight};
        if (it.type & MFT_SEPARATOR)
            s = {0, kSeparatorHeight};
        else if (it.type & MFT_OWNERDRAW)
        {
            // The height is preset to a text row, so an owner that does not answer still gets a
            // usable item, with a width of 0. The request goes straight to the owner, also when
            // notifications are off.
            MEASUREITEMSTRUCT mis{ODT_MENU, 0, it.id, 0, static_cast<UINT>(textHeight), it.data};
            SendMessageA(tr.owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
            // Capped at 4096, so that a wild answer from the owner cannot overflow the sums below.
            s = {static_cast<LONG>(std::min<UINT>(mis.itemWidth, 4096)),
                 static_cast<LONG>(std::min<UINT>(mis.itemHeight, 4096))};
        }
        else if ((it.type & MFT_BITMAP) || (it.bitmap && it.text.empty()))
        {
            BITMAP bm{};
            // One pixel above and one below the bitmap, matching the rc.top + 1 at which DrawItem
            // blits it. If the bitmap cannot be read, the size stays that of an empty text row.
            if (it.bitmap && GetObjectA(it.bitmap, sizeof bm, &bm))
                s = {bm.bmWidth, std::max<LONG>(bm.bmHeight + 2, 4)};
        }
        else
        {
            std::string label, accel;
            Split(it.text, label, accel);
            // Bold text is wider, so a default item is measured in the font it will be drawn in.
            HGDIOBJ f = SelectObject(hdc, MenuFont((it.state & MFS_DEFAULT) != 0));
            s.cx = TextSize(hdc, label).cx;
            if (!accel.empty())
                c.accel = std::max<int>(c.accel, TextSize(hdc, accel).cx);
            SelectObject(hdc, f);
        }
        sizes[i] = s;
        c.label = std::max<int>(c.label, s.cx);
    }
    lv.rects.assign(lv.menu.items.size(), RECT{});
    lv.accelX.assign(lv.menu.items.size(), 0);
    lv.bars.clear();
    int x = kBorder, tallest = 0;
    for (Column& c : cols)
    {
        if (c.bar && c.first > 0)
        {
            // The two-pixel line sits in the middle of the gap: with x at 97 it covers 98 and 99,
            // and the next column starts at 101.
            lv.bars.push_back(x + kBarGap / 2 - 1);
            x += kBarGap;
        }
        // With a widest label of 60 and a widest shortcut of 40 a column takes 18 + 60 + 16 + 40 +
        // 16 = 150 pixels; without shortcuts it takes 18 + 60 + 16 = 94.
        const int width = kCheckWidth + c.label + (c.accel ? kAccelGap + c.accel : 0) + kArrowWidth;
        int y = kBorder;
        for (size_t i = c.first; i < c.last; ++i)
        {
            // Items of a column share the same left edge and width. SideStep relies on this to
            // tell the columns apart.
            lv.rects[i] = {x, y, x + width, y + sizes[i].cy};
            // Set for items without a shortcut too. In the first column of the example above it is
            // 3 + 18 + 60 + 16 = 97.
            lv.accelX[i] = x + kCheckWidth + c.label + kAccelGap;
            y += sizes[i].cy;
        }
        tallest = std::max(tallest, y - kBorder);
        x += width;
    }
    lv.width = x + kBorder;
    // Even an empty menu gets a window: 4 + 6 = 10 pixels high, and 40 wide from the two borders
    // and the fixed room of its one column.
    lv.height = std::max(tallest, 4) + 2 * kBorder;
    SelectObject(hdc, oldFont);
    ReleaseDC(nullptr, hdc);
}

// Draws into the check column at the left of the item, a dot for radio items and a tick otherwise.
void DrawCheck(HDC hdc, const RECT& rc, bool radio, COLORREF colour)
{
    const int cx = rc.left + kCheckWidth / 2, cy = (rc.top + rc.bottom) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ op = SelectObject(hdc, pen), ob = SelectObject(hdc, brush);
    if (radio)
        Ellipse(hdc, cx - 3, cy - 3, cx + 3, cy + 3);
    else
        for (int d = 0; d < 3; ++d) // a tick three pixels thick
        {
            MoveToEx(hdc, cx - 3, cy - 1 + d, nullptr);
            LineTo(hdc, cx - 1, cy + 1 + d);
            LineTo(hdc, cx + 4, cy - 4 + d);
        }
    // The old objects go back first, because GDI objects must not be deleted while a DC holds
    // them.
    SelectObject(hdc, op);
    SelectObject(hdc, ob);
    DeleteObject(pen);
    DeleteObject(brush);
}

// A filled triangle pointing right, eight pixels high and four wide, inside the kArrowWidth strip
// that text is kept out of.
void DrawArrow(HDC hdc, const RECT& rc, COLORREF colour)
{
    const int x = rc.right - kArrowWidth / 2 - 2, y = (rc.top + rc.bottom) / 2;
    POINT pts[3] = {{x, y - 4}, {x + 4, y}, {x, y + 4}};
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ op = SelectObject(hdc, pen), ob = SelectObject(hdc, brush);
    Polygon(hdc, pts, 3);
    SelectObject(hdc, op);
    SelectObject(hdc, ob);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Draws one item over the background Paint has already filled. An item that is not selected fills
// nothing itself, so calling this alone would leave an old highlight standing.
void DrawItem(const Tracker& tr, const Level& lv, HDC hdc, size_t i)
{
    const Item& it = lv.menu.items[i];
    const RECT rc = lv.rects[i];
    // An item marked by MFS_HILITE in its menu state looks selected too, wherever the loop's own
    // selection is.
    const bool selected = static_cast<int>(i) == lv.sel || (it.state & MFS_HILITE);
    const bool grey = !Enabled(it);
    if (it.type & MFT_SEPARATOR)
    {
        RECT line{rc.left + 1, (rc.top + rc.bottom) / 2 - 1, rc.right - 1, rc.bottom};
        DrawEdge(hdc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    if (it.type & MFT_OWNERDRAW)
    {
        UINT state = (selected ? ODS_SELECTED : 0) | ((it.state & MF_GRAYED) ? ODS_GRAYED : 0) |
                     ((it.state & MF_DISABLED) ? ODS_DISABLED : 0) |
                     ((it.state & MFS_CHECKED) ? ODS_CHECKED : 0) |
                     ((it.state & MFS_DEFAULT) ? ODS_DEFAULT : 0);
        // For menus the hwndItem field carries the menu handle, hence the cast.
        DRAWITEMSTRUCT dis{ODT_MENU, 0,  it.id,  ODA_DRAWENTIRE, state, reinterpret_cast<HWND>(lv.handle),
                           hdc,      rc, it.data};
        // The owner may leave other fonts, colours or a clip region in the DC; restoring it keeps
        // them out of the items drawn next.
        const int saved = SaveDC(hdc);
        SendMessageA(tr.owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        RestoreDC(hdc, saved);
        // The arrow is drawn after the owner has finished, so its painting cannot cover it.
        if (it.subMenu)
            DrawArrow(hdc, rc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        return;
    }
    if (selected)
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_HIGHLIGHT));
    const COLORREF ink =
        grey ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    if (it.state & MFS_CHECKED)
        DrawCheck(hdc, rc, (it.type & MFT_RADIOCHECK) != 0, ink);
    if ((it.type & MFT_BITMAP) || (it.bitmap && it.text.empty()))
    {
        BITMAP bm{};
        if (it.bitmap && GetObjectA(it.bitmap, sizeof bm, &bm))
        {
            HDC mem = CreateCompatibleDC(hdc);
            HGDIOBJ old = SelectObject(mem, it.bitmap);
            BitBlt(hdc, rc.left + kCheckWidth, rc.top + 1, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
    }
    else
    {
        std::string label, accel;
        Split(it.text, label, accel);
        HGDIOBJ oldFont = SelectObject(hdc, MenuFont((it.state & MFS_DEFAULT) != 0));
        // Keeps the text from painting a background box over the highlight or a custom menu
        // background.
        SetBkMode(hdc, TRANSPARENT);
        RECT text{rc.left + kCheckWidth, rc.top, rc.right - kArrowWidth, rc.bottom};
        RECT keys{lv.accelX[i], rc.top, rc.right - kArrowWidth, rc.bottom};
        const UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
        // A greyed item that is selected skips the engraving and is drawn once in the grey ink.
        if (grey && !selected)
        {
            // The classic engraved look: a white copy one pixel down and right.
            SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
            RECT t2 = text, k2 = keys;
            OffsetRect(&t2, 1, 1);
            OffsetRect(&k2, 1, 1);
            DrawTextA(hdc, label.c_str(), static_cast<int>(label.size()), &t2, fmt);
            DrawTextA(hdc, accel.c_str(), static_cast<int>(accel.size()), &k2, fmt);
            // The shadow-coloured text drawn next goes over the white copy, which then shows only
            // along its lower right edges.
            SetTextColor(hdc, GetSysColor(COLOR_BTNSHADOW));
        }
        else
            SetTextColor(hdc, ink);
        DrawTextA(hdc, label.c_str(), static_cast<int>(label.size()), &text, fmt);
        if (!accel.empty())
            DrawTextA(hdc, accel.c_str(), static_cast<int>(accel.size()), &keys, fmt);
        SelectObject(hdc, oldFont);
    }
    if (it.subMenu)
        DrawArrow(hdc, rc, ink);
}

// Redraws the whole popup from the background up. Select can therefore invalidate without erasing,
// and WM_ERASEBKGND has nothing to do.
void Paint(const Tracker& tr, const Level& lv, HDC hdc)
{
    RECT client{0, 0, lv.width, lv.height};
    FillRect(hdc, &client, lv.menu.background ? lv.menu.background : GetSysColorBrush(COLOR_MENU));
    DrawEdge(hdc, &client, EDGE_RAISED, BF_RECT);
    for (int x : lv.bars)
    {
        RECT bar{x, kBorder, x + 2, lv.height - kBorder};
        DrawEdge(hdc, &bar, EDGE_ETCHED, BF_LEFT);
    }
    for (size_t i = 0; i < lv.menu.items.size(); ++i)
        DrawItem(tr, lv, hdc, i);
}

// Null for a window not listed in the thread's current tracker. That is so during its creation, as
// OpenLevel adds the level afterwards, and during its destruction, as CloseFrom removes it before.
Level* LevelOf(HWND hwnd)
{
    if (!t_tracker)
        return nullptr;
    for (Level& lv : t_tracker->levels)
        if (lv.wnd == hwnd)
            return &lv;
    return nullptr;
}

// Handles only what reaches the popup by dispatch or by direct sending. Keys and mouse are taken
// from the queue by Run and do not come here while it runs.
LRESULT CALLBACK MenuWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (Level* lv = LevelOf(hwnd))
        {
            // Items checked or greyed while the menu shows are drawn as they are now; a menu whose
            // items were added or removed keeps the layout it opened with.
            Menu now;
            // The equal count keeps rects, accelX and sel valid as indices into the new copy. The
            // items themselves may have changed, so a reference to one should not be held across
            // anything that can repaint.
            if (win32::menus::Snapshot(lv->handle, now) && now.items.size() == lv->menu.items.size())
                lv->menu = std::move(now);
            Paint(*t_tracker, *lv, hdc);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims the background as erased, which avoids a flicker before Paint fills it.
        return 1;
    case WM_MOUSEACTIVATE:
        // A click on the popup leaves the owner's window active.
        return MA_NOACTIVATE;
    case WM_CANCELMODE:
        // Only marks the loop as done; the popups are closed once control is back in the function
        // that opened them.
        EndMenu();
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// Called before each popup is created; the class is registered on the first call only.
void RegisterMenuClass()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       WNDCLASSA wc{};
                       wc.style = CS_SAVEBITS | CS_DBLCLKS;
                       wc.lpfnWndProc = MenuWndProc;
                       wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
                       wc.lpszClassName = POPUPMENU_CLASS;
                       RegisterClassA(&wc);
                   });
}

// Sends, so the owner's handler has finished on return. That handler can end the loop, change
// menus or destroy windows, so callers check again whatever they need afterwards. The owner is
// tested on each call because an earlier message may have destroyed it.
void Notify(const Tracker& tr, UINT msg, WPARAM w, LPARAM l)
{
    if (tr.notify && IsWindow(tr.owner))
        SendMessageA(tr.owner, msg, w, l);
}

// Opens a level for the menu at (x, y) as TrackPopupMenu places it: aligned by the flags and kept
// on the screen.
bool OpenLevel(Tracker& tr, HMENU menu, int x, int y, UINT align, const RECT* parentItem)
{
    Level lv;
    lv.handle = menu;
    // Fails for a handle that names no menu any more, before any window exists.
    if (!win32::menus::Snapshot(menu, lv.menu))
        return false;
    Layout(tr, lv);
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    if (parentItem)
    {
        // The submenu overlaps its parent by the border, and y is raised by it so that its first
        // item is level with the parent item. For a parent from 600 to 756, x is 753; a submenu
        // 156 wide would end at 909, so on a screen 800 wide it goes left instead, to 600 - 156 +
        // 3 = 447.
        x = parentItem->right - kBorder;
        y = parentItem->top - kBorder;
        if (x + lv.width > sw)
            x = parentItem->left - lv.width + kBorder;
    }
    else
    {
        if (align & TPM_RIGHTALIGN)
            x -= lv.width;
        else if (align & TPM_CENTERALIGN)
            x -= lv.width / 2;
        if (align & TPM_BOTTOMALIGN)
            y -= lv.height;
        else if (align & TPM_VCENTERALIGN)
            y -= lv.height / 2;
    }
    // The outer max wins, so a popup larger than the screen starts at 0 and loses its far end, not
    // its first items.
    x = std::max(0, std::min(x, sw - lv.width));
    y = std::max(0, std::min(y, sh - lv.height));
    RegisterMenuClass();
    lv.wnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, POPUPMENU_CLASS, "", WS_POPUP, x, y, lv.width,
                             lv.height, tr.owner, nullptr, nullptr, nullptr);
    if (!lv.wnd)
        return false;
    // The level must be listed before the window is shown, or the WM_PAINT sent by UpdateWindow
    // would find no level and draw nothing.
    tr.levels.push_back(std::move(lv));
    // Shown without activation, so the owner keeps its active look and the keyboard focus.
    ShowWindow(tr.levels.back().wnd, SW_SHOWNOACTIVATE);
    UpdateWindow(tr.levels.back().wnd);
    return true;
}

// Closes the deepest popup first until `depth` levels are left: 0 closes them all, 1 keeps the
// first.
void CloseFrom(Tracker& tr, size_t depth)
{
    while (tr.levels.size() > depth)
    {
        HWND w = tr.levels.back().wnd;
        const HMENU m = tr.levels.back().handle;
        // Removed before the window is destroyed, so messages sent during the destruction no
        // longer reach the level. The handle and window were copied above for this reason.
        tr.levels.pop_back();
        if (IsWindow(w))
            DestroyWindow(w);
        Notify(tr, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(m), 0);
    }
}

// Moves the selection of one level, redraws it and tells the owner. Deeper levels are left open;
// closing them is up to the caller.
void Select(Tracker& tr, size_t depth, int index, bool byMouse)
{
    Level& lv = tr.levels[depth];
    // Mouse moves within one item end here, so the owner is not sent the same WM_MENUSELECT again
    // and again.
    if (lv.sel == index)
        return;
    lv.sel = index;
    InvalidateRect(lv.wnd, nullptr, FALSE);
    if (index >= 0)
    {
        const Item& it = lv.menu.items[index];
        UINT bits = ((it.type | it.state) & 0xFFFF & ~MFT_RADIOCHECK) | MF_HILITE | (byMouse ? 0x8000u : 0u);
        UINT id = it.id;
        if (it.subMenu)
        {
            bits |= MF_POPUP;
            // WM_MENUSELECT names a submenu by its position and a command by its id: the item at
            // index 2 with id 105 is reported as 2 if it opens a submenu, otherwise as 105.
            id = static_cast<UINT>(index);
        }
        Notify(tr, WM_MENUSELECT, (id & 0xFFFF) | (bits << 16), reinterpret_cast<LPARAM>(lv.handle));
    }
    // Paints at once instead of waiting until the loop gets to a WM_PAINT.
    UpdateWindow(lv.wnd);
}

// Selects in the deepest level, so at least one must be open. A greyed first item is taken,
// separators are passed over, and with nothing but separators there is no selection.
void SelectFirst(Tracker& tr)
{
    const Level& sub = tr.levels.back();
    for (size_t i = 0; i < sub.menu.items.size(); ++i)
        if (Selectable(sub.menu.items[i]))
        {
            Select(tr, tr.levels.size() - 1, static_cast<int>(i), false);
            break;
        }
}

// The bar item highlighted (-1 for none): the bar's items carry the highlight as HiliteMenuItem
// sets it, and the owner hears of the new selection.
void BarSelect(Tracker& tr, int index)
{
    // Also lets TrackBar clear the highlight at the end without a second redraw when there is
    // none.
    if (tr.barSel == index)
        return;
    tr.barSel = index;
    Item picked;
    // The highlight is written into the menu itself, not a copy, as the bar is painted from there.
    // Only the state change and the copy of the item happen under the lock; redrawing and
    // notifying follow outside it, since they run code that may use menus.
    win32::menus::With(tr.bar,
                       [&](Menu& m)
                       {
                           for (size_t i = 0; i < m.items.size(); ++i)
                           {
                               if (static_cast<int>(i) == index)
                               {
                                   m.items[i].state |= MFS_HILITE;
                                   picked = m.items[i];
                               }
                               else
                                   m.items[i].state &= ~MFS_HILITE;
                           }
                       });
    win32::menubar::RedrawBar(tr.owner);
    if (index < 0)
        return;
    UINT bits = ((picked.type | picked.state) & 0xFFFF & ~MFT_RADIOCHECK) | MF_HILITE;
    UINT id = picked.id;
    if (picked.subMenu)
    {
        bits |= MF_POPUP;
        id = static_cast<UINT>(index);
    }
    Notify(tr, WM_MENUSELECT, (id & 0xFFFF) | (bits << 16), reinterpret_cast<LPARAM>(tr.bar));
}

// Reads the bar afresh, as the owner may change it while the loop runs. False when the menu is
// gone or the index is -1 or beyond its present end.
bool BarItem(const Tracker& tr, int index, Item& out)
{
    Menu m;
    if (index < 0 || !win32::menus::Snapshot(tr.bar, m) || index >= static_cast<int>(m.items.size()))
        return false;
    out = m.items[index];
    return true;
}

// Opens the popup of the highlighted bar item below it; an item without one or a greyed one opens
// nothing.
void OpenBarPopup(Tracker& tr, bool selectFirst)
{
    // The old popup closes even if the new item has none, so no popup is left hanging under the
    // wrong item.
    CloseFrom(tr, 0);
    Item it;
    if (!BarItem(tr, tr.barSel, it) || !it.subMenu || !Enabled(it))
        return;
    // The owner may fill, alter or destroy the submenu here. The handle is tested and the bar laid
    // out only afterwards, so that the popup shows the result.
    Notify(tr, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(it.subMenu), static_cast<LPARAM>(tr.barSel));
    RECT band, win;
    std::vector<RECT> items;
    if (!IsMenu(it.subMenu) || !win32::menubar::BarLayout(tr.owner, band, items) ||
        tr.barSel >= static_cast<int>(items.size()) || !GetWindowRect(tr.owner, &win))
        return;
    const RECT r = items[tr.barSel];
    // The item's rectangle is relative to the window: with the window at (200, 100) and an item
    // whose left is 40 and bottom is 42, the popup opens at (240, 142).
    if (!OpenLevel(tr, it.subMenu, win.left + r.left, win.top + r.bottom, 0, nullptr))
        return;
    if (selectFirst)
        SelectFirst(tr);
}

// Moves the bar's highlight to the next item that can take it, opening its popup when popups
// are showing.
void BarStep(Tracker& tr, int direction)
{
    Menu m;
    if (!win32::menus::Snapshot(tr.bar, m) || m.items.empty())
        return;
    const int n = static_cast<int>(m.items.size());
    int i = tr.barSel;
    for (int tries = 0; tries < n; ++tries)
    {
        // Adding n keeps the left side from going negative. With four items, left from 0 gives (0
        // - 1 + 4) % 4 = 3 and right from 3 gives 8 % 4 = 0; with no selection, right starts at 0
        // and left at 3.
        i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
        if (Selectable(m.items[i]))
            break;
    }
    BarSelect(tr, i);
    if (tr.barOpen)
        OpenBarPopup(tr, true);
}

// A bar item without a popup is a command of its own.
void ActivateBar(Tracker& tr)
{
    Item it;
    if (!BarItem(tr, tr.barSel, it) || it.subMenu || !Selectable(it) || !Enabled(it))
        return;
    tr.chose = true;
    tr.chosen = it.id;
    tr.done = true;
}

// Keys while the bar is highlighted and no popup shows.
void OnBarKey(Tracker& tr, WPARAM vk)
{
    switch (vk)
    {
    case VK_LEFT:
        BarStep(tr, -1);
        break;
    case VK_RIGHT:
        BarStep(tr, 1);
        break;
    case VK_DOWN:
    case VK_UP:
    case VK_RETURN:
    {
        Item it;
        if (BarItem(tr, tr.barSel, it) && it.subMenu)
        {
            // Set even if the popup then fails to open, for instance on a greyed item, so the next
            // arrow key to a usable item opens its popup.
            tr.barOpen = true;
            OpenBarPopup(tr, true);
        }
        else if (vk == VK_RETURN)
            ActivateBar(tr);
        break;
    }
    case VK_ESCAPE:
    case VK_MENU:
    case VK_F10:
        tr.done = true;
        break;
    default:
        // Virtual-key codes of letters and digits equal their upper-case characters, so the key
        // can be compared with a mnemonic directly.
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        {
            const int index = win32::menubar::BarMnemonic(tr.bar, static_cast<char>(vk));
            if (index < 0)
                break;
            // The item must be highlighted first, as the two calls below act on barSel. A popup
            // item opens; a command is chosen by ActivateBar.
            BarSelect(tr, index);
            tr.barOpen = true;
            OpenBarPopup(tr, true);
            ActivateBar(tr);
        }
        break;
    }
}

// Opens the submenu of the level's selected item in place of whatever is open deeper. A missing
// selection, a plain command or a greyed item leaves all as it is.
void OpenSub(Tracker& tr, size_t depth, bool selectFirst)
{
    Level& lv = tr.levels[depth];
    if (lv.sel < 0)
        return;
    // A copy, because the messages sent below can lead to a repaint that replaces the level's
    // menu.
    const Item it = lv.menu.items[lv.sel];
    if (!it.subMenu || !Enabled(it))
        return;
    // Already open: each mouse move over the item comes through here, and reopening would flicker
    // and lose the selection inside.
    if (tr.levels.size() > depth + 1 && tr.levels[depth + 1].handle == it.subMenu)
        return;
    CloseFrom(tr, depth + 1);
    Notify(tr, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(it.subMenu), static_cast<LPARAM>(lv.sel));
    // The owner may have destroyed the submenu while handling WM_INITMENUPOPUP.
    if (!IsMenu(it.subMenu))
        return;
    RECT item = tr.levels[depth].rects[tr.levels[depth].sel];
    RECT win;
    GetWindowRect(tr.levels[depth].wnd, &win);
    // From client to screen coordinates; the popup has no frame, so its client area starts at the
    // window's corner.
    OffsetRect(&item, win.left, win.top);
    // Widened to the whole window, so the submenu opens beside the popup even from an inner
    // column; only top and bottom remain the item's.
    item.left = win.left;
    item.right = win.right;
    if (!OpenLevel(tr, it.subMenu, 0, 0, 0, &item))
        return;
    if (selectFirst)
        SelectFirst(tr);
}

// Chooses the selected item of the level: a submenu opens, a disabled item does nothing.
void Activate(Tracker& tr, size_t depth, bool byKey)
{
    Level& lv = tr.levels[depth];
    if (lv.sel < 0)
        return;
    const Item& it = lv.menu.items[lv.sel];
    if (!Selectable(it) || !Enabled(it))
        return;
    if (it.subMenu)
    {
        OpenSub(tr, depth, byKey);
        return;
    }
    // Only noted here. The command is delivered after the loop, when the popups are closed.
    tr.chose = true;
    tr.chosen = it.id;
    tr.done = true;
}

// Moves within the deepest level and wraps at both ends. Separators are skipped and greyed items
// are not; if no item is selectable, the selection stays.
void Step(Tracker& tr, int direction)
{
    const size_t depth = tr.levels.size() - 1;
    Level& lv = tr.levels[depth];
    const int n = static_cast<int>(lv.menu.items.size());
    if (n == 0)
        return;
    int i = lv.sel;
    for (int tries = 0; tries < n; ++tries)
    {
        i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
        if (Selectable(lv.menu.items[i]))
        {
            Select(tr, depth, i, false);
            return;
        }
    }
}

// Looks only in the deepest level. `key` is an upper-case letter or digit, which is what Mnemonic
// returns. No match asks the owner, one match chooses the item, several only move between them.
void OnMnemonic(Tracker& tr, char key)
{
    const size_t depth = tr.levels.size() - 1;
    Level& lv = tr.levels[depth];
    std::vector<int> hits;
    for (size_t i = 0; i < lv.menu.items.size(); ++i)
        if (Selectable(lv.menu.items[i]) && Mnemonic(lv.menu.items[i].text) == key)
            hits.push_back(static_cast<int>(i));
    if (hits.empty())
    {
        LRESULT r = 0;
        if (tr.notify && IsWindow(tr.owner))
            r = SendMessageA(tr.owner, WM_MENUCHAR, static_cast<WPARAM>(key) | (MF_POPUP << 16),
                             reinterpret_cast<LPARAM>(lv.handle));
        // The answer holds an item position in the low word and the action in the high word. If
        // the owner was not asked, r stays 0 and nothing happens.
        const int index = static_cast<int>(r & 0xFFFF);
        const int action = static_cast<int>((r >> 16) & 0xFFFF);
        if (action == MNC_CLOSE)
            tr.done = true;
        else if ((action == MNC_EXECUTE || action == MNC_SELECT) &&
                 index < static_cast<int>(lv.menu.items.size()) && Selectable(lv.menu.items[index]))
        {
            Select(tr, depth, index, false);
            if (action == MNC_EXECUTE)
                Activate(tr, depth, true);
        }
        return;
    }
    if (hits.size() == 1)
    {
        Select(tr, depth, hits[0], false);
        // A greyed item is still highlighted by its letter, but Activate refuses it.
        Activate(tr, depth, true);
        return;
    }
    // Several items share the letter: each press moves to the next of them.
    auto next = std::upper_bound(hits.begin(), hits.end(), lv.sel);
    Select(tr, depth, next == hits.end() ? hits.front() : *next, false);
}

// Moves to the item beside the selected one in the next column to the right (direction 1) or
// left (-1); false when there is no such column.
bool SideStep(Tracker& tr, int direction)
{
    const size_t depth = tr.levels.size() - 1;
    Level& lv = tr.levels[depth];
    if (lv.sel < 0)
        return false;
    const RECT cur = lv.rects[lv.sel];
    const int mid = (cur.top + cur.bottom) / 2;
    // The nearest column on that side is the one whose left edge is closest.
    int column = direction > 0 ? INT_MAX : INT_MIN;
    // With columns at 3, 97 and 191, going right from 3 finds both 97 and 191 and keeps 97.
    for (const RECT& r : lv.rects)
        if (direction > 0 ? (r.left > cur.left && r.left < column) : (r.left < cur.left && r.left > column))
            column = r.left;
    // The start value is still there, so no column lies on that side.
    if (column == INT_MAX || column == INT_MIN)
        return false;
    int pick = -1;
    for (size_t i = 0; i < lv.rects.size(); ++i)
    {
        if (lv.rects[i].left != column || !Selectable(lv.menu.items[i]))
            continue;
        pick = static_cast<int>(i); // the last one when none is level with the selection
        // Row heights may differ between columns, so the middle of the current item decides: from
        // an item at 20 to 37 it is 28, and the item whose rectangle contains 28 is taken.
        if (lv.rects[i].top <= mid && mid < lv.rects[i].bottom)
            break;
    }
    if (pick < 0)
        return false;
    Select(tr, depth, pick, false);
    return true;
}

// Keys go to the deepest popup, or to the bar while no popup is open.
void OnKey(Tracker& tr, WPARAM vk)
{
    if (tr.levels.empty())
    {
        if (tr.bar)
            OnBarKey(tr, vk);
        return;
    }
    const size_t depth = tr.levels.size() - 1;
    switch (vk)
    {
    case VK_DOWN:
        Step(tr, 1);
        break;
    case VK_UP:
        Step(tr, -1);
        break;
    case VK_RIGHT:
    {
        const Level& lv = tr.levels[depth];
        // In order of preference: open the submenu, go to the column on the right, go to the next
        // bar item. A greyed submenu item stops at the first step, though nothing opens.
        if (lv.sel >= 0 && lv.menu.items[lv.sel].subMenu)
            OpenSub(tr, depth, true);
        else if (!SideStep(tr, 1) && tr.bar)
            BarStep(tr, 1);
        break;
    }
    case VK_LEFT:
        // The mirror of VK_RIGHT: the column on the left comes first, then the submenu closes, and
        // from the first popup the bar moves back.
        if (SideStep(tr, -1))
            break;
        if (depth > 0)
            CloseFrom(tr, depth);
        else if (tr.bar)
            BarStep(tr, -1);
        break;
    case VK_ESCAPE:
        // Escape goes back one level at a time; only a first popup without a bar ends the loop.
        if (depth > 0)
            CloseFrom(tr, depth);
        else if (tr.bar)
        {
            // The popup closes; the bar keeps its highlight for the keys.
            CloseFrom(tr, 0);
            tr.barOpen = false;
        }
        else
            tr.done = true;
        break;
    case VK_MENU:
    case VK_F10:
        tr.done = true;
        break;
    case VK_RETURN:
        Activate(tr, depth, true);
        break;
    default:
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
            OnMnemonic(tr, static_cast<char>(vk));
        break;
    }
}

// The level and item under a screen point, deepest level first; false outside every level.
bool HitTest(const Tracker& tr, POINT pt, size_t& depth, int& index)
{
    // Submenus overlap their parents and may cover them, so the topmost one is tried first.
    for (size_t d = tr.levels.size(); d-- > 0;)
    {
        RECT win;
        GetWindowRect(tr.levels[d].wnd, &win);
        if (!PtInRect(&win, pt))
            continue;
        depth = d;
        // A point on the border or below a short column is inside the popup but on no item: the
        // result is true with -1.
        index = -1;
        const POINT local{pt.x - win.left, pt.y - win.top};
        for (size_t i = 0; i < tr.levels[d].rects.size(); ++i)
            if (PtInRect(&tr.levels[d].rects[i], local))
                index = static_cast<int>(i);
        return true;
    }
    return false;
}

// The mouse on a bar item: a press opens its popup (or closes the one it shows), moving along the
// bar switches popups while they show, a release on an item without a popup chooses it.
void OnBarMouse(Tracker& tr, int index, bool down, bool up)
{
    if (down)
    {
        // The popup must really be showing; if the keyboard has only highlighted the item, a press
        // opens it.
        if (index == tr.barSel && !tr.levels.empty())
        {
            tr.done = true;
            return;
        }
        BarSelect(tr, index);
        tr.barOpen = true;
        // For a command on the bar this opens nothing; the release chooses it below.
        OpenBarPopup(tr, false);
        return;
    }
    if (index != tr.barSel)
    {
        BarSelect(tr, index);
        if (tr.barOpen)
            OpenBarPopup(tr, false);
    }
    if (up)
        ActivateBar(tr);
}

// Takes screen coordinates and client-area message codes. Popups are tested before the bar, as one
// may lie over it.
void OnMouse(Tracker& tr, UINT msg, POINT pt)
{
    size_t depth = 0;
    int index = -1;
    const bool inside = HitTest(tr, pt, depth, index);
    const bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
    // The right button chooses only if the caller of TrackPopupMenu asked for it; for a bar, flags
    // is 0.
    const bool up = msg == WM_LBUTTONUP || (msg == WM_RBUTTONUP && (tr.flags & TPM_RIGHTBUTTON));
    if (!inside && tr.bar)
    {
        const int item = win32::menubar::BarItemAt(tr.owner, pt);
        if (item >= 0)
        {
            OnBarMouse(tr, item, down, up);
            return;
        }
    }
    // Moves and releases outside are ignored, so the release of the click that brought the menu up
    // does not dismiss it again.
    if (!inside)
    {
        if (down)
            tr.done = true; // a click outside dismisses the menu
        return;
    }
    // On a border or separator the selection and any open submenu stay as they are.
    if (index < 0 || !Selectable(tr.levels[depth].menu.items[index]))
        return;
    Select(tr, depth, index, true);
    const Item& it = tr.levels[depth].menu.items[index];
    // Going to a plain item closes the submenu that belonged to a neighbour.
    if (!it.subMenu && tr.levels.size() > depth + 1)
        CloseFrom(tr, depth + 1);
    if (it.subMenu)
        OpenSub(tr, depth, false); // submenus open on hover
    else if (up)
        Activate(tr, depth, false);
}

bool IsHeadless()
{
    return dynamic_cast<display::Headless*>(&display::GetDriver()) != nullptr;
}

// Pulls messages until a handler sets done. Without a bar, levels[0] must be open already, as it
// takes the capture. Closing the popups is left to the caller.
void Run(Tracker& tr)
{
    // Along a bar the window keeps the mouse: popups come and go under it.
    const HWND captor = tr.bar ? tr.owner : tr.levels[0].wnd;
    SetCapture(captor);
    while (!tr.done)
    {
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            // The queue is empty. The owner may use this idle message to end the menu or to post
            // something, so both are checked before waiting.
            Notify(tr, WM_ENTERIDLE, MSGF_MENU,
                   reinterpret_cast<LPARAM>(tr.levels.empty() ? tr.owner : tr.levels[0].wnd));
            if (tr.done)
                break;
            // Go round again for a message that arrived meanwhile; WaitMessage might otherwise
            // sleep although it is already in the queue.
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
                continue;
            // Nothing can arrive on the headless display but what was queued: the menu is dismissed
            // instead of waiting for ever.
            if (IsHeadless())
                break;
            WaitMessage();
            continue;
        }
        switch (msg.message)
        {
        case WM_QUIT:
            // The quit message has been removed from the queue here, so without posting it again
            // the application's own loop would never end.
            PostQuitMessage(static_cast<int>(msg.wParam)); // for the loop outside
            tr.done = true;
            break;
        case WM_KEYDOWN:
        // Alt and F10 arrive as system keys, and so do letters pressed with Alt.
        case WM_SYSKEYDOWN:
            OnKey(tr, msg.wParam);
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
            // Dropped, so the focused window does not receive characters or key releases while the
            // menu is up.
            break;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
            // msg.pt is in screen coordinates, unlike lParam, which is relative to the window
            // holding the capture.
            OnMouse(tr, msg.message, msg.pt);
            break;
        // Over a window's frame, as over its bar, the mouse comes as non-client messages.
        case WM_NCMOUSEMOVE:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONUP:
        case WM_NCRBUTTONDOWN:
        case WM_NCRBUTTONUP:
        case WM_NCMBUTTONDOWN:
        case WM_NCMBUTTONUP:
        case WM_NCLBUTTONDBLCLK:
        case WM_NCRBUTTONDBLCLK:
            // The two groups of codes run in the same order: WM_NCLBUTTONDOWN, 0xA1, less (0xA0 -
            // 0x200) becomes 0x201, WM_LBUTTONDOWN.
            OnMouse(tr, msg.message - (WM_NCMOUSEMOVE - WM_MOUSEMOVE), msg.pt);
            break;
        default:
            // Painting, timers and the like go on for all windows of the thread.
            DispatchMessageA(&msg);
            break;
        }
        // A handler may have destroyed the owner or the first popup. With a bar, having no popup
        // open is a normal state and does not end the loop.
        if (!IsWindow(tr.owner) || (!tr.bar && (tr.levels.empty() || !IsWindow(tr.levels[0].wnd))))
            tr.done = true;
    }
    // Another window may have taken the capture meanwhile, and it then keeps it.
    if (GetCapture() && GetCapture() == captor)
        ReleaseCapture();
}

// True when the id names an enabled item of the menu or of its submenus.
bool EnabledCommand(HMENU menu, UINT id)
{
    const UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR));
}

} // namespace

BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm)
{
    (void)lptpm;
    if (!IsMenu(hMenu))
    {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(hwnd))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // TPM_RECURSE allows a menu inside a running one; `outer` then brings the earlier tracker back
    // at the end.
    if (t_tracker && !(uFlags & TPM_RECURSE))
    {
        SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
        return FALSE;
    }
    Tracker tr;
    tr.owner = hwnd;
    tr.flags = uFlags;
    tr.notify = !(uFlags & TPM_NONOTIFY);
    bool system = false;
    // Read before the owner is notified, as its handlers may destroy the menu. It decides between
    // WM_SYSCOMMAND and WM_COMMAND at the end.
    win32::menus::With(hMenu, [&](Menu& m) { system = m.system; });
    // The menu counts as showing from here: a popup asked for by the owner's notifications is refused.
    Tracker* outer = t_tracker;
    // tr lives on this stack frame, so the pointer must be put back before returning.
    t_tracker = &tr;

    Notify(tr, WM_ENTERMENULOOP, TRUE, 0);
    Notify(tr, WM_INITMENU, reinterpret_cast<WPARAM>(hMenu), 0);
    Notify(tr, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), system ? (1 << 16) : 0);

    // The owner's handlers above may have destroyed the menu or called EndMenu.
    if (IsMenu(hMenu) && !tr.done)
    {
        const bool shown = OpenLevel(tr, hMenu, x, y, uFlags, nullptr);
        // The hook sees the popup when it could be shown, the owner otherwise; an answer ends the
        // loop as a choice would (an id that is not an enabled item dismisses the menu).
        HWND asked = shown ? tr.levels[0].wnd : hwnd;
        if (std::optional<INT_PTR> answer = win32::AskScriptedAnswer(asked, win32::ModalKind::Menu))
        {
            const UINT id = static_cast<UINT>(*answer);
            if (id && IsMenu(hMenu) && EnabledCommand(hMenu, id))
            {
                tr.chose = true;
                tr.chosen = id;
            }
        }
        else if (shown && !tr.done)
            Run(tr);
        // Runs also after a scripted answer, and while t_tracker still points to tr.
        CloseFrom(tr, 0);
    }
    t_tracker = outer;

    Notify(tr, WM_MENUSELECT, 0xFFFF0000u, 0); // the menu has closed
    Notify(tr, WM_EXITMENULOOP, TRUE, 0);
    // The caller gets the id itself, 0 for a dismissed menu, and no command is posted.
    if (uFlags & TPM_RETURNCMD)
        return tr.chose ? static_cast<BOOL>(tr.chosen) : 0;
    // Posted, not sent, so the owner handles the command after this function has returned. A
    // dismissed menu still returns TRUE.
    if (tr.chose && tr.notify && IsWindow(hwnd))
        PostMessageA(hwnd, system ? WM_SYSCOMMAND : WM_COMMAND, system ? tr.chosen : (tr.chosen & 0xFFFF), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect)
{
    (void)nReserved;
    (void)prcRect;
    return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}

// Ends the current loop by a flag only. Handlers further up the stack may still hold references to
// its levels, which closing the popups here would break.
BOOL EndMenu()
{
    if (!t_tracker)
        return FALSE;
    t_tracker->done = true;
    return TRUE;
}

namespace win32::menus
{

void TrackBar(HWND hwnd, int item, bool open, bool byKey)
{
    const HMENU bar = win32::menubar::BarOf(hwnd);
    // No nesting here: while a menu loop runs on this thread, the call does nothing.
    if (!bar || t_tracker || item < 0 || item >= GetMenuItemCount(bar))
        return;
    Tracker tr;
    tr.owner = hwnd;
    tr.bar = bar;
    t_tracker = &tr;
    Notify(tr, WM_ENTERMENULOOP, FALSE, 0);
    Notify(tr, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    BarSelect(tr, item);
    if (open)
    {
        // Set before the popup opens, and kept for a command without one, so that moving along the
        // bar then opens popups.
        tr.barOpen = true;
        OpenBarPopup(tr, byKey);
        if (byKey)
            ActivateBar(tr); // a mnemonic of a command on the bar chooses it at once
    }
    // The mnemonic may have chosen a command already, or a handler may have ended the loop.
    if (!tr.done)
        Run(tr);
    CloseFrom(tr, 0);
    // The highlight is stored in the menu and would outlast the loop if it were not cleared here.
    BarSelect(tr, -1);
    t_tracker = nullptr;
    Notify(tr, WM_MENUSELECT, 0xFFFF0000u, 0);
    Notify(tr, WM_EXITMENULOOP, FALSE, 0);
    if (tr.chose && IsWindow(hwnd))
        PostMessageA(hwnd, WM_COMMAND, tr.chosen & 0xFFFF, 0);
}

} // namespace win32::menus

namespace win32
{

// The popup window in which this thread currently shows the menu, null if it is not open. A menu
// shown as the bar is not among the levels and gives null too.
HWND ActiveMenuWindow(HMENU menu)
{
    if (!t_tracker)
        return nullptr;
    for (const Level& lv : t_tracker->levels)
        if (lv.handle == menu)
            return lv.wnd;
    return nullptr;
}

} // namespace win32
