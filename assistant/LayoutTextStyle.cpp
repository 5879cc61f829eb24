/*
 * Holds the look of a layout text and turns it into what GDI needs: a font, an alignment flag and
 * the x that goes with it. The stored height is in points until CreateFontAt scales it. Fonts are
 * newly created on each call, and the caller has to delete them.
 */
#include "LayoutTextStyle.h"

#include "muldiv.h"
#include "text.h"

#include <algorithm>
#include <cstring>

LayoutTextStyle::LayoutTextStyle(int height, int align)
    : font(MakeFont("Arial", height, FW_NORMAL, false, false, false)), alignment(align)
{
}

LOGFONTA LayoutTextStyle::MakeFont(const char* face, int height, int weight, bool italic, bool underline,
                                   bool strikeOut)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfUnderline = underline ? 1 : 0;
    lf.lfStrikeOut = strikeOut ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_DEVICE_PRECIS;
    lf.lfClipPrecision = 0;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = 0;
    // The record starts zeroed, so a name cut at 31 characters still ends in a zero.
    std::strncpy(lf.lfFaceName, face ? face : "", LF_FACESIZE - 1);
    return lf;
}

void LayoutTextStyle::SetFaceName(const char* face)
{
    std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
    // At most 31 characters.
    std::strncpy(font.lfFaceName, face ? face : "", LF_FACESIZE - 1);
}

int LayoutTextStyle::EncodeAttr() const
{
    // Weights keep whole hundreds: 700 is stored as 7, while 650 comes back as 600.
    const uint32_t weight = uint32_t(font.lfWeight / 100) & 0xFF;
    uint32_t attr = (weight << 8) | (uint32_t(font.lfHeight) << 16);
    attr += font.lfUnderline ? 1 : 0;
    attr += font.lfItalic ? 2 : 0;
    attr += font.lfStrikeOut ? 4 : 0;
    return int(attr);
}

void LayoutTextStyle::DecodeAttr(int attr)
{
    // The shift keeps the sign: -785408 >> 16 is -12.
    font.lfHeight = attr >> 16;
    font.lfWeight = ((attr >> 8) & 0xFF) * 100;
    font.lfUnderline = (attr & 1) ? 1 : 0;
    font.lfItalic = (attr & 2) ? 1 : 0;
    font.lfStrikeOut = (attr & 4) ? 1 : 0;
}

HFONT LayoutTextStyle::CreateFontAt(int dpi) const
{
    // The sign survives the scaling: -12 points at 300 dpi give -50.
    return CreateFontOfHeight(MulDiv(font.lfHeight, dpi, 72));
}

HFONT LayoutTextStyle::CreateFontOfHeight(int height) const
{
    LOGFONTA lf = font;
    lf.lfHeight = height;
    return CreateFontIndirectA(&lf);
}

UINT LayoutTextStyle::TextAlign() const
{
    switch (alignment)
    {
    case AlignCenter:
        return TA_CENTER;
    case AlignRight:
        return TA_RIGHT;
    default:
        return TA_LEFT | TA_TOP;
    }
}

// Has to match TextAlign: the x is the left end, the middle or the right end of the line.
int LayoutTextStyle::StartX(int left, int right) const
{
    switch (alignment)
    {
    case AlignCenter:
        return left + (right - left) / 2;
    case AlignRight:
        return right;
    default:
        return left;
    }
}
