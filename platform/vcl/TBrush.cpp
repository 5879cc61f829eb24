/*
 * Turns a colour and style into an HBRUSH that GetHandle makes on demand and keeps until Changed
 * drops it.
 */
#include "TBrush.h"

TBrush::~TBrush()
{
    FreeHandle();
}

void TBrush::FreeHandle()
{
    if (m_handle)
        DeleteObject(m_handle);
    m_handle = nullptr;
}

void TBrush::Changed()
{
    // The listener runs first so that it can take the old brush out of its DC, as GDI does not
    // delete a selected object.
    if (OnChange)
        OnChange();
    FreeHandle();
}

void TBrush::SetColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    // A real colour brings a clear brush back as solid but leaves a hatch as it is.
    if (color == clNone)
        m_style = bsClear;
    else if (m_style == bsClear)
        m_style = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    Changed();
}

HBRUSH TBrush::GetHandle()
{
    if (!m_handle)
    {
        LOGBRUSH lb{};
        lb.lbColor = ColorToRGB(m_color);
        switch (m_style)
        {
        case bsSolid:
            lb.lbStyle = BS_SOLID;
            break;
        case bsClear:
            lb.lbStyle = BS_NULL;
            break;
        default:
            lb.lbStyle = BS_HATCHED;
            // Relies on both lists having the same order: bsCross gives 6 - 2 + 0 = 4, which is
            // HS_CROSS.
            lb.lbHatch = static_cast<ULONG_PTR>(m_style - bsHorizontal + HS_HORIZONTAL);
            break;
        }
        m_handle = CreateBrushIndirect(&lb);
    }
    return m_handle;
}

void TBrush::Assign(const TBrush& source)
{
    if (&source == this)
        return;
    m_color = source.m_color;
    m_style = source.m_style;
    Changed();
}
