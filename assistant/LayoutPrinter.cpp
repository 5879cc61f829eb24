/*
 * Prints a layout as one job of one page and returns how far it got. Print opens the job and the
 * page, writes the header and footer, then sets the font, colour and alignment the items' texts
 * rely on and takes the items in list order. GetPrintRow builds each picture row by row in a small
 * band bitmap, which is stretched onto the page under a mapping whose extents and origin are put
 * back before the item's text. Progress is counted on from the position the window reports, 100
 * units for an item.
 */
#include "LayoutPrinter.h"

#include "Layer.h"
#include "LayoutText.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelBlend.h"
#include "PrintLayout.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "bitblt.h"
#include "dc.h"
#include "devcaps.h"
#include "dib.h"
#include "draw.h"
#include "gdiobj.h"
#include "globalmem.h"
#include "printdc.h"
#include "text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{

constexpr int kJobName = 49515;
constexpr int kFailedStartDoc = 51200;
constexpr int kFailedStartPage = 51201;
constexpr int kFailedEndPage = 51202;
constexpr int kFailedEndDoc = 51203;
constexpr int kViewportLimit = 16000;
constexpr int kBandBytes = 65536;

} // namespace

// The layout is kept by reference and has to outlive this object; the hooks are moved in.
LayoutPrinter::LayoutPrinter(PrintLayout& layout, Hooks hooks) : m_layout(layout), m_hooks(std::move(hooks))
{
}

GString LayoutPrinter::JobName()
{
    return FormatWithProductTitle(kJobName, false);
}

void LayoutPrinter::Warn(const GString& text) const
{
    if (m_hooks.warn)
        m_hooks.warn(text);
}

int LayoutPrinter::ProgressPosition() const
{
    return m_hooks.progressGet ? m_hooks.progressGet() : 0;
}

void LayoutPrinter::SetProgress(int position) const
{
    if (m_hooks.progressSet)
        m_hooks.progressSet(position);
}

LayoutPrinter::Result LayoutPrinter::Print()
{
    HDC printer = m_layout.GetPrinterDC();
    if (!printer)
        return NoPrinter;
    // The document info only points at the name, so the string has to live until StartDocA has
    // returned.
    const GString jobName = JobName();
    DOCINFOA info{};
    info.cbSize = sizeof(info);
    info.lpszDocName = jobName.GetData();
    Result result = Printed;
    if (StartDocA(printer, &info) <= 0)
    {
        Warn(LoadRStrGString(kFailedStartDoc));
        GdiFlush();
        // No job was opened, so there is none to end; the later failures do go on to EndDoc.
        return StartDocFailed;
    }
    if (StartPage(printer) <= 0)
    {
        Warn(LoadRStrGString(kFailedStartPage));
        result = StartPageFailed;
    }
    else
    {
        // Three items give a maximum of 300, and PrintPicture moves within its own 100.
        if (m_hooks.progressBegin)
            m_hooks.progressBegin(int(m_layout.Items().size()) * 100);
        SetBkMode(printer, TRANSPARENT);
        PrintHeader(printer);
        PrintFooter(printer);

        // PrintItemText selects nothing itself, so these settings must hold for the whole loop.
        // They come after the header and footer, which select a font and colour of their own.
        const LayoutTextStyle& sub = m_layout.Settings().sub;
        HFONT font = sub.CreateFontAt(GetDeviceCaps(printer, LOGPIXELSY));
        HGDIOBJ oldFont = SelectObject(printer, font);
        const COLORREF oldColor = SetTextColor(printer, sub.color);
        SetTextAlign(printer, sub.TextAlign());
        for (const auto& item : m_layout.Items())
            PrintItem(*item, printer);
        SetTextColor(printer, oldColor);
        SelectObject(printer, oldFont);
        DeleteObject(font);

        // A page the spooler did not take is no printed page: the user hears of it.
        if (EndPage(printer) <= 0)
        {
            Warn(LoadRStrGString(kFailedEndPage));
            result = EndPageFailed;
        }
        if (m_hooks.progressEnd)
            m_hooks.progressEnd();
    }
    // Nor is a job whose file could not be written or handed on.
    if (EndDoc(printer) <= 0 && result == Printed)
    {
        // EndDoc stands first in the condition, so it runs whatever happened before. An earlier
        // failure keeps its result and is not followed by a second warning.
        Warn(LoadRStrGString(kFailedEndDoc));
        result = EndDocFailed;
    }
    GdiFlush();
    return result;
}

void LayoutPrinter::PrintStyledText(HDC printer, const LayoutTextStyle& style, const GString& text,
                                    bool footer) const
{
    const RECT bounds = m_layout.GetPrintableRect();
    HFONT font = style.CreateFontAt(GetDeviceCaps(printer, LOGPIXELSY));
    HGDIOBJ oldFont = SelectObject(printer, font);
    const COLORREF oldColor = SetTextColor(printer, style.color);
    const UINT oldAlign = SetTextAlign(printer, style.TextAlign());
    POINT start{style.StartX(bounds.left, bounds.right), bounds.top};
    // The footer's last line ends 4 pixels above the printable rectangle's bottom.
    if (footer)
        start.y = bounds.bottom - MeasureTextBlock(printer, text, bounds, 1, 1, start);
    DrawTextBlock(printer, text, 1, 1, bounds, printer, start);
    SetTextAlign(printer, oldAlign);
    SetTextColor(printer, oldColor);
    SelectObject(printer, oldFont);
    DeleteObject(font);
}

void LayoutPrinter::PrintHeader(HDC printer) const
{
    PrintStyledText(printer, m_layout.Settings().header, ExpandTabs(m_layout.headerText), false);
}

void LayoutPrinter::PrintFooter(HDC printer) const
{
    PrintStyledText(printer, m_layout.Settings().footer, ExpandTabs(m_layout.footerText), true);
}

void LayoutPrinter::PrintItem(const PrintImgDef& item, HDC printer)
{
    PrintPicture(item, printer);
    PrintItemText(item, printer);
}

int LayoutPrinter::BandRows(int sourceWidth)
{
    if (sourceWidth <= 0)
        return 1;
    // A width of 1000 takes 4000 bytes a row and gives 16 rows. Above 16384 pixels the division
    // gives 0, and the band still holds one row because the print loop advances by this number.
    return std::max(1, int(kBandBytes / (int64_t(sourceWidth) * 4)));
}

LayoutPrinter::Extents LayoutPrinter::PictureExtents(int destWidth, int destHeight, int sourceWidth,
                                                     int sourceHeight)
{
    Extents e;
    if (sourceWidth <= 0 || sourceHeight <= 0 || destWidth <= 0 || destHeight <= 0)
        return e;
    // The source's own size against the destination's: the mapping is exact, so the picture
    // covers its rectangle to the pixel.
    int64_t wx = sourceWidth;
    int64_t wy = sourceHeight;
    int64_t vx = destWidth;
    int64_t vy = destHeight;
    // Halving both pairs together keeps the ratio: 3000 by 4500 onto 20000 by 30000 becomes 1500
    // by 2250 onto 10000 by 15000. Odd values lose their half, and the bound of 1 keeps a window
    // extent from reaching 0.
    while (vx > kViewportLimit || vy > kViewportLimit)
    {
        wx = std::max<int64_t>(1, wx >> 1);
        wy = std::max<int64_t>(1, wy >> 1);
        vx >>= 1;
        vy >>= 1;
    }
    e.windowX = int(wx);
    e.windowY = int(wy);
    e.viewportX = int(vx);
    e.viewportY = int(vy);
    return e;
}

void LayoutPrinter::GetPrintRow(const PrintImgDef& item, int row, unsigned char* out)
{
    // An item that holds only a reduced copy passes null and gets nothing written, since its rows
    // would not match the source's size.
    GetPrintRow(item, item.HoldsFullPixels() ? item.pixels : nullptr, row, out);
}

void LayoutPrinter::GetPrintRow(const PrintImgDef& item, const unsigned char* filePixels, int row,
                                unsigned char* out)
{
    const int sw = item.SourceWidth();
    const int sh = item.SourceHeight();
    if (row < 0 || row >= sh || sw <= 0 || !out)
        return;
    if (!item.isOpenPicture)
    {
        if (!filePixels)
            return;
        const unsigned char* in = filePixels + size_t(row) * size_t(sw) * 4;
        for (int i = 0; i < sw; ++i)
            std::memcpy(out + size_t(i) * 4, in + size_t(i) * 4, 3);
        return;
    }
    const BV::Picture* picture = item.picture;
    const BV::Layer* background = picture->GetLayer(0);
    const PixMapARGB32* base = background ? background->GetPixels(false) : nullptr;
    if (!base || base->GetSize().y <= row)
        return;
    // Layer 0 is copied as it stands, without regard to position, visibility or blending; the
    // visible layers above are then mixed in from the bottom up.
    const int baseWidth = std::min(sw, base->GetSize().x);
    const uint32_t* in = base->GetPixelPtr(0, row);
    for (int i = 0; i < baseWidth; ++i)
        std::memcpy(out + size_t(i) * 4, &in[i], 3);
    for (int index = 1; index < picture->GetLayerCount(); ++index)
    {
        const BV::Layer* layer = picture->GetLayer(index);
        if (!layer || !layer->IsVisible())
            continue;
        const PixMapARGB32* pixels = layer->GetPixels(false);
        if (!pixels)
            continue;
        const GPoint at = layer->GetPosition();
        const GPoint size = pixels->GetSize();
        if (row < at.y || row >= at.y + size.y)
            continue;
        const uint32_t* layerRow = pixels->GetPixelPtr(0, row - at.y);
        // Only the overlap with the picture is walked: a layer 20 wide at -5 over a picture 10
        // wide runs from 0 to 10 and starts at its own pixel 5. The 64-bit sum cannot overflow for
        // a far position.
        const int from = std::max(0, at.x);
        const int to = int(std::min<int64_t>(sw, int64_t(at.x) + size.x));
        for (int j = from; j < to; ++j)
        {
            const uint32_t pixel = layerRow[j - at.x];
            // A pixel with zero alpha leaves what is under it, whatever the layer's mix mode.
            if ((pixel >> 24) == 0)
                continue;
            unsigned char* cell = out + size_t(j) * 4;
            const uint32_t under = uint32_t(cell[0]) | uint32_t(cell[1]) << 8 | uint32_t(cell[2]) << 16;
            const uint32_t blended = BlendPixel(under, pixel, layer->GetMixOp(), layer->GetTransparency());
            cell[0] = uint8_t(blended);
            cell[1] = uint8_t(blended >> 8);
            cell[2] = uint8_t(blended >> 16);
        }
    }
}

void LayoutPrinter::PrintPicture(const PrintImgDef& item, HDC printer)
{
    const RECT& r = item.rect;
    // The rectangle's right and bottom edges count as part of it here, so 100 to 599 is 500
    // pixels.
    const int dw = r.right - r.left + 1;
    const int dh = r.bottom - r.top + 1;
    const int sw = item.SourceWidth();
    const int sh = item.SourceHeight();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    const int n = BandRows(sw);
    const int base = ProgressPosition();
    // A file item that holds only its preview's copy is read again for the print, and released
    // once its picture is on the page.
    const unsigned char* filePixels = nullptr;
    // This pointer owns the pixels read for the print and is freed on every way out once they
    // exist; filePixels only borrows, from here or from the item.
    unsigned char* readAgain = nullptr;
    if (!item.isOpenPicture)
    {
        if (item.HoldsFullPixels())
            filePixels = item.pixels;
        else
            filePixels = readAgain = item.ReadFullPixels();
        // When the read fails the picture is left out, but PrintItem still prints its text.
        if (!filePixels)
            return;
    }

    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = sw;
    bmi.bmiHeader.biHeight = n;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC band = CreateCompatibleDC(printer);
    HBITMAP bitmap = band ? CreateDIBSection(band, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!bitmap || !bits)
    {
        if (bitmap)
            DeleteObject(bitmap);
        if (band)
            DeleteDC(band);
        if (readAgain)
            GlobalFree(readAgain);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(band, bitmap);

    SetStretchBltMode(printer, HALFTONE);
    // The mode has to precede the extents, since MM_TEXT ignores them. The source's width in
    // logical units then covers the destination's width on the page, so the plain BitBlt below
    // does the stretching.
    SetMapMode(printer, MM_ANISOTROPIC);
    const Extents e = PictureExtents(dw, dh, sw, sh);
    SIZE oldWindow{};
    SIZE oldViewport{};
    POINT oldOrigin{};
    SetWindowExtEx(printer, e.windowX, e.windowY, &oldWindow);
    SetViewportExtEx(printer, e.viewportX, e.viewportY, &oldViewport);
    // The picture's corner is the origin: the bands start there exactly, whatever a logical unit
    // covers.
    SetViewportOrgEx(printer, r.left, r.top, &oldOrigin);

    auto* rows = static_cast<unsigned char*>(bits);
    const size_t stride = size_t(sw) * 4;
    for (int e0 = 0; e0 < sh; e0 += n)
    {
        const int count = std::min(n, sh - e0);
        for (int i = 0; i < count; ++i)
            // Bottom-up: the band's i-th row from the top is stored n - 1 - i rows up.
            GetPrintRow(item, filePixels, e0 + i, rows + size_t(n - 1 - i) * stride);
        // A last band of 4 rows in a bitmap of 16 fills the stored rows 15 to 12, which are its
        // top four, so copying from 0, 0 takes just those.
        BitBlt(printer, 0, e0, sw, count, band, 0, 0, SRCCOPY);
        SetProgress(base + int(int64_t(e0) * 100 / sh));
    }

    SelectObject(band, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(band);
    if (readAgain)
        GlobalFree(readAgain);
    // The text that follows and the next picture are placed in the former coordinates.
    SetViewportOrgEx(printer, oldOrigin.x, oldOrigin.y, nullptr);
    SetWindowExtEx(printer, oldWindow.cx, oldWindow.cy, nullptr);
    SetViewportExtEx(printer, oldViewport.cx, oldViewport.cy, nullptr);
}

void LayoutPrinter::PrintItemText(const PrintImgDef& item, HDC printer) const
{
    const RECT& r = item.rect;
    const POINT start{m_layout.Settings().sub.StartX(r.left, r.right), r.bottom};
    DrawTextBlock(printer, item.text, 1, 1, r, printer, start);
}
