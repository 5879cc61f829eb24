/*
 * Holds a block of 32-bit pixels together with the header that describes it to the window system.
 * Every constructor goes through Allocate, which sets size, buffer and header as one, and then the
 * copying ones fill the buffer. Draw hands both to the system, and CreateRotated builds a new
 * bitmap that the caller owns.
 */
#include "GBitmap.h"

#include "TCanvas.h"
#include "bitblt.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

GBitmap::GBitmap(int width, int height)
{
    Allocate(width, height);
}

GBitmap::GBitmap(const GBitmap& sheet, const GRect& rect) : GBitmap(sheet.m_pixels.get(), sheet.m_width, rect)
{
}

GBitmap::GBitmap(const unsigned char* sheet, int sheetWidth, const GRect& rect) : TGraphic()
{
    Allocate(rect.GetWidth(), rect.GetHeight());
    const size_t rowLength = static_cast<size_t>(sheetWidth) * 4;
    // The byte address of the rectangle's first pixel: in a sheet 100 wide, left 10 and top 2 give
    // 2 * 400 + 40 = 840.
    const unsigned char* source = sheet + static_cast<size_t>(rect.top) * rowLength + rect.left * 4;
    for (int row = 0; row < m_height; ++row)
        std::memcpy(m_pixels.get() + static_cast<size_t>(row) * m_width * 4, source + row * rowLength,
                    static_cast<size_t>(m_width) * 4);
}

GBitmap::GBitmap(const GBitmap& other) : TGraphic()
{
    Allocate(other.m_width, other.m_height);
    std::memcpy(m_pixels.get(), other.m_pixels.get(), static_cast<size_t>(m_width) * m_height * 4);
}

GBitmap::~GBitmap() = default;

void GBitmap::Allocate(int width, int height)
{
    // Negative sizes become 0, which also keeps the buffer size below from wrapping to a huge
    // unsigned value.
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
    // One pixel at least, so that GetPixels is never null.
    m_pixels.reset(new unsigned char[std::max<size_t>(static_cast<size_t>(m_width) * m_height * 4, 4)]);
    m_header = BITMAPINFOHEADER{};
    m_header.biSize = sizeof(BITMAPINFOHEADER);
    m_header.biWidth = m_width;
    // A negative height marks the rows as stored top first; a positive one would show the picture
    // upside down.
    m_header.biHeight = -m_height;
    m_header.biPlanes = 1;
    m_header.biBitCount = 32;
    m_header.biCompression = BI_RGB;
}

GBitmap* GBitmap::CreateRotated(const GBitmap& source)
{
    const int w = source.m_width;
    const int h = source.m_height;
    // Width and height change places. For a source 3 wide and 2 high, pixel (0, 0) goes to row 0,
    // column 1, and pixel (1, 2) to row 2, column 0.
    auto* turned = new GBitmap(h, w);
    const auto* from = reinterpret_cast<const uint32_t*>(source.m_pixels.get());
    auto* to = reinterpret_cast<uint32_t*>(turned->m_pixels.get());
    // The turned bitmap is h wide: source (r, c) lands in row c, column h - 1 - r.
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            to[static_cast<size_t>(c) * h + (h - 1 - r)] = from[static_cast<size_t>(r) * w + c];
    return turned;
}

void GBitmap::Draw(TCanvas* canvas, const TRect& rect)
{
    BITMAPINFO info{};
    // No colour table has to be filled in, as 32-bit BI_RGB pixels carry their colours directly.
    info.bmiHeader = m_header;
    StretchDIBits(canvas->GetHandle(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0,
                  0, m_width, m_height, m_pixels.get(), &info, DIB_RGB_COLORS, SRCCOPY);
}
