/*
 * Describes a pen by colour, width, style and mode, and makes the HPEN from the first three only
 * when GetHandle asks. A change to one of those runs Changed, which notifies the owner and drops
 * the handle, so the next GetHandle makes a fresh one.
 */
#include "TPen.h"

TPen::~TPen()
{
    FreeHandle();
}

void TPen::FreeHandle()
{
    if (m_handle)
        DeleteObject(m_handle);
    m_handle = nullptr;
}

void TPen::Changed()
{
    // The owner deselects the pen first, so the old handle can go.
    if (OnChange)
        OnChange();
    FreeHandle();
}

void TPen::SetColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    Changed();
}

// A negative width is ignored and the old one stays.
void TPen::SetWidth(int width)
{
    if (width < 0 || width == m_width)
        return;
    m_width = width;
    Changed();
}

void TPen::SetStyle(TPenStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    Changed();
}

void TPen::SetMode(TPenMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // The mode is DC state, not part of the HPEN; the owner applies it again.
    if (OnChange)
        OnChange();
}

HPEN TPen::GetHandle()
{
    if (!m_handle)
    {
        static const int kStyles[] = {PS_SOLID,      PS_DASH, PS_DOT,        PS_DASHDOT,
                                      PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
        // The table is indexed by the style, so its order must follow TPenStyle.
        m_handle = CreatePen(kStyles[m_style], m_width, ColorToRGB(m_color));
    }
    return m_handle;
}

// Takes the pen over: FreeHandle will delete it later. Its attributes are read back into the
// fields, and a style beyond PS_INSIDEFRAME becomes psSolid.
void TPen::SetHandle(HPEN pen)
{
    if (pen == m_handle)
        return;
    LOGPEN lp{};
    if (pen && GetObjectA(pen, sizeof lp, &lp) == sizeof lp)
    {
        DWORD style = lp.lopnStyle & PS_STYLE_MASK;
        m_style = style <= PS_INSIDEFRAME ? static_cast<TPenStyle>(style) : psSolid;
        m_width = lp.lopnWidth.x;
        m_color = static_cast<TColor>(lp.lopnColor & 0xFFFFFF);
    }
    Changed();
    // Stored only after Changed, which would otherwise delete the new pen instead of the old one.
    m_handle = pen;
}

// Copies the attributes but not the handle, so two pens never delete the same HPEN.
void TPen::Assign(const TPen& source)
{
    if (&source == this)
        return;
    m_color = source.m_color;
    m_width = source.m_width;
    m_style = source.m_style;
    m_mode = source.m_mode;
    Changed();
}

int TPen::Rop2() const
{
    // R2_BLACK (1) … R2_WHITE (16) in the order of the modes of the same names.
    static const int kRop2[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
    return kRop2[m_mode];
}
