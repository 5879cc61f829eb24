// Bitmaps: scan lines, resizing, BMP files and resources (checked against ImageMagick), damaged
// files, and transparent drawing.
#include "Graphics.h"

#include "BoundedChild.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// A pattern of distinct colours, drawn through the canvas.
void Paint(TBitmap& b)
{
    // Blue mixes both coordinates and wraps at 256: at (3, 2) the colour is (130, 105, 167), since
    // (21 + 26) * 9 = 423 and 423 - 256 = 167.
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            b.GetCanvas()->SetPixels(x, y, TColor(RGB(x * 40 + 10, y * 50 + 5, (x * 7 + y * 13) * 9 % 256)));
}

// Colours row by row from the top, so pixel (x, y) of a bitmap is at index y * width + x. Reading
// through the canvas makes the result independent of the pixel format.
std::vector<COLORREF> Pixels(TBitmap& b)
{
    std::vector<COLORREF> out;
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            out.push_back(COLORREF(b.GetCanvas()->GetPixels(x, y)));
    return out;
}

// The format is set while the bitmap is still empty, so no pixels need converting.
std::unique_ptr<TBitmap> Make(TPixelFormat pf, int w, int h)
{
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf);
    b->SetSize(w, h);
    return b;
}

// Checks that the raw rows and the canvas see the same memory, in both directions.
TEST(TBitmapTest, ScanLinesAddressPixels)
{
    const struct
    {
        TPixelFormat pf;
        int bytes;
    } cases[] = {{pf24bit, 3}, {pf32bit, 4}};
    for (const auto& c : cases)
    {
        auto b = Make(c.pf, 5, 4);
        EXPECT_EQ(b->GetPixelFormat(), c.pf);
        b->GetCanvas()->GetBrush()->SetColor(clBlack);
        b->GetCanvas()->FillRect(Rect(0, 0, 5, 4));
        b->GetCanvas()->SetPixels(3, 2, TColor(RGB(10, 20, 30)));
        // Pixel 3 starts at byte 9 with 3 bytes per pixel and at byte 12 with 4.
        auto* row = static_cast<uint8_t*>(b->GetScanLine(2));
        EXPECT_EQ(row[3 * c.bytes + 0], 30); // blue, green, red
        EXPECT_EQ(row[3 * c.bytes + 1], 20);
        EXPECT_EQ(row[3 * c.bytes + 2], 10);
        // The red byte of the pixel to the left is still black, so the write did not spill over.
        EXPECT_EQ(row[2 * c.bytes + 2], 0);

        // Rows lie top first, one stride apart.
        auto* top = static_cast<uint8_t*>(b->GetScanLine(0));
        auto* next = static_cast<uint8_t*>(b->GetScanLine(1));
        // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes at 24 bits, so the
        // stride is 16; at 32 bits it is 20 without padding.
        EXPECT_EQ(size_t(next - top), win32::DibStride(5, c.bytes * 8));

        // Written through the row, read through the canvas.
        top[1 * c.bytes + 0] = 200;
        top[1 * c.bytes + 1] = 100;
        top[1 * c.bytes + 2] = 50;
        // The bytes 200, 100, 50 are blue, green, red, so the canvas gives them back in the
        // opposite order.
        EXPECT_EQ(COLORREF(b->GetCanvas()->GetPixels(1, 0)), RGB(50, 100, 200));
        // Four rows are numbered 0 to 3; a row outside them throws instead of giving a pointer
        // past the pixels.
        EXPECT_THROW(b->GetScanLine(4), EInvalidGraphic);
        EXPECT_THROW(b->GetScanLine(-1), EInvalidGraphic);
    }
}

// Grows the width and cuts the height in one call, so both the kept and the new area are checked.
TEST(TBitmapTest, ResizingKeepsWhatFits)
{
    auto b = Make(pf24bit, 4, 3);
    Paint(*b);
    std::vector<COLORREF> before = Pixels(*b);
    // Must be set before the resize: the columns that are added take the canvas brush's colour.
    b->GetCanvas()->GetBrush()->SetColor(clWhite);
    b->SetSize(6, 2);
    ASSERT_EQ(b->GetWidth(), 6);
    ASSERT_EQ(b->GetHeight(), 2);
    for (int y = 0; y < 2; ++y)
    {
        // The old picture was 4 wide, so its index uses 4 and not the new width of 6.
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(COLORREF(b->GetCanvas()->GetPixels(x, y)), before[size_t(y * 4 + x)]);
        for (int x = 4; x < 6; ++x)
            EXPECT_EQ(COLORREF(b->GetCanvas()->GetPixels(x, y)), RGB(255, 255, 255));
    }
    // A width of 0 makes the bitmap empty whatever its height, and no handle is left.
    b->SetWidth(0);
    EXPECT_TRUE(b->GetEmpty());
    EXPECT_EQ(b->GetHandle(), nullptr);
}

// Going from 32 to 24 bits drops only the fourth byte, so the colours must stay exactly equal.
TEST(TBitmapTest, PixelFormatConversionKeepsColours)
{
    auto b = Make(pf32bit, 4, 3);
    Paint(*b);
    std::vector<COLORREF> before = Pixels(*b);
    b->SetPixelFormat(pf24bit);
    EXPECT_EQ(b->GetPixelFormat(), pf24bit);
    EXPECT_EQ(Pixels(*b), before);
}

TEST(TBitmapTest, BmpRoundTripInEveryFormat)
{
    const std::string dir = testenv::MakeScratchDir("bmp");
    // An odd width of 7 leaves padding at the end of the rows in the smaller formats, so a wrong
    // stride would show.
    for (TPixelFormat pf : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit})
    {
        auto b = Make(pf, 7, 5);
        Paint(*b);
        // Taken after drawing, because the formats with few colours can't hold each painted
        // colour; the file must match what the bitmap really holds.
        std::vector<COLORREF> drawn = Pixels(*b);
        const std::string path = dir + "x" + std::to_string(int(pf)) + ".bmp";
        b->SaveToFile(path.c_str());

        TBitmap loaded;
        loaded.LoadFromFile(path.c_str());
        EXPECT_EQ(loaded.GetPixelFormat(), pf);
        EXPECT_EQ(loaded.GetWidth(), 7);
        EXPECT_EQ(loaded.GetHeight(), 5);
        EXPECT_EQ(Pixels(loaded), drawn) << pf;
        // The rows themselves come back byte for byte.
        const uint8_t* first = static_cast<uint8_t*>(b->GetScanLine(0));
        // The distance between two neighbouring rows, so the comparison below covers the padding
        // bytes too.
        size_t stride = size_t(static_cast<uint8_t*>(b->GetScanLine(1)) - first);
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(std::memcmp(loaded.GetScanLine(y), b->GetScanLine(y), stride), 0) << pf << " row " << y;
    }
}

// ImageMagick's reading of the file, as 0xRRGGBB per pixel.
std::vector<COLORREF> ReadWithImageMagick(const std::string& path, int w, int h)
{
    // Starts as a failure, so a command that never reports its status can't pass for a success.
    int status = -1;
    // Raw output without a header: four bytes per pixel, red, green, blue and alpha, rows from the
    // top.
    std::string rgba = testenv::RunCommand("convert-im6.q16 '" + path + "' -depth 8 rgba:-", &status);
    EXPECT_EQ(status, 0);
    std::vector<COLORREF> out;
    // Any other length means the picture was not read in the expected size. The test is marked as
    // failed and the empty result keeps the loop from reading past the end.
    if (rgba.size() != size_t(w) * size_t(h) * 4)
    {
        ADD_FAILURE() << "ImageMagick gave " << rgba.size() << " bytes";
        return out;
    }
    // Steps over whole pixels and leaves out the alpha byte, which Pixels does not report either.
    for (size_t i = 0; i < rgba.size(); i += 4)
        out.push_back(RGB(uint8_t(rgba[i]), uint8_t(rgba[i + 1]), uint8_t(rgba[i + 2])));
    return out;
}

// An independent reader guards against an error made the same way in both saving and loading,
// which a round trip would not reveal.
TEST(TBitmapTest, ImageMagickReadsOurFiles)
{
    const std::string dir = testenv::MakeScratchDir("im");
    for (TPixelFormat pf : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit})
    {
        // At 1 bit, 9 pixels need a second byte in each row, so the step from one byte to the next
        // is covered.
        auto b = Make(pf, 9, 6);
        Paint(*b);
        const std::string path = dir + "y" + std::to_string(int(pf)) + ".bmp";
        b->SaveToFile(path.c_str());
        EXPECT_EQ(ReadWithImageMagick(path, 9, 6), Pixels(*b)) << pf;
    }
}

// Builds the top-down variant by hand from a saved file and expects both to load as the same
// picture.
TEST(TBitmapTest, TopDownAndBottomUpFilesGiveTheSamePicture)
{
    auto b = Make(pf24bit, 5, 4);
    Paint(*b);
    std::vector<uint8_t> file = b->SaveToFileData();
    // The same picture stored top row first: negative height, rows reversed.
    std::vector<uint8_t> topDown = file;
    BITMAPFILEHEADER fh;
    std::memcpy(&fh, file.data(), sizeof fh);
    LONG height;
    // The file header takes 14 bytes, and the height is 8 bytes into the info header after it. It
    // is copied with memcpy because offset 22 is not aligned for a 4-byte value.
    std::memcpy(&height, file.data() + 14 + 8, 4);
    LONG negated = -height;
    std::memcpy(topDown.data() + 14 + 8, &negated, 4);
    size_t stride = win32::DibStride(5, 24);
    // Row 0 of the new file takes row 3 of the old one, row 1 takes row 2, and so on. Copying from
    // the untouched original keeps the swap from overwriting rows still needed.
    for (int y = 0; y < 4; ++y)
        std::memcpy(topDown.data() + fh.bfOffBits + size_t(y) * stride,
                    file.data() + fh.bfOffBits + size_t(3 - y) * stride, stride);

    TBitmap a, c;
    a.LoadFromFileData(file);
    c.LoadFromFileData(topDown);
    EXPECT_EQ(Pixels(a), Pixels(*b));
    EXPECT_EQ(Pixels(c), Pixels(*b));
}

// Cuts and changes one good file in many ways; each must throw and leave the target alone.
TEST(TBitmapTest, DamagedFilesAreRefused)
{
    auto b = Make(pf8bit, 6, 5);
    Paint(*b);
    const std::vector<uint8_t> file = b->SaveToFileData();

    // Differs from the file in both size and format, so a load that got halfway would be noticed.
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(2, 2);
    // Every cut, from no header to one byte short of the last row.
    for (size_t length :
         {size_t(0), size_t(10), size_t(14), size_t(30), size_t(54), size_t(54 + 100), file.size() - 1})
    {
        // Length 14 ends right after the file header and 54 after the info header, so each part is
        // missing in turn.
        std::vector<uint8_t> cut(file.begin(), file.begin() + std::ptrdiff_t(length));
        EXPECT_THROW(target.LoadFromFileData(cut), EInvalidGraphic) << length;
        EXPECT_EQ(target.GetWidth(), 2);
        EXPECT_EQ(target.GetPixelFormat(), pf24bit);
    }

    // Works on a fresh copy, so each case has a single damaged spot. It always writes 4 bytes: at
    // offset 0 that covers the two-byte signature and also half of the file size.
    auto patched = [&](size_t offset, uint32_t value)
    {
        std::vector<uint8_t> f = file;
        std::memcpy(f.data() + offset, &value, 4);
        return f;
    };
    EXPECT_THROW(target.LoadFromFileData(patched(14 + 4, 100000)), EInvalidGraphic); // wider than the data
    EXPECT_THROW(target.LoadFromFileData(patched(14 + 8, 0x7FFFFFFF)), EInvalidGraphic); // taller
    EXPECT_THROW(target.LoadFromFileData(patched(14, 77)), EInvalidGraphic);             // header size
    EXPECT_THROW(target.LoadFromFileData(patched(10, 0xFFFFFFF0)), EInvalidGraphic);     // pixels offset
    // An 8-bit picture can use at most 256 colours, so a table of 1000 can't be right.
    EXPECT_THROW(target.LoadFromFileData(patched(14 + 32, 1000)), EInvalidGraphic);      // colour count
    EXPECT_THROW(target.LoadFromFileData(patched(0, 0x1234)), EInvalidGraphic);          // signature
    EXPECT_THROW(target.LoadFromFile("/nonexistent/file.bmp"), EInvalidGraphic);
    EXPECT_EQ(target.GetWidth(), 2);
}

// Loads one picture by resource name and from its file; both ways must give the same pixels.
TEST(TBitmapTest, ResourceMatchesTheFile)
{
    TBitmap fromResource, fromFile;
    fromResource.LoadFromResourceName(nullptr, "SMALL_BMP");
    fromFile.LoadFromFile(BROVISTA_SOURCE_DIR "/tests/data/resources/BITMAP/SMALL_BMP.bmp");
    // Guards against two empty bitmaps comparing equal.
    EXPECT_GT(fromFile.GetWidth(), 0);
    EXPECT_EQ(fromResource.GetWidth(), fromFile.GetWidth());
    EXPECT_EQ(fromResource.GetHeight(), fromFile.GetHeight());
    EXPECT_EQ(Pixels(fromResource), Pixels(fromFile));
    EXPECT_THROW(fromResource.LoadFromResourceName(nullptr, "NO_SUCH_BITMAP"), EInvalidGraphic);
}

TEST(TBitmapTest, TransparentDrawLeavesKeyColour)
{
    auto sprite = Make(pf24bit, 3, 3);
    Paint(*sprite);
    sprite->GetCanvas()->SetPixels(0, 2, clFuchsia); // bottom-left: the key by default
    // A second key pixel in the middle shows that the key counts everywhere, not just in the
    // corner it comes from.
    sprite->GetCanvas()->SetPixels(1, 1, clFuchsia);
    sprite->SetTransparent(true);
    EXPECT_EQ(sprite->GetTransparentColor(), clFuchsia);

    // The target has another pixel format than the sprite, so the key must be matched across
    // formats.
    auto dest = Make(pf32bit, 5, 5);
    dest->GetCanvas()->GetBrush()->SetColor(clGreen);
    dest->GetCanvas()->FillRect(Rect(0, 0, 5, 5));
    dest->GetCanvas()->Draw(1, 1, sprite.get());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
        {
            COLORREF s = COLORREF(sprite->GetCanvas()->GetPixels(x, y));
            COLORREF d = COLORREF(dest->GetCanvas()->GetPixels(x + 1, y + 1));
            // Key pixels let the green behind them show, clGreen being (0, 128, 0); the others
            // arrive unchanged, one pixel right and down because of the Draw offset.
            EXPECT_EQ(d, s == RGB(255, 0, 255) ? RGB(0, 128, 0) : s) << x << "," << y;
        }

    // A fixed key; opaque drawing copies everything.
    sprite->SetTransparentColor(TColor(sprite->GetCanvas()->GetPixels(2, 0)));
    // Setting a colour also switches the mode, so the key no longer follows the corner pixel.
    EXPECT_EQ(sprite->GetTransparentMode(), tmFixed);
    // Wipes the first drawing, which would otherwise show through the new key pixels.
    dest->GetCanvas()->FillRect(Rect(0, 0, 5, 5));
    dest->GetCanvas()->Draw(1, 1, sprite.get());
    // Sprite pixel (2, 0) lands on (3, 1) and is now the key, so the green stays.
    EXPECT_EQ(COLORREF(dest->GetCanvas()->GetPixels(3, 1)), RGB(0, 128, 0));
    // Sprite pixel (1, 1) lands on (2, 2); fuchsia is no longer the key and is drawn like any
    // colour.
    EXPECT_EQ(COLORREF(dest->GetCanvas()->GetPixels(2, 2)), RGB(255, 0, 255));
    sprite->SetTransparent(false);
    dest->GetCanvas()->Draw(1, 1, sprite.get());
    // Index 1 * 5 + 3 = 8 is (3, 1) again, which opaque drawing now fills with the former key
    // colour.
    EXPECT_EQ(Pixels(*dest)[size_t(1 * 5 + 3)], COLORREF(sprite->GetCanvas()->GetPixels(2, 0)));
}

// Fills a plain GDI bitmap, hands it over and expects its pixels in the TBitmap.
TEST(TBitmapTest, TakesOverABitmapHandle)
{
    HDC screen = CreateCompatibleDC(nullptr);
    HBITMAP device = CreateBitmap(4, 3, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, device);
    RECT all{0, 0, 4, 3};
    FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    SetPixel(dc, 1, 2, RGB(7, 8, 9));
    // The bitmap must be out of the device context before it is handed over: GDI won't select it
    // into a second one or delete it while it is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteDC(screen);

    TBitmap b;
    // From here on the handle belongs to b and must be neither used nor deleted by the caller.
    b.SetHandle(device);
    EXPECT_EQ(b.GetWidth(), 4);
    EXPECT_EQ(b.GetHeight(), 3);
    EXPECT_EQ(COLORREF(b.GetCanvas()->GetPixels(1, 2)), RGB(7, 8, 9));
    EXPECT_EQ(COLORREF(b.GetCanvas()->GetPixels(0, 0)), RGB(255, 255, 255));
    EXPECT_EQ(GetObjectType(device), 0u); // the bitmap owns and freed it
}

TEST(TBitmapTest, StretchDrawAndAssign)
{
    auto b = Make(pf32bit, 2, 2);
    Paint(*b);
    auto dest = Make(pf32bit, 4, 4);
    // Doubling the size turns each source pixel into a 2 x 2 block: target (3, 1) comes from
    // source (1, 0).
    dest->GetCanvas()->StretchDraw(Rect(0, 0, 4, 4), b.get());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dest->GetCanvas()->GetPixels(x, y), b->GetCanvas()->GetPixels(x / 2, y / 2));

    TBitmap copy;
    copy.Assign(b.get());
    EXPECT_EQ(copy.GetPixelFormat(), pf32bit);
    EXPECT_EQ(Pixels(copy), Pixels(*b));
    b->GetCanvas()->SetPixels(0, 0, clWhite); // the copy is its own
    EXPECT_NE(Pixels(copy), Pixels(*b));
    copy.Dormant();
    // Dormant may let go of handles, but the canvas must still provide one when asked afterwards.
    EXPECT_NE(copy.GetCanvas()->GetHandle(), nullptr);
    // Assigning nullptr is allowed and empties the bitmap.
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.GetEmpty());
}

// A bitmap file is read only when it is an ordinary file: a pipe or a device in its place is
// refused at once (a broken reader would wait or read for ever), the message naming the file, and
// the bitmap stays as it was.
TEST(TBitmapTest, PipesDevicesAndFoldersAreRefusedNamingTheFile)
{
    const std::string dir = testenv::MakeScratchDir("bmp");
    ASSERT_EQ(mkfifo((dir + "pipe.bmp").c_str(), 0600), 0);
    // A link to the device, so the check must look at what the name leads to and not at the link
    // itself.
    ASSERT_EQ(symlink("/dev/zero", (dir + "zero.bmp").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "folder.bmp").c_str(), 0700), 0);
    struct Case
    {
        const char* name;
        const char* said;
    } const cases[] = {
        {"pipe.bmp", "is a named pipe, not a regular file"},
        {"zero.bmp", "is a character device, not a regular file"},
        {"folder.bmp", "is a folder, not a regular file"},
        {"missing.bmp", "is missing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir + c.name;
        // The result tells what went wrong: 1 if nothing was thrown, 2 if the message differs, 3
        // if the bitmap's size changed, and 0 if all is well.
        const int result = testenv::RunBounded(
            [&]
            {
                auto bitmap = Make(pf24bit, 3, 2);
                try
                {
                    bitmap->LoadFromFile(path.c_str());
                    return 1;
                }
                catch (const EInvalidGraphic& e)
                {
                    // The whole text is compared, path included, so the message must name exactly
                    // the file that was asked for.
                    if (std::string(e.what()) != "the bitmap file \"" + path + "\" " + c.said)
                        return 2;
                }
                return bitmap->GetWidth() == 3 && bitmap->GetHeight() == 2 ? 0 : 3;
            });
        EXPECT_EQ(result, 0);
    }
}

} // namespace
