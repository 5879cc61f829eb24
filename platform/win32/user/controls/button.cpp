// The "Button" class: push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons.
#include "controls/button.h"

#include "bitblt.h"
#include "bitmap.h"
#include "brush.h"
#include "class.h"
#include "controls/builtin.h"
#include "controls/controlstate.h"
#include "controls/label.h"
#include "controls/paintclient.h"
#include "dc.h"
#include "defwnd.h"
#include "draw.h"
#include "edge.h"
#include "focus.h"
#include "font.h"
#include "gdiobj.h"
#include "icon.h"
#include "keyboard.h"
#include "mouse.h"
#include "paint.h"
#include "rect.h"
#include "sysmetrics.h"
#include "text.h"
#include "window.h"

#include <algorithm>
#include <string>

namespace
{

// The keyboard cues hidden for the control: kept by its window, set from the top-level window down.
UINT UiState(HWND hwnd)
{
    // The reply is a set of UISF_ bits, so callers test it with & for the cue they need.
    return static_cast<UINT>(SendMessageA(hwnd, WM_QUERYUISTATE, 0, 0));
}

// Kept behind the window's one extra pointer.
struct ButtonState
{
    // Holds 0, 1 or 2. BM_SETCHECK is the place that writes it and limits it to what the type
    // allows, so Paint and Click need no range check.
    UINT check = BST_UNCHECKED;
    bool pushed = false; // drawn pressed (mouse down inside, Space held, BM_SETSTATE)
    bool focused = false;
    // Separate from pushed: dragging off the button clears pushed but leaves tracking set, so
    // dragging back presses it again.
    bool tracking = false; // the left button went down on us and we hold the capture
    // Set by the first Space press and cleared on release or loss of focus, so a release whose
    // press went elsewhere causes no click.
    bool spaceDown = false;
    HFONT font = nullptr;
    // An icon or bitmap handle given with BM_SETIMAGE. At paint time BS_ICON or BS_BITMAP in the
    // style decides which of the two it is taken for, not the message that set it.
    HANDLE image = nullptr;
};

constexpr int kCheckSize = 13; // the check box and radio circle
constexpr int kCheckGap = 4;   // between the box and its text

ButtonState* StateOf(HWND hwnd)
{
    return win32::controls::ControlState<ButtonState>(hwnd);
}

UINT TypeOf(HWND hwnd)
{
    // The types are numbers and not flags, so they must be compared whole: BS_AUTORADIOBUTTON (9)
    // contains the bit of BS_USERBUTTON (8).
    return UINT(GetWindowLongA(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}

bool IsCheckType(UINT type)
{
    switch (type)
    {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_AUTORADIOBUTTON:
        return true;
    default:
        return false;
    }
}

bool IsRadio(UINT type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool IsPushType(UINT type)
{
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_USERBUTTON || type == BS_PUSHBOX;
}

// Sends a notification to the parent; false when the button did not survive it.
bool Notify(HWND hwnd, WORD code)
{
    // Without a parent nothing is sent and the button counts as alive. Otherwise the parent runs
    // its own code inside SendMessageA and may destroy the button, so a caller must not touch the
    // window or its state after a false result.
    HWND parent = GetParent(hwnd);
    if (!parent)
        return true;
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
    return IsWindow(hwnd) != FALSE;
}

bool NotifyStyle(HWND hwnd)
{
    return (GetWindowLongA(hwnd, GWL_STYLE) & BS_NOTIFY) != 0;
}

void Redraw(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, TRUE);
}

std::string TextOf(HWND hwnd)
{
    // The reported length can be larger than the text really is, so the string is cut to the count
    // GetWindowTextA returns. The extra byte in the buffer is room for the NUL.
    const int length = GetWindowTextLengthA(hwnd);
    if (length <= 0)
        return {};
    std::string text(size_t(length) + 1, '\0');
    text.resize(size_t(std::max(0, GetWindowTextA(hwnd, text.data(), length + 1))));
    return text;
}

// Checks this radio button and clears the others of its group (auto radio buttons only).
void CheckInGroup(HWND hwnd)
{
    HWND parent = GetParent(hwnd);
    if (parent)
    {
        // Walk the group from this button round to it again; GetNextDlgGroupItem wraps.
        HWND other = GetNextDlgGroupItem(parent, hwnd, FALSE);
        // The count ends the walk if the chain of siblings does not lead back to this button, for
        // example because a handler changed the group on the way.
        for (int guard = 0; other && other != hwnd && guard < 4096; ++guard)
        {
            // Sent as a message rather than written to the state, so the other button redraws and
            // gives up its tab stop in its own BM_SETCHECK code.
            if (TypeOf(other) == BS_AUTORADIOBUTTON)
                SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
            other = GetNextDlgGroupItem(parent, other, FALSE);
        }
    }
    // This button is set only after the others are cleared. The messages sent by then may have
    // destroyed it, hence the check.
    if (IsWindow(hwnd))
        SendMessageA(hwnd, BM_SETCHECK, BST_CHECKED, 0);
}

// What a click does: the auto types change their state first, then the parent hears BN_CLICKED.
void Click(HWND hwnd)
{
    ButtonState* state = StateOf(hwnd);
    if (!state)
        return;
    switch (TypeOf(hwnd))
    {
    case BS_AUTOCHECKBOX:
        SendMessageA(hwnd, BM_SETCHECK, state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    case BS_AUTO3STATE:
        // Goes round unchecked, checked, grey: 0 to 1, 1 to 2, and (2 + 1) % 3 back to 0.
        SendMessageA(hwnd, BM_SETCHECK, (state->check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        CheckInGroup(hwnd);
        break;
    default:
        break;
    }
    if (IsWindow(hwnd))
        Notify(hwnd, BN_CLICKED);
}

// Mouse, Space, BM_SETSTATE and BM_CLICK all press and lift the button through here. An unchanged
// value returns at once, so mouse moves inside a pressed button cause no repaint and no repeated
// BN_HILITE.
void SetPushed(HWND hwnd, ButtonState& state, bool pushed)
{
    if (state.pushed == pushed)
        return;
    // Stored before the parent is told, because the state may be gone once Notify returns; nothing
    // reads it after that.
    state.pushed = pushed;
    Redraw(hwnd);
    if (NotifyStyle(hwnd) || TypeOf(hwnd) == BS_OWNERDRAW || TypeOf(hwnd) == BS_USERBUTTON)
        Notify(hwnd, pushed ? BN_HILITE : BN_UNHILITE);
}

// The background brush the parent chooses (WM_CTLCOLORBTN for push buttons, WM_CTLCOLORSTATIC
// for the others, as Windows asks), with the text colour it sets in the DC.
HBRUSH AskColours(HWND hwnd, HDC hdc, UINT type)
{
    // The defaults go in before the parent is asked, so a parent that returns a brush without
    // setting colours still leaves usable ones in the DC.
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
    const UINT msg = (IsPushType(type) || type == BS_OWNERDRAW) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
    HWND parent = GetParent(hwnd);
    HBRUSH brush = nullptr;
    if (parent)
        brush = reinterpret_cast<HBRUSH>(
            SendMessageA(parent, msg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    if (!brush)
        brush = reinterpret_cast<HBRUSH>(
            DefWindowProcA(hwnd, msg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    return brush;
}

// Draws the label: grey with a light shadow when disabled, the mnemonic underlined unless the
// keyboard cues are hidden. Returns the rectangle the text took (for the focus rectangle).
RECT DrawLabel(HDC hdc, const std::string& text, const RECT& area, UINT format, bool enabled, bool hideAccel)
{
    // DT_CALCRECT draws nothing and only fits this copy to the text. With DT_WORDBREAK the width
    // of the area decides where the lines break.
    RECT measure = area;
    DrawTextA(hdc, text.c_str(), int(text.size()), &measure, format | DT_CALCRECT);
    // Place the measured block in the area as the alignment says.
    const int w = measure.right - measure.left, h = measure.bottom - measure.top;
    // In a 100 wide area, text 40 wide starts 30 from the left when centred and 60 when right
    // aligned. Text wider than the area then starts to the left of it, and DT_NOCLIP lets it run
    // over.
    RECT place = area;
    if (format & DT_CENTER)
        place.left = area.left + (area.right - area.left - w) / 2;
    else if (format & DT_RIGHT)
        place.left = area.right - w;
    if (format & DT_VCENTER)
        place.top = area.top + (area.bottom - area.top - h) / 2;
    else if (format & DT_BOTTOM)
        place.top = area.bottom - h;
    place.right = place.left + w;
    place.bottom = place.top + h;
    // The rectangle already holds the vertical place, so those flags go. DT_CENTER and DT_RIGHT
    // stay, because they align the lines of a wrapped label within the block.
    const UINT drawFormat = (format & ~(DT_VCENTER | DT_BOTTOM)) | DT_NOCLIP;
    win32::controls::DrawControlText(hdc, text, place, drawFormat, enabled, hideAccel);
    return place;
}

// DT_ alignment from the BS_ alignment bits, with the type's own default.
UINT TextFormat(LONG style, UINT horizontalDefault)
{
    UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    // BS_CENTER is BS_LEFT and BS_RIGHT together (0x100 | 0x200 = 0x300), so the two bits are
    // compared as one field. Zero means no alignment was asked for and takes the caller's default:
    // left for check boxes, centre for push buttons.
    switch (style & BS_CENTER)
    {
    case BS_LEFT:
        format |= DT_LEFT;
        break;
    case BS_RIGHT:
        format |= DT_RIGHT;
        break;
    case BS_CENTER:
        format |= DT_CENTER;
        break;
    default:
        format |= horizontalDefault;
        break;
    }
    switch (style & BS_VCENTER)
    {
    case BS_TOP:
        break;
    case BS_BOTTOM:
        format |= DT_BOTTOM;
        break;
    // Both BS_VCENTER and no vertical bits at all end here, so text is centred vertically unless
    // the style says top or bottom.
    default:
        format |= DT_VCENTER;
        break;
    }
    return format;
}

void PaintOwnerDraw(HWND hwnd, HDC hdc, const ButtonState& state)
{
    // The action is ODA_DRAWENTIRE for focus and press changes too, since those reach the parent
    // as a full redraw; it has to read itemState to tell them apart.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = UINT(GetDlgCtrlID(hwnd));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (state.pushed ? ODS_SELECTED : 0) | (state.focused ? ODS_FOCUS : 0) |
                    (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED) |
                    ((UiState(hwnd) & UISF_HIDEACCEL) ? ODS_NOACCEL : 0) |
                    ((UiState(hwnd) & UISF_HIDEFOCUS) ? ODS_NOFOCUSRECT : 0);
    dis.hwndItem = hwnd;
    dis.hDC = hdc;
    GetClientRect(hwnd, &dis.rcItem);
    // The parent may change the DC's colours; the button's brush stays its own.
    AskColours(hwnd, hdc, BS_OWNERDRAW);
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void Paint(HWND hwnd, HDC hdc)
{
    ButtonState* state = StateOf(hwnd);
    if (!state)
        return;
    const UINT type = TypeOf(hwnd);
    if (type == BS_OWNERDRAW)
    {
        PaintOwnerDraw(hwnd, hdc, *state);
        return;
    }
    const LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const bool hideAccel = UiState(hwnd) & UISF_HIDEACCEL;
    const bool showFocus = state->focused && !(UiState(hwnd) & UISF_HIDEFOCUS);
    RECT client;
    GetClientRect(hwnd, &client);
    // Selected before anything is measured, as the text size and tmHeight come from it. The old
    // font goes back at the end, because the DC can be one the caller passed in, as with
    // WM_PRINTCLIENT.
    HGDIOBJ oldFont = SelectObject(hdc, state->font ? state->font : GetStockObject(DEFAULT_GUI_FONT));
    HBRUSH background = AskColours(hwnd, hdc, type);
    const std::string text = TextOf(hwnd);

    if (type == BS_GROUPBOX)
    {
        // Only the frame and the caption: the controls inside show through.
        TEXTMETRICA tm{};
        GetTextMetricsA(hdc, &tm);
        RECT frame = client;
        // The top edge runs through the middle of the caption: with a font 16 high the frame
        // starts 8 down.
        frame.top += tm.tmHeight / 2;
        DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
        if (!text.empty())
        {
            RECT measure{0, 0, client.right, client.bottom};
            DrawTextA(hdc, text.c_str(), int(text.size()), &measure, DT_SINGLELINE | DT_CALCRECT);
            const int w = measure.right - measure.left;
            // The label has 2 spare pixels on each side of the text. In a client 200 wide, text 40
            // wide gives 8 to 52; centring shifts that by (200 - 16 - 44) / 2 = 70 to 78 to 122,
            // and right alignment by 140 to 148 to 192, again 8 from the edge.
            RECT label{client.left + 8, client.top, client.left + 8 + w + 4, client.top + tm.tmHeight};
            if ((style & BS_CENTER) == BS_CENTER)
                OffsetRect(&label, (client.right - client.left - 16 - (w + 4)) / 2, 0);
            else if ((style & BS_CENTER) == BS_RIGHT)
                OffsetRect(&label, client.right - 16 - (w + 4), 0);
            if (background)
                FillRect(hdc, &label, background); // the frame breaks behind the caption
            InflateRect(&label, -2, 0);
            DrawLabel(hdc, text, label, DT_SINGLELINE | DT_LEFT | DT_TOP, enabled, hideAccel);
        }
    }
    else if (IsCheckType(type) && !(style & BS_PUSHLIKE))
    {
        if (background)
            FillRect(hdc, &client, background);
        const bool leftText = style & BS_LEFTTEXT;
        // Centres the box over the height: in a client 20 high, (20 - 13) / 2 = 3, so it covers 3
        // to 16.
        const int boxTop = client.top + (client.bottom - client.top - kCheckSize) / 2;
        RECT box{leftText ? client.right - kCheckSize : client.left, boxTop, 0, boxTop + kCheckSize};
        box.right = box.left + kCheckSize;
        UINT dfcs = IsRadio(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
        if (state->check == BST_CHECKED)
            dfcs |= DFCS_CHECKED;
        else if (state->check == BST_INDETERMINATE)
            dfcs |= DFCS_CHECKED | DFCS_BUTTON3STATE;
        if (state->pushed)
            dfcs |= DFCS_PUSHED;
        if (!enabled)
            dfcs |= DFCS_INACTIVE;
        if (style & BS_FLAT)
            dfcs |= DFCS_FLAT;
        DrawFrameControl(hdc, &box, DFC_BUTTON, dfcs);
        RECT area = client;
        if (leftText)
            area.right -= kCheckSize + kCheckGap;
        else
            area.left += kCheckSize + kCheckGap;
        if (!text.empty())
        {
            RECT placed = DrawLabel(hdc, text, area, TextFormat(style, DT_LEFT), enabled, hideAccel);
            // The focus rectangle goes one pixel round the text but stays inside the client area;
            // a check box without text shows none.
            if (showFocus)
            {
                InflateRect(&placed, 1, 1);
                IntersectRect(&placed, &placed, &client);
                DrawFocusRect(hdc, &placed);
            }
        }
    }
    else // push buttons, and check boxes with BS_PUSHLIKE
    {
        const bool isDefault = type == BS_DEFPUSHBUTTON;
        // A check box with BS_PUSHLIKE stays down as long as it is checked, while other push
        // buttons are down only while held.
        const bool down = state->pushed || (IsCheckType(type) && state->check == BST_CHECKED);
        RECT r = client;
        if (isDefault)
        {
            // The default button's black outline, inside which the button is drawn.
            FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&r, -1, -1);
        }
        if (state->pushed && !IsCheckType(type))
        {
            // Pressed: one shadow line round a flat face, as the classic look has it.
            FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
            InflateRect(&r, -1, -1);
            FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
        }
        else
        {
            UINT dfcs = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (down ? DFCS_PUSHED : 0) |
                        ((style & BS_FLAT) ? DFCS_FLAT : 0);
            DrawFrameControl(hdc, &r, DFC_BUTTON, dfcs);
            if (down)
                OffsetRect(&r, -1, -1);
        }
        // Taken from the client and not from r, so the outline of a default button does not move
        // its label. When the button is down the content shifts one pixel right and down, which
        // gives the pressed look.
        RECT area = client;
        InflateRect(&area, -4, -4);
        if (down)
            OffsetRect(&area, 1, 1);
        // With neither style bit set, or no image stored, both handles stay null and the text is
        // drawn instead.
        HICON icon = (style & BS_ICON) ? reinterpret_cast<HICON>(state->image) : nullptr;
        HBITMAP bitmap = (style & BS_BITMAP) ? reinterpret_cast<HBITMAP>(state->image) : nullptr;
        BITMAP bm{};
        if (icon)
        {
            const int w = GetSystemMetrics(SM_CXICON), h = GetSystemMetrics(SM_CYICON);
            DrawIconEx(hdc, area.left + (area.right - area.left - w) / 2,
                       area.top + (area.bottom - area.top - h) / 2, icon, 0, 0, 0, nullptr, DI_NORMAL);
        }
        else if (bitmap && GetObjectA(bitmap, sizeof(bm), &bm))
        {
            // The picture centred, clipped to the face.
            if (HDC memory = CreateCompatibleDC(hdc))
            {
                HGDIOBJ old = SelectObject(memory, bitmap);
                // A picture larger than the area loses its right and bottom parts, since copying
                // starts at its own 0,0: a bitmap 50 wide in an area 40 wide shows its first 40
                // columns.
                const int w = std::min<int>(bm.bmWidth, area.right - area.left),
                          h = std::min<int>(bm.bmHeight, area.bottom - area.top);
                BitBlt(hdc, area.left + (area.right - area.left - w) / 2,
                       area.top + (area.bottom - area.top - h) / 2, w, h, memory, 0, 0, SRCCOPY);
                // The bitmap has to be out of the memory DC before that is deleted.
                SelectObject(memory, old);
                DeleteDC(memory);
            }
        }
        else if (!text.empty())
            DrawLabel(hdc, text, area, TextFormat(style, DT_CENTER), enabled, hideAccel);
        if (showFocus)
        {
            RECT focus = client;
            InflateRect(&focus, -4, -4);
            DrawFocusRect(hdc, &focus);
        }
    }
    SelectObject(hdc, oldFont);
}

LRESULT CALLBACK ButtonWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Fetched once per message and null until WM_NCCREATE has attached the state. After a call
    // that can reach the parent, the window must be checked before this pointer is used again.
    ButtonState* state = StateOf(hwnd);
    switch (msg)
    {
    case WM_NCCREATE:
        win32::controls::AttachControlState(hwnd, new ButtonState);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        win32::controls::FreeControlState(hwnd, state);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    default:
        break;
    }
    if (!state)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    const UINT type = TypeOf(hwnd);
    switch (msg)
    {
    case WM_PAINT:
        win32::controls::PaintClient(hwnd, reinterpret_cast<HDC>(wParam), [&](HDC dc) { Paint(hwnd, dc); });
        return 0;
    case WM_PRINTCLIENT:
        Paint(hwnd, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1; // painted whole in WM_PAINT
    case WM_NCHITTEST:
        // A group box frames other controls: the mouse goes through it to them.
        if (type == BS_GROUPBOX)
            return HTTRANSPARENT;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    // The dialog manager reads these codes to move the default button mark and to walk a radio
    // group with the arrow keys.
    case WM_GETDLGCODE:
        switch (type)
        {
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_USERBUTTON:
        case BS_PUSHBOX:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
        }
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_SETTEXT:
    {
        const LRESULT result = DefWindowProcA(hwnd, msg, wParam, lParam);
        Redraw(hwnd);
        return result;
    }
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case WM_SETFOCUS:
        state->focused = true;
        Redraw(hwnd);
        if (NotifyStyle(hwnd) || type == BS_OWNERDRAW)
            Notify(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        state->focused = false;
        // Forgets a held Space, so letting it go after the focus has left does not click.
        state->spaceDown = false;
        if (state->tracking && GetCapture() == hwnd)
            ReleaseCapture(); // WM_CAPTURECHANGED lifts the button
        else
            SetPushed(hwnd, *state, false);
        if (IsWindow(hwnd))
            Redraw(hwnd);
        if (IsWindow(hwnd) && (NotifyStyle(hwnd) || type == BS_OWNERDRAW))
            Notify(hwnd, BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDBLCLK:
        // Radio and owner-drawn buttons (and any with BS_NOTIFY) report the double click;
        // the others take it as a second press.
        if (type == BS_GROUPBOX)
            return 0;
        // These return without tracking, so the button-up that follows does nothing. For a plain
        // check box the fall through makes a fast second click toggle it again.
        if (IsRadio(type) || type == BS_OWNERDRAW || type == BS_USERBUTTON || NotifyStyle(hwnd))
        {
            Notify(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX)
            return 0;
        // A focus change runs handlers of this and other windows, which can destroy the button,
        // hence the check before the capture is taken.
        SetFocus(hwnd);
        if (!IsWindow(hwnd) || !StateOf(hwnd))
            return 0;
        SetCapture(hwnd);
        state->tracking = true;
        SetPushed(hwnd, *state, true);
        return 0;
    case WM_MOUSEMOVE:
        if (state->tracking && GetCapture() == hwnd)
        {
            RECT client;
            GetClientRect(hwnd, &client);
            // The coordinates are signed: with the capture held, the pointer can be left of or
            // above the client, and 0xFFFB must read as -5 and not 65531.
            const POINT pt{short(LOWORD(lParam)), short(HIWORD(lParam))};
            SetPushed(hwnd, *state, PtInRect(&client, pt) != FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
    {
        if (!state->tracking)
            return 0;
        // Remembered before SetPushed clears it. After a drag off the button it is false already,
        // so releasing there does not click.
        const bool click = state->pushed;
        // Cleared before ReleaseCapture, so the WM_CAPTURECHANGED that causes finds nothing left
        // to do.
        state->tracking = false;
        SetPushed(hwnd, *state, false);
        if (!IsWindow(hwnd))
            return 0;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (click && IsWindow(hwnd))
            Click(hwnd);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (state->tracking)
        {
            state->tracking = false;
            SetPushed(hwnd, *state, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && type != BS_GROUPBOX)
        {
            // Bit 30 of lParam is set when the key was already down, so auto-repeat, or a Space
            // held since before the focus arrived, does not press the button.
            if (!state->spaceDown && !(lParam & (1L << 30)))
            {
                state->spaceDown = true;
                SetPushed(hwnd, *state, true);
            }
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_KEYUP:
        if (wParam == VK_SPACE && state->spaceDown)
        {
            state->spaceDown = false;
            const bool click = state->pushed;
            SetPushed(hwnd, *state, false);
            if (click && IsWindow(hwnd))
                Click(hwnd);
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_CHAR:
        // Radio buttons of a dialog answer '+' and '-' by checking and clearing themselves.
        if (IsCheckType(type) && (wParam == '+' || wParam == '=' || wParam == '-'))
        {
            const UINT want = wParam == '-' ? BST_UNCHECKED : BST_CHECKED;
            // Only these two types change their own state here; for the other check types the
            // parent just hears BN_CLICKED. A state that already matches sends nothing.
            if (type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE)
            {
                if (state->check != want)
                {
                    SendMessageA(hwnd, BM_SETCHECK, want, 0);
                    if (IsWindow(hwnd))
                        Notify(hwnd, BN_CLICKED);
                }
            }
            else if (state->check != want)
                Notify(hwnd, BN_CLICKED);
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case BM_GETCHECK:
        return IsCheckType(type) ? state->check : BST_UNCHECKED;
    case BM_SETCHECK:
    {
        if (!IsCheckType(type))
            return 0;
        UINT check = UINT(wParam);
        if (check > BST_INDETERMINATE)
            check = BST_CHECKED;
        // Only the three-state types keep the grey state.
        if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
            check = BST_CHECKED;
        // An unchanged state skips the repaint but not the tab stop below.
        if (state->check != check)
        {
            state->check = check;
            Redraw(hwnd);
        }
        // A checked auto radio button is the one Tab reaches in its group.
        if (type == BS_AUTORADIOBUTTON)
        {
            const LONG style = GetWindowLongA(hwnd, GWL_STYLE);
            // Checking adds WS_TABSTOP and clearing removes it, so after CheckInGroup the stop is
            // on the button just chosen.
            const LONG wanted = check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
            if (wanted != style)
                SetWindowLongA(hwnd, GWL_STYLE, wanted);
        }
        return 0;
    }
    case BM_GETSTATE:
        // The parts use separate bits: a checked button with the focus gives 1 | 8 = 9.
        return (IsCheckType(type) ? state->check : 0) | (state->pushed ? BST_PUSHED : 0) |
               (state->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        SetPushed(hwnd, *state, wParam != 0);
        return 0;
    case BM_SETSTYLE:
    {
        const LONG style = GetWindowLongA(hwnd, GWL_STYLE);
        // Replaces the low 16 bits, which hold the BS_ type and flags, and keeps the WS_ bits
        // above them. The type can therefore change while the window lives, which is why it is
        // read from the style and not stored.
        SetWindowLongA(hwnd, GWL_STYLE, (style & ~0xFFFFL) | LONG(wParam & 0xFFFF));
        if (LOWORD(lParam))
            Redraw(hwnd);
        return 0;
    }
    case BM_CLICK:
        if (!IsWindowEnabled(hwnd) || type == BS_GROUPBOX)
            return 0;
        // Presses and lifts with the usual notifications but takes neither focus nor capture. Each
        // step may reach the parent, so the window is checked in between.
        SetPushed(hwnd, *state, true);
        if (!IsWindow(hwnd))
            return 0;
        SetPushed(hwnd, *state, false);
        if (IsWindow(hwnd))
            Click(hwnd);
        return 0;
    case BM_SETIMAGE:
    {
        if (wParam != IMAGE_ICON && wParam != IMAGE_BITMAP)
            return 0;
        HANDLE old = state->image;
        state->image = reinterpret_cast<HANDLE>(lParam);
        Redraw(hwnd);
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(state->image);
    case WM_UPDATEUISTATE:
    {
        // The state is the window's own; the button only redraws when it changed.
        const UINT old = UiState(hwnd);
        DefWindowProcA(hwnd, msg, wParam, lParam);
        if (UiState(hwnd) != old)
            Redraw(hwnd);
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace

namespace win32::controls
{

bool RegisterButtonClass()
{
    // A local static, so registration runs once and later calls get the same result. CS_DBLCLKS is
    // needed for WM_LBUTTONDBLCLK to arrive, and the redraw styles repaint the centred content
    // after a resize.
    static const bool registered =
        RegisterControlClass("Button", ButtonWndProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW);
    return registered;
}

} // namespace win32::controls
