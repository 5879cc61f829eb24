/*
 * Wraps device context calls for pixels, fills and text. One bitmap header is prepared at
 * construction, and StretchDib only fills in the size for each call. The font has a state of its
 * own: SelectFont remembers what the context held before the first font, and ReleaseFont puts that
 * back, at the latest on destruction. The context itself is not released here.
 */
#include "GCanvas.h"

#include "GBitmap.h"

#include <algorithm>
#include <cstring>

namespace
{
// The window system's colour from the high byte of each 16-bit channel.
COLORREF ToColorRef(const GColor& color)
{
    // Keeps the top eight bits, so 0xFFFF becomes 255 and 0x8000 becomes 128.
    return RGB(color.red >> 8, color.green >> 8, color.blue >> 8);
}
} // namespace

GCanvas::GCanvas(HDC dc) : m_dc(dc)
{
    m_header.biSize = sizeof(BITMAPINFOHEADER);
    m_header.biPlanes = 1;
    m_header.biBitCount = 32;
    m_header.biCompression = BI_RGB;
}

GCanvas::~GCanvas()
{
    ReleaseFont();
}

void GCanvas::ReleaseFont()
{
    if (!m_font)
        return;
    // The old font goes back first, because a font must not be deleted while it is selected into a
    // device context.
    SelectObject(m_dc, m_previousFont);
    DeleteObject(m_font);
    m_font = nullptr;
    m_previousFont = nullptr;
}

GRect GCanvas::GetClipRect() const
{
    RECT r{};
    GetClipBox(m_dc, &r);
    return GRect(r.left, r.top, r.right, r.bottom);
}

bool GCanvas::StretchDib(const GRect& dest, const GRect& source, const void* pixels, const GPoint& size)
{
    m_header.biWidth = size.x;
    // Negative: the first row of the block is the top row.
    m_header.biHeight = -size.y;
    const int lines = StretchDIBits(m_dc, dest.left, dest.top, dest.GetWidth(), dest.GetHeight(), source.left,
                                    source.top, source.GetWidth(), source.GetHeight(), pixels,
                                    reinterpret_cast<const BITMAPINFO*>(&m_header), DIB_RGB_COLORS, SRCCOPY);
    // The call returns the number of lines copied, and 0 means that nothing was drawn.
    return lines > 0;
}

bool GCanvas::DrawBitmap(const GPoint& position, const GBitmap& bitmap)
{
    const GPoint size = bitmap.GetSize();
    return StretchDib(GRect::FromPosAndSize(position, size), GRect::FromSize(size), bitmap.GetPixels(), size);
}

bool GCanvas::FillRect(const GRect& rect, const GColor& color)
{
    HBRUSH brush = CreateSolidBrush(ToColorRef(color));
    if (!brush)
        return false;
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    const bool ok = ::FillRect(m_dc, &r, brush) != 0;
    DeleteObject(brush);
    return ok;
}

GPoint GCanvas::GetTextExtent(const GString& text) const
{
    SIZE size{};
    GetTextExtentPoint32A(m_dc, text.GetData(), text.GetLength(), &size);
    return GPoint(size.cx, size.cy);
}

bool GCanvas::SelectFont(const GString& face, int height, bool bold)
{
    LOGFONTA lf;
    std::memset(&lf, 0, sizeof(lf));
    lf.lfHeight = height;
    lf.lfWeight = bold ? 700 : 400;
    lf.lfQuality = 5;
    // At most 31 characters are copied into the 32-byte field; the zeroing above supplies the
    // terminator when a longer name is cut.
    std::strncpy(lf.lfFaceName, face.GetData(), 31);
    HFONT font = CreateFontIndirectA(&lf);
    // The new font is made before the old one is released, so a failure leaves the current font in
    // use.
    if (!font)
        return false;
    // The font replaced first stays the one put back at the end.
    HGDIOBJ first = m_font ? m_previousFont : nullptr;
    ReleaseFont();
    HGDIOBJ replaced = SelectObject(m_dc, font);
    m_font = font;
    m_previousFont = first ? first : replaced;
    return true;
}

bool GCanvas::DrawText(const GString& text, const GPoint& position, const GColor& color)
{
    // Keeps what lies behind the letters; this mode and the text colour stay set in the context
    // afterwards.
    SetBkMode(m_dc, TRANSPARENT);
    // The top byte of a COLORREF must be zero for a plain RGB colour.
    SetTextColor(m_dc, color.GetBGR() & 0xFFFFFF);
    return TextOutA(m_dc, position.x, position.y, text.GetData(), text.GetLength()) != 0;
}
