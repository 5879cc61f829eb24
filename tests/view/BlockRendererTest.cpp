// The drawing operations that compose one block of a picture view.
#include "BlockContext.h"
#include "FrameBlockRenderer.h"
#include "Layer.h"
#include "Object.h"
#include "OverlayObject.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelBlend.h"
#include "PixelMemory.h"
#include "ShapeRect.h"
#include "ThumbnailBlockRenderer.h"
#include "ViewEffect.h"

#include <EffectFactory.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace
{

constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kGrey = 0x00D0D0D0;
// The colours expected from drawing in these tests have a zero top byte, so the marker's 0x12
// tells an untouched pixel from a drawn one.
constexpr uint32_t kMarker = 0x12345678;

class BlockRendererTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        scratch = std::make_unique<PixMapARGB32>(GPoint(256, 256));
        scratch->Fill(GColor(kMarker));
        for (int y = 0; y < 256; ++y)
            std::fill_n(scratch->GetPixelPtr(0, y), 256, kMarker);
    }

    // The block at the window's corner, the picture's top-left at the window's corner, scrolled by nothing.
    BlockContext Context(BV::Picture& picture, int64_t step)
    {
        // The step is picture pixels per window pixel in 16.16: 0x10000 is zoom 1, 0x8000 zoom 2,
        // 0x20000 zoom 0.5. The extent rounds down, so 5 columns at zoom 0.5 give 2; a test that
        // needs the partly covered last pixel sets picturePart itself. The context holds plain
        // pointers, so the picture and the scratch map must outlive it.
        BlockContext c;
        c.picture = &picture;
        c.scratchMap = scratch.get();
        c.step = step;
        const int64_t w = (int64_t(picture.GetWidth()) << 16) / step;
        const int64_t h = (int64_t(picture.GetHeight()) << 16) / step;
        c.pictureExtent = GRect(0, 0, int(w), int(h));
        c.visiblePart = GRect(0, 0, 256, 256);
        c.picturePart = c.pictureExtent.Intersect(c.visiblePart);
        c.sourceRect = GRect(0, 0, picture.GetWidth(), picture.GetHeight());
        return c;
    }

    uint32_t At(int x, int y) const { return *scratch->GetPixelPtr(x, y); }

    std::unique_ptr<PixMapARGB32> scratch;
};

// The coordinates passed to pixelOf count from the layer's own corner, not the picture's. As a
// plain function pointer it accepts lambdas without captures.
void FillLayer(BV::Layer& layer, uint32_t (*pixelOf)(int x, int y))
{
    for (int y = 0; y < layer.GetHeight(); ++y)
        for (int x = 0; x < layer.GetWidth(); ++x)
            *layer.GetPixels()->GetPixelPtr(x, y) = pixelOf(x, y);
}

uint32_t Distinct(int x, int y)
{
    // Red and green hold the low and high byte of the column, so columns stay distinct past 255:
    // 39800 is 0x9B78, giving red 0x78 and green 0x9B. Since 17 is odd, 256 successive rows get
    // 256 different blues.
    return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t((x >> 8) & 0xFF) << 8 | uint32_t(y * 17 & 0xFF);
}

// RenderBlock does nothing, so that a test can call the drawing steps of the base class one at a
// time on the scratch map.
class TestRenderer : public BlockRenderer
{
  public:
    void RenderBlock(const BlockContext&) override {}
};

TEST_F(BlockRendererTest, CheckerboardFollowsThePictureCornerAndLeavesTheRestAlone)
{
    BV::Picture picture(GPoint(40, 40));
    // With layer 0 hidden, nothing covers the checkerboard.
    picture.GetLayer(0)->SetVisible(false);
    BlockContext c = Context(picture, 0x10000);
    // The picture's corner lies at window (-3, -5), the block at (0, 0): squares start 3 and 5 pixels early.
    c.pictureExtent = GRect(-3, -5, 37, 35);
    c.picturePart = GRect(0, 0, 37, 35);
    TestRenderer renderer;
    // The second argument is the square size as a power of two, 3 for 8 pixels. Squares count from
    // the picture's corner: window (5, 0) is picture point (8, 5), in square (1, 0), an odd sum
    // and so white; (36, 34) is (39, 39), in square (4, 4), and grey.
    renderer.DrawLayers(c, 3);
    struct Case
    {
        int x, y;
        uint32_t expected;
    } cases[] = {{0, 0, kGrey},   {4, 0, kGrey},    {5, 0, kWhite},  {0, 2, kGrey},
                 {0, 3, kWhite},  {5, 3, kGrey},    {12, 3, kGrey},  {13, 3, kWhite},
                 {36, 34, kGrey}, {37, 0, kMarker}, {0, 35, kMarker}};
    for (const Case& k : cases)
        EXPECT_EQ(At(k.x, k.y), k.expected) << k.x << "," << k.y;
    // Thumbnails use 4-pixel squares.
    renderer.DrawLayers(c, 2);
    // Window (0, 0) is picture point (3, 5), which now falls in square (0, 1), so it turns from
    // grey to white.
    EXPECT_EQ(At(0, 0), kWhite);
    EXPECT_EQ(At(1, 0), kGrey);
    EXPECT_EQ(At(1, 3), kWhite);
}

TEST_F(BlockRendererTest, TransparentSamplesLeaveWhatIsBelow)
{
    BV::Picture picture(GPoint(16, 16));
    FillLayer(*picture.GetLayer(0), [](int, int) { return 0xFF204060u; });
    auto* object = new BV::Object(GPoint(2, 3), GPoint(4, 4), &picture);
    // The clear columns carry white, so a blend that ignored alpha would show. The object starts
    // at column 2, so its first blue column, 2, lands at window column 4.
    FillLayer(*object, [](int x, int) { return x < 2 ? 0x00FFFFFFu : 0xFF0000FFu; });
    ASSERT_TRUE(picture.InsertLayer(object, -1));
    TestRenderer renderer;
    renderer.DrawLayers(Context(picture, 0x10000), 3);
    EXPECT_EQ(At(0, 0), BlendPixel(kGrey, 0xFF204060u, 0, 0));
    EXPECT_EQ(At(2, 3), At(0, 0)) << "alpha 0 shows the background";
    EXPECT_EQ(At(4, 3), BlendPixel(At(0, 0), 0xFF0000FFu, 0, 0));
    EXPECT_EQ(At(6, 3), At(0, 0)) << "the object is not sampled beyond its own rectangle";
    EXPECT_EQ(At(4, 7), At(0, 0));
}

TEST_F(BlockRendererTest, HiddenLayerNamedBySelectorIsDrawn)
{
    BV::Picture picture(GPoint(8, 8));
    FillLayer(*picture.GetLayer(0), [](int, int) { return 0xFF112233u; });
    auto* object = new BV::Object(GPoint(0, 0), GPoint(8, 8), &picture);
    FillLayer(*object, [](int, int) { return 0xFF445566u; });
    ASSERT_TRUE(picture.InsertLayer(object, -1));
    object->SetVisible(false);
    TestRenderer renderer;
    renderer.DrawLayers(Context(picture, 0x10000), 3);
    EXPECT_EQ(At(1, 1), 0x00112233u);
    BlockContext c = Context(picture, 0x10000);
    c.layerSelector = 1;
    renderer.DrawLayers(c, 3);
    EXPECT_EQ(At(1, 1), 0x00445566u);
}

TEST_F(BlockRendererTest, PositionsBeyond32767PixelsSampleTheRightColumn)
{
    BV::Picture picture(GPoint(40000, 2));
    FillLayer(*picture.GetLayer(0), Distinct);
    BlockContext c = Context(picture, 0x10000);
    // Scrolled so that the block shows picture columns 39800 to 39999.
    c.pictureExtent = GRect(-39800, 0, 200, 2);
    c.picturePart = GRect(0, 0, 200, 2);
    // In 16.16 column 39800 is 2608332800, more than a signed 32-bit number holds, so the shift
    // must happen in 64 bits.
    c.xOffset = int64_t(39800) << 16;
    c.xStart = c.xOffset;
    c.sourceRect = GRect(39800, 0, 40000, 2);
    TestRenderer renderer;
    renderer.DrawLayer(c, picture.GetLayer(0));
    for (int x : {0, 1, 100, 199})
        EXPECT_EQ(At(x, 1), Distinct(39800 + x, 1) & 0x00FFFFFF) << x;
    // The same through the box filter at zoom 0.5: columns 39800 + 2x and the next one, averaged.
    c.highQuality = true;
    c.step = 0x20000;
    c.picturePart = GRect(0, 0, 100, 1);
    renderer.DrawLayer(c, picture.GetLayer(0));
    // xStart stays at column 39800, so window pixel 20 now begins at 39800 + 2 * 20 = 39840. The
    // two reds are 0xA0 and 0xA1, averaging to 0xA0. Red does not depend on the row, so the second
    // row in the average does not matter.
    const uint32_t a = Distinct(39800 + 40, 0), b = Distinct(39801 + 40, 0);
    EXPECT_EQ(At(20, 0) >> 16 & 0xFF, ((a >> 16 & 0xFF) + (b >> 16 & 0xFF)) / 2);
}

TEST_F(BlockRendererTest, BoxFilterAveragesAndDrawsTheLastColumnAndRow)
{
    // 5 x 5 at zoom 0.5: window pixel 2 covers only the layer's last column (and row).
    BV::Picture picture(GPoint(5, 5));
    FillLayer(*picture.GetLayer(0),
              [](int x, int y) { return 0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 50); });
    BlockContext c = Context(picture, 0x20000);
    c.picturePart = GRect(0, 0, 3, 3);
    c.highQuality = true;
    TestRenderer renderer;
    renderer.DrawLayers(c, 3);
    EXPECT_EQ(At(0, 0), 0x00140019u); // red (0 + 40) / 2, blue (0 + 50) / 2
    EXPECT_EQ(At(1, 1), 0x0064007Du); // red (80 + 120) / 2, blue (100 + 150) / 2
    // Window pixel 2 starts at column 4 and reaches past the layer. The average divides by what is
    // covered, not by the whole step, so red stays 4 * 40 = 160 (0xA0) and is not halved.
    EXPECT_EQ(At(2, 2), 0x00A000C8u) << "the last column and row are drawn, not left as checkerboard";
    EXPECT_EQ(At(2, 0), 0x00A00019u);
    EXPECT_EQ(At(3, 3), kMarker);
}

TEST_F(BlockRendererTest, BoxFilterSkipsFullyTransparentAreasAndCapsItsSpan)
{
    BV::Picture picture(GPoint(100, 10));
    // Columns 0 to 5 bright, the rest dark: at zoom 0.1 one screen pixel spans ten columns but averages six.
    FillLayer(*picture.GetLayer(0), [](int x, int) { return x < 6 ? 0xFFC8C8C8u : 0xFF000000u; });
    auto* clear = new BV::Object(GPoint(0, 0), GPoint(100, 10), &picture);
    FillLayer(*clear, [](int, int) { return 0x00FFFFFFu; });
    ASSERT_TRUE(picture.InsertLayer(clear, -1));
    BlockContext c = Context(picture, int64_t(65536 / 0.1));
    c.highQuality = true;
    TestRenderer renderer;
    renderer.DrawLayers(c, 3);
    // An average over the full ten columns would give 6 * 200 / 10 = 120, or 0x78.
    EXPECT_EQ(At(0, 0), 0x00C8C8C8u) << "averaged columns 0 to 5 only, and the clear object changed nothing";
    EXPECT_EQ(At(1, 0), 0x00000000u);
    // Zoom 1 or more never filters, high quality or not.
    BlockContext one = Context(picture, 0x10000);
    one.highQuality = true;
    renderer.DrawLayers(one, 3);
    EXPECT_EQ(At(5, 0), 0x00C8C8C8u);
    EXPECT_EQ(At(6, 0), 0x00000000u);
}

// The layers under the top layer's opaque samples or box averages are left out: the block must equal the one
// drawn layer by layer, on AVX2 and on SSE2, with the top layer's opaque areas not on its sample grid.
TEST_F(BlockRendererTest, LayersUnderTheOpaqueTopLayerAreLeftOutWithTheSameResult)
{
    BV::Picture picture(GPoint(700, 650));
    FillLayer(*picture.GetLayer(0), Distinct);
    // The veil starts left of the picture, runs through every alpha and multiplies, so what lies
    // below it shows in the result. Leaving a layer out where the top one is not opaque would be
    // noticed.
    auto* veil = new BV::Object(GPoint(-20, 30), GPoint(600, 500), &picture);
    FillLayer(*veil,
              [](int x, int y) { return uint32_t(x + 2 * y) % 256 << 24 | (Distinct(y, x) & 0xFFFFFF); });
    veil->SetMixOp(PixMapARGB32::MixMultiplication);
    ASSERT_TRUE(picture.InsertLayer(veil, -1));
    // A hidden layer must neither be drawn nor count as a cover for the layers under it, even
    // though this one is opaque.
    auto* hidden = new BV::Object(GPoint(0, 0), GPoint(700, 650), &picture);
    FillLayer(*hidden, [](int, int) { return 0xFF00FF00u; });
    hidden->SetVisible(false);
    ASSERT_TRUE(picture.InsertLayer(hidden, -1));
    auto* patches = new BV::Object(GPoint(37, 11), GPoint(640, 600), &picture);
    FillLayer(
        *patches,
        [](int x, int y)
        {
            // Opaque squares with a translucent or clear pixel here and there, translucent and clear ones.
            const int kind = (x / 23 + y / 17) % 3;
            // The scattered 0x80 pixels inside opaque squares catch a check for opacity that looks
            // at some pixels and takes the whole square as opaque.
            const uint32_t alpha = kind == 0 ? ((x * 7 + y) % 97 == 0 ? 0x80 : 0xFF) : kind == 1 ? 0x60 : 0;
            return alpha << 24 | (Distinct(x + 5, y) & 0xFFFFFF);
        });
    ASSERT_TRUE(picture.InsertLayer(patches, -1));
    PixMapARGB32 expected(GPoint(256, 256));
    TestRenderer renderer;
    for (const bool avx2 : {true, false})
    {
        // The switch is static and outlives this renderer, so it is set back to true at the end of
        // the test.
        BlockRenderer::AllowAvx2(avx2);
        // Box-filtered, then sampled.
        for (const double zoom : {0.66, 0.37, 0.27, 0.17, -1.0, -0.5, -2.3})
        {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << (avx2 ? " AVX2 allowed" : " SSE2"));
            // The sign of zoom serves as a flag: positive asks for the box filter, negative for
            // plain sampling at the absolute value.
            BlockContext c = Context(picture, int64_t(65536 / std::abs(zoom)));
            c.highQuality = zoom > 0;
            // A block inside the picture, not at its corner.
            c.xStart += 3 * c.step;
            c.yStart += 5 * c.step;
            // The start was moved 3 columns and 5 rows in, so that many fewer window pixels of the
            // picture remain. At zoom 0.17 the height is int(110.5) - 5 = 105.
            c.picturePart = GRect(0, 0, std::min(256, int(700 * std::abs(zoom)) - 3),
                                  std::min(256, int(650 * std::abs(zoom)) - 5));
            c.sourceRect = GRect(0, 0, 700, 650);
            renderer.DrawLayers(c, 3);
            // The same layers one by one: the background with the checkerboard, then each visible one.
            BlockContext one = c;
            one.scratchMap = &expected;
            // Selector 0 limits DrawLayers to the checkerboard and the background. DrawLayer then
            // blends one layer onto what the map already holds, so the calls must go from bottom
            // to top and leave out the hidden layer.
            one.layerSelector = 0;
            renderer.DrawLayers(one, 3);
            renderer.DrawLayer(one, veil);
            renderer.DrawLayer(one, patches);
            // Outside picturePart the two maps may hold different leftovers, so the comparison
            // stays within it.
            for (int y = c.picturePart.top; y < c.picturePart.bottom; ++y)
                for (int x = c.picturePart.left; x < c.picturePart.right; ++x)
                    ASSERT_EQ(At(x, y), *expected.GetPixelPtr(x, y)) << x << "," << y;
        }
    }
    BlockRenderer::AllowAvx2(true);
}

TEST_F(BlockRendererTest, MonitorGammaMapsEveryPixelAndDropsAlpha)
{
    // Three tables of 256 bytes follow each other for red, green and blue. The first two change
    // nothing and the blue one inverts: 0x30 becomes 255 - 0x30 = 0xCF.
    std::vector<unsigned char> tables(768);
    std::iota(tables.begin(), tables.begin() + 256, 0);
    std::iota(tables.begin() + 256, tables.begin() + 512, 0);
    for (int i = 0; i < 256; ++i)
        tables[512 + i] = static_cast<unsigned char>(255 - i);
    *scratch->GetPixelPtr(255, 255) = 0xFF102030;
    BV::Picture picture(GPoint(4, 4));
    TestRenderer renderer;
    renderer.ApplyMonitorGamma(Context(picture, 0x10000));
    EXPECT_EQ(At(0, 0), kMarker) << "off without tables";
    renderer.SetMonitorGamma(tables.data());
    // Pixel (255, 255) lies far outside the 4 x 4 picture and is mapped too: this step works on
    // the block, not on the picture's part of it.
    renderer.ApplyMonitorGamma(Context(picture, 0x10000));
    EXPECT_EQ(At(255, 255), 0x001020CFu);
    EXPECT_EQ(At(0, 0), 0x00345687u);
}

TEST_F(BlockRendererTest, OnePixelSelectionAtZoom4IsOutlinedWithMovingStripes)
{
    BV::Picture picture(GPoint(4, 4));
    ASSERT_TRUE(picture.SelectRectangleNow(0, GRect(1, 1, 2, 2), 0));
    ASSERT_TRUE(picture.HasSelection());
    BlockContext c = Context(picture, 0x4000);
    // Stripes are counted in window coordinates, so that they run on across neighbouring blocks;
    // an origin other than (0, 0) shows whether it is added.
    c.blockOrigin = GPoint(100, 50);
    TestRenderer renderer;
    for (int phase : {0, 1, 5})
    {
        for (int y = 0; y < 256; ++y)
            std::fill_n(scratch->GetPixelPtr(0, y), 256, kMarker);
        renderer.DrawSelection(c, true, phase);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const bool inSquare = x >= 4 && x < 8 && y >= 4 && y < 8;
                const bool inner = x >= 5 && x < 7 && y >= 5 && y < 7;
                const int wx = 100 + x, wy = 50 + y;
                // Stripes are 4 pixels wide along x + y. At (4, 4) the sum is 104 + 54 = 158:
                // phase 0 gives 158 / 4 = 39, odd, so white; phase 5 gives 153 / 4 = 38, so black.
                const uint32_t stripe = ((wx + wy - phase) / 4 % 2) ? kWhite : 0u;
                EXPECT_EQ(At(x, y), inSquare && !inner ? stripe : kMarker)
                    << x << "," << y << " phase " << phase;
            }
    }
    // Not drawn when asked not to.
    for (int y = 0; y < 256; ++y)
        std::fill_n(scratch->GetPixelPtr(0, y), 256, kMarker);
    renderer.DrawSelection(c, false, 0);
    EXPECT_EQ(At(4, 4), kMarker);
}

class RecordingOverlay : public OverlayObject
{
  public:
    explicit RecordingOverlay(const GRect& rect) : m_rect(rect) { SetVisible(true); }
    GRect GetBounds() const override { return m_rect; }
    void Draw(const OverlayDrawContext& context) override
    {
        ++draws;
        // The bounds are in window coordinates. Taking off the block's origin turns them into
        // positions in the map, and the cut keeps the fill inside its 256 x 256 pixels.
        const GRect r = (m_rect - context.origin).Intersect(GRect(0, 0, 256, 256));
        context.target->FillRect(r, GColor(0x00ABCDEFu));
    }
    int draws = 0;

  private:
    GRect m_rect;
};

TEST_F(BlockRendererTest, OverlaysDrawWhenVisibleAndInsideTheVisiblePart)
{
    BV::Picture picture(GPoint(4, 4));
    // With the origin at (100, 50) the first overlay lands at (10, 10), the second starts at 300,
    // past the visible 200, and the third covers (0, 0), which therefore has to keep the marker.
    RecordingOverlay inside(GRect(110, 60, 120, 70)), outside(GRect(400, 60, 410, 70)),
        hidden(GRect(100, 50, 104, 54));
    hidden.SetVisible(false);
    OverlayObjectVector tool;
    tool.push_back(&inside);
    tool.push_back(&outside);
    tool.push_back(&hidden);
    OverlayObjectVectors lists;
    lists.push_back(&tool);
    BlockContext c = Context(picture, 0x10000);
    c.blockOrigin = GPoint(100, 50);
    c.visiblePart = GRect(0, 0, 200, 200);
    c.overlayLists = &lists;
    TestRenderer renderer;
    renderer.DrawOverlays(c);
    EXPECT_EQ(inside.draws, 1);
    EXPECT_EQ(outside.draws, 0);
    EXPECT_EQ(hidden.draws, 0);
    EXPECT_EQ(inside.GetLastBounds(), GRect(110, 60, 120, 70));
    EXPECT_NE(At(10, 10), kMarker);
    EXPECT_EQ(At(0, 0), kMarker);
}

// Inverts the colour of every pixel of the rectangle it is given.
class InvertEffect : public Effect
{
  public:
    void SaveParamsToSet(GParamSet&) override {}
    void LoadParamsFromSet(const GParamSet&) override {}
    EffectId GetId() override { return 0; }
    GString GetDisplayName() override { return "invert"; }
    int Apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32&, const PixChannel*) override
    {
        rects.push_back(rect);
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                *destination.GetPixelPtr(x, y) ^= 0x00FFFFFF;
        return 0;
    }
    void UpdatePanel() override {}
    bool IsNeutral() override { return false; }
    void ProgressEnd() override {}
    // Static because the renderer makes its effects through the factory, out of the test's reach.
    // The list carries over from one use to the next, so it must be cleared first.
    static inline std::vector<GRect> rects;
};

class InvertFactory : public EffectFactory
{
  public:
    Effect* CreateEffect(EffectId id, bool, int) override
    {
        ++made;
        return id == 0 || id == 6 ? new InvertEffect : nullptr;
    }
    int made = 0;
};

TEST_F(BlockRendererTest, ShapeRectanglesAndViewEffectsApplyToTheirWindowRectangles)
{
    InvertEffect::rects.clear();
    BV::Picture picture(GPoint(64, 64));
    FillLayer(*picture.GetLayer(0), [](int, int) { return 0xFF101010u; });
    ShapeRectVector shapes;
    shapes.push_back(new ShapeRect(GPoint(2, 3), GPoint(4, 5)));
    shapes.push_back(new ShapeRect(GPoint(10, 10), GPoint(1, 1)));
    // The picture gets a pointer to a local list that is destroyed before the picture is, which is
    // why the pointer is taken out again after the render.
    picture.GetShapeRects().push_back(&shapes);
    InvertFactory factory;
    bool ok = false;
    ViewEffect darken(6, GRect(20, 0, 30, 2), ok, &factory);
    ASSERT_TRUE(ok);
    ViewEffectVector effects;
    effects.push_back(&darken);
    // Zoom 2, scrolled by (2, 0) window pixels: picture x maps to 2x - 2.
    FrameBlockRenderer renderer(false, 0, nullptr, true, 0x00C0C0C0, &factory);
    BlockContext c = Context(picture, 0x8000);
    // Two window pixels at zoom 2 are one picture pixel, 0x10000. The extent moves along: -2 to
    // 128 - 2 = 126.
    c.xOffset = 0x8000 * 2;
    c.xStart = c.xOffset;
    c.pictureExtent = GRect(-2, 0, 126, 128);
    c.picturePart = GRect(0, 0, 126, 128);
    renderer.SetViewEffects(&effects);
    renderer.RenderBlock(c);
    picture.GetShapeRects().clear();
    ASSERT_EQ(InvertEffect::rects.size(), 3u);
    // The shape spans picture columns 2 to 6 and rows 3 to 8: 2 * 2 - 2 = 2, 6 * 2 - 2 = 10, 3 * 2
    // = 6 and 8 * 2 = 16. Shapes are applied before the view effect.
    EXPECT_EQ(InvertEffect::rects[0], GRect(2, 6, 10, 16));
    EXPECT_EQ(InvertEffect::rects[1], GRect(18, 20, 20, 22));
    EXPECT_EQ(InvertEffect::rects[2], GRect(38, 0, 58, 4));
    // The ViewEffect made one effect, so the renderer made the other and used it for both shapes.
    EXPECT_EQ(factory.made, 2) << "one negative effect serves the block";
    EXPECT_EQ(At(2, 6), 0x00EFEFEFu);
    EXPECT_EQ(At(1, 6), 0x00101010u);
    EXPECT_EQ(At(130, 0), 0x00C0C0C0u) << "outside colour beside the picture";
    EXPECT_TRUE(darken.Apply(GRect(), *scratch));
    EXPECT_TRUE(darken.Apply(GRect(300, 300, 310, 310), *scratch)) << "nothing inside the map";
}

// Each layer sample blended one by one, with the box filter summing every covered source pixel by its share
// (in 1/256, at most six per axis, zero shares left out): what the renderer's faster loops must equal.
std::vector<int64_t> ReferenceSpan(int64_t from, int64_t step, int size, std::vector<int64_t>& weights)
{
    std::vector<int64_t> cells;
    weights.clear();
    const int64_t first = std::max<int64_t>(0, from >> 16);
    for (int64_t c = first; c < first + 6 && c < size && (c << 16) < from + step; ++c)
    {
        // The overlap is in 1/65536 of a pixel and is cut to 1/256. From 0.5 with a step of 1.5,
        // cell 0 gets 128 and cell 1 gets 256.
        const int64_t share = (std::min(from + step, (c + 1) << 16) - std::max(from, c << 16)) >> 8;
        // A sliver under 1/256 has share 0: before the first taken cell it is skipped, after one
        // it ends the span. A skipped cell still counts towards the limit of six, since the loop
        // runs from first.
        if (share <= 0 && !cells.empty())
            break;
        if (share <= 0)
            continue;
        cells.push_back(c);
        weights.push_back(share);
    }
    return cells;
}

uint32_t ReferenceSample(const BV::Layer& layer, bool background, bool box, int64_t fx, int64_t fy,
                         int64_t step, bool& drawn)
{
    const PixMapARGB32& pixels = *layer.GetPixels(false);
    const int w = pixels.GetWidth(), h = pixels.GetSize().y;
    drawn = false;
    if (!box)
    {
        // The shift rounds down, so -0.5 becomes -1 and lies outside an object; rounding towards
        // zero would draw its first column too early. For the background the same position is
        // clamped to the edge.
        int64_t sx = fx >> 16, sy = fy >> 16;
        if (background)
            sx = std::clamp<int64_t>(sx, 0, w - 1), sy = std::clamp<int64_t>(sy, 0, h - 1);
        if (sx < 0 || sy < 0 || sx >= w || sy >= h)
            return 0;
        // Nearest samples that are fully transparent are skipped; box averages only when nothing is covered.
        const uint32_t p = *pixels.GetPixelPtr(int(sx), int(sy));
        drawn = p >> 24 != 0;
        return p;
    }
    std::vector<int64_t> xw, yw;
    const std::vector<int64_t> xs = ReferenceSpan(fx, step, w, xw), ys = ReferenceSpan(fy, step, h, yw);
    uint64_t sum[4] = {}, total = 0;
    for (size_t j = 0; j < ys.size(); ++j)
        for (size_t i = 0; i < xs.size(); ++i)
        {
            const uint32_t p = *pixels.GetPixelPtr(int(xs[i]), int(ys[j]));
            const uint64_t weight = uint64_t(xw[i] * yw[j]);
            total += weight;
            // Colours are weighted by area alone, not by alpha, so the colour of a clear pixel
            // counts in the average.
            for (int k = 0; k < 4; ++k)
                sum[k] += (p >> (8 * k) & 0xFF) * weight;
        }
    // Besides a fully clear area this catches an empty span, where total is 0 and the divisions
    // below could not be done.
    if (sum[3] == 0)
        return 0;
    drawn = true;
    return uint32_t(sum[3] / total) << 24 | uint32_t(sum[2] / total) << 16 | uint32_t(sum[1] / total) << 8 |
           uint32_t(sum[0] / total);
}

TEST_F(BlockRendererTest, LayersEqualSampleBySampleBlendingAtEveryZoomMixAndTransparency)
{
    // Objects off the corner and partly outside the picture, with every alpha, over a background with
    // stretched edges; the block starts scrolled by a fraction of a pixel.
    BV::Picture picture(GPoint(700, 500));
    FillLayer(*picture.GetLayer(0),
              [](int x, int y) { return 0xFF000000u | (uint32_t(x * 7919 + y * 104729) & 0xFFFFFF); });
    const auto varied = [](int x, int y) { return uint32_t(x * 2654435761u ^ y * 40503u) * 2246822519u; };
    struct Case
    {
        double zoom;
        bool highQuality;
        signed char mixOp;
        int transparency;
        // The block's first sample, in 16.16 picture columns: left of the picture, the background's edge
        // column stretches.
        int64_t xStart = (5 << 16) + 0x3A7F;
    } cases[] = {{1.0, false, 0, 0},
                 {1.0, false, 0, 30},
                 {3.0, false, 0, 100},
                 {0.37, false, 3, 0},
                 {0.5, true, 0, 0},
                 {0.27, true, 0, 45},
                 {0.37, true, 3, 10},
                 {0.9, true, 0, 0},
                 {0.1, true, 0, 70},
                 {2.0, true, 14, 0},
                 {0.3, false, 0, 0},
                 {0.45, false, 0, 20},
                 {0.5, false, 0, 0, -(3 << 16)}};
    auto* first = new BV::Object(GPoint(-30, 40), GPoint(400, 300), &picture);
    auto* second = new BV::Object(GPoint(150, -20), GPoint(600, 520), &picture);
    // Adding the layer's width to x shifts the pattern, so the two objects do not get the same
    // pixels.
    for (BV::Layer* layer : {static_cast<BV::Layer*>(first), static_cast<BV::Layer*>(second)})
        for (int y = 0; y < layer->GetHeight(); ++y)
            for (int x = 0; x < layer->GetWidth(); ++x)
                *layer->GetPixels()->GetPixelPtr(x, y) = varied(x + layer->GetWidth(), y);
    ASSERT_TRUE(picture.InsertLayer(first, -1));
    ASSERT_TRUE(picture.InsertLayer(second, -1));
    for (const Case& test : cases)
    {
        for (BV::Layer* layer : {static_cast<BV::Layer*>(first), static_cast<BV::Layer*>(second)})
        {
            layer->SetMixOp(test.mixOp);
            layer->SetTransparency(test.transparency);
        }
        BlockContext c = Context(picture, int64_t(65536 / test.zoom));
        c.highQuality = test.highQuality;
        c.xStart = test.xStart;
        c.yStart = (9 << 16) + 0x9001;
        // The whole block is asked for, although at zoom 0.1 the 700 columns fill about 70 window
        // pixels. Beyond them a sampled background repeats its edge column, while a box average
        // covers nothing and leaves the checkerboard.
        c.picturePart = GRect(0, 0, 256, 256);
        TestRenderer renderer;
        renderer.DrawLayers(c, 3);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
            {
                // The squares count from window (0, 0) although the samples start scrolled,
                // because pictureExtent is left at the corner.
                uint32_t expected = (x >> 3 ^ y >> 3) & 1 ? kWhite : kGrey;
                for (int i = 0; i < picture.GetLayerCount(); ++i)
                {
                    const BV::Layer& layer = *picture.GetLayer(i);
                    // At zoom 1 and above a step covers no more than one source pixel, so the 2.0
                    // case is expected to be sampled plainly in spite of its high quality flag.
                    const bool box = test.highQuality && c.step > 0x10000;
                    bool drawn = false;
                    // Subtracting the layer's corner in 16.16 turns the picture position into one
                    // in the layer's own pixels and keeps the fraction.
                    const uint32_t sample = ReferenceSample(
                        layer, i == 0, box, c.xStart + x * c.step - (int64_t(layer.GetRect().left) << 16),
                        c.yStart + y * c.step - (int64_t(layer.GetRect().top) << 16), c.step, drawn);
                    if (drawn)
                        expected = BlendPixel(expected, sample, layer.GetMixOp(), layer.GetTransparency());
                }
                ASSERT_EQ(At(x, y), expected)
                    << "zoom " << test.zoom << (test.highQuality ? " high quality" : "") << " mix "
                    << int(test.mixOp) << " transparency " << test.transparency << " at " << x << "," << y;
            }
    }
}

} // namespace
