// Blits: raster operations, clipping, overlapping self copies, stretching in each stretch mode,
// AlphaBlend's formula, TransparentBlt's key, and the monochrome conversions the classic
// two-mask transparency relies on.
#include "BlitTestSupport.h"
#include "bitblt.h"
#include "bitmap.h"
#include "dc.h"
#include "draw.h"
#include "error.h"
#include "region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using blittest::Canvas;
using blittest::Dib;
using blittest::MakeDib;

namespace
{

// A 32-bit DIB whose pixel at (x, y) is f(x, y); height negative for top-down.
Dib PixelDib(int width, int height, const std::function<uint32_t(int, int)>& f)
{
    // MakeDib fills the pixels with random values first, and the loop below overwrites every one
    // of them. The seed has no effect on the result, and a colour count of 0 is fine because only
    // depths up to 8 bits divide by it.
    Dib d = MakeDib(width, height, 32, BI_RGB, {}, 0, 1);
    const int rows = d.Rows();
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t v = f(x, y);
            // ImageRow turns image row y into the stored row, so f sees y = 0 at the top for
            // either sign of height. The cast only drops the const that ImageRow adds; the memory
            // belongs to the local d.
            std::memcpy(const_cast<uint8_t*>(d.ImageRow(y)) + 4 * x, &v, 4);
        }
    return d;
}

// Puts the row in the bits from 20 up and the column in the low bits, both counted from 1, so no
// pixel equals the zero fill of a new Canvas. Tag(1, 2) is 0x00300002. From row 15 on, the value
// runs into the fourth byte.
uint32_t Tag(int x, int y)
{
    return 0x00100000u * uint32_t(y + 1) + uint32_t(x + 1);
}

// Expected pixels of a stretch: the source column and row under each destination pixel.
void ExpectStretch(const Canvas& c, const std::vector<int>& columns, const std::vector<int>& rows)
{
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < columns.size(); ++x)
            EXPECT_EQ(c.At(int(x), int(y)), Tag(columns[x], rows[y])) << "pixel " << x << "," << y;
}

} // namespace

TEST(Rop, EachRasterOperationCombinesDestinationSourceAndPattern)
{
    // The columns pair up as destination and source: all zeros against all ones, the reverse, and
    // two mixed patterns. The fourth bytes differ too, so an operation that treats that byte
    // unlike the colour bytes shows up.
    const uint32_t D[4] = {0x00000000u, 0xFFFFFFFFu, 0x80F0AA55u, 0x12345678u};
    const uint32_t S[4] = {0xFFFFFFFFu, 0x00000000u, 0x7F0F5AA5u, 0xCAFEBABEu};
    // A COLORREF keeps red in the low byte while a 32-bit pixel keeps it in bits 16 to 23, hence
    // the separate constant P for the same colour.
    const COLORREF brush = RGB(0x3C, 0xC3, 0x96); // pattern pixel 0x003CC396
    const uint32_t P = 0x003CC396u;
    struct Case
    {
        const char* name;
        DWORD rop;
        std::function<uint32_t(uint32_t, uint32_t)> expected; // of destination and source
    };
    // Takes the colour bits of the first argument and the fourth byte of the second. For DSTINVERT
    // on 0x80F0AA55 the inverse is 0x7F0F55AA, and the expected pixel is 0x800F55AA.
    const auto colour = [](uint32_t v, uint32_t alpha) { return (v & 0x00FFFFFFu) | (alpha & 0xFF000000u); };
    // Operations that read the source are expected to work on all 32 bits. The pattern's fourth
    // byte is 0 there, so MERGECOPY clears that byte while PATPAINT leaves it to the source and
    // destination.
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, [](uint32_t, uint32_t s) { return s; }},
        {"SRCPAINT", SRCPAINT, [](uint32_t d, uint32_t s) { return d | s; }},
        {"SRCAND", SRCAND, [](uint32_t d, uint32_t s) { return d & s; }},
        {"SRCINVERT", SRCINVERT, [](uint32_t d, uint32_t s) { return d ^ s; }},
        {"SRCERASE", SRCERASE, [](uint32_t d, uint32_t s) { return s & ~d; }},
        {"NOTSRCCOPY", NOTSRCCOPY, [](uint32_t, uint32_t s) { return ~s; }},
        {"NOTSRCERASE", NOTSRCERASE, [](uint32_t d, uint32_t s) { return ~(d | s); }},
        {"MERGECOPY", MERGECOPY, [&](uint32_t, uint32_t s) { return P & s; }},
        {"MERGEPAINT", MERGEPAINT, [](uint32_t d, uint32_t s) { return ~s | d; }},
        {"PATPAINT", PATPAINT, [&](uint32_t d, uint32_t s) { return P | ~s | d; }},
        {"DSPDxax (source picks pattern or destination)", 0x00E20746,
         [&](uint32_t d, uint32_t s) { return (s & P) | (~s & d); }},
        // Without source: colour bits by the table, alpha kept when the destination is read.
        {"PATCOPY", PATCOPY, [&](uint32_t, uint32_t) { return P; }},
        {"PATINVERT", PATINVERT, [&](uint32_t d, uint32_t) { return colour(P ^ d, d); }},
        {"DSTINVERT", DSTINVERT, [&](uint32_t d, uint32_t) { return colour(~d, d); }},
        {"DPa", 0x00A000C9, [&](uint32_t d, uint32_t) { return colour(P & d, d); }},
        {"BLACKNESS", BLACKNESS, [](uint32_t, uint32_t) { return 0u; }},
        {"WHITENESS", WHITENESS, [](uint32_t, uint32_t) { return 0x00FFFFFFu; }},
    };
    Canvas src(4, 1), dst(4, 1);
    HBRUSH b = CreateSolidBrush(brush);
    // The pattern comes from the brush of the destination DC, so it is selected into dst and not
    // src. It has to be taken out again before DeleteObject.
    HGDIOBJ old = SelectObject(dst.Dc(), b);
    for (const Case& c : cases)
    {
        // Both rows are rewritten for each case, because the previous operation has left its
        // result in dst.
        for (int i = 0; i < 4; ++i)
        {
            src.At(i, 0) = S[i];
            dst.At(i, 0) = D[i];
        }
        ASSERT_TRUE(BitBlt(dst.Dc(), 0, 0, 4, 1, src.Dc(), 0, 0, c.rop)) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(dst.At(i, 0), c.expected(D[i], S[i])) << c.name << " pixel " << i;
    }
    SelectObject(dst.Dc(), old);
    DeleteObject(b);
}

TEST(Rop, PatBltTakesOnlyOperationsWithoutSourceAndDstInvertUndoesItself)
{
    Canvas c(5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            c.At(x, y) = Tag(x, y) | 0x7F000000u;
    const std::vector<uint32_t> before = c.Pixels();
    // SRCCOPY needs a source, which PatBlt does not have. The comparison with the snapshot at the
    // end also shows that this refused call drew nothing.
    EXPECT_FALSE(PatBlt(c.Dc(), 0, 0, 5, 4, SRCCOPY));
    ASSERT_TRUE(PatBlt(c.Dc(), 1, 1, 3, 2, DSTINVERT));
    // Tag(1, 1) is 0x00200002, so the inverted pixel is 0x7FDFFFFD. The two checks that follow
    // look outside the rectangle: before[9] is row 1, column 4, just past its right edge at column
    // 3.
    EXPECT_EQ(c.At(1, 1), (Tag(1, 1) ^ 0x00FFFFFFu) | 0x7F000000u);
    EXPECT_EQ(c.At(0, 0), before[0]);
    EXPECT_EQ(c.At(4, 1), before[9]);
    // Negative extents reach the same rectangle from its other corner.
    ASSERT_TRUE(PatBlt(c.Dc(), 4, 3, -3, -2, DSTINVERT));
    // Starting at (4, 3) with extents -3 and -2 covers columns 1 to 3 and rows 1 to 2, the same
    // pixels as the first call, so the second inversion must restore the whole canvas.
    EXPECT_EQ(c.Pixels(), before);
}

TEST(Clip, BlitsReachOnlyTheClipRegion)
{
    Canvas src(20, 20), dst(20, 20, 0x00ABCDEF);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            src.At(x, y) = Tag(x, y);
    HRGN round = CreateRoundRectRgn(2, 3, 17, 15, 8, 6);
    // The DC works with a copy of the region, so the handle stays ours: PtInRegion goes on using
    // it as the reference below, and the test deletes it at the end.
    ASSERT_NE(SelectClipRgn(dst.Dc(), round), ERROR);
    ASSERT_TRUE(BitBlt(dst.Dc(), 0, 0, 20, 20, src.Dc(), 0, 0, SRCCOPY));
    int inside = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const bool in = PtInRegion(round, x, y);
            inside += in;
            EXPECT_EQ(dst.At(x, y), in ? Tag(x, y) : 0x00ABCDEFu) << x << "," << y;
        }
    // Guards the loop above against passing trivially: with an empty region every pixel would be
    // expected to keep the background. The bounding box is 15 by 12, so at most 180 pixels can
    // count.
    EXPECT_GT(inside, 100);
    // Stretching and DIB transfers are clipped the same way.
    dst.Fill(0x00ABCDEF);
    SetStretchBltMode(dst.Dc(), COLORONCOLOR);
    const Dib dib = PixelDib(10, -10, Tag);
    // The 10 x 10 source is doubled, so destination pixel x reads column x / 2, and rows likewise.
    // The result is the number of source scan lines, 10, not the 20 rows drawn.
    ASSERT_EQ(StretchDIBits(dst.Dc(), 0, 0, 20, 20, 0, 0, 10, 10, dib.bits.data(), dib.Info(), DIB_RGB_COLORS,
                            SRCCOPY),
              10);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(dst.At(x, y), PtInRegion(round, x, y) ? Tag(x / 2, y / 2) : 0x00ABCDEFu)
                << x << "," << y;
    DeleteObject(round);
}

TEST(Clip, LogicalCoordinatesOfBothDcsAreMapped)
{
    Canvas src(6, 6), dst(8, 8);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            src.At(x, y) = Tag(x, y);
    SetWindowOrgEx(src.Dc(), 10, 20, nullptr); // logical (10, 20) is source pixel (0, 0)
    SetViewportOrgEx(dst.Dc(), 3, 1, nullptr); // logical (0, 0) is destination pixel (3, 1)
    // Source (11, 22) less the window origin (10, 20) is pixel (1, 2), and destination (0, 0)
    // lands on pixel (3, 1). The 2 x 2 block therefore fills columns 3 and 4, and the pixels at
    // columns 2 and 5 must stay 0.
    ASSERT_TRUE(BitBlt(dst.Dc(), 0, 0, 2, 2, src.Dc(), 11, 22, SRCCOPY));
    EXPECT_EQ(dst.At(3, 1), Tag(1, 2));
    EXPECT_EQ(dst.At(4, 2), Tag(2, 3));
    EXPECT_EQ(dst.At(2, 1), 0u);
    EXPECT_EQ(dst.At(5, 1), 0u);
}

TEST(Clip, SourcePixelsOutsideTheSourceAreNotDrawn)
{
    Canvas src(4, 4, 0x00111111), dst(8, 8, 0x00ABCDEF);
    // Destination (x, y) reads source (x - 2, y + 1). The source has columns and rows 0 to 3,
    // which leaves destination columns 2 to 5 and rows 0 to 2; the rest must keep its fill.
    ASSERT_TRUE(BitBlt(dst.Dc(), 0, 0, 8, 8, src.Dc(), -2, 1, SRCCOPY));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(dst.At(x, y), (x >= 2 && x < 6 && y < 3) ? 0x00111111u : 0x00ABCDEFu) << x << "," << y;
}

TEST(Overlap, SelfBlitsActAsIfTheSourceWereCopiedFirst)
{
    struct Move
    {
        int dx, dy, w, h, sx, sy;
        DWORD rop;
    };
    // The directions differ because no single copying order suits them all: going top to bottom
    // spoils a move down, going bottom to top spoils a move up. All rectangles lie inside the 16 x
    // 14 canvas, so clipping plays no part.
    const Move moves[] = {
        {3, 2, 10, 8, 1, 1, SRCCOPY},  // down and right over itself
        {0, 0, 10, 8, 4, 3, SRCCOPY},  // up and left
        {2, 5, 12, 6, 2, 3, SRCCOPY},  // straight down
        {1, 1, 9, 9, 3, 0, SRCINVERT}, // reads destination and source
    };
    for (const Move& m : moves)
    {
        Canvas c(16, 14);
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 16; ++x)
                c.At(x, y) = Tag(x, y);
        const std::vector<uint32_t> before = c.Pixels();
        ASSERT_TRUE(BitBlt(c.Dc(), m.dx, m.dy, m.w, m.h, c.Dc(), m.sx, m.sy, m.rop));
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 16; ++x)
            {
                uint32_t want = before[size_t(y * 16 + x)];
                if (x >= m.dx && x < m.dx + m.w && y >= m.dy && y < m.dy + m.h)
                {
                    // Goes back from the destination pixel to its source in the snapshot, 16
                    // pixels to a row. In the first move pixel (3, 2) reads (1, 1), which is
                    // before[17].
                    const uint32_t s = before[size_t((y - m.dy + m.sy) * 16 + (x - m.dx + m.sx))];
                    want = m.rop == SRCCOPY ? s : want ^ s;
                }
                ASSERT_EQ(c.At(x, y), want)
                    << "move to " << m.dx << "," << m.dy << " pixel " << x << "," << y;
            }
    }
}

TEST(Overlap, StretchDIBitsFromTheTargetsOwnBits)
{
    Canvas c(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            c.At(x, y) = Tag(x, y);
    const std::vector<uint32_t> before = c.Pixels();
    BITMAPINFO bi{};
    // Describes the canvas's own memory: the negative height makes it top-down, as the Canvas
    // bitmap is. A positive height would read the rows in reverse.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, -4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    SetStretchBltMode(c.Dc(), COLORONCOLOR);
    // The left half doubled over the whole: every pixel reads one already overwritten in place.
    DIBSECTION ds{};
    // Asking with the size of a DIBSECTION gives the address of the bitmap's pixels, so the
    // stretch below has the same memory as source and target.
    ASSERT_EQ(GetObject(c.Bitmap(), sizeof(ds), &ds), int(sizeof(ds)));
    ASSERT_EQ(StretchDIBits(c.Dc(), 0, 0, 8, 4, 0, 0, 4, 4, ds.dsBm.bmBits, &bi, DIB_RGB_COLORS, SRCCOPY), 4);
    // Copying in place from the left would fail here: pixel 1 receives source pixel 0, and pixel 2
    // then wants source pixel 1, which is already lost.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(c.At(x, y), before[size_t(y * 8 + x / 2)]) << x << "," << y;
}

TEST(Stretch, ColourOnColourTakesThePixelUnderEachCentre)
{
    const Dib topDown = PixelDib(3, -2, Tag);
    const Dib bottomUp = PixelDib(3, 2, Tag);
    // Both DIBs show the same image, stored in opposite row order. The source rectangle spans the
    // full height, so the two must give identical results.
    for (const Dib* dib : {&topDown, &bottomUp})
    {
        Canvas c(7, 5, 0xFFFFFFFF);
        SetStretchBltMode(c.Dc(), COLORONCOLOR);
        // Enlarging 3 x 2 to 7 x 5.
        ASSERT_EQ(StretchDIBits(c.Dc(), 0, 0, 7, 5, 0, 0, 3, 2, dib->bits.data(), dib->Info(), DIB_RGB_COLORS,
                                SRCCOPY),
                  2);
        // Destination column x samples source position (x + 0.5) * 3 / 7: 0.21, 0.64, 1.07, 1.5,
        // 1.93, 2.36, 2.79, rounded down. Row 2 lies exactly on a boundary, 2.5 * 2 / 5 = 1.0, and
        // takes the later row.
        ExpectStretch(c, {0, 0, 1, 1, 1, 2, 2}, {0, 0, 1, 1, 1});
        // Mirrored by a negative destination width: the same columns, reversed.
        ASSERT_EQ(StretchDIBits(c.Dc(), 7, 0, -7, 5, 0, 0, 3, 2, dib->bits.data(), dib->Info(),
                                DIB_RGB_COLORS, SRCCOPY),
                  2);
        // Starting at 7 with width -7 covers the same columns 0 to 6, so the earlier result is
        // fully overwritten and only the order of the columns changes.
        ExpectStretch(c, {2, 2, 1, 1, 1, 0, 0}, {0, 0, 1, 1, 1});
        // Upside down by a negative destination height.
        ASSERT_EQ(StretchDIBits(c.Dc(), 0, 5, 7, -5, 0, 0, 3, 2, dib->bits.data(), dib->Info(),
                                DIB_RGB_COLORS, SRCCOPY),
                  2);
        ExpectStretch(c, {0, 0, 1, 1, 1, 2, 2}, {1, 1, 1, 0, 0});
    }
    // Shrinking 7 x 5 to 3 x 2.
    const Dib big = PixelDib(7, -5, Tag);
    Canvas c(3, 2);
    SetStretchBltMode(c.Dc(), COLORONCOLOR);
    ASSERT_EQ(
        StretchDIBits(c.Dc(), 0, 0, 3, 2, 0, 0, 7, 5, big.bits.data(), big.Info(), DIB_RGB_COLORS, SRCCOPY),
        5);
    // The centres fall at (x + 0.5) * 7 / 3 = 1.17, 3.5 and 5.83 across, and at 1.25 and 3.75
    // down. The other source pixels are dropped, not mixed in.
    ExpectStretch(c, {1, 3, 5}, {1, 3});
}

TEST(Stretch, BottomUpSourceRectanglesCountRowsFromTheBottom)
{
    const Dib bottomUp = PixelDib(3, 4, Tag);
    const Dib topDown = PixelDib(3, -4, Tag);
    Canvas c(3, 1);
    ASSERT_EQ(StretchDIBits(c.Dc(), 0, 0, 3, 1, 0, 0, 3, 1, bottomUp.bits.data(), bottomUp.Info(),
                            DIB_RGB_COLORS, SRCCOPY),
              1);
    // Source row 0 of a bottom-up DIB is its lowest line, image row 3 of 4. For the top-down DIB
    // below, the same rectangle means image row 0.
    ExpectStretch(c, {0, 1, 2}, {3});
    ASSERT_EQ(StretchDIBits(c.Dc(), 0, 0, 3, 1, 0, 0, 3, 1, topDown.bits.data(), topDown.Info(),
                            DIB_RGB_COLORS, SRCCOPY),
              1);
    ExpectStretch(c, {0, 1, 2}, {0});
    // SetDIBitsToDevice with only scan line 1 of the bottom-up DIB in memory: image row 2.
    Canvas d(3, 2, 0x00ABCDEF);
    // The pointer addresses the first scan handed over, not the start of the DIB. Scan 1 from the
    // bottom lies one stride in and holds image row 4 - 1 - 1 = 2.
    const uint8_t* scan1 = bottomUp.bits.data() + bottomUp.Stride();
    ASSERT_EQ(SetDIBitsToDevice(d.Dc(), 0, 0, 3, 2, 0, 1, 1, 1, scan1, bottomUp.Info(), DIB_RGB_COLORS), 1);
    // The 3 x 2 rectangle holds scans 1 (bottom) and 2 (top); only scan 1 is there.
    for (int x = 0; x < 3; ++x)
    {
        EXPECT_EQ(d.At(x, 0), 0x00ABCDEFu);
        EXPECT_EQ(d.At(x, 1), Tag(x, 2));
    }
}

TEST(Stretch, HalftoneAveragesTheAreaEachPixelCovers)
{
    const auto grey = [](uint32_t v) { return v << 16 | v << 8 | v; };
    const uint32_t values[4] = {10, 20, 0, 255};
    // The fourth byte is equal within each averaged pair, 0x40 and then 0xC0, so the expected
    // results show that it goes through the average like the colours.
    const Dib row =
        PixelDib(4, -1, [&](int x, int) { return grey(values[x]) | (x < 2 ? 0x40000000u : 0xC0000000u); });
    Canvas c(3, 1);
    SetStretchBltMode(c.Dc(), HALFTONE);
    ASSERT_EQ(
        StretchDIBits(c.Dc(), 0, 0, 2, 1, 0, 0, 4, 1, row.bits.data(), row.Info(), DIB_RGB_COLORS, SRCCOPY),
        1);
    EXPECT_EQ(c.At(0, 0), grey(15) | 0x40000000u);
    EXPECT_EQ(c.At(1, 0), grey(128) | 0xC0000000u); // 127.5 rounds up
    // Enlarging 2 to 3: the middle pixel covers half of each source pixel.
    const Dib two = PixelDib(2, -1, [&](int x, int) { return grey(x ? 101 : 0); });
    ASSERT_EQ(
        StretchDIBits(c.Dc(), 0, 0, 3, 1, 0, 0, 2, 1, two.bits.data(), two.Info(), DIB_RGB_COLORS, SRCCOPY),
        1);
    EXPECT_EQ(c.At(0, 0), grey(0));
    // The middle pixel spans 2/3 to 4/3 of the source, a third of a pixel on either side of the
    // boundary, so both sources weigh the same: (0 + 101) / 2.
    EXPECT_EQ(c.At(1, 0), grey(51)); // 50.5 rounds up
    EXPECT_EQ(c.At(2, 0), grey(101));
    // In two directions: a 2 x 2 block of 0, 100, 200, 255 averages to 139 (138.75).
    const uint32_t block[4] = {0, 100, 200, 255};
    const Dib square = PixelDib(2, -2, [&](int x, int y) { return grey(block[y * 2 + x]); });
    ASSERT_EQ(StretchDIBits(c.Dc(), 0, 0, 1, 1, 0, 0, 2, 2, square.bits.data(), square.Info(), DIB_RGB_COLORS,
                            SRCCOPY),
              2);
    EXPECT_EQ(c.At(0, 0), grey(139));
}

// A plain BitBlt into a DC whose mapping scales stretches by the destination's mode: under
// MM_ANISOTROPIC with HALFTONE each device pixel averages the source area it covers, as the print
// layout's bands rely on.
TEST(Stretch, BitBltUnderAnAnisotropicMappingAveragesWithHalftone)
{
    const auto grey = [](uint32_t v) { return v << 16 | v << 8 | v; };
    Canvas src(4, 2);
    const uint32_t values[2][4] = {{10, 20, 0, 255}, {30, 40, 100, 101}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            src.At(x, y) = grey(values[y][x]);
    Canvas c(6, 4, 0x00FFFFFFu);
    SetStretchBltMode(c.Dc(), HALFTONE);
    // The mode has to be set before the extents, since the fixed mapping modes ignore
    // SetWindowExtEx and SetViewportExtEx.
    SetMapMode(c.Dc(), MM_ANISOTROPIC);
    // Four logical units on two device pixels across, two on one down; the origin at (1, 1).
    SetWindowExtEx(c.Dc(), 4, 2, nullptr);
    SetViewportExtEx(c.Dc(), 2, 1, nullptr);
    SetViewportOrgEx(c.Dc(), 1, 1, nullptr);
    // The 4 x 2 logical rectangle becomes 2 x 1 device pixels at (1, 1), that is pixels (1, 1) and
    // (2, 1). The white pixels checked around them show that nothing is drawn beyond that.
    ASSERT_TRUE(BitBlt(c.Dc(), 0, 0, 4, 2, src.Dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(c.At(0, 1), 0x00FFFFFFu);
    EXPECT_EQ(c.At(1, 1), grey(25));  // (10 + 20 + 30 + 40) / 4
    EXPECT_EQ(c.At(2, 1), grey(114)); // (0 + 255 + 100 + 101) / 4
    EXPECT_EQ(c.At(3, 1), 0x00FFFFFFu);
    EXPECT_EQ(c.At(1, 2), 0x00FFFFFFu);

    // Enlarged 2 to 3 across: the middle pixel covers half of each source pixel.
    Canvas two(2, 1);
    two.At(0, 0) = grey(0);
    two.At(1, 0) = grey(101);
    SetWindowExtEx(c.Dc(), 2, 1, nullptr);
    SetViewportExtEx(c.Dc(), 3, 1, nullptr);
    SetViewportOrgEx(c.Dc(), 0, 3, nullptr);
    ASSERT_TRUE(BitBlt(c.Dc(), 0, 0, 2, 1, two.Dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(c.At(0, 3), grey(0));
    EXPECT_EQ(c.At(1, 3), grey(51));
    EXPECT_EQ(c.At(2, 3), grey(101));

    // Without HALFTONE the same blit takes the pixel under each centre.
    SetStretchBltMode(c.Dc(), COLORONCOLOR);
    // Moves the output to columns 3 to 5 of row 3, which the HALFTONE blit did not touch. The
    // middle centre is at 1.5 * 2 / 3 = 1.0, the start of the second source pixel.
    SetViewportOrgEx(c.Dc(), 3, 3, nullptr);
    ASSERT_TRUE(BitBlt(c.Dc(), 0, 0, 2, 1, two.Dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(c.At(4, 3), grey(101)); // the centre of the middle pixel falls on the second
}

TEST(Stretch, BlackOnWhiteAndWhiteOnBlackCombineTheDroppedPixels)
{
    const uint32_t px[4] = {0x00F0F0F0u, 0x000F0FFFu, 0x00FFFFFFu, 0x00123456u};
    Canvas src(4, 1), dst(4, 1);
    for (int i = 0; i < 4; ++i)
        src.At(i, 0) = px[i];
    EXPECT_EQ(GetStretchBltMode(dst.Dc()), BLACKONWHITE); // Windows' default
    ASSERT_TRUE(StretchBlt(dst.Dc(), 0, 0, 2, 1, src.Dc(), 0, 0, 4, 1, SRCCOPY));
    // Two source pixels fall on each destination pixel and are joined bit by bit: 0x00F0F0F0 and
    // 0x000F0FFF give 0x000000F0 by AND here, and 0x00FFFFFF by OR under WHITEONBLACK.
    EXPECT_EQ(dst.At(0, 0), px[0] & px[1]);
    EXPECT_EQ(dst.At(1, 0), px[2] & px[3]);
    EXPECT_EQ(SetStretchBltMode(dst.Dc(), WHITEONBLACK), BLACKONWHITE);
    ASSERT_TRUE(StretchBlt(dst.Dc(), 0, 0, 2, 1, src.Dc(), 0, 0, 4, 1, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), px[0] | px[1]);
    EXPECT_EQ(dst.At(1, 0), px[2] | px[3]);
    // Enlarging copies as COLORONCOLOR does.
    SetStretchBltMode(dst.Dc(), BLACKONWHITE);
    ASSERT_TRUE(StretchBlt(dst.Dc(), 0, 0, 4, 1, src.Dc(), 1, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), px[1]);
    EXPECT_EQ(dst.At(1, 0), px[1]);
    EXPECT_EQ(dst.At(2, 0), px[2]);
    EXPECT_EQ(dst.At(3, 0), px[2]);
    // 7 is not a stretch mode. The setter otherwise returns the previous mode, so 0 marks the
    // failure.
    EXPECT_EQ(SetStretchBltMode(dst.Dc(), 7), 0);
}

namespace
{

// round(x / 255), halves up, worked out in floating point.
uint32_t Over255(double x)
{
    // For the whole numbers passed in, a tie cannot occur: x / 255 would need x = 255n + 127.5.
    // Floating-point error therefore cannot tip a result the wrong way; 38300 / 255 = 150.2 gives
    // 150.
    return uint32_t(std::floor(x / 255.0 + 0.5));
}

} // namespace

TEST(AlphaBlendFormula, ConstantAlphaMixesEveryByte)
{
    // By hand: 200 over 100 at 128 gives (25600 + 12700) / 255 = 150.2, so 150.
    Canvas src(1, 1, 0xC8C8C8C8u), dst(1, 1, 0x64646464u);
    // With the last field 0 the source's own alpha plays no part in the weighting; its fourth byte
    // is mixed by the constant alpha just like the colour bytes.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, 0};
    ASSERT_TRUE(AlphaBlend(dst.Dc(), 0, 0, 1, 1, src.Dc(), 0, 0, 1, 1, bf));
    EXPECT_EQ(dst.At(0, 0), 0x96969696u);
    // A table of values against the formula.
    const uint32_t levels[] = {0, 1, 2, 63, 127, 128, 129, 200, 254, 255};
    for (uint32_t a : levels)
        for (uint32_t s : levels)
            for (uint32_t d : levels)
            {
                src.At(0, 0) = s << 24 | s << 16 | s << 8 | s;
                // The blend overwrites dst, so it is set anew each time. Bits 16 to 23 hold 255 -
                // d instead of d, which tests two destination levels per call and catches channels
                // being swapped.
                dst.At(0, 0) = d << 24 | (255 - d) << 16 | d << 8 | d;
                bf.SourceConstantAlpha = BYTE(a);
                ASSERT_TRUE(AlphaBlend(dst.Dc(), 0, 0, 1, 1, src.Dc(), 0, 0, 1, 1, bf));
                const uint32_t mixed = Over255(double(s) * a + double(d) * (255 - a));
                const uint32_t mixedInverse = Over255(double(s) * a + double(255 - d) * (255 - a));
                ASSERT_EQ(dst.At(0, 0), mixed << 24 | mixedInverse << 16 | mixed << 8 | mixed)
                    << "a " << a << " s " << s << " d " << d;
            }
}

TEST(AlphaBlendFormula, PerPixelAlphaTakesPremultipliedSources)
{
    // By hand: colour 100 at alpha 128 over 200 gives 100 + 200 * 127 / 255 (99.6) = 200.
    Canvas src(1, 1, 0x80646464u), dst(1, 1, 0x00C8C8C8u);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dst.Dc(), 0, 0, 1, 1, src.Dc(), 0, 0, 1, 1, bf));
    EXPECT_EQ(dst.At(0, 0), 0x80C8C8C8u);
    // Transparent source pixels leave the destination; opaque ones replace it.
    src.At(0, 0) = 0x00000000u;
    dst.At(0, 0) = 0x11223344u;
    ASSERT_TRUE(AlphaBlend(dst.Dc(), 0, 0, 1, 1, src.Dc(), 0, 0, 1, 1, bf));
    EXPECT_EQ(dst.At(0, 0), 0x11223344u);
    src.At(0, 0) = 0xFF102030u;
    ASSERT_TRUE(AlphaBlend(dst.Dc(), 0, 0, 1, 1, src.Dc(), 0, 0, 1, 1, bf));
    EXPECT_EQ(dst.At(0, 0), 0xFF102030u);
    // A table against the formula, with and without constant alpha on top.
    const uint32_t levels[] = {0, 1, 64, 127, 128, 200, 255};
    for (uint32_t ca : {255u, 128u, 77u})
        for (uint32_t sa : levels)
            for (uint32_t d : levels)
            {
                // The green byte gets sa itself, the largest value a premultiplied colour may
                // have, while red and blue get half of it.
                const uint32_t sc = sa / 2; // premultiplied: colour at most alpha
                src.At(0, 0) = sa << 24 | sc << 16 | sa << 8 | sc;
                dst.At(0, 0) = d << 24 | d << 16 | d << 8 | d;
                bf.SourceConstantAlpha = BYTE(ca);
                ASSERT_TRUE(AlphaBlend(dst.Dc(), 0, 0, 1, 1, src.Dc(), 0, 0, 1, 1, bf));
                // The constant alpha scales all four source bytes first, each rounded on its own,
                // and the scaled alpha then weights the destination. At 255 scaling changes
                // nothing, so it is skipped.
                const auto scale = [&](uint32_t v) { return ca == 255 ? v : Over255(double(v) * ca); };
                const uint32_t a2 = scale(sa), c2 = scale(sc), g2 = scale(sa);
                // The destination's share is rounded separately and then added. With constant 128,
                // alpha 200 and d 255, a2 is 100 and c2 is 50: alpha and green become 100 + 155 =
                // 255, red and blue 50 + 155 = 205.
                const auto blend = [&](uint32_t s)
                { return std::min<uint32_t>(255, s + Over255(double(d) * (255 - a2))); };
                ASSERT_EQ(dst.At(0, 0), blend(a2) << 24 | blend(c2) << 16 | blend(g2) << 8 | blend(c2))
                    << "constant " << ca << " alpha " << sa << " d " << d;
            }
}

TEST(AlphaBlendFormula, StretchesByCentresAndRefusesBadRectangles)
{
    Canvas src(2, 1), dst(4, 2, 0x00ABCDEF);
    src.At(0, 0) = 0xFF000010u;
    src.At(1, 0) = 0xFF000020u;
    SetStretchBltMode(dst.Dc(), HALFTONE); // AlphaBlend samples whatever the mode
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dst.Dc(), 0, 0, 4, 2, src.Dc(), 0, 0, 2, 1, bf));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.At(x, y), x < 2 ? 0xFF000010u : 0xFF000020u) << x << "," << y;
    dst.Fill(0x00ABCDEF);
    // The canvas was refilled just before, so the loop at the end shows that none of the three
    // refused calls drew anything. They fail on a negative width, on source columns 1 to 2 of a
    // canvas 2 wide, and on a blend operation other than AC_SRC_OVER.
    EXPECT_FALSE(AlphaBlend(dst.Dc(), 0, 0, -4, 2, src.Dc(), 0, 0, 2, 1, bf));
    EXPECT_FALSE(AlphaBlend(dst.Dc(), 0, 0, 4, 2, src.Dc(), 1, 0, 2, 1, bf)); // reaches outside the source
    EXPECT_FALSE(AlphaBlend(dst.Dc(), 0, 0, 4, 2, src.Dc(), 0, 0, 2, 1, BLENDFUNCTION{1, 0, 255, 0}));
    for (uint32_t p : dst.Pixels())
        EXPECT_EQ(p, 0x00ABCDEFu);
}

TEST(TransparentBltKey, KeyPixelsLeaveTheDestination)
{
    Canvas src(3, 2), dst(6, 4, 0x00ABCDEF);
    const uint32_t key = 0x00FF00FFu; // magenta
    src.At(0, 0) = key;
    src.At(1, 0) = 0x00112233u;
    src.At(2, 0) = 0x7FFF00FFu; // magenta whatever the fourth byte
    src.At(0, 1) = 0x00FF00FEu; // nearly magenta: drawn
    src.At(1, 1) = key;
    src.At(2, 1) = 0x00445566u;
    ASSERT_TRUE(TransparentBlt(dst.Dc(), 0, 0, 6, 4, src.Dc(), 0, 0, 3, 2, RGB(255, 0, 255)));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const uint32_t s = src.At(x / 2, y / 2);
            // Only the low three bytes are compared with the key, but a drawn pixel must arrive
            // with all four. The source is doubled, hence x / 2 and y / 2.
            EXPECT_EQ(dst.At(x, y), (s & 0xFFFFFFu) == key ? 0x00ABCDEFu : s) << x << "," << y;
        }
    EXPECT_FALSE(TransparentBlt(dst.Dc(), 0, 0, 6, -4, src.Dc(), 0, 0, 3, 2, RGB(255, 0, 255)));
}

// The classic transparency without TransparentBlt: masks made by drawing colour into monochrome
// bitmaps and back give what TransparentBlt gives.
TEST(Monochrome, TwoMaskTransparencyMatchesTransparentBlt)
{
    const int w = 7, h = 5;
    Canvas source(w, h), expected(w, h), target(w, h);
    const COLORREF key = RGB(255, 0, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            source.At(x, y) = (x + y) % 3 == 0 ? 0x00FF00FFu : Tag(x, y);
            expected.At(x, y) = target.At(x, y) = 0x00A0B0C0u + uint32_t(x * 3 + y);
        }
    // The reference has to be made first, because the mask steps below overwrite the key pixels of
    // source until it is restored.
    ASSERT_TRUE(TransparentBlt(expected.Dc(), 0, 0, w, h, source.Dc(), 0, 0, w, h, key));

    HDC maskDc = CreateCompatibleDC(target.Dc()), inverseDc = CreateCompatibleDC(target.Dc());
    HDC workDc = CreateCompatibleDC(target.Dc()), saveDc = CreateCompatibleDC(target.Dc());
    HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr), inverse = CreateBitmap(w, h, 1, 1, nullptr);
    HBITMAP work = CreateCompatibleBitmap(target.Dc(), w, h),
            save = CreateCompatibleBitmap(target.Dc(), w, h);
    HGDIOBJ o1 = SelectObject(maskDc, mask), o2 = SelectObject(inverseDc, inverse);
    HGDIOBJ o3 = SelectObject(workDc, work), o4 = SelectObject(saveDc, save);
    // Keeps the source intact, since it is itself masked with SRCAND further down and copied back
    // from here at the end.
    BitBlt(saveDc, 0, 0, w, h, source.Dc(), 0, 0, SRCCOPY);
    const COLORREF oldBk = SetBkColor(source.Dc(), key);
    BitBlt(maskDc, 0, 0, w, h, source.Dc(), 0, 0, SRCCOPY); // key white, the rest black
    // The background colour must be back before source becomes a destination. Blits from a
    // monochrome bitmap turn 1 bits into the destination's background colour, so with the key
    // still set, the inverse mask would AND with magenta and strip the green.
    SetBkColor(source.Dc(), oldBk);
    BitBlt(inverseDc, 0, 0, w, h, maskDc, 0, 0, NOTSRCCOPY);
    BitBlt(workDc, 0, 0, w, h, target.Dc(), 0, 0, SRCCOPY);
    // Leaves the target's pixels where the key was and black elsewhere. The next line does the
    // opposite to source, so at each pixel one side is 0 and SRCPAINT simply joins them: (0, 0)
    // keeps 0x00A0B0C0, (1, 0) becomes Tag(1, 0).
    BitBlt(workDc, 0, 0, w, h, maskDc, 0, 0, SRCAND);
    BitBlt(source.Dc(), 0, 0, w, h, inverseDc, 0, 0, SRCAND);
    BitBlt(workDc, 0, 0, w, h, source.Dc(), 0, 0, SRCPAINT);
    BitBlt(target.Dc(), 0, 0, w, h, workDc, 0, 0, SRCCOPY);
    BitBlt(source.Dc(), 0, 0, w, h, saveDc, 0, 0, SRCCOPY);
    // The fourth byte is left out of the comparison, as the mask blits work with colours only.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(target.At(x, y) & 0xFFFFFFu, expected.At(x, y) & 0xFFFFFFu) << x << "," << y;
    // The source came back whole.
    EXPECT_EQ(source.At(0, 0), 0x00FF00FFu);
    EXPECT_EQ(source.At(1, 0), Tag(1, 0));
    // Bitmaps still selected into a DC cannot be deleted, so the old ones go back first.
    SelectObject(maskDc, o1);
    SelectObject(inverseDc, o2);
    SelectObject(workDc, o3);
    SelectObject(saveDc, o4);
    for (HDC dc : {maskDc, inverseDc, workDc, saveDc})
        DeleteDC(dc);
    for (HBITMAP b : {mask, inverse, work, save})
        DeleteObject(b);
}

TEST(Monochrome, ColoursMapThroughTheTextAndBackgroundColours)
{
    // The leftmost pixel is the highest bit: 0x40 is 01 in the top two bits. The second byte is
    // padding, because rows given to CreateBitmap are aligned to 16 bits.
    const uint8_t rows[] = {0x40, 0x00}; // 2 x 1: black, white
    HBITMAP mono = CreateBitmap(2, 1, 1, 1, rows);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(monoDc, mono);
    Canvas c(2, 1);
    SetTextColor(c.Dc(), RGB(1, 2, 3));
    SetBkColor(c.Dc(), RGB(200, 150, 100));
    ASSERT_TRUE(BitBlt(c.Dc(), 0, 0, 2, 1, monoDc, 0, 0, SRCCOPY));
    EXPECT_EQ(c.At(0, 0), 0x00010203u);
    EXPECT_EQ(c.At(1, 0), 0x00C89664u);
    // Colour into monochrome: the source's background colour is white, the rest black.
    c.At(0, 0) = 0x00C89664u;
    // One step off the background colour in blue, so it must become black: the match is exact, not
    // to the nearest colour.
    c.At(1, 0) = 0x00C89665u;
    ASSERT_TRUE(BitBlt(monoDc, 0, 0, 2, 1, c.Dc(), 0, 0, SRCCOPY));
    uint8_t back[2] = {};
    // The bitmap is taken out of the DC before its bits are read back.
    SelectObject(monoDc, old);
    ASSERT_EQ(GetBitmapBits(mono, 2, back), 2);
    // Only the top two bits are pixels, so the rest is masked off. The first pixel matched the
    // background and is 1, the second is 0, which gives binary 10, or 0x80.
    EXPECT_EQ(back[0] & 0xC0, 0x80);
    DeleteDC(monoDc);
    DeleteObject(mono);
}
