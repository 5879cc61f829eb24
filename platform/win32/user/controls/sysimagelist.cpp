// The shared system icon lists: our own folder, file and place icons, drawn from simple shapes on a
// 16-unit grid so the small and the large list show the same pictures.
#include "controls/imagelist.h"

#include "bitblt.h"
#include "gdiobj.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace win32
{

// Keeps the list from ImageList_Destroy (in the image list's own file).
void MarkSharedImageList(HIMAGELIST himl);

namespace
{

// A position here is the icon's index in both lists: Build adds in this order and SystemIconIndex
// searches it, so a new icon needs an entry here and a case in Draw.
constexpr SystemIcon kOrder[] = {SystemIcon::File,        SystemIcon::Folder,  SystemIcon::FolderOpen,
                                 SystemIcon::PictureFile, SystemIcon::Drive,   SystemIcon::Home,
                                 SystemIcon::Desktop,     SystemIcon::Pictures};

// A square canvas of straight-alpha pixels, drawn on in sixteenths of its side.
class Canvas
{
  public:
    // Pixels start at zero, fully transparent, and drawing replaces them without blending, so
    // later shapes cover earlier ones.
    explicit Canvas(int side) : m_side(side), m_px(size_t(side) * size_t(side), 0) {}

    // Fills the cells [x0, x1) x [y0, y1) of the 16-unit grid.
    void Box(double x0, double y0, double x1, double y1, uint32_t argb)
    {
        const double k = m_side / 16.0;
        const int px0 = int(x0 * k + 0.5), py0 = int(y0 * k + 0.5);
        // Both edges are rounded and the far one is kept at least one pixel on, so thin lines
        // survive at the small size. A line from 6 to 6.8 covers row 6 at side 16, and rows 12 and
        // 13 at side 32.
        const int px1 = std::max(px0 + 1, int(x1 * k + 0.5)), py1 = std::max(py0 + 1, int(y1 * k + 0.5));
        for (int y = std::max(0, py0); y < std::min(m_side, py1); ++y)
            for (int x = std::max(0, px0); x < std::min(m_side, px1); ++x)
                m_px[size_t(y) * size_t(m_side) + size_t(x)] = argb;
    }
    // A box with a one-pixel outline.
    void Framed(double x0, double y0, double x1, double y1, uint32_t fill, uint32_t line)
    {
        Box(x0, y0, x1, y1, line);
        // One pixel in grid units: 1 at side 16 and 0.5 at side 32. The fill then covers all but
        // the outline painted first.
        const double p = 16.0 / m_side;
        Box(x0 + p, y0 + p, x1 - p, y1 - p, fill);
    }
    // A triangle pointing up: apex at (cx, top), base from x0 to x1 at bottom.
    void Roof(double cx, double top, double x0, double x1, double bottom, uint32_t argb)
    {
        const double k = m_side / 16.0;
        for (int y = int(top * k); y < int(bottom * k); ++y)
        {
            // Each row is measured at its pixel centre, t running from near 0 at the apex to near
            // 1 at the base. For the Home icon at side 16, the top row is 2 pixels wide and the
            // bottom row 14. Rows are not clipped to the canvas, so top and bottom must stay
            // within 0 to 16.
            const double t = (y + 0.5 - top * k) / ((bottom - top) * k);
            const double l = (cx - (cx - x0) * t) * k, r = (cx + (x1 - cx) * t) * k;
            for (int x = std::max(0, int(l + 0.5)); x < std::min(m_side, int(r + 0.5)); ++x)
                m_px[size_t(y) * size_t(m_side) + size_t(x)] = argb;
        }
    }
    const std::vector<uint32_t>& Pixels() const { return m_px; }

  private:
    int m_side;
    std::vector<uint32_t> m_px;
};

constexpr uint32_t kOutline = 0xFF5A5A5A, kPage = 0xFFFFFFFF, kFold = 0xFFD8D8D8;
constexpr uint32_t kFolder = 0xFFF2C94C, kFolderDark = 0xFFB8912A, kFolderLight = 0xFFFBE3A0;

void Page(Canvas& c)
{
    c.Framed(3, 1, 13, 15, kPage, kOutline);
    c.Box(10, 1, 13, 4, 0);
    c.Framed(9.5, 1, 13, 4.5, kFold, kOutline);
}

void Folder(Canvas& c, bool open)
{
    c.Framed(1, 3, 7, 6, kFolderDark, kFolderDark);
    c.Framed(1, 4, 15, 14, kFolder, kFolderDark);
    if (open)
    {
        c.Framed(3, 7, 16, 14, kFolderLight, kFolderDark);
        c.Box(1.5, 13, 3, 14, kFolderDark);
    }
}

void Landscape(Canvas& c, double x0, double y0, double x1, double y1)
{
    c.Framed(x0, y0, x1, y1, 0xFF7FB8F0, kOutline);
    // The details are placed as fractions of the frame, so the same picture fits the page and the
    // folder, which pass different sizes.
    const double w = x1 - x0, h = y1 - y0;
    c.Box(x0 + w * 0.62, y0 + h * 0.18, x0 + w * 0.82, y0 + h * 0.4, 0xFFFFD34A);
    c.Roof(x0 + w * 0.35, y0 + h * 0.35, x0 + w * 0.08, x0 + w * 0.7, y1 - h * 0.1, 0xFF4E9A3C);
}

std::vector<uint32_t> Draw(SystemIcon icon, int side)
{
    Canvas c(side);
    switch (icon)
    {
    case SystemIcon::File:
        Page(c);
        for (double y : {6.0, 8.0, 10.0, 12.0})
            c.Box(5, y, 11, y + 0.8, 0xFF9A9A9A);
        break;
    case SystemIcon::Folder:
        Folder(c, false);
        break;
    case SystemIcon::FolderOpen:
        Folder(c, true);
        break;
    case SystemIcon::PictureFile:
        Page(c);
        Landscape(c, 4, 6, 12, 13);
        break;
    case SystemIcon::Drive:
        c.Framed(1, 5, 15, 12, 0xFFC8C8C8, kOutline);
        c.Box(2, 9, 14, 11, 0xFFA0A0A0);
        c.Box(11.5, 9.5, 13, 10.5, 0xFF32C832);
        break;
    case SystemIcon::Home:
        c.Roof(8, 1, 0.5, 15.5, 8, 0xFFC0392B);
        c.Framed(3, 8, 13, 15, 0xFFF3E3C3, kOutline);
        c.Box(7, 10, 9.5, 15, 0xFF8E5B2E);
        break;
    case SystemIcon::Desktop:
        c.Framed(1, 2, 15, 12, 0xFF3A7BD5, 0xFF333333);
        c.Box(6, 12, 10, 14, 0xFF555555);
        c.Box(4, 14, 12, 15, 0xFF555555);
        break;
    case SystemIcon::Pictures:
        Folder(c, false);
        Landscape(c, 5, 7, 13, 13);
        break;
    }
    return c.Pixels();
}

HIMAGELIST Build(int side)
{
    HIMAGELIST list = ImageList_Create(side, side, ILC_COLOR32 | ILC_MASK, int(std::size(kOrder)), 4);
    for (SystemIcon icon : kOrder)
    {
        const std::vector<uint32_t> px = Draw(icon, side);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = side;
        // A negative height makes the bitmap top-down, the row order of the canvas, so the pixels
        // can be copied in one run. The 0xAARRGGBB values already have the layout of a 32-bit
        // bitmap.
        bi.bmiHeader.biHeight = -side;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP hbm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!hbm)
            continue;
        std::copy(px.begin(), px.end(), static_cast<uint32_t*>(bits));
        ImageList_Add(list, hbm, nullptr);
        DeleteObject(hbm);
    }
    MarkSharedImageList(list);
    return list;
}

} // namespace

// Each size is built on its first request. The flag for that size makes other threads wait until
// the list is ready, and later calls return the same handle, which callers share rather than own.
HIMAGELIST SystemImageList(bool large)
{
    static std::once_flag once[2];
    static HIMAGELIST lists[2] = {nullptr, nullptr};
    const int k = large ? 1 : 0;
    std::call_once(once[k], [&] { lists[k] = Build(large ? 32 : 16); });
    return lists[k];
}

// An icon missing from kOrder gives -1; an index is meant for both the small and the large list.
int SystemIconIndex(SystemIcon icon)
{
    for (size_t i = 0; i < std::size(kOrder); ++i)
        if (kOrder[i] == icon)
            return int(i);
    return -1;
}

} // namespace win32
