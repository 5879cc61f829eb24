// The clipboard of layers on the headless display: the layer block's layout and sizes, copying
// and pasting between pictures with everything that makes a layer, bitmaps and device-independent
// bitmaps in and out, text, and blocks and bitmaps whose sizes lie about their length.
#include "Clipboard.h"
#include "GClipboardFormat.h"
#include "Headless.h"
#include "Object.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "Selection.h"

#include "windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// A pattern with every byte lane varying, alpha included (never 0, so the mask shows).
uint32_t Pattern(int x, int y, uint32_t seed)
{
    // The remainder is 0 to 254, so alpha runs from 1 to 255. Pattern(0, 0, 1), for example, has
    // alpha 2, red 1, green 0 and blue 1, which makes 0x02010001.
    const uint32_t alpha = 1 + (uint32_t(x * 37 + y * 11) + seed) % 255;
    return alpha << 24 | (uint32_t(x * 5 + seed) & 0xFF) << 16 | (uint32_t(y * 9) & 0xFF) << 8 |
           (uint32_t(x + y + seed) & 0xFF);
}

// Coordinates count from the layer's own corner, not the picture's, so expectations for an object
// start at Pattern(0, 0, seed) wherever it lies.
void Paint(BV::Layer& layer, uint32_t seed)
{
    PixMapARGB32& map = *layer.GetPixels();
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
            *map.GetPixelPtr(x, y) = Pattern(x, y, seed);
}

// Copies a global block out without taking ownership. A handle of size 0 or a failed lock gives an
// empty string. The exact size checks below rely on GlobalSize returning the length that was asked
// for.
std::string Bytes(HANDLE block)
{
    const SIZE_T n = GlobalSize(block);
    const void* p = n ? GlobalLock(block) : nullptr;
    if (!p)
        return {};
    std::string out(static_cast<const char*>(p), n);
    GlobalUnlock(block);
    return out;
}

// The block is meant for SetClipboardData, which takes the handle over when it succeeds; that is
// why the callers do not free it.
HGLOBAL GlobalOf(const std::string& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// The offset counts bytes. Copying instead of casting avoids any need for alignment, but nothing
// checks the range, so a test has to know the block's length before it reads.
int32_t Int(const std::string& block, size_t at)
{
    int32_t v = 0;
    std::memcpy(&v, block.data() + at, 4);
    return v;
}

double Double(const std::string& block, size_t at)
{
    double v = 0;
    std::memcpy(&v, block.data() + at, 8);
    return v;
}

// Overwrites four bytes in place and never grows the string; the offset and the three bytes after
// it must already exist.
void PutInt(std::string& block, size_t at, int32_t v)
{
    std::memcpy(&block[at], &v, 4);
}

void PutDouble(std::string& block, size_t at, double v)
{
    std::memcpy(&block[at], &v, 8);
}

uint32_t Pixel(const PixMapARGB32& map, int x, int y)
{
    return *map.GetPixelPtr(x, y);
}

// The pixels of a bitmap, top row first.
std::vector<uint32_t> BitmapPixels(HBITMAP bitmap, int w, int h)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A negative height asks for the rows top-down, so index y * w + x is pixel (x, y) without any
    // flipping.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> out(size_t(w) * h);
    // GetDIBits returns the number of rows it copied, so anything but h means an incomplete
    // picture.
    EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, UINT(h), out.data(), &info, DIB_RGB_COLORS), h);
    return out;
}

// A packed DIB of w x |h| (rows as the sign of h says) of 24 or 32 bits; pixel (x, y) is
// 0x00RRGGBB from Pattern (32-bit pixels carry a fourth byte of 0x11, as other programs leave it).
std::string MakeDib(int w, int h, int bits)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = WORD(bits);
    header.biCompression = BI_RGB;
    std::string out(reinterpret_cast<const char*>(&header), sizeof header);
    const int rows = std::abs(h);
    // DIB rows are padded to a multiple of four bytes. Five pixels of 24 bits need 15 bytes: (120
    // + 31) / 32 * 4 gives 16, so one byte of padding follows.
    const size_t stride = (size_t(w) * bits + 31) / 32 * 4;
    for (int r = 0; r < rows; ++r)
    {
        // A positive height stores the bottom row first: with h = 7, the first stored row is y =
        // 6. A negative height stores y = 0 first. Either way the picture is the same, so one
        // expectation serves both orders.
        const int y = h > 0 ? rows - 1 - r : r;
        std::string row(stride, '\0');
        for (int x = 0; x < w; ++x)
        {
            const uint32_t v = (Pattern(x, y, 3) & 0xFFFFFF) | (bits == 32 ? 0x11000000u : 0);
            // Copies the low bytes of the value, which in little-endian order are blue, green, red
            // and, for 32 bits, the fourth byte.
            std::memcpy(&row[size_t(x) * (bits / 8)], &v, size_t(bits / 8));
        }
        out += row;
    }
    return out;
}

// Gives each test a painted 100 x 80 source and a separate 50 x 40 target, so a paste cannot pass
// by handing back something of the source. The background of the source is painted with seed 1,
// which the expectations for background pixels use.
class ClipboardTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        display::UseHeadless();
        // The clipboard outlives a single test, both in this process and in its shared file, so
        // both are cleared before the Clipboard is made. The result of unlink is ignored because
        // the file need not exist.
        win32::clipboard::Reset();
        unlink(win32::clipboard::SharedFilePath().c_str());
        m_clipboard = std::make_unique<Clipboard>();
        m_picture = std::make_unique<BV::Picture>(GPoint(100, 80));
        Paint(*m_picture->GetLayer(0), 1);
        m_picture->SetFileName("/pictures/source photo.png");
        m_target = std::make_unique<BV::Picture>(GPoint(50, 40));
    }
    void TearDown() override
    {
        // The Clipboard goes before the reset, so it is not left alive beside a clipboard state it
        // no longer matches.
        m_clipboard.reset();
        win32::clipboard::Reset();
    }

    // An object of the size at the position, painted, inserted and current.
    BV::Object* AddObject(const GRect& rect, uint32_t seed)
    {
        // The picture takes the object over on insertion; the returned pointer is borrowed and the
        // tests do not delete it. Making it current matters because Block and Copy work on the
        // current layer.
        auto* object = new BV::Object(rect.GetTopLeft(), rect.GetSize(), m_picture.get());
        Paint(*object, seed);
        EXPECT_TRUE(m_picture->InsertLayer(object, -1));
        EXPECT_TRUE(m_picture->SetCurrentLayer(m_picture->IndexOfLayer(object)));
        return object;
    }

    // The picture's current layer as a layer block.
    std::string Block()
    {
        // This block never reaches the clipboard, so it stays the test's to free.
        HGLOBAL block = Clipboard::MakeLayerBlock(m_picture.get());
        EXPECT_NE(block, nullptr);
        std::string bytes = Bytes(block);
        GlobalFree(block);
        return bytes;
    }

    // The pasted object is not yet part of the target picture, so the caller owns it and the
    // unique_ptr deletes it. Without an info argument the source details go to a local that is
    // dropped.
    std::unique_ptr<BV::Object> Paste(ClipboardBitmapSourceInfo* info = nullptr)
    {
        ClipboardBitmapSourceInfo local;
        return std::unique_ptr<BV::Object>(m_clipboard->Paste(m_target.get(), info ? *info : local));
    }

    std::unique_ptr<Clipboard> m_clipboard;
    std::unique_ptr<BV::Picture> m_picture;
    std::unique_ptr<BV::Picture> m_target;
};

} // namespace

// Pins down the layout that other readers of the block depend on. The numbers are size at 0,
// transparency at 8, mix operation at 12, name at 16, file name at 80, source position at 340, the
// undeformed flag and size at 348, eight corner doubles at 360 and pixels from 424. A 10 x 5
// object thus takes 424 + 200 = 624 bytes.
TEST_F(ClipboardTest, AnObjectsBlockCarriesItsWholeLayer)
{
    BV::Object* object = AddObject(GRect(7, 9, 17, 14), 5);
    object->SetName("Sky");
    object->SetMixOp(PixMapARGB32::MixDifference);
    object->SetTransparency(40);

    std::string block = Block();
    ASSERT_EQ(block.size(), 624u);
    EXPECT_EQ(Int(block, 0), 10);
    EXPECT_EQ(Int(block, 4), 5);
    EXPECT_EQ(Int(block, 8), 40);
    EXPECT_EQ(Int(block, 12), PixMapARGB32::MixDifference);
    EXPECT_EQ(block.substr(16, 64), std::string("Sky") + std::string(61, '\0'));
    const std::string file = "/pictures/source photo.png";
    EXPECT_EQ(block.substr(80, 260), file + std::string(260 - file.size(), '\0'));
    // An object's block gives (0, 0) as its source position although the object lies at (7, 9);
    // AnObjectCopiedHereTellsItsPlaceInThePicture shows where the real place comes from.
    EXPECT_EQ(Int(block, 340), 0);
    EXPECT_EQ(Int(block, 344), 0);
    EXPECT_EQ(Int(block, 348), 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(uint32_t(Int(block, 424 + 4 * size_t(y * 10 + x))), Pattern(x, y, 5)) << x << "," << y;

    // Deformed: the block grows by the undeformed pixels and carries the corners relative to the
    // layer's position.
    BV::Object* deformed = AddObject(GRect(20, 10, 28, 14), 6);
    LayerDeformation d = deformed->GetDeformation();
    // The corners span x 20 to 30 and y 10 to 15, so the deformed pixels are 10 x 5. Less the
    // position (20, 10), the last corner (20, 14) is stored as (0, 4).
    d.SetCorners(0, P2D(20, 10), P2D(30, 10), P2D(30, 15), P2D(20, 14));
    ASSERT_TRUE(deformed->ApplyDeformation(d, true));
    ASSERT_EQ(deformed->GetSize(), GPoint(10, 5));
    block = Block();
    // The deformed pixels take 200 bytes and the undeformed 8 x 4 another 128, so 424 + 200 + 128
    // = 752, and the undeformed pixels begin at 624.
    ASSERT_EQ(block.size(), 752u);
    EXPECT_EQ(Int(block, 348), 1);
    EXPECT_EQ(Int(block, 352), 8);
    EXPECT_EQ(Int(block, 356), 4);
    const double corners[8] = {0, 0, 10, 0, 10, 5, 0, 4};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Double(block, 360 + 8 * size_t(i)), corners[i]) << i;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(uint32_t(Int(block, 624 + 4 * size_t(y * 8 + x))), Pattern(x, y, 6)) << x << "," << y;
}

TEST_F(ClipboardTest, NamesAreCutToTheirFieldWithoutTerminator)
{
    BV::Object* object = AddObject(GRect(0, 0, 2, 2), 1);
    // Both texts are longer than their fields: 70 characters for 64 and 300 for 260. The fields
    // are then full to the last byte, with no room for a terminator.
    std::string name;
    for (int i = 0; i < 70; ++i)
        name += char('A' + i % 26);
    object->SetName(name.c_str());
    std::string file(300, 'f');
    m_picture->SetFileName(file.c_str());
    const std::string block = Block();
    EXPECT_EQ(block.substr(16, 64), name.substr(0, 64));
    EXPECT_EQ(block.substr(80, 260), file.substr(0, 260));
    // Offset 340 is the first byte behind the file name, 80 + 260, so a terminator or character
    // written too far would change this zero.
    EXPECT_EQ(Int(block, 340), 0) << "nothing spills past the fields";

    // A block without terminators still gives a bounded file name.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(GetClipboardFormatId(1), GlobalOf(block));
    CloseClipboard();
    ClipboardBitmapSourceInfo info;
    EXPECT_NE(Paste(&info), nullptr);
    // The reader has to stop at the field's end by itself; if it searched for a terminator it
    // would run on into the numbers behind.
    EXPECT_EQ(std::string(info.sourceFile.GetData()), file.substr(0, 260));
}

TEST_F(ClipboardTest, TheBackgroundIsCopiedWithinTheSelectionThroughItsMask)
{
    // Without a selection: the whole picture, unmasked.
    std::string block = Block();
    // The header and 100 x 80 pixels make 32424 bytes. The pixel checked below is the last one,
    // index 79 * 100 + 99 = 7999, so a wrong row length would show.
    ASSERT_EQ(block.size(), 424u + 4 * 100 * 80);
    EXPECT_EQ(Int(block, 0), 100);
    EXPECT_EQ(Int(block, 4), 80);
    EXPECT_EQ(uint32_t(Int(block, 424 + 4 * (79 * 100 + 99))), Pattern(99, 79, 1));

    PixMapARGB32& pixels = *m_picture->GetLayer(0)->GetPixels();
    *pixels.GetPixelPtr(20, 30) = 0xFF000000; // opaque black
    *pixels.GetPixelPtr(21, 30) = 0xC8123456; // alpha 200
    *pixels.GetPixelPtr(22, 30) = 0xFF654321;
    *pixels.GetPixelPtr(23, 30) = 0xFFABCDEF;
    Selection& selection = *m_picture->GetSelection();
    ASSERT_TRUE(selection.SelectRect(Selection::ModeNew, GRect(20, 30, 60, 50), 0));
    // The mask has one byte per pixel in rows as wide as the picture, so after skipping 30 rows of
    // 100, mask[22] belongs to pixel (22, 30).
    unsigned char* mask = selection.GetBits() + 30 * 100;
    mask[22] = 0;
    mask[23] = 128;
    // The bits were changed behind the selection's back, so its bounds are worked out anew. One
    // cleared pixel on the edge row leaves them at 40 x 20, which the block's size confirms.
    selection.UpdateBounds();
    ASSERT_TRUE(m_picture->HasSelection());

    block = Block();
    ASSERT_EQ(block.size(), 424u + 4 * 40 * 20);
    EXPECT_EQ(Int(block, 0), 40);
    EXPECT_EQ(Int(block, 4), 20);
    // For the background the block itself carries the selection's corner, unlike for objects,
    // whose position is stored as (0, 0).
    EXPECT_EQ(Int(block, 340), 20);
    EXPECT_EQ(Int(block, 344), 30);
    struct Case
    {
        int x;
        uint32_t expected;
    } cases[] = {
        {0, 0xFF000000}, // fully selected opaque black stays opaque
        {1, 0xC8123456}, // fully selected: alpha kept
        {2, 0x00654321}, // unselected: transparent, colour kept
        {3, 0x80ABCDEF}, // half selected: 255 * 128 / 255
    };
    for (const Case& c : cases)
        EXPECT_EQ(uint32_t(Int(block, 424 + 4 * size_t(c.x))), c.expected) << c.x;
    // The block's last pixel (39, 19) is (20, 30) further on in the picture, hence Pattern(59, 49,
    // 1).
    EXPECT_EQ(uint32_t(Int(block, 424 + 4 * (19 * 40 + 39))), Pattern(59, 49, 1));
}

TEST_F(ClipboardTest, AnAreaOfTheBackgroundPastesIntoAnotherPicture)
{
    ASSERT_TRUE(m_picture->GetSelection()->SelectRect(Selection::ModeNew, GRect(10, 12, 30, 27), 0));
    ASSERT_TRUE(m_clipboard->Copy(m_picture.get()));
    EXPECT_EQ(Clipboard::GetContentSize(), GPoint(20, 15));
    EXPECT_FALSE(Clipboard::IsEmpty());

    ClipboardBitmapSourceInfo info;
    std::unique_ptr<BV::Object> object = Paste(&info);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetPicture(), m_target.get());
    EXPECT_EQ(object->GetPosition(), GPoint(0, 0));
    EXPECT_EQ(m_target->GetLayerCount(), 1) << "the caller inserts it";
    // Made just to learn the default name; comparing with it avoids fixing that name in the test.
    BV::Object fresh(GPoint(0, 0), GPoint(1, 1), m_target.get());
    EXPECT_EQ(std::string(object->GetName().GetData()), fresh.GetName().GetData())
        << "named as any new object";
    EXPECT_EQ(std::string(info.sourceFile.GetData()), "/pictures/source photo.png");
    EXPECT_EQ(info.sourcePosition, GPoint(10, 12));
    ASSERT_EQ(object->GetSize(), GPoint(20, 15));
    // The selection began at (10, 12), so pasted pixel (0, 0) must be the picture's pixel (10,
    // 12).
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(Pixel(*object->GetPixels(), x, y), Pattern(x + 10, y + 12, 1)) << x << "," << y;
    EXPECT_EQ(object->GetUndeformedPixels(), nullptr);
}

TEST_F(ClipboardTest, AnObjectPastesWithEverythingThatMakesItsLayer)
{
    // A selection does not apply to objects: they go whole.
    ASSERT_TRUE(m_picture->GetSelection()->SelectRect(Selection::ModeNew, GRect(0, 0, 3, 3), 0));
    BV::Object* source = AddObject(GRect(30, 20, 42, 26), 9);
    LayerDeformation d = source->GetDeformation();
    // These corners span x 30 to 45 and y 20 to 30. Relative to that corner at (30, 20) the pasted
    // ones must be (1, 0), (15, 2), (14, 10) and (0, 7).
    d.SetCorners(0, P2D(31, 20), P2D(45, 22), P2D(44, 30), P2D(30, 27));
    ASSERT_TRUE(source->ApplyDeformation(d, false));
    const GRect bounds = d.GetBounds();
    source->SetPosition(bounds.GetTopLeft(), false);
    source->SetMixOp(PixMapARGB32::MixHue);
    source->SetTransparency(65);
    ASSERT_TRUE(m_clipboard->Copy(m_picture.get()));

    std::unique_ptr<BV::Object> object = Paste();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetMixOp(), PixMapARGB32::MixHue);
    EXPECT_EQ(object->GetTransparency(), 65);
    ASSERT_EQ(object->GetSize(), source->GetSize());
    // The deformed pixels are resampled, so they are compared with the source object instead of
    // Pattern; the undeformed 12 x 6 ones must still be the painted pattern exactly.
    for (int y = 0; y < source->GetHeight(); ++y)
        for (int x = 0; x < source->GetWidth(); ++x)
            ASSERT_EQ(Pixel(*object->GetPixels(), x, y), Pixel(*source->GetPixels(), x, y)) << x << "," << y;
    ASSERT_NE(object->GetUndeformedPixels(), nullptr);
    ASSERT_EQ(object->GetUndeformedPixels()->GetSize(), GPoint(12, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(Pixel(*object->GetUndeformedPixels(), x, y), Pattern(x, y, 9)) << x << "," << y;
    const LayerDeformation& pasted = object->GetDeformation();
    EXPECT_EQ(pasted.width, 12);
    EXPECT_EQ(pasted.height, 6);
    EXPECT_TRUE(pasted.IsValid());
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_DOUBLE_EQ(pasted.corners[i].x, d.corners[i].x - bounds.left) << i;
        EXPECT_DOUBLE_EQ(pasted.corners[i].y, d.corners[i].y - bounds.top) << i;
    }
}

TEST_F(ClipboardTest, AnObjectCopiedHereTellsItsPlaceInThePicture)
{
    AddObject(GRect(7, 9, 17, 14), 5);
    ASSERT_TRUE(m_clipboard->Copy(m_picture.get()));
    ClipboardBitmapSourceInfo info;
    ASSERT_NE(Paste(&info), nullptr);
    EXPECT_EQ(info.sourcePosition, GPoint(7, 9))
        << "the block says (0, 0); this copy knows the object's place";

    // The same block placed anew (as another program would) no longer counts as this copy's.
    const std::string block = Block();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(GetClipboardFormatId(1), GlobalOf(block));
    CloseClipboard();
    ClipboardBitmapSourceInfo foreign;
    ASSERT_NE(Paste(&foreign), nullptr);
    EXPECT_EQ(foreign.sourcePosition, GPoint(0, 0));
}

TEST_F(ClipboardTest, CopyEmptiesTheClipboardAndOwnsWhatItPlaces)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The length of 24 covers the 23 characters and the terminator, as CF_TEXT requires.
    SetClipboardData(CF_TEXT, GlobalOf(std::string("left by another program", 24)));
    CloseClipboard();
    AddObject(GRect(1, 1, 5, 4), 2);
    // Null pictures are refused by Copy as well as Paste, and neither call may stop the real copy
    // that follows.
    EXPECT_FALSE(m_clipboard->Copy(nullptr));
    ClipboardBitmapSourceInfo info;
    EXPECT_EQ(m_clipboard->Paste(nullptr, info), nullptr);
    ASSERT_TRUE(m_clipboard->Copy(m_picture.get()));
    EXPECT_NE(GetClipboardOwner(), nullptr);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Availability is asked while the clipboard is open, so nothing can change its contents
    // between the checks.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT)) << "no stale text beside the layer";
    EXPECT_TRUE(IsClipboardFormatAvailable(GetClipboardFormatId(1)));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    CloseClipboard();
    EXPECT_EQ(Clipboard::GetContentSize(), GPoint(4, 3));

    // The text replaces the layer in turn.
    ASSERT_TRUE(m_clipboard->CopyText("caf\xc3\xa9 \xf0\x9f\x98\x80"));
    EXPECT_EQ(Clipboard::GetContentSize(), GPoint(0, 0));
    EXPECT_TRUE(Clipboard::IsEmpty());
    EXPECT_EQ(Paste(), nullptr);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(IsClipboardFormatAvailable(GetClipboardFormatId(1)));
    // CF_TEXT holds the UTF-8 bytes unchanged: 3 letters, 2 bytes for the accented one, a space, 4
    // bytes for the emoji and the terminator make 11.
    EXPECT_EQ(Bytes(GetClipboardData(CF_TEXT)), std::string("caf\xc3\xa9 \xf0\x9f\x98\x80", 11));
    const std::u16string wide = u"caf\u00e9 \U0001F600";
    // In UTF-16 the emoji takes a surrogate pair, so the text is 7 units, and with the terminator
    // 16 bytes.
    EXPECT_EQ(Bytes(GetClipboardData(CF_UNICODETEXT)),
              std::string(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * 2));
    CloseClipboard();
}

TEST_F(ClipboardTest, TheBitmapShowsTransparentPixelsAsWhite)
{
    BV::Object* object = AddObject(GRect(0, 0, 3, 1), 1);
    *object->GetPixels()->GetPixelPtr(0, 0) = 0x00FF0000; // fully transparent red
    *object->GetPixels()->GetPixelPtr(1, 0) = 0x80FF0000; // half transparent red
    *object->GetPixels()->GetPixelPtr(2, 0) = 0xFF00FF00;
    HBITMAP bitmap = Clipboard::MakeBitmap(object);
    ASSERT_NE(bitmap, nullptr);
    const std::vector<uint32_t> pixels = BitmapPixels(bitmap, 3, 1);
    // Only the colour turns white and alpha stays 0; the half transparent pixel next to it is
    // passed on as it is, not blended with white.
    EXPECT_EQ(pixels[0], 0x00FFFFFFu);
    EXPECT_EQ(pixels[1], 0x80FF0000u);
    EXPECT_EQ(pixels[2], 0xFF00FF00u);
    EXPECT_EQ(*object->GetPixels()->GetPixelPtr(0, 0), 0x00FF0000u) << "the layer keeps its pixels";

    // Read back, a bitmap gives an opaque object.
    std::unique_ptr<BV::Object> back(Clipboard::ObjectFromBitmap(m_target.get(), bitmap));
    ASSERT_NE(back, nullptr);
    // Reading a bitmap back sets alpha to 255, so the transparent pixel becomes opaque white and
    // the half transparent red becomes full red: the alpha does not survive this way.
    EXPECT_EQ(Pixel(*back->GetPixels(), 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(*back->GetPixels(), 1, 0), 0xFFFF0000u);
    // ObjectFromBitmap copies what it needs and leaves the handle with the caller, who still has
    // to delete it.
    DeleteObject(bitmap);
    EXPECT_EQ(Clipboard::ObjectFromBitmap(m_target.get(), nullptr), nullptr);
}

TEST_F(ClipboardTest, DibsInBothRowOrdersAndDepthsGiveOpaqueObjects)
{
    struct Case
    {
        // The width is 5 so that 24-bit rows end in a byte of padding, 15 of 16 bytes; a reader
        // that ignores it would shift the rows after the first.
        int h, bits;
    } cases[] = {{-7, 32}, {7, 32}, {-7, 24}, {7, 24}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.bits);
        const std::string dib = MakeDib(5, c.h, c.bits);
        std::unique_ptr<BV::Object> object(Clipboard::ObjectFromDib(m_target.get(), dib.data(), dib.size()));
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->GetSize(), GPoint(5, 7));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(Pixel(*object->GetPixels(), x, y), 0xFF000000u | (Pattern(x, y, 3) & 0xFFFFFF))
                    << x << "," << y;
    }

    // Our own DIB: top-down, alpha kept.
    BV::Object* layer = AddObject(GRect(0, 0, 4, 3), 4);
    HGLOBAL ours = Clipboard::MakeDib(layer);
    ASSERT_NE(ours, nullptr);
    const std::string bytes = Bytes(ours);
    GlobalFree(ours);
    // A 40-byte header and 4 x 3 pixels of four bytes. The height of -3 marks the rows as
    // top-down, and pixel (3, 2) is number 2 * 4 + 3 = 11, at offset 84.
    ASSERT_EQ(bytes.size(), 40u + 48);
    EXPECT_EQ(Int(bytes, 0), 40);
    EXPECT_EQ(Int(bytes, 4), 4);
    EXPECT_EQ(Int(bytes, 8), -3);
    EXPECT_EQ(uint32_t(Int(bytes, 40 + 4 * (2 * 4 + 3))), Pattern(3, 2, 4));

    // Placed by another program as a 24-bit DIB: the paste reads it as a bitmap, opaque.
    const std::string dib = MakeDib(6, 4, 24);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_DIB, GlobalOf(dib));
    CloseClipboard();
    EXPECT_EQ(Clipboard::GetContentSize(), GPoint(6, 4));
    ClipboardBitmapSourceInfo info;
    // A value no source would give, so the check at the end can tell "left alone" from "set to (0,
    // 0)".
    info.sourcePosition = GPoint(-1, -1);
    std::unique_ptr<BV::Object> pasted = Paste(&info);
    ASSERT_NE(pasted, nullptr);
    ASSERT_EQ(pasted->GetSize(), GPoint(6, 4));
    EXPECT_EQ(Pixel(*pasted->GetPixels(), 5, 3), 0xFF000000u | (Pattern(5, 3, 3) & 0xFFFFFF));
    EXPECT_EQ(info.sourcePosition, GPoint(-1, -1)) << "a bitmap tells no source";
}

TEST_F(ClipboardTest, TextAloneHasNoContentSize)
{
    // Unlike in the copy test, no layer was on the clipboard before, so the zero size comes from
    // the text itself and not from a layer being cleared away.
    ASSERT_TRUE(m_clipboard->CopyText("only words"));
    EXPECT_EQ(Clipboard::GetContentSize(), GPoint(0, 0));
    EXPECT_TRUE(Clipboard::IsEmpty());
}

TEST_F(ClipboardTest, ObjectsFromPixelsNeedASize)
{
    // Sixteen pixels fill both accepted shapes, 4 x 4 and 2 x 8, exactly. The refused -4 x -4 also
    // multiplies to 16, so the sides have to be checked one by one and not by their product.
    const std::vector<uint32_t> pixels(16, 0x00123456);
    struct Case
    {
        int w, h;
        bool made;
    } cases[] = {
        {0, 4, false}, {4, 0, false}, {-4, -4, false}, {-1, 4, false}, {Clipboard::kMaxSide + 1, 1, false},
        {4, 4, true},  {2, 8, true}};
    for (const Case& c : cases)
    {
        std::unique_ptr<BV::Object> object(
            Clipboard::CreateObjectFromPixels(m_target.get(), pixels.data(), c.w, c.h, false));
        EXPECT_EQ(object != nullptr, c.made) << c.w << " x " << c.h;
        if (object)
        {
            // The input's alpha is 0; without the alpha flag it becomes 255. The call after the
            // loop passes true and gets the 0 back unchanged.
            EXPECT_EQ(Pixel(*object->GetPixels(), c.w - 1, c.h - 1), 0xFF123456u);
        }
    }
    std::unique_ptr<BV::Object> withAlpha(
        Clipboard::CreateObjectFromPixels(m_target.get(), pixels.data(), 4, 4, true));
    ASSERT_NE(withAlpha, nullptr);
    EXPECT_EQ(Pixel(*withAlpha->GetPixels(), 3, 3), 0x00123456u);
}

// Blocks whose sizes do not fit their length are refused before anything is read or allocated;
// each is handed over in a buffer of exactly its length, so a read past it shows under ASan.
TEST_F(ClipboardTest, ForgedLayerBlocksAreRefused)
{
    // The header, 3 x 2 deformed and 2 x 2 undeformed pixels: 424 + 24 + 16 = 464 bytes.
    std::string good(424 + 4 * 3 * 2 + 4 * 2 * 2, '\0');
    PutInt(good, 0, 3);
    PutInt(good, 4, 2);
    PutInt(good, 348, 1);
    PutInt(good, 352, 2);
    PutInt(good, 356, 2);
    const double corners[8] = {0, 0, 3, 0, 3, 2, 0, 2};
    std::memcpy(&good[360], corners, sizeof corners);
    // Several cases would pass a careless sum. 0x7FFFFFFF squared is 1 in 32 bits, which looks
    // like a single pixel, and an undeformed size of -2 x -2 has the same product as the valid 2 x
    // 2. The 1000 x 1000 undeformed size is harmless where the flag is 0, because those fields are
    // then not used.
    struct Case
    {
        const char* what;
        int32_t w, h, flag, ow, oh;
        size_t length;
        bool made;
    } cases[] = {
        {"fits", 3, 2, 1, 2, 2, good.size(), true},
        {"undeformed pixels ignored without the flag", 3, 2, 0, 1000, 1000, good.size(), true},
        {"one byte short", 3, 2, 1, 2, 2, good.size() - 1, false},
        {"short of the header", 3, 2, 0, 0, 0, 423, false},
        {"pixels beyond the block", 1000, 1000, 0, 0, 0, good.size(), false},
        {"undeformed pixels beyond the block", 3, 2, 1, 300, 300, good.size(), false},
        {"product beyond 32 bits", 0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 0, good.size(), false},
        {"negative width", -3, 2, 0, 0, 0, good.size(), false},
        {"negative height", 3, -2, 0, 0, 0, good.size(), false},
        {"no pixels", 0, 2, 0, 0, 0, good.size(), false},
        {"negative undeformed size", 3, 2, 1, -2, -2, good.size(), false},
        {"side beyond the largest picture", Clipboard::kMaxSide + 1, 1, 0, 0, 0, 1u << 20, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        // The string is kept at 464 bytes or more while the fields are written, since the last one
        // ends at 360; the case's real length, such as 423, is cut afterwards. Longer cases are
        // filled with zeros.
        bytes.resize(std::max(c.length, good.size()));
        PutInt(bytes, 0, c.w);
        PutInt(bytes, 4, c.h);
        PutInt(bytes, 348, c.flag);
        PutInt(bytes, 352, c.ow);
        PutInt(bytes, 356, c.oh);
        std::vector<unsigned char> exact(bytes.begin(), bytes.begin() + std::ptrdiff_t(c.length));
        std::unique_ptr<BV::Object> object(
            Clipboard::ObjectFromPrivateBlock(m_target.get(), exact.data(), exact.size()));
        EXPECT_EQ(object != nullptr, c.made);
        if (object)
        {
            EXPECT_EQ(object->GetUndeformedPixels() != nullptr, c.flag == 1);
        }

        // The same block on the clipboard: no object, no size.
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(GetClipboardFormatId(1), GlobalOf(std::string(bytes.data(), c.length)));
        CloseClipboard();
        EXPECT_EQ(Paste() != nullptr, c.made);
        // GetContentSize has to judge a block as Paste does, or it would promise a size that no
        // paste can deliver.
        EXPECT_EQ(Clipboard::GetContentSize(), c.made ? GPoint(c.w, c.h) : GPoint(0, 0));
    }
    EXPECT_EQ(Clipboard::ObjectFromPrivateBlock(m_target.get(), nullptr, 1000), nullptr);
}

TEST_F(ClipboardTest, ForgedDibsAreRefused)
{
    auto header = [](const std::string& dib)
    {
        BITMAPINFOHEADER h;
        std::memcpy(&h, dib.data(), sizeof h);
        return h;
    };
    // Changes a copy of the header and keeps the bytes behind it, so a case differs from a valid
    // DIB in just the field it names. The lambdas capture nothing, which lets them pass as plain
    // function pointers.
    auto with = [&](const std::string& dib, void (*change)(BITMAPINFOHEADER&))
    {
        BITMAPINFOHEADER h = header(dib);
        change(h);
        std::string out = dib;
        std::memcpy(&out[0], &h, sizeof h);
        return out;
    };
    const std::string good = MakeDib(4, 3, 32);
    // A 40-byte header, two palette entries of four bytes and three rows of eight indices, 72
    // bytes in all. The header is borrowed from an 8-bit DIB whose pixels are dropped by substr.
    const std::string palette =
        with(MakeDib(8, 3, 8).substr(0, 40), [](BITMAPINFOHEADER& h) { h.biClrUsed = 2; }) +
        std::string(8, '\x7f') + std::string(3 * 8, '\x01');
    // INT32_MIN has no positive counterpart in 32 bits, so its row count cannot be had by negating
    // it. An 8-bit palette holds at most 256 colours, so 300 is refused. For the masks, 12 bytes
    // behind the header push the end of the 48 pixel bytes to 100, past the block's 88.
    struct Case
    {
        const char* what;
        std::string dib;
        bool made;
    } cases[] = {
        {"fits", good, true},
        {"two-colour palette", palette, true},
        {"rows beyond the block", good.substr(0, good.size() - 1), false},
        {"header alone", good.substr(0, 40), false},
        {"short header", good.substr(0, 39), false},
        {"height far beyond the block", with(good, [](BITMAPINFOHEADER& h) { h.biHeight = 30000; }), false},
        {"smallest height", with(good, [](BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; }), false},
        {"negative width", with(good, [](BITMAPINFOHEADER& h) { h.biWidth = -4; }), false},
        {"header size beyond the block", with(good, [](BITMAPINFOHEADER& h) { h.biSize = 0x7FFFFFF0; }),
         false},
        {"odd bit count", with(good, [](BITMAPINFOHEADER& h) { h.biBitCount = 7; }), false},
        {"run-length encoded", with(good, [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }), false},
        {"colour table beyond the block", with(good, [](BITMAPINFOHEADER& h) { h.biClrUsed = 0x40000000; }),
         false},
        {"palette larger than its bits", with(palette, [](BITMAPINFOHEADER& h) { h.biClrUsed = 300; }),
         false},
        {"masks beyond the block",
         with(good.substr(0, 40 + 48), [](BITMAPINFOHEADER& h) { h.biCompression = BI_BITFIELDS; }), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> exact(c.dib.begin(), c.dib.end());
        std::unique_ptr<BV::Object> object(
            Clipboard::ObjectFromDib(m_target.get(), exact.data(), exact.size()));
        EXPECT_EQ(object != nullptr, c.made);
    }
    // The palette's colours are used.
    std::vector<unsigned char> exact(palette.begin(), palette.end());
    std::unique_ptr<BV::Object> object(Clipboard::ObjectFromDib(m_target.get(), exact.data(), exact.size()));
    ASSERT_NE(object, nullptr);
    // The rows are filled with index 1, whose palette entry is 0x7F in all channels; alpha again
    // becomes 255.
    EXPECT_EQ(Pixel(*object->GetPixels(), 0, 0), 0xFF7F7F7Fu);
}

TEST_F(ClipboardTest, CutTakesTheObjectOutOnlyWhenItWentOntoTheClipboard)
{
    BV::Object* object = AddObject(GRect(20, 10, 50, 30), 5);
    // Read now, because after the cut the object has left the picture and the test no longer looks
    // through its pointer.
    const uint32_t firstPixel = Pixel(*object->GetPixels(), 0, 0);
    ASSERT_TRUE(m_picture->PushDefaultModalSession());

    // Another thread holds the clipboard open: the copy fails and nothing is cut.
    {
        // Two signals fix the order: Cut starts after the holder has opened the clipboard, and the
        // holder closes it after Cut has failed. Without them the two threads would race. The
        // promises are shared by reference, so the join has to come before the block ends.
        std::promise<void> opened, release;
        std::thread holder(
            [&]
            {
                EXPECT_TRUE(OpenClipboard(nullptr));
                opened.set_value();
                release.get_future().wait();
                CloseClipboard();
            });
        opened.get_future().wait();
        // This check must not return from the test: the holder would then wait forever and its
        // thread would be destroyed unjoined, which ends the process. EXPECT goes on to the
        // release and the join.
        EXPECT_FALSE(m_clipboard->Cut(m_picture.get()));
        release.set_value();
        holder.join();
    }
    // Background and object are both still there and no undo step was recorded, so a failed cut
    // leaves no trace in the picture.
    EXPECT_EQ(m_picture->GetLayerCount(), 2);
    EXPECT_FALSE(m_picture->CanUndo());

    ASSERT_TRUE(m_clipboard->Cut(m_picture.get()));
    EXPECT_EQ(m_picture->GetLayerCount(), 1);
    EXPECT_EQ(m_picture->GetUndoName(), GString("Cut"));
    std::unique_ptr<BV::Object> pasted = Paste();
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetSize(), GPoint(30, 20));
    EXPECT_EQ(Pixel(*pasted->GetPixels(), 0, 0), firstPixel);

    // Undo restores the layer in the picture; the pasted object is a separate copy and is
    // unaffected.
    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(m_picture->GetLayerCount(), 2);
    EXPECT_FALSE(m_clipboard->Cut(nullptr));
}

namespace
{

// Bytes copied to the very end of a readable page whose next page cannot be read: a reader that
// goes one byte past the block stops the test with a fault instead of reading what lies behind.
class PageEndBlock
{
  public:
    explicit PageEndBlock(const std::string& bytes)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        // Rounds the length up to whole pages and adds one page as a guard. With pages of 4096
        // bytes, a block of 624 maps 8192. An empty block maps the guard page alone.
        m_mapped = (bytes.size() + page - 1) / page * page + page;
        void* base = mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(base, MAP_FAILED);
        m_base = static_cast<unsigned char*>(base);
        // Protection works on whole pages, so the guard has to be a page of its own and the data
        // must end exactly where it begins.
        EXPECT_EQ(mprotect(m_base + m_mapped - page, page, PROT_NONE), 0);
        // In the example the data starts at 8192 - 4096 - 624 = 3472 and ends at 4096. The start
        // follows from the length, so it can be unaligned, and readers must cope with that. For an
        // empty block it points at the guard page itself.
        m_data = m_base + m_mapped - page - bytes.size();
        std::memcpy(m_data, bytes.data(), bytes.size());
        m_size = bytes.size();
    }
    // The destructor unmaps the pages, so a copy would unmap them a second time.
    PageEndBlock(const PageEndBlock&) = delete;
    PageEndBlock& operator=(const PageEndBlock&) = delete;
    ~PageEndBlock() { munmap(m_base, m_mapped); }
    const void* data() const { return m_data; }
    size_t size() const { return m_size; }

  private:
    unsigned char* m_base = nullptr;
    unsigned char* m_data = nullptr;
    size_t m_mapped = 0;
    size_t m_size = 0;
};

} // namespace

TEST_F(ClipboardTest, LayerBlocksWithValuesNoLayerHasAreRefused)
{
    // A deformed 3 x 2 object with 2 x 2 undeformed pixels; the corners bound the deformed pixels.
    std::string good(424 + 4 * 3 * 2 + 4 * 2 * 2, '\0');
    PutInt(good, 0, 3);
    PutInt(good, 4, 2);
    // Transparency 100 and mix operation 18 are the largest accepted values, so the "fits" case
    // tests the upper limits while 101 and 19 test the step beyond.
    PutInt(good, 8, 100);
    PutInt(good, 12, 18);
    PutInt(good, 348, 1);
    PutInt(good, 352, 2);
    PutInt(good, 356, 2);
    const double corners[8] = {0, 0, 3, 0, 3, 2, 0, 2};
    std::memcpy(&good[360], corners, sizeof corners);
    using Change = void (*)(std::string&);
    // Corners are x and y in turn from 360, so 368 is the first corner's y and 376 the second
    // corner's x. Moving that x to 4.5 is still accepted although the pixels end at 3, while 1e12
    // is not. The last two fields tell apart a refused block and one that merely loses its
    // undeformed pixels.
    struct Case
    {
        const char* what;
        Change change;
        bool made;
        bool undeformed;
    } cases[] = {
        {"fits", [](std::string&) {}, true, true},
        {"mix operation below 0", [](std::string& b) { PutInt(b, 12, -1); }, false, false},
        {"mix operation above 18", [](std::string& b) { PutInt(b, 12, 19); }, false, false},
        {"mix operation far out", [](std::string& b) { PutInt(b, 12, 0x7F000000); }, false, false},
        {"transparency below 0", [](std::string& b) { PutInt(b, 8, -1); }, false, false},
        {"transparency above 100", [](std::string& b) { PutInt(b, 8, 101); }, false, false},
        {"flag neither 0 nor 1", [](std::string& b) { PutInt(b, 348, 2); }, false, false},
        {"flag set without undeformed pixels", [](std::string& b) { PutInt(b, 352, 0); }, false, false},
        {"corner not a number", [](std::string& b) { PutDouble(b, 360, std::nan("")); }, false, false},
        {"corner infinite", [](std::string& b) { PutDouble(b, 368, HUGE_VAL); }, false, false},
        {"corner far outside the pixels", [](std::string& b) { PutDouble(b, 376, 1e12); }, false, false},
        {"corner far left of the pixels", [](std::string& b) { PutDouble(b, 360, -1e6); }, false, false},
        {"corner just off the truncated edge", [](std::string& b) { PutDouble(b, 376, 4.5); }, true, true},
        // Finite and inside, but the edges cross: the object without its undeformed pixels.
        {"corners crossed",
         [](std::string& b)
         {
             // The first two corners trade places, giving (3, 0), (0, 0), (3, 2), (0, 2); the
             // edges from (0, 0) to (3, 2) and from (0, 2) to (3, 0) then cross.
             PutDouble(b, 360, 3);
             PutDouble(b, 376, 0);
         },
         true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.change(bytes);
        PageEndBlock block(bytes);
        std::unique_ptr<BV::Object> object(
            Clipboard::ObjectFromPrivateBlock(m_target.get(), block.data(), block.size()));
        EXPECT_EQ(object != nullptr, c.made);
        if (object)
        {
            EXPECT_EQ(object->GetUndeformedPixels() != nullptr, c.undeformed);
            EXPECT_EQ(object->GetMixOp(), 18);
            EXPECT_EQ(object->GetTransparency(), 100);
        }
        // The clipboard's size agrees with what a paste makes.
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(GetClipboardFormatId(1), GlobalOf(bytes));
        CloseClipboard();
        // Crossed corners still count as 3 x 2, because a paste makes the object, just without its
        // undeformed pixels.
        EXPECT_EQ(Clipboard::GetContentSize(), c.made ? GPoint(3, 2) : GPoint(0, 0));
    }
}

TEST_F(ClipboardTest, EveryTruncationOfABlockIsRefusedWithoutReadingPastIt)
{
    AddObject(GRect(20, 10, 28, 14), 6);
    BV::Object* deformed = dynamic_cast<BV::Object*>(m_picture->GetCurrentLayer());
    LayerDeformation d = deformed->GetDeformation();
    d.SetCorners(0, P2D(20, 10), P2D(30, 10), P2D(30, 15), P2D(20, 14));
    ASSERT_TRUE(deformed->ApplyDeformation(d, true));
    const std::string block = Block();
    {
        // The whole block has to be accepted first; otherwise the loop below could pass because
        // the block is refused for some other reason.
        PageEndBlock whole(block);
        std::unique_ptr<BV::Object> object(
            Clipboard::ObjectFromPrivateBlock(m_target.get(), whole.data(), whole.size()));
        ASSERT_NE(object, nullptr);
        EXPECT_NE(object->GetUndeformedPixels(), nullptr);
    }
    // Runs through lengths 0 to 751. At 624 all the deformed pixels are present and just the
    // undeformed ones are missing; that is refused too, not pasted in part.
    for (size_t n = 0; n < block.size(); ++n)
    {
        PageEndBlock cut(block.substr(0, n));
        EXPECT_EQ(Clipboard::ObjectFromPrivateBlock(m_target.get(), cut.data(), cut.size()), nullptr) << n;
    }

    // Rows of 9 pixel bytes are padded to 12, so the DIB has 40 + 24 = 64 bytes. Lengths 61 to 63
    // lack nothing but padding and are refused as well.
    const std::string dib = MakeDib(3, -2, 24);
    for (size_t n = 0; n < dib.size(); ++n)
    {
        PageEndBlock cut(dib.substr(0, n));
        EXPECT_EQ(Clipboard::ObjectFromDib(m_target.get(), cut.data(), cut.size()), nullptr) << n;
    }
}

TEST_F(ClipboardTest, BitfieldMasksMustLieInsideTheHeaderOrBehindIt)
{
    // A 1 x 1 bitmap of 16 bits whose header claims 44 bytes: the masks (bytes 40 to 51) would
    // reach past the block, which ends with the pixel row at byte 48.
    BITMAPINFOHEADER header{};
    // A header of 44 bytes is longer than the plain 40 but too short to contain the three masks,
    // which would need 52.
    header.biSize = 44;
    header.biWidth = 1;
    header.biHeight = 1;
    header.biPlanes = 1;
    header.biBitCount = 16;
    header.biCompression = BI_BITFIELDS;
    std::string dib(reinterpret_cast<const char*>(&header), sizeof header);
    dib += std::string(4, '\0');           // the rest of the claimed header
    // The length is given because the row contains zero bytes. The 16-bit pixel is 0x7FFF, and two
    // bytes of padding fill the row to four.
    dib += std::string("\xff\x7f\0\0", 4); // the row
    PageEndBlock shortHeader(dib);
    EXPECT_EQ(Clipboard::ObjectFromDib(m_target.get(), shortHeader.data(), shortHeader.size()), nullptr);

    // The same pixel with the 40-byte header and the masks behind it is read (5-5-5 masks).
    header.biSize = 40;
    std::string good(reinterpret_cast<const char*>(&header), sizeof header);
    const uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    // Now the header's 40 bytes, 12 of masks and 4 of the row make 56, and the row ends right at
    // the guard page.
    good.append(reinterpret_cast<const char*>(masks), sizeof masks);
    good += std::string("\xff\x7f\0\0", 4);
    PageEndBlock fits(good);
    std::unique_ptr<BV::Object> object(Clipboard::ObjectFromDib(m_target.get(), fits.data(), fits.size()));
    ASSERT_NE(object, nullptr);
    // All 15 colour bits are set, so each five-bit channel is 31 and scales to 255; alpha is set
    // to 255 as for other bitmaps.
    EXPECT_EQ(Pixel(*object->GetPixels(), 0, 0), 0xFFFFFFFFu);
}
