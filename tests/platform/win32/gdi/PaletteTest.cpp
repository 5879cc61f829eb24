// Logical palettes on true-colour devices, and device bitmaps made from DIBs (CreateDIBitmap): what
// a program that realizes a palette for a scanned DIB before copying it relies on.
#include "palette.h"
#include "bitblt.h"
#include "bitmap.h"
#include "dc.h"
#include "dib.h"
#include "error.h"
#include "gdiobj.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// LOGPALETTE already holds one PALETTEENTRY, so the buffer has room for one entry more than count:
// Palette(3) takes 8 + 12 = 20 bytes where 16 are used. Entry i is red i and green 255 - i, so a
// test can tell from the colour which entry it got.
std::vector<uint8_t> Palette(int count)
{
    std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(count));
    auto* log = reinterpret_cast<LOGPALETTE*>(bytes.data());
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<WORD>(count);
    for (int i = 0; i < count; ++i)
        log->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7, 0};
    return bytes;
}

} // namespace

TEST(Palette, APaletteKeepsItsEntriesAndSelectingItChangesNothingDrawn)
{
    std::vector<uint8_t> bytes = Palette(3);
    HPALETTE palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(bytes.data()));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(GetObjectType(palette), static_cast<DWORD>(OBJ_PAL));
    // With a null array the call answers the number of entries and copies nothing.
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3u);
    PALETTEENTRY entries[4] = {};
    // Four entries are asked for from index 1, but the palette has three, so just entries 1 and 2
    // are copied and the answer is 2. The first one copied is entry 1: red 1, green 255 - 1 = 254.
    EXPECT_EQ(GetPaletteEntries(palette, 1, 4, entries), 2u);
    EXPECT_EQ(entries[0].peRed, 1);
    EXPECT_EQ(entries[0].peGreen, 254);
    WORD count = 0;
    // For a palette GetObjectA gives a WORD with the entry count, not a structure.
    EXPECT_EQ(GetObjectA(palette, sizeof count, &count), static_cast<int>(sizeof count));
    EXPECT_EQ(count, 3);

    HDC dc = CreateCompatibleDC(nullptr);
    HPALETTE before = SelectPalette(dc, palette, FALSE);
    EXPECT_EQ(before, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
    EXPECT_EQ(GetPaletteEntries(before, 0, 0, nullptr), 20u) << "the static colours";
    EXPECT_EQ(RealizePalette(dc), 0u) << "a true-colour device maps nothing";
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), palette);
    EXPECT_FALSE(DeleteObject(palette)) << "selected";
    // The refused delete must have left the palette whole: selecting the old one back still
    // returns it, and once it is selected nowhere the delete succeeds.
    EXPECT_EQ(SelectPalette(dc, before, FALSE), palette);
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_EQ(SelectPalette(dc, palette, FALSE), nullptr) << "gone";
    DeleteDC(dc);

    // Malformed palettes are none.
    reinterpret_cast<LOGPALETTE*>(bytes.data())->palVersion = 0x200;
    // The entry count is still 3 here, so the version is the one thing that can make the call
    // fail.
    EXPECT_EQ(CreatePalette(reinterpret_cast<LOGPALETTE*>(bytes.data())), nullptr);
    std::vector<uint8_t> empty = Palette(1);
    reinterpret_cast<LOGPALETTE*>(empty.data())->palNumEntries = 0;
    EXPECT_EQ(CreatePalette(reinterpret_cast<LOGPALETTE*>(empty.data())), nullptr);
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
}

TEST(Palette, ADeviceBitmapFromADibHoldsItsColours)
{
    // A bottom-up 8-bit DIB of 3 x 2 with a four-colour table: the bottom row first in memory.
    struct
    {
        // The colour table has to follow the header directly, because the struct is passed as a
        // BITMAPINFO, whose own table is declared with one entry.
        BITMAPINFOHEADER header;
        RGBQUAD colours[4];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = 3;
    info.header.biHeight = 2;
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    // Left at 0, this would mean a full table of 256 entries for 8 bits, far more than the four
    // that exist.
    info.header.biClrUsed = 4;
    info.colours[1] = RGBQUAD{0, 0, 255, 0};          // red
    info.colours[2] = RGBQUAD{0, 255, 0, 0};          // green
    info.colours[3] = RGBQUAD{255, 0, 0, 0};          // blue
    // The first four bytes are the bottom row 1, 1, 1 and a pad byte; the next four are the top
    // row 0, 2, 3 and a pad byte. Read from the top the picture is black, green, blue over three
    // reds.
    const uint8_t bits[8] = {1, 1, 1, 0, 0, 2, 3, 0}; // rows padded to 4 bytes
    HDC screen = CreateCompatibleDC(nullptr);
    HBITMAP colour32 = CreateBitmap(1, 1, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(screen, colour32); // a colour DC: its bitmaps are colour ones
    HBITMAP bitmap = CreateDIBitmap(screen, &info.header, CBM_INIT, bits,
                                    reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm{};
    ASSERT_TRUE(GetObjectA(bitmap, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    uint32_t pixels[6] = {};
    // GetBitmapBits gives the top row first, 3 x 2 pixels of 4 bytes. The checks mask off the high
    // byte and compare the rest as 0xRRGGBB, the reverse of a COLORREF's order.
    ASSERT_EQ(GetBitmapBits(bitmap, sizeof pixels, pixels), static_cast<LONG>(sizeof pixels));
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x000000u) << "top row: the DIB's second row";
    EXPECT_EQ(pixels[1] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixels[2] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixels[3] & 0xFFFFFF, 0xFF0000u) << "bottom row red";
    DeleteObject(bitmap);

    // Without CBM_INIT: the size only, black.
    HBITMAP blank = CreateDIBitmap(screen, &info.header, 0, nullptr, nullptr, DIB_RGB_COLORS);
    ASSERT_NE(blank, nullptr);
    ASSERT_EQ(GetBitmapBits(blank, sizeof pixels, pixels), static_cast<LONG>(sizeof pixels));
    // This element held red from the first bitmap's bottom row, so a zero also shows that the
    // second read filled the array.
    EXPECT_EQ(pixels[4] & 0xFFFFFF, 0u);
    DeleteObject(blank);
    info.header.biWidth = 0;
    EXPECT_EQ(CreateDIBitmap(screen, &info.header, CBM_INIT, bits, reinterpret_cast<BITMAPINFO*>(&info),
                             DIB_RGB_COLORS),
              nullptr);
    SelectObject(screen, old);
    DeleteObject(colour32);
    DeleteDC(screen);
}
