/*
 * Lays out and paints a window's caption, tells which part of it a point hits, and follows a mouse
 * press on a caption button until it is let go. Painting and tracking take their rectangles from
 * the same layout function, so a button is followed exactly where it was drawn. Layout and
 * painting use window coordinates, while tracking shifts the button to the screen, where mouse
 * positions are given. The held button is remembered per thread, so a repaint in the middle of a
 * press shows it in the same state.
 */
#include "nccaption.h"
#include "captureloop.h"

#include "edge.h"
#include "wndtree.h"

#include <algorithm>

namespace win32::wnd
{
namespace
{

// The button a press is being followed on, and whether it looks pressed now; a frame painted
// meanwhile keeps that look.
struct PressedButton
{
    HWND hwnd = nullptr;
    LRESULT hit = HTNOWHERE;
    bool down = false;
};
// A null hwnd means that no press is being followed. As each thread has its own copy, it needs no
// lock.
thread_local PressedButton t_pressed;

// The right and bottom edges are outside, so of two buttons that share an edge only one claims a
// point on it. An empty rectangle contains no point.
bool In(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void Fill(HDC hdc, const RECT& r, int color)
{
    // The brush of GetSysColorBrush belongs to the system and must not be deleted, unlike the one
    // FillColor creates for itself.
    if (r.right > r.left && r.bottom > r.top)
        FillRect(hdc, &r, GetSysColorBrush(color));
}

void FillColor(HDC hdc, const RECT& r, COLORREF color)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    HBRUSH b = CreateSolidBrush(color);
    FillRect(hdc, &r, b);
    DeleteObject(b);
}

int OuterFrame(DWORD style, DWORD exStyle)
{
    // The order matters, as styles overlap: WS_CAPTION contains both WS_DLGFRAME and WS_BORDER. A
    // captioned window without a sizing frame therefore gets the dialog frame's width, not the
    // thin border's.
    if (style & WS_THICKFRAME)
        return GetSystemMetrics(SM_CXFRAME);
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        return GetSystemMetrics(SM_CXDLGFRAME);
    if (style & WS_BORDER)
        return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

// The caption band of a window in window coordinates, and what it shows. False without one.
bool ReadCaption(HWND hwnd, RECT& band, CaptionLook& look)
{
    // The look is filled in under the window lock, and the callers draw after it is released.
    Guard guard(Lock());
    Window* w = Get(hwnd, false);
    // WS_CAPTION is two bits, and both must be set; a test for non-zero would take a window with a
    // plain border for one with a caption.
    if (!w || w->isDesktop || (w->style & WS_CAPTION) != WS_CAPTION || (w->style & WS_MINIMIZE))
        return false;
    const int outer = OuterFrame(w->style, w->exStyle);
    const int height =
        (w->exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    // With a frame of 4, a caption height of 19 and a window 200 wide, the band is 4, 4, 196, 23.
    band = RECT{outer, outer, w->Width() - outer, outer + height};
    look.text = w->text;
    look.style = w->style;
    look.exStyle = w->exStyle;
    look.active = w->ncActive;
    look.icon = w->iconSmall;
    // Small icons are preferred, the window's own before its class's, then the big ones in the
    // same order. The icon may still be null at the end.
    if (!look.icon && w->cls)
        look.icon = w->cls->iconSmall;
    if (!look.icon)
        look.icon = w->iconBig;
    if (!look.icon && w->cls)
        look.icon = w->cls->icon;
    return true;
}

// A caption button is the frame control of its kind: sunken while pressed, its glyph embossed when
// it does nothing now.
void PaintButton(HDC hdc, const RECT& r, LRESULT hit, bool enabled, bool pressed, DWORD style)
{
    // A button whose state is already in force offers the way back: the maximize button of a
    // maximized window shows the restore glyph.
    const bool restore =
        (hit == HTMAXBUTTON && (style & WS_MAXIMIZE)) || (hit == HTMINBUTTON && (style & WS_MINIMIZE));
    UINT part = DFCS_CAPTIONCLOSE;
    switch (hit)
    {
    case HTMINBUTTON:
        part = restore ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN;
        break;
    case HTMAXBUTTON:
        part = restore ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX;
        break;
    case HTHELP:
        part = DFCS_CAPTIONHELP;
        break;
    default:
        break;
    }
    RECT face = r;
    DrawFrameControl(hdc, &face, DFC_CAPTION,
                     part | (pressed ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
    // The caption keeps its harder raised edge around the glyph.
    RECT edge = r;
    DrawEdge(hdc, &edge, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
}

// A band from one colour to another, left to right.
void Gradient(HDC hdc, const RECT& r, COLORREF from, COLORREF to)
{
    const int w = r.right - r.left;
    if (w <= 0)
        return;
    // Dividing by n - 1 makes the last column exactly the end colour: 0 to 255 over 4 columns
    // gives 0, 85, 170, 255. A single column takes the start colour, which also avoids a division
    // by zero.
    auto mix = [](int a, int b, int i, int n) { return n <= 1 ? a : a + (b - a) * i / (n - 1); };
    auto at = [&](int i)
    {
        return RGB(mix(GetRValue(from), GetRValue(to), i, w), mix(GetGValue(from), GetGValue(to), i, w),
                   mix(GetBValue(from), GetBValue(to), i, w));
    };
    // One fill per run of equal columns.
    int start = 0;
    COLORREF run = at(0);
    // Columns of one colour are gathered into one fill. A channel going from 0 to 2 over 6 columns
    // gives 0, 0, 0, 1, 1, 2, so three fills do instead of six.
    for (int i = 1; i < w; ++i)
    {
        const COLORREF c = at(i);
        if (c == run)
            continue;
        FillColor(hdc, RECT{r.left + start, r.top, r.left + i, r.bottom}, run);
        start = i;
        run = c;
    }
    // The last run has no colour change to end it, so it is filled after the loop.
    FillColor(hdc, RECT{r.left + start, r.top, r.right, r.bottom}, run);
}

// A button that isn't there gives an empty rectangle, which the painting skips and which no point
// can hit.
RECT ButtonOf(const CaptionButtons& b, LRESULT hit)
{
    switch (hit)
    {
    case HTCLOSE:
        return b.hasClose ? b.close : RECT{};
    case HTMAXBUTTON:
        return b.hasMax ? b.max : RECT{};
    case HTMINBUTTON:
        return b.hasMin ? b.min : RECT{};
    case HTHELP:
        return b.hasHelp ? b.help : RECT{};
    default:
        return RECT{};
    }
}

// Minimize and maximize can be present but disabled; close and help are enabled whenever they are
// present.
bool Enabled(const CaptionButtons& b, LRESULT hit)
{
    switch (hit)
    {
    case HTMAXBUTTON:
        return b.hasMax && b.maxEnabled;
    case HTMINBUTTON:
        return b.hasMin && b.minEnabled;
    case HTCLOSE:
        return b.hasClose;
    case HTHELP:
        return b.hasHelp;
    default:
        return false;
    }
}

} // namespace

CaptionButtons CaptionButtonsOf(const RECT& caption, DWORD style, DWORD exStyle)
{
    CaptionButtons b;
    // Without a system menu the caption has no buttons at all, whatever the other styles say.
    if (!(style & WS_SYSMENU))
        return b;
    const int h = caption.bottom - caption.top;
    // The buttons are square, placed from the right edge leftwards with 2 pixels of margin. For a
    // caption of 4, 4, 196, 23 the size is 15: close spans 179 to 194, maximize 162 to 177 and
    // minimize 147 to 162. The clamp keeps a very low caption from giving a negative size.
    const int size = std::max(0, h - 4);
    const int top = caption.top + 2;
    int right = caption.right - 2;
    b.hasClose = true;
    b.close = RECT{right - size, top, right, top + size};
    right -= size + 2;
    if (exStyle & WS_EX_TOOLWINDOW)
        return b;
    b.hasSysMenu = true;
    b.sysMenu = RECT{caption.left + 2, top, caption.left + 2 + size, top + size};
    if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
    {
        // Either style brings both buttons, and the one whose style is missing is shown disabled.
        // Help takes the place of maximize, so it appears only when neither style is set.
        b.hasMax = b.hasMin = true;
        b.maxEnabled = (style & WS_MAXIMIZEBOX) != 0;
        b.minEnabled = (style & WS_MINIMIZEBOX) != 0;
        b.max = RECT{right - size, top, right, top + size};
        b.min = RECT{right - 2 * size, top, right - size, top + size};
    }
    else if (exStyle & WS_EX_CONTEXTHELP)
    {
        b.hasHelp = true;
        b.help = RECT{right - size, top, right, top + size};
    }
    return b;
}

// The point must be in the coordinates of the rectangle the layout was made from. Disabled buttons
// are reported too; TrackCaptionButton is what refuses them. Any other point counts as caption, so
// the caller must know already that it lies in the band.
LRESULT CaptionHit(const CaptionButtons& b, POINT p)
{
    if (b.hasClose && In(b.close, p))
        return HTCLOSE;
    if (b.hasMax && In(b.max, p))
        return HTMAXBUTTON;
    if (b.hasMin && In(b.min, p))
        return HTMINBUTTON;
    if (b.hasHelp && In(b.help, p))
        return HTHELP;
    if (b.hasSysMenu && In(b.sysMenu, p))
        return HTSYSMENU;
    return HTCAPTION;
}

void PaintCaption(HWND hwnd, HDC hdc, const RECT& band, const CaptionLook& look)
{
    // The band itself, with the line below it in the face colour.
    const RECT bar{band.left, band.top, band.right, band.bottom - 1};
    // Starts as TRUE so that a failed query still leaves a defined value.
    BOOL gradient = TRUE;
    SystemParametersInfoA(SPI_GETGRADIENTCAPTIONS, 0, &gradient, 0);
    const COLORREF from = GetSysColor(look.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    if (gradient)
        Gradient(hdc, bar, from,
                 GetSysColor(look.active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION));
    else
        FillColor(hdc, bar, from);
    Fill(hdc, RECT{band.left, band.bottom - 1, band.right, band.bottom}, COLOR_3DFACE);

    const CaptionButtons b = CaptionButtonsOf(band, look.style, look.exStyle);
    int textLeft = band.left + 2, textRight = band.right - 2;
    if (b.hasSysMenu)
    {
        HICON icon = look.icon;
        // A dialog frame shows an icon only when it was given one.
        if (!icon && !(look.exStyle & WS_EX_DLGMODALFRAME))
            icon = LoadIconA(nullptr, IDI_APPLICATION);
        if (icon)
        {
            const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
            // Centres the icon above the bottom line: a band of 19 and an icon of 16 give (19 - 1
            // - 16) / 2 = 1 pixel from the top. An icon taller than the band starts at its top
            // edge.
            const int y = band.top + std::max(0, (static_cast<int>(band.bottom - band.top) - 1 - cy) / 2);
            DrawIconEx(hdc, b.sysMenu.left, y, icon, cx, cy, 0, nullptr, DI_NORMAL);
            textLeft = b.sysMenu.left + cx + 3;
        }
    }
    for (LRESULT hit : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON, HTHELP})
    {
        const RECT r = ButtonOf(b, hit);
        if (r.right <= r.left)
            continue;
        const bool pressed = t_pressed.hwnd == hwnd && t_pressed.hit == hit && t_pressed.down;
        PaintButton(hdc, r, hit, Enabled(b, hit), pressed, look.style);
        // Each button pushes the end of the text to 2 pixels before its left edge, so the leftmost
        // one decides: a minimize button at 147 ends the text at 145.
        textRight = std::min(textRight, static_cast<int>(r.left) - 2);
    }

    if (look.text.empty() || textRight <= textLeft)
        return;
    // A negative height asks for the height of the characters and not of the whole cell.
    const int height = (look.exStyle & WS_EX_TOOLWINDOW) ? -10 : -11;
    HFONT font = CreateFontA(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                             "MS Shell Dlg");
    HGDIOBJ oldFont = font ? SelectObject(hdc, font) : nullptr;
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    const COLORREF oldColor =
        SetTextColor(hdc, GetSysColor(look.active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    RECT tr{textLeft, band.top, textRight, band.bottom - 1};
    DrawTextA(hdc, look.text.c_str(), static_cast<int>(look.text.size()), &tr,
              DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetTextColor(hdc, oldColor);
    SetBkMode(hdc, oldMode);
    if (font)
    {
        // The old font goes back first, because a font must not be deleted while it is selected
        // into a device context.
        SelectObject(hdc, oldFont);
        DeleteObject(font);
    }
}

// Runs its own message loop and returns true only when the button was let go over the caption
// button and the window still exists. It performs no command itself; that is left to the caller.
bool TrackCaptionButton(HWND hwnd, LRESULT hit, POINT start)
{
    RECT band;
    CaptionLook look;
    RECT wr;
    GetWindowRect(hwnd, &wr);
    RECT button{}, screen{};
    // Our own caption's button, or a button a window draws itself and names in its hit test:
    // that one is followed by the hit test and left to the window to draw.
    bool drawn = false;
    if (ReadCaption(hwnd, band, look))
    {
        const CaptionButtons b = CaptionButtonsOf(band, look.style, look.exStyle);
        button = ButtonOf(b, hit);
        screen =
            RECT{wr.left + button.left, wr.top + button.top, wr.left + button.right, wr.top + button.bottom};
        // A start outside our rectangle means the window draws its own button there, even though
        // it has a standard caption.
        drawn = In(screen, start);
        if (drawn && !Enabled(b, hit))
            return false;
    }
    // For a button the window draws, the window is asked at each mouse message whether the point
    // still gives the same hit code.
    auto on = [&](POINT p)
    { return drawn ? In(screen, p) : SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) == hit; };

    auto show = [&](bool down)
    {
        if (!drawn)
            return;
        // Set before drawing, so a repaint by PaintCaption from here on agrees with what is drawn
        // below.
        t_pressed = PressedButton{hwnd, hit, down};
        if (HDC hdc = GetWindowDC(hwnd))
        {
            RECT now;
            CaptionLook current;
            if (ReadCaption(hwnd, now, current))
                PaintButton(hdc, button, hit, true, down, current.style);
            ReleaseDC(hwnd, hdc);
        }
    };
    show(true);
    SetCapture(hwnd);
    bool inside = true, released = false;
    for (;;)
    {
        MSG m;
        // Any other answer ends the loop with released still false, so the press counts as
        // cancelled.
        if (win32::NextCapturedMessage(hwnd, m) != win32::CaptureStep::Message)
            break;
        if (win32::IsMouseMessage(m.message))
        {
            const bool nowInside = on(m.pt);
            if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP)
            {
                inside = nowInside;
                released = true;
                break;
            }
            if (nowInside != inside)
            {
                inside = nowInside;
                show(inside);
            }
            continue;
        }
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN)
            continue; // keys wait for the button to be let go
        // Other messages are handled as usual, so the window keeps working during the press. Their
        // handlers may destroy it, which is why it is checked again after the loop.
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    // Cleared before the window is checked, so no press is left behind when the window is gone. It
    // is cleared again below because show records the button anew.
    t_pressed = PressedButton{};
    if (IsWindow(hwnd))
    {
        // A handler may have given the capture to another window, which must keep it.
        if (GetCapture() == hwnd)
            ReleaseCapture();
        show(false);
        t_pressed = PressedButton{};
    }
    // The window is checked once more, since releasing the capture sends it a message whose
    // handler may destroy it.
    return released && inside && IsWindow(hwnd);
}

} // namespace win32::wnd
