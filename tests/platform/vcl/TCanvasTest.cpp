// The canvas draws what the GDI calls it wraps draw, with its pen, brush and font selected.
#include "Graphics.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Every pixel of the bitmap's canvas.
std::vector<COLORREF> Pixels(TBitmap& b)
{
    std::vector<COLORREF> out;
    // Rows go outside and columns inside, so pixel (x, y) lands at index y * width + x. In a
    // bitmap 8 wide, (3, 3) is element 27. Two bitmaps of one size can then be compared as plain
    // vectors.
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            out.push_back(COLORREF(b.GetCanvas()->GetPixels(x, y)));
    return out;
}

std::unique_ptr<TBitmap> MakeBitmap(int w, int h, TColor fill)
{
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf32bit);
    b->SetSize(w, h);
    // The fill colour stays in the brush afterwards, so a test that wants another one has to set
    // it.
    b->GetCanvas()->GetBrush()->SetColor(fill);
    b->GetCanvas()->FillRect(Rect(0, 0, w, h));
    return b;
}

TEST(TCanvasTest, RectangleMatchesGdi)
{
    auto ours = MakeBitmap(8, 7, clWhite);
    auto theirs = MakeBitmap(8, 7, clWhite);

    TCanvas* c = ours->GetCanvas();
    c->GetPen()->SetColor(clRed);
    c->GetBrush()->SetColor(clBlue);
    c->Rectangle(1, 1, 6, 5);

    HDC dc = theirs->GetCanvas()->GetHandle();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    // The DC's own pen and brush are kept and put back below, because GDI does not delete a pen or
    // brush that is still selected.
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    ::Rectangle(dc, 1, 1, 6, 5);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);

    EXPECT_EQ(Pixels(*ours), Pixels(*theirs));
    // Outline in the pen, inside in the brush, right and bottom edge left out.
    EXPECT_EQ(COLORREF(c->GetPixels(1, 1)), RGB(255, 0, 0));
    EXPECT_EQ(COLORREF(c->GetPixels(3, 3)), RGB(0, 0, 255));
    // The rectangle from 1 to 6 paints columns 1 to 5, so column 6 keeps the white ground.
    EXPECT_EQ(COLORREF(c->GetPixels(6, 3)), RGB(255, 255, 255));
}

TEST(TCanvasTest, NotXorLineDrawnTwiceRestores)
{
    auto b = MakeBitmap(10, 10, clWhite);
    TCanvas* c = b->GetCanvas();
    c->GetBrush()->SetColor(RGB(30, 140, 200));
    // The band fills columns 2 to 6, so the line crosses both white and coloured ground.
    c->FillRect(Rect(2, 0, 7, 10));
    std::vector<COLORREF> before = Pixels(*b);

    // The mode writes not (pen xor ground), which undoes itself when applied twice. For the green
    // channel, pen 0 over ground 140 gives 115, and pen 0 over 115 gives 140 again.
    c->GetPen()->SetMode(pmNotXor);
    c->GetPen()->SetColor(clRed);
    c->MoveTo(0, 1);
    c->LineTo(9, 8);
    std::vector<COLORREF> once = Pixels(*b);
    EXPECT_NE(once, before);
    // NotXor: not (pen xor white) = the pen colour itself.
    EXPECT_EQ(COLORREF(c->GetPixels(0, 1)), RGB(255, 0, 0));
    EXPECT_EQ(c->GetPenPos(), TPoint(9, 8));

    // The same start and end are needed, so that the second line meets exactly the pixels of the
    // first.
    c->MoveTo(0, 1);
    c->LineTo(9, 8);
    EXPECT_EQ(Pixels(*b), before);
}

TEST(TCanvasTest, ChangedPenIsUsedAndOldHandleFreed)
{
    auto b = MakeBitmap(5, 5, clWhite);
    TCanvas* c = b->GetCanvas();
    c->GetPen()->SetColor(clRed);
    HPEN first = c->GetPen()->GetHandle();
    c->MoveTo(0, 0);
    c->LineTo(5, 0);
    EXPECT_EQ(GetCurrentObject(c->GetHandle(), OBJ_PEN), first);

    // The handle is tested before anything more is drawn, so it has to be released by the colour
    // change and not by the next drawing call. GetObjectType gives 0 for a handle that names no
    // object.
    c->GetPen()->SetColor(clLime);
    // The old pen was taken out of the DC, so it could be freed.
    EXPECT_EQ(GetObjectType(first), 0u);
    c->MoveTo(0, 2);
    c->LineTo(5, 2);
    EXPECT_EQ(COLORREF(c->GetPixels(1, 0)), RGB(255, 0, 0));
    EXPECT_EQ(COLORREF(c->GetPixels(1, 2)), RGB(0, 255, 0));
}

TEST(TCanvasTest, TextWidthEqualsGdiExtent)
{
    auto b = MakeBitmap(4, 4, clWhite);
    TCanvas* c = b->GetCanvas();
    c->GetFont()->SetName("Arial");
    c->GetFont()->SetSize(12);

    // The reference font is built from the canvas font's own description, so both sides measure
    // the same face and size.
    LOGFONTA lf = c->GetFont()->Description();
    HFONT font = CreateFontIndirectA(&lf);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    for (const char* text : {"Hello, world", "W", "iiii", ""})
    {
        SIZE s{};
        ASSERT_TRUE(GetTextExtentPoint32A(dc, text, int(strlen(text)), &s));
        EXPECT_EQ(c->TextWidth(text), s.cx) << text;
        EXPECT_EQ(c->TextHeight(text), s.cy) << text;
    }
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);

    // A bigger size measures wider: the changed font reaches the DC.
    int small = c->TextWidth("Hello");
    c->GetFont()->SetSize(24);
    EXPECT_GT(c->TextWidth("Hello"), small);
}

TEST(TCanvasTest, TextOutDrawsInFontColourAndMovesPosition)
{
    auto b = MakeBitmap(60, 30, clWhite);
    TCanvas* c = b->GetCanvas();
    c->GetFont()->SetColor(clBlack);
    c->GetFont()->SetHeight(-20);
    c->GetBrush()->SetStyle(bsClear);
    c->TextOut(2, 2, "H");
    EXPECT_EQ(c->GetPenPos(), TPoint(2 + c->TextWidth("H"), 2));
    int dark = 0;
    // Smoothed glyph edges may come out grey, so dark pixels are counted rather than matched to
    // exact black.
    for (COLORREF p : Pixels(*b))
        dark += GetRValue(p) < 128;
    EXPECT_GT(dark, 10);

    // TextRect clips to its rectangle.
    auto clipped = MakeBitmap(60, 30, clWhite);
    TCanvas* cc = clipped->GetCanvas();
    cc->GetFont()->SetHeight(-20);
    cc->GetBrush()->SetColor(clWhite);
    // The four letters begin at x = 2 and would run well past the right edge at 5. Columns 5 to 59
    // must therefore stay white.
    cc->TextRect(Rect(0, 0, 5, 30), 2, 2, "HHHH");
    for (int y = 0; y < 30; ++y)
        for (int x = 5; x < 60; ++x)
            ASSERT_EQ(COLORREF(cc->GetPixels(x, y)), RGB(255, 255, 255)) << x << "," << y;
}

TEST(TCanvasTest, CopyRectAndClipRect)
{
    auto src = MakeBitmap(4, 4, clRed);
    // One odd pixel shows that positions are kept: source (1, 1) must arrive at (3, 3), as source
    // (0, 0) goes to (2, 2).
    src->GetCanvas()->SetPixels(1, 1, clBlue);
    auto dst = MakeBitmap(6, 6, clWhite);
    dst->GetCanvas()->CopyRect(Rect(2, 2, 4, 4), src->GetCanvas(), Rect(0, 0, 2, 2));
    EXPECT_EQ(COLORREF(dst->GetCanvas()->GetPixels(2, 2)), RGB(255, 0, 0));
    EXPECT_EQ(COLORREF(dst->GetCanvas()->GetPixels(3, 3)), RGB(0, 0, 255));
    EXPECT_EQ(COLORREF(dst->GetCanvas()->GetPixels(4, 4)), RGB(255, 255, 255));
    EXPECT_EQ(dst->GetCanvas()->GetClipRect(), Rect(0, 0, 6, 6));
}

TEST(TCanvasTest, CanvasWithoutHandleDrawsNothing)
{
    TCanvas c;
    c.Rectangle(0, 0, 4, 4);
    EXPECT_EQ(c.TextWidth("abc"), 0);
    EXPECT_EQ(c.GetHandle(), nullptr);
    EXPECT_EQ(COLORREF(c.GetPixels(0, 0)), CLR_INVALID);
}

} // namespace
