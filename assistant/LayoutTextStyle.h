// The look of one kind of layout text (the picture texts, the header, the footer): a font record
// whose height is a size in points, a colour and an alignment.
#pragma once
#include "font.h"
#include "wintypes.h"

struct LayoutTextStyle
{
    enum Alignment
    {
        AlignLeft = 0,
        AlignCenter = 1,
        AlignRight = 2,
    };

    // Arial of the height (points; negative for a character height), normal weight, black.
    explicit LayoutTextStyle(int height = -12, int alignment = AlignLeft);

    LOGFONTA font;
    // 0x00BBGGRR.
    COLORREF color = 0;
    int alignment = AlignLeft;

    // The record's fixed fields with the face, height, weight and flags given.
    static LOGFONTA MakeFont(const char* face, int height, int weight, bool italic, bool underline,
                             bool strikeOut);
    void SetFaceName(const char* face);

    // Height, weight and flags in one number: the height in bits 16 to 31 (signed), the weight
    // over 100 in bits 8 to 15, underline, italic and strike-out in bits 0, 1 and 2.
    int EncodeAttr() const;
    void DecodeAttr(int attr);

    // The font at a resolution: the height in points scaled by MulDiv(height, dpi, 72).
    HFONT CreateFontAt(int dpi) const;
    // The font whose height is given in device units as is.
    HFONT CreateFontOfHeight(int height) const;
    // The text alignment of a device context: TA_LEFT | TA_TOP, TA_CENTER or TA_RIGHT.
    UINT TextAlign() const;
    // The x of a line's reference point over left and right.
    int StartX(int left, int right) const;
};
