/*
 * Gives windows their default behaviour: it measures and paints the frame, maps points to hit
 * codes, and turns mouse presses and keys into moving, sizing, menus and closing. Presses on the
 * frame and menu keys come back to the window as WM_SYSCOMMAND, so its own procedure can step in
 * before the default acts. Window records are read under the window lock, mostly as a copied
 * Geometry, while messages and painting happen after the lock is let go. Layout, hit testing and
 * painting must agree on the frame widths, so a change to one of them has to be carried into the
 * others.
 */
#include "defwnd.h"
#include "captureloop.h"
#include "menu.h"
#include "menubar.h"
#include "menuimpl.h"

#include "dc.h"
#include "error.h"
#include "input.h"
#include "nccaption.h"
#include "ncscroll.h"
#include "paint.h"
#include "sysmetrics.h"
#include "window.h"
#include "wndtree.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace win32::wnd;

namespace win32::wnd
{

// Adds up what each side loses: one outer frame, then the client edge, then the static edge, and
// on top the caption. With a frame of 4, a client edge of 2 and a caption of 19, three sides get 6
// and the top 25. The menu bar and the scroll bars are not in it; WM_NCCALCSIZE takes them off
// itself.
RECT FrameInsets(DWORD style, DWORD exStyle)
{
    int edge = 0;
    // The widest style wins and the widths do not add up. The order matters because WS_CAPTION
    // contains the bits of both WS_BORDER and WS_DLGFRAME: a captioned window without a sizing
    // frame must get the dialog frame, not the thin border.
    if (style & WS_THICKFRAME)
        edge = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        edge = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        edge = GetSystemMetrics(SM_CXBORDER);
    if (exStyle & WS_EX_CLIENTEDGE)
        edge += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE)
        edge += GetSystemMetrics(SM_CXBORDER);
    RECT r{edge, edge, edge, edge};
    // WS_CAPTION is two bits, so both have to be compared; a plain bit test would give a caption
    // to any window with just a border.
    if ((style & WS_CAPTION) == WS_CAPTION)
        r.top +=
            (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    return r;
}

} // namespace win32::wnd

namespace
{

// A copy of what the frame code needs from a window, taken in one go under the lock so that it can
// be used after the lock is released. It does not follow later changes: code that sends messages
// in between works on the values from before. The parent is kept as a handle, not as a pointer
// into the window tree.
struct Geometry
{
    RECT window{}; // screen
    RECT client{}; // screen
    DWORD style = 0;
    DWORD exStyle = 0;
    bool child = false;
    bool active = false;
    HWND parent = nullptr;
    HCURSOR classCursor = nullptr;
    HBRUSH classBrush = nullptr;
};

// Fills g from the window record and converts its rectangles to screen coordinates. It returns
// false, leaving g as it was, for an unknown handle and for the desktop, so the default handling
// that starts here does nothing to the desktop.
bool ReadGeometry(HWND hwnd, Geometry& g)
{
    Guard guard(Lock());
    Window* w = Get(hwnd, false);
    if (!w || w->isDesktop)
        return false;
    const POINT o = WindowOrigin(w);
    g.window = RECT{o.x, o.y, o.x + w->Width(), o.y + w->Height()};
    // The record keeps the client rectangle relative to the window's top left corner, so the
    // window's origin is added to each side.
    g.client = RECT{o.x + w->client.left, o.y + w->client.top, o.x + w->client.right, o.y + w->client.bottom};
    g.style = w->style;
    g.exStyle = w->exStyle;
    g.child = w->IsChild();
    g.active = w->ncActive;
    g.parent = w->parent ? w->parent->hwnd : nullptr;
    if (w->cls)
    {
        g.classCursor = w->cls->cursor;
        g.classBrush = w->cls->background;
    }
    return true;
}

// The width of the thin frame part that sizes or borders (without caption and client edges).
int OuterFrame(DWORD style, DWORD exStyle)
{
    // The same choice in the same order as in FrameInsets. If the two differed, the sizing border
    // and the caption would be hit and painted somewhere other than where the client area leaves
    // room for them.
    if (style & WS_THICKFRAME)
        return GetSystemMetrics(SM_CXFRAME);
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        return GetSystemMetrics(SM_CXDLGFRAME);
    if (style & WS_BORDER)
        return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

// The caption height FrameInsets adds at the top, or 0 without the full caption style; callers
// take 0 to mean that there is no caption to paint or hit.
int CaptionHeight(DWORD style, DWORD exStyle)
{
    if ((style & WS_CAPTION) != WS_CAPTION)
        return 0;
    return (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
}

// Right and bottom are exclusive, so a pixel on the line between two adjoining rectangles belongs
// to only one of them.
bool In(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Works from the outside in and returns at the first match: window and region, client area, outer
// frame, caption, menu bar, scroll bars. What is left over, such as the client edge, counts as
// border. The point and the rectangles in g are in screen coordinates; the caption and menu
// layouts are in window coordinates and have to be shifted.
LRESULT HitTest(HWND hwnd, POINT pt)
{
    Geometry g;
    if (!ReadGeometry(hwnd, g))
        return HTNOWHERE;
    if (!In(g.window, pt))
        return HTNOWHERE;
    {
        // The region is held in window coordinates, hence the subtraction. A point cut away by it
        // is outside the window even when it lies inside the rectangle.
        Guard guard(Lock());
        Window* w = Get(hwnd, false);
        if (w && w->hasRegion && !w->region.Contains(pt.x - g.window.left, pt.y - g.window.top))
            return HTNOWHERE;
    }
    if (In(g.client, pt))
        return HTCLIENT;
    // A minimised window has no client area and acts as one caption, which is what lets a double
    // click anywhere on it restore it in WM_NCLBUTTONDBLCLK.
    if (g.style & WS_MINIMIZE)
        return HTCAPTION;
    const RECT insets = FrameInsets(g.style, g.exStyle);
    const int outer = OuterFrame(g.style, g.exStyle);
    // A maximised window keeps its thick frame style but cannot be sized, so its frame answers as
    // a plain border.
    const bool sizable = (g.style & WS_THICKFRAME) && !(g.style & WS_MAXIMIZE);
    const RECT inner{g.window.left + outer, g.window.top + outer, g.window.right - outer,
                     g.window.bottom - outer};
    if (!In(inner, pt))
    {
        if (!sizable)
            return HTBORDER;
        // The corners reach along the edges beyond the frame's own width, to make them easier to
        // grab. With a button size of 18 and a frame of 4, a point on the left edge less than 22
        // pixels below the window's top gives HTTOPLEFT, and one further down HTLEFT.
        const int corner = GetSystemMetrics(SM_CYSIZE) + outer;
        const bool left = pt.x < inner.left, right = pt.x >= inner.right;
        const bool top = pt.y < inner.top, bottom = pt.y >= inner.bottom;
        if (left || right)
        {
            if (pt.y < g.window.top + corner)
                return left ? HTTOPLEFT : HTTOPRIGHT;
            if (pt.y >= g.window.bottom - corner)
                return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
            return left ? HTLEFT : HTRIGHT;
        }
        if (top || bottom)
        {
            if (pt.x < g.window.left + corner)
                return top ? HTTOPLEFT : HTBOTTOMLEFT;
            if (pt.x >= g.window.right - corner)
                return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
            return top ? HTTOP : HTBOTTOM;
        }
    }
    const int caption = CaptionHeight(g.style, g.exStyle);
    if (caption)
    {
        const RECT band{inner.left, inner.top, inner.right, inner.top + caption};
        if (In(band, pt))
        {
            // The buttons are laid out in window coordinates.
            const RECT local{band.left - g.window.left, band.top - g.window.top, band.right - g.window.left,
                             band.bottom - g.window.top};
            return CaptionHit(CaptionButtonsOf(local, g.style, g.exStyle),
                              POINT{pt.x - g.window.left, pt.y - g.window.top});
        }
    }
    RECT bar;
    std::vector<RECT> barItems;
    if (!g.child && win32::menubar::BarLayout(hwnd, bar, barItems) &&
        In(RECT{g.window.left + bar.left, g.window.top + bar.top, g.window.left + bar.right,
                g.window.top + bar.bottom},
           pt))
        return HTMENU;
    // WM_NCCALCSIZE takes the bars off the right and bottom of the client area, so they are looked
    // for directly beside it. A bar ends where the client area ends; the square where both bars
    // meet is tested separately and is a grow box only on a sizable top-level window.
    const int vs = GetSystemMetrics(SM_CXVSCROLL), hs = GetSystemMetrics(SM_CYHSCROLL);
    const bool hasV = (g.style & WS_VSCROLL) != 0, hasH = (g.style & WS_HSCROLL) != 0;
    if (hasV && pt.x >= g.client.right && pt.x < g.client.right + vs && pt.y >= g.client.top &&
        pt.y < g.client.bottom)
        return HTVSCROLL;
    if (hasH && pt.y >= g.client.bottom && pt.y < g.client.bottom + hs && pt.x >= g.client.left &&
        pt.x < g.client.right)
        return HTHSCROLL;
    if (hasV && hasH && pt.x >= g.client.right && pt.x < g.client.right + vs && pt.y >= g.client.bottom &&
        pt.y < g.client.bottom + hs)
        return (g.style & WS_THICKFRAME) && !g.child ? HTGROWBOX : HTNOWHERE;
    (void)insets;
    return HTBORDER;
}

// FillRect takes a system colour in place of a brush as its index plus one; the one keeps index 0,
// COLOR_SCROLLBAR, from becoming a null handle. Empty or inverted rectangles, which small windows
// produce, are skipped.
void Fill(HDC hdc, const RECT& r, int color)
{
    if (r.right > r.left && r.bottom > r.top)
        FillRect(hdc, &r, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(color + 1)));
}

// A raised or sunken rectangle edge, two pixels wide (or one with single).
void Edge(HDC hdc, RECT r, bool raised, bool single)
{
    const int outerLight = raised ? COLOR_3DLIGHT : COLOR_3DSHADOW;
    const int outerDark = raised ? COLOR_3DDKSHADOW : COLOR_3DHIGHLIGHT;
    const int innerLight = raised ? COLOR_3DHIGHLIGHT : COLOR_3DDKSHADOW;
    const int innerDark = raised ? COLOR_3DSHADOW : COLOR_3DLIGHT;
    // Draws a one pixel outline. The light lines stop one pixel short and the dark ones run the
    // full length, so the top right and bottom left corners are dark. In a 10 by 10 rectangle the
    // top line covers x 0 to 8 and the right line the whole column at x 9.
    auto frame = [&](const RECT& f, int light, int dark)
    {
        Fill(hdc, RECT{f.left, f.top, f.right - 1, f.top + 1}, light);
        Fill(hdc, RECT{f.left, f.top, f.left + 1, f.bottom - 1}, light);
        Fill(hdc, RECT{f.left, f.bottom - 1, f.right, f.bottom}, dark);
        Fill(hdc, RECT{f.right - 1, f.top, f.right, f.bottom}, dark);
    };
    frame(r, outerLight, outerDark);
    if (single)
        return;
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    frame(r, innerLight, innerDark);
}

// Paints in window coordinates from the outside in, with r shrinking to what is still free after
// each part, so the order of the steps is also the layout. It reads the window's state afresh on
// each call; callers store a new title or active state first and then call it without holding the
// lock.
void PaintFrame(HWND hwnd, HRGN clip)
{
    Geometry g;
    if (!ReadGeometry(hwnd, g))
        return;
    // WM_NCPAINT passes 1 instead of a region when the whole frame is to be painted. That value
    // and null must not reach GetDCEx as a region, so both take the plain window DC.
    HDC hdc = clip && clip != reinterpret_cast<HRGN>(1) ? GetDCEx(hwnd, clip, DCX_WINDOW | DCX_INTERSECTRGN)
                                                        : GetWindowDC(hwnd);
    if (!hdc)
        return;
    const int w = g.window.right - g.window.left, h = g.window.bottom - g.window.top;
    RECT r{0, 0, w, h};
    const int outer = OuterFrame(g.style, g.exStyle);
    if ((g.style & WS_THICKFRAME) || (g.style & WS_DLGFRAME) || (g.exStyle & WS_EX_DLGMODALFRAME))
    {
        Fill(hdc, RECT{0, 0, w, outer}, COLOR_3DFACE);
        Fill(hdc, RECT{0, h - outer, w, h}, COLOR_3DFACE);
        Fill(hdc, RECT{0, 0, outer, h}, COLOR_3DFACE);
        Fill(hdc, RECT{w - outer, 0, w, h}, COLOR_3DFACE);
        Edge(hdc, r, true, false);
    }
    else if (g.style & WS_BORDER)
    {
        Fill(hdc, RECT{0, 0, w, 1}, COLOR_WINDOWFRAME);
        Fill(hdc, RECT{0, h - 1, w, h}, COLOR_WINDOWFRAME);
        Fill(hdc, RECT{0, 0, 1, h}, COLOR_WINDOWFRAME);
        Fill(hdc, RECT{w - 1, 0, w, h}, COLOR_WINDOWFRAME);
    }
    r = RECT{outer, outer, w - outer, h - outer};
    int caption = CaptionHeight(g.style, g.exStyle);
    // The caption is cut to the height inside the frame: with a caption of 19 and only 16 pixels
    // between the frame lines it is painted 16 high.
    if (g.style & WS_MINIMIZE) // a minimised window is all caption
        caption = std::min(caption, std::max(0, static_cast<int>(r.bottom - r.top)));
    if (caption)
    {
        CaptionLook look;
        {
            Guard guard(Lock());
            if (Window* w = Get(hwnd, false))
            {
                look.text = w->text;
                // The window's own small icon comes first, then the small one of its class; only
                // when neither exists are the big ones tried, in the same order.
                look.icon = w->iconSmall ? w->iconSmall : w->cls ? w->cls->iconSmall : nullptr;
                if (!look.icon)
                    look.icon = w->iconBig ? w->iconBig : w->cls ? w->cls->icon : nullptr;
            }
        }
        look.style = g.style;
        look.exStyle = g.exStyle;
        look.active = g.active;
        PaintCaption(hwnd, hdc, RECT{r.left, r.top, r.right, r.top + caption}, look);
        r.top += caption;
    }
    RECT bar;
    std::vector<RECT> barItems;
    if (!g.child && !(g.style & WS_MINIMIZE) && win32::menubar::BarLayout(hwnd, bar, barItems))
    {
        win32::menubar::PaintBar(hwnd, hdc);
        // The bar's layout is already in window coordinates, so its bottom becomes the new top
        // directly. The client edge painted next must start below the bar.
        r.top = bar.bottom;
    }
    if (g.exStyle & WS_EX_CLIENTEDGE)
    {
        Edge(hdc, r, false, false);
        r = RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    }
    if (g.exStyle & WS_EX_STATICEDGE)
    {
        Edge(hdc, r, false, true);
        r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    // Scroll bars: the track and the corner; their owners draw arrows and thumbs over it.
    const RECT client{g.client.left - g.window.left, g.client.top - g.window.top,
                      g.client.right - g.window.left, g.client.bottom - g.window.top};
    if (g.style & WS_VSCROLL)
        Fill(hdc, RECT{client.right, client.top, r.right, client.bottom}, COLOR_SCROLLBAR);
    if (g.style & WS_HSCROLL)
        Fill(hdc, RECT{client.left, client.bottom, client.right, r.bottom}, COLOR_SCROLLBAR);
    if ((g.style & WS_VSCROLL) && (g.style & WS_HSCROLL))
        Fill(hdc, RECT{client.right, client.bottom, r.right, r.bottom}, COLOR_3DFACE);
    DrawNonClientScrollBars(hwnd, hdc);
    ReleaseDC(hwnd, hdc);
}

// Uses the cursor if there is one, otherwise a system shape. System shapes are shared handles, so
// loading one on every mouse move leaves nothing to destroy.
void SetClassCursorOr(HCURSOR cursor, LPCSTR fallback)
{
    SetCursor(cursor ? cursor : LoadCursorA(nullptr, fallback));
}

// Moving and sizing with the mouse: the window follows the pointer until the button is released
// (Escape puts it back), with WM_ENTERSIZEMOVE, WM_MOVING / WM_SIZING and WM_EXITSIZEMOVE.
void MoveSizeLoop(HWND hwnd, WPARAM command, POINT start)
{
    // The low four bits of a system command say where it began. A move has to carry HTCAPTION
    // (0xF012) and a sizing one of the WMSZ_ edges, 1 to 8 (0xF001 to 0xF008).
    const bool moving = (command & 0xFFF0) == SC_MOVE;
    const int kind = static_cast<int>(command & 0x000F);
    if (moving ? kind != HTCAPTION : (kind < WMSZ_LEFT || kind > WMSZ_BOTTOMRIGHT))
        return; // the keyboard forms are not offered
    if (IsZoomed(hwnd) || IsIconic(hwnd))
        return;
    Geometry g;
    if (!ReadGeometry(hwnd, g))
        return;
    const RECT orig = g.window; // screen coordinates
    MINMAXINFO mmi{};
    // The limits are asked for once, before the loop, and hold for the whole drag.
    if (!moving)
        mmi = GetMinMaxInfo(hwnd);
    SendMessageA(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    SetCapture(hwnd);

    // Takes a screen rectangle, but SetWindowPos wants a child's position in its parent's client
    // coordinates. Only the corner is converted and the size is kept: a child at screen 150,120
    // whose parent's client area starts at 100,100 is placed at 50,20.
    auto place = [&](const RECT& screen, bool sizeToo)
    {
        RECT r = screen;
        if (g.child && g.parent)
        {
            POINT p{r.left, r.top};
            ScreenToClient(g.parent, &p);
            r = RECT{p.x, p.y, p.x + (screen.right - screen.left), p.y + (screen.bottom - screen.top)};
        }
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | (sizeToo ? 0 : SWP_NOSIZE));
    };
    // Each step is computed from the rectangle and the pointer position at the start, not from the
    // last step. Rounding, limits or changes made by a WM_MOVING or WM_SIZING handler therefore do
    // not pile up, and the window catches up when the pointer comes back.
    auto follow = [&](POINT p)
    {
        const int dx = p.x - start.x, dy = p.y - start.y;
        RECT r = orig;
        if (moving)
        {
            r = RECT{orig.left + dx, orig.top + dy, orig.right + dx, orig.bottom + dy};
            SendMessageA(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
            place(r, false);
            return;
        }
        // std::clamp needs its lower bound not to exceed the upper one, so a maximum below the
        // minimum is raised to it. Dragging the left edge of a window from 100 to 300 by 250 with
        // a minimum width of 120 asks for a width of -50; it becomes 120, and the left edge stops
        // at 180 while the right stays at 300.
        const int minW = mmi.ptMinTrackSize.x, maxW = std::max(minW, static_cast<int>(mmi.ptMaxTrackSize.x));
        const int minH = mmi.ptMinTrackSize.y, maxH = std::max(minH, static_cast<int>(mmi.ptMaxTrackSize.y));
        const bool left = kind == WMSZ_LEFT || kind == WMSZ_TOPLEFT || kind == WMSZ_BOTTOMLEFT;
        const bool right = kind == WMSZ_RIGHT || kind == WMSZ_TOPRIGHT || kind == WMSZ_BOTTOMRIGHT;
        const bool top = kind == WMSZ_TOP || kind == WMSZ_TOPLEFT || kind == WMSZ_TOPRIGHT;
        const bool bottom = kind == WMSZ_BOTTOM || kind == WMSZ_BOTTOMLEFT || kind == WMSZ_BOTTOMRIGHT;
        // The edge that follows stops where the size reaches its limits; the other one stays.
        if (left)
            r.left = orig.right - std::clamp(static_cast<int>(orig.right - (orig.left + dx)), minW, maxW);
        if (right)
            r.right = orig.left + std::clamp(static_cast<int>(orig.right + dx - orig.left), minW, maxW);
        if (top)
            r.top = orig.bottom - std::clamp(static_cast<int>(orig.bottom - (orig.top + dy)), minH, maxH);
        if (bottom)
            r.bottom = orig.top + std::clamp(static_cast<int>(orig.bottom + dy - orig.top), minH, maxH);
        // The window may change the rectangle through the pointer, so it is placed only after the
        // message returns.
        SendMessageA(hwnd, WM_SIZING, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(&r));
        place(r, true);
    };

    bool cancel = false;
    for (;;)
    {
        MSG m;
        // Gone leaves at once, with no further message to the window; Ended still goes through the
        // clean-up below. Messages that are neither mouse nor key presses are dispatched, so
        // timers and painting go on during the drag.
        const win32::CaptureStep step = win32::NextCapturedMessage(hwnd, m);
        if (step == win32::CaptureStep::Gone)
            return;
        if (step == win32::CaptureStep::Ended)
            break;
        if (win32::IsMouseMessage(m.message))
        {
            if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE)
                follow(m.pt);
            else if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP)
            {
                // The release carries its own position, which may differ from that of the last
                // move, so the window follows once more before the loop ends.
                follow(m.pt);
                break;
            }
            else if (m.message == WM_LBUTTONDOWN || m.message == WM_NCLBUTTONDOWN)
                break; // a new press: the release was lost
            continue;
        }
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN)
        {
            if (m.wParam == VK_ESCAPE)
            {
                cancel = true;
                break;
            }
            if (m.wParam == VK_RETURN)
                break;
            continue;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    // Handlers run during the loop may have destroyed the window or moved the capture elsewhere,
    // so both are checked again. The capture is released only while it is still this window's.
    if (cancel && IsWindow(hwnd))
        place(orig, true);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (IsWindow(hwnd))
        SendMessageA(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

// Gives 0 for a top-level window, which callers take as not handled. A parent that leaves the
// message to DefWindowProcA passes it on in turn, so it climbs through nested children until one
// answers or the top-level window is reached.
LRESULT ToParent(const Geometry& g, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return g.child && g.parent ? SendMessageA(g.parent, msg, wParam, lParam) : 0;
}

// True from the press of Alt until another key comes between. It is kept per thread and not per
// window, since the focus can change between the press and the release.
thread_local bool t_altAlone = false;

HWND RootOf(HWND hwnd)
{
    HWND root = GetAncestor(hwnd, GA_ROOT);
    return root ? root : hwnd;
}

// The low word of wParam is the action and the high word the flags. Other actions are refused
// here, which lets the switch in WM_UPDATEUISTATE treat its default case as UIS_INITIALIZE.
bool ValidUiChange(WPARAM wParam)
{
    const UINT action = LOWORD(wParam);
    return action == UIS_SET || action == UIS_CLEAR || action == UIS_INITIALIZE;
}

// SC_KEYMENU: Alt alone highlights the bar's first item, Alt+Space opens the system menu below the
// caption's icon, Alt with a letter opens the bar item of that mnemonic.
void KeyMenu(HWND hwnd, char key)
{
    Geometry g;
    if (!ReadGeometry(hwnd, g))
        return;
    // This comes before the look for a menu bar, because a window without a bar can still have a
    // system menu.
    if (key == ' ')
    {
        if (!(g.style & WS_SYSMENU))
            return;
        HMENU sys = GetSystemMenu(hwnd, FALSE);
        const int outer = OuterFrame(g.style, g.exStyle);
        if (sys)
            TrackPopupMenuEx(sys, TPM_LEFTALIGN | TPM_TOPALIGN, g.window.left + outer,
                             g.window.top + outer + CaptionHeight(g.style, g.exStyle), hwnd, nullptr);
        return;
    }
    const HMENU bar = win32::menubar::BarOf(hwnd);
    if (!bar)
        return;
    if (key == 0)
    {
        // Separators cannot be chosen, so the first other item is taken; a bar of nothing but
        // separators opens nothing.
        for (int i = 0, n = GetMenuItemCount(bar); i < n; ++i)
            if (!(GetMenuState(bar, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR))
            {
                win32::menus::TrackBar(hwnd, i, false, true);
                return;
            }
        return;
    }
    const int item = win32::menubar::BarMnemonic(bar, key);
    if (item >= 0)
        win32::menus::TrackBar(hwnd, item, true, true);
}

} // namespace

// Messages without a case return 0. Cases that reach into a window record hold the lock only for
// that, and an unknown handle gets a harmless answer rather than an error. Many cases send further
// messages, during which the window may change or be destroyed, so no record pointer is kept
// across a send.
LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    switch (Msg)
    {
    case WM_NCCREATE:
    {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // lpszName can be a small resource number instead of a pointer; reading that as a string
        // would fail, so such a window starts without this text.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
        {
            Guard guard(Lock());
            if (Window* w = Get(hWnd, false))
            {
                w->text = cs->lpszName;
                if (w->native)
                    display::GetDriver().SetTitle(w->native, w->text);
            }
        }
        return TRUE;
    }
    case WM_NCCALCSIZE:
    {
        // With wParam set, lParam points to a structure whose first rectangle is the proposed
        // window; otherwise it points to the rectangle itself. Either way the window rectangle
        // comes in and is turned into the client rectangle in place.
        RECT* r =
            wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        if (!r)
            return 0;
        DWORD style = 0, exStyle = 0;
        {
            Guard guard(Lock());
            Window* w = Get(hWnd, false);
            if (!w)
                return 0;
            style = w->style;
            exStyle = w->exStyle;
        }
        if (style & WS_MINIMIZE)
        {
            r->right = r->left;
            r->bottom = r->top;
            return 0;
        }
        const RECT f = FrameInsets(style, exStyle);
        // The bar's height is asked for the width between the outer frame lines, so this has to
        // happen before the insets narrow the rectangle.
        if (HMENU bar = win32::menubar::BarOf(hWnd))
        {
            const int outer = OuterFrame(style, exStyle);
            r->top += win32::menubar::BarHeight(bar, r->right - r->left - 2 * outer);
        }
        r->left += f.left;
        r->top += f.top;
        r->right -= f.right;
        r->bottom -= f.bottom;
        if (style & WS_VSCROLL)
            r->right -= GetSystemMetrics(SM_CXVSCROLL);
        if (style & WS_HSCROLL)
            r->bottom -= GetSystemMetrics(SM_CYHSCROLL);
        // A window smaller than its frame gets an empty client area, not an inverted one: 10 wide
        // with insets of 8 gives left 8 and right 2, and right is then raised to 8.
        r->right = std::max(r->right, r->left);
        r->bottom = std::max(r->bottom, r->top);
        return 0;
    }
    case WM_NCDESTROY:
        ForgetScrollBars(hWnd);
        // The bar goes with its window.
        if (HMENU bar = win32::menubar::BarOf(hWnd))
            DestroyMenu(bar);
        return 0;
    case WM_NCHITTEST:
        // The coordinates are signed 16-bit values. A monitor left of the primary one has negative
        // positions, and without the cast 0xFFF6 would be read as 65526 instead of -10.
        return HitTest(hWnd, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
    case WM_NCPAINT:
        PaintFrame(hWnd, reinterpret_cast<HRGN>(wParam));
        return 0;
    case WM_NCACTIVATE:
    {
        bool visible = false;
        {
            Guard guard(Lock());
            Window* w = Get(hWnd, false);
            if (!w)
                return TRUE;
            // The new state is stored before painting, since PaintFrame reads it back through
            // ReadGeometry to choose the caption's look.
            w->ncActive = wParam != 0;
            visible = IsVisibleChain(w);
        }
        if (visible)
            PaintFrame(hWnd, nullptr);
        return TRUE;
    }
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        // BeginPaint validates the update region even though nothing is drawn; without it WM_PAINT
        // would keep coming.
        if (BeginPaint(hWnd, &ps))
            EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
    {
        Geometry g;
        // Returning 0 says that the background was not erased, as for a class without a brush.
        if (!ReadGeometry(hWnd, g) || !g.classBrush || !wParam)
            return 0;
        RECT rc{0, 0, g.client.right - g.client.left, g.client.bottom - g.client.top};
        FillRect(reinterpret_cast<HDC>(wParam), &rc, g.classBrush);
        return 1;
    }
    case WM_SETCURSOR:
    {
        Geometry g;
        if (!ReadGeometry(hWnd, g))
            return FALSE;
        // The parent is asked first and can set a cursor for its children; a nonzero answer ends
        // the matter before the child's class cursor is looked at.
        if (g.child && ToParent(g, Msg, wParam, lParam))
            return TRUE;
        // The hit code is read as signed because HTERROR is negative and would not match its case
        // otherwise.
        switch (static_cast<SHORT>(LOWORD(lParam)))
        {
        case HTCLIENT:
            if (!g.classCursor)
                return FALSE;
            SetCursor(g.classCursor);
            return TRUE;
        case HTLEFT:
        case HTRIGHT:
            SetClassCursorOr(nullptr, IDC_SIZEWE);
            return TRUE;
        case HTTOP:
        case HTBOTTOM:
            SetClassCursorOr(nullptr, IDC_SIZENS);
            return TRUE;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
        case HTGROWBOX:
            SetClassCursorOr(nullptr, IDC_SIZENWSE);
            return TRUE;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            SetClassCursorOr(nullptr, IDC_SIZENESW);
            return TRUE;
        case HTERROR:
            return FALSE;
        default:
            SetClassCursorOr(nullptr, IDC_ARROW);
            return TRUE;
        }
    }
    case WM_MOUSEACTIVATE:
    {
        Geometry g;
        if (ReadGeometry(hWnd, g) && g.child)
            if (LRESULT r = ToParent(g, Msg, wParam, lParam))
                return r;
        return MA_ACTIVATE;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hWnd))
            SetFocus(hWnd);
        return 0;
    case WM_NCLBUTTONDOWN:
    {
        const POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        switch (wParam)
        {
        case HTCAPTION:
            SendMessageA(hWnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, MAKELONG(pt.x, pt.y));
            return 0;
        case HTLEFT:
        case HTRIGHT:
        case HTTOP:
        case HTTOPLEFT:
        case HTTOPRIGHT:
        case HTBOTTOM:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT:
            // The hit codes HTLEFT to HTBOTTOMRIGHT (10 to 17) run in the same order as WMSZ_LEFT
            // to WMSZ_BOTTOMRIGHT (1 to 8), so a shift converts them: HTBOTTOMRIGHT gives 17 - 10
            // + 1 = 8 and the command 0xF008.
            SendMessageA(hWnd, WM_SYSCOMMAND, SC_SIZE + (wParam - HTLEFT + WMSZ_LEFT), MAKELONG(pt.x, pt.y));
            return 0;
        case HTHSCROLL:
        case HTVSCROLL:
            TrackNonClientScrollBar(hWnd, wParam, pt);
            return 0;
        case HTMENU:
            SendMessageA(hWnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, MAKELONG(pt.x, pt.y));
            return 0;
        // The caption buttons act when they are let go on.
        case HTCLOSE:
            if (TrackCaptionButton(hWnd, HTCLOSE, pt))
                SendMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, MAKELONG(pt.x, pt.y));
            return 0;
        case HTMINBUTTON:
            if (TrackCaptionButton(hWnd, HTMINBUTTON, pt))
                SendMessageA(hWnd, WM_SYSCOMMAND, SC_MINIMIZE, MAKELONG(pt.x, pt.y));
            return 0;
        case HTMAXBUTTON:
            if (TrackCaptionButton(hWnd, HTMAXBUTTON, pt))
                SendMessageA(hWnd, WM_SYSCOMMAND, IsZoomed(hWnd) ? SC_RESTORE : SC_MAXIMIZE,
                             MAKELONG(pt.x, pt.y));
            return 0;
        case HTHELP:
            if (TrackCaptionButton(hWnd, HTHELP, pt))
                SendMessageA(hWnd, WM_SYSCOMMAND, SC_CONTEXTHELP, MAKELONG(pt.x, pt.y));
            return 0;
        default:
            return 0; // HTNOWHERE and the rest start nothing
        }
    }
    case WM_NCLBUTTONDBLCLK:
    {
        Geometry g;
        if (!ReadGeometry(hWnd, g))
            return 0;
        if (wParam == HTCAPTION && (g.style & WS_MINIMIZE))
            SendMessageA(hWnd, WM_SYSCOMMAND, SC_RESTORE, lParam); // a window minimised on the screen
        else if (wParam == HTCAPTION && (g.style & WS_MAXIMIZEBOX))
            SendMessageA(hWnd, WM_SYSCOMMAND, IsZoomed(hWnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        else if (wParam == HTSYSMENU)
            SendMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    }
    case WM_SYSCOMMAND:
        // The low four bits carry the hit code or sizing edge and have to be masked off before
        // comparing; MoveSizeLoop gets the full value because it needs them.
        switch (wParam & 0xFFF0)
        {
        case SC_MOVE:
        case SC_SIZE:
            MoveSizeLoop(hWnd, wParam,
                         POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
            return 0;
        case SC_MINIMIZE:
            ShowWindow(hWnd, SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(hWnd, SW_MAXIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(hWnd, SW_RESTORE);
            return 0;
        case SC_CLOSE:
            // Closing is asked for with a message, so the window's procedure can refuse or prompt;
            // only the default for WM_CLOSE destroys the window.
            SendMessageA(hWnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MOUSEMENU:
        {
            const int item = win32::menubar::BarItemAt(
                hWnd, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
            if (item >= 0)
                win32::menus::TrackBar(hWnd, item, true, false);
            return 0;
        }
        case SC_KEYMENU:
            KeyMenu(hWnd, static_cast<char>(lParam & 0xFF));
            return 0;
        default:
            return 0;
        }
    // Bit 30 of lParam is set when the key was already down. The first press of Alt sets
    // t_altAlone, its repeats keep it as it is, and any other key clears it, so Alt+F4 does not
    // also enter the menu bar on release.
    case WM_SYSKEYDOWN:
        // Alt alone, pressed and let go with no other key between, enters the menu bar.
        t_altAlone = wParam == VK_MENU && (!(lParam & (1 << 30)) || t_altAlone);
        // Reaching for the keyboard shows the mnemonics where they were hidden.
        if (wParam == VK_MENU && !(lParam & (1 << 30)) &&
            (SendMessageA(RootOf(hWnd), WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL))
            SendMessageA(hWnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
        // Bit 29 means that Alt is held. The top-level window is closed even when a child has the
        // focus.
        if (wParam == VK_F4 && (lParam & (1 << 29)))
        {
            HWND root = GetAncestor(hWnd, GA_ROOT);
            SendMessageA(root ? root : hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_KEYDOWN:
        t_altAlone = false;
        return 0;
    case WM_SYSKEYUP:
    case WM_KEYUP:
    {
        // The flag is copied and cleared before the command is sent, so it cannot linger for the
        // next key. F10 enters the bar too, but not together with Shift.
        const bool alone = wParam == VK_MENU && t_altAlone;
        t_altAlone = false;
        if (alone || (wParam == VK_F10 && !(GetKeyState(VK_SHIFT) & 0x8000)))
            SendMessageA(RootOf(hWnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    }
    case WM_SYSCHAR:
        t_altAlone = false;
        // Alt with a letter opens the bar item of that mnemonic, Alt+Space the system menu.
        if (wParam == VK_ESCAPE || !(lParam & (1 << 29)))
            return 0;
        SendMessageA(RootOf(hWnd), WM_SYSCOMMAND, SC_KEYMENU, wParam);
        return 0;
    case WM_CHANGEUISTATE:
    {
        // A child passes the request up; the top-level window tells everyone below.
        Geometry g;
        if (!ReadGeometry(hWnd, g) || !ValidUiChange(wParam))
            return 0;
        if (g.child && g.parent)
            return SendMessageA(g.parent, WM_CHANGEUISTATE, wParam, lParam);
        return SendMessageA(hWnd, WM_UPDATEUISTATE, wParam, lParam);
    }
    case WM_UPDATEUISTATE:
    {
        if (!ValidUiChange(wParam))
            return 0;
        // The children's handles are collected under the lock and the messages sent after it. A
        // handler may destroy its siblings, which is why each handle is checked again just before
        // its turn.
        std::vector<HWND> children;
        {
            Guard guard(Lock());
            Window* w = Get(hWnd, false);
            if (!w)
                return 0;
            const UINT flags = HIWORD(wParam) & (UISF_HIDEFOCUS | UISF_HIDEACCEL);
            switch (LOWORD(wParam))
            {
            case UIS_SET:
                w->uiState |= flags;
                break;
            case UIS_CLEAR:
                w->uiState &= ~flags;
                break;
            default: // UIS_INITIALIZE
                w->uiState = flags;
                break;
            }
            for (Window* c : w->children)
                children.push_back(c->hwnd);
        }
        for (HWND c : children)
            if (IsWindow(c))
                SendMessageA(c, WM_UPDATEUISTATE, wParam, lParam);
        if (win32::menubar::BarOf(hWnd))
            win32::menubar::RedrawBar(hWnd);
        return 0;
    }
    case WM_QUERYUISTATE:
    {
        Guard guard(Lock());
        Window* w = Get(hWnd, false);
        return w ? w->uiState : 0;
    }
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_GETTEXT:
    {
        if (!wParam || !lParam)
            return 0;
        char* out = reinterpret_cast<char*>(lParam);
        Guard guard(Lock());
        Window* w = Get(hWnd, false);
        if (!w)
        {
            out[0] = '\0';
            return 0;
        }
        // wParam counts the terminating zero, and the check above keeps the subtraction from
        // wrapping at 0. A buffer of 5 for the text Window receives Wind and the zero, and 4 is
        // returned.
        const size_t n = std::min(w->text.size(), static_cast<size_t>(wParam - 1));
        std::memcpy(out, w->text.data(), n);
        out[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
    {
        Guard guard(Lock());
        Window* w = Get(hWnd, false);
        return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_SETTEXT:
    {
        bool caption = false;
        {
            Guard guard(Lock());
            Window* w = Get(hWnd, false);
            if (!w)
                return FALSE;
            w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            if (w->native)
                display::GetDriver().SetTitle(w->native, w->text);
            caption = (w->style & WS_CAPTION) == WS_CAPTION && IsVisibleChain(w);
        }
        if (caption)
            PaintFrame(hWnd, nullptr);
        return TRUE;
    }
    case WM_SETREDRAW:
    {
        Guard guard(Lock());
        Window* w = Get(hWnd, false);
        if (w)
        {
            w->redrawOff = wParam == 0;
            GeometryChanged(w);
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGING:
    {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!wp || (wp->flags & SWP_NOSIZE))
            return 0;
        Geometry g;
        if (!ReadGeometry(hWnd, g) || (g.style & WS_MINIMIZE))
            return 0;
        // Size limits apply to sizable windows and to overlapped ones, those that are neither
        // popup nor child; other popups and children may take any size.
        if ((g.style & WS_THICKFRAME) || !(g.style & (WS_POPUP | WS_CHILD)))
        {
            const MINMAXINFO mmi = GetMinMaxInfo(hWnd);
            // Here the maximum wins when the limits contradict each other: a minimum of 120 and a
            // maximum of 100 give the range 100 to 100.
            wp->cx = std::clamp<int>(wp->cx, std::min(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x),
                                     mmi.ptMaxTrackSize.x);
            wp->cy = std::clamp<int>(wp->cy, std::min(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y),
                                     mmi.ptMaxTrackSize.y);
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGED:
    {
        const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!wp)
            return 0;
        Geometry g;
        if (!ReadGeometry(hWnd, g))
            return 0;
        // The client size is taken before WM_MOVE goes out, so WM_SIZE below reports the size as
        // it was on entry even if the WM_MOVE handler changes the window.
        const int cw = g.client.right - g.client.left, ch = g.client.bottom - g.client.top;
        if (!(wp->flags & SWP_NOCLIENTMOVE))
        {
            POINT p{g.client.left, g.client.top};
            if (g.child && g.parent)
                ScreenToClient(g.parent, &p);
            SendMessageA(hWnd, WM_MOVE, 0, MAKELONG(p.x, p.y));
        }
        if (!(wp->flags & SWP_NOCLIENTSIZE))
        {
            const WPARAM type = (g.style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                                : (g.style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                          : SIZE_RESTORED;
            SendMessageA(hWnd, WM_SIZE, type, MAKELONG(cw, ch));
        }
        return 0;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
    case WM_APPCOMMAND:
    {
        Geometry g;
        if (ReadGeometry(hWnd, g) && g.child)
            return ToParent(g, Msg, wParam, lParam);
        return 0;
    }
    case WM_CANCELMODE:
        // Whatever the window started with the mouse ends: its capture and an open menu.
        EndMenu();
        // Another window may hold the capture by now, and that one must keep it.
        if (GetCapture() == hWnd)
            ReleaseCapture();
        return 0;
    case WM_SETICON:
    case WM_GETICON:
    {
        Guard guard(Lock());
        Window* w = Get(hWnd, false);
        if (!w)
            return 0;
        // Any wParam other than 0 means the big icon. Both messages return the icon that was in
        // the slot before; it is not destroyed here.
        HICON& slot = wParam == 0 /* ICON_SMALL */ ? w->iconSmall : w->iconBig;
        HICON old = slot;
        if (Msg == WM_SETICON)
            slot = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_QUERYOPEN:
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR:
        // These are the system's own brushes, so whoever receives one must not delete it.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    default:
        return 0;
    }
}
