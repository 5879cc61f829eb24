// The "Static" class: labels, icons, bitmaps, filled and framed rectangles and etched lines.
#include "controls/static.h"

#include "bitblt.h"
#include "bitmap.h"
#include "brush.h"
#include "class.h"
#include "controls/builtin.h"
#include "controls/button.h"
#include "controls/controlstate.h"
#include "controls/label.h"
#include "controls/paintclient.h"
#include "dc.h"
#include "defwnd.h"
#include "dialog.h"
#include "draw.h"
#include "edge.h"
#include "font.h"
#include "gdiobj.h"
#include "icon.h"
#include "mouse.h"
#include "paint.h"
#include "rect.h"
#include "sysmetrics.h"
#include "text.h"
#include "window.h"

#include <string>

namespace
{

// The keyboard cues hidden for the control: kept by its window, set from the top-level window down.
UINT UiState(HWND hwnd)
{
    return static_cast<UINT>(SendMessageA(hwnd, WM_QUERYUISTATE, 0, 0));
}

// Handles the program gave to the control. The struct has no destructor, so deleting it releases
// none of them, and a replaced image is handed back to the sender instead of being destroyed.
struct StaticState
{
    HFONT font = nullptr;
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
    HANDLE metafile = nullptr; // SS_ENHMETAFILE: kept for STM_GETIMAGE; this layer cannot play it
};

StaticState* StateOf(HWND hwnd)
{
    return win32::controls::ControlState<StaticState>(hwnd);
}

// Read from the window on each use, as a program may change the style at run time.
LONG StyleOf(HWND hwnd)
{
    return LONG(GetWindowLongA(hwnd, GWL_STYLE));
}

UINT TypeOf(LONG style)
{
    // The type is a number held in the low bits and not a set of flags, so it has to be compared
    // with == after masking.
    return UINT(style) & SS_TYPEMASK;
}

bool IsTextType(UINT type)
{
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
           type == SS_LEFTNOWORDWRAP;
}

// Reports an event to the parent as WM_COMMAND, with the control's ID in the low word and the code
// in the high word. The message is sent and not posted, so the parent may have destroyed the
// control by the time this returns.
void Notify(HWND hwnd, WORD code)
{
    if (!(StyleOf(hwnd) & SS_NOTIFY))
        return;
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code),
                     reinterpret_cast<LPARAM>(hwnd));
}

std::string TextOf(HWND hwnd)
{
    const int length = GetWindowTextLengthA(hwnd);
    if (length <= 0)
        return {};
    // The extra character is for the terminator that GetWindowTextA writes. A text of five takes a
    // buffer of six, and the resize trims it to the count actually copied, or to nothing on
    // failure.
    std::string text(size_t(length) + 1, '\0');
    text.resize(size_t(std::max(0, GetWindowTextA(hwnd, text.data(), length + 1))));
    return text;
}

// The parent's brush for the background (and the text colour it sets); the face colour when it
// gives none.
HBRUSH AskColours(HWND hwnd, HDC hdc)
{
    // The defaults go into the DC before the parent is asked, so that colours the parent sets
    // there are not overwritten here.
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
    HBRUSH brush = nullptr;
    if (HWND parent = GetParent(hwnd))
        brush = reinterpret_cast<HBRUSH>(SendMessageA(
            parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    if (!brush)
        brush = reinterpret_cast<HBRUSH>(DefWindowProcA(
            hwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    return brush;
}

// Builds the DrawText flags in steps: the type gives the base, then the prefix, centring and
// ellipsis styles adjust it. Later steps remove flags set by earlier ones, so their order matters.
void PaintText(HWND hwnd, HDC hdc, LONG style, RECT client)
{
    const UINT type = TypeOf(style);
    UINT format = 0;
    switch (type)
    {
    case SS_CENTER:
        format = DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format = DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_SIMPLE:
        format = DT_SINGLELINE | DT_NOCLIP;
        break;
    case SS_LEFTNOWORDWRAP:
        format = DT_EXPANDTABS;
        break;
    default:
        format = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS;
        break;
    }
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    // DT_VCENTER works only together with DT_SINGLELINE, so centring gives up wrapping. SS_RIGHT
    // with SS_CENTERIMAGE ends as DT_RIGHT, DT_SINGLELINE and DT_VCENTER.
    if (style & SS_CENTERIMAGE)
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    // The three ellipsis styles are values of a two-bit field, and SS_WORDELLIPSIS has both bits
    // set. Testing single bits would take it for the other two.
    switch (style & SS_ELLIPSISMASK)
    {
    case SS_ENDELLIPSIS:
        format |= DT_END_ELLIPSIS;
        break;
    case SS_PATHELLIPSIS:
        format |= DT_PATH_ELLIPSIS;
        break;
    case SS_WORDELLIPSIS:
        format |= DT_WORD_ELLIPSIS;
        break;
    default:
        break;
    }
    if (style & SS_ELLIPSISMASK)
        format &= ~DT_WORDBREAK; // an ellipsis shortens one line instead of wrapping
    // The fill has to happen here because WM_ERASEBKGND reports the background as done without
    // drawing it.
    HBRUSH background = AskColours(hwnd, hdc);
    if (background)
        FillRect(hdc, &client, background);
    const std::string text = TextOf(hwnd);
    if (!text.empty())
        win32::controls::DrawControlText(hdc, text, client, format, IsWindowEnabled(hwnd) != FALSE,
                                         UiState(hwnd) & UISF_HIDEACCEL);
}

// Draws the icon or bitmap over the parent's background in one of three ways: centred at its own
// size, stretched to the control, or at its own size in the corner. Centring is tested first for
// icons, and stretching first for bitmaps. With no image set, the background alone is shown.
void PaintImage(HWND hwnd, HDC hdc, const StaticState& state, LONG style, RECT client)
{
    if (HBRUSH background = AskColours(hwnd, hdc))
        FillRect(hdc, &client, background);
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    if (TypeOf(style) == SS_ICON && state.icon)
    {
        // The system icon size is the fallback when the icon cannot be measured, or has no colour
        // bitmap to measure.
        int w = GetSystemMetrics(SM_CXICON), h = GetSystemMetrics(SM_CYICON);
        ICONINFO info{};
        if (GetIconInfo(state.icon, &info))
        {
            BITMAP bm{};
            if (info.hbmColor && GetObjectA(info.hbmColor, sizeof(bm), &bm))
                w = bm.bmWidth, h = bm.bmHeight;
            // GetIconInfo creates new bitmaps for the caller, so both must be deleted or each
            // paint would leak them.
            if (info.hbmColor)
                DeleteObject(info.hbmColor);
            if (info.hbmMask)
                DeleteObject(info.hbmMask);
        }
        if (style & SS_CENTERIMAGE)
            DrawIconEx(hdc, (cw - w) / 2, (ch - h) / 2, state.icon, w, h, 0, nullptr, DI_NORMAL);
        else if (style & SS_REALSIZECONTROL)
            DrawIconEx(hdc, 0, 0, state.icon, cw, ch, 0, nullptr, DI_NORMAL);
        else
            DrawIconEx(hdc, 0, 0, state.icon, w, h, 0, nullptr, DI_NORMAL);
    }
    else if (TypeOf(style) == SS_BITMAP && state.bitmap)
    {
        BITMAP bm{};
        if (!GetObjectA(state.bitmap, sizeof(bm), &bm))
            return;
        HDC memory = CreateCompatibleDC(hdc);
        if (!memory)
            return;
        // The bitmap must leave the memory DC again before that is deleted, which is why the old
        // object is kept. A bitmap can be selected into only one DC at a time.
        HGDIOBJ old = SelectObject(memory, state.bitmap);
        if (style & SS_REALSIZECONTROL)
            StretchBlt(hdc, 0, 0, cw, ch, memory, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        else
        {
            const int x = (style & SS_CENTERIMAGE) ? (cw - bm.bmWidth) / 2 : 0;
            const int y = (style & SS_CENTERIMAGE) ? (ch - bm.bmHeight) / 2 : 0;
            BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
        }
        SelectObject(memory, old);
        DeleteDC(memory);
    }
}

// Draws the whole control into the given DC. WM_PAINT and WM_PRINTCLIENT both end here, so a
// printed copy matches the screen.
void Paint(HWND hwnd, HDC hdc)
{
    StaticState* state = StateOf(hwnd);
    if (!state)
        return;
    const LONG style = StyleOf(hwnd);
    const UINT type = TypeOf(style);
    RECT client;
    GetClientRect(hwnd, &client);
    HGDIOBJ oldFont = SelectObject(hdc, state->font ? state->font : GetStockObject(DEFAULT_GUI_FONT));
    // BF_ADJUST shrinks the client rectangle by the border just drawn, so the code below receives
    // the inner area.
    if (style & SS_SUNKEN)
        DrawEdge(hdc, &client, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    switch (type)
    {
    case SS_BLACKRECT:
        FillRect(hdc, &client, GetSysColorBrush(COLOR_3DDKSHADOW));
        break;
    case SS_GRAYRECT:
        FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
        break;
    case SS_WHITERECT:
        FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        break;
    // The frame types draw the outline alone and leave the inside as it was.
    case SS_BLACKFRAME:
        FrameRect(hdc, &client, GetSysColorBrush(COLOR_3DDKSHADOW));
        break;
    case SS_GRAYFRAME:
        FrameRect(hdc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
        break;
    case SS_WHITEFRAME:
        FrameRect(hdc, &client, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        break;
    case SS_ETCHEDHORZ:
        DrawEdge(hdc, &client, EDGE_ETCHED, BF_TOP);
        break;
    case SS_ETCHEDVERT:
        DrawEdge(hdc, &client, EDGE_ETCHED, BF_LEFT);
        break;
    case SS_ETCHEDFRAME:
        DrawEdge(hdc, &client, EDGE_ETCHED, BF_RECT);
        break;
    case SS_ICON:
    case SS_BITMAP:
        PaintImage(hwnd, hdc, *state, style, client);
        break;
    case SS_OWNERDRAW:
    {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_STATIC;
        dis.CtlID = UINT(GetDlgCtrlID(hwnd));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
        dis.hwndItem = hwnd;
        dis.hDC = hdc;
        dis.rcItem = client;
        // Called for the colours it sets in the DC. The brush is not used, since filling the
        // background is left to the parent's WM_DRAWITEM handler.
        AskColours(hwnd, hdc);
        if (HWND parent = GetParent(hwnd))
            SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        break;
    }
    case SS_ENHMETAFILE:
        // Playing the metafile needs a player above this layer: the control shows its background.
        if (HBRUSH background = AskColours(hwnd, hdc))
            FillRect(hdc, &client, background);
        break;
    case SS_USERITEM:
        break; // nothing of ours to draw
    default:
        PaintText(hwnd, hdc, style, client);
        break;
    }
    // The messages sent to the parent while drawing can destroy the control, so the old font goes
    // back only if the window still exists.
    if (IsWindow(hwnd))
        SelectObject(hdc, oldFont);
}

// Sets the icon (SS_ICON) and returns the one before; the control takes the icon's size unless
// it centres the image or keeps its own size.
HICON SetIcon(HWND hwnd, StaticState& state, HICON icon)
{
    const LONG style = StyleOf(hwnd);
    // A control of another type refuses the icon. The null it returns looks the same as having had
    // no icon before.
    if (TypeOf(style) != SS_ICON)
        return nullptr;
    HICON old = state.icon;
    state.icon = icon;
    if (icon && !(style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)))
    {
        int w = GetSystemMetrics(SM_CXICON), h = GetSystemMetrics(SM_CYICON);
        ICONINFO info{};
        if (GetIconInfo(icon, &info))
        {
            BITMAP bm{};
            if (info.hbmColor && GetObjectA(info.hbmColor, sizeof(bm), &bm))
                w = bm.bmWidth, h = bm.bmHeight;
            // Both bitmaps are copies made for this call, and the icon itself does not depend on
            // them.
            if (info.hbmColor)
                DeleteObject(info.hbmColor);
            if (info.hbmMask)
                DeleteObject(info.hbmMask);
        }
        // Only the size changes, and the top left corner stays in place.
        SetWindowPos(hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

// The first switch creates and frees the state, and the second handles what needs it. Handlers
// that notify the parent must not touch the state or the window afterwards without checking that
// the window still exists.
LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    StaticState* state = StateOf(hwnd);
    switch (msg)
    {
    case WM_NCCREATE:
        win32::controls::AttachControlState(hwnd, new StaticState);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        win32::controls::FreeControlState(hwnd, state);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    default:
        break;
    }
    // A window can receive messages before WM_NCCREATE has attached the state, and these get the
    // default handling.
    if (!state)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    const LONG style = StyleOf(hwnd);
    switch (msg)
    {
    case WM_CREATE:
    {
        // An icon static names its icon resource in its text.
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (TypeOf(style) == SS_ICON && cs && cs->lpszName && cs->lpszName[0])
            if (HICON icon = LoadIconA(cs->hInstance, cs->lpszName))
                SetIcon(hwnd, *state, icon);
        return 0;
    }
    case WM_PAINT:
        win32::controls::PaintClient(hwnd, reinterpret_cast<HDC>(wParam), [&](HDC dc) { Paint(hwnd, dc); });
        return 0;
    case WM_PRINTCLIENT:
        Paint(hwnd, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        // Claims the erase as done to avoid flicker, as the text and image painters fill the
        // background themselves.
        return 1;
    case WM_NCHITTEST:
        // Without SS_NOTIFY the mouse passes through to the parent.
        return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    // Clicks with the mouse reach this point only with SS_NOTIFY, because the hit test above
    // otherwise lets them through to the parent.
    case WM_LBUTTONDOWN:
        Notify(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        Notify(hwnd, STN_DBLCLK);
        return 0;
    case WM_ENABLE:
        Notify(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
        // The notification may have led the parent to destroy the control.
        if (IsWindow(hwnd))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        // The font is borrowed: the program that set it must keep it alive while the control uses
        // it. A null font makes Paint use DEFAULT_GUI_FONT.
        state->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_SETTEXT:
    {
        // The default handler stores the text, so it runs before the repaint is requested, and its
        // result is passed on.
        const LRESULT result = DefWindowProcA(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return result;
    }
    case STM_SETICON:
        return reinterpret_cast<LRESULT>(SetIcon(hwnd, *state, reinterpret_cast<HICON>(wParam)));
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(state->icon);
    case STM_SETIMAGE:
        // Cursors take the same path as icons, since both kinds of handle can be drawn and
        // measured by the same calls.
        if (wParam == IMAGE_ICON || wParam == IMAGE_CURSOR)
            return reinterpret_cast<LRESULT>(SetIcon(hwnd, *state, reinterpret_cast<HICON>(lParam)));
        if (wParam == IMAGE_BITMAP && TypeOf(style) == SS_BITMAP)
        {
            HBITMAP old = state->bitmap;
            state->bitmap = reinterpret_cast<HBITMAP>(lParam);
            BITMAP bm{};
            // The control takes the bitmap's size unless a style says otherwise. A null handle
            // clears the image and leaves the size alone, and so does a bitmap that GetObjectA
            // cannot describe.
            if (state->bitmap && !(style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) &&
                GetObjectA(state->bitmap, sizeof(bm), &bm))
                SetWindowPos(hwnd, nullptr, 0, 0, bm.bmWidth, bm.bmHeight,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        // The handle is only stored and given back, and the repaint shows the background.
        if (wParam == IMAGE_ENHMETAFILE && TypeOf(style) == SS_ENHMETAFILE)
        {
            HANDLE old = state->metafile;
            state->metafile = reinterpret_cast<HANDLE>(lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        return 0;
    // The kind asked for has to match the control's type. Asking an icon control for IMAGE_BITMAP
    // gives null.
    case STM_GETIMAGE:
        if (wParam == IMAGE_ICON || wParam == IMAGE_CURSOR)
            return reinterpret_cast<LRESULT>(TypeOf(style) == SS_ICON ? state->icon : nullptr);
        if (wParam == IMAGE_BITMAP)
            return reinterpret_cast<LRESULT>(TypeOf(style) == SS_BITMAP ? state->bitmap : nullptr);
        if (wParam == IMAGE_ENHMETAFILE)
            return reinterpret_cast<LRESULT>(TypeOf(style) == SS_ENHMETAFILE ? state->metafile : nullptr);
        return 0;
    case WM_UPDATEUISTATE:
    {
        // The state is the window's own; the text only redraws when it changed.
        const UINT old = UiState(hwnd);
        DefWindowProcA(hwnd, msg, wParam, lParam);
        if (UiState(hwnd) != old && IsTextType(TypeOf(style)))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace

namespace win32::controls
{

bool RegisterStaticClass()
{
    // Registration runs once, on the first call, and its result is kept for the calls that follow.
    static const bool registered =
        RegisterControlClass("Static", StaticWndProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW);
    return registered;
}

} // namespace win32::controls
