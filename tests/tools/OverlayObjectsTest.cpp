// The tools' overlay objects drawn into a 256 x 256 render block: which window pixels each one
// inverts, its bounds, and what it invalidates as its geometry changes.
#include "BrushOutlineOvOb.h"
#include "CloneSrcOvOb.h"
#include "LineOvOb.h"
#include "OverlayTestView.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "PolygonOvOb.h"
#include "RectOvOb.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using PixelSet = std::set<std::pair<int, int>>;

// A render block of a picture window at a window position, filled with a pattern so that an
// inverted pixel always differs from what was there.
class Block
{
  public:
    // MakeMap runs in the initialiser list, so pixel memory is set up before the map is
    // constructed; doing it in the body would be too late.
    explicit Block(const GPoint& origin = GPoint(0, 0)) : map(MakeMap()), origin(origin)
    {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                *map.GetPixelPtr(x, y) = Original(x, y);
    }
    static GPoint MakeMap()
    {
        testenv::UsePixelMemory();
        return GPoint(kSide, kSide);
    }
    // The sum reaches at most 255 * 7 + 255 * 131 = 35190, so the top bit stays set here and is
    // clear in the complement. No original value can therefore pass for an inverted one.
    static uint32_t Original(int x, int y) { return 0x80000000u | uint32_t(x * 7 + y * 131); }

    // The origin is the window position of map pixel (0, 0), while the rectangle is in map
    // coordinates and covers the whole block. The context holds the address of the map, so the
    // Block must outlive it.
    OverlayDrawContext Context() { return OverlayDrawContext{origin, &map, GRect(0, 0, kSide, kSide)}; }
    // The window point must lie inside the block, since the range is not checked. A pixel inverted
    // an even number of times is back at its original value and reads as false.
    bool Inverted(int windowX, int windowY) const
    {
        const int x = windowX - origin.x, y = windowY - origin.y;
        return *map.GetPixelPtr(x, y) == ~Original(x, y);
    }
    // Every inverted pixel in window coordinates; a pixel changed otherwise fails the test.
    PixelSet InvertedPixels() const
    {
        PixelSet set;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                const uint32_t now = *map.GetPixelPtr(x, y);
                if (now == Original(x, y))
                    continue;
                // The check does not stop the scan, so a wrongly changed pixel is reported and
                // still goes into the set.
                EXPECT_EQ(now, ~Original(x, y)) << x << "," << y;
                set.insert({x + origin.x, y + origin.y});
            }
        return set;
    }
    GRect InvertedBox() const
    {
        const PixelSet set = InvertedPixels();
        if (set.empty())
            return GRect();
        // The box starts with no width or height at the first pixel. The loop visits that pixel
        // too and adds 1 on the right and bottom, which are exclusive: a lone pixel (5, 5) gives
        // (5, 5, 6, 6).
        GRect box(set.begin()->first, set.begin()->second, set.begin()->first, set.begin()->second);
        for (const auto& [x, y] : set)
            box = GRect(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                        std::max(box.bottom, y + 1));
        return box;
    }

    static constexpr int kSide = 256;
    PixMapARGB32 map;
    GPoint origin;
};

TEST(RectOvOb, AnEllipseGrowsFromItsCentreAndFillsTheMirroredRectangle)
{
    OverlayTestView view;
    RectOvOb ellipse;
    ellipse.SetView(&view);
    ellipse.SetEllipse(true);
    // In ellipse mode (10, 10) is the centre and (20, 15) a corner, so the half sizes are 10 and
    // 5. Widening takes 1 off the left and top and adds 2 to the right and bottom.
    ellipse.SetRect(GRect(10, 10, 20, 15));
    // The shape rectangle (0, 5, 20, 15), widened.
    EXPECT_EQ(ellipse.GetBounds(), GRect(-1, 4, 22, 17));
    Block block;
    ellipse.Render(block.Context());
    Block expected;
    // The reference is drawn straight into a map at origin (0, 0), where window and map
    // coordinates agree, so the two pixel sets compare directly.
    expected.map.DrawEllipse(GRect(-1, 4, 22, 17));
    EXPECT_EQ(block.InvertedPixels(), expected.InvertedPixels());
    // Two empty sets would also be equal, so the comparison above needs this check that something
    // was drawn.
    EXPECT_FALSE(block.InvertedPixels().empty());
    EXPECT_EQ(ellipse.GetLastBounds(), GRect(-1, 4, 22, 17));
}

TEST(RectOvOb, AZeroWidthRectangleDrawsThreePixelsWideAndAOnePixelOneNothing)
{
    OverlayTestView view;
    RectOvOb band;
    band.SetView(&view);
    band.SetRect(GRect(10, 10, 10, 20));
    // Widening turns the zero width at x = 10 into columns 9 to 11, and the height of 10 into the
    // 13 rows from 9 to 21.
    EXPECT_EQ(band.GetBounds(), GRect(9, 9, 12, 22));
    Block block;
    band.Render(block.Context());
    EXPECT_EQ(block.InvertedBox(), GRect(9, 9, 12, 22));
    // Two full columns and the middle column's two end pixels, each inverted once.
    EXPECT_EQ(block.InvertedPixels().size(), 13u + 13u + 2u);

    // At zoom 0.5 both corners of (10, 10, 11, 11) fall on window pixel (5, 5).
    OverlayTestView half(0.5);
    RectOvOb tiny;
    tiny.SetView(&half);
    tiny.SetRect(GRect(10, 10, 11, 11));
    EXPECT_TRUE(tiny.GetBounds().IsEmpty());
    Block empty;
    tiny.Render(empty.Context());
    EXPECT_TRUE(empty.InvertedPixels().empty());
}

TEST(RectOvOb, ABandDraggedUpAndLeftIsWidenedOnTheOtherSides)
{
    OverlayTestView view(2.0);
    RectOvOb band;
    band.SetView(&view);
    // The corners are stored unsorted. Sorted and doubled they give (20, 40, 60, 80), hence the
    // bounds (19, 39, 62, 82). Doubled as stored they give (60, 80, 20, 40), and the same -1 and
    // +2 then yield (59, 79, 22, 42), which moves the sides inwards.
    band.SetRect(GRect(30, 40, 10, 20));
    // Bounds come from the normalised rectangle, the drawing from the one stored.
    EXPECT_EQ(band.GetBounds(), GRect(19, 39, 62, 82));
    Block block;
    band.Render(block.Context());
    Block expected;
    expected.map.DrawRect(GRect(59, 79, 22, 42));
    EXPECT_EQ(block.InvertedPixels(), expected.InvertedPixels());
}

TEST(CloneSrcOvOb, TheCrossHas19PixelBarsAtEveryZoomAndKeepsItsCentre)
{
    for (const double zoom : {0.5, 1.0, 4.0, 20.0})
    {
        SCOPED_TRACE(zoom);
        OverlayTestView view(zoom, GPoint(3, 5));
        CloneSrcOvOb cross;
        cross.SetView(&view);
        // Near window point (100, 100), not on a whole picture pixel.
        const P2D position((103 + 0.4) / zoom, (105 + 0.7) / zoom);
        cross.SetPosition(position);
        // The expected point comes from the view's own conversion, so the test does not depend on
        // how the fractions 0.4 and 0.7 are rounded.
        const GPoint p = view.PictureToWindow(position.x, position.y);
        EXPECT_EQ(cross.GetBounds(), GRect(p.x - 10, p.y - 10, p.x + 9, p.y + 9));
        Block block;
        cross.Render(block.Context());
        // The bounds run from p - 10 to p + 9 exclusive, 19 pixels whose middle one is p - 1. Both
        // bars cross there, and the second inversion undoes the first.
        const GPoint centre(p.x - 1, p.y - 1);
        EXPECT_FALSE(block.Inverted(centre.x, centre.y)) << "inverted twice";
        int row = 0, column = 0;
        for (const auto& [x, y] : block.InvertedPixels())
        {
            row += y == centre.y;
            column += x == centre.x;
            EXPECT_TRUE(y == centre.y || x == centre.x) << x << "," << y;
        }
        // 19 pixels per bar, the shared one not counted.
        EXPECT_EQ(row, 18);
        EXPECT_EQ(column, 18);
        EXPECT_EQ(block.InvertedBox(), GRect(centre.x - 9, centre.y - 9, centre.x + 10, centre.y + 10));
    }
}

TEST(PolygonOvOb, AnOpenPathLeavesItsLastPixelAndOnePointDrawsNothing)
{
    OverlayTestView view;
    PolygonOvOb path;
    path.SetView(&view);
    path.AddPoint(GPoint(10, 10));
    EXPECT_TRUE(path.GetBounds().IsEmpty());
    Block single;
    path.Render(single.Context());
    EXPECT_TRUE(single.InvertedPixels().empty());

    const GPoint a(10, 10), b(40, 10), c(40, 30);
    path.AddPoint(b);
    path.AddPoint(c);
    // The points span 10 to 40 and 10 to 30; the bounds add 1 pixel on the left and top and 2 on
    // the right and bottom.
    EXPECT_EQ(path.GetBounds(), GRect(9, 9, 42, 32));
    Block block;
    path.Render(block.Context());
    EXPECT_TRUE(block.Inverted(a.x, a.y));
    // The line from a to b leaves out b, and the line from b to c starts with it, so b is inverted
    // just once. If both lines included it, it would cancel out.
    EXPECT_TRUE(block.Inverted(b.x, b.y));
    EXPECT_FALSE(block.Inverted(c.x, c.y));
    Block expected;
    expected.map.DrawLine(a, b);
    expected.map.DrawLine(b, c);
    EXPECT_EQ(block.InvertedPixels(), expected.InvertedPixels());
    // Columns 10 to 39 of the first line make 30 pixels, and rows 10 to 29 of the second make 20.
    EXPECT_EQ(block.InvertedPixels().size(), 30u + 20u);
}

TEST(PolygonOvOb, TheListOperationsChangeThePoints)
{
    PolygonOvOb path;
    const GPolygon points{GPoint(1, 1), GPoint(2, 2), GPoint(3, 3)};
    path.SetPolygon(points);
    EXPECT_TRUE(path.IsVisible());
    // The range passed lies in the path's own list, so the insertion must cope with a source that
    // it is itself extending. The copies go to the end: 1, 2, 3, 1, 2.
    path.InsertPoints(path.GetPoints(), path.GetPoints() + 2);
    EXPECT_EQ(path.GetPointCount(), 5u);
    EXPECT_EQ(path.GetLastPoint(), GPoint(2, 2));
    path.SetLastPoint(GPoint(9, 9));
    // Erasing from index 4 drops just the (9, 9) set above, which leaves 1, 2, 3, 1 with equal
    // first and last points.
    path.EraseFrom(path.GetPoints() + 4);
    EXPECT_EQ(path.GetLastPoint(), GPoint(1, 1));
    EXPECT_EQ(path.GetFirstPoint(), GPoint(1, 1));
    path.Clear();
    EXPECT_EQ(path.GetPointCount(), 0u);
    // SetPolygon left the path visible, so it has to be hidden first for the check on
    // AssignPolygon to mean anything.
    path.SetVisible(false);
    path.AssignPolygon(points);
    EXPECT_FALSE(path.IsVisible()) << "assigning does not show the path";
    EXPECT_EQ(path.GetPolygon(), points);
}

TEST(LineOvOb, TheLineEndsBeforeItsEndPointAndShowsAgainWhenMoved)
{
    OverlayTestView view(2.0);
    LineOvOb line;
    line.SetView(&view);
    EXPECT_FALSE(line.IsVisible());
    line.SetLine(GPoint(20, 10), GPoint(5, 30));
    EXPECT_TRUE(line.IsVisible());
    // At zoom 2 the ends are (40, 20) and (10, 60). The bounds sort them first, then take 1 off
    // the left and top and add 2 to the right and bottom.
    EXPECT_EQ(line.GetBounds(), GRect(9, 19, 42, 62));
    Block block;
    line.Render(block.Context());
    EXPECT_TRUE(block.Inverted(40, 20));
    EXPECT_FALSE(block.Inverted(10, 60));
    Block expected;
    expected.map.DrawLine(GPoint(40, 20), GPoint(10, 60));
    EXPECT_EQ(block.InvertedPixels(), expected.InvertedPixels());

    line.SetVisible(false);
    // The new end differs from the old (5, 30), so this is a real move, and it brings the hidden
    // line back without a call to SetVisible.
    line.SetEnd(GPoint(6, 30));
    EXPECT_TRUE(line.IsVisible());
}

TEST(OverlayUpdates, GeometryShowsTheObjectAndRepaintsTheOldAndNewArea)
{
    OverlayTestView view;
    RectOvOb band;
    band.SetView(&view);
    band.SetRect(GRect(10, 10, 20, 20));
    EXPECT_TRUE(band.IsVisible()) << "shown by its first rectangle";
    // ASSERT rather than EXPECT, because the next line indexes the vector and must not run if the
    // entry is absent.
    ASSERT_EQ(view.invalidated.size(), 1u);
    EXPECT_EQ(view.invalidated[0], GRect(9, 9, 22, 22));
    // The same rectangle again: nothing.
    band.SetRect(GRect(10, 10, 20, 20));
    // With true, the update repaints only if something changed, so the count stays at 1; the false
    // at the end of the test drops that condition.
    band.Update(true);
    EXPECT_EQ(view.invalidated.size(), 1u);
    // Showing it again: nothing either.
    band.SetVisible(true);
    EXPECT_EQ(view.invalidated.size(), 1u);
    // Moved: the union of where it was and where it is.
    band.SetRect(GRect(10, 10, 30, 25));
    ASSERT_EQ(view.invalidated.size(), 2u);
    // The old bounds (9, 9, 22, 22) lie within the new ones (9, 9, 32, 27), so their union equals
    // the new bounds.
    EXPECT_EQ(view.invalidated[1], GRect(9, 9, 32, 27));
    // Hiding and showing repaint the current bounds and keep the last ones.
    band.SetVisible(false);
    band.SetVisible(true);
    ASSERT_EQ(view.invalidated.size(), 4u);
    EXPECT_EQ(view.invalidated[2], GRect(9, 9, 32, 27));
    EXPECT_EQ(view.invalidated[3], GRect(9, 9, 32, 27));
    EXPECT_EQ(band.GetLastBounds(), GRect(9, 9, 32, 27));
    // Unconditional update repaints even when unchanged.
    band.Update(false);
    EXPECT_EQ(view.invalidated.size(), 5u);
}

TEST(OverlayUpdates, WithoutAWindowTheSettersOnlyStoreState)
{
    RectOvOb band;
    band.SetRect(GRect(1, 2, 3, 4));
    EXPECT_EQ(band.GetRect(), GRect(1, 2, 3, 4));
    // Bounds are in window coordinates, so with no view to convert the rectangle they stay empty
    // although the rectangle itself is stored.
    EXPECT_TRUE(band.GetBounds().IsEmpty());
    EXPECT_EQ(band.GetView(), nullptr);
}

// ---- the brush outline

// The tip for the outline tests, and the hook that hands it out as the current tool's.
BrushOutlineOvOb::Tip s_tip;
// The hook is a plain function without a fixture to refer to, so the tip it returns has to live at
// namespace scope.
BrushOutlineOvOb::Tip CurrentTip()
{
    return s_tip;
}

// Installs the hook around each test and owns the bytes that the current tip points to.
class BrushOutlineTest : public ::testing::Test
{
  protected:
    void SetUp() override { BrushOutlineOvOb::SetToolTipHook(&CurrentTip); }
    void TearDown() override
    {
        // The hook belongs to the class, not to one outline, so it would otherwise stay set for
        // later tests. The tip is reset as well, because its pointer refers to m_bits, which dies
        // with the fixture.
        BrushOutlineOvOb::SetToolTipHook(nullptr);
        s_tip = BrushOutlineOvOb::Tip();
    }
    // The vector must hold size * size bytes, row by row. They are copied into m_bits first
    // because the tip keeps only a pointer, and callers pass temporaries that are gone when the
    // outline is drawn.
    void UseTip(const std::vector<uint8_t>& bits, int size)
    {
        m_bits = bits;
        s_tip = BrushOutlineOvOb::Tip{size, m_bits.data()};
    }

    std::vector<uint8_t> m_bits;
};

TEST_F(BrushOutlineTest, ATipOfOnePixelHasThreeByThreeBoundsAtZoomOne)
{
    UseTip({255}, 1);
    OverlayTestView view;
    BrushOutlineOvOb outline;
    outline.SetView(&view);
    outline.SetPosition(P2D(50, 60));
    EXPECT_EQ(outline.GetBounds(), GRect(49, 59, 52, 62));
    Block block;
    outline.Render(block.Context());
    EXPECT_EQ(block.InvertedPixels(), (PixelSet{{50, 60}}));
}

TEST_F(BrushOutlineTest, ATipOfFiveAtZoomFourIsATwentyPixelSquareEightUpAndLeft)
{
    UseTip(std::vector<uint8_t>(25, 255), 5);
    OverlayTestView view(4.0);
    BrushOutlineOvOb outline;
    outline.SetView(&view);
    outline.SetPosition(P2D(25, 25));
    // s = 6, n = 24, h = 12 around (100, 100).
    EXPECT_EQ(outline.GetBounds(), GRect(88, 88, 112, 112));
    Block block;
    outline.Render(block.Context());
    // The tip covers 5 * 4 = 20 pixels each way, from 92 to 111. The square thus starts 8 pixels
    // up and left of the centre, while the bounds begin one tip pixel, 4 window pixels, earlier.
    EXPECT_EQ(block.InvertedBox(), GRect(92, 92, 112, 112));
    // The square's border only.
    EXPECT_EQ(block.InvertedPixels().size(), 4u * 19u);
    EXPECT_FALSE(block.Inverted(100, 100));
}

TEST_F(BrushOutlineTest, WithoutABrushThereIsNoOutline)
{
    // UseTip is not called, so the installed hook returns a default-constructed tip.
    OverlayTestView view;
    BrushOutlineOvOb outline;
    outline.SetView(&view);
    outline.SetPosition(P2D(5, 5));
    EXPECT_TRUE(outline.GetBounds().IsEmpty());
    Block block;
    outline.Render(block.Context());
    EXPECT_TRUE(block.InvertedPixels().empty());
}

// The pixels of the outline as the independent script draws them, walking the whole tip.
PixelSet ScriptOutline(const std::vector<uint8_t>& tip, int size, double zoom, const GPoint& centre)
{
    std::string hex;
    // Two hex digits and the terminating null.
    char byte[3];
    for (uint8_t b : tip)
    {
        std::snprintf(byte, sizeof byte, "%02x", b);
        hex += byte;
    }
    std::ostringstream command;
    // The script path is a macro that the build has to define; the quotes keep a path with spaces
    // in one piece. The zooms used, 0.5, 1 and 4, print exactly at the stream's default precision.
    command << "python3 '" << BRUSH_OUTLINE_SCRIPT << "' " << size << " " << hex << " " << zoom << " "
            << centre.x << " " << centre.y;
    int status = -1;
    const std::string out = testenv::RunCommand(command.str(), &status);
    EXPECT_EQ(status, 0) << out;
    PixelSet set;
    std::istringstream lines(out);
    int x = 0, y = 0;
    // Reading stops at the first thing that is not a number, so error text would merely shorten
    // the set; the status check above is what reports a failed run.
    while (lines >> x >> y)
        set.insert({x, y});
    return set;
}

// Three tips: a soft disc, an even-sized ring with a hole and a gap, a scattered pattern.
std::vector<std::pair<int, std::vector<uint8_t>>> TestTips()
{
    std::vector<std::pair<int, std::vector<uint8_t>>> tips;
    std::vector<uint8_t> disc(7 * 7);
    // The limit of 10 is a squared distance from the middle pixel (3, 3). Values inside run from
    // 40 at x = 0 to 160 at x = 6, so the tip has uneven but non-zero bytes.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            disc[y * 7 + x] = (x - 3) * (x - 3) + (y - 3) * (y - 3) <= 10 ? uint8_t(40 + 20 * x) : 0;
    tips.push_back({7, disc});
    std::vector<uint8_t> ring(10 * 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
        {
            // With an even size the centre lies between pixels at 4.5, so distances are doubled to
            // stay whole. Pixel (4, 4) gives 2 and falls in the hole, (0, 4) gives 82 and is set,
            // (0, 0) gives 162 and is outside. The gap clears column 9 below row 3.
            const int d = (2 * x - 9) * (2 * x - 9) + (2 * y - 9) * (2 * y - 9);
            ring[y * 10 + x] = d <= 90 && d >= 20 && !(x == 9 && y > 3) ? 255 : 0;
        }
    tips.push_back({10, ring});
    std::vector<uint8_t> scatter(13 * 13);
    // The 1 added to the value keeps a chosen pixel from being zero: i = 0 gives 1 and i = 1 gives
    // 2, while i = 2 leaves remainder 4 and stays 0.
    for (int i = 0; i < 13 * 13; ++i)
        scatter[i] = (i * 37 + i / 5) % 7 < 4 ? uint8_t(1 + i % 250) : 0;
    tips.push_back({13, scatter});
    return tips;
}

TEST_F(BrushOutlineTest, ThePixelsEqualTheScriptRenderingOfTheRulesInEveryBlock)
{
    // Centred near a block corner so that the outline crosses block edges; the blocks at odd
    // origins cut it mid-row and mid-column.
    const std::vector<GPoint> origins = {GPoint(0, 0),     GPoint(256, 0),   GPoint(0, 256),
                                         GPoint(256, 256), GPoint(243, 251), GPoint(262, 249)};
    for (const auto& [size, bits] : TestTips())
        for (const double zoom : {0.5, 1.0, 4.0})
        {
            SCOPED_TRACE(testing::Message() << "tip " << size << " zoom " << zoom);
            UseTip(bits, size);
            OverlayTestView view(zoom, GPoint(7, 3));
            BrushOutlineOvOb outline;
            outline.SetView(&view);
            // The 7 and 3 make up for the view's offset, which leaves the centre at window point
            // (258, 253), close to the corner (256, 256) where the first four blocks meet.
            const P2D position((256 + 7 + 2) / zoom, (256 + 3 - 3) / zoom);
            outline.SetPosition(position);
            const GPoint centre = view.PictureToWindow(position.x, position.y);
            const PixelSet expected = ScriptOutline(bits, size, zoom, centre);
            // An empty expectation would match an outline that draws nothing.
            EXPECT_FALSE(expected.empty());
            const GRect bounds = outline.GetBounds();
            PixelSet seen;
            for (const GPoint& origin : origins)
            {
                Block block(origin);
                outline.Render(block.Context());
                PixelSet inBlock;
                // Keeps the expected pixels that fall in this block, with right and bottom edges
                // exclusive, so neighbouring blocks never both claim a pixel on their shared edge.
                for (const auto& p : expected)
                    if (p.first >= origin.x && p.first < origin.x + Block::kSide && p.second >= origin.y &&
                        p.second < origin.y + Block::kSide)
                        inBlock.insert(p);
                const PixelSet drawn = block.InvertedPixels();
                EXPECT_EQ(drawn, inBlock) << "block at " << origin.x << "," << origin.y;
                seen.insert(drawn.begin(), drawn.end());
            }
            // The first four blocks tile the window area without overlap; the last two overlap
            // them, and the set absorbs the repeats.
            EXPECT_EQ(seen, expected);
            // Invalidation works from the bounds, so an outline pixel outside them could be left
            // behind when the outline moves.
            for (const auto& [x, y] : expected)
                EXPECT_TRUE(bounds.Contains(GPoint(x, y))) << x << "," << y;
        }
}

} // namespace
