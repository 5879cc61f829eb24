/*
 * Answers the window system's questions about screen metrics, system colours, system parameters
 * and monitors. Sizes that depend on the screen come from the current screen layout; once
 * UseDisplayScreenLayout has run, its source is LayoutFromDriver, which caches what the display
 * driver says. Other metrics and most parameters are fixed values. Monitor handles are positions
 * in the list that Monitors builds, and the lookups by point, rectangle and window meet in
 * FromRect. Colours, wallpaper and cached layout each have their own mutex.
 */
#include "sysmetrics.h"

#include "Display.h"
#include "DriverSerial.h"
#include "brush.h"
#include "error.h"
#include "message.h"
#include "msgqueue.h"
#include "sysinfo.h"
#include "window.h"
#include "wndtree.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace
{

// The classic Windows colours.
COLORREF g_sysColors[win32::kSysColorCount] = {
    RGB(212, 208, 200), // COLOR_SCROLLBAR
    RGB(58, 110, 165),  // COLOR_BACKGROUND
    RGB(10, 36, 106),   // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(212, 208, 200), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(212, 208, 200), // COLOR_ACTIVEBORDER
    RGB(212, 208, 200), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(10, 36, 106),   // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(212, 208, 200), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),    // COLOR_3DDKSHADOW
    RGB(212, 208, 200), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(181, 181, 181), // 25, no name
    RGB(0, 0, 128),     // COLOR_HOTLIGHT
    RGB(166, 202, 240), // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192), // COLOR_GRADIENTINACTIVECAPTION
    RGB(49, 106, 197),  // COLOR_MENUHILIGHT
    RGB(212, 208, 200), // COLOR_MENUBAR
};
// Guards g_sysColors. It is not recursive, so it must be released before anything that may call
// GetSysColor, such as GetSysColorBrush or a window procedure.
std::mutex g_colorLock;

std::mutex g_wallpaperLock;
// Kept only so that SPI_GETDESKWALLPAPER can give back what SPI_SETDESKWALLPAPER stored.
std::string g_wallpaper;

// GDI asks the window system for system colours through this source.
const bool g_colorSourceSet = []
{
    win32::SetSysColorSource(&GetSysColor);
    return true;
}();

win32::ScreenLayout AskDriver(display::Driver& d)
{
    auto toRect = [](const display::Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; };
    win32::ScreenLayout s;
    s.primary = toRect(d.ScreenRect());
    s.workArea = toRect(d.WorkArea());
    s.virtualScreen = toRect(d.VirtualScreen());
    // A driver that lists no monitors still counts as one, which agrees with the single entry
    // Monitors falls back to.
    s.monitors = std::max<int>(1, static_cast<int>(d.Monitors().size()));
    return s;
}

// Each question costs the window system several round trips to its server, and a window being
// made asks for metrics hundreds of times. The answer stands until a queue next looks at the
// display's events (where a new screen or panel would come in) or another driver takes over.
struct LayoutCache
{
    std::mutex lock;
    bool valid = false;
    // The pump count and driver serial the layout was taken under. The cached layout holds only
    // while both still match.
    std::uint64_t pumps = 0;
    std::uint64_t driver = 0;
    win32::ScreenLayout layout;
};

LayoutCache& TheLayoutCache()
{
    // Built on first use, so it is ready even when a caller runs during static initialisation.
    static LayoutCache cache;
    return cache;
}

// Returns the cached layout while it holds and otherwise asks the driver. The lock is not held
// during the question, so other threads are not blocked by slow round trips. Two threads may then
// both ask, and the later answer stays.
win32::ScreenLayout LayoutFromDriver()
{
    LayoutCache& cache = TheLayoutCache();
    // Read before the driver is asked. If the count goes from 7 to 8 during the question, the
    // layout is stored under 7 and the next call asks again, so a change arriving in between is
    // not missed.
    const std::uint64_t pumps = win32::msgq::DisplayPumpCount();
    std::uint64_t driver = display::DriverSerial();
    {
        std::lock_guard<std::mutex> hold(cache.lock);
        if (cache.valid && cache.pumps == pumps && cache.driver == driver)
            return cache.layout;
    }
    // This may create the driver, which is why the serial is read again afterwards; storing the
    // earlier one would make the next lookup miss.
    display::Driver& d = display::GetDriver();
    // Made just now: the serial moved on.
    driver = display::DriverSerial();
    const win32::ScreenLayout layout = AskDriver(d);
    std::lock_guard<std::mutex> hold(cache.lock);
    cache.valid = true;
    cache.pumps = pumps;
    cache.driver = driver;
    cache.layout = layout;
    return layout;
}

struct MonitorRects
{
    RECT monitor;
    RECT work;
};

// The result has at least one entry, and entry 0 counts as the primary monitor. FromRect and
// GetMonitorInfoA both build on this.
std::vector<MonitorRects> Monitors()
{
    const win32::ScreenLayout s = win32::CurrentScreenLayout();
    std::vector<MonitorRects> out;
    // Without an active display the driver is left alone, and the layout's primary screen serves
    // as the only monitor.
    if (win32::wnd::DisplayIsActive())
    {
        for (const display::Rect& r : display::GetDriver().Monitors())
            out.push_back({RECT{r.left, r.top, r.right, r.bottom}, RECT{r.left, r.top, r.right, r.bottom}});
    }
    if (out.empty())
        out.push_back({s.primary, s.workArea});
    else
        out[0].work = s.workArea; // the driver knows the panels of the primary monitor only
    return out;
}

HMONITOR MonitorHandle(size_t index)
{
    // Shifted by one so that the first monitor does not become a null handle, which means no
    // monitor. GetMonitorInfoA takes the one off again. A handle is only a position, so it may
    // name another monitor once the list changes.
    return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(index + 1));
}

// Squared distance from a point to a rectangle (0 inside).
long long Distance(const RECT& r, POINT p)
{
    // Right and bottom edges lie outside the rectangle. For a monitor from 0 to 1920, x = 1919
    // gives 0 and x = 1920 gives 1.
    const long long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
    const long long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

long long Overlap(const RECT& a, const RECT& b)
{
    const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Both sides must be positive, because two negative ones would multiply to a false area.
    // Rectangles that only touch give 0.
    return w > 0 && h > 0 ? w * h : 0;
}

// Picks the monitor sharing the largest area with the rectangle, and failing that goes by its
// top-left corner. The flags matter only when that corner lies on no monitor.
HMONITOR FromRect(const RECT& r, DWORD flags)
{
    const std::vector<MonitorRects> monitors = Monitors();
    long long best = 0;
    size_t bestIndex = 0;
    bool found = false;
    for (size_t i = 0; i < monitors.size(); ++i)
    {
        const long long o = Overlap(r, monitors[i].monitor);
        // Only a larger area wins, so a tie stays with the earlier monitor. A window 100 high from
        // x = 1800 to 2000, over two screens 1920 wide side by side, shares 12000 with the first
        // and 8000 with the second.
        if (o > best)
        {
            best = o;
            bestIndex = i;
            found = true;
        }
    }
    if (found)
        return MonitorHandle(bestIndex);
    // No overlap (or an empty rectangle): the monitor holding or nearest to its top-left corner.
    const POINT p{r.left, r.top};
    // A negative value marks that no distance has been measured yet, since real ones are 0 or
    // more.
    long long nearest = -1;
    for (size_t i = 0; i < monitors.size(); ++i)
    {
        const long long d = Distance(monitors[i].monitor, p);
        if (d == 0)
            return MonitorHandle(i);
        if (nearest < 0 || d < nearest)
        {
            nearest = d;
            bestIndex = i;
        }
    }
    switch (flags)
    {
    case MONITOR_DEFAULTTOPRIMARY:
        return MonitorHandle(0);
    case MONITOR_DEFAULTTONEAREST:
        return MonitorHandle(bestIndex);
    // MONITOR_DEFAULTTONULL ends here, and so does any unknown flag.
    default:
        return nullptr;
    }
}

} // namespace

// Screen-dependent sizes are worked out from one copy of the layout, so the values used in a call
// agree with each other. An index without a case gives 0, which cannot be told from a metric that
// is really 0.
int GetSystemMetrics(int nIndex)
{
    const win32::ScreenLayout s = win32::CurrentScreenLayout();
    const int screenW = s.primary.right - s.primary.left;
    const int screenH = s.primary.bottom - s.primary.top;
    const int workW = s.workArea.right - s.workArea.left;
    const int workH = s.workArea.bottom - s.workArea.top;
    const int virtW = s.virtualScreen.right - s.virtualScreen.left;
    const int virtH = s.virtualScreen.bottom - s.virtualScreen.top;
    constexpr int frame = 4;
    constexpr int caption = 19;
    switch (nIndex)
    {
    case SM_CXSCREEN:
        return screenW;
    case SM_CYSCREEN:
        return screenH;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 16;
    case SM_CYCAPTION:
        return caption;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return frame;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return 19;
    case SM_CXFULLSCREEN:
        return workW;
    case SM_CYFULLSCREEN:
        // The client height of a maximised window: a work area 1050 high leaves 1031 below the
        // caption.
        return workH - caption;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_MOUSEHORIZONTALWHEELPRESENT:
    case SM_SAMEDISPLAYFORMAT:
        return 1;
    case SM_CMOUSEBUTTONS:
        return 5;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
        return 18;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 75;
    case SM_CXMINSPACING:
    case SM_CXMINIMIZED:
        return 160;
    case SM_CYMINSPACING:
    case SM_CYMINIMIZED:
        return 24;
    case SM_CYSMCAPTION:
        return 15;
    case SM_CXSMSIZE:
        return 12;
    case SM_CYSMSIZE:
        return 14;
    case SM_ARRANGE:
        return 8; // ARW_HIDE: minimised windows are not shown
    case SM_CXMAXTRACK:
        // Based on the virtual screen, so a window can be dragged larger than a single monitor. A
        // width of 1920 gives 1932.
        return virtW + 2 * frame + 4;
    case SM_CYMAXTRACK:
        return virtH + 2 * frame + 4;
    case SM_CXMAXIMIZED:
        // A maximised window is larger than the work area by one frame on each side: 1920 becomes
        // 1928.
        return workW + 2 * frame;
    case SM_CYMAXIMIZED:
        return workH + 2 * frame;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    case SM_XVIRTUALSCREEN:
        return s.virtualScreen.left;
    case SM_YVIRTUALSCREEN:
        return s.virtualScreen.top;
    case SM_CXVIRTUALSCREEN:
        return virtW;
    case SM_CYVIRTUALSCREEN:
        return virtH;
    case SM_CMONITORS:
        return s.monitors;
    case SM_NETWORK:
        return 1;
    default:
        return 0;
    }
}

DWORD GetSysColor(int nIndex)
{
    // The 0 for a bad index is also the value of black. GetSysColorBrush returns null for the same
    // index and so can tell the two apart.
    if (nIndex < 0 || nIndex >= win32::kSysColorCount)
        return 0;
    std::lock_guard<std::mutex> guard(g_colorLock);
    return g_sysColors[nIndex];
}

HBRUSH GetSysColorBrush(int nIndex)
{
    if (nIndex < 0 || nIndex >= win32::kSysColorCount)
        return nullptr;
    // Passes the present colour on each call, which is how a changed colour reaches the brush.
    return win32::SysColorBrush(nIndex, GetSysColor(nIndex));
}

// Works in three steps: change the table, refresh the brushes, then tell the top-level windows.
// The order matters, because a window that repaints on the message must already find the new
// colours and brushes. Indexes out of range are skipped without failing the call.
BOOL SetSysColors(int cElements, const INT* lpaElements, const COLORREF* lpaRgbValues)
{
    if (cElements < 0 || (cElements > 0 && (!lpaElements || !lpaRgbValues)))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        // The block ends the lock before the brushes are refreshed, since GetSysColor takes the
        // same mutex and would otherwise deadlock.
        std::lock_guard<std::mutex> guard(g_colorLock);
        // Only the three colour bytes are kept, so 0x01FF8040 is stored as 0x00FF8040. When an
        // index appears twice, the later value wins.
        for (int i = 0; i < cElements; ++i)
            if (lpaElements[i] >= 0 && lpaElements[i] < win32::kSysColorCount)
                g_sysColors[lpaElements[i]] = lpaRgbValues[i] & 0x00FFFFFFu;
    }
    for (int i = 0; i < cElements; ++i)
        if (lpaElements[i] >= 0 && lpaElements[i] < win32::kSysColorCount)
            GetSysColorBrush(lpaElements[i]); // the system brush takes the new colour
    for (HWND h : win32::wnd::TopLevelWindows())
        SendNotifyMessageA(h, WM_SYSCOLORCHANGE, 0, 0);
    return TRUE;
}

// Each case sets ok once it has delivered its value. A missing output pointer or an unknown action
// leaves it FALSE, and the shared exit then sets the last error.
BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT fWinIni)
{
    (void)fWinIni;
    auto putBool = [&](BOOL v)
    {
        if (!pvParam)
            return FALSE;
        *static_cast<BOOL*>(pvParam) = v;
        return TRUE;
    };
    auto putUint = [&](UINT v)
    {
        if (!pvParam)
            return FALSE;
        *static_cast<UINT*>(pvParam) = v;
        return TRUE;
    };
    BOOL ok = FALSE;
    switch (uiAction)
    {
    case SPI_GETWORKAREA:
        if (pvParam)
        {
            *static_cast<RECT*>(pvParam) = win32::CurrentScreenLayout().workArea;
            ok = TRUE;
        }
        break;
    case SPI_GETBEEP:
    case SPI_GETSCREENSAVEACTIVE:
    case SPI_GETICONTITLEWRAP:
    case SPI_GETDRAGFULLWINDOWS:
    case SPI_GETFONTSMOOTHING:
    case SPI_GETMENUANIMATION:
    case SPI_GETCOMBOBOXANIMATION:
    case SPI_GETLISTBOXSMOOTHSCROLLING:
    case SPI_GETGRADIENTCAPTIONS:
    case SPI_GETHOTTRACKING:
    case SPI_GETTOOLTIPANIMATION:
    case SPI_GETUIEFFECTS:
    case SPI_GETSHOWIMEUI:
        ok = putBool(TRUE);
        break;
    case SPI_GETMENUDROPALIGNMENT:
    case SPI_GETSHOWSOUNDS:
    case SPI_GETKEYBOARDPREF:
    case SPI_GETSCREENREADER:
    case SPI_GETACTIVEWINDOWTRACKING:
    case SPI_GETKEYBOARDCUES:
    case SPI_GETMENUFADE:
    case SPI_GETSELECTIONFADE:
    case SPI_GETTOOLTIPFADE:
    case SPI_GETCURSORSHADOW:
    case SPI_GETFLATMENU:
    case SPI_GETDROPSHADOW:
        ok = putBool(FALSE);
        break;
    case SPI_GETBORDER:
        ok = putUint(1);
        break;
    case SPI_GETKEYBOARDSPEED:
        ok = putUint(31);
        break;
    case SPI_GETKEYBOARDDELAY:
        ok = putUint(1);
        break;
    case SPI_GETSCREENSAVETIMEOUT:
        ok = putUint(600);
        break;
    case SPI_ICONHORIZONTALSPACING:
    case SPI_ICONVERTICALSPACING:
        // A null pointer makes this a request to set the spacing, which succeeds without storing
        // anything.
        if (pvParam)
            ok = putUint(75);
        else
            ok = TRUE;
        break;
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT:
        ok = putUint(4);
        break;
    case SPI_GETMOUSEHOVERTIME:
    case SPI_GETMENUSHOWDELAY:
        ok = putUint(400);
        break;
    case SPI_GETWHEELSCROLLLINES:
        ok = putUint(3);
        break;
    case SPI_GETMOUSESPEED:
        ok = putUint(10);
        break;
    case SPI_GETFOREGROUNDLOCKTIMEOUT:
        ok = putUint(0);
        break;
    case SPI_GETCARETWIDTH:
    case SPI_GETFOCUSBORDERWIDTH:
    case SPI_GETFOCUSBORDERHEIGHT:
        ok = putUint(1);
        break;
    case SPI_GETFONTSMOOTHINGCONTRAST:
        ok = putUint(1400);
        break;
    case SPI_GETMOUSE:
        if (pvParam)
        {
            // The caller must provide room for three ints: the two thresholds and the
            // acceleration.
            int* v = static_cast<int*>(pvParam);
            v[0] = 6;
            v[1] = 10;
            v[2] = 1;
            ok = TRUE;
        }
        break;
    case SPI_SETDESKWALLPAPER:
    {
        std::lock_guard<std::mutex> guard(g_wallpaperLock);
        // The text is copied, so the caller's buffer may go away afterwards. Null is stored as an
        // empty path.
        g_wallpaper = pvParam ? static_cast<const char*>(pvParam) : "";
        ok = TRUE;
        break;
    }
    case SPI_GETDESKWALLPAPER:
        if (pvParam && uiParam > 0)
        {
            std::lock_guard<std::mutex> guard(g_wallpaperLock);
            // A longer path is cut and the call still succeeds: 10 bytes into a buffer of 8 give 7
            // and the zero. The check for uiParam above keeps the subtraction from wrapping.
            const size_t n = std::min<size_t>(g_wallpaper.size(), uiParam - 1);
            std::memcpy(pvParam, g_wallpaper.data(), n);
            static_cast<char*>(pvParam)[n] = '\0';
            ok = TRUE;
        }
        break;
    default:
        break;
    }
    if (!ok)
        SetLastError(ERROR_INVALID_PARAMETER);
    return ok;
}

HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags)
{
    // An empty rectangle overlaps nothing, so FromRect goes straight to its corner test, which is
    // the test a point needs.
    return FromRect(RECT{pt.x, pt.y, pt.x, pt.y}, dwFlags);
}

HMONITOR MonitorFromRect(LPCRECT lprc, DWORD dwFlags)
{
    if (!lprc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return FromRect(*lprc, dwFlags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags)
{
    RECT r{};
    // A window without a rectangle, such as a bad handle, goes to the primary monitor unless the
    // caller asked for null.
    if (!GetWindowRect(hwnd, &r))
        return dwFlags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
    if (IsIconic(hwnd))
    {
        // A minimised window counts where it will be restored.
        WINDOWPLACEMENT wp{};
        // GetWindowPlacement expects the size to be filled in beforehand. If it fails, the window
        // rectangle read above is used.
        wp.length = sizeof wp;
        if (GetWindowPlacement(hwnd, &wp))
            r = wp.rcNormalPosition;
    }
    return FromRect(r, dwFlags);
}

BOOL GetMonitorInfoA(HMONITOR hMonitor, LPMONITORINFO lpmi)
{
    // The caller sets cbSize to say which structure it passed. Only the larger one has room for
    // the device name, so other sizes are refused before anything is written.
    if (!lpmi || (lpmi->cbSize != sizeof(MONITORINFO) && lpmi->cbSize != sizeof(MONITORINFOEXA)))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<MonitorRects> monitors = Monitors();
    const uintptr_t index = reinterpret_cast<uintptr_t>(hMonitor);
    // Handles count from 1, so null and positions past the present list are both refused.
    if (index == 0 || index > monitors.size())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpmi->rcMonitor = monitors[index - 1].monitor;
    lpmi->rcWork = monitors[index - 1].work;
    lpmi->dwFlags = index == 1 ? MONITORINFOF_PRIMARY : 0;
    if (lpmi->cbSize == sizeof(MONITORINFOEXA))
    {
        auto* ex = reinterpret_cast<MONITORINFOEXA*>(lpmi);
        std::memset(ex->szDevice, 0, sizeof ex->szDevice);
        // The number is the handle's own value, so the first monitor is DISPLAY1.
        std::snprintf(ex->szDevice, sizeof ex->szDevice, "\\\\.\\DISPLAY%u", static_cast<unsigned>(index));
    }
    return TRUE;
}

BOOL EnumDisplayMonitors(HDC hdc, LPCRECT lprcClip, MONITORENUMPROC lpfnEnum, LPARAM dwData)
{
    (void)hdc;
    if (!lpfnEnum)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The list is a copy, so the callback may itself ask about monitors without disturbing the
    // loop.
    const std::vector<MonitorRects> monitors = Monitors();
    for (size_t i = 0; i < monitors.size(); ++i)
    {
        RECT r = monitors[i].monitor;
        if (lprcClip)
        {
            // Monitors outside the clip are left out, and the callback gets only the shared part
            // of the others. A monitor from 1920 to 3840 and a clip from 1900 to 2000 give 1920 to
            // 2000.
            if (!Overlap(r, *lprcClip))
                continue;
            r = RECT{std::max(r.left, lprcClip->left), std::max(r.top, lprcClip->top),
                     std::min(r.right, lprcClip->right), std::min(r.bottom, lprcClip->bottom)};
        }
        if (!lpfnEnum(MonitorHandle(i), nullptr, &r, dwData))
            return TRUE;
    }
    return TRUE;
}

namespace win32
{

// Makes the display driver the source of the screen layout. The cache is emptied first, so the
// first question after the switch goes to the driver, and its lock is released before the source
// is set.
void UseDisplayScreenLayout()
{
    (void)g_colorSourceSet;
    {
        LayoutCache& cache = TheLayoutCache();
        std::lock_guard<std::mutex> hold(cache.lock);
        cache.valid = false;
    }
    SetScreenLayoutSource(&LayoutFromDriver);
}

} // namespace win32
