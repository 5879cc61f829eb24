// Colours, pens, brushes and fonts of the class library: system colours resolve through the
// system, and each object's handle follows its properties.
#include "Graphics.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// The sign separates the two kinds of colour: the system colours in the table are negative, while
// plain values carry their own RGB. The expected side asks GetSysColor at run time, so the test
// holds whatever colour scheme is set.
TEST(TColorTest, SystemColoursResolveThroughTheSystem)
{
    const struct
    {
        TColor color;
        int index;
    } cases[] = {{clBtnFace, COLOR_BTNFACE},       {clWindow, COLOR_WINDOW},
                 {clWindowText, COLOR_WINDOWTEXT}, {clHighlight, COLOR_HIGHLIGHT},
                 {clBtnShadow, COLOR_BTNSHADOW},   {clInfoBk, COLOR_INFOBK},
                 {clMenuBar, COLOR_MENUBAR}};
    for (const auto& c : cases)
    {
        EXPECT_LT(c.color, 0);
        EXPECT_EQ(ColorToRGB(c.color), GetSysColor(c.index)) << c.index;
    }
    EXPECT_EQ(ColorToRGB(clRed), RGB(255, 0, 0));
    EXPECT_EQ(ColorToRGB(clNavy), RGB(0, 0, 128));
    // RGB keeps red in the low byte, so 0x123456 is red 0x56, green 0x34 and blue 0x12, and it
    // must come back without any swapping of bytes.
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456u);
}

// Asks the pen for its handle on every call, so the record shows the properties as they stand at
// that moment. A failed read is reported by EXPECT rather than ASSERT, because ASSERT cannot be
// used in a function that returns a value.
LOGPEN PenRecord(TPen& pen)
{
    LOGPEN lp{};
    EXPECT_EQ(GetObjectA(pen.GetHandle(), sizeof lp, &lp), int(sizeof lp));
    return lp;
}

TEST(TPenTest, HandleFollowsProperties)
{
    TPen pen;
    LOGPEN lp = PenRecord(pen);
    EXPECT_EQ(lp.lopnStyle, UINT(PS_SOLID));
    EXPECT_EQ(lp.lopnColor, RGB(0, 0, 0));
    EXPECT_EQ(lp.lopnWidth.x, 1);

    int notified = 0;
    // Attached after the first reading, so the count covers just the two setters below, one
    // notification for each.
    pen.OnChange = [&] { ++notified; };
    pen.SetColor(clBtnShadow);
    pen.SetWidth(3);
    EXPECT_EQ(notified, 2);
    lp = PenRecord(pen);
    // The GDI pen holds the resolved RGB value, not the negative system colour that was set.
    EXPECT_EQ(lp.lopnColor, GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(lp.lopnWidth.x, 3);

    const struct
    {
        TPenStyle style;
        UINT gdi;
    } styles[] = {{psDash, PS_DASH},       {psDot, PS_DOT},
                  {psDashDot, PS_DASHDOT}, {psDashDotDot, PS_DASHDOTDOT},
                  {psClear, PS_NULL},      {psInsideFrame, PS_INSIDEFRAME},
                  {psSolid, PS_SOLID}};
    for (const auto& s : styles)
    {
        pen.SetStyle(s.style);
        // The mask keeps the line style and drops the pen type, end cap and join bits that may
        // share the field.
        EXPECT_EQ(PenRecord(pen).lopnStyle & PS_STYLE_MASK, s.gdi) << s.style;
    }
}

// A LOGPEN has no field for the drawing mode, so the mapping is read from the pen itself and not
// through its handle.
TEST(TPenTest, ModesMapToRop2)
{
    const struct
    {
        TPenMode mode;
        int rop2;
    } modes[] = {{pmCopy, R2_COPYPEN},      {pmNotXor, R2_NOTXORPEN},      {pmXor, R2_XORPEN},
                 {pmNot, R2_NOT},           {pmBlack, R2_BLACK},           {pmWhite, R2_WHITE},
                 {pmNop, R2_NOP},           {pmMaskPenNot, R2_MASKPENNOT}, {pmMergeNotPen, R2_MERGENOTPEN},
                 {pmNotMask, R2_NOTMASKPEN}};
    TPen pen;
    for (const auto& m : modes)
    {
        pen.SetMode(m.mode);
        EXPECT_EQ(pen.Rop2(), m.rop2) << m.mode;
    }
}

TEST(TBrushTest, HandleFollowsProperties)
{
    TBrush brush;
    LOGBRUSH lb{};
    // The same record is reused for each read, so a failed read has to stop the test; otherwise
    // the checks would compare values left from the read before.
    ASSERT_EQ(GetObjectA(brush.GetHandle(), sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbStyle, UINT(BS_SOLID));
    EXPECT_EQ(lb.lbColor, RGB(255, 255, 255));

    brush.SetColor(clRed);
    brush.SetStyle(bsDiagCross);
    ASSERT_EQ(GetObjectA(brush.GetHandle(), sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbStyle, UINT(BS_HATCHED));
    // A hatched brush names its pattern in lbHatch, and lbColor is then the colour of the hatch
    // lines.
    EXPECT_EQ(lb.lbHatch, ULONG_PTR(HS_DIAGCROSS));
    EXPECT_EQ(lb.lbColor, RGB(255, 0, 0));

    // Going back to solid first means that the bsClear expected below can come only from setting
    // clNone.
    brush.SetStyle(bsSolid);
    brush.SetColor(clNone); // no colour: nothing is filled
    EXPECT_EQ(brush.GetStyle(), bsClear);
    ASSERT_EQ(GetObjectA(brush.GetHandle(), sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbStyle, UINT(BS_NULL));
}

// The height is minus size * 96 / 72, rounded to nearest: size 8 gives 10.67, so -11, and size 10
// gives 13.33, so -13. The way back rounds too: 11 * 72 / 96 is 8.25, so 8, and 13 gives 9.75, so
// 10. Truncating would break sizes 8 and 10.
TEST(TFontTest, SizeAndHeightConvertAt96Dpi)
{
    const struct
    {
        int size;
        int height;
    } cases[] = {{12, -16}, {8, -11}, {9, -12}, {10, -13}, {24, -32}, {1, -1}};
    TFont font;
    for (const auto& c : cases)
    {
        font.SetSize(c.size);
        EXPECT_EQ(font.GetHeight(), c.height) << c.size;
        font.SetHeight(c.height);
        EXPECT_EQ(font.GetSize(), c.size) << c.height;
    }
    // A cell height (positive) converts back to a negative size.
    font.SetHeight(16);
    EXPECT_EQ(font.GetSize(), -12);
}

TEST(TFontTest, HandleFollowsProperties)
{
    TFont font;
    font.SetName("Arial");
    font.SetSize(12);
    font.SetStyle(TFontStyles() << fsBold << fsUnderline);
    font.SetCharset(SYMBOL_CHARSET);
    LOGFONTA lf{};
    ASSERT_EQ(GetObjectA(font.GetHandle(), sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 0);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfStrikeOut, 0);
    EXPECT_EQ(lf.lfCharSet, SYMBOL_CHARSET);
    EXPECT_STREQ(lf.lfFaceName, "Arial");

    // Setting a style replaces the whole set, so bold and underline from the first round must be
    // gone.
    font.SetStyle(TFontStyles() << fsItalic << fsStrikeOut);
    font.SetName("A face name much longer than thirty-one characters");
    ASSERT_EQ(GetObjectA(font.GetHandle(), sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 0);
    EXPECT_EQ(lf.lfStrikeOut, 1);
    // LF_FACESIZE counts the terminating null, so a longer name is cut to 31 characters and must
    // still be terminated.
    EXPECT_EQ(std::strlen(lf.lfFaceName), size_t(LF_FACESIZE - 1));

    TFont copy;
    copy.Assign(font);
    EXPECT_EQ(copy.GetName(), font.GetName());
    EXPECT_EQ(copy.GetHeight(), font.GetHeight());
    EXPECT_TRUE(copy.GetStyle() == font.GetStyle());
}

TEST(TFontStylesTest, AddsRemovesAndAsks)
{
    TFontStyles s;
    EXPECT_TRUE(s.Empty());
    s << fsBold << fsStrikeOut;
    EXPECT_TRUE(s.Contains(fsBold));
    EXPECT_TRUE(s.Contains(fsStrikeOut));
    EXPECT_FALSE(s.Contains(fsItalic));
    // Both operators change the set in place, and removing one style leaves the others alone.
    s >> fsBold;
    EXPECT_FALSE(s.Contains(fsBold));
    EXPECT_TRUE(s.Contains(fsStrikeOut));
}

} // namespace
