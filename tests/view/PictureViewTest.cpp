// The picture view: block loop, coordinate mapping, back buffer, and the composed picture against
// ImageMagick at several zooms.
#include "PictureView.h"
#include "DVDLayoutBackgroundPicture.h"
#include "FakeEffectFactory.h"
#include "GCanvas.h"
#include "Layer.h"
#include "MonitorGammaTable.h"
#include "Object.h"
#include "OracleTools.h"
#include "OverlayObject.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "SkinColors.h"
#include "TestEnv.h"
#include "ViewEffect.h"
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The top byte is zero because the colour is compared as a whole word with back buffer pixels and
// with PixelOnDC, whose results carry no alpha.
constexpr uint32_t kOutside = 0x00A9A9A9;

// Each test gets its own view, so back buffer, effect list and pool setting do not carry over. The
// skin colour and gamma tables live outside the fixture and are set again before each test.
class PictureViewTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        g_skinColors[kPicFrameOutsideColor].SetARGB(kOutside);
        // The threaded test builds other tables; starting from the neutral ones here keeps exact
        // colour comparisons independent of the order of the tests.
        BuildGammaTables(false, 1.0, 1.0, 1.0);
    }

    // The composed picture of the client area, as the back buffer keeps it.
    std::vector<uint32_t> RenderToBuffer(BV::Picture& picture, const GPoint& client, double zoom,
                                         const GPoint& scroll, bool highQuality)
    {
        // EXPECT, since ASSERT needs a function returning void and this one returns the pixels.
        EXPECT_TRUE(view.ResizeBackBuffer(client));
        ViewRequest request;
        request.picture = &picture;
        request.clipRect = GRect::FromSize(client);
        request.clientSize = client;
        request.zoom = zoom;
        request.scrollOffset = scroll;
        request.highQuality = highQuality;
        // The request names neither a canvas nor a destination map, so the frame is read from the
        // back buffer alone.
        view.RenderFrame(request);
        std::vector<uint32_t> pixels;
        // Row by row from the top: window pixel (x, y) ends up at index y * client.x + x, which is
        // how the tests look it up.
        for (int y = 0; y < client.y; ++y)
            for (int x = 0; x < client.x; ++x)
                pixels.push_back(*view.GetBackBuffer()->GetPixelPtr(x, y));
        return pixels;
    }

    // The scratch map needs the memory service before the view is made.
    bool memoryReady = (testenv::UsePixelMemory(), true);
    // Has to stay below memoryReady: members are initialised in the order of their declaration,
    // and SetUp runs only after the whole fixture is constructed, too late for the view's
    // constructor.
    PictureView view;
};

// Coordinates are the layer's own, starting at 0 wherever the layer lies in the picture. The plain
// function pointer accepts lambdas only if they capture nothing.
void FillLayer(BV::Layer& layer, uint32_t (*pixelOf)(int x, int y))
{
    for (int y = 0; y < layer.GetHeight(); ++y)
        for (int x = 0; x < layer.GetWidth(); ++x)
            *layer.GetPixels()->GetPixelPtr(x, y) = pixelOf(x, y);
}

// An opaque pattern whose channels change at different rates in x and y, so a shifted, swapped or
// mirrored pixel is likely to show. For (10, 12): red 374 % 256 = 118, green 522 % 256 = 10, blue
// 1565 % 256 = 29, giving 0xFF760A1D.
uint32_t Varied(int x, int y)
{
    return 0xFF000000u | uint32_t(x * 29 + y * 7) % 256 << 16 | uint32_t(x * 3 + y * 41) % 256 << 8 |
           uint32_t(x * y * 13 + 5) % 256;
}

// Raw RGBA files for ImageMagick.
void WriteRgba(const std::string& path, const BV::Layer& layer)
{
    std::ofstream out(path, std::ios::binary);
    for (int y = 0; y < layer.GetHeight(); ++y)
        for (int x = 0; x < layer.GetWidth(); ++x)
        {
            const uint32_t p = *layer.GetPixels()->GetPixelPtr(x, y);
            // The pixel word holds alpha in its top byte, then red, green and blue, while the raw
            // format wants the bytes as R, G, B, A. Shifting makes the result independent of the
            // machine's byte order.
            const char bytes[4] = {char(p >> 16), char(p >> 8), char(p), char(p >> 24)};
            out.write(bytes, 4);
        }
}

// Three bytes become one word with a zero top byte, the form the back buffer's pixels are compared
// in. A file that cannot be opened gives an empty vector, which the callers' size check then
// reports.
std::vector<uint32_t> ReadRgb(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    std::vector<uint32_t> pixels;
    // The bound i + 2 drops an incomplete pixel at the end and also holds for an empty file, where
    // size() - 2 would wrap around.
    for (size_t i = 0; i + 2 < bytes.size(); i += 3)
        pixels.push_back(uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
    return pixels;
}

// Runs ImageMagick on the raw inputs (each of the size) and reads its RGB output.
std::vector<uint32_t> Oracle(const std::string& dir, const GPoint& size, const std::string& inputs,
                             const std::string& operation)
{
    const std::string out = dir + "/out.rgb";
    // Raw files have no header, so size and depth must stand before the file name.
    const std::string raw = "-size " + std::to_string(size.x) + "x" + std::to_string(size.y) + " -depth 8 ";
    std::string command = "cd '" + dir + "' && convert-im6.q16";
    std::string rest = inputs;
    // Splits the names at single spaces: "bg.rgba obj.rgba" adds two rgba: arguments in that
    // order, the first being the lower image of a composite. At the last name find gives npos,
    // substr takes the remainder, and the emptied rest ends the loop.
    for (size_t at = 0; !rest.empty();)
    {
        at = rest.find(' ');
        command += " " + raw + "rgba:" + rest.substr(0, at);
        rest = at == std::string::npos ? "" : rest.substr(at + 1);
    }
    command += " " + operation + " -depth 8 rgb:" + out;
    // A failed command is reported with its full text but does not stop here; the caller's ASSERT
    // on the pixel count ends the test if the output is short.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadRgb(out);
}

// The largest difference in any one of blue, green and red; the top byte is ignored. For 0x102030
// and 0x112E30 the channels differ by 1, 14 and 0, so the result is 14.
int MaxDifference(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
    return most;
}

TEST_F(PictureViewTest, TwoLayersAtZoom1MatchImageMagicksOver)
{
    REQUIRE_TOOLS("convert-im6.q16");
    BV::Picture picture(GPoint(48, 40));
    FillLayer(*picture.GetLayer(0), Varied);
    auto* object = new BV::Object(GPoint(0, 0), GPoint(48, 40), &picture);
    // Alpha runs from 0x80 to 0x80 + 86 = 214 over the 48 x 40 pixels, so each one is really
    // blended, never copied or skipped. Red reaches 47 * 5 = 235 and stays within its byte.
    FillLayer(*object, [](int x, int y)
              { return uint32_t(0x80 + (x + y) % 100) << 24 | 0x20E0 | uint32_t(x * 5) << 16; });
    ASSERT_TRUE(picture.InsertLayer(object, -1));
    const std::string dir = testenv::MakeScratchDir("view");
    WriteRgba(dir + "/bg.rgba", *picture.GetLayer(0));
    WriteRgba(dir + "/obj.rgba", *object);
    const std::vector<uint32_t> expected =
        Oracle(dir, picture.GetSize(), "bg.rgba obj.rgba", "-compose over -composite");
    const std::vector<uint32_t> got = RenderToBuffer(picture, picture.GetSize(), 1.0, GPoint(0, 0), false);
    ASSERT_EQ(expected.size(), got.size());
    // One level of tolerance per channel, because two blends may round the same fraction
    // differently.
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_LE(MaxDifference(got[i], expected[i]), 1) << "pixel " << i;
}

TEST_F(PictureViewTest, Zoom2MatchesSampleExactly)
{
    REQUIRE_TOOLS("convert-im6.q16");
    BV::Picture picture(GPoint(150, 70));
    FillLayer(*picture.GetLayer(0), Varied);
    const std::string dir = testenv::MakeScratchDir("view");
    WriteRgba(dir + "/bg.rgba", *picture.GetLayer(0));
    // -sample repeats pixels without averaging them, so the comparison below can demand equality
    // instead of a tolerance.
    const std::vector<uint32_t> expected = Oracle(dir, picture.GetSize(), "bg.rgba", "-sample 200%");
    // 300 x 140 pixels: the window spans two block columns.
    const std::vector<uint32_t> got = RenderToBuffer(picture, GPoint(300, 140), 2.0, GPoint(0, 0), false);
    ASSERT_EQ(expected.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], expected[i]) << "pixel " << i;
}

TEST_F(PictureViewTest, Zoom3SteppingRepeatsPixelsByTheFixedPointRule)
{
    BV::Picture picture(GPoint(8, 1));
    // The value x * 10 sits in blue alone, so a window pixel tells directly which picture pixel it
    // was taken from.
    FillLayer(*picture.GetLayer(0), [](int x, int) { return 0xFF000000u | uint32_t(x * 10); });
    // A step of 65536 / 3 truncated lags behind: the fourth window pixel still shows picture pixel 0.
    const int reference[12] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3};
    // The step is 21845. Window pixel 3 is at 65535, one short of picture pixel 1, and pixel 4 at
    // 87380 is the first to reach it. In the same way pixel 6 at 131070 still shows 1 and pixel 9
    // at 196605 still shows 2.
    const std::vector<uint32_t> got = RenderToBuffer(picture, GPoint(12, 1), 3.0, GPoint(0, 0), false);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(got[x], uint32_t(reference[x] * 10)) << x;
}

TEST_F(PictureViewTest, HighQualityHalfMatchesBoxResize)
{
    REQUIRE_TOOLS("convert-im6.q16");
    BV::Picture picture(GPoint(64, 48));
    FillLayer(*picture.GetLayer(0), Varied);
    const std::string dir = testenv::MakeScratchDir("view");
    WriteRgba(dir + "/bg.rgba", *picture.GetLayer(0));
    const std::vector<uint32_t> expected =
        Oracle(dir, picture.GetSize(), "bg.rgba", "-filter box -resize 50%");
    // At half size each window pixel is the average of a 2 x 2 square of picture pixels, which is
    // also what a box filter at 50% takes.
    const std::vector<uint32_t> got = RenderToBuffer(picture, GPoint(32, 24), 0.5, GPoint(0, 0), true);
    ASSERT_EQ(expected.size(), got.size());
    // Averages may be rounded at several stages on either side, hence two levels of tolerance.
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_LE(MaxDifference(got[i], expected[i]), 2) << "pixel " << i;
}

TEST_F(PictureViewTest, OutsideColourAroundAndCheckerboardFromThePictureCorner)
{
    BV::Picture picture(GPoint(20, 12));
    // White with zero alpha: if the colour of a clear pixel leaked through, the grey squares would
    // turn white.
    FillLayer(*picture.GetLayer(0), [](int, int) { return 0x00FFFFFFu; });
    // The picture's corner at window (5, 3).
    const std::vector<uint32_t> got = RenderToBuffer(picture, GPoint(40, 30), 1.0, GPoint(-5, -3), false);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const bool inPicture = x >= 5 && x < 25 && y >= 3 && y < 15;
            // Squares of 8 pixels counted from the picture's corner, not the window's: (5, 3) is
            // grey, (13, 3) gives 8 / 8 = 1 and is white, (13, 11) gives 2 and is grey again. The
            // value is also computed outside the picture, where the next line does not use it.
            const uint32_t checker = ((x - 5) / 8 + (y - 3) / 8) % 2 ? 0x00FFFFFFu : 0x00D0D0D0u;
            ASSERT_EQ(got[size_t(y) * 40 + x], inPicture ? checker : kOutside) << x << "," << y;
        }
}

// Records where the block loop drew.
class BlockRecorder : public OverlayObject
{
  public:
    // Overlay objects start hidden, so it must show itself to be drawn.
    BlockRecorder() { SetVisible(true); }
    // Far larger than any window here, so no block is left out for lying beside the object.
    GRect GetBounds() const override { return GRect(-10000, -10000, 10000, 10000); }
    void Draw(const OverlayDrawContext& context) override
    {
        // The origin is the block's corner in window coordinates; the visible rectangle is
        // relative to that corner.
        origins.push_back(context.origin);
        visible.push_back(context.visible);
    }
    std::vector<GPoint> origins;
    std::vector<GRect> visible;
};

TEST_F(PictureViewTest, BlocksStartAtTheTargetCorner)
{
    BV::Picture picture(GPoint(1000, 1000));
    BlockRecorder recorder;
    OverlayObjectVector tool;
    tool.push_back(&recorder);
    OverlayObjectVectors lists;
    // The lists hold pointers, so recorder and tool must live as long as requests use them.
    lists.push_back(&tool);
    PixMapARGB32 destination(GPoint(700, 400));
    ViewRequest request;
    request.picture = &picture;
    request.destinationMap = &destination;
    request.overlayLists = &lists;
    request.clipRect = GRect(10, 20, 610, 320);
    request.clientSize = GPoint(700, 400);
    view.RenderSelection(request);
    // Blocks are 256 pixels a side and are laid from the clip rectangle's corner, not from
    // multiples of 256: 10, 266, 522 across and 20, 276 down, a whole row before the next.
    const std::vector<GPoint> origins = {{10, 20}, {266, 20}, {522, 20}, {10, 276}, {266, 276}, {522, 276}};
    EXPECT_EQ(recorder.origins, origins);
    ASSERT_EQ(recorder.visible.size(), 6u);
    EXPECT_EQ(recorder.visible[0], GRect(0, 0, 256, 256));
    // The last column is cut at the clip's right edge, 610 - 522 = 88, and the last row at its
    // bottom, 320 - 276 = 44.
    EXPECT_EQ(recorder.visible[2], GRect(0, 0, 88, 256));
    EXPECT_EQ(recorder.visible[5], GRect(0, 0, 88, 44));
    // An empty clip rectangle renders nothing.
    request.clipRect = GRect();
    view.RenderSelection(request);
    // Still the six from before, so the block loop did not run even once.
    EXPECT_EQ(recorder.origins.size(), 6u);
}

TEST_F(PictureViewTest, CoordinatesRoundTripAtZoom2WithScrolling)
{
    const GPoint scroll(37, 11);
    // The mapping functions are static and need only zoom and scroll, so the test does without a
    // picture or a request.
    const PictureView::Mapping mapping = PictureView::MakeMapping(2.0, scroll);
    for (const GPoint p : {GPoint(0, 0), GPoint(19, 6), GPoint(100, 250), GPoint(1234, 777)})
    {
        const GRect window = PictureView::PictureToWindow(mapping, GRect(p.x, p.y, p.x + 1, p.y + 1));
        // A picture point lies at 2p - scroll. For (19, 6) that is the square (1, 1, 3, 3), and
        // both columns lead back: (1 + 37) / 2 and (2 + 37) / 2 are 19. The point (0, 0) falls at
        // (-37, -11), which covers negative window coordinates.
        EXPECT_EQ(window, GRect(2 * p.x - 37, 2 * p.y - 11, 2 * p.x - 35, 2 * p.y - 9));
        // Every window pixel of the square samples the picture pixel.
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                EXPECT_EQ(PictureView::WindowToPicture(mapping, GPoint(window.left + dx, window.top + dy)),
                          p);
    }
    EXPECT_EQ(PictureView::PictureExtent(GPoint(50, 30), 2.0, scroll), GRect(-37, -11, 63, 49));
}

TEST_F(PictureViewTest, WidePicturesRenderBeyond32767Pixels)
{
    BV::Picture picture(GPoint(40000, 4));
    // y stays below 4 and fits in the four low bits, and 39999 << 4 still fits in 24 bits, so each
    // pixel names its own column and row without touching alpha.
    FillLayer(*picture.GetLayer(0),
              [](int x, int y) { return 0xFF000000u | uint32_t(x) << 4 | uint32_t(y); });
    // The window shows columns 39700 to 39999, the picture's last 300, all beyond the range of a
    // signed 16-bit coordinate.
    const std::vector<uint32_t> got = RenderToBuffer(picture, GPoint(300, 4), 1.0, GPoint(39700, 0), false);
    for (int x : {0, 150, 299})
        EXPECT_EQ(got[size_t(2) * 300 + x], (uint32_t(39700 + x) << 4 | 2) & 0x00FFFFFF) << x;
}

TEST_F(PictureViewTest, ScrollBackBufferMovesContentsAndIgnoresWholeShifts)
{
    // With nothing to move the call counts as a success, so a caller may scroll before the first
    // frame.
    ASSERT_TRUE(view.ScrollBackBuffer(5, 5)) << "without a back buffer";
    ASSERT_TRUE(view.ResizeBackBuffer(GPoint(10, 6)));
    PixMapARGB32& buffer = *view.GetBackBuffer();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            *buffer.GetPixelPtr(x, y) = uint32_t(y * 10 + x);
    // Scrolled so that the contents move 3 right and 2 up.
    EXPECT_TRUE(view.ScrollBackBuffer(3, -2));
    // Pixel (3, 0) comes from (0, 2), value 20, and (9, 3) from (6, 5), value 56. The strips
    // uncovered at the left and bottom are not checked, so their contents are not something to
    // rely on.
    EXPECT_EQ(*buffer.GetPixelPtr(3, 0), uint32_t(20));
    EXPECT_EQ(*buffer.GetPixelPtr(9, 3), uint32_t(56));
    const std::vector<uint32_t> before(reinterpret_cast<uint32_t*>(buffer.GetBits()),
                                       reinterpret_cast<uint32_t*>(buffer.GetBits()) + 60);
    // A shift by the full width or height, or more, leaves nothing to keep, and the buffer must
    // stay untouched. One axis is enough, as (-40, 2) shows, and 1 << 30 probes for overflow in
    // the size arithmetic.
    for (const GPoint shift : {GPoint(10, 0), GPoint(0, -6), GPoint(-40, 2), GPoint(1 << 30, 0)})
    {
        EXPECT_TRUE(view.ScrollBackBuffer(shift.x, shift.y));
        EXPECT_EQ(std::vector<uint32_t>(reinterpret_cast<uint32_t*>(buffer.GetBits()),
                                        reinterpret_cast<uint32_t*>(buffer.GetBits()) + 60),
                  before);
    }
}

TEST_F(PictureViewTest, TheSelectionOutlineIsRedrawnOnlyWhenTheRequestShowsIt)
{
    BV::Picture picture(GPoint(40, 30));
    // Mid grey differs from both the black and the white stripes of the outline, so each outline
    // pixel counts as changed whatever the phase.
    FillLayer(*picture.GetLayer(0), [](int, int) { return 0xFF808080u; });
    ASSERT_TRUE(picture.SelectRectangleNow(0, GRect(5, 5, 25, 20), 0));
    const GPoint client(60, 40);
    // Fills the back buffer that both redraws below start from; RenderSelection does not compose
    // the layers itself.
    const std::vector<uint32_t> composed = RenderToBuffer(picture, client, 1.0, GPoint(), false);
    // The outline's redraw goes over the back buffer into a map of the window's size.
    const auto redraw = [&](bool shown)
    {
        PixMapARGB32 window(client);
        ViewRequest request;
        request.picture = &picture;
        request.destinationMap = &window;
        request.clipRect = GRect::FromSize(client);
        request.clientSize = client;
        request.drawSelection = shown;
        view.RenderSelection(request);
        int outline = 0;
        for (int y = 0; y < client.y; ++y)
            for (int x = 0; x < client.x; ++x)
                outline +=
                    (*window.GetPixelPtr(x, y) & 0xFFFFFF) != (composed[size_t(y) * client.x + x] & 0xFFFFFF);
        return outline;
    };
    // Every pixel of the frame around the selection, and none when it is switched off.
    EXPECT_EQ(redraw(true), 2 * (20 + 15) - 4);
    EXPECT_EQ(redraw(false), 0);
}

TEST_F(PictureViewTest, ViewEffectsAreListedInOrderAndRemovedOnce)
{
    int a = 0, b = 0;
    // These are only addresses to tell apart. Nothing valid lies behind them, so no frame may be
    // rendered while they are listed.
    auto* first = reinterpret_cast<ViewEffect*>(&a);
    auto* second = reinterpret_cast<ViewEffect*>(&b);
    view.AddViewEffect(first);
    view.AddViewEffect(second);
    // An address that was never added is refused and the list keeps its size.
    EXPECT_FALSE(view.RemoveViewEffect(reinterpret_cast<ViewEffect*>(&view)));
    EXPECT_EQ(view.GetViewEffects().size(), 2u);
    EXPECT_TRUE(view.RemoveViewEffect(first));
    EXPECT_FALSE(view.RemoveViewEffect(first));
    ASSERT_EQ(view.GetViewEffects().size(), 1u);
    EXPECT_EQ(view.GetViewEffects()[0], second);
    // Takes the last made-up address out, so the view goes through its destruction with an empty
    // list.
    view.RemoveViewEffect(second);
}

TEST_F(PictureViewTest, ThumbnailFitsThePictureAtTheOrigin)
{
    BV::Picture picture(GPoint(40, 20));
    FillLayer(*picture.GetLayer(0),
              [](int x, int y) { return 0xFF000000u | uint32_t(x) << 8 | uint32_t(y); });
    PixMapARGB32 destination(GPoint(40, 30));
    for (int y = 0; y < 30; ++y)
        std::fill_n(destination.GetPixelPtr(0, y), 40, 0x12345678u);
    ViewRequest request;
    request.picture = &picture;
    request.destinationMap = &destination;
    request.clipRect = GRect(0, 0, 40, 30);
    request.destinationOrigin = GPoint(5, 7);
    request.thumbnailSize = GPoint(20, 10);
    view.RenderThumbnail(request);
    EXPECT_EQ(*destination.GetPixelPtr(5, 7), 0x00000000u);
    // The thumbnail covers window pixels (5, 7) to (24, 16). The last of them is its pixel (19,
    // 9), which at half scale shows picture pixel (38, 18).
    EXPECT_EQ(*destination.GetPixelPtr(24, 16), uint32_t(38 << 8 | 18));
    EXPECT_EQ(*destination.GetPixelPtr(4, 7), 0x12345678u);
    EXPECT_EQ(*destination.GetPixelPtr(25, 7), 0x12345678u) << "cut to the thumbnail's width";
    EXPECT_EQ(*destination.GetPixelPtr(5, 17), 0x12345678u);
}

TEST_F(PictureViewTest, AThumbnailDrawsNothingBeyondThePictureItCovers)
{
    // 40 x 30 into 77 x 58 (the shape rounded down): the scale is 77 / 40, so the picture covers
    // 57.75 rows and the last row of the size stays the caller's.
    BV::Picture picture(GPoint(40, 30));
    FillLayer(*picture.GetLayer(0), [](int, int) { return 0xFFFF0000u; });
    PixMapARGB32 destination(GPoint(80, 60));
    for (int y = 0; y < 60; ++y)
        std::fill_n(destination.GetPixelPtr(0, y), 80, 0x12345678u);
    ViewRequest request;
    request.picture = &picture;
    request.destinationMap = &destination;
    request.clipRect = GRect(0, 0, 80, 60);
    request.thumbnailSize = GPoint(77, 58);
    view.RenderThumbnail(request);
    EXPECT_EQ(*destination.GetPixelPtr(0, 0) & 0xFFFFFFu, 0xFF0000u);
    // The last column, 76, and the last row that the picture covers completely, 56.
    EXPECT_EQ(*destination.GetPixelPtr(76, 56) & 0xFFFFFFu, 0xFF0000u);
    // The whole row is checked, including columns 77 to 79 beyond the thumbnail's width.
    for (int x = 0; x < 80; ++x)
        ASSERT_EQ(*destination.GetPixelPtr(x, 57), 0x12345678u) << x;
    EXPECT_EQ(*destination.GetPixelPtr(77, 10), 0x12345678u);
}

// A memory device context with a bitmap of the size selected.
struct MemoryDC
{
    MemoryDC(int w, int h)
    {
        dc = CreateCompatibleDC(nullptr);
        HDC screen = GetDC(nullptr);
        // Made for the screen and not for the new memory context: that one starts with a
        // monochrome bitmap, and a bitmap compatible with it would be monochrome too.
        bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
    }
    ~MemoryDC()
    {
        // GDI does not delete a bitmap while it is selected into a context, so the original one
        // goes back in first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// A COLORREF keeps red in the low byte; this puts it back in the order of the picture's pixels,
// with a zero top byte. Outside the bitmap GetPixel returns CLR_INVALID, which would read as white
// here.
uint32_t PixelOnDC(HDC dc, int x, int y)
{
    const COLORREF c = GetPixel(dc, x, y);
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

TEST_F(PictureViewTest, FramesReachTheCanvasAndSelectionRedrawsComeFromTheBackBuffer)
{
    BV::Picture picture(GPoint(200, 100));
    FillLayer(*picture.GetLayer(0), Varied);
    ASSERT_TRUE(picture.SelectRectangleNow(0, GRect(10, 10, 30, 20), 0));
    MemoryDC mem(300, 140);
    GCanvas canvas(mem.dc);
    ASSERT_TRUE(view.ResizeBackBuffer(GPoint(300, 140)));
    ViewRequest request;
    request.picture = &picture;
    request.canvas = &canvas;
    request.clipRect = GRect(0, 0, 300, 140);
    request.clientSize = GPoint(300, 140);
    // A negative scroll moves the picture inward: its corner lies at window (20, 10) and its last
    // pixel at (219, 109), so (250, 130) is outside.
    request.scrollOffset = GPoint(-20, -10);
    view.RenderFrame(request);
    // Picture pixel (p) at window (p + 20, 10 + p); the outline on the selection's edge; outside beyond.
    EXPECT_EQ(PixelOnDC(mem.dc, 20 + 50, 10 + 40), Varied(50, 40) & 0x00FFFFFF);
    EXPECT_EQ(PixelOnDC(mem.dc, 20 + 199, 10 + 99), Varied(199, 99) & 0x00FFFFFF)
        << "across the block border";
    EXPECT_EQ(PixelOnDC(mem.dc, 250, 130), kOutside);
    const int wx = 20 + 10, wy = 10 + 12;
    // The stripes are 4 pixels wide along x + y. Here wx + wy = 52, and 52 / 4 = 13 is odd, so the
    // pixel is white. With phase 1 below, 51 / 4 = 12 is even and the same pixel must turn black.
    const uint32_t stripe = ((wx + wy) / 4 % 2) ? 0x00FFFFFFu : 0u;
    EXPECT_EQ(PixelOnDC(mem.dc, wx, wy), stripe);
    EXPECT_EQ(*view.GetBackBuffer()->GetPixelPtr(wx, wy), Varied(10, 12) & 0x00FFFFFF)
        << "the back buffer keeps the picture without the outline";
    // The layers change but are not composed again: the next phase of the outline over the kept picture.
    FillLayer(*picture.GetLayer(0), [](int, int) { return 0xFF000000u; });
    request.animationPhase = 1;
    request.clipRect = GRect(0, 0, 100, 60);
    view.RenderSelection(request);
    EXPECT_EQ(PixelOnDC(mem.dc, 20 + 5, 10 + 5), Varied(5, 5) & 0x00FFFFFF);
    EXPECT_EQ(PixelOnDC(mem.dc, wx, wy), ((wx + wy - 1) / 4 % 2) ? 0x00FFFFFFu : 0u);
    // A frame without a canvas only refreshes the back buffer.
    request.canvas = nullptr;
    request.clipRect = GRect(0, 0, 300, 140);
    view.RenderFrame(request);
    EXPECT_EQ(*view.GetBackBuffer()->GetPixelPtr(20 + 50, 10 + 40), 0u);
    // The canvas still shows the old pattern while the back buffer is already black, so the frame
    // did not reach it.
    EXPECT_EQ(PixelOnDC(mem.dc, 20 + 50, 10 + 40), Varied(50, 40) & 0x00FFFFFF);
}

// Inverts its rectangle in the blocks and notes the threads it was drawn on.
class InvertingOverlay : public OverlayObject
{
  public:
    explicit InvertingOverlay(const GRect& rect) : m_rect(rect) { SetVisible(true); }
    GRect GetBounds() const override { return m_rect; }
    void Draw(const OverlayDrawContext& context) override
    {
        // The list has no lock; it relies on the rule this overlay is there to check, that
        // overlays are drawn on the calling thread.
        threads.push_back(std::this_thread::get_id());
        // Moves the window rectangle into block coordinates and cuts it to the block. For x from
        // 250 to 520 and a block at 256, that gives -6 to 264, cut to 0 to 256. Without the cut it
        // would write outside the block's pixels.
        const GRect in = (m_rect - context.origin).Intersect(context.visible);
        for (int y = in.top; y < in.bottom; ++y)
            for (int x = in.left; x < in.right; ++x)
                *context.target->GetPixelPtr(x, y) ^= 0x00FFFFFFu;
    }
    std::vector<std::thread::id> threads;

  private:
    GRect m_rect;
};

TEST_F(PictureViewTest, ThreadedFramesEqualOneThreadPixelForPixel)
{
    // An opaque background; a translucent object hanging over the top-left edge; an object with opaque,
    // translucent and clear pixels in another mix over the top; a hidden layer; a selection and an overlay.
    BV::Picture picture(GPoint(700, 450));
    FillLayer(*picture.GetLayer(0), Varied);
    auto* veil = new BV::Object(GPoint(-30, 40), GPoint(500, 300), &picture);
    // Alpha takes values over the whole range from 0 to 255, and swapping x and y in Varied gives
    // the layer a pattern unlike the background's.
    FillLayer(*veil,
              [](int x, int y) { return uint32_t(x * 7 + y * 3) % 256 << 24 | (Varied(y, x) & 0xFFFFFF); });
    veil->SetTransparency(30);
    picture.InsertLayer(veil, -1);
    auto* patches = new BV::Object(GPoint(200, -20), GPoint(400, 420), &picture);
    FillLayer(*patches,
              [](int x, int y)
              {
                  // Cells of 40 x 30 pixels: the one at (0, 0) is opaque, at (40, 0) translucent
                  // and at (80, 0) clear, so runs of each kind meet inside a block.
                  const uint32_t alpha = (x / 40 + y / 30) % 3 == 0 ? 0xFF : (x / 40) % 3 == 1 ? 0x50 : 0;
                  return alpha << 24 | (Varied(x + 3, y) & 0xFFFFFF);
              });
    patches->SetMixOp(PixMapARGB32::MixDifference);
    picture.InsertLayer(patches, -1);
    auto* hidden = new BV::Object(GPoint(0, 0), GPoint(700, 450), &picture);
    FillLayer(*hidden, [](int, int) { return 0xFF00FF00u; });
    hidden->SetVisible(false);
    picture.InsertLayer(hidden, -1);
    ASSERT_TRUE(picture.SelectRectangleNow(0, GRect(100, 80, 420, 300), 0));
    InvertingOverlay overlay(GRect(250, 100, 520, 180));
    OverlayObjectVector tool;
    tool.push_back(&overlay);
    OverlayObjectVectors lists;
    lists.push_back(&tool);

    const GPoint client(600, 400);
    // Declared before the view that uses it, so it is destroyed after that view.
    WorkerPool pool(4);
    PictureView threaded;
    threaded.SetWorkerPool(&pool);
    // Without a pool this view composes on the calling thread and serves as the reference.
    view.SetWorkerPool(nullptr);
    ASSERT_TRUE(view.ResizeBackBuffer(client));
    ASSERT_TRUE(threaded.ResizeBackBuffer(client));
    // One bitmap per view, kept through all cases. The first case covers the whole client area, so
    // where a later clip is smaller both keep the same earlier pixels and the full comparison
    // still holds.
    MemoryDC oneDC(client.x, client.y), manyDC(client.x, client.y);
    GCanvas oneCanvas(oneDC.dc), manyCanvas(manyDC.dc);
    struct Case
    {
        double zoom;
        bool highQuality;
        GPoint scroll;
        GRect clip;
        bool gamma;
    };
    // Together they cover zooms at, below and above 1, box filtering and sampling, clips that do
    // not start at the corner, scrolling both ways and changed gamma.
    const Case cases[] = {
        {1.0, false, GPoint(0, 0), GRect(0, 0, 600, 400), false},
        {1.0, false, GPoint(-40, -30), GRect(5, 7, 590, 395), true},
        {0.37, true, GPoint(0, 0), GRect(0, 0, 600, 400), false},
        {0.37, false, GPoint(-10, 0), GRect(0, 0, 600, 400), false},
        {0.2, true, GPoint(-50, -60), GRect(3, 0, 600, 390), true},
        {2.5, false, GPoint(100, 50), GRect(0, 0, 600, 400), false},
        {3.0, true, GPoint(700, 500), GRect(0, 0, 600, 400), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << (c.highQuality ? " high quality" : "")
                                        << " scroll " << c.scroll.x << "," << c.scroll.y);
        BuildGammaTables(c.gamma, 2.0, 1.0, 0.5);
        ViewRequest request;
        request.picture = &picture;
        request.overlayLists = &lists;
        request.clipRect = c.clip;
        request.clientSize = client;
        request.zoom = c.zoom;
        request.highQuality = c.highQuality;
        request.scrollOffset = c.scroll;
        request.animationPhase = 3;
        // Without a canvas the back buffer alone; with one, the outline and the overlay too.
        for (const bool withCanvas : {false, true})
        {
            // Cleared for each pass, so that the check for emptiness speaks of these two frames
            // only.
            overlay.threads.clear();
            request.canvas = withCanvas ? &oneCanvas : nullptr;
            view.RenderFrame(request);
            request.canvas = withCanvas ? &manyCanvas : nullptr;
            threaded.RenderFrame(request);
            for (const std::thread::id& thread : overlay.threads)
                ASSERT_EQ(thread, std::this_thread::get_id()) << "overlays draw on the calling thread only";
            EXPECT_EQ(overlay.threads.empty(), !withCanvas) << "overlays go only where a canvas is";
            for (int y = 0; y < client.y; ++y)
                for (int x = 0; x < client.x; ++x)
                    ASSERT_EQ(*threaded.GetBackBuffer()->GetPixelPtr(x, y),
                              *view.GetBackBuffer()->GetPixelPtr(x, y))
                        << "back buffer at " << x << "," << y;
        }
        for (int y = 0; y < client.y; ++y)
            for (int x = 0; x < client.x; ++x)
                ASSERT_EQ(PixelOnDC(manyDC.dc, x, y), PixelOnDC(oneDC.dc, x, y))
                    << "canvas at " << x << "," << y;
        // Equal pixels alone would also pass if both views drew nothing or both drew the hidden
        // green layer over everything. More than 20 colours along one row rule that out.
        std::set<uint32_t> shades;
        for (int x = 0; x < client.x; ++x)
            shades.insert(PixelOnDC(manyDC.dc, x, 100));
        EXPECT_GT(shades.size(), 20u) << "the canvas shows the picture";
    }
    // A failed ASSERT returns before this line; the next test of the fixture then gets neutral
    // tables from SetUp.
    BuildGammaTables(false, 1.0, 1.0, 1.0);
}

// The shared pool's threads wait for the first frame with enough picture to need them: a small photo
// is composed on the calling thread, and a large one in parallel, the same pixels either way.
TEST_F(PictureViewTest, TheSharedPoolStartsWithTheFirstLargeFrame)
{
    // The pool is shared by the whole process and the last case expects to see it start, so the
    // test means nothing once it is running.
    if (WorkerPool::SharedStarted())
        GTEST_SKIP() << "the shared pool was started by an earlier test of this process";
    PictureView alone;
    // The comparison view must not use the shared pool, or it could start the threads itself.
    alone.SetWorkerPool(nullptr);
    struct Case
    {
        GPoint picture;
        GPoint client;
        double zoom;
        bool starts;
    };
    // The order matters: SharedStarted stays true once the pool runs, so the cases that must not
    // start it come first. What counts is the picture area shown: 86400 pixels, then 200 x 150 =
    // 30000, then 265200, though the window is the same size each time.
    const Case cases[] = {
        {GPoint(360, 240), GPoint(900, 700), 1.0, false},   // a small photo in a large window
        {GPoint(2000, 1500), GPoint(900, 700), 0.1, false}, // a large one zoomed out small
        {GPoint(520, 510), GPoint(900, 700), 1.0, true},    // just over the threshold
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.picture.x << "x" << c.picture.y << " at " << c.zoom);
        BV::Picture picture(c.picture);
        FillLayer(*picture.GetLayer(0), Varied);
        const std::vector<uint32_t> shared = RenderToBuffer(picture, c.client, c.zoom, GPoint(0, 0), false);
        // Asked right after the fixture's view has rendered, which was given no pool of its own
        // and so falls back on the shared one.
        EXPECT_EQ(WorkerPool::SharedStarted(), c.starts);
        ASSERT_TRUE(alone.ResizeBackBuffer(c.client));
        ViewRequest request;
        request.picture = &picture;
        request.clipRect = GRect::FromSize(c.client);
        request.clientSize = c.client;
        request.zoom = c.zoom;
        alone.RenderFrame(request);
        for (int y = 0; y < c.client.y; ++y)
            for (int x = 0; x < c.client.x; ++x)
                ASSERT_EQ(shared[size_t(y) * c.client.x + x], *alone.GetBackBuffer()->GetPixelPtr(x, y))
                    << "at " << x << "," << y;
    }
}

} // namespace

namespace
{

// Inverts the colour of every pixel it is run on and keeps the rectangles it was given.
class InvertingEffect : public testfx::FakeEffect
{
  public:
    InvertingEffect() : FakeEffect(6, testfx::FakeEffectInfo{"Invert", 0}) {}
    int Apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32&, const PixChannel*) override
    {
        // Right and bottom are exclusive. Inverting twice restores the colour, so a pixel that the
        // effect is laid on twice, say where blocks meet, shows up as plain.
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                *destination.GetPixelPtr(x, y) ^= 0x00FFFFFFu;
        return 1;
    }
};

class InvertingFactory : public EffectFactory
{
  public:
    // Ignores the id and the other arguments: whatever is asked for, the result is a new inverting
    // effect.
    Effect* CreateEffect(EffectId, bool, int) override { return new InvertingEffect; }
};

} // namespace

TEST_F(PictureViewTest, FramesLayTheViewEffectsOverTheirPictureRectangles)
{
    BV::Picture picture(GPoint(100, 60));
    FillLayer(*picture.GetLayer(0), Varied);
    InvertingFactory factory;
    bool ok = false;
    // The constructor reports through ok whether it got its effect. The factory is declared
    // earlier and so outlives this object.
    ViewEffect darken(6, GRect(10, 5, 30, 20), ok, &factory);
    ASSERT_TRUE(ok);
    const GPoint client(150, 100);
    const GPoint scroll(6, 4);
    // Zoom 2 scrolled by (6, 4): picture point p shows at window 2p - scroll.
    const std::vector<uint32_t> plain = RenderToBuffer(picture, client, 2.0, scroll, false);
    view.AddViewEffect(&darken);
    const std::vector<uint32_t> effected = RenderToBuffer(picture, client, 2.0, scroll, false);
    // The list holds a pointer to a local, and the view belongs to the fixture and outlives it, so
    // it must be taken out before the test body ends.
    view.RemoveViewEffect(&darken);
    // The effect's rectangle in the window: (14, 6, 54, 36). Pixels just outside must equal the
    // plain frame exactly, so a rectangle rounded outward would fail.
    const GRect window(2 * 10 - 6, 2 * 5 - 4, 2 * 30 - 6, 2 * 20 - 4);
    for (int y = 0; y < client.y; ++y)
        for (int x = 0; x < client.x; ++x)
        {
            const size_t i = size_t(y) * client.x + x;
            const bool inside = window.Contains(GPoint(x, y));
            ASSERT_EQ(effected[i], inside ? plain[i] ^ 0x00FFFFFFu : plain[i]) << x << ", " << y;
        }
    // Without the effect the frame is the plain picture again.
    EXPECT_EQ(RenderToBuffer(picture, client, 2.0, scroll, false), plain);
}

TEST_F(PictureViewTest, TheForegroundOfADvdLayoutIsDrawnOnlyWhenAsked)
{
    BV::Picture source(GPoint(80, 50));
    FillLayer(*source.GetLayer(0), Varied);
    // The foreground: opaque red in a square, clear elsewhere.
    BV::Picture foreground(GPoint(80, 50));
    FillLayer(*foreground.GetLayer(0), [](int x, int y)
              { return x >= 20 && x < 40 && y >= 10 && y < 30 ? 0xFFFF0000u : 0x00000000u; });
    DVDLayoutBackgroundPicture layout(source, foreground);
    const GPoint client(100, 70);
    // The cast gives both list entries the same type, which the braced list needs.
    for (WorkerPool* pool : {static_cast<WorkerPool*>(nullptr), &WorkerPool::Shared()})
    {
        view.SetWorkerPool(pool);
        SCOPED_TRACE(pool ? "threaded" : "one thread");
        EXPECT_TRUE(view.ResizeBackBuffer(client));
        // With the foreground first and without it second, into the same back buffer: the second
        // frame must bring the source picture back where the red square was.
        for (const bool draw : {true, false})
        {
            ViewRequest request;
            request.picture = &layout;
            request.clipRect = GRect::FromSize(client);
            request.clientSize = client;
            request.drawForeground = draw;
            view.RenderFrame(request);
            const PixMapARGB32& shown = *view.GetBackBuffer();
            EXPECT_EQ(*shown.GetPixelPtr(25, 15) & 0xFFFFFFu, draw ? 0xFF0000u : Varied(25, 15) & 0xFFFFFFu);
            // (39, 29) is the last pixel of the square and (40, 29) the first one beside it, so
            // the edge is exact to the pixel.
            EXPECT_EQ(*shown.GetPixelPtr(39, 29) & 0xFFFFFFu, draw ? 0xFF0000u : Varied(39, 29) & 0xFFFFFFu);
            EXPECT_EQ(*shown.GetPixelPtr(40, 29) & 0xFFFFFFu, Varied(40, 29) & 0xFFFFFFu);
            EXPECT_EQ(*shown.GetPixelPtr(5, 5) & 0xFFFFFFu, Varied(5, 5) & 0xFFFFFFu);
        }
    }
    // Other pictures have no foreground: the flag leaves them as they are.
    ViewRequest request;
    request.picture = &source;
    request.clipRect = GRect::FromSize(client);
    request.clientSize = client;
    request.drawForeground = true;
    view.RenderFrame(request);
    EXPECT_EQ(*view.GetBackBuffer()->GetPixelPtr(25, 15) & 0xFFFFFFu, Varied(25, 15) & 0xFFFFFFu);
}
