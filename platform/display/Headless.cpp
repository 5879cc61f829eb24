/*
 * Simulates a desktop wholly in memory: screen and monitors, stacked windows with their pixels,
 * focus, pointer, keys, hot keys and clipboard. Window calls and injected input change this state
 * under m_lock and, where a window should hear of it, queue an Event; Poll hands events out in
 * order, and Wait sleeps until one is queued or Wake is called. Pointer events find their window
 * through the z-order and the grabs, while key events go to the focused window. Find, Band,
 * PlaceOnTop and the methods ending in Locked expect m_lock to be held already. As std::mutex is
 * not recursive, a method that takes the lock itself must not be called with it held.
 */
#include "Headless.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace display
{
namespace
{

constexpr int kDefaultWidth = 1920;
constexpr int kDefaultHeight = 1080;
constexpr int kPanelHeight = 40;
// Also bounds the origin in ParseGeometry, so x + w is at most 65534 and cannot overflow an int.
constexpr int kMaxSide = 32767;
// Kept pixels stop at this side: a window rectangle from bad input must not eat the memory.
constexpr int kMaxPixelSide = 16384;

// Windows virtual-key codes of the modifier keys.
constexpr uint32_t kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12;
constexpr uint32_t kVkLShift = 0xA0, kVkRShift = 0xA1, kVkLControl = 0xA2, kVkRControl = 0xA3,
                   kVkLMenu = 0xA4, kVkRMenu = 0xA5, kVkLWin = 0x5B, kVkRWin = 0x5C;

// "WxH" or "WxH+X+Y" with sides 1..32767; false for anything else.
bool ParseGeometry(const char* text, Rect& rect, bool withOrigin)
{
    // std::getenv gives null for a variable that is not set, which counts as no geometry.
    if (!text)
        return false;
    int w = 0, h = 0, x = 0, y = 0, used = 0;
    // %n stores the number of characters read and is not counted in the result, so a full match
    // gives 2 or 4. "1280x720" gives n = 2 and used = 8, where the terminator stands;
    // "1280x720abc" has 'a' there and is refused. A negative origin is written after the plus, as
    // in "800x600+-10+0".
    int n = withOrigin ? std::sscanf(text, "%dx%d+%d+%d%n", &w, &h, &x, &y, &used)
                       : std::sscanf(text, "%dx%d%n", &w, &h, &used);
    if (n != (withOrigin ? 4 : 2) || text[used] != '\0')
        return false;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || x < -kMaxSide || y < -kMaxSide || x > kMaxSide ||
        y > kMaxSide)
        return false;
    // Written only on success, so the caller's rectangle keeps its value when the text is refused.
    // "800x600+100+50" becomes {100, 50, 900, 650}.
    rect = {x, y, x + w, y + h};
    return true;
}

// Leaves out a strip at the bottom: a 1920x1080 screen gets a work area ending at 1040. On a
// screen lower than the strip, the bottom stops at the top instead of going above it.
Rect DefaultWorkArea(const Rect& screen)
{
    Rect work = screen;
    work.bottom = std::max(work.top, work.bottom - kPanelHeight);
    return work;
}

// Right and bottom edges are outside, so of two windows side by side only one contains a point on
// their common edge.
bool Contains(const Rect& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

Rect Intersect(const Rect& a, const Rect& b)
{
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that merely touch do not overlap: {0, 0, 10, 10} and {10, 0, 20, 10} give left =
    // right = 10, so the default Rect is returned instead of one with no width.
    if (r.right <= r.left || r.bottom <= r.top)
        return {};
    return r;
}

// A rectangle whose sides are crossed has a negative width or height, which becomes 0 here.
int ClampSide(int side)
{
    return std::clamp(side, 0, kMaxPixelSide);
}

// Keeps the part of the old pixels that still fits; the rest is black.
void ResizeKeeping(raster::OwnedSurface& pixels, int width, int height)
{
    // Clamped before the comparison, so a window 20000 wide whose pixels already stop at 16384 is
    // not reallocated on each call.
    width = ClampSide(width);
    height = ClampSide(height);
    if (pixels.width == width && pixels.height == height)
        return;
    try
    {
        raster::OwnedSurface fresh(width, height, 0xFF000000u);
        int w = std::min(width, pixels.width), h = std::min(height, pixels.height);
        // Copied row by row, at four bytes a pixel, because the two surfaces differ in size and
        // their rows do not line up in memory.
        for (int y = 0; y < h; ++y)
            std::memcpy(fresh.Row(y), pixels.Row(y), static_cast<size_t>(w) * 4);
        pixels = std::move(fresh);
    }
    catch (const std::bad_alloc&)
    {
        // Out of memory costs the window its picture, not the process: ComposeScreen skips an
        // empty surface, and the next Present tries to allocate again.
        pixels.Resize(0, 0);
    }
}

} // namespace

Headless::Headless()
{
    Rect screen{0, 0, kDefaultWidth, kDefaultHeight};
    // The result can be ignored because the default size stays in place when parsing fails.
    ParseGeometry(std::getenv("BROVISTA_SCREEN"), screen, false);
    SetScreen(screen.Width(), screen.Height());
    Rect work;
    // Must come after SetScreen, which resets the work area to the default one.
    if (ParseGeometry(std::getenv("BROVISTA_WORKAREA"), work, true))
        SetWorkArea(work);
}

// ---- screen ----

Rect Headless::ScreenRect() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_screen;
}

Rect Headless::WorkArea() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_workArea;
}

// The smallest rectangle around all monitors. Monitors {0, 0, 1920, 1080} and {-1280, 0, 0, 1024}
// give {-1280, 0, 1920, 1080}, so its origin may be negative.
Rect Headless::VirtualScreen() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    Rect all = m_screen;
    for (const Rect& m : m_monitors)
    {
        all.left = std::min(all.left, m.left);
        all.top = std::min(all.top, m.top);
        all.right = std::max(all.right, m.right);
        all.bottom = std::max(all.bottom, m.bottom);
    }
    return all;
}

std::vector<Rect> Headless::Monitors() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_monitors;
}

// Starts the layout afresh with a single monitor, so an earlier SetWorkArea or SetMonitors is lost
// and has to be repeated afterwards.
void Headless::SetScreen(int width, int height)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_screen = {0, 0, std::clamp(width, 1, kMaxSide), std::clamp(height, 1, kMaxSide)};
    m_workArea = DefaultWorkArea(m_screen);
    m_monitors = {m_screen};
}

void Headless::SetWorkArea(const Rect& rect)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_workArea = rect;
}

// The first monitor becomes the main screen, and the work area is derived from it again. An empty
// list is ignored, so there is always a monitor to report.
void Headless::SetMonitors(const std::vector<Rect>& monitors)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (monitors.empty())
        return;
    m_monitors = monitors;
    m_screen = monitors.front();
    m_workArea = DefaultWorkArea(m_screen);
}

// ---- windows ----

Headless::Window* Headless::Find(NativeId id)
{
    // The pointer leads into m_windows, so use it only while m_lock is held: a Destroy from
    // another thread would leave it dangling.
    auto it = m_windows.find(id);
    return it == m_windows.end() ? nullptr : &it->second;
}

const Headless::Window* Headless::Find(NativeId id) const
{
    auto it = m_windows.find(id);
    return it == m_windows.end() ? nullptr : &it->second;
}

// Stacking layer of a window: popups above topmost windows, and those above the rest. A window
// that is both popup and topmost counts as a popup.
int Headless::Band(const Window& w) const
{
    if (w.info.style.popup)
        return 2;
    return w.info.style.topmost ? 1 : 0;
}

// Moves a window to the top of its own band, not of the whole stack. With popup P, topmost T and
// plain window A in m_zOrder, top first, placing plain window B gives P, T, B, A.
void Headless::PlaceOnTop(NativeId id)
{
    const Window* w = Find(id);
    if (!w)
        return;
    // The old entry goes first, so that an id never stands in the order twice.
    m_zOrder.erase(std::remove(m_zOrder.begin(), m_zOrder.end(), id), m_zOrder.end());
    int band = Band(*w);
    // Stops at the first window of the same or a lower band; if there is none, the window goes to
    // the bottom.
    auto at = std::find_if(m_zOrder.begin(), m_zOrder.end(),
                           [&](NativeId other)
                           {
                               const Window* o = Find(other);
                               return o && Band(*o) <= band;
                           });
    m_zOrder.insert(at, id);
}

NativeId Headless::Create(const Rect& rect, const NativeWindowStyle& style, const std::string& title)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Ids are unique across the drivers a process makes one after another (tests do), so a window
    // left over from an earlier one is never taken for a new window.
    static std::atomic<NativeId> s_nextId{1};
    NativeId id = s_nextId++;
    // Poll uses this bound to tell ids that may belong to destroyed windows from ids this driver
    // has not reached yet.
    m_nextId = id + 1;
    Window& w = m_windows[id];
    w.info.rect = rect;
    w.info.style = style;
    w.info.title = title;
    // Comes after the entry and its style are stored, because PlaceOnTop looks the window up and
    // takes its band from the style.
    PlaceOnTop(id);
    return id;
}

void Headless::Destroy(NativeId id)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_windows.erase(id))
        return;
    m_zOrder.erase(std::remove(m_zOrder.begin(), m_zOrder.end(), id), m_zOrder.end());
    // Focus is dropped without a FocusOut, since Poll would discard an event for a window that no
    // longer exists.
    if (m_focus == id)
        m_focus = 0;
    if (m_focusWanted == id)
        m_focusWanted = 0;
    if (m_grab == id)
        m_grab = 0;
    if (m_implicitGrab == id)
        m_implicitGrab = 0;
    // Runs after the grab is cleared, because a grab in force holds the leave back.
    LeaveCheckLocked();
}

void Headless::SetVisible(NativeId id, bool visible)
{
    std::lock_guard<std::mutex> hold(m_lock);
    Window* w = Find(id);
    if (!w)
        return;
    // shown is what the caller asked for and info.visible what can be seen. Showing an iconic
    // window is therefore only remembered, and takes effect when it is restored.
    w->shown = visible;
    ShowLocked(id, *w, visible && !w->info.iconic);
}

bool Headless::SetIconic(NativeId id, bool iconic)
{
    std::lock_guard<std::mutex> hold(m_lock);
    Window* w = Find(id);
    // Without a window manager nothing could bring an iconic window back, so only minimizing is
    // refused; clearing the state still works.
    if (!w || (iconic && !m_windowManager))
        return false;
    w->info.iconic = iconic;
    ShowLocked(id, *w, w->shown && !iconic);
    return true;
}

void Headless::SetWindowManager(bool present)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_windowManager = present;
}

// Makes the effective visibility change and settles focus, grabs and pointer with it. An unchanged
// state returns early, so repeated calls queue no further events.
void Headless::ShowLocked(NativeId id, Window& window, bool visible)
{
    Window* w = &window;
    if (w->info.visible == visible)
        return;
    w->info.visible = visible;
    if (visible)
    {
        // Carries out an Activate that came while the window was hidden.
        if (m_focusWanted == id)
        {
            m_focusWanted = 0;
            SetFocusLocked(id);
        }
        return;
    }
    if (m_focusWanted == id)
        m_focusWanted = 0;
    // The window still exists, so unlike in Destroy it is sent a FocusOut.
    if (m_focus == id)
        SetFocusLocked(0);
    if (m_grab == id) // a grab ends when its window can no longer be seen
        m_grab = 0;
    if (m_implicitGrab == id)
        m_implicitGrab = 0;
    LeaveCheckLocked();
}

// Moves or resizes a window. Pixels are resized only once there are some; before that, Present
// allocates them at the size the window then has.
void Headless::SetRect(NativeId id, const Rect& rect)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (Window* w = Find(id))
    {
        w->info.rect = rect;
        if (!w->pixels.IsEmpty())
            ResizeKeeping(w->pixels, rect.Width(), rect.Height());
        // The window may have moved from under a pointer that stood still.
        LeaveCheckLocked();
    }
}

void Headless::SetTitle(NativeId id, const std::string& title)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (Window* w = Find(id))
        w->info.title = title;
}

void Headless::SetStyle(NativeId id, const NativeWindowStyle& style)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (Window* w = Find(id))
    {
        // Restacking only on a change of band keeps other style changes from raising the window.
        // After a change it goes to the top of its new band.
        bool bandChanged = style.topmost != w->info.style.topmost || style.popup != w->info.style.popup;
        w->info.style = style;
        if (bandChanged)
            PlaceOnTop(id);
    }
}

// Raising also gives the focus, except to popups and hidden windows.
void Headless::Raise(NativeId id)
{
    std::lock_guard<std::mutex> hold(m_lock);
    Window* w = Find(id);
    if (!w)
        return;
    PlaceOnTop(id);
    if (w->info.visible && !w->info.style.popup)
        SetFocusLocked(id);
}

// Gives the focus without changing the stacking; popups never get it this way.
void Headless::Activate(NativeId id)
{
    std::lock_guard<std::mutex> hold(m_lock);
    Window* w = Find(id);
    if (!w || w->info.style.popup)
        return;
    // Unread focus events that contradict this call are removed first. Say focus went from A to B
    // and FocusOut A and FocusIn B are still queued: Activate(A) drops both, then SetFocusLocked
    // queues FocusOut B and FocusIn A, so A does not first hear that it lost the focus.
    std::erase_if(m_events,
                  [id](const Event& e)
                  {
                      return (e.kind == Event::Kind::FocusIn && e.window != id) ||
                             (e.kind == Event::Kind::FocusOut && e.window == id);
                  });
    // A hidden window cannot take the focus yet, so the wish waits for ShowLocked. Only the latest
    // wish is kept, and activating a visible window cancels it.
    if (!w->info.visible)
    {
        m_focusWanted = id;
        return;
    }
    m_focusWanted = 0;
    SetFocusLocked(id);
}

// Ids without a window and repeated ids are skipped, and windows not listed follow below in their
// old order: A, B, C with the list {C, C} becomes C, A, B. The list is taken as given, without
// regard to Band.
void Headless::SetZOrder(const std::vector<NativeId>& topToBottom)
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<NativeId> order;
    for (NativeId id : topToBottom)
        if (Find(id) && std::find(order.begin(), order.end(), id) == order.end())
            order.push_back(id);
    for (NativeId id : m_zOrder)
        if (std::find(order.begin(), order.end(), id) == order.end())
            order.push_back(id);
    m_zOrder = std::move(order);
}

void Headless::SetShape(NativeId id, const std::vector<Rect>& rects)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (Window* w = Find(id))
    {
        // The rectangles are relative to the window's top left corner. An empty list removes the
        // shape, which makes the whole window count again.
        w->info.shape.clear();
        for (const Rect& r : rects)
            if (r.right > r.left && r.bottom > r.top)
                w->info.shape.push_back(r);
        // A shape of nothing but empty rectangles still hides the whole window.
        if (w->info.shape.empty() && !rects.empty())
            w->info.shape.push_back({0, 0, 0, 0});
    }
    // The pointer may now be over a part that the new shape has cut away.
    LeaveCheckLocked();
}

void Headless::Present(NativeId id, const raster::Surface& pixels, const Rect& dirty)
{
    std::lock_guard<std::mutex> hold(m_lock);
    Window* w = Find(id);
    if (!w)
        return;
    // The first frame allocates at the window's size, not at that of the surface handed in.
    if (w->pixels.IsEmpty())
        ResizeKeeping(w->pixels, w->info.rect.Width(), w->info.rect.Height());
    // Counted before the checks below, so a frame without usable pixels still counts.
    ++w->info.presentCount;
    if (pixels.IsEmpty() || pixels.stride < pixels.width)
        return;
    // Clipped to both surfaces, because either may be smaller than the dirty area. With dirty {0,
    // 0, 300, 200}, a frame of that size and kept pixels 250 wide, 250 pixels a row are copied.
    Rect area = Intersect(dirty, {0, 0, pixels.width, pixels.height});
    area = Intersect(area, {0, 0, w->pixels.width, w->pixels.height});
    for (int y = area.top; y < area.bottom; ++y)
        std::memcpy(w->pixels.Row(y) + area.left, pixels.Row(y) + area.left,
                    static_cast<size_t>(area.Width()) * 4);
}

// Layering is kept beside the pixels and applied in ComposeScreen, so changing it needs no new
// Present.
void Headless::SetLayering(NativeId id, const Layering& layering)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (Window* w = Find(id))
        w->info.layering = layering;
}

// Paints the visible windows over black from the bottom of the stack up, so that each is blended
// onto what lies below it. The area is in screen coordinates.
raster::OwnedSurface Headless::ComposeScreen(const Rect& area) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    raster::OwnedSurface out(std::max(area.Width(), 0), std::max(area.Height(), 0), 0xFF000000u);
    for (auto it = m_zOrder.rbegin(); it != m_zOrder.rend(); ++it)
    {
        const Window* w = Find(*it);
        if (!w || !w->info.visible || w->pixels.IsEmpty())
            continue;
        const Rect& wr = w->info.rect;
        std::vector<Rect> parts = w->info.shape;
        if (parts.empty())
            parts.push_back({0, 0, wr.Width(), wr.Height()});
        for (Rect part : parts)
        {
            // Shape parts are clipped to the kept pixels, which are smaller than the window when a
            // side goes beyond kMaxPixelSide.
            part = Intersect(part, {0, 0, w->pixels.width, w->pixels.height});
            const Rect screenPart{part.left + wr.left, part.top + wr.top, part.right + wr.left,
                                  part.bottom + wr.top};
            const Rect r = Intersect(screenPart, area);
            // The loops run in screen coordinates and convert for each surface: with the window at
            // left 100 and the area at left 50, screen x 120 reads src[20] and writes dst[70].
            for (int y = r.top; y < r.bottom; ++y)
            {
                const uint32_t* src = w->pixels.Row(y - wr.top);
                uint32_t* dst = out.Row(y - area.top);
                for (int x = r.left; x < r.right; ++x)
                    dst[x - area.left] = BlendLayered(w->info.layering, src[x - wr.left], dst[x - area.left]);
            }
        }
    }
    return out;
}

bool Headless::GetWindowInfo(NativeId id, WindowInfo& info) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    const Window* w = Find(id);
    if (!w)
        return false;
    info = w->info;
    return true;
}

std::vector<NativeId> Headless::ZOrder() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_zOrder;
}

NativeId Headless::WindowAt(int x, int y) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return WindowAtLocked(x, y);
}

// Searches from the top down for the window that gets input at a screen point. Windows transparent
// to input and gaps in a shape let the search go on to the window below; 0 means none, as real ids
// start at 1.
NativeId Headless::WindowAtLocked(int x, int y) const
{
    for (NativeId id : m_zOrder)
    {
        const Window* w = Find(id);
        if (!w || !w->info.visible || w->info.style.inputTransparent || !Contains(w->info.rect, x, y))
            continue;
        if (w->info.shape.empty())
            return id;
        int wx = x - w->info.rect.left, wy = y - w->info.rect.top;
        for (const Rect& r : w->info.shape)
            if (Contains(r, wx, wy))
                return id;
    }
    return 0;
}

bool Headless::ReadScreen(const Rect& area, raster::OwnedSurface& out)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_screenReadable)
            return false;
    }
    out = ComposeScreen(area);
    return true;
}

bool Headless::ForegroundWindow(ScreenWindow& out)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // A foreign foreground window goes before our own focus; an id of 0 means that none is set.
    if (m_foreignForeground.id)
    {
        out = m_foreignForeground;
        return true;
    }
    const Window* w = Find(m_focus);
    if (!w)
        return false;
    out = ScreenWindow{m_focus, w->info.rect, w->info.rect, 0};
    return true;
}

// Looks through the foreign windows only. The list runs from top to bottom, so the first hit is
// the uppermost one.
bool Headless::ScreenWindowAt(int x, int y, ScreenWindow& out)
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (const ScreenWindow& w : m_foreignWindows)
        if (Contains(w.frame, x, y))
        {
            out = w;
            return true;
        }
    return false;
}

bool Headless::GetScreenWindow(NativeId id, ScreenWindow& out)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The test for a nonzero id keeps a lookup of 0 from matching a foreground window that was
    // never set.
    if (id && id == m_foreignForeground.id)
    {
        out = m_foreignForeground;
        return true;
    }
    for (const ScreenWindow& w : m_foreignWindows)
        if (w.id == id)
        {
            out = w;
            return true;
        }
    const Window* w = Find(id);
    if (!w)
        return false;
    out = ScreenWindow{id, w->info.rect, w->info.rect, 0};
    return true;
}

bool Headless::GetPointerImage(PointerImage& out)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_pointerImage.pixels.empty())
        return false;
    out = m_pointerImage;
    return true;
}

void Headless::SetForeignForeground(const ScreenWindow& window)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_foreignForeground = window;
}

void Headless::SetForeignWindows(const std::vector<ScreenWindow>& topToBottom)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_foreignWindows = topToBottom;
}

void Headless::SetPointerImage(const PointerImage& image)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_pointerImage = image;
}

void Headless::SetScreenReadable(bool readable)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_screenReadable = readable;
}

NativeId Headless::FocusWindow() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_focus;
}

NativeId Headless::GrabWindow() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_grab;
}

size_t Headless::PendingEvents() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_events.size();
}

// The pointer outlives the lock: later Present and SetRect calls change what it shows, and Destroy
// ends it. CopyPresentedPixels copies under the lock and has no such tie.
const raster::Surface* Headless::PresentedPixels(NativeId id) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    const Window* w = Find(id);
    return w ? &w->pixels : nullptr;
}

bool Headless::CopyPresentedPixels(NativeId id, raster::OwnedSurface& out) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    const Window* w = Find(id);
    if (!w)
        return false;
    out = w->pixels;
    return true;
}

// ---- pointer ----

void Headless::SetCursor(NativeId id, Cursor cursor)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (Window* w = Find(id))
        w->info.cursor = cursor;
}

void Headless::GetPointer(int& x, int& y) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    x = m_pointerX;
    y = m_pointerY;
}

// Goes the same way as real movement, so a warp also queues a MouseMove and may cause a leave.
void Headless::WarpPointer(int x, int y)
{
    InjectMouseMove(x, y);
}

void Headless::GrabPointer(NativeId id, bool grab)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (grab)
    {
        const Window* w = Find(id);
        if (w && w->info.visible) // as on X, only a window that can be seen can grab
        {
            m_grab = id;
            m_implicitGrab = 0; // taken over by the explicit grab, which ends both
        }
        return;
    }
    // Releasing ends the explicit grab whichever window holds it; the id is not looked at.
    if (!m_grab)
        return;
    m_grab = 0;
    // The leave held back during the grab is due now if the pointer is outside our windows.
    LeaveCheckLocked();
}

// Queues one PointerLeave when the pointer was over our windows and no longer is. Clearing
// m_pointerInside stops repeats until a pointer event finds a window again. An explicit grab holds
// the leave back, an implicit one does not.
void Headless::LeaveCheckLocked()
{
    if (!m_pointerInside || m_grab || WindowAtLocked(m_pointerX, m_pointerY))
        return;
    Event leave;
    leave.kind = Event::Kind::PointerLeave;
    // The window may be the one just destroyed; its id would make Poll drop the leave, so 0 is
    // sent instead.
    leave.window = Find(m_pointerWindow) ? m_pointerWindow : 0;
    m_pointerInside = false;
    m_pointerWindow = 0;
    PushLocked(leave);
}

uint32_t Headless::ModifierStateLocked() const
{
    return m_buttons | (m_shift ? uint32_t(kShift) : 0u) | (m_control ? uint32_t(kControl) : 0u) |
           (m_alt ? uint32_t(kAlt) : 0u) | (m_win ? uint32_t(kWin) : 0u);
}

void Headless::PointerEventLocked(Event event)
{
    // Stored before anything else, because LeaveCheckLocked tests the stored position.
    m_pointerX = event.x;
    m_pointerY = event.y;
    NativeId under = WindowAtLocked(event.x, event.y);
    // As an X server does: a press with no grab in force grabs the pointer for the window it
    // went to until the last button is up, so the drag's moves and its release reach that window
    // wherever they happen.
    if (event.kind == Event::Kind::ButtonDown && !m_grab && !m_implicitGrab)
        m_implicitGrab = under;
    // An explicit grab wins over an implicit one, and both over the window under the pointer. The
    // target is chosen before the release below ends the implicit grab, so the final ButtonUp
    // still reaches the window where the drag began.
    NativeId target = m_grab ? m_grab : m_implicitGrab ? m_implicitGrab : under;
    if (event.kind == Event::Kind::ButtonUp && m_buttons == 0)
        m_implicitGrab = 0;
    // Follows the window under the pointer, not the target. During a drag off our windows, the
    // leave is thus queued ahead of the move that the grabbing window still gets.
    if (under)
    {
        m_pointerInside = true;
        m_pointerWindow = under;
    }
    else
        LeaveCheckLocked();
    if (!target)
        return;
    event.window = target;
    event.state = ModifierStateLocked();
    PushLocked(std::move(event));
}

void Headless::InjectMouseMove(int x, int y)
{
    std::lock_guard<std::mutex> hold(m_lock);
    Event e;
    e.kind = Event::Kind::MouseMove;
    e.x = x;
    e.y = y;
    PointerEventLocked(e);
}

void Headless::InjectButton(int x, int y, int button, bool down)
{
    static const uint32_t masks[] = {0, kLeftButton, kRightButton, kMiddleButton, kX1Button, kX2Button};
    if (button < 1 || button > 5)
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    // A click somewhere new first sends a move, so the window learns the position before the
    // press. That move still carries the old button state.
    if (x != m_pointerX || y != m_pointerY)
    {
        Event move;
        move.kind = Event::Kind::MouseMove;
        move.x = x;
        move.y = y;
        PointerEventLocked(move);
    }
    // Changed before the event is built, so a press includes its own button in the state and a
    // release does not. PointerEventLocked also relies on it to see that the last button is up.
    if (down)
        m_buttons |= masks[button];
    else
        m_buttons &= ~masks[button];
    Event e;
    e.kind = down ? Event::Kind::ButtonDown : Event::Kind::ButtonUp;
    e.x = x;
    e.y = y;
    e.button = button;
    PointerEventLocked(e);
}

void Headless::InjectWheel(int x, int y, int delta, bool horizontal)
{
    std::lock_guard<std::mutex> hold(m_lock);
    Event e;
    e.kind = Event::Kind::Wheel;
    e.x = x;
    e.y = y;
    e.wheelDelta = delta;
    e.horizontal = horizontal;
    PointerEventLocked(e);
}

// ---- keyboard ----

void Headless::SetFocusLocked(NativeId id)
{
    // Setting the same focus again queues nothing. Otherwise the old window's FocusOut comes
    // before the new one's FocusIn, and an id of 0 just takes the focus away.
    if (m_focus == id)
        return;
    if (m_focus)
    {
        Event out;
        out.kind = Event::Kind::FocusOut;
        out.window = m_focus;
        PushLocked(out);
    }
    m_focus = id;
    if (id)
    {
        Event in;
        in.kind = Event::Kind::FocusIn;
        in.window = id;
        PushLocked(in);
    }
}

void Headless::InjectKey(uint32_t vk, bool down, const std::string& text, bool repeat)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Modifiers are updated before the state is read, so pressing Shift already carries kShift and
    // releasing it no longer does. The left, right and plain codes share one flag.
    switch (vk)
    {
    case kVkShift:
    case kVkLShift:
    case kVkRShift:
        m_shift = down;
        break;
    case kVkControl:
    case kVkLControl:
    case kVkRControl:
        m_control = down;
        break;
    case kVkMenu:
    case kVkLMenu:
    case kVkRMenu:
        m_alt = down;
        break;
    case kVkLWin:
    case kVkRWin:
        m_win = down;
        break;
    default:
        break;
    }
    Event e;
    e.kind = down ? Event::Kind::KeyDown : Event::Kind::KeyUp;
    // With no focus this is 0, and Poll still delivers the event, as it does for InjectChar.
    e.window = m_focus;
    e.vk = vk;
    e.repeat = down && repeat;
    // Of the Control and Alt codes, only the right-hand ones count as extended.
    e.extended =
        vk == kVkRControl || vk == kVkRMenu || (vk >= 0x21 && vk <= 0x28) || vk == 0x2D || vk == 0x2E;
    e.state = ModifierStateLocked();
    if (down)
        e.text = text;
    PushLocked(std::move(e));
}

void Headless::InjectChar(const std::string& text)
{
    std::lock_guard<std::mutex> hold(m_lock);
    Event e;
    e.kind = Event::Kind::Char;
    e.window = m_focus;
    e.text = text;
    e.state = ModifierStateLocked();
    PushLocked(std::move(e));
}

void Headless::InjectRestore(NativeId id)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        Window* w = Find(id);
        if (!w || !w->info.iconic)
            return;
        w->info.iconic = false; // the window manager shows it again before telling us
        // A window hidden through SetVisible stays hidden even when it is no longer iconic. Any
        // FocusIn queued here comes before the Restore, which is sent after the lock is released
        // because Inject takes it again.
        ShowLocked(id, *w, w->shown);
    }
    Event e;
    e.kind = Event::Kind::Restore;
    e.window = id;
    Inject(e);
}

// Only asks: the window stays until somebody calls Destroy.
void Headless::InjectCloseRequest(NativeId id)
{
    Event e;
    e.kind = Event::Kind::CloseRequest;
    e.window = id;
    Inject(e);
}

// ---- events ----

void Headless::PushLocked(Event event)
{
    // A time of 0 means not set, so an injected event may bring its own time.
    if (!event.time)
        event.time = static_cast<uint32_t>(EventClockMs());
    m_events.push_back(std::move(event));
    m_signal.notify_all();
}

void Headless::Inject(const Event& event)
{
    std::lock_guard<std::mutex> hold(m_lock);
    PushLocked(event);
}

bool Headless::Poll(Event& event)
{
    std::lock_guard<std::mutex> hold(m_lock);
    while (!m_events.empty())
    {
        Event next = std::move(m_events.front());
        m_events.pop_front();
        // Events still queued for a window destroyed since are dropped, as the X server would.
        if (next.window && next.window < m_nextId && !Find(next.window))
            continue;
        event = std::move(next);
        return true;
    }
    return false;
}

// A negative timeout waits without limit. Events are left for Poll, which may still return false
// after this, by timeout, by Wake or because the queued events were for destroyed windows.
void Headless::Wait(int timeoutMs)
{
    std::unique_lock<std::mutex> hold(m_lock);
    auto ready = [this] { return m_woken || !m_events.empty(); };
    if (timeoutMs < 0)
        m_signal.wait(hold, ready);
    else
        m_signal.wait_for(hold, std::chrono::milliseconds(timeoutMs), ready);
    // Cleared on each return, so one Wake ends one wait. Because the flag stays set until then, a
    // Wake that comes before Wait is not lost.
    m_woken = false;
}

void Headless::Wake()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_woken = true;
    m_signal.notify_all();
}

// ---- hot keys ----

bool Headless::GrabHotKey(uint32_t vk, uint32_t modifiers, bool grab)
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto key = std::make_pair(vk, modifiers);
    // Letting go reports whether the combination was held. Grabbing it twice succeeds both times,
    // but a combination held by another program is refused.
    if (!grab)
        return m_hotKeys.erase(key) > 0;
    if (m_foreignHotKeys.count(key))
        return false;
    m_hotKeys.insert(key);
    return true;
}

void Headless::SetForeignHotKey(uint32_t vk, uint32_t modifiers, bool held)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (held)
        m_foreignHotKeys.insert({vk, modifiers});
    else
        m_foreignHotKeys.erase({vk, modifiers});
}

bool Headless::HotKeyGrabbed(uint32_t vk, uint32_t modifiers) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_hotKeys.count({vk, modifiers}) > 0;
}

// ---- clipboard ----

void Headless::SetClipboardOffer(const std::vector<std::string>& types, ClipboardSource source)
{
    // Only stores the offer; it is not used until ClaimClipboard has made the clipboard ours.
    std::lock_guard<std::mutex> hold(m_lock);
    m_offerTypes = types;
    m_offerSource = std::move(source);
}

void Headless::ClaimClipboard()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_ownsClipboard = true;
    m_foreignClipboard.clear();
}

bool Headless::OwnsClipboard() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_ownsClipboard;
}

// While the clipboard is ours the offered types are listed, otherwise those another program left.
std::vector<std::string> Headless::ClipboardTypes()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_ownsClipboard)
        return m_offerTypes;
    std::vector<std::string> types;
    for (const auto& [type, data] : m_foreignClipboard)
        types.push_back(type);
    return types;
}

bool Headless::ReadClipboard(const std::string& type, std::string& data)
{
    ClipboardSource source;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_ownsClipboard)
        {
            auto it = m_foreignClipboard.find(type);
            if (it == m_foreignClipboard.end())
                return false;
            data = it->second;
            return true;
        }
        // A type that was not offered is refused without asking the source.
        if (std::find(m_offerTypes.begin(), m_offerTypes.end(), type) == m_offerTypes.end())
            return false;
        // Copied, so that a SetClipboardOffer during the call cannot replace the source while it
        // runs.
        source = m_offerSource;
    }
    // Outside the lock: the source may well call the driver itself.
    return source && source(type, data);
}

// Acts as another program taking the clipboard. Our offer stays stored but goes unused until the
// next ClaimClipboard.
void Headless::InjectForeignClipboard(const std::map<std::string, std::string>& content)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_ownsClipboard = false;
    m_foreignClipboard = content;
    Event e;
    e.kind = Event::Kind::ClipboardChanged;
    PushLocked(e);
}

} // namespace display
