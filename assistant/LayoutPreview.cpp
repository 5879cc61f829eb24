/*
 * Draws a reduced image of the printed page on a device context and finds the item or grip under a
 * point. Paint lays down the background, then texts and pictures, and last the raster dots, margin
 * frame and selection marks. Positions start as the layout's printer pixels and become preview
 * pixels through PrinterToPreview or a division by PreviewFactor, so painting and hit tests agree.
 * Texts use the printer's device context next to the target's, so both get their state back. File
 * pictures pass through one reusable tile bitmap; open pictures go to a view made on first use.
 */
#include "LayoutPreview.h"

#include "GCanvas.h"
#include "LayoutText.h"
#include "LayoutTextStyle.h"
#include "MonitorGammaTable.h"
#include "PictureView.h"
#include "PrintLayout.h"
#include "SkinColors.h"
#include "ViewRequest.h"
#include "bitblt.h"
#include "brush.h"
#include "dc.h"
#include "devcaps.h"
#include "dib.h"
#include "draw.h"
#include "gdiobj.h"
#include "muldiv.h"
#include "pen.h"
#include "text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

constexpr int kTwips = 1440;

// Casting NaN or a double outside int's range is undefined, so NaN becomes 0 and the rest is
// clamped first. The fraction is dropped towards zero: -7.9 gives -7.
int Trunc(double v)
{
    if (!(v == v))
        return 0;
    return int(std::clamp(v, -2147483648.0, 2147483647.0));
}

// A rectangle drawn with a pen, inverting on NOTXOR, no fill; the gaps of a dotted pen leave what
// is under them.
void FrameWith(HDC dc, const RECT& r, int style, int width, COLORREF colour)
{
    HPEN pen = CreatePen(style, width, colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // NOTXOR stores the complement of pixel xor pen. A black pen therefore inverts what is there,
    // a pen of 0xB0 grey gives 0xB0 on white and 0x4F on black, and the same frame drawn again
    // restores the pixels.
    const int oldRop = SetROP2(dc, R2_NOTXORPEN);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SetBkMode(dc, oldMode);
    SetROP2(dc, oldRop);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

} // namespace

LayoutPreview::LayoutPreview(PrintLayout& layout) : m_layout(layout)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = kTile;
    // A negative height makes the bitmap top-down, so row y starts at y * kTile, as
    // DrawFileItemPreview writes it. At 32 bits a row needs no padding.
    bmi.bmiHeader.biHeight = -kTile;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_tile = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The pixel memory belongs to the bitmap and goes with it. If creation fails the pointers are
    // null and file pictures are not drawn.
    m_tilePixels = static_cast<uint32_t*>(bits);
}

LayoutPreview::~LayoutPreview()
{
    if (m_tile)
        DeleteObject(m_tile);
}

bool LayoutPreview::ZoomIn()
{
    if (m_zoom >= 400)
        return false;
    m_zoom *= 2;
    return true;
}

bool LayoutPreview::ZoomOut()
{
    if (m_zoom <= 25)
        return false;
    m_zoom /= 2;
    return true;
}

bool LayoutPreview::ZoomPage()
{
    const bool changed = m_zoom != 100;
    m_zoom = 100;
    return changed;
}

// ---- Painting

void LayoutPreview::Paint(HDC dc, const RECT& clip)
{
    // Texts are measured on the printer, so without one nothing is painted, not even the
    // background.
    if (!m_layout.GetPrinterDC())
        return;
    DrawBackground(dc);
    const PrintLayout::PreviewPage& p = m_layout.GetPreviewPage();
    if (p.width <= 0 || p.height <= 0 || m_layout.GetPageWidth() == 0 || m_layout.GetPageHeight() == 0)
        return;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawContents(dc, clip);
    SetBkMode(dc, oldMode);
    if (m_layout.Settings().rasterShow)
        DrawRasterDots(dc, clip);
    // The inverting marks come last because they combine with the pixels already there, and
    // contents drawn later would cover them.
    DrawMarginFrame(dc);
    if (m_layout.GetSelected())
        DrawSelectionMarks(dc);
}

void LayoutPreview::DrawBackground(HDC dc) const
{
    RECT all{};
    GetClipBox(dc, &all);
    HBRUSH grey = CreateSolidBrush(RGB(0x80, 0x80, 0x80));
    FillRect(dc, &all, grey);
    DeleteObject(grey);
    const PrintLayout::PreviewPage& p = m_layout.GetPreviewPage();
    if (p.width <= 0 || p.height <= 0)
        return;
    const RECT page{p.left, p.top, p.left + p.width, p.top + p.height};
    FillRect(dc, &page, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The shadow: inside the right and bottom edges, and once more a pixel out and down.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // LineTo leaves out its end point, hence the + 1 on the outer pair: both lines reach the
    // corner pixel at (page.right, page.bottom).
    MoveToEx(dc, page.right - 1, page.top, nullptr);
    LineTo(dc, page.right - 1, page.bottom);
    MoveToEx(dc, page.left, page.bottom - 1, nullptr);
    LineTo(dc, page.right, page.bottom - 1);
    MoveToEx(dc, page.right, page.top + 1, nullptr);
    LineTo(dc, page.right, page.bottom + 1);
    MoveToEx(dc, page.left + 1, page.bottom, nullptr);
    LineTo(dc, page.right + 1, page.bottom);
    SelectObject(dc, oldPen);
}

void LayoutPreview::DrawPreviewText(HDC dc, const LayoutTextStyle& style, const char* text,
                                    const RECT& printerBounds, const RECT& previewRect, bool footer,
                                    int startY) const
{
    HDC printer = m_layout.GetPrinterDC();
    const PrintLayout::PreviewPage& p = m_layout.GetPreviewPage();
    const int screenX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
    const int screenY = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
    const int printerY = std::max(1, m_layout.GetDpiY());
    // How much smaller than life the preview is, and the font's size in twips at that scale.
    const double k = double(screenY) * m_layout.GetPageHeight() / (double(printerY) * p.height);
    // With a 96 dpi target, a 600 dpi printer and a page 7000 pixels high shown 560 high, k is 2.
    // The divisor is then 144, so an lfHeight of -12 becomes -120 twips. The lower bound of 1
    // keeps the divisor from being 0.
    const int twipsHeight = MulDiv(style.font.lfHeight, kTwips, std::max(1, Trunc(k * 72)));
    HFONT screenFont = style.CreateFontOfHeight(twipsHeight);
    HFONT printerFont = style.CreateFontAt(printerY);
    HGDIOBJ oldScreen = SelectObject(dc, screenFont);
    HGDIOBJ oldPrinter = SelectObject(printer, printerFont);
    const COLORREF oldColour = SetTextColor(dc, style.color);
    const UINT oldAlign = SetTextAlign(dc, style.TextAlign());
    const UINT oldPrinterAlign = SetTextAlign(printer, style.TextAlign());
    // Under this mapping 1440 logical units cover one inch of the target, 15 units per pixel at 96
    // dpi. The mode has to be set before the extents, as MM_TEXT ignores them.
    const int oldMapMode = SetMapMode(dc, MM_ANISOTROPIC);
    SIZE oldWindow{};
    SIZE oldViewport{};
    SetWindowExtEx(dc, kTwips, kTwips, &oldWindow);
    SetViewportExtEx(dc, screenX, screenY, &oldViewport);

    // Printer pixels per twip: a page 5000 pixels wide shown 400 wide at 96 dpi gives 0.8333, so
    // the 15 twips of one preview pixel stand for 12.5 printer pixels, which is 5000 / 400.
    const double sx = double(m_layout.GetPageWidth()) * screenX / (double(p.width) * kTwips);
    const double sy = double(m_layout.GetPageHeight()) * screenY / (double(p.height) * kTwips);
    const auto twipsX = [&](int v) { return Trunc(double(v) * kTwips / screenX); };
    const auto twipsY = [&](int v) { return Trunc(double(v) * kTwips / screenY); };
    POINT start{twipsX(style.StartX(previewRect.left, previewRect.right)), twipsY(startY)};
    if (footer)
        start.y = twipsY(previewRect.bottom) - MeasureTextBlock(printer, text, printerBounds, sy, sx, start);
    DrawTextBlock(dc, text, sy, sx, printerBounds, printer, start);

    // The extents go back while the mapping is still anisotropic, for the same reason they were
    // set after it.
    SetWindowExtEx(dc, oldWindow.cx, oldWindow.cy, nullptr);
    SetViewportExtEx(dc, oldViewport.cx, oldViewport.cy, nullptr);
    SetMapMode(dc, oldMapMode);
    SetTextAlign(printer, oldPrinterAlign);
    SetTextAlign(dc, oldAlign);
    SetTextColor(dc, oldColour);
    SelectObject(printer, oldPrinter);
    SelectObject(dc, oldScreen);
    DeleteObject(printerFont);
    DeleteObject(screenFont);
}

// Items are painted in list order, each text right after its picture, so a later item covers an
// earlier one. ItemAt searches backwards to match this.
void LayoutPreview::DrawContents(HDC dc, const RECT& clip)
{
    const LayoutSettings& s = m_layout.Settings();
    const RECT R = m_layout.GetPrintableRect();
    const RECT previewR = m_layout.PrinterToPreview(R);
    DrawPreviewText(dc, s.header, ExpandTabs(m_layout.headerText).GetData(), R, previewR, false,
                    previewR.top);
    DrawPreviewText(dc, s.footer, ExpandTabs(m_layout.footerText).GetData(), R, previewR, true, 0);
    for (const auto& item : m_layout.Items())
    {
        if (item->isOpenPicture)
            DrawOpenPicture(dc, *item, clip);
        else
            DrawFileItemPreview(dc, *item, clip);
        const RECT previewRect = m_layout.PrinterToPreview(item->rect);
        DrawPreviewText(dc, s.sub, item->text.GetData(), item->rect, previewRect, false, previewRect.bottom);
    }
}

void LayoutPreview::DrawOpenPicture(HDC dc, const PrintImgDef& item, const RECT& clip)
{
    if (!item.picture)
        return;
    const RECT r = m_layout.PrinterToPreview(item.rect);
    const int w = std::max(1, int(r.right - r.left));
    const int h = std::max(1, int(r.bottom - r.top));
    RECT client{};
    GetClipBox(dc, &client);
    if (!m_view)
        m_view = std::make_unique<PictureView>();
    GCanvas canvas(dc);
    ViewRequest request;
    request.picture = item.picture;
    request.canvas = &canvas;
    request.clipRect = GRect(clip.left, clip.top, clip.right, clip.bottom);
    request.clientSize =
        GPoint(std::max<int>(client.right, clip.right), std::max<int>(client.bottom, clip.bottom));
    request.destinationOrigin = GPoint(r.left, r.top);
    request.thumbnailSize = GPoint(w, h);
    m_view->RenderThumbnail(request);
}

// Scales by picking one source pixel for each preview pixel, only inside the clip. Positions count
// from the item's corner, not the tile's, so neighbouring tiles join without a seam and memory use
// does not grow with the zoom.
void LayoutPreview::DrawFileItemPreview(HDC dc, const PrintImgDef& item, const RECT& clip) const
{
    if (!m_tile || !m_tilePixels)
        return;
    const RECT r = m_layout.PrinterToPreview(item.rect);
    const int pw = std::max(1, int(r.right - r.left));
    const int ph = std::max(1, int(r.bottom - r.top));
    // What the item holds: the whole picture or the copy reduced for the preview.
    const int sw = item.pixelWidth;
    const int sh = item.pixelHeight;
    // Steps through the source in 12-bit fixed point, sampled at pixel centres.
    const int64_t stepX = sw > 0 ? int64_t(4096 / (double(pw) / sw)) : 0;
    const int64_t stepY = sh > 0 ? int64_t(4096 / (double(ph) / sh)) : 0;
    const RECT itemRect{r.left, r.top, r.left + pw, r.top + ph};
    RECT visible{};
    if (!IntersectRect(&visible, &itemRect, &clip))
        return;
    const uint32_t outside = g_skinColors[kPicFrameOutsideColor].GetARGB() & 0x00FFFFFFu;
    const unsigned char* red = MonitorGammaTable.data();
    const unsigned char* green = red + 256;
    const unsigned char* blue = red + 512;
    HDC tileDC = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(tileDC, m_tile);
    for (int ty = visible.top; ty < visible.bottom; ty += kTile)
        for (int tx = visible.left; tx < visible.right; tx += kTile)
        {
            const int cw = std::min<int>(kTile, visible.right - tx);
            const int chh = std::min<int>(kTile, visible.bottom - ty);
            for (int y = 0; y < chh; ++y)
            {
                uint32_t* out = m_tilePixels + size_t(y) * kTile;
                const int64_t v = ty + y - r.top;
                // A source 400 high shown 100 high has a step of 16384, which is four rows. The
                // first preview row reads (0 + 8192) >> 12 = row 2 and the next reads row 6, so
                // samples come from the middle of each group.
                const int64_t row = (v * stepY + stepY / 2) >> 12;
                const bool rowInside = item.pixels && row >= 0 && row < sh;
                const uint32_t* in =
                    rowInside ? reinterpret_cast<const uint32_t*>(item.pixels) + size_t(row) * size_t(sw)
                              : nullptr;
                for (int x = 0; x < cw; ++x)
                {
                    const int64_t u = tx + x - r.left;
                    const int64_t column = (u * stepX + stepX / 2) >> 12;
                    uint32_t c = in && column >= 0 && column < sw ? in[column] & 0x00FFFFFFu : outside;
                    // Blue sits in the low byte, while the table holds 256 entries each for red,
                    // green and blue in that order. The outside colour goes through it too.
                    c = uint32_t(blue[c & 0xFF]) | uint32_t(green[(c >> 8) & 0xFF]) << 8 |
                        uint32_t(red[(c >> 16) & 0xFF]) << 16;
                    out[x] = c;
                }
            }
            BitBlt(dc, tx, ty, cw, chh, tileDC, 0, 0, SRCCOPY);
        }
    // A bitmap can be selected into one device context at a time, so the tile is taken out here to
    // be free for the next item.
    SelectObject(tileDC, old);
    DeleteDC(tileDC);
}

void LayoutPreview::RasterSteps(double& stepX, double& stepY) const
{
    const LayoutSettings& s = m_layout.Settings();
    const double f = m_layout.PreviewFactor();
    stepX = stepY = 0;
    if (!(f > 0))
        return;
    stepX = m_layout.UnitToPixels(s.rasterWidth, s.rasterUnit, false) / f;
    stepY = m_layout.UnitToPixels(s.rasterHeight, s.rasterUnit, true) / f;
    // A step of 0 would never grow by doubling and the loops below would not end. Written with a
    // negation, the tests catch NaN as well.
    if (!(stepX > 0) || !(stepY > 0))
    {
        stepX = stepY = 0;
        return;
    }
    // Doubling thins the dots but keeps them on raster lines: a step of 1.5 becomes 3, then 6, so
    // every fourth line shows.
    while (stepX < 4)
        stepX *= 2;
    while (stepY < 4)
        stepY *= 2;
}

void LayoutPreview::DrawRasterDots(HDC dc, const RECT& clip) const
{
    double sx = 0;
    double sy = 0;
    RasterSteps(sx, sy);
    if (sx == 0 || sy == 0)
        return;
    const LayoutSettings& s = m_layout.Settings();
    const PrintLayout::PreviewPage& p = m_layout.GetPreviewPage();
    const double f = m_layout.PreviewFactor();
    // The columns and rows pass through the margins' corner.
    const double ml = m_layout.UnitToPixels(s.borderLeft, s.borderUnit, false) / f;
    const double mt = m_layout.UnitToPixels(s.borderTop, s.borderUnit, true) / f;
    // Going back from the margin by whole steps finds the first column on the page: with a margin
    // of 25 and a step of 10 the columns fall at 5, 15 and 25.
    double x0 = p.left + ml - sx * std::trunc(ml / sx);
    double y0 = p.top + mt - sy * std::trunc(mt / sy);
    // Skipping ahead by whole steps keeps the columns in phase: from 5 with a clip starting at 42,
    // ceil(3.7) = 4 steps lead to 45.
    if (x0 < clip.left)
        x0 += sx * std::ceil((clip.left - x0) / sx);
    if (y0 < clip.top)
        y0 += sy * std::ceil((clip.top - y0) / sy);
    const double right = std::min<double>(p.left + p.width, clip.right);
    const double bottom = std::min<double>(p.top + p.height, clip.bottom);
    for (double y = y0; y < bottom; y += sy)
        for (double x = x0; x < right; x += sx)
            SetPixel(dc, int(x), int(y), RGB(0, 0, 0));
}

void LayoutPreview::DrawMarginFrame(HDC dc) const
{
    const LayoutSettings& s = m_layout.Settings();
    const PrintLayout::PreviewPage& p = m_layout.GetPreviewPage();
    const double f = m_layout.PreviewFactor();
    if (!(f > 0))
        return;
    const double left = m_layout.UnitToPixels(s.borderLeft, s.borderUnit, false) / f;
    const double top = m_layout.UnitToPixels(s.borderTop, s.borderUnit, true) / f;
    const double right = m_layout.UnitToPixels(s.borderRight, s.borderUnit, false) / f;
    const double bottom = m_layout.UnitToPixels(s.borderBottom, s.borderUnit, true) / f;
    const RECT frame{Trunc(p.left + left), Trunc(p.top + top), Trunc(p.left + p.width - right - 1),
                     Trunc(p.top + p.height - bottom - 1)};
    FrameWith(dc, frame, PS_DOT, 1, RGB(0xB0, 0xB0, 0xB0));
}

void LayoutPreview::DrawSelectionMarks(HDC dc) const
{
    const PrintImgDef* item = m_layout.GetSelected();
    if (!item)
        return;
    const RECT r = m_layout.PrinterToPreview(item->rect);
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    // GripAt tests the same offsets from the corners, so the two have to change together or the
    // mouse will miss the squares that are drawn.
    for (const RECT& grip : {RECT{L - 3, T - 3, L + 2, T + 2}, RECT{L - 3, B - 2, L + 2, B + 3},
                             RECT{R - 2, B - 2, R + 3, B + 3}, RECT{R - 2, T - 3, R + 3, T + 2}})
        FrameWith(dc, grip, PS_SOLID, 3, RGB(0, 0, 0));
    FrameWith(dc, r, PS_DOT, 1, RGB(0, 0, 0));
}

void LayoutPreview::DrawRubberBand(HDC dc, const RECT& r)
{
    FrameWith(dc, r, PS_DOT, 1, RGB(0, 0, 0));
}

// ---- Hit tests

PrintImgDef* LayoutPreview::ItemAt(int x, int y) const
{
    const auto& items = m_layout.Items();
    // The last item is painted on top, so it is asked first. Right and bottom edges are excluded:
    // an item from 10 to 20 holds x = 10 but not x = 20.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
    {
        const RECT r = m_layout.PrinterToPreview((*it)->rect);
        if (r.left <= x && x < r.right && r.top <= y && y < r.bottom)
            return it->get();
    }
    return nullptr;
}

int LayoutPreview::GripAt(int x, int y) const
{
    const PrintImgDef* item = m_layout.GetSelected();
    if (!item)
        return DragNone;
    const RECT r = m_layout.PrinterToPreview(item->rect);
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    // Grips count clockwise from the top left. On a tiny item the zones overlap and the first test
    // wins: with edges at 100 and 104 the left zone is 97 to 102 and the right one 102 to 107, so
    // x = 102 takes a left grip.
    if (L - 3 <= x && x <= L + 2 && T - 3 <= y && y <= T + 2)
        return 0;
    if (L - 3 <= x && x <= L + 2 && B - 2 <= y && y <= B + 3)
        return 3;
    if (R - 2 <= x && x <= R + 3 && B - 2 <= y && y <= B + 3)
        return 2;
    if (R - 2 <= x && x <= R + 3 && T - 3 <= y && y <= T + 2)
        return 1;
    return DragNone;
}
