// Image lists: adding and slicing images, masks and alpha, drawing styles by pixel, icons, overlays,
// the drag image and the system lists.
#include "Png.h"
#include "TestEnv.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>

using namespace wndtest;

namespace
{

// Draws image lists into 32-bit bitmaps in memory and reads the pixels back, so a style, a mask or
// an overlay is judged by the colour it leaves. Dib makes the source bitmaps and backs Canvas,
// MaskedList builds the list several tests start from, and Near absorbs the rounding of blends.
// Colours here are 0xRRGGBB as they lie in pixel memory, while the API takes a COLORREF with red
// in the low byte, hence RGB() in the calls. The drag test reads a window's pixels instead.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF, kBlack = 0;
constexpr uint32_t kKey = 0xFF00FF; // magenta: the transparent colour of the masked bitmaps

// A 32-bit top-down DIB section of w x h filled by fn(x, y) -> 0xAARRGGBB.
HBITMAP Dib(int w, int h, const std::function<uint32_t(int, int)>& fn, uint32_t** bitsOut = nullptr)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height puts the top row first, so pixel (x, y) is px[y * w + x] with no flipping.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    // The bitmap owns the pixel memory: the pointer given out through bitsOut is good until the
    // caller deletes the bitmap.
    HBITMAP hbm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* px = static_cast<uint32_t*>(bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[y * w + x] = fn(x, y);
    if (bitsOut)
        *bitsOut = px;
    return hbm;
}

// A memory DC on a section filled with one colour, drawn into and read back.
struct Canvas
{
    // The section and its pixel pointer come from one Dib call; selecting the bitmap makes GDI
    // draw straight into the memory At() reads.
    Canvas(int w, int h, uint32_t fill) : w(w)
    {
        bitmap = Dib(
            w, h, [&](int, int) { return fill; }, &bits);
        dc = CreateCompatibleDC(nullptr);
        // The DC's first bitmap is kept, because a bitmap still selected into a DC cannot be
        // deleted.
        old = SelectObject(dc, bitmap);
    }
    // The order matters: deselect, drop the DC, then delete the bitmap, which takes the pixels
    // with it.
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Coordinates must lie inside the canvas, as nothing checks them. The top byte is cut off
    // because GDI drawing gives it no dependable value.
    uint32_t At(int x, int y)
    {
        // GDI may batch its calls, so the memory is current only after a flush.
        GdiFlush();
        return bits[y * w + x] & 0xFFFFFF;
    }
    // Also the row length in pixels that At() steps by.
    int w;
    uint32_t* bits = nullptr;
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
};

// 4 x 4 images whose left two columns are the key colour.
HIMAGELIST MaskedList(uint32_t color, int images = 1)
{
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1);
    // The pattern repeats every four columns, so each image cut from the strip gets the same
    // masked left half.
    HBITMAP hbm = Dib(4 * images, 4, [&](int x, int) { return x % 4 < 2 ? kKey : color; });
    // The result is the index of the first image added, 0 in an empty list, however many images
    // the strip holds.
    EXPECT_EQ(ImageList_AddMasked(list, hbm, RGB(255, 0, 255)), 0);
    // The list has copied the pixels by now; the list itself belongs to the caller, who destroys
    // it.
    DeleteObject(hbm);
    return list;
}

// Compares the three colour bytes one by one and ignores the top byte. 0xFF8080 against 0xFF7F7F
// passes with a difference of 1 in two channels.
bool Near(uint32_t a, uint32_t b, int tolerance = 2)
{
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance)
            return false;
    return true;
}

} // namespace

TEST(ImageList, DrawingStylesByPixel)
{
    struct Case
    {
        const char* name;
        UINT style;
        COLORREF bk;
        // The colour the blend styles mix in; with CLR_NONE they mix with the destination instead.
        COLORREF fg;
        uint32_t transparent; // what a masked pixel shows over blue
        uint32_t opaque;      // what a red pixel shows
    };
    // The blends in numbers, from red FF0000: half white lifts green and blue to 255 / 2, about 80
    // hex; a quarter of white gives 255 / 4, about 40 hex; half green gives 808000; half of the
    // blue beneath gives 800080.
    const Case cases[] = {
        {"normal, no background", ILD_NORMAL, CLR_NONE, CLR_DEFAULT, kBlue, kRed},
        {"normal over a colour", ILD_NORMAL, RGB(0, 255, 0), CLR_DEFAULT, kGreen, kRed},
        {"transparent ignores the colour", ILD_TRANSPARENT, RGB(0, 255, 0), CLR_DEFAULT, kBlue, kRed},
        {"mask", ILD_MASK, CLR_NONE, CLR_DEFAULT, kWhite, kBlack},
        {"image alone: masked pixels black", ILD_IMAGE, CLR_NONE, CLR_DEFAULT, kBlack, kRed},
        {"blend 50 with white", ILD_BLEND50, CLR_NONE, RGB(255, 255, 255), kBlue, 0xFF8080},
        {"blend 25 with white", ILD_BLEND25, CLR_NONE, RGB(255, 255, 255), kBlue, 0xFF4040},
        {"selected: blend 50 with green", ILD_SELECTED, CLR_NONE, RGB(0, 255, 0), kBlue, 0x808000},
        {"blend 50 with what lies beneath", ILD_BLEND50, CLR_NONE, CLR_NONE, kBlue, 0x800080},
    };
    HIMAGELIST list = MaskedList(kRed);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new canvas for each case keeps one style's pixels from passing for the next one's.
        Canvas canvas(8, 8, kBlue);
        // A size of 0 x 0 means the whole image, which therefore covers 2 to 5 in both directions.
        ASSERT_TRUE(ImageList_DrawEx(list, 0, canvas.dc, 2, 2, 0, 0, c.bk, c.fg, c.style));
        // Canvas (2, 3) is image pixel (0, 1), in the masked half; (5, 3) below is image pixel (3,
        // 1), in the red half.
        EXPECT_TRUE(Near(canvas.At(2, 3), c.transparent)) << std::hex << canvas.At(2, 3);
        EXPECT_TRUE(Near(canvas.At(5, 3), c.opaque)) << std::hex << canvas.At(5, 3);
        // Nothing outside the image is touched.
        EXPECT_EQ(canvas.At(1, 1), kBlue);
        EXPECT_EQ(canvas.At(6, 6), kBlue);
    }
    // The list's own colour, used by ImageList_Draw and by CLR_DEFAULT.
    EXPECT_EQ(ImageList_SetBkColor(list, RGB(0, 255, 0)), CLR_NONE);
    Canvas canvas(8, 8, kBlue);
    ImageList_Draw(list, 0, canvas.dc, 0, 0, ILD_NORMAL);
    EXPECT_EQ(canvas.At(0, 0), kGreen);
    // Placed at (4, 4), clear of the first drawing, so the blue found there is the untouched fill.
    ImageList_Draw(list, 0, canvas.dc, 4, 4, ILD_TRANSPARENT);
    EXPECT_EQ(canvas.At(4, 4), kBlue);
    // A part of the image only.
    Canvas part(8, 8, kBlue);
    // Only the top left 3 x 2 pixels are drawn: (2, 1) is the last one inside, (3, 1) lies just
    // right of the part and (2, 2) just below it.
    ImageList_DrawEx(list, 0, part.dc, 0, 0, 3, 2, CLR_NONE, CLR_NONE, ILD_IMAGE);
    EXPECT_EQ(part.At(2, 1), kRed);
    EXPECT_EQ(part.At(3, 1), kBlue);
    EXPECT_EQ(part.At(2, 2), kBlue);
    ImageList_Destroy(list);
}

TEST(ImageList, PerPixelAlphaAndMaskBitmaps)
{
    // 32-bit images bring their own alpha.
    HIMAGELIST list = ImageList_Create(2, 1, ILC_COLOR32, 1, 1);
    // The second pixel is red with alpha 0, so any red showing up there would mean the alpha was
    // ignored.
    HBITMAP hbm = Dib(2, 1, [](int x, int) { return x == 0 ? 0x80FF0000u : 0x00FF0000u; });
    ASSERT_EQ(ImageList_Add(list, hbm, nullptr), 0);
    DeleteObject(hbm);
    Canvas canvas(2, 1, kBlue);
    ImageList_Draw(list, 0, canvas.dc, 0, 0, ILD_NORMAL);
    // Alpha 0x80 is 128 of 255: red gives 128 (80 hex), and the blue beneath keeps 127 (7F hex).
    EXPECT_TRUE(Near(canvas.At(0, 0), 0x80007F)) << std::hex << canvas.At(0, 0);
    EXPECT_EQ(canvas.At(1, 0), kBlue);
    ImageList_Destroy(list);

    // A mask bitmap: its white pixels are transparent; the bitmap is cut into three images.
    list = ImageList_Create(2, 2, ILC_COLOR24 | ILC_MASK, 1, 1);
    // Seven columns at two per image give 7 / 2 = 3 images, red, green and blue; the last column
    // is left over.
    HBITMAP image = Dib(7, 2, [](int x, int) { return x < 2 ? kRed : x < 4 ? kGreen : 0x0000FFu; });
    // A checkerboard: pixels with an odd x + y are white. Each image starts at an even column, so
    // they share the same pattern.
    HBITMAP mask = Dib(7, 2, [](int x, int y) { return (x + y) % 2 ? kWhite : kBlack; });
    EXPECT_EQ(ImageList_Add(list, image, mask), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 3); // the odd column is no image
    // The same bitmaps again: the new images start at index 3, behind the three already there.
    EXPECT_EQ(ImageList_Add(list, image, mask), 3);
    EXPECT_EQ(ImageList_GetImageCount(list), 6);
    Canvas c2(2, 2, kWhite);
    ImageList_Draw(list, 1, c2.dc, 0, 0, ILD_NORMAL);
    // Image 1 comes from columns 2 and 3. Column 2 in row 0 is black in the mask and draws green;
    // column 3 is white there and leaves the canvas alone.
    EXPECT_EQ(c2.At(0, 0), kGreen);
    EXPECT_EQ(c2.At(1, 0), kWhite);
    EXPECT_EQ(c2.At(0, 1), kWhite);
    EXPECT_EQ(c2.At(1, 1), kGreen);
    // Remove shifts the rest down; Replace swaps one.
    ASSERT_TRUE(ImageList_Remove(list, 0));
    // The order is now green, blue, red, green, blue.
    EXPECT_EQ(ImageList_GetImageCount(list), 5);
    ImageList_Draw(list, 0, c2.dc, 0, 0, ILD_IMAGE);
    EXPECT_EQ(c2.At(0, 0), kGreen);
    HBITMAP red = Dib(2, 2, [](int, int) { return kRed; });
    ASSERT_TRUE(ImageList_Replace(list, 0, red, nullptr));
    ImageList_Draw(list, 0, c2.dc, 0, 0, ILD_NORMAL);
    // The old checkerboard left this pixel transparent. Replacing without a mask bitmap makes the
    // whole image opaque.
    EXPECT_EQ(c2.At(1, 0), kRed);
    // The bitmaps handed out show the images side by side, the mask set where transparent.
    IMAGEINFO info{};
    ASSERT_TRUE(ImageList_GetImageInfo(list, 1, &info));
    // Image 1 is the blue one here, and at two pixels per image it spans columns 2 and 3.
    EXPECT_EQ(info.rcImage.left, 2);
    EXPECT_EQ(info.rcImage.right, 4);
    ASSERT_NE(info.hbmImage, nullptr);
    ASSERT_NE(info.hbmMask, nullptr);
    // Five images of two pixels make the strip 10 wide.
    Canvas strip(10, 2, kBlack);
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, info.hbmMask);
    BitBlt(strip.dc, 0, 0, 10, 2, src, 0, 0, SRCCOPY);
    // Column 2 is the blue image's first pixel, opaque and so black in the mask; its neighbour is
    // transparent and white.
    EXPECT_EQ(strip.At(2, 0), kBlack);
    EXPECT_EQ(strip.At(3, 0), kWhite);
    SelectObject(src, info.hbmImage);
    BitBlt(strip.dc, 0, 0, 10, 2, src, 0, 0, SRCCOPY);
    EXPECT_EQ(strip.At(2, 0), 0x0000FFu);
    // The list's bitmap must leave the DC before the size change below throws the images away.
    SelectObject(src, old);
    DeleteDC(src);
    // Changing the size empties the list.
    ASSERT_TRUE(ImageList_SetIconSize(list, 3, 3));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 3);
    EXPECT_EQ(cy, 3);
    for (HBITMAP b : {image, mask, red})
        DeleteObject(b);
    ImageList_Destroy(list);
}

TEST(ImageList, IconsGoInAndComeOutScaledWithTheirTransparency)
{
    // Despite its name this is the 4 x 4 source; the list created below is the one with 8 x 8
    // images.
    HIMAGELIST big = MaskedList(kRed);
    // The icon is a new object that the caller must destroy, independent of the list it came from.
    HICON icon = ImageList_GetIcon(big, 0, ILD_NORMAL);
    ASSERT_NE(icon, nullptr);
    // Into a list of twice the size: each pixel becomes four.
    HIMAGELIST list = ImageList_Create(8, 8, ILC_COLOR32 | ILC_MASK, 1, 1);
    EXPECT_EQ(ImageList_AddIcon(list, icon), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 0, icon), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 5, icon), -1);
    // Index -1 asks for an append, which still fails without an icon.
    EXPECT_EQ(ImageList_ReplaceIcon(list, -1, nullptr), -1);
    // The list holds its own copy, so drawing below works without the icon.
    DestroyIcon(icon);
    Canvas canvas(8, 8, kBlue);
    ImageList_Draw(list, 0, canvas.dc, 0, 0, ILD_NORMAL);
    // Columns 0 to 3 come from the two masked source columns, so 3 is the last transparent one and
    // 4 the first red.
    EXPECT_EQ(canvas.At(3, 7), kBlue);
    EXPECT_EQ(canvas.At(4, 0), kRed);
    // Drawn as an icon it keeps its mask.
    icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
    Canvas drawn(8, 8, kGreen);
    DrawIconEx(drawn.dc, 0, 0, icon, 8, 8, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(drawn.At(0, 0), kGreen);
    EXPECT_EQ(drawn.At(7, 7), kRed);
    DestroyIcon(icon);
    ImageList_Destroy(list);
    ImageList_Destroy(big);
}

TEST(ImageList, OverlaysDrawOverTheImage)
{
    HIMAGELIST list = ImageList_Create(4, 1, ILC_COLOR24 | ILC_MASK, 2, 1);
    // Image 0 is solid red; image 1 is key colour except for its last pixel, which is green.
    HBITMAP hbm = Dib(8, 1, [](int x, int) { return x < 4 ? kRed : x == 7 ? kGreen : kKey; });
    ASSERT_EQ(ImageList_AddMasked(list, hbm, RGB(255, 0, 255)), 0);
    DeleteObject(hbm);
    ASSERT_TRUE(ImageList_SetOverlayImage(list, 1, 1));
    // Overlay numbers end at 15, because the draw style has four bits for them.
    EXPECT_FALSE(ImageList_SetOverlayImage(list, 1, 16));
    Canvas canvas(4, 1, kBlue);
    ImageList_Draw(list, 0, canvas.dc, 0, 0, ILD_NORMAL | INDEXTOOVERLAYMASK(1));
    // The overlay's masked pixels let the image through; just its green pixel covers it.
    EXPECT_EQ(canvas.At(0, 0), kRed);
    EXPECT_EQ(canvas.At(3, 0), kGreen);
    // An overlay index with no image set draws the image alone.
    ImageList_Draw(list, 0, canvas.dc, 0, 0, ILD_NORMAL | INDEXTOOVERLAYMASK(2));
    // The green left by the previous drawing is gone, which shows the image was really redrawn.
    EXPECT_EQ(canvas.At(3, 0), kRed);
    ImageList_Destroy(list);
}

TEST(ImageList, BadHandlesAndIndexesAnswerClearly)
{
    Canvas canvas(4, 4, kBlue);
    EXPECT_EQ(ImageList_Create(0, 4, ILC_COLOR24, 1, 1), nullptr);
    EXPECT_EQ(ImageList_Create(4, -1, ILC_COLOR24, 1, 1), nullptr);
    HIMAGELIST list = MaskedList(kRed);
    // The list holds one image, so 1 is the first index out of range.
    EXPECT_FALSE(ImageList_Draw(list, 1, canvas.dc, 0, 0, ILD_NORMAL));
    EXPECT_FALSE(ImageList_Draw(list, -1, canvas.dc, 0, 0, ILD_NORMAL));
    EXPECT_FALSE(ImageList_Remove(list, 3));
    EXPECT_EQ(ImageList_GetIcon(list, 2, 0), nullptr);
    EXPECT_EQ(ImageList_Add(list, nullptr, nullptr), -1);
    HBITMAP narrow = Dib(3, 4, [](int, int) { return kRed; });
    EXPECT_EQ(ImageList_Add(list, narrow, nullptr), -1); // narrower than one image
    DeleteObject(narrow);
    // The duplicate has pixels of its own and must be destroyed separately.
    HIMAGELIST copy = ImageList_Duplicate(list);
    ASSERT_TRUE(ImageList_Destroy(list));
    // A destroyed list is no list; its duplicate lives on.
    EXPECT_FALSE(ImageList_Destroy(list));
    // The variable still holds the old handle value, which has to be answered with 0 or FALSE.
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_FALSE(ImageList_Draw(list, 0, canvas.dc, 0, 0, ILD_NORMAL));
    EXPECT_EQ(ImageList_GetImageCount(copy), 1);
    EXPECT_TRUE(ImageList_Draw(copy, 0, canvas.dc, 0, 0, ILD_NORMAL));
    EXPECT_EQ(canvas.At(3, 0), kRed);
    EXPECT_EQ(canvas.At(0, 0), kBlue);
    ImageList_Destroy(copy);
}

// Gives the drag test a window to drag over; the other tests draw into memory and need no fixture.
class ImageListDrag : public WindowFixture
{
};

TEST_F(ImageListDrag, TheDragImageMovesWithoutLeavingTraces)
{
    HWND top = Make(0, 0, 60, 40, WS_POPUP | WS_VISIBLE, nullptr, kWhiteClass);
    // The window has to paint itself white first, as the checks below compare with that
    // background.
    Pump();
    HIMAGELIST list = MaskedList(kRed);
    ASSERT_TRUE(ImageList_BeginDrag(list, 0, 1, 1));
    ImageList_Destroy(list); // the drag keeps its own copy
    // The hot spot (1, 1) is subtracted from the position, so the image covers 10 to 13 in both
    // directions.
    ASSERT_TRUE(ImageList_DragEnter(top, 11, 11));
    raster::OwnedSurface px = win32::ReadWindowPixels(top);
    EXPECT_EQ(PixelAt(px, 13, 10), kRed);
    EXPECT_EQ(PixelAt(px, 11, 10), kWhite); // the masked half
    POINT at{}, hot{};
    EXPECT_NE(ImageList_GetDragImage(&at, &hot), nullptr);
    EXPECT_EQ(at.x, 11);
    EXPECT_EQ(hot.x, 1);
    ASSERT_TRUE(ImageList_DragMove(31, 21));
    px = win32::ReadWindowPixels(top);
    // The old place must show the window's own pixels again; the image now covers 30 to 33 across
    // and 20 to 23 down.
    EXPECT_EQ(PixelAt(px, 13, 10), kWhite);
    EXPECT_EQ(PixelAt(px, 33, 20), kRed);
    // Hidden for painting, shown again at the same place.
    ImageList_DragShowNolock(FALSE);
    EXPECT_EQ(PixelAt(win32::ReadWindowPixels(top), 33, 20), kWhite);
    ImageList_DragShowNolock(TRUE);
    EXPECT_EQ(PixelAt(win32::ReadWindowPixels(top), 33, 20), kRed);
    ASSERT_TRUE(ImageList_DragLeave(top));
    px = win32::ReadWindowPixels(top);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(PixelAt(px, x, y), kWhite) << x << "," << y;
    ImageList_EndDrag();
    EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
    EXPECT_FALSE(ImageList_DragMove(1, 1));
}

TEST(ImageList, SystemListsHoldTheSameIconsInTwoSizes)
{
    using SI = win32::SystemIcon;
    // Must name as many icons as the system lists hold, or the count check below fails.
    const SI all[] = {SI::File,  SI::Folder, SI::FolderOpen, SI::PictureFile,
                      SI::Drive, SI::Home,   SI::Desktop,    SI::Pictures};
    for (bool large : {false, true})
    {
        HIMAGELIST list = win32::SystemImageList(large);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(win32::SystemImageList(large), list); // one shared list
        int cx = 0, cy = 0;
        ImageList_GetIconSize(list, &cx, &cy);
        EXPECT_EQ(cx, large ? 32 : 16);
        EXPECT_EQ(cy, cx);
        EXPECT_EQ(ImageList_GetImageCount(list), int(std::size(all)));
        EXPECT_FALSE(ImageList_Destroy(list)); // shared: never destroyed
        // The pixels of the icons drawn so far, to catch two indexes showing the same picture.
        std::vector<std::vector<uint32_t>> seen;
        for (SI icon : all)
        {
            const int index = win32::SystemIconIndex(icon);
            ASSERT_GE(index, 0);
            ASSERT_LT(index, ImageList_GetImageCount(list));
            // Drawn over two backgrounds: some pixels are the icon's own, some let the background through.
            Canvas blue(cx, cy, kBlue), green(cx, cy, kGreen);
            ASSERT_TRUE(ImageList_Draw(list, index, blue.dc, 0, 0, ILD_TRANSPARENT));
            ImageList_Draw(list, index, green.dc, 0, 0, ILD_TRANSPARENT);
            // A pixel equal on both backgrounds is the icon's own; one showing blue on blue and
            // green on green is empty. A half transparent one counts as neither.
            int own = 0, through = 0;
            std::vector<uint32_t> pixels;
            for (int y = 0; y < cy; ++y)
                for (int x = 0; x < cx; ++x)
                {
                    own += blue.At(x, y) == green.At(x, y);
                    through += blue.At(x, y) == kBlue && green.At(x, y) == kGreen;
                    pixels.push_back(blue.At(x, y));
                }
            // For 16 x 16 that means more than 64 of 256 pixels opaque, and more than 16 left
            // empty.
            EXPECT_GT(own, cx * cy / 4) << index;
            EXPECT_GT(through, cx) << index;
            for (const auto& other : seen)
                EXPECT_NE(other, pixels) << "icon " << index << " repeats another";
            seen.push_back(pixels);
        }
        // The large icons side by side, kept for a look.
        Canvas strip(cx * int(std::size(all)), cy, kWhite);
        // This runs for both sizes; each icon lands at its list index times the icon width.
        for (SI icon : all)
            ImageList_Draw(list, win32::SystemIconIndex(icon), strip.dc, cx * win32::SystemIconIndex(icon), 0,
                           ILD_TRANSPARENT);
        // The view reads the strip's memory directly, without the flush that At() would do.
        GdiFlush();
        raster::Surface view{strip.bits, strip.w, cy, strip.w};
        // BROVISTA_ICONS_SHOT names a folder that keeps the pictures.
        const char* keep = std::getenv("BROVISTA_ICONS_SHOT");
        // Unset and empty count the same: the picture then goes to a scratch folder.
        const std::string dir = keep && *keep ? std::string(keep) + "/" : testenv::MakeScratchDir("icons");
        const std::string file = dir + (large ? "large.png" : "small.png");
        // The strip was filled with 0x00FFFFFF, so its top byte cannot serve as alpha.
        EXPECT_TRUE(display::SavePng(view, file, display::PngAlpha::Opaque));
    }
}
