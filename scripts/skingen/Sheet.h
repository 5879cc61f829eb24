// One skin image while it is drawn: a 32-bit DIB section with a device context, drawn through our
// GDI, and a packer that hands out places for the pieces.
#pragma once
#include "raster/Surface.h"
#include "windows.h"

#include <cstdint>
#include <string>

namespace skingen
{

class Sheet
{
  public:
    Sheet(int width, int height, COLORREF background);
    ~Sheet();
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    HDC Dc() const { return m_dc; }

    // A free place for a piece of w x h pixels. Places start on 8-pixel blocks and are padded
    // to whole blocks, so no JPEG block mixes two pieces and edges stay crisp.
    POINT Place(int w, int h);
    // The height the placed pieces need, in whole blocks.
    int UsedHeight() const { return m_shelfY + m_shelfHeight; }

    // Drawing through GDI.
    void Fill(int l, int t, int r, int b, COLORREF c);
    void Frame(int l, int t, int r, int b, COLORREF c);
    void Line(int x0, int y0, int x1, int y1, COLORREF c);
    void RoundBox(int l, int t, int r, int b, int radius, COLORREF fill, COLORREF border);
    void Poly(const POINT* pts, int n, COLORREF fill);
    void Disc(int l, int t, int r, int b, COLORREF fill, COLORREF border);
    // Rows from `top` colour to `bottom` colour, one FillRect a row.
    void VGradient(int l, int t, int r, int b, COLORREF top, COLORREF bottom);
    void HGradient(int l, int t, int r, int b, COLORREF left, COLORREF right);
    void Text(int x, int y, const std::string& text, int height, COLORREF c, bool bold);

    // Direct pixel access for compositing icons (0xAARRGGBB as GDI keeps them).
    uint32_t& Px(int x, int y) { return m_bits[size_t(y) * size_t(m_width) + size_t(x)]; }
    uint32_t Px(int x, int y) const { return m_bits[size_t(y) * size_t(m_width) + size_t(x)]; }
    // Blends an image with alpha (0xAARRGGBB) over the sheet at (x, y); `grey` turns it to a
    // faded grey (the disabled state).
    void Blend(const raster::Surface& image, int x, int y, bool grey);
    // The rectangle as an image with alpha: pixels of the key colour become transparent.
    raster::OwnedSurface Cut(int l, int t, int w, int h, COLORREF key) const;
    // Copies a rectangle of the sheet to another place of it.
    void Copy(int sx, int sy, int w, int h, int dx, int dy);

    // Writes rows 0 .. height-1 as baseline JPEG, 4:4:4, quality 97; false on failure.
    bool WriteJpeg(const std::string& path, int height) const;
    // Writes a rectangle as a 24-bit BMP file.
    bool WriteBmp(const std::string& path, int l, int t, int w, int h) const;

  private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    uint32_t* m_bits = nullptr;
    int m_shelfX = 0;
    int m_shelfY = 0;
    int m_shelfHeight = 0;
};

COLORREF Mix(COLORREF a, COLORREF b, int percentB);

} // namespace skingen
