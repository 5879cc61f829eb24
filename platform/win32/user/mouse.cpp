/*
 * Turns pointer events from the display into window mouse messages and keeps the process-wide
 * mouse state: capture, pointer target, leave/hover tracking and double-click data. An event
 * enters through HandlePointerEvent. Moves and buttons have their position taken, go through Route
 * and FindTarget to a window and are posted as client or non-client messages, while the wheel goes
 * to the keyboard target instead. One MouseState, guarded by its mutex, is shared by this path and
 * the public capture and tracking functions. The mutex is not recursive and window procedures may
 * call back into those functions, so the code copies what it needs under the lock and releases it
 * before it sends messages or calls the driver.
 */
#include "mouse.h"

#include "clock.h"
#include "cursor.h"
#include "error.h"
#include "focus.h"
#include "inputstate.h"
#include "keyboard.h"
#include "sysmetrics.h"
#include "timer.h"
#include "window.h"

#include <cstdlib>
#include <mutex>
#include <vector>

namespace
{

// One leave/hover request: the window, what it asked for and where the hover clock started.
struct Tracking
{
    // Null marks the slot as unused; the other fields mean something only while this is set.
    HWND hwnd = nullptr;
    bool leave = false;
    bool hover = false;
    UINT hoverTime = win32::mouse::kDefaultHoverTime;
    POINT origin{0, 0};
    std::uint64_t start = 0;
    // The id SetTimer gave for the hover, or 0. HoverTimerProc finds its slot by comparing this
    // id, so a slot that was cleared or reused no longer answers to an old timer.
    UINT_PTR timer = 0;
};

// The press a later one is compared with to recognise a double click. valid is cleared once a pair
// has been made.
struct LastPress
{
    bool valid = false;
    HWND hwnd = nullptr;
    int button = 0;
    bool nonClient = false;
    DWORD time = 0;
    POINT pt{0, 0};
};

// Everything below the mutex is read and written with it held. Functions with Locked in their name
// expect the caller to hold it already.
struct MouseState
{
    std::mutex lock;
    // capture, captureThread and grab change together. The capture is one for the whole process,
    // but only the thread noted here sees it through GetCapture or can end it with ReleaseCapture.
    HWND capture = nullptr;
    DWORD captureThread = 0;
    display::NativeId grab = 0;
    // The window the pointer was last routed to, and where.
    HWND under = nullptr;
    int underHit = HTNOWHERE;
    // While this is false, Route does not compare positions, so the next event is routed even when
    // the pointer has not moved.
    bool routed = false;
    POINT routedPos{0, 0};
    // The native window whose cursor was set last, 0 once the pointer left our windows. Routing
    // under the capture leaves it alone.
    display::NativeId pointerNative = 0;
    LastPress lastPress;
    // The window a held button went down in: it gets the release made over none of our windows,
    // as the display sends it there (its implicit grab).
    HWND pressed = nullptr;
    // Client and non-client requests are tracked independently, so one window can hold both, or
    // two windows one each.
    Tracking client, nonClient;
    UINT doubleClickTime = 500;
};

// The object is allocated once and not deleted, so timers or window calls that run during static
// destruction still find a live mutex.
MouseState& State()
{
    static MouseState* s = new MouseState;
    return *s;
}

// Where a pointer message goes.
struct Target
{
    HWND hwnd = nullptr;
    int hit = HTNOWHERE;
    bool captured = false;
};

// The casts through SHORT keep the low 16 bits of each coordinate, so negative screen positions
// survive: x = -5 becomes 0xFFFB, which the receiver reads back as -5 through a signed 16-bit
// cast.
LPARAM PointLParam(POINT pt)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(pt.x)),
                      static_cast<WORD>(static_cast<SHORT>(pt.y)));
}

DWORD ThreadOf(HWND hwnd)
{
    return hwnd ? GetWindowThreadProcessId(hwnd, nullptr) : 0;
}

bool IsChildStyle(HWND hwnd)
{
    return (static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)) & WS_CHILD) != 0;
}

bool Inside(HWND ancestor, HWND hwnd)
{
    return hwnd && (hwnd == ancestor || IsChild(ancestor, hwnd));
}

// A child window is answered with the native id of its root, so moving between two children of one
// top-level window is no native change for Route, nor is passing the capture between them for
// SetCapture.
display::NativeId NativeOf(HWND hwnd)
{
    if (!hwnd)
        return 0;
    HWND root = GetAncestor(hwnd, GA_ROOT);
    return win32::NativeIdOfWindow(root ? root : hwnd);
}

// The window under the screen point and its hit-test answer. The capture takes everything. A
// disabled window hands the pointer to its parent; under a disabled top-level window (one a modal
// window disabled) nothing but HTERROR is answered.
constexpr WPARAM kButtonFlags = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_XBUTTON1 | MK_XBUTTON2;

// Sends WM_NCHITTEST, so it must be called without the state lock. An empty result means no window
// takes the pointer. releasing is set only for a button going up and enables the fallback to the
// pressed window.
Target FindTarget(POINT pt, bool releasing = false)
{
    HWND pressed = nullptr;
    {
        MouseState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.capture)
            return {s.capture, HTCLIENT, true};
        pressed = s.pressed;
    }
    HWND hwnd = win32::OwnWindowFromPoint(pt);
    if (!hwnd)
    {
        // A button let go over none of our windows still ends the drag of the window it went down
        // in (which may not have taken the capture yet when the release was read); moves there
        // reach nobody without the capture, as on Windows.
        if (releasing && pressed && IsWindow(pressed))
            return {pressed, HTCLIENT, true};
        return {};
    }
    HWND highestDisabled = nullptr;
    // The walk runs from the innermost window to the top level and overwrites its finding, so the
    // outermost disabled window wins. With a button in a disabled panel in an enabled frame, the
    // panel is found and its parent, the frame, becomes the target.
    for (HWND w = hwnd; w; w = IsChildStyle(w) ? GetParent(w) : nullptr)
    {
        if (!IsWindowEnabled(w))
            highestDisabled = w;
    }
    if (highestDisabled)
    {
        if (!IsChildStyle(highestDisabled))
            return {highestDisabled, HTERROR, false};
        hwnd = GetParent(highestDisabled);
    }
    // The hit test takes screen coordinates. Its handler may destroy the window, hence the check
    // that follows.
    LRESULT hit = SendMessageA(hwnd, WM_NCHITTEST, 0, PointLParam(pt));
    if (!IsWindow(hwnd))
        return {};
    // A transparent answer keeps this window as the target, but as HTNOWHERE it is handled like a
    // non-client hit.
    if (hit == HTTRANSPARENT)
        hit = HTNOWHERE;
    return {hwnd, static_cast<int>(hit), false};
}

// Joins the key flags already known with those the event reports. Bits are only added here, so a
// caller handling a release has to clear the released button itself.
WPARAM FlagsFromState(uint32_t state)
{
    WPARAM mk = win32::input::detail::CurrentMouseKeyFlags();
    if (state & display::kLeftButton)
        mk |= MK_LBUTTON;
    if (state & display::kRightButton)
        mk |= MK_RBUTTON;
    if (state & display::kMiddleButton)
        mk |= MK_MBUTTON;
    if (state & display::kX1Button)
        mk |= MK_XBUTTON1;
    if (state & display::kX2Button)
        mk |= MK_XBUTTON2;
    if (state & display::kShift)
        mk |= MK_SHIFT;
    if (state & display::kControl)
        mk |= MK_CONTROL;
    return mk;
}

// A zero event time means the display gave none; the current clock stands in for it.
DWORD EventTime(uint32_t time)
{
    return time ? time : static_cast<DWORD>(win32::ClockMs());
}

// The client slot needs HTCLIENT and the non-client slot any other code except HTERROR. Moving
// from a window's client area to its caption therefore ends client tracking although the window is
// the same. Under the capture the hit is HTCLIENT, which ends non-client tracking.
bool OverTracked(const Tracking& t, const Target& target, bool client)
{
    if (!t.hwnd || target.hwnd != t.hwnd || target.hit == HTERROR)
        return false;
    return client ? target.hit == HTCLIENT : target.hit != HTCLIENT;
}

struct Leave
{
    HWND hwnd;
    UINT message;
};

// The pointer is now over the target: tracked windows it left get their leave message (once;
// the tracking ends), a hover clock restarts when the pointer left its rectangle.
void UpdateTrackingLocked(MouseState& s, const Target& target, POINT pt, std::vector<Leave>& leaves)
{
    for (bool client : {true, false})
    {
        Tracking& t = client ? s.client : s.nonClient;
        if (!t.hwnd)
            continue;
        if (!OverTracked(t, target, client))
        {
            if (t.leave)
                leaves.push_back(
                    {t.hwnd, client ? static_cast<UINT>(WM_MOUSELEAVE) : static_cast<UINT>(WM_NCMOUSELEAVE)});
            t = Tracking{}; // a hover timer still running finds nothing and stops
        }
        else if (t.hover && (std::abs(pt.x - t.origin.x) > win32::mouse::kHoverWidth / 2 ||
                             std::abs(pt.y - t.origin.y) > win32::mouse::kHoverHeight / 2))
        {
            // The rectangle is centred on origin, so half its size is allowed each way: a width of
            // 4 would tolerate 2 pixels left or right. Only the clock restarts; the running timer
            // is left alone and HoverTimerProc waits out the difference.
            t.origin = pt;
            t.start = win32::ClockMs();
        }
    }
}

void PostLeaves(const std::vector<Leave>& leaves)
{
    for (const Leave& l : leaves)
        PostMessageA(l.hwnd, l.message, 0, 0);
}

// Sends the pointer to the window under it: tracking, the display's cursor, WM_SETCURSOR and the
// move message. force routes even when the pointer has not moved (after the capture ended).
void Route(POINT pt, WPARAM mk, DWORD time, bool force)
{
    MouseState& s = State();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // A repeated position is dropped so that a still pointer causes no stream of moves. The
        // new position is stored before any message goes out, so a nested call for the same point
        // also ends here.
        if (!force && s.routed && s.routedPos.x == pt.x && s.routedPos.y == pt.y)
            return;
        s.routed = true;
        s.routedPos = pt;
    }
    const Target t = FindTarget(pt);
    const display::NativeId native = t.captured ? 0 : NativeOf(t.hwnd);
    std::vector<Leave> leaves;
    bool nativeChanged = false;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        UpdateTrackingLocked(s, t, pt, leaves);
        s.under = t.hwnd;
        s.underHit = t.hit;
        // Storing 0 when the pointer is over none of our windows matters: on return the id differs
        // again and the cursor is set anew. The driver is called only for a real window.
        if (!t.captured && native != s.pointerNative)
        {
            s.pointerNative = native;
            nativeChanged = native != 0;
        }
    }
    PostLeaves(leaves);
    if (nativeChanged && win32::input::detail::DriverInUse())
        display::GetDriver().SetCursor(native, win32::VisibleCursorShape());
    if (!t.hwnd)
        return;
    // A window holding the capture gets no WM_SETCURSOR, so it keeps control of the cursor during
    // a drag.
    if (!t.captured)
        SendMessageA(t.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(t.hwnd), MAKELPARAM(t.hit, WM_MOUSEMOVE));
    // The WM_SETCURSOR handler may have destroyed the window. HTERROR marks a disabled top-level
    // window, which gets no move message.
    if (t.hit == HTERROR || !IsWindow(t.hwnd))
        return;
    // Client moves carry client coordinates and the key flags; non-client moves carry screen
    // coordinates and the hit code in place of the flags.
    if (t.hit == HTCLIENT)
    {
        POINT c = pt;
        ScreenToClient(t.hwnd, &c);
        win32::PostInputMessage(t.hwnd, WM_MOUSEMOVE, mk, PointLParam(c), time, pt);
    }
    else
    {
        win32::PostInputMessage(t.hwnd, WM_NCMOUSEMOVE, static_cast<WPARAM>(t.hit), PointLParam(pt), time,
                                pt);
    }
}

// Takes the display's point as the pointer's position, kept inside the confinement; a point
// outside it sends the display's pointer back.
POINT TakePosition(int x, int y)
{
    POINT pt{x, y};
    const bool moved = win32::pointer::SetPosition(pt);
    if (moved && win32::input::detail::DriverInUse())
        display::GetDriver().WarpPointer(pt.x, pt.y);
    return pt;
}

struct ButtonMessages
{
    UINT vk, down, up, dbl, ncDown, ncUp, ncDbl;
};

// Returns false and leaves m unset for a button outside 1 to 5. Buttons 4 and 5 share their
// messages and differ only in the virtual key; OnButton adds the XBUTTON number that tells them
// apart.
bool MessagesOfButton(int button, ButtonMessages& m)
{
    switch (button)
    {
    case 1:
        m = {VK_LBUTTON,       WM_LBUTTONDOWN, WM_LBUTTONUP,      WM_LBUTTONDBLCLK,
             WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK};
        return true;
    case 2:
        m = {VK_RBUTTON,       WM_RBUTTONDOWN, WM_RBUTTONUP,      WM_RBUTTONDBLCLK,
             WM_NCRBUTTONDOWN, WM_NCRBUTTONUP, WM_NCRBUTTONDBLCLK};
        return true;
    case 3:
        m = {VK_MBUTTON,       WM_MBUTTONDOWN, WM_MBUTTONUP,      WM_MBUTTONDBLCLK,
             WM_NCMBUTTONDOWN, WM_NCMBUTTONUP, WM_NCMBUTTONDBLCLK};
        return true;
    case 4:
    case 5:
        m = {button == 4 ? static_cast<UINT>(VK_XBUTTON1) : static_cast<UINT>(VK_XBUTTON2),
             WM_XBUTTONDOWN,
             WM_XBUTTONUP,
             WM_XBUTTONDBLCLK,
             WM_NCXBUTTONDOWN,
             WM_NCXBUTTONUP,
             WM_NCXBUTTONDBLCLK};
        return true;
    default:
        return false;
    }
}

int DoubleClickSize(int metric, int fallback)
{
    const int v = GetSystemMetrics(metric);
    return v > 0 ? v : fallback;
}

// A press is the second of a double click when it follows a press of the same button on the
// same window and area within the double-click time and rectangle. The pair is used up: a third
// press starts again.
bool IsDoubleClickLocked(MouseState& s, HWND hwnd, int button, bool nonClient, DWORD time, POINT pt)
{
    const LastPress& p = s.lastPress;
    // The DWORD subtraction survives the wrap of the tick count: a press at 0xFFFFFFF0 and one at
    // 0x00000010 are 32 ms apart. Both distances are measured from the first press, half the
    // rectangle each way.
    const bool dbl =
        p.valid && p.hwnd == hwnd && p.button == button && p.nonClient == nonClient &&
        static_cast<DWORD>(time - p.time) <= s.doubleClickTime &&
        std::abs(pt.x - p.pt.x) <= DoubleClickSize(SM_CXDOUBLECLK, win32::mouse::kDoubleClickWidth) / 2 &&
        std::abs(pt.y - p.pt.y) <= DoubleClickSize(SM_CYDOUBLECLK, win32::mouse::kDoubleClickHeight) / 2;
    if (dbl)
        s.lastPress.valid = false;
    else
        s.lastPress = {true, hwnd, button, nonClient, time, pt};
    return dbl;
}

bool CanActivateByClick(HWND root)
{
    const DWORD ex = static_cast<DWORD>(GetWindowLongPtrA(root, GWL_EXSTYLE));
    return IsWindowVisible(root) && IsWindowEnabled(root) && !(ex & WS_EX_NOACTIVATE) && !IsChildStyle(root);
}

// The order matters: the position is routed first, then the key state changes, then the target is
// found, activation and cursor are settled and last the button message is posted. Handlers run in
// between, so the window is checked again after them.
void OnButton(const display::Event& e, bool down)
{
    ButtonMessages m;
    if (!MessagesOfButton(e.button, m))
        return;
    const DWORD time = EventTime(e.time);
    const POINT pt = TakePosition(e.x, e.y);
    // Runs before SetAsyncKeyDown so that the move carries the flags from before this change: a
    // move leading to a left press does not yet report MK_LBUTTON from this press.
    Route(pt, win32::input::detail::CurrentMouseKeyFlags(), time, false); // the move that led here
    win32::keyboard::SetAsyncKeyDown(m.vk, down);
    WPARAM mk = FlagsFromState(e.state);
    const WPARAM bit = e.button == 1   ? MK_LBUTTON
                       : e.button == 2 ? MK_RBUTTON
                       : e.button == 3 ? MK_MBUTTON
                       : e.button == 4 ? MK_XBUTTON1
                                       : MK_XBUTTON2;
    // The result must not depend on whether e.state was read before or after the change, so the
    // button's own bit is forced: set in a down message, cleared in an up message.
    mk = down ? (mk | bit) : (mk & ~bit);
    const bool held = ((mk & ~bit) & kButtonFlags) != 0; // another button was down already
    // Looked up again because the handlers run by Route may have changed the capture or the
    // windows.
    const Target t = FindTarget(pt, !down);
    {
        MouseState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        // Only the first button down chooses the pressed window and only the last one up clears
        // it. With left down in A, then right down over B, A stays pressed until both are up. The
        // clearing follows FindTarget, which still needs the value for this release.
        if (down && !held)
            s.pressed = t.hit == HTERROR ? nullptr : t.hwnd;
        else if (!down && !(mk & kButtonFlags))
            s.pressed = nullptr;
    }
    if (!t.hwnd)
        return;
    const bool client = t.hit == HTCLIENT;
    UINT msg = down ? (client ? m.down : m.ncDown) : (client ? m.up : m.ncUp);
    // WM_SETCURSOR and WM_MOUSEACTIVATE name the client message; the hit code tells the area.
    const UINT named = down ? m.down : m.up;
    // A disabled top-level window only hears of the click through WM_SETCURSOR; it is neither
    // activated nor given the button message.
    if (t.hit == HTERROR)
    {
        SendMessageA(t.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(t.hwnd), MAKELPARAM(HTERROR, named));
        return;
    }
    bool eat = false;
    if (down && !t.captured)
    {
        HWND root = GetAncestor(t.hwnd, GA_ROOT);
        if (!root)
            root = t.hwnd;
        HWND active = win32::focus::detail::ActiveWindowOfThread(ThreadOf(root));
        // A child of the active window is asked too, since it is not itself the active window; the
        // root != active test below then keeps the root from being activated again.
        if (t.hwnd != active)
        {
            const LRESULT ma = SendMessageA(t.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                            MAKELPARAM(t.hit, named));
            eat = ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT;
            const bool activate = ma != MA_NOACTIVATE && ma != MA_NOACTIVATEANDEAT;
            if (activate && root != active && IsWindow(root) && CanActivateByClick(root))
                win32::focus::detail::ActivateByClick(root);
        }
    }
    if (!IsWindow(t.hwnd))
        return;
    if (!t.captured)
        SendMessageA(t.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(t.hwnd), MAKELPARAM(t.hit, named));
    // An eating answer drops only the button message; activation and WM_SETCURSOR have already
    // happened.
    if (eat || !IsWindow(t.hwnd))
        return;
    if (down)
    {
        // The client area has double clicks only when its class asks for them.
        const bool allowed = !client || (GetClassLongPtrA(t.hwnd, GCL_STYLE) & CS_DBLCLKS);
        MouseState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        // The double-click check stands first in the condition because it also records the press.
        // It must run even when the class does not allow double clicks, or lastPress would go
        // stale.
        if (IsDoubleClickLocked(s, t.hwnd, e.button, !client, time, pt) && allowed)
            msg = client ? m.dbl : m.ncDbl;
    }
    // The X button number belongs in the high word: button 5 gives XBUTTON2 << 16, that is
    // 0x20000, while buttons 1 to 3 leave it zero.
    const WPARAM xbutton = e.button >= 4 ? static_cast<WPARAM>(e.button == 4 ? XBUTTON1 : XBUTTON2) << 16 : 0;
    if (client)
    {
        POINT c = pt;
        ScreenToClient(t.hwnd, &c);
        win32::PostInputMessage(t.hwnd, msg, mk | xbutton, PointLParam(c), time, pt);
    }
    else
    {
        win32::PostInputMessage(t.hwnd, msg, static_cast<WPARAM>(t.hit) | xbutton, PointLParam(pt), time, pt);
    }
}

// The wheel follows the keyboard target rather than the window under the pointer, and its point
// stays in screen coordinates. Without a target the event is dropped after the position was taken.
void OnWheel(const display::Event& e)
{
    const POINT pt = TakePosition(e.x, e.y);
    bool system = false;
    HWND target = win32::focus::detail::KeyTarget(e.window, system);
    if (!target)
        return;
    const WPARAM mk = FlagsFromState(e.state);
    // The cast through SHORT keeps the sign in the high word: a delta of -120 becomes 0xFF88.
    const WORD delta = static_cast<WORD>(static_cast<SHORT>(e.wheelDelta));
    win32::PostInputMessage(target, e.horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, MAKEWPARAM(mk, delta),
                            PointLParam(pt), EventTime(e.time), pt);
}

void OnPointerLeave()
{
    MouseState& s = State();
    std::vector<Leave> leaves;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // The capturing window goes on receiving the pointer outside our windows, so nothing is
        // reset while the capture lasts.
        if (s.capture)
            return;
        // An empty target matches neither slot, so both tracking requests end and those that asked
        // for a leave get it.
        UpdateTrackingLocked(s, Target{}, s.routedPos, leaves);
        s.under = nullptr;
        s.underHit = HTNOWHERE;
        s.routed = false;
        s.pointerNative = 0;
    }
    PostLeaves(leaves);
}

// Fires for a hover slot whose id matches. It either waits longer, because the clock was restarted
// by a move, or reports the hover once. With no matching slot it just kills its timer, which is
// why other code may clear a slot without stopping the timer.
void CALLBACK HoverTimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    MouseState& s = State();
    HWND hwnd = nullptr;
    bool client = true;
    int hit = HTNOWHERE;
    UINT remaining = 0;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Tracking* t = s.client.hwnd && s.client.hover && s.client.timer == id            ? &s.client
                      : s.nonClient.hwnd && s.nonClient.hover && s.nonClient.timer == id ? &s.nonClient
                                                                                         : nullptr;
        if (t)
        {
            const std::uint64_t elapsed = win32::ClockMs() - t->start;
            if (elapsed < t->hoverTime)
            {
                // With a hover time of 400 ms and a restart at 300 ms, the timer fires at 400 with
                // 100 elapsed and is set again for 300. The same id is used, as the slot still
                // holds it.
                remaining = static_cast<UINT>(t->hoverTime - elapsed);
            }
            else
            {
                hwnd = t->hwnd;
                client = t == &s.client;
                hit = s.underHit;
                // A hover is reported once per request. The slot stays only if a leave is still
                // wanted.
                t->hover = false;
                t->timer = 0;
                if (!t->leave)
                    *t = Tracking{};
            }
        }
    }
    if (remaining)
    {
        SetTimer(nullptr, id, remaining, HoverTimerProc);
        return;
    }
    KillTimer(nullptr, id);
    if (!hwnd || !IsWindow(hwnd))
        return;
    const POINT pt = win32::pointer::Position();
    if (client)
    {
        POINT c = pt;
        ScreenToClient(hwnd, &c);
        PostMessageA(hwnd, WM_MOUSEHOVER, win32::input::detail::CurrentMouseKeyFlags(), PointLParam(c));
    }
    else
    {
        PostMessageA(hwnd, WM_NCMOUSEHOVER, static_cast<WPARAM>(hit), PointLParam(pt));
    }
}

} // namespace

HWND SetCapture(HWND hWnd)
{
    if (!hWnd)
    {
        HWND previous = GetCapture();
        ReleaseCapture();
        return previous;
    }
    // Only a window of the calling thread may take the capture; the error code separates a foreign
    // window from an invalid one.
    if (!IsWindow(hWnd) || ThreadOf(hWnd) != GetCurrentThreadId())
    {
        SetLastError(IsWindow(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    MouseState& s = State();
    const display::NativeId native = NativeOf(hWnd);
    HWND previous;
    DWORD previousThread;
    display::NativeId oldGrab;
    {
        // The new capture is in place before the old window hears WM_CAPTURECHANGED, so a handler
        // that calls GetCapture on this thread already sees the new owner.
        std::lock_guard<std::mutex> guard(s.lock);
        previous = s.capture;
        previousThread = s.captureThread;
        oldGrab = s.grab;
        s.capture = hWnd;
        s.captureThread = GetCurrentThreadId();
        s.grab = native;
    }
    // The grab belongs to the native window, so it is left alone when both captures share one.
    // Otherwise the old grab is released before the new one is taken.
    if (win32::input::detail::DriverInUse() && oldGrab != native)
    {
        if (oldGrab)
            display::GetDriver().GrabPointer(oldGrab, false);
        if (native)
            display::GetDriver().GrabPointer(native, true);
    }
    if (previous && previous != hWnd && IsWindow(previous))
        SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    // A previous capture of another thread is reported as null, in line with GetCapture.
    return previousThread == GetCurrentThreadId() ? previous : nullptr;
}

// Succeeds without doing anything when the calling thread does not hold the capture. The state is
// cleared before WM_CAPTURECHANGED, so a nested ReleaseCapture from the handler ends at once.
BOOL ReleaseCapture()
{
    MouseState& s = State();
    HWND previous;
    display::NativeId oldGrab;
    bool routed;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.capture || s.captureThread != GetCurrentThreadId())
            return TRUE;
        previous = s.capture;
        oldGrab = s.grab;
        // Remembers whether a pointer position has been routed since the last reset; without one
        // there is no window to inform after the release.
        routed = s.routed;
        s.capture = nullptr;
        s.captureThread = 0;
        s.grab = 0;
    }
    if (oldGrab && win32::input::detail::DriverInUse())
        display::GetDriver().GrabPointer(oldGrab, false);
    if (IsWindow(previous))
        SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
    // As after a real move: the window under the pointer learns it is there.
    if (routed)
        Route(win32::pointer::Position(), win32::input::detail::CurrentMouseKeyFlags(), EventTime(0), true);
    return TRUE;
}

HWND GetCapture()
{
    MouseState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.captureThread == GetCurrentThreadId() ? s.capture : nullptr;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack)
{
    if (!lpEventTrack || lpEventTrack->cbSize != sizeof(TRACKMOUSEEVENT))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    TRACKMOUSEEVENT& r = *lpEventTrack;
    MouseState& s = State();
    // A query needs no valid window and overwrites the caller's structure. The client slot is
    // reported first; the non-client slot shows only when the client one is unused.
    if (r.dwFlags & TME_QUERY)
    {
        std::lock_guard<std::mutex> guard(s.lock);
        const bool client = s.client.hwnd != nullptr;
        const Tracking& t = client ? s.client : s.nonClient;
        r.dwFlags =
            (t.leave ? TME_LEAVE : 0) | (t.hover ? TME_HOVER : 0) | (t.hwnd && !client ? TME_NONCLIENT : 0);
        r.hwndTrack = t.hwnd;
        r.dwHoverTime = t.hwnd ? t.hoverTime : 0;
        return TRUE;
    }
    if (!IsWindow(r.hwndTrack))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (ThreadOf(r.hwndTrack) != GetCurrentThreadId())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const bool client = !(r.dwFlags & TME_NONCLIENT);
    if (r.dwFlags & TME_CANCEL)
    {
        UINT_PTR timer = 0;
        {
            std::lock_guard<std::mutex> guard(s.lock);
            Tracking& t = client ? s.client : s.nonClient;
            // Cancelling for a window that is not the tracked one changes nothing and still
            // succeeds.
            if (t.hwnd != r.hwndTrack)
                return TRUE;
            if (r.dwFlags & TME_HOVER)
            {
                t.hover = false;
                timer = t.timer;
                t.timer = 0;
            }
            if (r.dwFlags & TME_LEAVE)
                t.leave = false;
            // The slot is freed only when neither request is left, so cancelling the hover keeps a
            // pending leave.
            if (!t.hover && !t.leave)
                t = Tracking{};
        }
        if (timer)
            KillTimer(nullptr, timer);
        return TRUE;
    }
    if (!(r.dwFlags & (TME_HOVER | TME_LEAVE)))
        return TRUE;
    const POINT pt = win32::pointer::Position();
    const Target target = FindTarget(pt);
    // A temporary slot lets OverTracked judge the requested window before the shared slot is
    // touched.
    Tracking probe;
    probe.hwnd = r.hwndTrack;
    if (!OverTracked(probe, target, client))
    {
        // The pointer is elsewhere already: the leave comes at once, a hover never.
        if (r.dwFlags & TME_LEAVE)
            PostMessageA(r.hwndTrack, client ? WM_MOUSELEAVE : WM_NCMOUSELEAVE, 0, 0);
        return TRUE;
    }
    UINT_PTR staleTimer = 0;
    bool startHover = false;
    UINT hoverTime = 0;
    UINT_PTR timer = 0;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Tracking& t = client ? s.client : s.nonClient;
        // Another window replaces the slot's owner without a leave message to the old one. A
        // repeated request for the same window adds to it: a leave followed by a hover keeps both
        // and reuses the timer id.
        if (t.hwnd != r.hwndTrack)
        {
            staleTimer = t.timer;
            t = Tracking{};
            t.hwnd = r.hwndTrack;
        }
        if (r.dwFlags & TME_LEAVE)
            t.leave = true;
        if (r.dwFlags & TME_HOVER)
        {
            t.hover = true;
            t.hoverTime = r.dwHoverTime == HOVER_DEFAULT ? win32::mouse::kDefaultHoverTime : r.dwHoverTime;
            t.origin = pt;
            t.start = win32::ClockMs();
            startHover = true;
            hoverTime = t.hoverTime;
            timer = t.timer;
        }
    }
    if (staleTimer && staleTimer != timer)
        KillTimer(nullptr, staleTimer);
    if (startHover)
    {
        const UINT_PTR id = SetTimer(nullptr, timer, hoverTime, HoverTimerProc);
        std::lock_guard<std::mutex> guard(s.lock);
        Tracking& t = client ? s.client : s.nonClient;
        // The lock was free while the timer was set, so the slot may have changed. In that case
        // the id is not stored, and HoverTimerProc kills the timer when it fires.
        if (t.hwnd == r.hwndTrack && t.hover)
            t.timer = id;
    }
    return TRUE;
}

UINT GetDoubleClickTime()
{
    MouseState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.doubleClickTime;
}

// Zero restores the default of 500 ms.
BOOL SetDoubleClickTime(UINT uInterval)
{
    MouseState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.doubleClickTime = uInterval ? uInterval : 500;
    return TRUE;
}

namespace win32::mouse
{

// Forgets capture, tracking and presses without sending messages or releasing a grab at the
// driver. Hover timers still running find empty slots and stop; the double-click time survives.
void Reset()
{
    MouseState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    const UINT dbl = s.doubleClickTime;
    s.capture = nullptr;
    s.captureThread = 0;
    s.grab = 0;
    s.under = nullptr;
    s.underHit = HTNOWHERE;
    s.routed = false;
    s.pointerNative = 0;
    s.lastPress = LastPress{};
    s.pressed = nullptr;
    s.client = Tracking{};
    s.nonClient = Tracking{};
    s.doubleClickTime = dbl;
}

} // namespace win32::mouse

namespace win32::mouse::detail
{

// The entry point for display events; kinds not listed here are ignored.
void HandlePointerEvent(const display::Event& e)
{
    switch (e.kind)
    {
    case display::Event::Kind::MouseMove:
    {
        const POINT pt = TakePosition(e.x, e.y);
        Route(pt, FlagsFromState(e.state), EventTime(e.time), false);
        break;
    }
    case display::Event::Kind::ButtonDown:
        OnButton(e, true);
        break;
    case display::Event::Kind::ButtonUp:
        OnButton(e, false);
        break;
    case display::Event::Kind::Wheel:
        OnWheel(e);
        break;
    case display::Event::Kind::PointerLeave:
        OnPointerLeave();
        break;
    default:
        break;
    }
}

// An active grab takes precedence, since pointerNative is not updated while the capture holds.
display::NativeId PointerNative()
{
    MouseState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.grab ? s.grab : s.pointerNative;
}

// Clears each reference to the window or one of its descendants, for a window being hidden or
// destroyed. Inside relies on IsChild, so the parent links must still exist when this is called.
void WindowGone(HWND hwnd, bool destroyed)
{
    MouseState& s = State();
    std::vector<Leave> leaves;
    HWND lostCapture = nullptr;
    display::NativeId oldGrab = 0;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (Inside(hwnd, s.under))
        {
            s.under = nullptr;
            s.underHit = HTNOWHERE;
            s.routed = false; // the next move finds the window now under the pointer
        }
        if (Inside(hwnd, s.lastPress.hwnd))
            s.lastPress = LastPress{};
        if (Inside(hwnd, s.pressed))
            s.pressed = nullptr;
        for (bool client : {true, false})
        {
            Tracking& t = client ? s.client : s.nonClient;
            if (!Inside(hwnd, t.hwnd))
                continue;
            // A hidden window is no longer under the pointer; a destroyed one hears nothing.
            if (!destroyed && t.leave)
                leaves.push_back(
                    {t.hwnd, client ? static_cast<UINT>(WM_MOUSELEAVE) : static_cast<UINT>(WM_NCMOUSELEAVE)});
            t = Tracking{};
        }
        // Hiding a window does not take its capture away; only destruction does. The state is
        // cleared here first, and the grab release and WM_CAPTURECHANGED follow once the lock is
        // free.
        if (destroyed && Inside(hwnd, s.capture))
        {
            lostCapture = s.capture;
            oldGrab = s.grab;
            s.capture = nullptr;
            s.captureThread = 0;
            s.grab = 0;
        }
    }
    PostLeaves(leaves);
    if (oldGrab && win32::input::detail::DriverInUse())
        display::GetDriver().GrabPointer(oldGrab, false);
    if (lostCapture)
        SendMessageA(lostCapture, WM_CAPTURECHANGED, 0, 0);
}

} // namespace win32::mouse::detail
