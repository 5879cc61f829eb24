/*
 * Makes pen objects from the parameters of the creation calls and describes them back to callers.
 * CreatePen, CreatePenIndirect, ExtCreatePen and MakeStockPen check their input and then go
 * through AddPen, which builds the PenObject and registers it as a GDI object. PenOf goes the
 * other way, from handle to object, and Describe packs the stored values into the record that fits
 * the kind of pen.
 */
#include "pen.h"

#include "brush.h"
#include "error.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace
{

// Keeps only the low 24 bits of the colour, and turns a failed allocation into a null handle with
// the last error set, so bad_alloc does not reach the callers of the API.
HPEN AddPen(DWORD style, int width, COLORREF colour, bool extended, bool stock,
            std::vector<DWORD> userStyle = {})
{
    try
    {
        return static_cast<HPEN>(
            win32::AddGdiObject(std::make_unique<win32::PenObject>(style, width, colour & 0x00FFFFFF,
                                                                   extended, std::move(userStyle)),
                                stock));
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

} // namespace

HPEN CreatePen(int iStyle, int cWidth, COLORREF color)
{
    // PS_USERSTYLE and PS_ALTERNATE lie above this range, so they can only come in through
    // ExtCreatePen.
    if (iStyle < PS_SOLID || iStyle > PS_INSIDEFRAME)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Negative widths count as 0 (one pixel).
    return AddPen(DWORD(iStyle), cWidth < 0 ? 0 : cWidth, color, false, false);
}

HPEN CreatePenIndirect(const LOGPEN* plpen)
{
    if (!plpen)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreatePen(int(plpen->lopnStyle), plpen->lopnWidth.x, plpen->lopnColor);
}

HPEN ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle, const DWORD* pstyle)
{
    const DWORD type = iPenStyle & PS_TYPE_MASK;
    const DWORD style = iPenStyle & PS_STYLE_MASK;
    // The null test comes first, so the later terms can read plbrush. The width limit keeps the
    // cast to int below from turning negative.
    const bool bad = !plbrush || (type != PS_COSMETIC && type != PS_GEOMETRIC) || style > PS_ALTERNATE ||
                     (type == PS_COSMETIC && (cWidth != 1 || plbrush->lbStyle != BS_SOLID)) ||
                     (type == PS_GEOMETRIC && style == PS_ALTERNATE) ||
                     (plbrush->lbStyle != BS_SOLID && plbrush->lbStyle != BS_NULL) ||
                     (style == PS_USERSTYLE ? (cStyle == 0 || cStyle > 16 || !pstyle) : cStyle != 0) ||
                     cWidth > 0x7FFFFFFF;
    if (bad)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<DWORD> userStyle;
    if (style == PS_USERSTYLE)
    {
        userStyle.assign(pstyle, pstyle + cStyle);
        // An all-zero style would never advance along the line.
        bool any = false;
        for (DWORD d : userStyle)
            any = any || d != 0;
        if (!any)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    // A hollow brush draws nothing, as a null pen does.
    const DWORD finalStyle =
        plbrush->lbStyle == BS_NULL ? ((iPenStyle & ~PS_STYLE_MASK) | PS_NULL) : iPenStyle;
    // With a hollow brush, PS_GEOMETRIC | PS_USERSTYLE (0x00010007) is stored as 0x00010005: only
    // the style bits change.
    return AddPen(finalStyle, int(cWidth), plbrush->lbColor, true, false, std::move(userStyle));
}

namespace win32
{

int PenObject::Describe(int size, void* out) const
{
    const auto copy = [&](const void* record, size_t full)
    {
        // Without a buffer the answer is the size needed; with one, at most size bytes are copied,
        // and a negative size counts as 0.
        if (!out)
            return int(full);
        const size_t n = std::min(full, size_t(std::max(size, 0)));
        std::memcpy(out, record, n);
        return int(n);
    };
    if (!m_extended)
    {
        const LOGPEN lp{m_style, POINT{m_width, 0}, m_colour};
        return copy(&lp, sizeof(lp));
    }
    // The record with its style entries laid out after the fixed part.
    const size_t fixed = offsetof(EXTLOGPEN, elpStyleEntry);
    std::vector<unsigned char> record(
        std::max(sizeof(EXTLOGPEN), fixed + m_userStyle.size() * sizeof(DWORD)));
    EXTLOGPEN head{};
    head.elpPenStyle = m_style;
    head.elpWidth = DWORD(m_width);
    head.elpBrushStyle = Style() == PS_NULL ? BS_NULL : BS_SOLID;
    head.elpColor = m_colour;
    head.elpNumEntries = DWORD(m_userStyle.size());
    std::memcpy(record.data(), &head, fixed);
    if (!m_userStyle.empty())
        std::memcpy(record.data() + fixed, m_userStyle.data(), m_userStyle.size() * sizeof(DWORD));
    // One entry is counted even when there are none, and it reads as zero because the vector
    // starts zeroed. With an 8-byte ULONG_PTR the fixed part is 28 bytes, so no entries give 32
    // and three give 40.
    return copy(record.data(), fixed + std::max<size_t>(m_userStyle.size(), 1) * sizeof(DWORD));
}

PenObject* PenOf(HPEN h)
{
    GdiObject* object = LookupGdiObject(h);
    if (!object || (object->ObjectType() != OBJ_PEN && object->ObjectType() != OBJ_EXTPEN))
        return nullptr;
    return static_cast<PenObject*>(object);
}

HGDIOBJ MakeStockPen(int index)
{
    switch (index)
    {
    case WHITE_PEN:
        return AddPen(PS_SOLID, 0, RGB(255, 255, 255), false, true);
    case BLACK_PEN:
        return AddPen(PS_SOLID, 0, RGB(0, 0, 0), false, true);
    case NULL_PEN:
        return AddPen(PS_NULL, 0, 0, false, true);
    case DC_PEN:
        // Draws with the device context's pen colour (SetDCPenColor).
        return AddPen(PS_SOLID, 0, RGB(0, 0, 0), false, true);
    default:
        return nullptr;
    }
}

} // namespace win32
