/*
 * Keeps the font's properties and makes an HFONT from them only when GetHandle asks for one. A
 * setter given the present value returns at once; otherwise it stores the value and calls Changed,
 * which runs OnChange and drops the cached handle, so the next GetHandle builds a new one. A new
 * colour leaves the handle in place.
 */
#include "TFont.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{

// a * b / c rounded to nearest, halves away from zero.
int MulDivRound(int a, int b, int c)
{
    int64_t p = int64_t(a) * b;
    // Division cuts toward zero, so half of c is added with the sign of p; c must be positive. For
    // 8 points, 8 * 96 = 768, plus 36 is 804, and 804 / 72 gives 11.
    int64_t q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
    return static_cast<int>(q);
}

} // namespace

TFont::~TFont()
{
    FreeHandle();
}

void TFont::FreeHandle()
{
    if (m_handle)
        DeleteObject(m_handle);
    m_handle = nullptr;
}

void TFont::Changed()
{
    // The old HFONT still exists while OnChange runs, so a listener can take it out of a DC before
    // DeleteObject.
    if (OnChange)
        OnChange();
    FreeHandle();
}

void TFont::SetName(const AnsiString& name)
{
    // An empty name is ignored and the present face stays.
    if (name == m_name || name.IsEmpty())
        return;
    m_name = name;
    Changed();
}

int TFont::GetSize() const
{
    return -MulDivRound(m_height, 72, PixelsPerInch);
}

void TFont::SetSize(int points)
{
    SetHeight(-MulDivRound(points, PixelsPerInch, 72));
}

void TFont::SetHeight(int height)
{
    if (height == m_height)
        return;
    m_height = height;
    Changed();
}

void TFont::SetStyle(TFontStyles style)
{
    if (style == m_style)
        return;
    m_style = style;
    Changed();
}

void TFont::SetColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    // The colour is the DC's text colour, not part of the HFONT.
    if (OnChange)
        OnChange();
}

void TFont::SetCharset(TFontCharset charset)
{
    if (charset == m_charset)
        return;
    m_charset = charset;
    Changed();
}

void TFont::SetPitch(TFontPitch pitch)
{
    if (pitch == m_pitch)
        return;
    m_pitch = pitch;
    Changed();
}

LOGFONTA TFont::Description() const
{
    LOGFONTA lf{};
    lf.lfHeight = m_height;
    lf.lfWeight = m_style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = m_style.Contains(fsItalic) ? 1 : 0;
    lf.lfUnderline = m_style.Contains(fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = m_style.Contains(fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = m_charset;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = m_pitch == fpFixed      ? FIXED_PITCH
                          : m_pitch == fpVariable ? VARIABLE_PITCH
                                                  : DEFAULT_PITCH;
    // The face name is cut to fit, keeping the terminator.
    size_t n = std::min<size_t>(size_t(m_name.Length()), LF_FACESIZE - 1);
    // lf starts zeroed, so the byte after the copied name is already the terminator.
    std::memcpy(lf.lfFaceName, m_name.c_str(), n);
    return lf;
}

HFONT TFont::GetHandle()
{
    if (!m_handle)
    {
        LOGFONTA lf = Description();
        m_handle = CreateFontIndirectA(&lf);
    }
    return m_handle;
}

void TFont::Assign(const TFont& source)
{
    if (&source == this)
        return;
    m_name = source.m_name;
    m_height = source.m_height;
    m_style = source.m_style;
    m_color = source.m_color;
    m_charset = source.m_charset;
    m_pitch = source.m_pitch;
    // One notification for the whole copy, sent even when nothing differs; the source's OnChange
    // is not taken over.
    Changed();
}
