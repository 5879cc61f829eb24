// The liquid-colour warp engine: rendering through the identity map, the dabs of the ten modes at
// edges and in tiny pictures, the undo records in their temporary file (also cut short), and the
// final render beside vips' own resampling through the same map.
#include "Warp.h"
#include "GProgressListener.h"
#include "OracleTools.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <unistd.h>
#include <vector>

namespace
{

// A picture of its own size shown 1:1, so preview points are map pixels.
struct Engine
{
    Engine(int w, int h, uint32_t seed = 7) : pixels(static_cast<size_t>(w) * h), view(pixels.size())
    {
        // The fixed seed gives two engines of one size the same opaque picture, so a difference
        // between them comes from strokes or settings.
        std::mt19937 random(seed);
        for (uint32_t& p : pixels)
            p = 0xFF000000u | (random() & 0xFFFFFFu);
        ready = warp.Init(GPoint(w, h), pixels.data(), nullptr, GColor(0x303030u), nullptr);
        warp.SetView(GPoint(w, h), view.data());
    }
    // One stroke through the given points.
    void Stroke(uint8_t mode, std::initializer_list<GPoint> points)
    {
        // The iterator is not advanced after BeginStroke, so the first point goes to BeginStroke
        // and then to AddPoint as well. A one-point stroke therefore still adds a point. The list
        // must hold at least one point.
        auto it = points.begin();
        warp.BeginStroke(mode, *it);
        for (; it != points.end(); ++it)
            warp.AddPoint(*it);
        warp.EndStroke();
    }
    std::vector<WSP> Map() const
    {
        // Entries are stored row by row: (x, y) is at y * width + x, and several tests index the
        // vector that way.
        const GPoint size = warp.GetMapSize();
        std::vector<WSP> map;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                map.push_back(warp.GetMapEntry(x, y));
        return map;
    }
    std::vector<uint32_t> Final()
    {
        std::vector<uint32_t> out(pixels.size(), 0x12345678u);
        warp.Render(false, out.data(), nullptr, nullptr, false);
        return out;
    }
    // The order of these members matters: view takes its size from pixels, and the engine is
    // destroyed before the two buffers it was given pointers to.
    std::vector<uint32_t> pixels;
    std::vector<uint32_t> view;
    Warp warp;
    bool ready = false;
};

bool SameMap(const std::vector<WSP>& a, const std::vector<WSP>& b)
{
    // The size check comes first so that memcmp cannot run past the shorter map. Comparing bytes
    // is stricter than comparing floats: even 0 and -0 count as different.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(WSP)) == 0;
}

std::array<bool, 3> History(const Warp& warp)
{
    // The first flag tells whether undo is possible, the second whether redo is. The third is on
    // while a drawn or replayed stroke stands, and off after a reset, with every stroke undone or
    // once the history is switched off.
    std::array<bool, 3> state{};
    warp.GetHistoryState(&state[0], &state[1], &state[2]);
    return state;
}

// Keeping the last index beside the number of calls shows skipped or repeated rows: 23 rows must
// end at index 22 after 23 steps. The start values -2 and -1 cannot be mistaken for a reported 0.
struct CountingListener : GProgressListener
{
    void progressBegin(int total) override { begun = total; }
    bool progressStep(int index) override
    {
        last = index;
        ++steps;
        return true;
    }
    void progressEnd() override { ++ended; }
    int begun = -2, last = -1, steps = 0, ended = 0;
};

} // namespace

TEST(Warp, IdentityRendersTheSourceWithTransparentPixelsAsZero)
{
    Engine e(37, 23);
    ASSERT_TRUE(e.ready);
    // Some fully transparent pixels with colour, some partly transparent ones.
    for (size_t i = 0; i < e.pixels.size(); i += 5)
        e.pixels[i] &= 0x00FFFFFFu;
    // Some pixels are in both loops, such as 30 (5 * 6 and 2 + 7 * 4). The first loop clears just
    // the alpha, so pixel 30 ends with its own colour at alpha 0x80.
    for (size_t i = 2; i < e.pixels.size(); i += 7)
        e.pixels[i] = (e.pixels[i] & 0x00FFFFFFu) | 0x80000000u;
    CountingListener listener;
    ASSERT_TRUE(e.warp.Init(GPoint(37, 23), e.pixels.data(), nullptr, GColor(0u), &listener));
    const std::vector<uint32_t> out = e.Final();
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], (e.pixels[i] >> 24) ? e.pixels[i] : 0u) << "pixel " << i;
    EXPECT_EQ(listener.begun, 22);
    EXPECT_EQ(listener.last, 22);
    EXPECT_EQ(listener.steps, 23);
    EXPECT_EQ(listener.ended, 1);
}

TEST(Warp, DrawWalksInStepsOfTheRadius)
{
    Engine e(400, 60);
    e.warp.SetSize(10); // r = 10 map pixels at zoom 1
    e.warp.BeginStroke(Warp::ModeDraw, GPoint(0, 0));
    const int64_t before = e.warp.GetDabCount();
    e.warp.AddPoint(GPoint(100, 0));
    // One dab for each full radius and one more: 100 / 10 + 1 = 11. The next stroke covers 5
    // pixels and gets 5 / 10 + 1 = 1.
    EXPECT_EQ(e.warp.GetDabCount() - before, 11);
    e.warp.EndStroke();

    e.warp.BeginStroke(Warp::ModeDraw, GPoint(200, 30));
    const int64_t again = e.warp.GetDabCount();
    // AddPoint returns the map area its dabs touched, right and bottom exclusive. Radius 10 around
    // x = 205 gives 195 to 216; a dab left at the start would give 190 to 211.
    const GRect changed = e.warp.AddPoint(GPoint(205, 30));
    EXPECT_EQ(e.warp.GetDabCount() - again, 1);
    // The one dab lies at the target.
    EXPECT_EQ(changed, GRect(195, 20, 216, 41));
}

TEST(Warp, RadiusIsKeptWithinOneAndAThousandMapPixels)
{
    Engine small(100, 100);
    small.warp.SetSize(1);
    small.warp.SetZoom(0.1); // a radius of 0.1 map pixels
    small.warp.BeginStroke(Warp::ModeGrow, GPoint(0, 0));
    // ViewToMap answers in fractions of the picture, hence the factor of 100 that makes pixels of
    // them. The radius, raised to 1, then gives a rectangle three pixels wide, cx - 1 to cx + 2.
    const WSP at = small.warp.ViewToMap(GPoint(0, 0));
    const GRect one = small.warp.AddPoint(GPoint(0, 0));
    const int cx = static_cast<int>(at.x * 100), cy = static_cast<int>(at.y * 100);
    EXPECT_EQ(one, GRect(cx - 1, cy - 1, cx + 2, cy + 2));

    Engine big(2600, 2100);
    // The size of 1500 is cut to 1000: 1300 - 1000 = 300 and 1300 + 1000 + 1 = 2301. The picture
    // has room for that circle, so clipping at its edges cannot hide a wrong radius.
    big.warp.SetSize(1500);
    big.warp.BeginStroke(Warp::ModeGrow, GPoint(1300, 1050));
    EXPECT_EQ(big.warp.AddPoint(GPoint(1300, 1050)), GRect(300, 50, 2301, 2051));
}

TEST(Warp, DabAtAnEdgeKeepsItsCentreAQuarterRadiusInside)
{
    for (const GPoint corner : {GPoint(0, 0), GPoint(119, 89), GPoint(0, 89), GPoint(119, 0)})
    {
        Engine e(120, 90);
        e.warp.SetSize(40);
        e.warp.SetStrength(100);
        const std::vector<WSP> before = e.Map();
        e.warp.BeginStroke(Warp::ModeShrink, corner);
        const GRect r = e.warp.AddPoint(corner);
        // Centre 10 from the edge: the rectangle reaches the edge and 40 + 1 beyond the centre.
        const int cx = corner.x == 0 ? 10 : 109, cy = corner.y == 0 ? 10 : 79;
        // For the corner (0, 0) the centre is pulled to (10, 10) and the rectangle runs from 0 to
        // 51 both ways; for (119, 89) it is 69 to 120 and 39 to 90.
        EXPECT_EQ(r, GRect(std::max(0, cx - 40), std::max(0, cy - 40), std::min(120, cx + 41),
                           std::min(90, cy + 41)))
            << corner.x << "," << corner.y;
        // Nothing outside the rectangle moved, and the centre entry is still the identity.
        const std::vector<WSP> after = e.Map();
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
            {
                if (!r.Contains(GPoint(x, y)))
                {
                    ASSERT_EQ(std::memcmp(&after[y * 120 + x], &before[y * 120 + x], sizeof(WSP)), 0);
                }
            }
        EXPECT_FLOAT_EQ(after[cy * 120 + cx].x, static_cast<float>(cx));
        // The dab must have changed something; otherwise the comparisons above would also pass for
        // a dab that does nothing.
        EXPECT_NE(std::memcmp(after.data(), before.data(), after.size() * sizeof(WSP)), 0);
    }
}

TEST(Warp, HorizontalOffKeepsEveryX)
{
    // The loop relies on the mode values being consecutive from ModeDraw to ModeRemove; a mode
    // added outside that span would not be tested.
    for (uint8_t mode = Warp::ModeDraw; mode <= Warp::ModeRemove; ++mode)
    {
        Engine e(90, 80);
        e.warp.SetSize(25);
        e.warp.SetStrength(100);
        // Remove needs something to take back; the others start from the identity, whose x
        // components do not vary along a column.
        if (mode == Warp::ModeRemove)
            e.Stroke(Warp::ModeRotateRight, {GPoint(45, 40)});
        // Taken after the rotation and before horizontal movement is switched off, so for
        // ModeRemove the snapshot already holds shifted x values, which the stroke must then keep.
        const std::vector<WSP> before = e.Map();
        e.warp.SetHorizontal(false);
        e.Stroke(mode, {GPoint(30, 30), GPoint(50, 45), GPoint(60, 50)});
        const std::vector<WSP> after = e.Map();
        bool yMoved = false;
        for (size_t i = 0; i < after.size(); ++i)
        {
            ASSERT_EQ(after[i].x, before[i].x) << "mode " << int(mode) << " entry " << i;
            yMoved = yMoved || after[i].y != before[i].y;
        }
        EXPECT_TRUE(yMoved) << "mode " << int(mode);
    }
}

TEST(Warp, RemoveAtFullStrengthMovesTheCentreAFifthBack)
{
    Engine e(100, 100);
    e.warp.SetSize(20);
    e.warp.SetStrength(100);
    e.Stroke(Warp::ModeDraw, {GPoint(40, 50), GPoint(55, 50), GPoint(60, 52)});
    const WSP old = e.warp.GetMapEntry(50, 50);
    // If the draw stroke had hardly moved this entry, the checks below would hold even for a dab
    // that does nothing.
    ASSERT_GT(std::fabs(old.x - 50.0f), 0.5f);
    e.Stroke(Warp::ModeRemove, {GPoint(50, 50)});
    const WSP now = e.warp.GetMapEntry(50, 50);
    // An entry at 45 whose home is 50 must move to 45 + 5 * 0.2 = 46.
    EXPECT_NEAR(now.x, old.x + (50.0f - old.x) * 0.2f, 1e-3);
    EXPECT_NEAR(now.y, old.y + (50.0f - old.y) * 0.2f, 1e-3);
}

TEST(Warp, UndoAndRedoRestoreEveryEntryOfTheStroke)
{
    Engine e(80, 60);
    e.warp.SetSize(15);
    e.Stroke(Warp::ModeGrow, {GPoint(30, 30)});
    const std::vector<WSP> first = e.Map();
    // The second stroke reaches the last column and row.
    e.Stroke(Warp::ModeRotateLeft, {GPoint(70, 50), GPoint(79, 59)});
    const std::vector<WSP> second = e.Map();
    ASSERT_FALSE(SameMap(first, second));
    // The very last entry must differ too; otherwise undoing would not show that the record
    // includes the last column and row.
    ASSERT_NE(std::memcmp(&first.back(), &second.back(), sizeof(WSP)), 0);
    EXPECT_EQ(History(e.warp), (std::array<bool, 3>{true, false, true}));

    e.warp.UndoRedo(true);
    EXPECT_TRUE(SameMap(e.Map(), first));
    EXPECT_EQ(History(e.warp), (std::array<bool, 3>{true, true, true}));
    e.warp.UndoRedo(false);
    EXPECT_TRUE(SameMap(e.Map(), second));
    e.warp.UndoRedo(true);
    e.warp.UndoRedo(true);
    Engine fresh(80, 60);
    EXPECT_TRUE(SameMap(e.Map(), fresh.Map()));
    EXPECT_EQ(History(e.warp), (std::array<bool, 3>{false, true, false}));

    // A new stroke after undo: nothing to redo any more.
    e.Stroke(Warp::ModeShrink, {GPoint(10, 10)});
    EXPECT_EQ(History(e.warp), (std::array<bool, 3>{true, false, true}));
    EXPECT_TRUE(e.warp.GetRedoStrokes().empty());
    EXPECT_EQ(e.warp.GetStrokes().size(), 1u);
}

TEST(Warp, ResetGivesTheIdentityAndDisablesTheHistory)
{
    Engine e(50, 40);
    e.Stroke(Warp::ModeBump, {GPoint(20, 20)});
    e.Stroke(Warp::ModeWave, {GPoint(30, 20)});
    // One stroke stands and one is undone, so both undo and redo have something to offer before
    // Reset and both flags have to drop.
    e.warp.UndoRedo(true);
    e.warp.Reset();
    Engine fresh(50, 40);
    EXPECT_TRUE(SameMap(e.Map(), fresh.Map()));
    EXPECT_EQ(History(e.warp), (std::array<bool, 3>{false, false, false}));
}

TEST(Warp, ReplayRebuildsTheMapAndTheStrokesCannotBeUndone)
{
    Engine e(70, 50);
    e.Stroke(Warp::ModeExplode, {GPoint(35, 25)});
    e.Stroke(Warp::ModeDraw, {GPoint(10, 10), GPoint(40, 30)});
    WarpStrokeVector strokes = e.warp.GetStrokes();
    const std::vector<WSP> drawn = e.Map();

    Engine other(70, 50);
    ASSERT_TRUE(other.warp.Init(GPoint(70, 50), other.pixels.data(), &strokes, GColor(0u), nullptr));
    EXPECT_TRUE(SameMap(other.Map(), drawn));
    EXPECT_EQ(History(other.warp), (std::array<bool, 3>{false, false, true}));
}

TEST(Warp, CutHistoryRecordLeavesTheMapAndSwitchesTheHistoryOff)
{
    Engine e(64, 48);
    e.warp.SetSize(12);
    e.Stroke(Warp::ModeGrow, {GPoint(20, 20)});
    const std::vector<WSP> first = e.Map();
    e.Stroke(Warp::ModeShrink, {GPoint(40, 30)});
    ASSERT_FALSE(SameMap(e.Map(), first));
    const std::string file = e.warp.GetHistoryFile().GetData();
    ASSERT_FALSE(file.empty());
    // The second record keeps its "before" rows and loses the end of its "after" rows.
    const off_t full = static_cast<off_t>(testenv::ReadFile(file).size());
    ASSERT_GT(full, 100);
    // Truncating by path shortens the file the engine goes on using. The 40 bytes are five map
    // entries of two floats each.
    ASSERT_EQ(truncate(file.c_str(), full - 40), 0);

    e.warp.UndoRedo(true);
    EXPECT_TRUE(SameMap(e.Map(), first));
    ASSERT_EQ(History(e.warp), (std::array<bool, 3>{true, true, true}));
    // Undo needed just the intact rows, so the damage is met here. Redo must leave the map as it
    // was and gives up the whole history, including the complete record of the first stroke.
    e.warp.UndoRedo(false);
    EXPECT_TRUE(SameMap(e.Map(), first)) << "half a record was applied";
    EXPECT_EQ(History(e.warp), (std::array<bool, 3>{false, false, false}));
    // Strokes still work without a history.
    e.Stroke(Warp::ModeGrow, {GPoint(10, 10)});
    EXPECT_FALSE(SameMap(e.Map(), first));
    EXPECT_EQ(History(e.warp), (std::array<bool, 3>{false, false, false}));
}

TEST(Warp, TruncatedRecordIsNeverUndone)
{
    Engine model(64, 48);
    model.warp.SetSize(12);
    model.Stroke(Warp::ModeRotateRight, {GPoint(30, 20)});
    const std::vector<WSP> drawn = model.Map();
    const off_t full = static_cast<off_t>(testenv::ReadFile(model.warp.GetHistoryFile().GetData()).size());
    // Up to one byte short of the "before" rows, which undo reads.
    const off_t before = 16 + (full - 16) / 2;
    // The record is taken as 16 bytes followed by two halves of equal length. The cuts leave an
    // empty file, part of those 16 bytes, no rows, about half of the "before" rows, and all but
    // one byte of them.
    for (const off_t keep : {off_t(0), off_t(10), off_t(16), before / 2, before - 1})
    {
        Engine e(64, 48);
        e.warp.SetSize(12);
        e.Stroke(Warp::ModeRotateRight, {GPoint(30, 20)});
        ASSERT_EQ(truncate(e.warp.GetHistoryFile().GetData(), keep), 0);
        e.warp.UndoRedo(true);
        EXPECT_TRUE(SameMap(e.Map(), drawn)) << "kept " << keep;
        EXPECT_EQ(History(e.warp), (std::array<bool, 3>{false, false, false})) << "kept " << keep;
    }
}

TEST(Warp, PicturesUnderTwoPixelsNeverReadOutsideTheMap)
{
    // Each size has a side of one pixel, where interpolation finds no second neighbour on that
    // axis.
    for (const GPoint size : {GPoint(1, 1), GPoint(3, 1), GPoint(1, 3), GPoint(2, 1)})
    {
        for (uint8_t mode = Warp::ModeDraw; mode <= Warp::ModeRemove; ++mode)
        {
            Engine e(size.x, size.y);
            ASSERT_TRUE(e.ready);
            e.warp.SetSize(30);
            e.warp.SetStrength(100);
            e.Stroke(mode, {GPoint(0, 0), GPoint(size.x - 1, size.y - 1), GPoint(0, 0)});
            // Every entry stays a position within a brush radius of the picture: a read outside
            // the map would bring in whatever lies beside it.
            for (const WSP& p : e.Map())
            {
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
                EXPECT_GE(p.x, -31.0f);
                EXPECT_LE(p.x, size.x + 31.0f);
                EXPECT_GE(p.y, -31.0f);
                EXPECT_LE(p.y, size.y + 31.0f);
            }
            // The result mixes only the picture's own pixels.
            const std::vector<uint32_t> out = e.Final();
            for (uint32_t p : out)
                for (int shift = 0; shift < 32; shift += 8)
                {
                    uint32_t lo = 255, hi = 0;
                    for (uint32_t s : e.pixels)
                    {
                        lo = std::min(lo, s >> shift & 0xFF);
                        hi = std::max(hi, s >> shift & 0xFF);
                    }
                    // Within the picture's own values, up to the rounding of the interpolation.
                    EXPECT_GE(p >> shift & 0xFF, lo - std::min(lo, 1u));
                    // The upper limit has no play, the lower one allows a single level. Its lo -
                    // min(lo, 1) stays 0 for lo = 0, where an unsigned lo - 1 would wrap.
                    EXPECT_LE(p >> shift & 0xFF, hi);
                }
            if (size.x == 1 && size.y == 1)
            {
                EXPECT_EQ(out[0], e.pixels[0]);
            }
        }
    }
}

TEST(Warp, HugePicturesAreRefused)
{
    Warp warp;
    // One pixel stands behind the pointer, so Init must refuse before it reads the picture.
    // INT32_MAX squared is 2^62 - 2^32 + 1, which wraps to 1 in 32 bits: a wrapped count would
    // look like a picture of one pixel.
    uint32_t pixel = 0xFFFFFFFFu;
    // Sizes whose entry count wraps in 32 bits or cannot be addressed at all.
    EXPECT_FALSE(warp.Init(GPoint(INT32_MAX, INT32_MAX), &pixel, nullptr, GColor(0u), nullptr));
    EXPECT_FALSE(warp.IsReady());
    EXPECT_FALSE(warp.Init(GPoint(0, 5), &pixel, nullptr, GColor(0u), nullptr));
    EXPECT_FALSE(warp.IsReady());
    // Rendering and strokes on an engine that is not ready do nothing.
    uint32_t out = 7;
    warp.Render(false, &out, nullptr, nullptr, false);
    EXPECT_EQ(out, 7u);
    warp.BeginStroke(Warp::ModeGrow, GPoint(0, 0));
    EXPECT_TRUE(warp.AddPoint(GPoint(0, 0)).IsEmpty());
}

TEST(Warp, PreviewShowsTheBackgroundAroundThePictureAndTheCheckerboardUnderTransparency)
{
    std::vector<uint32_t> pixels(20 * 10, 0xFF2040C0u);
    pixels[0] = 0x00FFFFFFu; // fully transparent
    Warp warp;
    ASSERT_TRUE(warp.Init(GPoint(20, 10), pixels.data(), nullptr, GColor(0x30, 0x20, 0x10, 255), nullptr));
    // The start value shows two faults apart: colour bytes of 0 mean a pixel was left unpainted,
    // and a lost 0xAB means the fourth byte was written.
    std::vector<uint32_t> view(40 * 30, 0xAB000000u);
    warp.SetView(GPoint(40, 30), view.data());
    warp.SetZoom(1.0);
    GRect drawn;
    warp.Render(true, nullptr, nullptr, &drawn, true);
    EXPECT_EQ(drawn, GRect(0, 0, 40, 30));
    // The picture sits in the middle: columns 10..29, rows 10..19.
    EXPECT_EQ(view[0], 0xAB302010u); // blue, green, red bytes; the fourth kept
    // View point (15, 15) is picture pixel (5, 5), since the margins are (40 - 20) / 2 and (30 -
    // 10) / 2, both 10.
    EXPECT_EQ(view[15 * 40 + 15] & 0xFFFFFFu, 0x2040C0u);
    EXPECT_EQ(view[15 * 40 + 15] >> 24, 0xABu) << "the fourth byte is not written";
    EXPECT_EQ(view[10 * 40 + 10] & 0xFFFFFFu, 0x909090u) << "checkerboard grey under a transparent pixel";
}

namespace
{
std::string Quote(const std::string& text)
{
    // Single quotes keep the shell from splitting or expanding the path. The text itself must not
    // contain one.
    return "'" + text + "'";
}
} // namespace

TEST(Warp, FinalRenderOfAGrowDabMatchesVipsMapim)
{
    REQUIRE_TOOLS("vips");
    const int w = 160, h = 120;
    // The random picture is replaced after Init by writing into the same vector. This works
    // because the engine reads the pixels through the pointer it was given when it renders;
    // resizing the vector here would break that.
    Engine e(w, h);
    // A smooth picture: bilinear sampling differs by rounding only.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            e.pixels[y * w + x] =
                0xFF000000u | (x * 255 / w) << 16 | (y * 255 / h) << 8 | ((x + y) * 3 & 0xFF);
    e.warp.SetSize(45);
    e.warp.SetStrength(100);
    e.Stroke(Warp::ModeGrow, {GPoint(80, 60)});
    e.Stroke(Warp::ModeGrow, {GPoint(85, 62)});
    const std::vector<WSP> map = e.Map();
    const std::vector<uint32_t> ours = e.Final();

    const std::string dir = testenv::MakeScratchDir("warp-vips");
    std::string pixelBytes(e.pixels.size() * 4, '\0');
    std::memcpy(pixelBytes.data(), e.pixels.data(), pixelBytes.size());
    // vips reads the map as two float bands, x then y, so a WSP must be exactly two floats in that
    // order.
    std::string mapBytes(map.size() * sizeof(WSP), '\0');
    std::memcpy(mapBytes.data(), map.data(), mapBytes.size());
    ASSERT_TRUE(testenv::WriteFile(dir + "source.raw", pixelBytes));
    ASSERT_TRUE(testenv::WriteFile(dir + "map.raw", mapBytes));
    const std::string size = std::to_string(w) + " " + std::to_string(h);
    int status = -1;
    const std::string log = testenv::RunCommand(
        "cd " + Quote(dir) + " && vips rawload source.raw source.v " + size +
            " 4 && vips rawload map.raw map.v " + size +
            " 2 --format float && vips mapim source.v out.v map.v --interpolate bilinear && " +
            "vips rawsave out.v out.raw 2>&1",
        &status);
    ASSERT_EQ(status, 0) << log;
    const std::string out = testenv::ReadFile(dir + "out.raw");
    // The length is checked before the copy below, which moves out.size() bytes into a buffer of w
    // * h pixels.
    ASSERT_EQ(out.size(), e.pixels.size() * 4);
    std::vector<uint32_t> theirs(e.pixels.size());
    std::memcpy(theirs.data(), out.data(), out.size());

    int compared = 0, moved = 0;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
        {
            const WSP p = map[y * w + x];
            // Inner pixels: both sides read four pixels of the picture.
            if (!(p.x >= 0 && p.x <= w - 1 && p.y >= 0 && p.y <= h - 1))
                continue;
            ++compared;
            moved += p.x != x || p.y != y;
            const uint32_t a = ours[y * w + x], b = theirs[y * w + x];
            for (int shift = 0; shift < 32; shift += 8)
                ASSERT_LE(std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)), 1)
                    << "pixel " << x << "," << y << " at " << p.x << "," << p.y;
        }
    // Both limits keep the comparison from passing on too few pixels. Of 158 * 118 = 18644 inner
    // pixels more than 16779 must be compared. A circle of radius 45 covers about 6360, so 3000
    // moved ones are well within reach.
    EXPECT_GT(compared, (w - 2) * (h - 2) * 9 / 10);
    EXPECT_GT(moved, 3000);
}
