// Brushes: solid, hollow, hatched (an 8 x 8 pattern of lines in the brush colour over the
// background colour, or over nothing in TRANSPARENT mode) and pattern brushes (a copy of a
// bitmap, tiled). Patterns are aligned to the brush origin (SetBrushOrgEx) in device pixels.
// Where a drawing call takes a brush, a system colour index plus one may stand in its place
// (FillRect((HBRUSH)(COLOR_WINDOW + 1)) and WNDCLASS's background brush).
#pragma once
#include "gdiobj.h"
#include "raster/Surface.h"

#include <atomic>
#include <memory>

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

struct LOGBRUSH
{
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};
typedef LOGBRUSH* LPLOGBRUSH;

HBRUSH CreateSolidBrush(COLORREF color);
// iHatch is one of HS_HORIZONTAL … HS_DIAGCROSS; others fail (ERROR_INVALID_PARAMETER).
HBRUSH CreateHatchBrush(int iHatch, COLORREF color);
// BS_SOLID, BS_NULL and BS_HATCHED (lbHatch the HS_ style); pattern brushes are made with
// CreatePatternBrush. Other styles fail with ERROR_INVALID_PARAMETER.
HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush);
// Sets the colour the stock DC_BRUSH and DC_PEN draw with in this DC; returns the one before,
// CLR_INVALID on failure.
COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
COLORREF GetDCBrushColor(HDC hdc);
COLORREF SetDCPenColor(HDC hdc, COLORREF color);
COLORREF GetDCPenColor(HDC hdc);

namespace win32
{

// The tile of a pattern brush. A monochrome tile holds 0 and 1 per pixel: 0 draws in the text
// colour, 1 in the background colour of the DC drawn on. A colour tile holds GDI pixels.
struct BrushPattern
{
    raster::OwnedSurface tile;
    bool monochrome = false;
};

class BrushObject : public GdiObject
{
  public:
    BrushObject(UINT style, COLORREF colour, int hatch = 0, std::shared_ptr<const BrushPattern> pattern = {})
        : m_style(style), m_colour(colour), m_hatch(hatch), m_pattern(std::move(pattern))
    {
    }
    DWORD ObjectType() const override { return OBJ_BRUSH; }
    // LOGBRUSH.
    int Describe(int size, void* out) const override;
    UINT Style() const { return m_style; }
    COLORREF Colour() const { return m_colour.load(std::memory_order_relaxed); }
    // Only the system colour brushes change colour, when the system colour does.
    void SetColour(COLORREF c) { m_colour.store(c, std::memory_order_relaxed); }
    int Hatch() const { return m_hatch; }
    const std::shared_ptr<const BrushPattern>& Pattern() const { return m_pattern; }

  private:
    UINT m_style;
    std::atomic<COLORREF> m_colour;
    int m_hatch;
    std::shared_ptr<const BrushPattern> m_pattern;
};

// A pattern brush of the tile (the bitmap kinds make theirs through this). Null for an empty
// tile (ERROR_INVALID_PARAMETER).
HBRUSH CreatePatternBrushFromTile(std::shared_ptr<const BrushPattern> pattern);

// Whether pixel (x, y) of the 8 x 8 hatch tile (x, y taken modulo 8) is a line pixel.
bool HatchPixel(int hatch, int x, int y);

BrushObject* BrushOf(HBRUSH h);

// The stock brush of a stock index (WHITE_BRUSH … NULL_BRUSH, DC_BRUSH), made for GetStockObject;
// null for indices of other kinds.
HGDIOBJ MakeStockBrush(int index);

// The number of system colour indices (COLOR_SCROLLBAR 0 … COLOR_MENUBAR 30).
constexpr int kSysColorCount = 31;

// GetSysColorBrush's brush of a system colour index: one stock brush per index, given the
// colour the system has for it now (the brush takes it on every call). Null for an index out of
// range.
HBRUSH SysColorBrush(int index, COLORREF colour);

// The window system tells GDI where system colours come from (GetSysColor), so a system colour
// index plus one can stand for a brush. Without a source such values are refused. Returns the
// source that was in place.
using SysColorSource = COLORREF (*)(int index);
SysColorSource SetSysColorSource(SysColorSource source);

// What a drawing call fills with: nothing (a hollow brush), a solid colour, or a failure (a
// handle that is no brush).
struct BrushFill
{
    bool valid = false;
    bool hollow = false;
    COLORREF colour = 0;
    UINT style = BS_SOLID; // BS_SOLID, BS_NULL, BS_HATCHED or BS_PATTERN
    int hatch = 0;
    std::shared_ptr<const BrushPattern> pattern;
};
BrushFill ResolveBrush(HBRUSH h);
// The same for drawing on a DC: the stock DC_BRUSH takes the DC's brush colour.
BrushFill ResolveBrush(HBRUSH h, HDC hdc);

} // namespace win32
