// The "ScrollBar" control: a horizontal or vertical bar of its own window (or a size box), with
// its range, page and position set through SBM_ messages and its parent told of every press
// through WM_HSCROLL / WM_VSCROLL carrying the control's handle.
#include "controls/builtin.h"
#include "controls/controlstate.h"

#include "class.h"
#include "cursor.h"
#include "defwnd.h"
#include "dialog.h"
#include "error.h"
#include "focus.h"
#include "input.h"
#include "keyboard.h"
#include "message.h"
#include "mouse.h"
#include "paint.h"
#include "scrollbarmodel.h"
#include "scrollbartrack.h"
#include "sysmetrics.h"

#include <mutex>

using namespace win32::wnd;

namespace
{

// One per control window, attached in WM_NCCREATE and freed in WM_NCDESTROY. The part under the
// mouse is kept here so that Paint can draw it pressed.
struct State
{
    ScrollBarModel model;
    ScrollPart pressed = ScrollPart::None;
};

// The pointer is good only while the window lives, so code that sends messages to other windows
// has to fetch it again afterwards.
State* StateOf(HWND hwnd)
{
    return win32::controls::ControlState<State>(hwnd);
}

DWORD StyleOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
}

// Both styles turn the control into a grip that has no range and sends no scroll messages.
bool IsSizeBox(DWORD style)
{
    return (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) != 0;
}

void Redraw(HWND hwnd)
{
    // No erase is asked for, as the paint covers the whole client area.
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The bar's size follows its alignment style when it is made: the system's thickness against
// the side named, the rest of the rectangle given up.
void Align(HWND hwnd, const CREATESTRUCTA& cs)
{
    const DWORD style = cs.style;
    const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
    int x = cs.x, y = cs.y, w = cs.cx, h = cs.cy;
    // The top and left alignment styles share one value, and so do bottom and right, so these two
    // tests serve both orientations.
    const bool first = (style & SBS_TOPALIGN) != 0, second = (style & SBS_BOTTOMALIGN) != 0;
    if (!first && !second)
        return;
    if (IsSizeBox(style))
    {
        // The origin moves before the width and height are overwritten, since the shift needs the
        // old size.
        if (second)
        {
            x += w - cx;
            y += h - cy;
        }
        w = cx;
        h = cy;
    }
    else if (style & SBS_VERT)
    {
        // Right alignment keeps the right edge in place. With x 10, width 50 and a thickness of
        // 17, x becomes 43 and the edge stays at 60. If both alignment styles are set, left wins.
        if (second && !first)
            x += w - cx;
        w = cx;
    }
    else
    {
        if (second && !first)
            y += h - cy;
        h = cy;
    }
    // The new rectangle is in the parent's coordinates, as in the creation record, and the z-order
    // and activation stay as they were.
    SetWindowPos(hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

HBRUSH TrackBrush(HWND hwnd, HDC hdc)
{
    HWND parent = GetParent(hwnd);
    // The message runs the parent's own code, which may do anything to this window, even destroy
    // it.
    HBRUSH b = parent ? reinterpret_cast<HBRUSH>(SendMessageA(parent, WM_CTLCOLORSCROLLBAR,
                                                              reinterpret_cast<WPARAM>(hdc),
                                                              reinterpret_cast<LPARAM>(hwnd)))
                      : nullptr;
    // The parent that leaves the colour to the system gets the classic track.
    if (!b || b == GetSysColorBrush(COLOR_3DFACE) || b == GetSysColorBrush(COLOR_SCROLLBAR))
        return DefaultScrollTrackBrush();
    return b;
}

void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (!hdc)
        return;
    RECT client{};
    GetClientRect(hwnd, &client);
    const DWORD style = StyleOf(hwnd);
    State* s = StateOf(hwnd);
    // The grip is drawn from the rectangle alone, so it needs neither the state nor the parent's
    // brush.
    if (IsSizeBox(style))
        PaintSizeGrip(hdc, client);
    else if (s)
    {
        HBRUSH track = TrackBrush(hwnd, hdc);
        // Asking the parent for the brush may have destroyed the control, so the state is fetched
        // again before it is used.
        if (IsWindow(hwnd) && (s = StateOf(hwnd)) != nullptr)
        {
            const bool enabled = IsWindowEnabled(hwnd) != FALSE;
            const ScrollBarLayout l = s->model.Layout(client, (style & SBS_VERT) != 0, enabled);
            s->model.Paint(hdc, l, POINT{0, 0}, enabled, s->pressed, track);
        }
    }
    // Once BeginPaint has succeeded, each path must reach this call.
    EndPaint(hwnd, &ps);
}

void Press(HWND hwnd, POINT client)
{
    const DWORD style = StyleOf(hwnd);
    if (IsSizeBox(style))
    {
        // The grip sizes the top-level window it sits in.
        HWND top = GetAncestor(hwnd, GA_ROOT);
        POINT screen = client;
        ClientToScreen(hwnd, &screen);
        // WM_SYSCOMMAND expects screen coordinates, hence the conversion above. A grip that is
        // itself the top-level window has nothing to size.
        if (top && top != hwnd)
            SendMessageA(top, WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT, MAKELPARAM(screen.x, screen.y));
        return;
    }
    if (style & WS_TABSTOP)
        SetFocus(hwnd);
    // Moving the focus sends messages, and a handler of one of them can destroy the control.
    if (!IsWindow(hwnd))
        return;
    // The tracker reaches the control through these callbacks. They capture the window handle and
    // not the state pointer, and look the state up on each call, because the parent may destroy
    // the control while a drag is running.
    ScrollBarTarget t;
    t.owner = hwnd;
    t.notify = GetParent(hwnd);
    t.ctl = hwnd;
    t.vertical = (style & SBS_VERT) != 0;
    t.read = [hwnd](ScrollBarModel& model, RECT& rect, bool& enabled)
    {
        State* s = IsWindow(hwnd) ? StateOf(hwnd) : nullptr;
        if (!s || !GetClientRect(hwnd, &rect))
            return false;
        POINT o{0, 0};
        ClientToScreen(hwnd, &o);
        // The rectangle is moved to screen coordinates to match the point given to TrackScrollBar
        // below. A client area 17 wide whose origin is at screen x 300 becomes 300 to 317.
        rect = RECT{rect.left + o.x, rect.top + o.y, rect.right + o.x, rect.bottom + o.y};
        model = s->model;
        enabled = IsWindowEnabled(hwnd) != FALSE;
        return true;
    };
    t.setTrack = [hwnd](bool tracking, int pos)
    {
        if (State* s = IsWindow(hwnd) ? StateOf(hwnd) : nullptr)
        {
            s->model.tracking = tracking;
            // The drag position is kept apart from the model's pos, so dragging does not change
            // pos here. The parent does that if it answers the notification.
            s->model.trackPos = s->model.Clamp(pos);
        }
    };
    t.redraw = [hwnd](ScrollPart pressed)
    {
        if (State* s = IsWindow(hwnd) ? StateOf(hwnd) : nullptr)
        {
            s->pressed = pressed;
            Redraw(hwnd);
            // Painting at once lets the pressed look follow the mouse instead of waiting for the
            // next WM_PAINT from the queue.
            UpdateWindow(hwnd);
        }
    };
    POINT screen = client;
    ClientToScreen(hwnd, &screen);
    TrackScrollBar(t, screen);
}

// Turns a key into the scroll code a click would send. The control does not move its own position:
// it tells the parent, which is expected to set the new one. Page Down on a vertical bar sends
// WM_VSCROLL with SB_PAGEDOWN, then with SB_ENDSCROLL.
void Key(HWND hwnd, WPARAM vk)
{
    WPARAM code;
    switch (vk)
    {
    // Both arrow pairs work in either orientation, as the line codes have the same values for
    // horizontal and vertical bars.
    case VK_UP:
    case VK_LEFT:
        code = SB_LINEUP;
        break;
    case VK_DOWN:
    case VK_RIGHT:
        code = SB_LINEDOWN;
        break;
    case VK_PRIOR:
        code = SB_PAGEUP;
        break;
    case VK_NEXT:
        code = SB_PAGEDOWN;
        break;
    case VK_HOME:
        code = SB_TOP;
        break;
    case VK_END:
        code = SB_BOTTOM;
        break;
    default:
        return;
    }
    const DWORD style = StyleOf(hwnd);
    if (IsSizeBox(style) || !IsWindowEnabled(hwnd))
        return;
    const UINT msg = (style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    HWND parent = GetParent(hwnd);
    SendMessageA(parent, msg, code, reinterpret_cast<LPARAM>(hwnd));
    // The first notification may have destroyed the control, and then its handle must not be sent
    // again.
    if (IsWindow(hwnd))
        SendMessageA(parent, msg, SB_ENDSCROLL, reinterpret_cast<LPARAM>(hwnd));
}

bool ValidInfo(const SCROLLINFO* si)
{
    // The second size is the record without its last member, nTrackPos, which is still accepted.
    return si && (si->cbSize == sizeof(SCROLLINFO) || si->cbSize == sizeof(SCROLLINFO) - sizeof(int));
}

// Messages are handled in two rounds. The first switch takes those that do not depend on the state
// or look it up themselves, and the second, after the null check, takes the SBM_ messages that
// work on the model.
LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    State* s = StateOf(hwnd);
    switch (msg)
    {
    case WM_NCCREATE:
    {
        auto* made = new State;
        made->model.max = 0; // a control's range starts empty
        // The state is attached before the default handling, so messages sent from there on find
        // it.
        win32::controls::AttachControlState(hwnd, made);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE:
        if (const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam))
            Align(hwnd, *cs);
        return 0;
    case WM_NCDESTROY:
        win32::controls::FreeControlState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The casts to SHORT keep the sign, so a packed coordinate of 0xFFFF is read as -1 and not
        // 65535.
        Press(hwnd, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
        return 0;
    case WM_KEYDOWN:
        Key(hwnd, wParam);
        return 0;
    case WM_GETDLGCODE:
        // Keeps a dialog from using the arrow keys to move between its controls, so that they
        // arrive here as WM_KEYDOWN.
        return DLGC_WANTARROWS;
    case WM_SETCURSOR:
        if (IsSizeBox(StyleOf(hwnd)) && LOWORD(lParam) == HTCLIENT)
        {
            SetCursor(LoadCursorA(nullptr, IDC_SIZENWSE));
            return TRUE;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SIZE:
        Redraw(hwnd);
        return 0;
    }
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    ScrollBarModel& m = s->model;
    switch (msg)
    {
    case SBM_SETPOS:
    {
        // The reply is the position before the change. A request that clamps back to the same
        // position does not repaint, even with the redraw flag set.
        const int old = m.pos;
        m.pos = m.Clamp(static_cast<int>(wParam));
        if (lParam && m.pos != old)
            Redraw(hwnd);
        return old;
    }
    case SBM_GETPOS:
        return m.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
    {
        const int old = m.pos;
        // The mask names the range alone, so the zeros given for page and position are only
        // filler.
        SCROLLINFO si{sizeof(si), SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
        m.Set(si);
        if (msg == SBM_SETRANGEREDRAW)
            Redraw(hwnd);
        return old;
    }
    case SBM_GETRANGE:
        // Either pointer may be null when the caller wants just one end.
        if (wParam)
            *reinterpret_cast<int*>(wParam) = m.min;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = m.max;
        return 0;
    case SBM_ENABLE_ARROWS:
    {
        const UINT arrows = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
        // The reply tells whether something changed, so repeating the current setting gives FALSE
        // and no repaint.
        if (arrows == m.disabledArrows)
            return FALSE;
        m.disabledArrows = arrows;
        Redraw(hwnd);
        return TRUE;
    }
    case SBM_SETSCROLLINFO:
    {
        const auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (!ValidInfo(si))
            return 0;
        const int pos = m.Set(*si);
        if (wParam)
            Redraw(hwnd);
        return pos;
    }
    case SBM_GETSCROLLINFO:
    {
        auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!ValidInfo(si) || !(si->fMask & SIF_ALL))
            return FALSE;
        // The mask is cleared in the caller's own record before Get fills it, which keeps the
        // write inside the shorter structure.
        if (si->cbSize != sizeof(SCROLLINFO))
            si->fMask &= ~SIF_TRACKPOS; // the older record has no room for it
        m.Get(*si);
        return TRUE;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace

namespace win32::controls
{

bool RegisterScrollBarClass()
{
    // The static local registers the class on the first call, and later calls return that first
    // result.
    static const bool registered =
        RegisterControlClass("ScrollBar", ScrollBarProc, CS_DBLCLKS | CS_VREDRAW | CS_HREDRAW | CS_PARENTDC);
    return registered;
}

} // namespace win32::controls
