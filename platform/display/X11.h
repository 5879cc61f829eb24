// The X11 display: native windows are X windows, drawn with XShm where the server shares memory
// with us (XPutImage otherwise), X input becomes display events with Windows virtual-key codes.
// Our windows carry no decorations of the window manager unless asked (the program draws its own
// frames); popups are override-redirect; stay-on-top, tool windows and owners are told to the
// window manager through the EWMH hints. The CLIPBOARD selection carries the clipboard, and files
// dropped by other programs (XDND) arrive as DropFiles.
//
// Xlib types stay inside the driver's files (X11Impl.h): window code never sees them. NativeId is
// the X window id.
#pragma once
#include "Display.h"

#include <memory>

namespace display
{

class X11 : public Driver
{
  public:
    // Connects to the named display (null: $DISPLAY); null when there is no X server to talk to.
    static std::unique_ptr<X11> Open(const char* displayName);
    ~X11() override;

    const char* Name() const override { return "x11"; }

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
    // Asks the window manager to activate the window (_NET_ACTIVE_WINDOW); without one it takes
    // the keyboard itself.
    void Raise(NativeId id) override;
    // Sets the X input focus, with and without a window manager; a window not yet viewable gets it
    // when it is. Answering WM_TAKE_FOCUS and handing the focus to the owner of a window that goes
    // belong to the same rule: the keyboard stays with the window the program made active.
    void Activate(NativeId id) override;
    void SetZOrder(const std::vector<NativeId>& topToBottom) override;
    void SetShape(NativeId id, const std::vector<Rect>& rects) override;
    void Present(NativeId id, const raster::Surface& pixels, const Rect& dirty) override;
    // The constant alpha goes to the compositor as _NET_WM_WINDOW_OPACITY. Without a compositor
    // the window's pixels are mixed here with what lay beneath the window when it was mapped.
    void SetLayering(NativeId id, const Layering& layering) override;
    // Shared memory (MIT-SHM) in the server's pixel format, when the server has both.
    std::unique_ptr<SurfaceMemory> AllocSurface(NativeId id, int width, int height) override;

    void SetCursor(NativeId id, Cursor cursor) override;
    void GetPointer(int& x, int& y) const override;
    void WarpPointer(int x, int y) override;
    void GrabPointer(NativeId id, bool grab) override;

    bool GrabHotKey(uint32_t vk, uint32_t modifiers, bool grab) override;

    // The root window's pixels (false on a Wayland session's X server, which shows no other
    // program); the active window (_NET_ACTIVE_WINDOW, else the input focus), framed by the
    // window manager's frame; the XFIXES pointer image.
    bool ReadScreen(const Rect& area, raster::OwnedSurface& out) override;
    bool ForegroundWindow(ScreenWindow& out) override;
    bool ScreenWindowAt(int x, int y, ScreenWindow& out) override;
    bool GetScreenWindow(NativeId id, ScreenWindow& out) override;
    bool GetPointerImage(PointerImage& out) override;

    bool Poll(Event& event) override;
    void Wait(int timeoutMs) override;
    void Wake() override;

    void SetClipboardOffer(const std::vector<std::string>& types, ClipboardSource source) override;
    void ClaimClipboard() override;
    bool OwnsClipboard() const override;
    std::vector<std::string> ClipboardTypes() override;
    bool ReadClipboard(const std::string& type, std::string& data) override;

    // Whether windows are drawn through shared memory.
    bool UsesShm() const;
    // Waits until the X server has handled every request made so far.
    void Sync();
    // X protocol errors reported to any connection of this process (they are counted, never fatal).
    static unsigned long ErrorCount();

    struct Impl;

  private:
    explicit X11(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

} // namespace display
