// Drawing on a device context for the components: bitmaps, solid fills and text in a font the
// canvas makes. The canvas owns only the font it created and puts the replaced one back.
#pragma once
#include "GColor.h"
#include "GPoint.h"
#include "GRect.h"
#include "GString.h"
#include "windows.h"

class GBitmap;

class GCanvas
{
  public:
    explicit GCanvas(HDC dc);
    GCanvas(const GCanvas&) = delete;
    GCanvas& operator=(const GCanvas&) = delete;
    ~GCanvas();

    void SetDC(HDC dc) { m_dc = dc; }
    HDC GetDC() const { return m_dc; }
    GRect GetClipRect() const;

    // Copies (stretching when the sizes differ) the source rectangle of a top-down 32-bit pixel
    // block of the given size; true when lines were drawn.
    bool StretchDib(const GRect& dest, const GRect& source, const void* pixels, const GPoint& size);
    bool DrawBitmap(const GPoint& position, const GBitmap& bitmap);
    bool FillRect(const GRect& rect, const GColor& color);

    GPoint GetTextExtent(const GString& text) const;
    int GetTextWidth(const GString& text) const { return GetTextExtent(text).x; }
    // Height as the window system takes it (negative: character height in pixels).
    bool SelectFont(const GString& face, int height, bool bold);
    bool DrawText(const GString& text, const GPoint& position, const GColor& color);

  private:
    void ReleaseFont();

    HDC m_dc;
    HFONT m_font = nullptr;
    HGDIOBJ m_previousFont = nullptr;
    BITMAPINFOHEADER m_header{};
};
