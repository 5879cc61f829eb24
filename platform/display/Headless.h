// The headless display: native windows live only in memory and input is injected by tests. It
// keeps what a real screen would show (each window's last presented pixels, its rectangle,
// visibility, Z order and shape) so tests can read it back, and it emulates the pointer: position,
// the window under it, grabs and the leave notice.
//
// The screen is 1920x1080 unless BROVISTA_SCREEN="WxH" says otherwise; the work area is the
// screen without a 40-pixel panel at the bottom unless BROVISTA_WORKAREA="WxH+X+Y" says otherwise.
#pragma once
#include "Display.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>

namespace display
{

class Headless : public Driver
{
  public:
    Headless();

    const char* Name() const override { return "headless"; }

    Rect ScreenRect() const override;
    Rect WorkArea() const override;
    Rect VirtualScreen() const override;
    std::vector<Rect> Monitors() const override;

    NativeId Create(const Rect& rect, const NativeWindowStyle& style, const std::string& title) override;
    void Destroy(NativeId id) override;
    void SetVisible(NativeId id, bool visible) override;
    bool SetIconic(NativeId id, bool iconic) override;
    void SetRect(NativeId id, const Rect& rect) override;
    void SetTitle(NativeId id, const std::string& title) override;
    void SetStyle(NativeId id, const NativeWindowStyle& style) override;
    // Brings the window to the top of its band (popups over topmost over the rest) and gives a
    // visible, non-popup window the keyboard focus (FocusOut / FocusIn when the focus changes).
    void Raise(NativeId id) override;
    // Gives a visible, non-popup window the keyboard focus, a hidden one once it shows; focus
    // events not yet polled that this overtakes are dropped, as the program has moved on.
    void Activate(NativeId id) override;
    // The windows named go on top in that order; the others follow in their order.
    void SetZOrder(const std::vector<NativeId>& topToBottom) override;
    void SetShape(NativeId id, const std::vector<Rect>& rects) override;
    void Present(NativeId id, const raster::Surface& pixels, const Rect& dirty) override;
    void SetLayering(NativeId id, const Layering& layering) override;

    void SetCursor(NativeId id, Cursor cursor) override;
    void GetPointer(int& x, int& y) const override;
    // Moves the pointer as a real move would: the window under it gets a MouseMove.
    void WarpPointer(int x, int y) override;
    void GrabPointer(NativeId id, bool grab) override;

    bool GrabHotKey(uint32_t vk, uint32_t modifiers, bool grab) override;

    bool Poll(Event& event) override;
    void Wait(int timeoutMs) override;
    void Wake() override;

    // The screen is what ComposeScreen shows. The foreground window is the focus window (one of
    // ours), unless a window of another program was made the foreground (SetForeignForeground);
    // the pointer image is known only when a test gave one.
    bool ReadScreen(const Rect& area, raster::OwnedSurface& out) override;
    bool ForegroundWindow(ScreenWindow& out) override;
    bool ScreenWindowAt(int x, int y, ScreenWindow& out) override;
    bool GetScreenWindow(NativeId id, ScreenWindow& out) override;
    bool GetPointerImage(PointerImage& out) override;

    void SetClipboardOffer(const std::vector<std::string>& types, ClipboardSource source) override;
    void ClaimClipboard() override;
    bool OwnsClipboard() const override;
    std::vector<std::string> ClipboardTypes() override;
    bool ReadClipboard(const std::string& type, std::string& data) override;

    // Screen set-up. SetScreen makes one monitor of that size with the default work area.
    void SetScreen(int width, int height);
    void SetWorkArea(const Rect& rect);
    void SetMonitors(const std::vector<Rect>& monitors); // the first is the primary one

    // Input, as the user would make it. Pointer events go to the grabbing window, else to the
    // window a held button was pressed over (the implicit grab, which ends with the last button
    // up), else to the visible window under the point that takes the pointer (none: nothing is
    // delivered). The pointer leaving the
    // last of our windows, by moving or by the window going away, delivers PointerLeave (held back while
    // grabbed; its window is 0 when that window is gone). Keys go to the focus window (0 when
    // none has it). Times are stamped when missing.
    void Inject(const Event& event);
    void InjectMouseMove(int x, int y);
    void InjectButton(int x, int y, int button, bool down); // button 1 left, 2 right, 3 middle, 4/5 X
    void InjectWheel(int x, int y, int delta, bool horizontal = false);
    void InjectKey(uint32_t vk, bool down, const std::string& text = {}, bool repeat = false);
    void InjectChar(const std::string& text);
    void InjectCloseRequest(NativeId id);
    // The window manager bringing an iconified window back.
    void InjectRestore(NativeId id);
    // Whether a window manager keeps icons (it does unless told otherwise).
    void SetWindowManager(bool present);
    // Another program holds (or gives back) this hot key.
    void SetForeignHotKey(uint32_t vk, uint32_t modifiers, bool held);
    // Another program's window takes the keyboard (id 0: it gives it back), or shows at its frame
    // for ScreenWindowAt, over ours; its id must not be one of ours. Its pixels are not drawn.
    void SetForeignForeground(const ScreenWindow& window);
    void SetForeignWindows(const std::vector<ScreenWindow>& topToBottom);
    // The pointer image the screen shows (an empty one: unknown).
    void SetPointerImage(const PointerImage& image);
    // Whether ReadScreen can read the screen (it can unless told otherwise), as a display that
    // hides other programs' windows cannot.
    void SetScreenReadable(bool readable);
    // Another program takes the clipboard with these types and data.
    void InjectForeignClipboard(const std::map<std::string, std::string>& content);

    // What the screen shows.
    struct WindowInfo
    {
        Rect rect;
        NativeWindowStyle style;
        std::string title;
        bool visible = false;
        bool iconic = false; // among the window manager's icons
        std::vector<Rect> shape;
        Cursor cursor = Cursor::Arrow;
        int presentCount = 0;
        Layering layering;
    };
    bool GetWindowInfo(NativeId id, WindowInfo& info) const;
    std::vector<NativeId> ZOrder() const; // every window, top to bottom
    NativeId WindowAt(int x, int y) const;
    NativeId FocusWindow() const;
    NativeId GrabWindow() const;
    bool HotKeyGrabbed(uint32_t vk, uint32_t modifiers) const;
    size_t PendingEvents() const;
    // The window's last presented pixels: the window's size, black where nothing was presented
    // (empty before the first Present); null for an unknown window. Valid until the window
    // changes; CopyPresentedPixels is the thread-safe form.
    const raster::Surface* PresentedPixels(NativeId id) const;
    bool CopyPresentedPixels(NativeId id, raster::OwnedSurface& out) const;
    // The screen's pixels in `area` (screen coordinates) as a screen would show them: the visible
    // windows from the bottom up, layered ones mixed with what lies beneath, black where there is
    // no window.
    raster::OwnedSurface ComposeScreen(const Rect& area) const;

  private:
    struct Window
    {
        WindowInfo info;
        raster::OwnedSurface pixels;
        bool shown = false; // as SetVisible asked; an icon is not seen
    };
    void ShowLocked(NativeId id, Window& w, bool visible);

    Window* Find(NativeId id);
    const Window* Find(NativeId id) const;
    int Band(const Window& w) const;
    void PlaceOnTop(NativeId id);
    NativeId WindowAtLocked(int x, int y) const;
    void PushLocked(Event event);
    void SetFocusLocked(NativeId id);
    void PointerEventLocked(Event event);
    void LeaveCheckLocked();
    uint32_t ModifierStateLocked() const;

    mutable std::mutex m_lock;
    std::condition_variable m_signal;
    bool m_woken = false;
    std::deque<Event> m_events;

    Rect m_screen;
    Rect m_workArea;
    std::vector<Rect> m_monitors;
    bool m_windowManager = true;

    NativeId m_nextId = 1; // past the last id handed out
    std::map<NativeId, Window> m_windows;
    std::vector<NativeId> m_zOrder; // top to bottom

    int m_pointerX = 0, m_pointerY = 0;
    // Whether the pointer was last in one of our windows, and which, for the leave notice.
    bool m_pointerInside = false;
    NativeId m_pointerWindow = 0;
    NativeId m_grab = 0;
    NativeId m_implicitGrab = 0;
    NativeId m_focus = 0;
    NativeId m_focusWanted = 0; // activated while hidden
    uint32_t m_buttons = 0;
    bool m_shift = false, m_control = false, m_alt = false, m_win = false;

    std::set<std::pair<uint32_t, uint32_t>> m_hotKeys, m_foreignHotKeys;

    ScreenWindow m_foreignForeground;
    std::vector<ScreenWindow> m_foreignWindows;
    PointerImage m_pointerImage;
    bool m_screenReadable = true;

    std::vector<std::string> m_offerTypes;
    ClipboardSource m_offerSource;
    bool m_ownsClipboard = false;
    std::map<std::string, std::string> m_foreignClipboard;
};

// Installs a fresh headless driver as the process's driver and returns it.
Headless& UseHeadless();

} // namespace display
