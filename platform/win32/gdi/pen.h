// Pens: one pixel wide (solid or styled) or wide (solid, drawn as strokes with round ends and
// joins, whatever end caps and joins ExtCreatePen asks for). CreatePen widths are logical units,
// scaled by the mapping mode; width 0 is one pixel whatever the mapping. PS_INSIDEFRAME draws a
// wide pen inside the frame of Rectangle, Ellipse and RoundRect.
#pragma once
#include "gdiobj.h"

#include <vector>

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
#define PS_STYLE_MASK 0x0000000F

#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00

#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000

#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

struct LOGPEN
{
    UINT lopnStyle;
    POINT lopnWidth; // only x is used
    COLORREF lopnColor;
};
typedef LOGPEN* LPLOGPEN;

// GetObject's record of an extended pen; elpStyleEntry holds elpNumEntries lengths.
struct EXTLOGPEN
{
    DWORD elpPenStyle;
    DWORD elpWidth;
    UINT elpBrushStyle;
    COLORREF elpColor;
    ULONG_PTR elpHatch;
    DWORD elpNumEntries;
    DWORD elpStyleEntry[1];
};
typedef EXTLOGPEN* PEXTLOGPEN;

struct LOGBRUSH;

// Styled pens (dashes and dots) draw one pixel wide whatever width they are given; GetObject
// reports the width given.
HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* plpen);
// Cosmetic pens must be 1 wide and drawn with a solid brush; geometric pens take a solid or
// hollow brush, the end cap and join (wide strokes are drawn with round ends whatever they ask).
// PS_USERSTYLE takes cStyle dash and gap lengths from pstyle.
HPEN ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle, const DWORD* pstyle);

namespace win32
{

class PenObject : public GdiObject
{
  public:
    PenObject(DWORD style, int width, COLORREF colour, bool extended, std::vector<DWORD> userStyle = {})
        : m_style(style), m_width(width), m_colour(colour), m_extended(extended),
          m_userStyle(std::move(userStyle))
    {
    }
    DWORD ObjectType() const override { return m_extended ? OBJ_EXTPEN : OBJ_PEN; }
    // LOGPEN, or EXTLOGPEN with its style entries for extended pens.
    int Describe(int size, void* out) const override;
    DWORD Style() const { return m_style & PS_STYLE_MASK; }
    DWORD FullStyle() const { return m_style; }
    int Width() const { return m_width; }
    COLORREF Colour() const { return m_colour; }
    const std::vector<DWORD>& UserStyle() const { return m_userStyle; }

  private:
    DWORD m_style;
    int m_width;
    COLORREF m_colour;
    bool m_extended;
    std::vector<DWORD> m_userStyle;
};

// The pen behind a handle (OBJ_PEN or OBJ_EXTPEN), or null.
PenObject* PenOf(HPEN h);

// The stock pen of a stock index (WHITE_PEN, BLACK_PEN, NULL_PEN, DC_PEN), made for
// GetStockObject; null for indices of other kinds.
HGDIOBJ MakeStockPen(int index);

} // namespace win32
