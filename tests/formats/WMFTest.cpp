// Windows and enhanced metafiles through the imaging kit: small hand-made files render the
// shapes they hold (pixels checked at known places), with their mapping, objects, clipping,
// text, bitmaps, world transform and paths; sizes come from the headers; damaged files fail.
#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderPool.h"
#include "GImageLoaderWMF.h"
#include "MetafileTestFiles.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using fmt_test::Decoded;
using fmt_test::Layer;
using metafile_test::Emf;
using metafile_test::Rgb;
using metafile_test::Wmf;

// Colours are 0xRRGGBB, the form At returns, so they compare directly with a pixel. The drawing
// records take their colours through Rgb(r, g, b) instead; only the Dib24 pixel lists are given
// these constants.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kMagenta = 0xFF00FF;

// The pixel at (x, y) as 0xRRGGBB.
uint32_t At(const Layer& layer, int x, int y)
{
    // Rows follow each other without padding, four bytes a pixel: in a layer 120 wide, (30, 25)
    // starts at byte (25 * 120 + 30) * 4 = 12120. Nothing checks the range, so x and y must lie
    // inside the layer.
    const unsigned char* p = &layer.pixels[(size_t(y) * layer.desc.width + size_t(x)) * 4];
    // The bytes lie blue, green, red. The fourth, alpha, is dropped here, so a test that cares
    // about it has to read the pixels itself.
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

struct Probe
{
    int x, y;
    uint32_t colour;
};

void ExpectPixels(const Layer& layer, std::initializer_list<Probe> probes)
{
    // The comparison is exact, with no tolerance for blended edges. EXPECT lets the remaining
    // probes run after a miss, and the message gives the position.
    for (const Probe& p : probes)
        EXPECT_EQ(At(layer, p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
}

// Pixels within the rectangle that are not white.
int InkIn(const Layer& layer, int l, int t, int r, int b)
{
    // r and b are left out of the range. A faint grey counts as much as black, since anything but
    // pure white adds one.
    int n = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            n += At(layer, x, y) != kWhite;
    return n;
}

// Gives each test a scratch directory and a way to decode bytes as a real file. The path goes
// through the disk because the extension takes part in choosing the loader.
class Metafiles : public ::testing::Test
{
  protected:
    void SetUp() override { m_dir = testenv::MakeScratchDir("wmf"); }
    Decoded Decode(const std::string& bytes, const std::string& ext = "wmf")
    {
        const std::string path = m_dir + "case." + ext;
        // EXPECT and not ASSERT: the fatal macros return without a value, which does not compile
        // in a function returning Decoded.
        EXPECT_TRUE(testenv::WriteFile(path, bytes));
        return fmt_test::DecodeFile(path);
    }
    std::string m_dir;
};

TEST_F(Metafiles, PlaceableFileDrawsItsShapes)
{
    Wmf w;
    // The numbers at the line ends are object slots, handed out in order of creation and shared by
    // pens and brushes. Select takes these numbers, so inserting a create call shifts the ones
    // after it.
    w.CreatePen(0, 1, Rgb(0, 0, 0));     // 0
    w.CreateBrush(0, Rgb(255, 0, 0));    // 1
    w.CreateBrush(0, Rgb(0, 0, 255));    // 2
    w.CreateBrush(0, Rgb(0, 255, 0));    // 3
    w.CreatePen(0, 3, Rgb(255, 0, 255)); // 4
    // This pen stays selected while the brushes change, so all four filled shapes get the same
    // black outline.
    w.Select(0);
    w.Select(1);
    w.Rectangle(10, 10, 50, 40);
    w.Select(2);
    w.Ellipse(60, 10, 90, 40);
    w.Select(3);
    w.Polygon({{10, 50}, {40, 50}, {25, 75}});
    // The box has its centre near (90, 67); the two end points lie to the right of it and straight
    // above it, which leaves the upper right quarter.
    w.Pie(70, 50, 110, 85, 110, 67, 90, 50);
    w.Select(4);
    w.MoveTo(10, 90);
    w.LineTo(110, 90);
    // One unit a pixel: 96 units to the inch.
    const Decoded d = Decode(w.Placeable(0, 0, 120, 100, 96, 5));
    ASSERT_TRUE(d.Ok()) << int(d.headerResult);
    EXPECT_EQ(d.format, ImageFormatWMF);
    EXPECT_EQ(d.pixelFormat, 32);
    const Layer& l = d.layers[0];
    ASSERT_EQ(l.desc.width, 120u);
    ASSERT_EQ(l.desc.height, 100u);
    ExpectPixels(l, {
                        // the rectangle: outline inside its box, right and bottom edge left out
                        {30, 25, kRed},
                        {10, 10, kBlack},
                        {49, 39, kBlack},
                        {50, 40, kWhite},
                        {9, 9, kWhite},
                        // the ellipse
                        {75, 25, kBlue},
                        {61, 11, kWhite},
                        {75, 10, kBlack},
                        // the triangle
                        {25, 58, kGreen},
                        {12, 72, kWhite},
                        // the pie: the quarter up and right of its centre
                        {100, 60, kGreen},
                        {80, 75, kWhite},
                        {80, 58, kWhite},
                        // the wide line, three pixels across
                        {60, 89, kMagenta},
                        {60, 90, kMagenta},
                        {60, 91, kMagenta},
                        {60, 93, kWhite},
                        // untouched background
                        {115, 5, kWhite},
                    });
    // Starts at the first alpha byte and steps a pixel at a time: the whole picture must be
    // opaque, background included.
    for (size_t i = 3; i < l.pixels.size(); i += 4)
        ASSERT_EQ(l.pixels[i], 255);
}

TEST_F(Metafiles, TheBoxAndTheWindowMapTheDrawingOntoThePicture)
{
    // 1000 units to the inch over 1000 x 800 units: 96 x 77 pixels, ten units a pixel.
    Wmf w;
    w.CreateBrush(0, Rgb(0, 0, 255));
    w.Select(0);
    w.SetMapMode(8);
    w.SetWindowOrg(0, 0);
    w.SetWindowExt(1000, 800);
    w.Rectangle(0, 0, 500, 400);
    // The height is 800 * 96 / 1000 = 76.8, expected as 77. The rectangle covers half the window
    // each way, so it ends at x 48 and a little past y 38; the probes lie on both sides of those
    // edges.
    const Decoded d = Decode(w.Placeable(0, 0, 1000, 800, 1000, 1));
    ASSERT_TRUE(d.Ok());
    ASSERT_EQ(d.layers[0].desc.width, 96u);
    ASSERT_EQ(d.layers[0].desc.height, 77u);
    ExpectPixels(d.layers[0], {{20, 20, kBlue}, {46, 36, kBlue}, {60, 50, kWhite}, {20, 45, kWhite}});

    // Without the placeable header the first window gives the size, one unit a pixel.
    Wmf s;
    // The origin is the unit shown at the top left pixel, so the rectangle from (0, 0) to (50, 30)
    // lands at (10, 20) to (60, 50).
    s.SetWindowOrg(-10, -20);
    s.SetWindowExt(200, 100);
    s.CreateBrush(0, Rgb(255, 0, 0));
    s.Select(0);
    s.Rectangle(0, 0, 50, 30);
    const Decoded sd = Decode(s.Standard(1));
    ASSERT_TRUE(sd.Ok());
    ASSERT_EQ(sd.layers[0].desc.width, 200u);
    ASSERT_EQ(sd.layers[0].desc.height, 100u);
    ExpectPixels(sd.layers[0], {{30, 30, kRed}, {5, 5, kWhite}, {65, 55, kWhite}});
}

TEST_F(Metafiles, ClippingSavedStatesAndDeletedObjects)
{
    Wmf w;
    w.CreateBrush(0, Rgb(255, 0, 0)); // 0
    w.CreatePen(5, 0, 0);             // 1: the null pen
    w.Select(0);
    w.Select(1);
    // Saved before the clip is set, so that RestoreDC(-1), which goes back to the latest saved
    // state, lifts the clip. Otherwise the rectangle at (60, 50) would be cut away entirely.
    w.SaveDC();
    w.IntersectClip(0, 0, 50, 40);
    w.Rectangle(0, 0, 100, 80);
    w.RestoreDC(-1);
    w.Delete(0);
    w.CreateBrush(0, Rgb(0, 255, 0)); // takes slot 0 again
    w.Select(0);
    w.Rectangle(60, 50, 90, 70);
    // The green brush must stay selected and playback must go on: the probe at (70, 15) checks
    // both.
    w.Select(7); // beyond the table: ignored
    w.Rectangle(60, 10, 90, 20);
    const Decoded d = Decode(w.Placeable(0, 0, 100, 80, 96, 2));
    ASSERT_TRUE(d.Ok());
    ExpectPixels(d.layers[0], {{10, 10, kRed},
                               {49, 39, kRed},
                               {55, 10, kWhite},
                               {10, 45, kWhite},
                               {70, 60, kGreen},
                               {70, 15, kGreen}});
}

TEST_F(Metafiles, TextAndBitmaps)
{
    Wmf w;
    w.CreateFont(-20, "Arial");
    w.Select(0);
    w.SetBkMode(1);
    w.SetTextColor(Rgb(0, 0, 0));
    w.TextOut(10, 5, "Hello");
    // A 2 x 2 bitmap stretched to 20 x 20: red, green over blue, white.
    w.StretchDib(10, 40, 20, 20, 2, 2, metafile_test::Dib24(2, 2, {kRed, kGreen, kBlue, kWhite}));
    const Decoded d = Decode(w.Placeable(0, 0, 120, 70, 96, 1));
    ASSERT_TRUE(d.Ok());
    const Layer& l = d.layers[0];
    // Glyph shapes depend on the font found, so only the amount of ink is checked, together with
    // empty areas to the right of the word and between it and the bitmap.
    EXPECT_GT(InkIn(l, 10, 5, 80, 30), 40);
    EXPECT_EQ(InkIn(l, 85, 0, 120, 35), 0);
    EXPECT_EQ(InkIn(l, 0, 28, 120, 40), 0);
    ExpectPixels(l, {{12, 42, kRed}, {27, 42, kGreen}, {12, 57, kBlue}, {27, 57, kWhite}, {35, 50, kWhite}});
}

TEST_F(Metafiles, EnhancedMetafileShapesTransformsAndPaths)
{
    Emf e;
    // Here the create call names the handle itself. Numbering starts at 1 because handle 0 stands
    // for the metafile.
    e.CreateBrush(1, 0, Rgb(255, 0, 0));
    e.CreateBrush(2, 0, Rgb(0, 0, 255));
    e.CreateBrush(3, 0, Rgb(0, 255, 0));
    e.Select(0x80000000u | 8); // the null pen
    e.Select(1);
    e.Rectangle(10, 10, 40, 40);
    e.SetWorldTransform(2, 0, 0, 2, 0, 0);
    e.Select(2);
    e.Ellipse(25, 5, 45, 25);            // (50, 10) to (90, 50)
    // The last value selects the reset; the six before it are the matrix, which a reset does not
    // use. Still doubled, the triangle would start at (20, 120), outside the picture.
    e.Record(36, {0, 0, 0, 0, 0, 0, 1}); // back to the identity
    e.Select(3);
    e.Record(59, {}); // a path
    // Between the two path records the polygon is only collected. It appears when the path is
    // filled, with the brush selected at that time.
    e.Polygon16({{10, 60}, {40, 60}, {25, 90}});
    e.Record(60, {});
    e.Record(62, {0, 0, 0, 0}); // fill it
    e.Select(0x80000000u | 7);  // the black pen
    // All four points have y 70, so the curve is a straight line and its pixels are predictable.
    e.PolyBezier16({{50, 70}, {60, 70}, {80, 70}, {90, 70}});
    // The frame is in hundredths of a millimetre: 2540 is one inch, hence 96 pixels. The 4 counts
    // three brushes and the reserved handle 0.
    const Decoded d = Decode(e.Bytes(2540, 2540, 4), "emf");
    ASSERT_TRUE(d.Ok()) << int(d.headerResult);
    EXPECT_EQ(d.format, ImageFormatWMF);
    const Layer& l = d.layers[0];
    ASSERT_EQ(l.desc.width, 96u);
    ASSERT_EQ(l.desc.height, 96u);
    ExpectPixels(l, {{20, 20, kRed},
                     {38, 38, kRed},
                     {45, 20, kWhite},
                     {70, 30, kBlue},
                     {52, 12, kWhite},
                     {88, 30, kBlue},
                     {25, 65, kGreen},
                     {12, 85, kWhite},
                     {70, 70, kBlack},
                     {70, 73, kWhite}});
}

TEST_F(Metafiles, EnhancedMetafileMetricMappingTextAndBitmaps)
{
    Emf e;
    e.CreateBrush(1, 0, Rgb(0, 0, 255));
    e.Select(1);
    e.Record(17, {2}); // MM_LOMETRIC: tenths of a millimetre, y upwards
    // With y upwards, negative values lie below the top edge: -100 is 10 mm down.
    e.Rectangle(100, -100, 200, -200);
    // Back to one unit a pixel, so the text and bitmap positions below are plain pixels.
    e.Record(17, {1});
    e.CreateFont(2, -16, "Arial");
    e.Select(2);
    e.TextOutW(5, 60, "Text");
    e.StretchDIBits(60, 60, 30, 30, 2, 2, metafile_test::Dib24(2, 2, {kRed, kGreen, kBlue, kWhite}));
    const Decoded d = Decode(e.Bytes(2540, 2540, 3), "emf");
    ASSERT_TRUE(d.Ok());
    const Layer& l = d.layers[0];
    // 10 mm to 20 mm at 96 dpi: pixels 38 to 76.
    ExpectPixels(l, {{45, 45, kBlue}, {50, 72, kBlue}, {30, 45, kWhite}, {45, 30, kWhite}, {80, 50, kWhite}});
    EXPECT_GT(InkIn(l, 5, 60, 45, 80), 20);
    ExpectPixels(l, {{62, 62, kRed}, {88, 62, kGreen}, {62, 88, kBlue}, {88, 88, kWhite}});
}

TEST_F(Metafiles, DamagedFilesFailWithTheKitCode)
{
    Wmf w;
    w.Rectangle(1, 1, 5, 5);
    const std::string good = w.Placeable(0, 0, 10, 10, 96, 0);
    // The undamaged file has to load first, or the failures below would prove nothing about the
    // damage.
    ASSERT_TRUE(Decode(good).Ok());
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* ext;
    };
    std::string zeroSize = good;
    // 22 bytes of placeable header and 18 of standard header come before the first record. Its
    // size is a 32-bit count of words whose upper half is already 0 for so short a record.
    zeroSize[22 + 18] = 0; // the first record's size: 0 words
    zeroSize[22 + 19] = 0;
    // Left and right are both 5, so the box has height but no width.
    std::string emptyBox = w.Placeable(5, 5, 5, 9, 96, 0);
    Emf e;
    e.Rectangle(1, 1, 5, 5);
    const std::string emf = e.Bytes(2540, 2540, 1);
    std::string badRecord = emf;
    // The header takes 88 bytes; a record starts with a four-byte type, then its length, low byte
    // first.
    badRecord[88 + 4] = 6; // a record length not a multiple of four
    const Case cases[] = {
        {"no end record", w.Placeable(0, 0, 10, 10, 96, 0, false), "wmf"},
        {"cut in a record", good.substr(0, good.size() - 8), "wmf"},
        {"record of no size", zeroSize, "wmf"},
        {"empty box", emptyBox, "wmf"},
        {"no window", Wmf().Standard(0), "wmf"},
        {"text", "not a metafile at all", "wmf"},
        {"emf without end", e.Bytes(2540, 2540, 1, false), "emf"},
        {"emf bad record", badRecord, "emf"},
        {"emf cut header", emf.substr(0, 60), "emf"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Decoded d = Decode(c.bytes, c.ext);
        EXPECT_EQ(d.headerResult, LoaderWrongFormat);
    }
}

TEST_F(Metafiles, OnlyTheExtensionMakesAMetafile)
{
    Wmf w;
    w.Rectangle(1, 1, 5, 5);
    const Decoded d = Decode(w.Placeable(0, 0, 10, 10, 96, 0), "unknown");
    EXPECT_EQ(d.headerResult, LoaderNoLoader);
    // Windows metafile bytes under the other extension still load: the extension leads to the
    // loader, but does not decide which of the two kinds the content is.
    EXPECT_EQ(Decode(w.Placeable(0, 0, 10, 10, 96, 0), "emf").headerResult, LoaderOk);
}

TEST_F(Metafiles, HugeBoxesAreMadeAtMost4096PixelsAndEndlessDrawingStops)
{
    Wmf w;
    w.Rectangle(0, 0, 30000, 2000);
    Decoded d = Decode(w.Placeable(0, 0, 30000, 2000, 96, 0));
    ASSERT_TRUE(d.Ok());
    // The longer side is brought down from 30000 to 4096 and the other keeps the proportion: 2000
    // * 4096 / 30000 is about 273.
    EXPECT_EQ(d.layers[0].desc.width, 4096u);
    EXPECT_EQ(d.layers[0].desc.height, 273u);

    // Thousands of full-picture fills: far more than any real drawing of this size needs.
    Wmf busy;
    // 20000 fills of 400 x 400 pixels come to 3.2 billion pixels. The load must fail as a whole,
    // with the same code as a damaged file, and not return a partly drawn picture.
    for (int i = 0; i < 20000; ++i)
        busy.Rectangle(-32000, -32000, 32000, 32000);
    d = Decode(busy.Placeable(0, 0, 400, 400, 96, 0));
    EXPECT_EQ(d.headerResult, LoaderWrongFormat);
}

TEST(WmfLoader, AnswersAndLimits)
{
    GImageLoaderPool pool;
    GImageLoader* loader = pool.GetLoader(ImageFormatWMF);
    ASSERT_NE(loader, nullptr);
    EXPECT_FALSE(loader->CanSave());
    EXPECT_FALSE(loader->IsStreamLoader());
    EXPECT_TRUE(loader->IsListedForOpen());
    EXPECT_TRUE(loader->HasExtension("emf"));
    // The test owns the image from NewImage. Declared after the pool, it is destroyed before it.
    std::unique_ptr<GImage> image(pool.NewImage());
    image->SetFormat(ImageFormatWMF);
    GLayerDesc desc;
    // Larger than the 4096 pixels a decoded picture is held to, yet no encoding limit may be
    // reported.
    desc.width = 5000;
    desc.height = 5000;
    image->AddLayerDesc(desc);
    GEncodingLimits limits;
    image->GetEncodingLimits(limits);
    EXPECT_TRUE(limits.empty());
}
} // namespace
