// The window system's own records, shared by the files of the window core (window, class,
// message, paint, defwnd, scroll, dialog): the window objects and their tree, the class records,
// the one lock that guards them, and the geometry helpers. Not for the program's code.
//
// Locking: every field of a window or class record is read and written under Lock(). Window
// procedures are never called with the lock held, so a procedure may call any window function.
#pragma once
#include "Display.h"
#include "class.h"
#include "raster/Rect.h"
#include "raster/Region.h"
#include "raster/Surface.h"
#include "window.h"
#include "windowsurface.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// Flags SetWindowPos puts into WM_WINDOWPOSCHANGED for DefWindowProc: the client area did not
// change size or place, so no WM_SIZE or WM_MOVE is due.
#define SWP_NOCLIENTSIZE 0x0800
#define SWP_NOCLIENTMOVE 0x1000

namespace win32::wnd
{

struct ClassRecord
{
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtraSize = 0;
    int wndExtraSize = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    LPCSTR menuName = nullptr; // an id, or points into menuNameText
    std::string menuNameText;
    bool system = false;
    std::vector<BYTE> extra;
    int windows = 0; // live windows of the class
};

struct Prop
{
    std::string name; // empty for an atom-named property
    ATOM atom = 0;
    HANDLE data = nullptr;
};

struct Window
{
    HWND hwnd = nullptr;
    std::shared_ptr<ClassRecord> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    Window* parent = nullptr; // the desktop or the message root for top-level windows
    HWND owner = nullptr;
    std::vector<Window*> children; // front to back
    RECT rect{};                   // in the parent's client coordinates (the screen for top-level windows)
    RECT client{};                 // in window coordinates
    std::string text;
    UINT_PTR id = 0; // the menu of a top-level window, the control id of a child
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    std::vector<Prop> props;
    std::thread::id thread;
    DWORD threadId = 0;

    // Painting, in window coordinates.
    raster::Region update;
    bool erasePending = false;   // WM_ERASEBKGND due at the next BeginPaint
    bool ncPaintPending = false; // WM_NCPAINT due
    bool internalPaint = false;  // RDW_INTERNALPAINT
    bool redrawOff = false;      // WM_SETREDRAW FALSE
    bool hasRegion = false;
    raster::Region region; // window region, window coordinates
    HRGN regionHandle = nullptr;

    // Top-level windows only.
    display::NativeId native = 0;
    std::unique_ptr<WindowSurface> surface;
    raster::Region dirty; // surface pixels not yet presented
    bool shapeSent = false;
    display::Rect pendingNativeRect; // where the display moved the window
    bool nativeMovedPending = false;
    bool nativeClosePending = false;

    // Placement.
    RECT normalRect{};
    POINT minPos{-1, -1};
    POINT maxPos{-1, -1};
    bool restoreMaximized = false;
    bool iconified = false; // minimised into the window manager's icons (else shown minimised by us)

    // Life.
    bool created = false;    // WM_NCCREATE has been answered
    bool destroying = false; // DestroyWindow has begun
    bool ncActive = false;   // the frame is drawn active
    bool isDesktop = false;
    bool isMessageRoot = false;
    HWND lastActivePopup = nullptr;
    UINT uiState = 0; // the keyboard cues hidden: UISF_HIDEFOCUS | UISF_HIDEACCEL
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;

    // Layered windows.
    BYTE layeredAlpha = 255;
    COLORREF layeredKey = 0;
    DWORD layeredFlags = 0;  // LWA_… after SetLayeredWindowAttributes, ULW_… after UpdateLayeredWindow
    bool layeredSet = false; // a layered window shows nothing before this
    bool layeredByUpdate = false; // its pixels are those UpdateLayeredWindow handed over
    bool layeredPerPixel = false; // those pixels carry premultiplied alpha
    std::unique_ptr<raster::OwnedSurface> layeredPixels;

    bool IsTopLevel() const { return parent && (parent->isDesktop || parent->isMessageRoot); }
    bool IsChild() const { return (style & WS_CHILD) && parent && !IsTopLevel(); }
    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
};

std::recursive_mutex& Lock();

// class: the class of a name or atom for a module: the module's own class, else a global or
// system class of that name. Null when there is none.
std::shared_ptr<ClassRecord> FindClass(LPCSTR nameOrAtom, HINSTANCE instance);
using Guard = std::lock_guard<std::recursive_mutex>;

// The window behind a handle, or null (with ERROR_INVALID_WINDOW_HANDLE when setError). Only
// valid while the lock is held.
Window* Get(HWND hwnd, bool setError = true);
Window* Desktop();
Window* MessageRoot();
// Enters a new window into the handle table; takes it out again (the caller unlinks it).
void AddWindow(std::shared_ptr<Window> w);
std::shared_ptr<Window> RemoveWindow(HWND hwnd);
// All live windows in creation order.
std::vector<Window*> AllWindows();
// Windows of a thread, parents before their children.
std::vector<HWND> ThreadWindows(std::thread::id thread);

// Geometry, under the lock. Screen position of the window's top-left corner and of its client
// area's top-left corner.
POINT WindowOrigin(const Window* w);
POINT ClientOrigin(const Window* w);
// The top-level window holding the window (itself for a top-level window).
Window* TopLevelOf(Window* w);
// The window's top-left corner in its top-level window's surface.
POINT OffsetInTopLevel(const Window* w);
// The window and all its ancestors are visible (the desktop counts as visible).
bool IsVisibleChain(const Window* w);
bool IsAncestor(const Window* ancestor, const Window* w);
// Class and window names compare without regard to ASCII case.
bool NameEquals(const std::string& a, LPCSTR b);

// The part of the window (or of its client area) that its painting may touch, in the coordinates
// of its top-level window's surface: within every ancestor's client area, outside siblings above
// it where WS_CLIPSIBLINGS says so, outside its visible children when clipChildren, within the
// window regions. Empty while the window is not visible.
raster::Region VisibleRegion(const Window* w, bool clientOnly, bool clipChildren, bool clipSiblings);

inline raster::Rect ToRect(const RECT& r)
{
    return raster::Rect(r.left, r.top, r.right, r.bottom);
}
inline RECT ToRECT(const raster::Rect& r)
{
    return RECT{r.left, r.top, r.right, r.bottom};
}

// The window procedure's call, made without the lock: the procedure of hwnd read under the lock,
// then called. 0 for a window that is gone.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Windows-side effects of the other files.
// paint: a change of geometry or visibility; marks what needs painting.
void InvalidateWindowArea(Window* w, const raster::Region& windowArea, bool erase, bool frame, bool children);
// paint: presents what was drawn into the top-level surfaces of the calling thread.
void PresentThreadWindows();
// paint: the window moved, changed size, shape or visibility: the DCs drawing into its
// top-level surface follow.
void GeometryChanged(Window* w);
// paint: keeps the surface of a visible top-level window the window's size (a hidden one's follows
// when it is shown).
void SyncSurfaceSize(Window* top);
// paint: the calling thread's next window that needs WM_PAINT, or null (hwnd filter as
// PeekMessage's).
HWND NextWindowToPaint(HWND filter);
// paint: the window is going away: drop its paint state and DCs.
void ForgetPaintState(Window* w);
// paint: sends WM_NCPAINT and WM_ERASEBKGND now where due (RDW_ERASENOW), for the window and,
// with children, its descendants of the calling thread.
void EraseNow(HWND hwnd, bool children);
// defwnd: the default frame's width on each side for the styles (no menu).
RECT FrameInsets(DWORD style, DWORD exStyle);
// window: sends WM_GETMINMAXINFO with the defaults filled in.
MINMAXINFO GetMinMaxInfo(HWND hwnd);
// window: driver style of a top-level window.
display::NativeWindowStyle NativeStyleOf(const Window* w);
// message: runs the message loop's idle work (presenting) for the calling thread.
void IdleFlush();
// message: top-level windows now exist, so the queues read the display's events.
void SetDisplayActive();
// message: the calling thread has its queue (before its first window exists, so that other
// threads can send to the window at once).
void EnsureThreadQueue();
bool DisplayIsActive();
// window: the top-level windows of this process (not message-only), front to back.
std::vector<HWND> TopLevelWindows();
// window: a thread ended; its windows go without messages.
void ForgetThreadWindows(std::thread::id thread);
// window: applies a move or close request of the display to a native window (on its thread);
// false when nothing was pending.
bool HandleNativeChange(HWND hwnd);
// paint: the display needs the rectangle (screen coordinates) of a native window again.
void NativeExposed(display::NativeId id, const display::Rect& rect);

} // namespace win32::wnd
