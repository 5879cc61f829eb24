/*
 * Keeps one 32-bit pixel buffer that GDI calls and direct pixel access share, and turns parts of
 * it into JPEG, BMP or alpha images. Blend, Cut and the two writers touch the pixels themselves,
 * so they flush GDI first. A caller asks Place for a free spot, draws there and finally writes the
 * rows the packer has used. The drawing helpers make their pen, brush or font for one call and put
 * the old objects back before deleting their own.
 */
#include "Sheet.h"

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace skingen
{

namespace
{

// Rounds up to a multiple of 8: 1 and 8 give 8, 9 gives 16.
int Block(int v)
{
    return (v + 7) / 8 * 8;
}

} // namespace

// Weighs the two colours channel by channel; 0 gives `a`, 100 gives `b`. The percentage must stay
// within 0 to 100, or a channel spills into its neighbour.
COLORREF Mix(COLORREF a, COLORREF b, int percentB)
{
    auto ch = [&](int shift)
    {
        const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        // The 50 rounds to nearest: 0 and 255 at 25 percent give (6375 + 50) / 100 = 64.
        return COLORREF((ca * (100 - percentB) + cb * percentB + 50) / 100) << shift;
    };
    return ch(0) | ch(8) | ch(16);
}

Sheet::Sheet(int width, int height, COLORREF background) : m_width(width), m_height(height)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    // A negative height asks for a top-down bitmap, so row 0 comes first in memory, as Px expects.
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel fills one uint32_t and rows need no padding, so the width serves as the
    // stride.
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_dc = CreateCompatibleDC(nullptr);
    if (!m_bitmap || !m_dc || !bits)
        throw std::runtime_error("cannot make a drawing surface");
    m_bits = static_cast<uint32_t*>(bits);
    // Kept for the destructor, which has to select it back.
    m_oldBitmap = SelectObject(m_dc, m_bitmap);
    Fill(0, 0, width, height, background);
}

Sheet::~Sheet()
{
    // A bitmap must not be deleted while it is selected into a device context, hence this order.
    SelectObject(m_dc, m_oldBitmap);
    DeleteDC(m_dc);
    DeleteObject(m_bitmap);
}

// Packs pieces on shelves from left to right and opens a new shelf when the row is full. An 18 x
// 16 piece takes 32 x 24 pixels, so sixteen fit side by side on a 512-pixel sheet and the
// seventeenth starts a new shelf.
POINT Sheet::Place(int w, int h)
{
    const int bw = Block(w) + 8, bh = Block(h) + 8; // a free block between pieces
    if (m_shelfX + bw > m_width)
    {
        m_shelfY += m_shelfHeight;
        m_shelfX = 0;
        m_shelfHeight = 0;
    }
    // Tested after the move to a new shelf, so it catches both a piece wider than the sheet and a
    // sheet with no height left.
    if (bw > m_width || m_shelfY + bh > m_height)
        throw std::runtime_error("skin sheet too small");
    POINT p{m_shelfX, m_shelfY};
    m_shelfX += bw;
    // The tallest piece sets where the next shelf starts.
    m_shelfHeight = std::max(m_shelfHeight, bh);
    return p;
}

// The right column and bottom row are exclusive, so (x, y, x + 1, y + 1) paints one pixel.
void Sheet::Fill(int l, int t, int r, int b, COLORREF c)
{
    HBRUSH brush = CreateSolidBrush(c);
    RECT rc{l, t, r, b};
    FillRect(m_dc, &rc, brush);
    DeleteObject(brush);
}

void Sheet::Frame(int l, int t, int r, int b, COLORREF c)
{
    HBRUSH brush = CreateSolidBrush(c);
    RECT rc{l, t, r, b};
    FrameRect(m_dc, &rc, brush);
    DeleteObject(brush);
}

void Sheet::Line(int x0, int y0, int x1, int y1, COLORREF c)
{
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(m_dc, pen);
    MoveToEx(m_dc, x0, y0, nullptr);
    LineTo(m_dc, x1, y1);
    SetPixel(m_dc, x1, y1, c); // LineTo leaves out the last pixel
    SelectObject(m_dc, old);
    DeleteObject(pen);
}

void Sheet::RoundBox(int l, int t, int r, int b, int radius, COLORREF fill, COLORREF border)
{
    HPEN pen = CreatePen(PS_SOLID, 1, border);
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ oldPen = SelectObject(m_dc, pen);
    HGDIOBJ oldBrush = SelectObject(m_dc, brush);
    // RoundRect wants the full width and height of the corner ellipse, so the radius is doubled.
    RoundRect(m_dc, l, t, r, b, radius * 2, radius * 2);
    SelectObject(m_dc, oldPen);
    SelectObject(m_dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void Sheet::Poly(const POINT* pts, int n, COLORREF fill)
{
    // Polygon also strokes its outline; a pen in the fill colour keeps a foreign edge from
    // showing.
    HPEN pen = CreatePen(PS_SOLID, 1, fill);
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ oldPen = SelectObject(m_dc, pen);
    HGDIOBJ oldBrush = SelectObject(m_dc, brush);
    Polygon(m_dc, pts, n);
    SelectObject(m_dc, oldPen);
    SelectObject(m_dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void Sheet::Disc(int l, int t, int r, int b, COLORREF fill, COLORREF border)
{
    HPEN pen = CreatePen(PS_SOLID, 1, border);
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ oldPen = SelectObject(m_dc, pen);
    HGDIOBJ oldBrush = SelectObject(m_dc, brush);
    Ellipse(m_dc, l, t, r, b);
    SelectObject(m_dc, oldPen);
    SelectObject(m_dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void Sheet::VGradient(int l, int t, int r, int b, COLORREF top, COLORREF bottom)
{
    // The index of the last row, so that this row reaches exactly 100 percent; at least 1, since a
    // band of one row would divide by zero.
    const int n = std::max(1, b - t - 1);
    for (int y = t; y < b; ++y)
        Fill(l, y, r, y + 1, Mix(top, bottom, (y - t) * 100 / n));
}

void Sheet::HGradient(int l, int t, int r, int b, COLORREF left, COLORREF right)
{
    const int n = std::max(1, r - l - 1);
    for (int x = l; x < r; ++x)
        Fill(x, t, x + 1, b, Mix(left, right, (x - l) * 100 / n));
}

void Sheet::Text(int x, int y, const std::string& text, int height, COLORREF c, bool bold)
{
    // A negative height asks for the character height rather than the cell height.
    HFONT font = CreateFontA(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                             DEFAULT_PITCH, "DejaVu Sans");
    HGDIOBJ old = SelectObject(m_dc, font);
    SetBkMode(m_dc, TRANSPARENT);
    SetTextColor(m_dc, c);
    TextOutA(m_dc, x, y, text.c_str(), int(text.size()));
    SelectObject(m_dc, old);
    DeleteObject(font);
}

void Sheet::Blend(const raster::Surface& image, int x, int y, bool grey)
{
    // GDI may still hold batched drawing, which has to reach the buffer before it is read.
    GdiFlush();
    for (int j = 0; j < image.height; ++j)
        for (int i = 0; i < image.width; ++i)
        {
            // Clips pixel by pixel, so an image may hang over an edge of the sheet.
            if (x + i < 0 || y + j < 0 || x + i >= m_width || y + j >= m_height)
                continue;
            const uint32_t s = image.Row(j)[i];
            int r = int((s >> 16) & 0xFF), g = int((s >> 8) & 0xFF), b = int(s & 0xFF), a = int(s >> 24);
            if (grey)
            {
                // Brightness is squeezed into 110 to 224 and opacity cut to 60 percent, so black
                // turns mid-grey and the background shows through.
                const int l = (r * 30 + g * 59 + b * 11) / 100;
                r = g = b = 110 + l * 45 / 100;
                a = a * 60 / 100;
            }
            uint32_t& d = Px(x + i, y + j);
            const int dr = int((d >> 16) & 0xFF), dg = int((d >> 8) & 0xFF), db = int(d & 0xFF);
            // The 127 rounds to nearest; alpha 255 yields the image pixel and alpha 0 leaves the
            // sheet's colour unchanged.
            const int nr = (r * a + dr * (255 - a) + 127) / 255;
            const int ng = (g * a + dg * (255 - a) + 127) / 255;
            const int nb = (b * a + db * (255 - a) + 127) / 255;
            d = 0xFF000000u | uint32_t(nr) << 16 | uint32_t(ng) << 8 | uint32_t(nb);
        }
}

raster::OwnedSurface Sheet::Cut(int l, int t, int w, int h, COLORREF key) const
{
    GdiFlush();
    // A COLORREF holds red in its low byte but the pixels hold blue there, so the two swap: RGB(1,
    // 2, 3) becomes 0x010203.
    const uint32_t k = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
    raster::OwnedSurface out;
    out.Resize(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            // The top byte is masked off so that it cannot spoil the comparison with the key.
            const uint32_t p = Px(l + i, t + j) & 0xFFFFFFu;
            out.Row(j)[i] = p == k ? 0u : (p | 0xFF000000u);
        }
    return out;
}

void Sheet::Copy(int sx, int sy, int w, int h, int dx, int dy)
{
    BitBlt(m_dc, dx, dy, w, h, m_dc, sx, sy, SRCCOPY);
}

bool Sheet::WriteJpeg(const std::string& path, int height) const
{
    GdiFlush();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(m_width);
    c.image_height = JDIMENSION(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Needs the input colour space set beforehand, and resets quality and sampling, so those
    // overrides have to follow it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 97, TRUE);
    for (int i = 0; i < c.num_components; ++i)
    {
        // Full-resolution colour: thin coloured edges keep their hue.
        c.comp_info[i].h_samp_factor = 1;
        c.comp_info[i].v_samp_factor = 1;
    }
    c.optimize_coding = TRUE;
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(m_width) * 3);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < m_width; ++x)
        {
            const uint32_t p = Px(x, y);
            row[size_t(x) * 3] = uint8_t(p >> 16);
            row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(p);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // Closing flushes the buffered tail of the file, so its result counts as part of the write.
    return std::fclose(f) == 0;
}

bool Sheet::WriteBmp(const std::string& path, int l, int t, int w, int h) const
{
    GdiFlush();
    // BMP rows are padded to a multiple of four bytes: 11 pixels take 33 bytes, stored as 36.
    const int stride = (w * 3 + 3) / 4 * 4;
    // The zero fill supplies the row padding and the header fields not set below.
    std::vector<uint8_t> out(54 + size_t(stride) * size_t(h), 0);
    auto put32 = [&](size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, uint32_t(out.size()));
    // Pixels start after the 14-byte file header and the 40-byte info header.
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    out[26] = 1;
    out[28] = 24;
    put32(34, uint32_t(stride * h));
    for (int y = 0; y < h; ++y)
    {
        uint8_t* row = out.data() + 54 + size_t(h - 1 - y) * size_t(stride); // bottom-up
        for (int x = 0; x < w; ++x)
        {
            const uint32_t p = Px(l + x, t + y);
            // BMP stores blue first.
            row[x * 3] = uint8_t(p);
            row[x * 3 + 1] = uint8_t(p >> 8);
            row[x * 3 + 2] = uint8_t(p >> 16);
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // The file is closed even after a short write, because fclose stands on the left of the &&.
    return std::fclose(f) == 0 && ok;
}

} // namespace skingen
