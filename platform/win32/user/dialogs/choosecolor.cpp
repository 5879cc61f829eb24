// ChooseColor: the colour dialog. The basic colours and the caller's sixteen custom colours on the
// left; opened fully (CC_FULLOPEN or "Define Custom Colors"), the colour field of hue across and
// saturation up, the luminance bar beside it, the colour itself, and the colour as hue, saturation
// and luminance and as red, green and blue, each typed or chosen with the mouse.
#include "dialogs/colorfontdialogs.h"
#include "dialogs/dlgtemplatebuilder.h"
#include "dialogs/hls.h"

#include "scripted.h"
#include "windows.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace
{

using win32::dlg::Hls;
using win32::dlg::ItemClass;
using win32::dlg::kHlsMax;

// Runs a modal colour picker over one ColourDialog that lives on ChooseColorA's stack and hangs on
// the window as a property for as long as the window exists. ChooseColorA builds the template in
// memory and ColourProc then handles clicks, drags, typed values and owner-draw requests. A change
// of colour updates the RGB and the HLS form together and goes through ShowValues, which refills
// the number boxes and invalidates the painted controls, so the drawing functions only read state.
// The result goes to the caller's structure on OK, while custom colours are written straight into
// the caller's array as they are added.
constexpr short kNarrow = 152; // dialog units, only the left part
constexpr short kWide = 318;
constexpr short kHigh = 200;
constexpr int kBasicColumns = 8;
constexpr int kBasicRows = 6;
constexpr int kCustomRows = 2;
constexpr int kLabelSolid = 730;

// The basic colours: seven hues in five shades each and a sixth of softer tones, and a column of
// greys from white to black.
std::array<COLORREF, kBasicColumns * kBasicRows> BasicColours()
{
    std::array<COLORREF, kBasicColumns * kBasicRows> colours{};
    const int hues[] = {0, 20, 40, 80, 120, 160, 200};
    // The members run hue, luminance, saturation. The zero hues are placeholders, replaced per
    // column below; rows 0 to 4 step the luminance from 200 down to 40 at saturation 240, and row
    // 5 is the muted one at 110.
    const Hls shades[] = {{0, 200, 240}, {0, 160, 240}, {0, 120, 240},
                          {0, 80, 240},  {0, 40, 240},  {0, 140, 110}};
    for (int row = 0; row < kBasicRows; ++row)
    {
        for (int col = 0; col < 7; ++col)
        {
            Hls hls = shades[row];
            hls.h = hues[col];
            colours[row * kBasicColumns + col] = win32::dlg::HlsToRgb(hls);
        }
        // Six rows in steps of 51 reach both ends exactly: 255, 204, 153, 102, 51, 0.
        const BYTE grey = static_cast<BYTE>(255 - row * 51);
        colours[row * kBasicColumns + 7] = RGB(grey, grey, grey);
    }
    return colours;
}

// The state of one open dialog. `colour` and `hls` describe the same colour and have to be changed
// together, since the number boxes, the swatch and the field's cross each read one or the other.
struct ColourDialog
{
    CHOOSECOLORA* cc = nullptr;
    COLORREF colour = 0;
    Hls hls;
    std::array<COLORREF, kBasicColumns* kBasicRows> basic = BasicColours();
    // Selections are cell indexes, row * kBasicColumns + column, with -1 for none; row 2, column 3
    // is 19.
    int basicSel = -1;
    int customSel = -1;
    // The custom cell the next Add fills when no custom cell has been picked.
    int nextCustom = 0;
    bool full = false;
    // Set while the code itself writes to the number boxes, so that the EN_CHANGE this causes is
    // not taken for typing.
    bool updating = false;
    // Which control the mouse is dragging in. It is kept from button down to button up or loss of
    // capture, so a drag stays with its control even when the pointer leaves it.
    enum class Drag
    {
        None,
        Field,
        Lum,
    } drag = Drag::None;
};

// Null until WM_INITDIALOG has stored the property and again after WM_DESTROY has removed it;
// ColourProc leaves messages outside that span to the default handling.
ColourDialog* StateOf(HWND dlg)
{
    return reinterpret_cast<ColourDialog*>(GetPropA(dlg, "BrovistaColourDialog"));
}

// The control's rectangle in the dialog's client coordinates, the same ones mouse messages use. A
// missing control gives an empty rectangle, which PtInRect never matches; a hidden control still
// gives its real place.
RECT ItemRect(HWND dlg, int id)
{
    RECT r{};
    if (HWND item = GetDlgItem(dlg, id))
    {
        GetWindowRect(item, &r);
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}

// The cell of a grid at a point of the dialog, or -1.
int CellAt(HWND dlg, int id, int rows, POINT p)
{
    const RECT r = ItemRect(dlg, id);
    if (!PtInRect(&r, p))
        return -1;
    // Scales the offset to a column: in a grid 200 pixels wide, x = 60 gives 60 * 8 / 200 = 2.
    // DrawGrid divides the width in the same proportions, so the two must change together.
    const int col = static_cast<int>((p.x - r.left) * kBasicColumns / std::max<LONG>(1, r.right - r.left));
    const int row = static_cast<int>((p.y - r.top) * rows / std::max<LONG>(1, r.bottom - r.top));
    return std::clamp(row, 0, rows - 1) * kBasicColumns + std::clamp(col, 0, kBasicColumns - 1);
}

// Writes only the groups asked for, so a box being typed in is not rewritten under the caret. With
// both flags false it just invalidates the painted controls, which is how a changed selection mark
// gets redrawn.
void ShowValues(HWND dlg, ColourDialog& d, bool rgb, bool hls)
{
    d.updating = true;
    if (hls)
    {
        SetDlgItemInt(dlg, COLOR_HUE, static_cast<UINT>(d.hls.h), FALSE);
        SetDlgItemInt(dlg, COLOR_SAT, static_cast<UINT>(d.hls.s), FALSE);
        SetDlgItemInt(dlg, COLOR_LUM, static_cast<UINT>(d.hls.l), FALSE);
    }
    if (rgb)
    {
        SetDlgItemInt(dlg, COLOR_RED, GetRValue(d.colour), FALSE);
        SetDlgItemInt(dlg, COLOR_GREEN, GetGValue(d.colour), FALSE);
        SetDlgItemInt(dlg, COLOR_BLUE, GetBValue(d.colour), FALSE);
    }
    d.updating = false;
    for (int id : {COLOR_BOX1, COLOR_CUSTOM1, COLOR_RAINBOW, COLOR_LUMSCROLL, COLOR_CURRENT})
        if (HWND item = GetDlgItem(dlg, id))
            InvalidateRect(item, nullptr, FALSE);
}

// Drops the top byte, so the colour compares equal to plain RGB values, and derives the HLS form
// from the result.
void SetColour(HWND dlg, ColourDialog& d, COLORREF colour)
{
    d.colour = colour & 0xFFFFFF;
    d.hls = win32::dlg::RgbToHls(d.colour);
    ShowValues(dlg, d, true, true);
}

// Keeps the given HLS values instead of deriving them back from the RGB colour. At saturation 0
// the colour is a grey that no longer carries a hue, so a round trip would make the cross jump
// during a drag.
void SetHls(HWND dlg, ColourDialog& d, const Hls& hls)
{
    d.hls = hls;
    d.colour = win32::dlg::HlsToRgb(hls);
    ShowValues(dlg, d, true, true);
}

// A value typed into one of the six boxes: read all three of its kind, bounded.
void Typed(HWND dlg, ColourDialog& d, int id)
{
    if (d.updating)
        return;
    // Gives -1 for text that is not a number, such as a box just emptied, and the caller then
    // leaves the colour as it was. A value over the limit is also corrected in the box: 300 typed
    // for red becomes 255. The three-digit limit set at WM_INITDIALOG keeps typed values far
    // inside the range of int.
    auto read = [&](int item, int most)
    {
        BOOL ok = FALSE;
        const UINT v = GetDlgItemInt(dlg, item, &ok, FALSE);
        if (!ok)
            return -1;
        if (static_cast<int>(v) > most)
        {
            d.updating = true;
            SetDlgItemInt(dlg, item, static_cast<UINT>(most), FALSE);
            d.updating = false;
            return most;
        }
        return static_cast<int>(v);
    };
    if (id == COLOR_RED || id == COLOR_GREEN || id == COLOR_BLUE)
    {
        const int r = read(COLOR_RED, 255);
        const int g = read(COLOR_GREEN, 255);
        const int b = read(COLOR_BLUE, 255);
        if (r < 0 || g < 0 || b < 0)
            return;
        d.colour = RGB(r, g, b);
        d.hls = win32::dlg::RgbToHls(d.colour);
        // Refreshes only the other group; the boxes just read already hold their values.
        ShowValues(dlg, d, false, true);
    }
    else
    {
        // Hue stops one short of kHlsMax, unlike saturation and luminance, matching the range
        // PickAt yields and DrawField draws.
        const int h = read(COLOR_HUE, kHlsMax - 1);
        const int s = read(COLOR_SAT, kHlsMax);
        const int l = read(COLOR_LUM, kHlsMax);
        if (h < 0 || s < 0 || l < 0)
            return;
        d.hls = {h, l, s};
        d.colour = win32::dlg::HlsToRgb(d.hls);
        ShowValues(dlg, d, true, false);
    }
    // A mixed colour no longer belongs to a basic cell. Setting this after ShowValues is early
    // enough, because InvalidateRect only marks the grid for a later paint.
    d.basicSel = -1;
}

// Switches between the narrow and the wide form by resizing the window and showing or hiding the
// right-hand controls. The narrow form is chosen only at WM_INITDIALOG; later calls only widen.
void OpenFully(HWND dlg, ColourDialog& d, bool full)
{
    d.full = full;
    RECT r{0, 0, full ? kWide : kNarrow, kHigh};
    MapDialogRect(dlg, &r);
    RECT client{};
    GetClientRect(dlg, &client);
    RECT window{};
    GetWindowRect(dlg, &window);
    // SetWindowPos takes the outer width, while the template units give the client width, so the
    // borders are measured and added. The height stays as it is.
    const int frame = static_cast<int>((window.right - window.left) - (client.right - client.left));
    SetWindowPos(dlg, nullptr, 0, 0, r.right + frame, window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER);
    // Clipping alone would not be enough in the narrow form: controls left visible beyond the edge
    // could still be reached with Tab.
    for (int id : {COLOR_RAINBOW, COLOR_LUMSCROLL, COLOR_CURRENT, COLOR_HUE, COLOR_SAT, COLOR_LUM, COLOR_RED,
                   COLOR_GREEN, COLOR_BLUE, COLOR_ADD, kLabelSolid, 731, 732, 733, 734, 735, 736})
        if (HWND item = GetDlgItem(dlg, id))
            ShowWindow(item, full ? SW_SHOW : SW_HIDE);
    // Disabled once the dialog is wide, as there is nothing more to open, and disabled from the
    // start under CC_PREVENTFULLOPEN.
    if (HWND mix = GetDlgItem(dlg, COLOR_MIX))
        EnableWindow(mix, !full && !(d.cc->Flags & CC_PREVENTFULLOPEN));
}

// Turns a mouse point into a colour according to the drag in progress. The point may lie outside
// the control, since the mouse is captured, so each result is clamped to its range.
void PickAt(HWND dlg, ColourDialog& d, POINT p)
{
    if (d.drag == ColourDialog::Drag::Field)
    {
        const RECT r = ItemRect(dlg, COLOR_RAINBOW);
        // One less than the width, so that the last pixel gives the last hue and the first gives
        // 0. Vertically the scale is reversed: the top row is full saturation, the bottom row 0.
        const int w = std::max<int>(1, r.right - r.left - 1);
        const int h = std::max<int>(1, r.bottom - r.top - 1);
        Hls hls = d.hls;
        hls.h = std::clamp<int>(static_cast<int>((p.x - r.left) * (kHlsMax - 1) / w), 0, kHlsMax - 1);
        hls.s = std::clamp<int>(kHlsMax - static_cast<int>((p.y - r.top) * kHlsMax / h), 0, kHlsMax);
        // A hue shows only between black and white.
        if (hls.l == 0 || hls.l == kHlsMax)
            hls.l = kHlsMax / 2;
        SetHls(dlg, d, hls);
    }
    else if (d.drag == ColourDialog::Drag::Lum)
    {
        const RECT r = ItemRect(dlg, COLOR_LUMSCROLL);
        const int h = std::max<int>(1, r.bottom - r.top - 1);
        Hls hls = d.hls;
        // The top of the bar is kHlsMax (white), the bottom 0 (black); hue and saturation are left
        // alone.
        hls.l = std::clamp<int>(kHlsMax - static_cast<int>((p.y - r.top) * kHlsMax / h), 0, kHlsMax);
        SetHls(dlg, d, hls);
    }
    d.basicSel = -1;
}

// Draws either grid; `colours` must hold rows * kBasicColumns entries. The background is filled
// first, which also wipes the frame of the previous selection.
void DrawGrid(const DRAWITEMSTRUCT& dis, const COLORREF* colours, int rows, int selected, bool focused)
{
    FillRect(dis.hDC, &dis.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    const int w = static_cast<int>(dis.rcItem.right - dis.rcItem.left);
    const int h = static_cast<int>(dis.rcItem.bottom - dis.rcItem.top);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < kBasicColumns; ++col)
        {
            // Both edges come from the full width, so rounding leaves no gaps: at 201 pixels the
            // cells start at 0, 25, 50 and so on, and the last one runs from 175 to 201.
            RECT cell{dis.rcItem.left + col * w / kBasicColumns, dis.rcItem.top + row * h / rows,
                      dis.rcItem.left + (col + 1) * w / kBasicColumns, dis.rcItem.top + (row + 1) * h / rows};
            InflateRect(&cell, -2, -2);
            if (row * kBasicColumns + col == selected)
            {
                RECT frame = cell;
                InflateRect(&frame, 2, 2);
                FrameRect(dis.hDC, &frame, GetSysColorBrush(COLOR_WINDOWTEXT));
                if (focused)
                    DrawFocusRect(dis.hDC, &frame);
            }
            // BF_ADJUST shrinks the cell to the inside of the edge, so the fill below does not
            // paint over it.
            DrawEdge(dis.hDC, &cell, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
            HBRUSH brush = CreateSolidBrush(colours[row * kBasicColumns + col]);
            FillRect(dis.hDC, &cell, brush);
            DeleteObject(brush);
        }
}

// Paints each pixel from its hue and saturation at half luminance, whatever the colour's own
// luminance is, so the field looks the same for every colour and only the cross moves.
void DrawField(const DRAWITEMSTRUCT& dis, const ColourDialog& d)
{
    const int w = static_cast<int>(dis.rcItem.right - dis.rcItem.left);
    const int h = static_cast<int>(dis.rcItem.bottom - dis.rcItem.top);
    if (w <= 0 || h <= 0)
        return;
    std::vector<DWORD> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const COLORREF c = win32::dlg::HlsToRgb({x * (kHlsMax - 1) / std::max(1, w - 1), kHlsMax / 2,
                                                     kHlsMax - y * kHlsMax / std::max(1, h - 1)});
            // A 32-bit DIB pixel is 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so red and blue
            // change places.
            pixels[static_cast<size_t>(y) * w + x] =
                (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c);
        }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down, so row 0 of the buffer is the top row, with
    // full saturation.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dis.hDC, dis.rcItem.left, dis.rcItem.top, w, h, 0, 0, 0, h, pixels.data(), &bi,
                      DIB_RGB_COLORS);
    // The cross at the colour's hue and saturation.
    const int cx = dis.rcItem.left + d.hls.h * (w - 1) / (kHlsMax - 1);
    const int cy = dis.rcItem.top + (kHlsMax - d.hls.s) * (h - 1) / kHlsMax;
    HGDIOBJ old = SelectObject(dis.hDC, GetStockObject(BLACK_PEN));
    // Four strokes that leave the centre open, so the chosen spot itself stays visible.
    for (const auto& [x0, y0, x1, y1] : {std::array<int, 4>{cx - 7, cy, cx - 2, cy},
                                         {cx + 3, cy, cx + 8, cy},
                                         {cx, cy - 7, cx, cy - 2},
                                         {cx, cy + 3, cx, cy + 8}})
    {
        MoveToEx(dis.hDC, x0, y0, nullptr);
        LineTo(dis.hDC, x1, y1);
    }
    SelectObject(dis.hDC, old);
}

void DrawLum(const DRAWITEMSTRUCT& dis, const ColourDialog& d)
{
    FillRect(dis.hDC, &dis.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    const int h = static_cast<int>(dis.rcItem.bottom - dis.rcItem.top);
    // Keeps 8 pixels at the right for the marker. They still belong to the control, so a click
    // there also starts a luminance drag.
    const int barRight = static_cast<int>(dis.rcItem.right) - 8;
    for (int y = 0; y < h; ++y)
    {
        Hls hls = d.hls;
        hls.l = kHlsMax - y * kHlsMax / std::max(1, h - 1);
        HBRUSH brush = CreateSolidBrush(win32::dlg::HlsToRgb(hls));
        RECT row{dis.rcItem.left, dis.rcItem.top + y, barRight, dis.rcItem.top + y + 1};
        FillRect(dis.hDC, &row, brush);
        DeleteObject(brush);
    }
    // The marker at the luminance, pointing at the bar.
    const int y = dis.rcItem.top + (kHlsMax - d.hls.l) * (h - 1) / kHlsMax;
    const POINT arrow[] = {{barRight + 1, y}, {barRight + 7, y - 5}, {barRight + 7, y + 5}};
    HGDIOBJ oldBrush = SelectObject(dis.hDC, GetStockObject(BLACK_BRUSH));
    Polygon(dis.hDC, arrow, 3);
    SelectObject(dis.hDC, oldBrush);
}

// After WM_INITDIALOG the caller's hook sees each message first, and a nonzero answer ends its
// handling here.
INT_PTR CALLBACK ColourProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ColourDialog* d = StateOf(dlg);
    if (msg == WM_INITDIALOG)
    {
        d = reinterpret_cast<ColourDialog*>(lParam);
        // Stored before any box is filled, because filling them sends EN_CHANGE back into this
        // procedure, which needs the state and its `updating` flag.
        SetPropA(dlg, "BrovistaColourDialog", d);
        for (int id : {COLOR_HUE, COLOR_SAT, COLOR_LUM, COLOR_RED, COLOR_GREEN, COLOR_BLUE})
            SendDlgItemMessageA(dlg, id, EM_LIMITTEXT, 3, 0);
        SetColour(dlg, *d, d->colour);
        for (int i = 0; i < static_cast<int>(d->basic.size()); ++i)
            if (d->basic[i] == d->colour)
            {
                d->basicSel = i;
                break;
            }
        OpenFully(dlg, *d, (d->cc->Flags & CC_FULLOPEN) && !(d->cc->Flags & CC_PREVENTFULLOPEN));
        // At this message the hook receives the CHOOSECOLORA as lParam instead of the internal
        // state, and its answer decides whether the dialog manager sets the default focus.
        if ((d->cc->Flags & CC_ENABLEHOOK) && d->cc->lpfnHook)
            return d->cc->lpfnHook(dlg, msg, wParam, reinterpret_cast<LPARAM>(d->cc)) ? TRUE : FALSE;
        return TRUE;
    }
    if (!d)
        return FALSE;
    if ((d->cc->Flags & CC_ENABLEHOOK) && d->cc->lpfnHook && d->cc->lpfnHook(dlg, msg, wParam, lParam))
        return TRUE;
    switch (msg)
    {
    case WM_DRAWITEM:
    {
        const DRAWITEMSTRUCT* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!dis)
            return FALSE;
        switch (dis->CtlID)
        {
        case COLOR_BOX1:
            DrawGrid(*dis, d->basic.data(), kBasicRows, d->basicSel, false);
            return TRUE;
        case COLOR_CUSTOM1:
            DrawGrid(*dis, d->cc->lpCustColors, kCustomRows, d->customSel, false);
            return TRUE;
        case COLOR_RAINBOW:
            DrawField(*dis, *d);
            return TRUE;
        case COLOR_LUMSCROLL:
            DrawLum(*dis, *d);
            return TRUE;
        case COLOR_CURRENT:
        {
            HBRUSH brush = CreateSolidBrush(d->colour);
            FillRect(dis->hDC, &dis->rcItem, brush);
            DeleteObject(brush);
            FrameRect(dis->hDC, &dis->rcItem, GetSysColorBrush(COLOR_WINDOWTEXT));
            return TRUE;
        }
        default:
            return FALSE;
        }
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int basic = CellAt(dlg, COLOR_BOX1, kBasicRows, p);
        const int custom = CellAt(dlg, COLOR_CUSTOM1, kCustomRows, p);
        const RECT field = ItemRect(dlg, COLOR_RAINBOW);
        const RECT lum = ItemRect(dlg, COLOR_LUMSCROLL);
        // The grids and the bars are hit-tested by rectangle. The field and the bar also need
        // `full`, because their rectangles exist even while they are hidden.
        if (basic >= 0)
        {
            SetColour(dlg, *d, d->basic[basic]);
            d->basicSel = basic;
        }
        else if (custom >= 0)
        {
            SetColour(dlg, *d, d->cc->lpCustColors[custom]);
            // Remembered until the next Add, so a custom cell can be picked, its colour adjusted
            // and the result put back in the same cell.
            d->customSel = custom;
            d->basicSel = -1;
        }
        else if (d->full && PtInRect(&field, p))
            d->drag = ColourDialog::Drag::Field;
        else if (d->full && PtInRect(&lum, p))
            d->drag = ColourDialog::Drag::Lum;
        // The press itself already picks a colour; the capture then keeps mouse moves coming when
        // the pointer leaves the dialog.
        if (d->drag != ColourDialog::Drag::None)
        {
            SetCapture(dlg);
            PickAt(dlg, *d, p);
        }
        ShowValues(dlg, *d, false, false);
        // Posted rather than sent, so this click is finished before the dialog ends. Only a basic
        // colour is accepted by double click.
        if (basic >= 0 && msg == WM_LBUTTONDBLCLK)
            PostMessageA(dlg, WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    case WM_MOUSEMOVE:
        if (d->drag != ColourDialog::Drag::None && GetCapture() == dlg)
            PickAt(dlg, *d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return TRUE;
    case WM_LBUTTONUP:
        if (GetCapture() == dlg)
            ReleaseCapture();
        d->drag = ColourDialog::Drag::None;
        return TRUE;
    // Capture can be lost without a button up, for instance to another window; the drag ends then
    // too.
    case WM_CAPTURECHANGED:
        d->drag = ColourDialog::Drag::None;
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam))
        {
        case IDOK:
            d->cc->rgbResult = d->colour;
            EndDialog(dlg, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        case COLOR_MIX:
            OpenFully(dlg, *d, true);
            return TRUE;
        case COLOR_ADD:
        {
            // Into the custom cell chosen last, else the next in turn.
            const int slot = d->customSel >= 0 ? d->customSel : d->nextCustom;
            // Writes into the caller's array at once, so an added colour remains there even if the
            // dialog is cancelled afterwards.
            d->cc->lpCustColors[slot] = d->colour;
            // Continues after the cell just filled and wraps round: slot 4 leads to 5, slot 15
            // back to 0.
            d->nextCustom = (slot + 1) % 16;
            d->customSel = -1;
            ShowValues(dlg, *d, false, false);
            return TRUE;
        }
        case COLOR_HUE:
        case COLOR_SAT:
        case COLOR_LUM:
        case COLOR_RED:
        case COLOR_GREEN:
        case COLOR_BLUE:
            if (HIWORD(wParam) == EN_CHANGE)
                Typed(dlg, *d, LOWORD(wParam));
            return TRUE;
        default:
            return FALSE;
        }
    case WM_DESTROY:
        // The state belongs to ChooseColorA's stack frame, so the window must not keep a pointer
        // to it.
        RemovePropA(dlg, "BrovistaColourDialog");
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

// Blocks until the dialog ends. A wrong structure size or a missing custom colour array is refused
// before any window is made; without CC_RGBINIT the dialog starts from black.
BOOL ChooseColorA(LPCHOOSECOLORA cc)
{
    if (!cc || cc->lStructSize != sizeof(CHOOSECOLORA) || !cc->lpCustColors)
        return FALSE;
    // With nobody to answer, the dialog is not shown: it ends as cancelled at once.
    if (!win32::CanAskUser() && !win32::HasScriptedAnswers())
        return FALSE;
    ColourDialog d;
    d.cc = cc;
    d.colour = (cc->Flags & CC_RGBINIT) ? (cc->rgbResult & 0xFFFFFF) : 0;

    using win32::dlg::DialogTemplateBuilder;
    // Built at full width with all controls. Those of the left part end by unit 144 and the rest
    // start at 156, on either side of kNarrow (152), so the narrow form needs no second layout.
    DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, kWide, kHigh, "Color");
    const DWORD child = WS_CHILD | WS_VISIBLE;
    t.Add(ItemClass::Static, child | SS_LEFT, 4, 4, 140, 9, -1, "&Basic colors:");
    t.Add(ItemClass::Static, child | SS_OWNERDRAW, 4, 14, 140, 86, COLOR_BOX1);
    t.Add(ItemClass::Static, child | SS_LEFT, 4, 106, 140, 9, -1, "&Custom colors:");
    t.Add(ItemClass::Static, child | SS_OWNERDRAW, 4, 116, 140, 28, COLOR_CUSTOM1);
    t.Add(ItemClass::Button, child | WS_TABSTOP | BS_PUSHBUTTON, 4, 150, 140, 14, COLOR_MIX,
          "&Define Custom Colors >>");
    t.Add(ItemClass::Button, child | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 4, 180, 44, 14, IDOK, "OK");
    t.Add(ItemClass::Button, child | WS_TABSTOP | BS_PUSHBUTTON, 52, 180, 44, 14, IDCANCEL, "Cancel");
    t.Add(ItemClass::Static, child | SS_OWNERDRAW, 156, 4, 118, 116, COLOR_RAINBOW);
    t.Add(ItemClass::Static, child | SS_OWNERDRAW, 280, 4, 16, 120, COLOR_LUMSCROLL);
    t.Add(ItemClass::Static, child | SS_OWNERDRAW, 156, 126, 40, 26, COLOR_CURRENT);
    t.Add(ItemClass::Static, child | SS_LEFT, 156, 154, 40, 9, kLabelSolid, "Color|S&olid");
    // The position is the edit box's; its label goes 32 units to the left and 2 down, so hue has
    // its box at (232, 126) and its label at (200, 128). Labels have ids of their own so that
    // OpenFully can hide them.
    const struct
    {
        short x, y;
        int id;
        int label;
        const char* text;
    } values[] = {
        {232, 126, COLOR_HUE, 731, "Hu&e:"},     {232, 142, COLOR_SAT, 732, "&Sat:"},
        {232, 158, COLOR_LUM, 733, "&Lum:"},     {290, 126, COLOR_RED, 734, "&Red:"},
        {290, 142, COLOR_GREEN, 735, "&Green:"}, {290, 158, COLOR_BLUE, 736, "Bl&ue:"},
    };
    for (const auto& v : values)
    {
        // The label is added just before its box, because a static's mnemonic moves the focus to
        // the control that follows it.
        t.Add(ItemClass::Static, child | SS_RIGHT, static_cast<short>(v.x - 32), static_cast<short>(v.y + 2),
              30, 9, v.label, v.text);
        t.Add(ItemClass::Edit, child | WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL, v.x, v.y, 22, 12,
              v.id);
    }
    t.Add(ItemClass::Button, child | WS_TABSTOP | BS_PUSHBUTTON, 156, 180, 158, 14, COLOR_ADD,
          "&Add to Custom Colors");

    HWND owner = cc->hwndOwner && IsWindow(cc->hwndOwner) ? cc->hwndOwner : nullptr;
    const INT_PTR result =
        DialogBoxIndirectParamA(nullptr, t.Get(), owner, ColourProc, reinterpret_cast<LPARAM>(&d));
    // Covers both Cancel and the -1 of a dialog that could not be made; rgbResult is not written
    // in either case.
    if (result != IDOK)
        return FALSE;
    cc->rgbResult = d.colour;
    return TRUE;
}
