// The display driver interface: the only way the window system reaches a screen. Two drivers sit
// behind it: "headless" (windows live only in memory, input is injected by tests) and "x11"
// (top-level windows are X windows). BROVISTA_DISPLAY=headless|x11 chooses; the default is x11
// when DISPLAY is set and the X server answers, else headless. Window code never calls Xlib.
// Every driver is thread-safe.
//
// Coordinates are screen pixels. A native window is a top-level window of the window system;
// child windows are drawn by the window system into their top-level's surface.
#pragma once
#include "raster/Surface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace display
{

typedef uint32_t NativeId; // 0 is none

struct Rect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

enum class Cursor
{
    Arrow,
    IBeam,
    Wait,
    Cross,
    UpArrow,
    SizeNWSE,
    SizeNESW,
    SizeWE,
    SizeNS,
    SizeAll,
    No,
    Hand,
    AppStarting,
    Help,
    Hidden
};

struct NativeWindowStyle
{
    bool decorated = false; // drawn by the window manager; ours are drawn by the program itself
    bool topmost = false;
    bool toolWindow = false;       // not on the task bar
    bool popup = false;            // menus, tooltips: not managed
    bool inputTransparent = false; // the pointer passes through to what lies beneath
    NativeId owner = 0;
};

// How a layered window mixes with what lies beneath it.
struct Layering
{
    bool layered = false;
    uint8_t alpha = 255;   // applied to the whole window
    bool colorKey = false; // pixels of `key` (0xRRGGBB) are holes
    uint32_t key = 0;
    bool perPixel = false; // the pixels carry their own alpha, colours premultiplied by it
};

// One pixel of a layered window over the pixel `below`; the result is opaque.
uint32_t BlendLayered(const Layering& layering, uint32_t pixel, uint32_t below);

// Modifier and button state at the time of an event, as it is after the event (a press of the
// left button carries kLeftButton, its release does not), as window messages report it.
enum : uint32_t
{
    kShift = 1,
    kControl = 2,
    kAlt = 4,
    kLeftButton = 8,
    kRightButton = 16,
    kMiddleButton = 32,
    kX1Button = 64,
    kX2Button = 128,
    kWin = 256
};

// Modifiers of a hot key, as RegisterHotKey takes them (MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN).
enum : uint32_t
{
    kHotKeyAlt = 1,
    kHotKeyControl = 2,
    kHotKeyShift = 4,
    kHotKeyWin = 8
};

struct Event
{
    enum class Kind
    {
        None,
        // Pointer: x, y in screen coordinates; button 1 left, 2 right, 3 middle, 4/5 X1/X2.
        MouseMove,
        ButtonDown,
        ButtonUp,
        Wheel,
        // Keys: vk, scan, repeat, extended; KeyDown carries in `text` what the key typed (UTF-8).
        KeyDown,
        KeyUp,
        // Text typed without a key of its own (input methods).
        Char,
        // `rect` (screen coordinates) needs presenting again.
        Expose,
        // The window manager moved or resized the window: `rect`.
        Moved,
        // The user asked the window manager to close the window.
        CloseRequest,
        // The user brought an iconified window back through the window manager.
        Restore,
        // Keyboard focus of the native window.
        FocusIn,
        FocusOut,
        // The pointer left every window of ours.
        PointerLeave,
        // Another program took the clipboard.
        ClipboardChanged,
        // Files dropped from another program: `files`, at x, y.
        DropFiles,
    };
    Kind kind = Kind::None;
    NativeId window = 0;
    int x = 0, y = 0;
    int button = 0;
    int wheelDelta = 0;      // multiples of 120, positive away from the user (or to the right)
    bool horizontal = false; // Wheel: the sideways wheel
    // Keys: the left/right forms for Shift, Control and Alt (VK_LSHIFT ... VK_RMENU); 0 for a key
    // with no virtual-key code.
    uint32_t vk = 0;
    uint32_t scan = 0;
    bool repeat = false;
    bool extended = false; // the key is one of the keyboard's extended keys (lParam bit 24)
    uint32_t state = 0;    // modifiers and buttons, see above
    uint32_t time = 0;     // milliseconds of the event clock (SetEventClock)
    Rect rect;
    std::string text;
    std::vector<std::string> files;
};

// Pixel memory a driver hands out for a native window's surface (memory the display server
// shares with us): the window system draws into it, and presenting it needs no copy. It may
// outlive its window and its driver.
class SurfaceMemory
{
  public:
    virtual ~SurfaceMemory() = default;
    // 0xAARRGGBB words of the size asked for, `stride` >= width; undefined until drawn.
    const raster::Surface& Pixels() const { return m_pixels; }

  protected:
    raster::Surface m_pixels;
};

class Driver
{
  public:
    virtual ~Driver() = default;
    virtual const char* Name() const = 0;

    // Screen facts.
    virtual Rect ScreenRect() const = 0;    // the primary monitor
    virtual Rect WorkArea() const = 0;      // the primary monitor without panels
    virtual Rect VirtualScreen() const = 0; // all monitors together
    virtual std::vector<Rect> Monitors() const = 0;

    // Native (top-level) windows.
    virtual NativeId Create(const Rect& rect, const NativeWindowStyle& style, const std::string& title) = 0;
    virtual void Destroy(NativeId id) = 0;
    virtual void SetVisible(NativeId id, bool visible) = 0;
    virtual void SetRect(NativeId id, const Rect& rect) = 0;
    virtual void SetTitle(NativeId id, const std::string& title) = 0;
    virtual void SetStyle(NativeId id, const NativeWindowStyle& style) = 0;
    virtual void Raise(NativeId id) = 0; // to the front, and ask for the focus
    // The program made the window its active one: it takes the keyboard focus, at once or as soon
    // as it shows. Only while the keyboard is this program's (or has not been yet since the start):
    // activating a window of its own never takes the keyboard from another program. Popups never
    // take it.
    virtual void Activate(NativeId id) = 0;
    // Minimising: `iconic` hands the window to the window manager's icons (task bar), false
    // brings it back. False when no window manager keeps icons: the window stays as it is and
    // the caller shows it minimised itself. The user bringing it back arrives as Restore.
    virtual bool SetIconic(NativeId id, bool iconic);
    virtual void SetZOrder(const std::vector<NativeId>& topToBottom) = 0;
    // The window's visible shape in window coordinates; empty = the whole rectangle.
    virtual void SetShape(NativeId id, const std::vector<Rect>& rects) = 0;
    // Shows the part `dirty` (window coordinates) of the window's pixels; the surface has the
    // window's size.
    virtual void Present(NativeId id, const raster::Surface& pixels, const Rect& dirty) = 0;
    // Memory for the surface of the native window `id`, `width` x `height` pixels, that Present
    // shows without copying it first; null when the driver has none to offer (the caller then
    // keeps memory of its own). Present returns only once the driver no longer reads the memory,
    // so drawing into it may go on right away.
    virtual std::unique_ptr<SurfaceMemory> AllocSurface(NativeId id, int width, int height);
    // How the window mixes with what lies beneath it; a driver that cannot show it shows the
    // window opaque.
    virtual void SetLayering(NativeId id, const Layering& layering);

    // Pointer.
    virtual void SetCursor(NativeId id, Cursor cursor) = 0;
    virtual void GetPointer(int& x, int& y) const = 0;
    virtual void WarpPointer(int x, int y) = 0;
    // While grabbed, every pointer event goes to this window (capture across windows).
    virtual void GrabPointer(NativeId id, bool grab) = 0;
    // Global hot keys: takes (or gives back) the key (virtual-key code) with exactly these
    // kHotKey… modifiers (1 Alt, 2 Control, 4 Shift, 8 Windows key) from the whole screen; false
    // when another program holds it. Pressed while another program has the keyboard, the key
    // arrives as KeyDown/KeyUp with window 0 (modifiers in `state`, as the modifier keys' own
    // presses went to that program).
    virtual bool GrabHotKey(uint32_t vk, uint32_t modifiers, bool grab) = 0;

    // What the screen shows beyond this program's own windows (screen captures).
    // The pixels of `area` (screen coordinates) as the screen shows them now, every program's
    // windows included, as opaque 0xFFRRGGBB words; parts beyond the screen are black. False,
    // `out` untouched, when this display cannot read the screen: an X server of a Wayland
    // session sees only its own clients' windows. The default reads nothing.
    virtual bool ReadScreen(const Rect& area, raster::OwnedSurface& out);
    // A top-level window of any program as the screen shows it: `frame` with what the window
    // manager draws around it, `client` the program's own window inside; screen coordinates.
    struct ScreenWindow
    {
        NativeId id = 0; // the program's own window (one of ours when it is ours)
        Rect frame;
        Rect client;
        uint32_t processId = 0; // 0 when the program does not say
    };
    // The window that has the keyboard, whichever program's: the window manager's active window,
    // else the top-level window of the input focus. False when none has it. The default answers
    // nothing.
    virtual bool ForegroundWindow(ScreenWindow& out);
    // The top-level window of another program that shows at the point; false when there is none
    // or one of ours is there.
    virtual bool ScreenWindowAt(int x, int y, ScreenWindow& out);
    // The window of that id as it is now; false when it is gone.
    virtual bool GetScreenWindow(NativeId id, ScreenWindow& out);
    // The pointer's image as the screen shows it now, whichever program set it: premultiplied
    // 0xAARRGGBB words, row by row, and the hot spot inside it.
    struct PointerImage
    {
        int width = 0, height = 0;
        int hotX = 0, hotY = 0;
        std::vector<uint32_t> pixels;
    };
    // False when the display cannot tell (it keeps no images, or the server lacks the extension).
    virtual bool GetPointerImage(PointerImage& out);

    // Events. Poll returns false when none is waiting. Wait blocks up to timeoutMs (-1 forever)
    // until an event may be there or Wake is called from another thread.
    virtual bool Poll(Event& event) = 0;
    virtual void Wait(int timeoutMs) = 0;
    virtual void Wake() = 0;

    // Clipboard between programs. This program offers its data lazily: SetClipboardOffer names the
    // types (MIME types or X target names) and the function that makes the data of one when another
    // program asks; ClaimClipboard makes this program the clipboard's owner. Losing the clipboard to
    // another program arrives as ClipboardChanged.
    using ClipboardSource = std::function<bool(const std::string& type, std::string& data)>;
    virtual void SetClipboardOffer(const std::vector<std::string>& types, ClipboardSource source) = 0;
    virtual void ClaimClipboard() = 0;
    virtual bool OwnsClipboard() const = 0;
    // The types the clipboard's owner offers and the data of one (this program's own offer when it
    // is the owner); empty / false when there is no owner or it does not answer in time.
    virtual std::vector<std::string> ClipboardTypes() = 0;
    virtual bool ReadClipboard(const std::string& type, std::string& data) = 0;
};

// The clock that stamps Event::time; the monotonic clock until the window system puts the
// platform clock in its place (the display library cannot call the platform layer above it).
void SetEventClock(std::function<uint64_t()> clock);
uint64_t EventClockMs();

// The driver of this process, made on first use as BROVISTA_DISPLAY says.
Driver& GetDriver();
// Replaces the process's driver (tests).
void SetDriver(std::unique_ptr<Driver> driver);

} // namespace display
