/*
 * Arranges pictures on a printer page and maps between paper units, printer pixels and the preview
 * on screen. Item rectangles are kept in printer pixels; margins, spacing and raster are kept in
 * their own units and converted through the printer's resolution on use. The usable area is worked
 * out in steps, from page to margins to header and footer, and placing, arranging and resizing
 * build on it. ComputePreviewPage has to run before preview coordinates mean anything, since it
 * reads the page size, limits the margins and sets the preview page that the conversions share.
 */
#include "PrintLayout.h"

#include "Core.h"
#include "EditorFileDesc.h"
#include "FileDescBase.h"
#include "GFileName.h"
#include "LayoutText.h"
#include "LoaderSrv.h"
#include "Picture.h"
#include "PixMap.h"
#include "devcaps.h"
#include "gdiobj.h"
#include "globalmem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

int Trunc(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int(v);
}

// The right edge is exclusive here: 10 to 18 is 8 wide.
int Width(const RECT& r)
{
    return r.right - r.left;
}

int Height(const RECT& r)
{
    return r.bottom - r.top;
}

// The too-long side shortened to the aspect ratio; fewer than 8 pixels left move the left (or
// top) edge to 8 pixels before the other.
void ShortenToAspect(RECT& r, double aspect)
{
    const double w = Width(r);
    const double h = Height(r);
    // Written as negated tests so that a NaN aspect also leaves the rectangle as it is.
    if (!(h != 0) || !(aspect > 0))
        return;
    // A 400 x 200 rectangle with aspect 1.5 has ratio 2, so its width drops to 300. A 300 x 400
    // one has ratio 0.75, so its height drops to 200.
    if (w / h > aspect)
    {
        r.right = r.left + Trunc(h * aspect);
        if (r.right - r.left < PrintLayout::kMinSize)
            r.left = r.right - PrintLayout::kMinSize;
    }
    else if (w / h < aspect)
    {
        r.bottom = r.top + Trunc(w / aspect);
        if (r.bottom - r.top < PrintLayout::kMinSize)
            r.top = r.bottom - PrintLayout::kMinSize;
    }
}

// Resolutions a file item cannot use (none, or one ratio beyond 1 : 10) become 72 dpi.
void CorrectFileResolution(Thumbnail& info)
{
    const double h = info.horizontalResolution;
    const double v = info.verticalResolution;
    // A missing vertical resolution gives ratio 0, which fails the range test below. 300 x 20 dpi
    // gives 15 and is replaced as well, while 300 x 150 stays.
    const double ratio = v != 0 ? h / v : 0;
    if (h == 0 || !(ratio >= 0.1 && ratio <= 10))
        info.horizontalResolution = info.verticalResolution = 72;
}

} // namespace

PrintLayout::PrintLayout() = default;

PrintLayout::~PrintLayout()
{
    DeleteAllItems();
}

// ---- The printer

void PrintLayout::ReadPageSize()
{
    // Without a printer the page is 0 x 0, which LimitMargins and the preview conversions take as
    // not measured.
    if (!m_printer)
    {
        m_pageWidth = m_pageHeight = 0;
        return;
    }
    m_pageWidth = GetDeviceCaps(m_printer, HORZRES);
    m_pageHeight = GetDeviceCaps(m_printer, VERTRES);
}

int PrintLayout::GetDpiX() const
{
    // 0 stands for no printer; the conversions from pixels test for it before they divide.
    return m_printer ? GetDeviceCaps(m_printer, LOGPIXELSX) : 0;
}

int PrintLayout::GetDpiY() const
{
    return m_printer ? GetDeviceCaps(m_printer, LOGPIXELSY) : 0;
}

// ---- Units

double PrintLayout::MmToPixels(double value, bool vertical) const
{
    // At 600 dpi, 25.4 mm gives 600 pixels. Without a printer the result is 0.
    return value * (1.0 / 25.4) * (vertical ? GetDpiY() : GetDpiX());
}

double PrintLayout::PixelsToMm(double pixels, bool vertical) const
{
    const int dpi = vertical ? GetDpiY() : GetDpiX();
    return dpi ? pixels / dpi * 25.4 : 0;
}

double PrintLayout::InchToPixels(double value, bool vertical) const
{
    return value * (vertical ? GetDpiY() : GetDpiX());
}

double PrintLayout::PixelsToInch(double pixels, bool vertical) const
{
    const int dpi = vertical ? GetDpiY() : GetDpiX();
    return dpi ? pixels / dpi : 0;
}

double PrintLayout::UnitToPixels(double value, int unit, bool vertical) const
{
    // Any unit other than Inches is treated as millimetres.
    return unit == LayoutSettings::Inches ? InchToPixels(value, vertical) : MmToPixels(value, vertical);
}

double PrintLayout::PixelsToUnit(double pixels, int unit, bool vertical) const
{
    return unit == LayoutSettings::Inches ? PixelsToInch(pixels, vertical) : PixelsToMm(pixels, vertical);
}

int PrintLayout::Px(double value, int unit, bool vertical) const
{
    // The fraction is cut, not rounded: 10 mm at 600 dpi is 236.22 and gives 236.
    return Trunc(UnitToPixels(value, unit, vertical));
}

double PrintLayout::ConvertUnit(double value, int from, int to)
{
    // Equal units return the value untouched, so repeated calls cannot drift. Otherwise 2 inches
    // become 50.8 mm and back.
    if (from == to)
        return value;
    return to == LayoutSettings::Inches ? value * (1.0 / 25.4) : value * 25.4;
}

// ---- Geometry

RECT PrintLayout::GetPrintableRect() const
{
    const LayoutSettings& s = m_settings;
    RECT r;
    // On a page 4800 pixels wide at 600 dpi, borders of 10 mm leave 236 to 4564. Nothing here
    // stops large margins from crossing; LimitMargins has to have cut them first.
    r.left = Px(s.borderLeft, s.borderUnit, false);
    r.top = Px(s.borderTop, s.borderUnit, true);
    r.right = m_pageWidth - Px(s.borderRight, s.borderUnit, false);
    r.bottom = m_pageHeight - Px(s.borderBottom, s.borderUnit, true);
    return r;
}

int PrintLayout::MeasureStyled(const LayoutTextStyle& style, const GString& text, const RECT& bounds) const
{
    if (!m_printer)
        return 4;
    // The font is made for the printer's vertical resolution, so the height comes out in printer
    // pixels like the item rectangles.
    HFONT font = style.CreateFontAt(GetDpiY());
    HGDIOBJ old = SelectObject(m_printer, font);
    const int height = MeasureTextBlock(m_printer, text, bounds, 1, 1, POINT{bounds.left, bounds.top});
    // The old font goes back into the device context before the new one is deleted, because GDI
    // must not delete an object that is still selected.
    SelectObject(m_printer, old);
    DeleteObject(font);
    return height;
}

int PrintLayout::HeaderBlockHeight() const
{
    return MeasureStyled(m_settings.header, ExpandTabs(headerText), GetPrintableRect());
}

int PrintLayout::FooterBlockHeight() const
{
    return MeasureStyled(m_settings.footer, ExpandTabs(footerText), GetPrintableRect());
}

int PrintLayout::ItemTextHeight(const PrintImgDef& item) const
{
    // Even an empty text reserves 4 pixels, the same height MeasureStyled reports without a
    // printer.
    return std::max(4, MeasureStyled(m_settings.sub, item.text, item.rect));
}

RECT PrintLayout::GetPictureArea() const
{
    RECT r = GetPrintableRect();
    // Header and footer may each take at most a third, so the pictures keep at least a third of
    // the printable height. With 3000 pixels, a header of 1400 counts as 1000 and a footer of 200
    // in full, leaving 1800. The third is taken before the edges move.
    const int third = Height(r) / 3;
    const int header = HeaderBlockHeight();
    const int footer = FooterBlockHeight();
    r.top += std::min(header, third);
    r.bottom -= std::min(footer, third);
    return r;
}

bool PrintLayout::LimitMargins()
{
    if (!m_printer)
        return false;
    LayoutSettings& s = m_settings;
    bool changed = false;
    const auto limit = [&](double& margin, int dimension, bool vertical)
    {
        // A page that has not been measured would otherwise cut each margin to 0.
        if (dimension == 0)
            return;
        const int third = dimension / 3;
        // The comparison is in whole pixels. On a 4800 pixel page at 600 dpi, 80 mm is 1889
        // pixels, above the third of 1600, so the margin becomes 67.73 mm.
        if (Px(margin, s.borderUnit, vertical) > third)
        {
            margin = PixelsToUnit(third, s.borderUnit, vertical);
            changed = true;
        }
    };
    limit(s.borderLeft, m_pageWidth, false);
    limit(s.borderTop, m_pageHeight, true);
    limit(s.borderBottom, m_pageHeight, true);
    limit(s.borderRight, m_pageWidth, false);
    return changed;
}

// ---- Items

int PrintLayout::IndexOf(const PrintImgDef* item) const
{
    // Compares addresses, not contents; a pointer the layout does not hold gives -1.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return int(i);
    return -1;
}

PrintImgDef* PrintLayout::Append(std::unique_ptr<PrintImgDef> item, POINT previewPoint, bool select)
{
    // Placing comes before the move, which empties the item pointer. The returned pointer stays
    // valid while the list grows, because the list holds pointers to the items, and ends with
    // DeleteItem or DeleteAllItems.
    PlaceNewItem(*item, previewPoint);
    m_items.push_back(std::move(item));
    if (select)
        m_selected = m_items.back().get();
    return m_items.back().get();
}

PrintImgDef* PrintLayout::AddFileItem(const FileDescBase& desc, POINT previewPoint, bool select)
{
    const GString path = desc.GetPath();
    if (path.IsEmpty() || !GFileName(path).FileExists())
        return nullptr;
    LoaderService* loader = Core::GetLoaderSrv();
    if (!loader)
        return nullptr;
    auto item = std::make_unique<PrintImgDef>();
    item->path = path;
    // Only the header is read here, to learn the size for the pixel block. Each early return drops
    // the unfinished item and leaves the list as it was.
    if (!loader->ReadImageInfo(GFileName(path), item->info, false, GPoint(), nullptr))
        return nullptr;
    GPoint size;
    item->pixels = PrintImgDef::ReadFilePixels(path, item->info.width, item->info.height, size);
    if (!item->pixels)
        return nullptr;
    // The JPX step may have changed the size, so info takes the block's. ReadFullPixels later
    // accepts the file only at exactly this size.
    item->info.width = item->pixelWidth = size.x;
    item->info.height = item->pixelHeight = size.y;
    // The preview needs no more; the print run reads the file again at its full size.
    item->ReduceHeldPixels();
    item->description = desc.GetDescription();
    item->textTemplate = m_settings.defaultText;
    ExpandItemText(*item);
    // Has to come before Append, which works out the size on paper from these resolutions.
    CorrectFileResolution(item->info);
    return Append(std::move(item), previewPoint, select);
}

PrintImgDef* PrintLayout::AddOpenPictureItem(const EditorFileDesc& desc, POINT previewPoint, bool select)
{
    if (!desc.GetPicture())
        return nullptr;
    auto item = std::make_unique<PrintImgDef>();
    item->isOpenPicture = true;
    // The item keeps a bare pointer that later size and aspect queries go through, so the picture
    // has to outlive the item.
    item->picture = desc.GetPicture();
    item->textTemplate = m_settings.defaultText;
    ExpandItemText(*item);
    return Append(std::move(item), previewPoint, select);
}

PrintImgDef* PrintLayout::AddSinglePicture(BV::Picture* picture)
{
    if (!picture)
        return nullptr;
    const double h = picture->GetResolutionX();
    const double v = picture->GetResolutionY();
    const double ratio = v != 0 ? h / v : 0;
    // This changes the picture itself, not just the item, so its size on paper and its aspect
    // ratio rest on the same numbers.
    if (h == 0 || v == 0 || !(ratio >= 0.1 && ratio <= 10))
        picture->SetResolution(72, 72);
    auto item = std::make_unique<PrintImgDef>();
    item->isOpenPicture = true;
    item->picture = picture;
    item->textTemplate = m_settings.defaultText;
    ExpandItemText(*item);
    const RECT area = GetPictureArea();
    // The corner is already in printer pixels, so no preview page is needed yet.
    PlaceNewItemAt(*item, POINT{area.left, area.top});
    m_items.push_back(std::move(item));
    m_selected = m_items.back().get();
    return m_selected;
}

void PrintLayout::DeleteItem(PrintImgDef* item)
{
    // The selection is cleared before the item is destroyed, so it cannot point at freed memory.
    // An item that is not in the list erases nothing.
    if (m_selected == item)
        m_selected = nullptr;
    const int index = IndexOf(item);
    if (index >= 0)
        m_items.erase(m_items.begin() + index);
}

void PrintLayout::DeleteAllItems()
{
    m_selected = nullptr;
    m_items.clear();
}

void PrintLayout::PlaceNewItem(PrintImgDef& item, POINT previewPoint)
{
    // Before a preview page exists the point converts to 0, 0, the page's corner.
    PlaceNewItemAt(item, PreviewPointToPrinter(previewPoint));
}

// Converts pixels to millimetres through the picture's resolution, then to printer pixels. 1200
// pixels at 300 dpi are about 101.6 mm, a hair under 2400 pixels on a 600 dpi printer because
// 25.4f lies slightly below 25.4, so the cut gives 2399.
void PrintLayout::PlaceNewItemAt(PrintImgDef& item, POINT pagePoint)
{
    double naturalWidth = 0;
    double naturalHeight = 0;
    // The single-precision numbers of the size on paper.
    const auto onPaper = [](int pixels, double resolution)
    { return double(pixels) * double(25.4f) / double(float(resolution)); };
    if (item.isOpenPicture)
    {
        if (item.picture)
        {
            // A picture without a resolution is taken at 72 dpi, as a file is.
            double h = item.picture->GetResolutionX();
            double v = item.picture->GetResolutionY();
            if (!(h > 0))
                h = 72;
            if (!(v > 0))
                v = h;
            naturalWidth = MmToPixels(onPaper(item.picture->GetWidth(), h), false);
            naturalHeight = MmToPixels(onPaper(item.picture->GetHeight(), v), true);
        }
    }
    else
    {
        // The defaults are written back into info, so AspectRatio sees the same values. For an
        // open picture they stay local and the picture is not changed.
        if (item.info.horizontalResolution == 0)
            item.info.horizontalResolution = 72;
        if (item.info.verticalResolution == 0)
            item.info.verticalResolution = item.info.horizontalResolution;
        naturalWidth = MmToPixels(onPaper(item.info.width, item.info.horizontalResolution), false);
        naturalHeight = MmToPixels(onPaper(item.info.height, item.info.verticalResolution), true);
    }
    PlaceAt(item, pagePoint, std::trunc(naturalWidth), std::trunc(naturalHeight));
}

void PrintLayout::PlaceAt(PrintImgDef& item, POINT pagePoint, double naturalWidth, double naturalHeight)
{
    const RECT area = GetPictureArea();
    // Width and height are limited separately, so the shape can be off until the aspect step
    // below. Only the size is limited, not the position: an item dropped near the edge can reach
    // past the area.
    const int width = std::max(kMinSize, std::min(Trunc(naturalWidth), Width(area)));
    const int height = std::max(kMinSize, std::min(Trunc(naturalHeight), Height(area)));
    RECT& r = item.rect;
    r.left = pagePoint.x;
    r.top = pagePoint.y;
    r.right = r.left + width;
    r.bottom = r.top + height;
    if (!item.keepAspect)
        return;
    // With an area of 4000 x 3000 and a picture of 6000 x 3000, the limits give 4000 x 3000;
    // aspect 2 then shortens the height to 2000. The top left corner stays at the given point.
    const double a = item.AspectRatio();
    const double ratio = double(width) / height;
    if (ratio > a)
    {
        r.right = r.left + Trunc(height * a);
        if (r.right - r.left < kMinSize)
            r.right = r.left + kMinSize;
    }
    else if (ratio < a)
    {
        r.bottom = r.top + Trunc(width / a);
        if (r.bottom - r.top < kMinSize)
            r.bottom = r.top + kMinSize;
    }
}

void PrintLayout::FitItemIntoCell(PrintImgDef& item, const RECT& cell) const
{
    const int L = cell.left, T = cell.top, R = cell.right, B = cell.bottom;
    RECT r = cell;
    if (item.keepAspect)
    {
        const double a = item.AspectRatio();
        // In a 1000 x 1000 cell an item with aspect 2 gets a height of 500, and the centring below
        // moves it down by 250.
        const double ratio = double(R - L) / double(B - T);
        if (ratio > a)
        {
            r.right = L + Trunc((B - T) * a);
            if (r.right - kMinSize <= r.left)
                r.left = r.right - kMinSize;
        }
        else if (ratio < a)
        {
            r.bottom = T + Trunc((R - L) / a);
            if (r.bottom - kMinSize <= r.top)
                r.top = r.bottom - kMinSize;
        }
    }
    // Applies to free proportions too. In a cell narrower than the minimum the item hangs over
    // both sides, as the centring offset turns negative.
    if (Width(r) < kMinSize)
        r.right = r.left + kMinSize;
    if (Height(r) < kMinSize)
        r.bottom = r.top + kMinSize;
    const int width = Width(r);
    const int height = Height(r);
    r.left += ((R - L) - width) / 2;
    r.top += ((B - T) - height) / 2;
    r.right = r.left + width;
    r.bottom = r.top + height;
    item.rect = r;
}

RECT PrintLayout::CellOf(int index) const
{
    const LayoutSettings& s = m_settings;
    // Each cell gives up half the spacing on every side, so neighbours stand a full spacing apart
    // and the outer edges get half. The value is cut to whole pixels before halving.
    const int gapX = Px(s.orderHorz, s.orderUnit, false) / 2;
    const int gapY = Px(s.orderVert, s.orderUnit, true) / 2;
    const RECT area = GetPictureArea();
    // At least one line and one column, since both are divisors below.
    const int lines = std::max(1, s.orderLines);
    const int columns = std::max(1, s.orderColumns);
    const int rowHeight = Height(area) / lines;
    const int cellWidth = Width(area) / columns;
    // Cells fill row by row: with 3 columns, index 4 is row 1, column 1. The row is not limited to
    // the line count, so higher indexes continue below the area.
    const int row = index / columns;
    const int column = index % columns;
    RECT cell;
    cell.left = area.left + column * cellWidth + gapX;
    cell.top = area.top + row * rowHeight + gapY;
    cell.right = area.left + column * cellWidth + cellWidth - gapX;
    cell.bottom = area.top + row * rowHeight + rowHeight - gapY;
    return cell;
}

void PrintLayout::ArrangeAll()
{
    if (m_items.empty())
        return;
    // A single picture gets the whole area, without the grid or its spacing.
    if (m_items.size() == 1)
    {
        FitItemIntoCell(*m_items.front(), GetPictureArea());
        return;
    }
    for (size_t i = 0; i < m_items.size(); ++i)
        FitItemIntoCell(*m_items[i], CellOf(int(i)));
}

void PrintLayout::Place(PrintImgDef& item, Placement placement) const
{
    const RECT area = GetPictureArea();
    RECT& r = item.rect;
    const int w = Width(r);
    const int h = Height(r);
    const int t = ItemTextHeight(item);
    // Placements count along the rows from the top left, so the remainder picks the column and the
    // quotient the row: 5 is the right column of the middle row.
    switch (int(placement) % 3)
    {
    case 0:
        r.left = area.left;
        break;
    case 1:
        r.left = area.left + (Width(area) - w) / 2;
        break;
    default:
        r.left = area.right - w;
        break;
    }
    switch (int(placement) / 3)
    {
    case 0:
        r.top = area.top;
        break;
    case 1:
        // Picture and text are centred together as one block, so the picture alone sits a little
        // higher.
        r.top = area.top + (Height(area) - t - h) / 2;
        break;
    default:
        // Room for the text is kept below the picture, but never more than a third of the area.
        r.top = area.bottom - std::min(t, Height(area) / 3) - h;
        break;
    }
    r.right = r.left + w;
    r.bottom = r.top + h;
}

void PrintLayout::ToScreenSize(PrintImgDef& item) const
{
    const RECT area = GetPictureArea();
    // The top left corner stays where it was; only the size is taken from the area.
    item.rect.right = item.rect.left + Width(area);
    item.rect.bottom = item.rect.top + Height(area);
    if (item.keepAspect)
        ShortenToAspect(item.rect, item.AspectRatio());
}

void PrintLayout::ToggleKeepAspect(PrintImgDef& item) const
{
    item.keepAspect = !item.keepAspect;
    // Only switching on reshapes the item; switching off keeps the rectangle it has.
    if (item.keepAspect)
        ShortenToAspect(item.rect, item.AspectRatio());
}

RECT PrintLayout::SnapMovedRect(const PrintImgDef& item, int dx, int dy) const
{
    // dx and dy are preview pixels. Without a preview page the factor is 0 and the item does not
    // move.
    const double f = PreviewFactor();
    const int mx = Trunc(dx * f);
    const int my = Trunc(dy * f);
    RECT r = item.rect;
    const int width = Width(r);
    const int height = Height(r);
    r.left += mx;
    r.top += my;
    const LayoutSettings& s = m_settings;
    if (s.rasterAlign)
    {
        // The raster starts at the margin corner, not the page's. Margins and raster can have
        // different units, so each is converted with its own.
        const int marginX = Px(s.borderLeft, s.borderUnit, false);
        const int marginY = Px(s.borderTop, s.borderUnit, true);
        const auto snap = [](double v, double size)
        {
            // Rounds to the nearest raster line, alike on both sides of zero: with a step of 5, 12
            // gives 10, 13 gives 15 and -12 gives -10.
            if (v >= 0)
                return std::trunc((v + size / 2) / size) * size;
            return -std::trunc((size / 2 - v) / size) * size;
        };
        // The step is a divisor in snap, so 0 is replaced by a very fine raster.
        const double rasterW = s.rasterWidth == 0 ? 0.01 : s.rasterWidth;
        const double rasterH = s.rasterHeight == 0 ? 0.01 : s.rasterHeight;
        const double lx = PixelsToUnit(r.left - marginX, s.rasterUnit, false);
        const double ly = PixelsToUnit(r.top - marginY, s.rasterUnit, true);
        r.left = Px(snap(lx, rasterW), s.rasterUnit, false) + marginX;
        r.top = Px(snap(ly, rasterH), s.rasterUnit, true) + marginY;
    }
    // Only the position snaps; the size from before the move is restored.
    r.right = r.left + width;
    r.bottom = r.top + height;
    return r;
}

RECT PrintLayout::ResizeByGrip(const PrintImgDef& item, int grip, int x, int y) const
{
    const POINT p = PreviewPointToPrinter(POINT{x, y});
    RECT r = item.rect;
    const bool movesLeft = grip == GripTopLeft || grip == GripBottomLeft;
    const bool movesTop = grip == GripTopLeft || grip == GripTopRight;
    // The corner opposite the grip stays fixed, and the dragged edge stops at the minimum size
    // before it can cross over.
    if (movesLeft)
        r.left = std::min<int>(p.x, r.right - kMinSize);
    else
        r.right = std::max<int>(p.x, r.left + kMinSize);
    if (movesTop)
        r.top = std::min<int>(p.y, r.bottom - kMinSize);
    else
        r.bottom = std::max<int>(p.y, r.top + kMinSize);
    if (item.keepAspect)
    {
        const double a = item.AspectRatio();
        const double ratio = double(Width(r)) / Height(r);
        // Here the short side grows instead of the long one shrinking: 300 x 400 with aspect 1.5
        // becomes 600 x 400. The edge that moves is the one on the grip's side.
        if (ratio < a)
        {
            const int width = Trunc(Height(r) * a);
            if (movesLeft)
                r.left = r.right - width;
            else
                r.right = r.left + width;
            r.left = std::min<int>(r.left, r.right - kMinSize);
        }
        else if (ratio > a)
        {
            const int height = Trunc(Width(r) / a);
            if (movesTop)
                r.top = r.bottom - height;
            else
                r.bottom = r.top + height;
            r.top = std::min<int>(r.top, r.bottom - kMinSize);
        }
    }
    return r;
}

// ---- The position edits

PrintLayout::Position PrintLayout::GetPosition(const PrintImgDef& item, int unit) const
{
    const RECT& r = item.rect;
    Position p;
    // Positions count from the page's corner, not from the margins, and read 0 without a printer.
    p.x = PixelsToUnit(r.left, unit, false);
    p.y = PixelsToUnit(r.top, unit, true);
    p.w = PixelsToUnit(double(r.right) - r.left + 1, unit, false);
    p.h = PixelsToUnit(double(r.bottom) - r.top + 1, unit, true);
    return p;
}

void PrintLayout::SetXEntry(PrintImgDef& item, double value, int unit) const
{
    const int left = Px(value, unit, false);
    // The right edge moves first because it needs the old left: from 100 to 300, a new left of 250
    // gives 450 and keeps the width.
    item.rect.right += left - item.rect.left;
    item.rect.left = left;
}

void PrintLayout::SetYEntry(PrintImgDef& item, double value, int unit) const
{
    const int top = Px(value, unit, true);
    item.rect.bottom += top - item.rect.top;
    item.rect.top = top;
}

void PrintLayout::SetWidthEntry(PrintImgDef& item, double value, int unit) const
{
    RECT& r = item.rect;
    // Zero or negative entries end at the minimum width.
    r.right = std::max(r.left + Px(value, unit, false), r.left + kMinSize);
    if (item.keepAspect)
    {
        // The height follows the new width: 600 pixels at aspect 1.5 give 400. If that falls below
        // the minimum, the top edge moves up and the bottom stays.
        r.bottom = r.top + Trunc(Width(r) / item.AspectRatio());
        r.top = std::min<int>(r.top, r.bottom - kMinSize);
    }
}

void PrintLayout::SetHeightEntry(PrintImgDef& item, double value, int unit) const
{
    RECT& r = item.rect;
    r.bottom = std::max(r.top + Px(value, unit, true), r.top + kMinSize);
    if (item.keepAspect)
    {
        // The width follows the typed height; when it is too small, the left edge gives way.
        r.right = r.left + Trunc(Height(r) * item.AspectRatio());
        r.left = std::min<int>(r.left, r.right - kMinSize);
    }
}

// ---- Unit changes

void PrintLayout::ChangeRasterUnit(int unit)
{
    LayoutSettings& s = m_settings;
    // An unknown unit, or the one already set, changes nothing.
    if (unit == s.rasterUnit || (unit != 0 && unit != 1))
        return;
    // The values are converted while rasterUnit still names the old unit; setting it first would
    // make ConvertUnit return them unchanged. 25.4 mm become 1 inch.
    s.rasterWidth = ConvertUnit(s.rasterWidth, s.rasterUnit, unit);
    s.rasterHeight = ConvertUnit(s.rasterHeight, s.rasterUnit, unit);
    s.rasterUnit = unit;
}

void PrintLayout::ChangeBorderUnit(int unit)
{
    LayoutSettings& s = m_settings;
    if (unit == s.borderUnit || (unit != 0 && unit != 1))
        return;
    // All four margins share one unit, so they have to change together.
    for (double* v : {&s.borderLeft, &s.borderTop, &s.borderRight, &s.borderBottom})
        *v = ConvertUnit(*v, s.borderUnit, unit);
    s.borderUnit = unit;
}

void PrintLayout::ChangeOrderUnit(int unit)
{
    LayoutSettings& s = m_settings;
    if (unit == s.orderUnit || (unit != 0 && unit != 1))
        return;
    s.orderHorz = ConvertUnit(s.orderHorz, s.orderUnit, unit);
    s.orderVert = ConvertUnit(s.orderVert, s.orderUnit, unit);
    s.orderUnit = unit;
}

// ---- The preview page

PrintLayout::Scroll PrintLayout::ComputePreviewPage(const RECT& client, int zoom)
{
    if (!m_printer)
        return Scroll{};
    // The margins are limited against the page size, so that is read first.
    ReadPageSize();
    LimitMargins();
    const int cw = Width(client) + 1;
    const int ch = Height(client) + 1;
    // The larger factor makes the whole page fit. A 4800 x 6600 page in 600 x 600 gives max(8, 11)
    // = 11, so 436 x 600, and 432 x 596 at 100 percent after the 4 pixels come off.
    const double f = std::max(double(m_pageWidth) / cw, double(m_pageHeight) / ch);
    if (f > 0)
    {
        m_preview.width = Trunc(m_pageWidth / f) * zoom / 100 - 4;
        m_preview.height = Trunc(m_pageHeight / f) * zoom / 100 - 4;
    }
    else
        m_preview.width = m_preview.height = 0;
    // Centres the page. When the zoom makes it larger than the window, the corner can turn
    // negative, which UpdatePreviewScroll converts into a scroll position.
    m_preview.left = client.left + (cw - m_preview.width) / 2;
    m_preview.top = client.top + (ch - m_preview.height) / 2;
    return UpdatePreviewScroll(client);
}

PrintLayout::Scroll PrintLayout::UpdatePreviewScroll(const RECT& client)
{
    PreviewPage& p = m_preview;
    // The overflow has to be measured before the corner is reset to 0. For a page at -134, 868
    // wide, in a client from 0 to 599, it is 135; with the shift of 134 the range becomes 599 +
    // 135 + 134 = 868 and the position 134.
    const int overflowRight = std::max(0, p.left + p.width - client.right);
    const int overflowBottom = std::max(0, p.top + p.height - client.bottom);
    int shiftX = 0;
    int shiftY = 0;
    if (p.left < 0)
    {
        shiftX = -p.left;
        p.left = 0;
    }
    if (p.top < 0)
    {
        shiftY = -p.top;
        p.top = 0;
    }
    Scroll s;
    s.horzRange = Width(client) + overflowRight + shiftX;
    s.horzPos = shiftX;
    s.vertRange = Height(client) + overflowBottom + shiftY;
    s.vertPos = shiftY;
    return s;
}

double PrintLayout::PreviewFactor() const
{
    // 0 means there is no page to scale, so a drag multiplied by it becomes no move.
    if (m_preview.width == 0 || m_pageWidth == 0)
        return 0;
    return double(m_pageWidth) / m_preview.width;
}

RECT PrintLayout::PrinterToPreview(const RECT& r) const
{
    const PreviewPage& p = m_preview;
    // Without a measured page or preview the result is an empty rectangle at the preview's corner,
    // which also avoids dividing by 0.
    if (p.width == 0 || p.height == 0 || m_pageWidth == 0 || m_pageHeight == 0)
        return RECT{p.left, p.top, p.left, p.top};
    const double fx = double(m_pageWidth) / p.width;
    const double fy = double(m_pageHeight) / p.height;
    // Scales first and then adds the preview's corner: with factor 8 and a corner at 20, printer
    // position 2400 lands at 320.
    return RECT{Trunc(r.left / fx) + p.left, Trunc(r.top / fy) + p.top, Trunc(r.right / fx) + p.left,
                Trunc(r.bottom / fy) + p.top};
}

RECT PrintLayout::PreviewToPrinter(const RECT& r) const
{
    const PreviewPage& p = m_preview;
    if (p.width == 0 || p.height == 0 || m_pageWidth == 0 || m_pageHeight == 0)
        return RECT{0, 0, 0, 0};
    const double f = double(m_pageWidth) / p.width;
    // The reverse order: the corner comes off before scaling, so 120 gives (120 - 20) x 8 = 800.
    // The horizontal factor serves both axes, as in PreviewFactor.
    return RECT{Trunc((r.left - p.left) * f), Trunc((r.top - p.top) * f), Trunc((r.right - p.left) * f),
                Trunc((r.bottom - p.top) * f)};
}

POINT PrintLayout::PreviewPointToPrinter(POINT pt) const
{
    // The point travels as an empty rectangle, so it follows the same conversion and the same 0, 0
    // fallback.
    const RECT r = PreviewToPrinter(RECT{pt.x, pt.y, pt.x, pt.y});
    return POINT{r.left, r.top};
}
