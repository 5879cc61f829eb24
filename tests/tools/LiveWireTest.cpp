// The edge-following lasso's path search: paths along edges, the step costs, the least total cost
// beside an independent search, costs that wrap past 255, stability of the part near the seed, giving
// way to input and going on later, and the pictures it refuses.
#include "LiveWire.h"

#include "Layer.h"
#include "OracleTools.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using PixelFn = std::function<uint32_t(int x, int y)>; // 0xRRGGBB

std::unique_ptr<BV::Picture> MakePicture(int width, int height, const PixelFn& colour)
{
    testenv::UsePixelMemory();
    auto picture = std::make_unique<BV::Picture>(GPoint(width, height));
    PixMapARGB32* pixels = picture->GetLayer(0)->GetPixels(false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *pixels->GetPixelPtr(x, y) = 0xFF000000u | colour(x, y);
    return picture;
}

// Circles and bars of different colours over a soft gradient: edges in every direction.
uint32_t Shapes(int x, int y)
{
    const int dx = x - 60, dy = y - 50;
    if (dx * dx + dy * dy < 30 * 30)
        return 0xC03020;
    if (x > 90 && x < 110 && y > 10)
        return 0x2050D0;
    if ((x / 16 + y / 16) % 5 == 0)
        return 0x40A040;
    return static_cast<uint32_t>((x * 2) & 0xFF) << 8 | static_cast<uint32_t>(y & 0xFF);
}

bool Connected(const GPolygon& path)
{
    for (size_t i = 1; i < path.size(); ++i)
        if (std::max(std::abs(path[i].x - path[i - 1].x), std::abs(path[i].y - path[i - 1].y)) != 1)
            return false;
    return true;
}

TEST(LiveWire, FollowsAnEdgeBetweenBlackAndWhite)
{
    const int x0 = 37;
    auto picture = MakePicture(80, 100, [&](int x, int) { return x < x0 ? 0x000000u : 0xFFFFFFu; });
    LiveWire wire;
    ASSERT_TRUE(wire.SetPicture(picture.get()));
    auto result = wire.FindPath(GPoint(x0, 0), GPoint(x0, 99));
    ASSERT_NE(result, nullptr);
    const GPolygon& path = *result->path;
    ASSERT_EQ(path.size(), 100u);
    for (size_t i = 0; i < path.size(); ++i)
        EXPECT_EQ(path[i], GPoint(x0, static_cast<int>(i))) << i;
    EXPECT_FALSE(result->stable);
    // Along the edge every step costs 1; across the flat areas far more.
    EXPECT_EQ(wire.LinkCost(GPoint(x0, 10), GPoint(x0, 11)), 1);
    EXPECT_EQ(wire.LinkCost(GPoint(10, 10), GPoint(10, 11)), 162);
}

TEST(LiveWire, FlatStepsCost162StraightAnd229Diagonal)
{
    auto picture = MakePicture(20, 20, [](int, int) { return 0x808080u; });
    LiveWire wire;
    ASSERT_TRUE(wire.SetPicture(picture.get()));
    const GPoint centre(10, 10);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            if (dx || dy)
            {
                EXPECT_EQ(wire.LinkCost(centre, GPoint(10 + dx, 10 + dy)), dx && dy ? 229 : 162)
                    << dx << "," << dy;
            }
        }
    const LiveWire::Features flat = wire.GetFeatures(centre);
    EXPECT_EQ(flat.edgeCost, 255);
    EXPECT_EQ(flat.horizontal, 0);
    EXPECT_EQ(flat.vertical, 0);
    // The path is the straight-and-diagonal shortest route: 4 diagonal steps, then 6 straight ones.
    auto result = wire.FindPath(GPoint(2, 3), GPoint(12, 7));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->path->size(), 11u);
    EXPECT_TRUE(Connected(*result->path));
    EXPECT_EQ(result->path->front(), GPoint(2, 3));
    EXPECT_EQ(result->path->back(), GPoint(12, 7));
}

TEST(LiveWire, FeaturesTakeTheStrongestChannelAndRepeatTheBorder)
{
    struct Case
    {
        PixelFn colour;
        GPoint at;
        int edgeCost, horizontal, vertical;
    };
    const Case cases[] = {
        // Black column 0, white elsewhere: at the border the missing column repeats column 0.
        {[](int x, int) { return x == 0 ? 0x000000u : 0xFFFFFFu; }, GPoint(0, 0), 0, 127, 0},
        // White above black: top minus bottom is positive.
        {[](int, int y) { return y < 5 ? 0xFFFFFFu : 0x000000u; }, GPoint(3, 4), 0, 0, 127},
        // Black above white, bottom row: the missing row repeats the last one.
        {[](int, int y) { return y < 9 ? 0x000000u : 0xFFFFFFu; }, GPoint(3, 9), 0, 0, -128},
        // A weak red step (20) loses to a stronger blue step (100) in the other direction.
        {[](int x, int y) { return (x < 5 ? 0u : 20u << 16) | (y < 5 ? 0u : 100u); }, GPoint(5, 5), 255 - 100,
         0, -50},
        // Equal strengths: red comes first.
        {[](int x, int y) { return (x < 5 ? 0u : 40u << 16) | (y < 5 ? 40u : 0u); }, GPoint(4, 4), 255 - 40,
         20, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        auto picture = MakePicture(10, 10, cases[i].colour);
        LiveWire wire;
        ASSERT_TRUE(wire.SetPicture(picture.get()));
        const LiveWire::Features f = wire.GetFeatures(cases[i].at);
        EXPECT_EQ(f.edgeCost, cases[i].edgeCost) << i;
        EXPECT_EQ(f.horizontal, cases[i].horizontal) << i;
        EXPECT_EQ(f.vertical, cases[i].vertical) << i;
    }
}

// The rose of ImageMagick enlarged, a 64 x 48 crop with its petals' edges, as red, green, blue bytes.
std::string RoseCrop(const std::string& file)
{
    int status = -1;
    const std::string out = testenv::RunCommand(
        "convert rose: -scale 800% -crop 64x48+230+130 +repage -depth 8 rgb:'" + file + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    return testenv::ReadFile(file);
}

TEST(LiveWire, LeastTotalCostMatchesAnIndependentSearch)
{
    REQUIRE_TOOLS("convert", "python3");
    const std::string file = testenv::MakeScratchDir("rose") + "crop.rgb";
    const std::string rgb = RoseCrop(file);
    ASSERT_EQ(rgb.size(), 64u * 48u * 3u);
    auto picture = MakePicture(64, 48,
                               [&](int x, int y)
                               {
                                   const size_t i = (static_cast<size_t>(y) * 64 + x) * 3;
                                   return static_cast<uint32_t>(static_cast<uint8_t>(rgb[i])) << 16 |
                                          static_cast<uint32_t>(static_cast<uint8_t>(rgb[i + 1])) << 8 |
                                          static_cast<uint8_t>(rgb[i + 2]);
                               });
    LiveWire wire;
    ASSERT_TRUE(wire.SetPicture(picture.get()));
    const GPoint ends[][2] = {
        {GPoint(2, 3), GPoint(60, 44)}, {GPoint(63, 0), GPoint(0, 47)}, {GPoint(30, 24), GPoint(5, 40)}};
    for (const auto& e : ends)
    {
        auto result = wire.FindPath(e[0], e[1]);
        ASSERT_NE(result, nullptr);
        const GPolygon& path = *result->path;
        EXPECT_EQ(path.front(), e[0]);
        EXPECT_EQ(path.back(), e[1]);
        std::ostringstream command;
        command << "python3 '" << LIVE_WIRE_SCRIPT << "' '" << file << "' 64 48 " << e[0].x << " " << e[0].y
                << " " << e[1].x << " " << e[1].y;
        for (const GPoint& p : path)
            command << " " << p.x << " " << p.y;
        int status = -1;
        std::istringstream out(testenv::RunCommand(command.str(), &status));
        ASSERT_EQ(status, 0);
        long least = -2, ours = -2;
        out >> least >> ours;
        EXPECT_GT(least, 255); // long enough for the costs to wrap
        EXPECT_EQ(ours, least) << "from " << e[0].x << "," << e[0].y;
    }
}

TEST(LiveWire, CostsWrapAroundTheBuckets)
{
    // The circular window from the bucket being emptied: 257 (byte 1) beats 259 (byte 3) at bucket 250.
    EXPECT_TRUE(LiveWire::IsBetter(1, 250, 3));
    EXPECT_FALSE(LiveWire::IsBetter(3, 250, 1));
    EXPECT_FALSE(LiveWire::IsBetter(5, 250, 5));
    EXPECT_TRUE(LiveWire::IsBetter(251, 250, 0));
    // A straight run of 119 flat steps costs 19278, far past a byte: the straight row stays cheapest
    // only when the wrapped costs are ordered right.
    auto picture = MakePicture(120, 121, [](int, int) { return 0x336699u; });
    LiveWire wire;
    ASSERT_TRUE(wire.SetPicture(picture.get()));
    auto result = wire.FindPath(GPoint(0, 60), GPoint(119, 60));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->path->size(), 120u);
    for (int x = 0; x < 120; ++x)
        EXPECT_EQ((*result->path)[x], GPoint(x, 60));
    // And a route of 60 diagonal steps then 0 straight ones.
    result = wire.FindPath(GPoint(0, 0), GPoint(60, 60));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->path->size(), 61u);
    for (int i = 0; i <= 60; ++i)
        EXPECT_EQ((*result->path)[i], GPoint(i, i));
}

TEST(LiveWire, TheEleventhExtractionMarksThePathStable)
{
    auto picture = MakePicture(120, 100, Shapes);
    LiveWire wire;
    ASSERT_TRUE(wire.SetPicture(picture.get()));
    const GPoint end(100, 80);
    auto first = wire.FindPath(GPoint(10, 10), end);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->stable);
    for (int i = 2; i <= 10; ++i)
    {
        auto again = wire.PathTo(end);
        ASSERT_NE(again, nullptr);
        EXPECT_FALSE(again->stable) << i;
        EXPECT_EQ(*again->path, *first->path) << i;
    }
    auto eleventh = wire.PathTo(end);
    ASSERT_NE(eleventh, nullptr);
    EXPECT_TRUE(eleventh->stable);
    EXPECT_EQ(*eleventh->path, *first->path); // the whole path
}

TEST(LiveWire, APartPassedMoreThanTenTimesMoreIsStable)
{
    auto picture = MakePicture(120, 100, Shapes);
    LiveWire wire;
    ASSERT_TRUE(wire.SetPicture(picture.get()));
    const GPoint seed(10, 10);
    // The pointer keeps moving among points near each other while the part near the seed stays.
    const GPoint ends[] = {GPoint(100, 80), GPoint(104, 86), GPoint(106, 84), GPoint(103, 88),
                           GPoint(98, 90)};
    // The visit counts kept beside the search: each extraction walks the whole path from its end
    // toward the seed, counting each pixel until a pixel's count exceeds the one before it (the
    // pixel after it on the path) by more than ten; the path then ends at that pixel.
    std::vector<uint8_t> visits(120 * 100, 0);
    int stableResults = 0, cutResults = 0;
    for (int k = 0; k < 40; ++k)
    {
        const GPoint end = ends[(k * 3 + k / 7) % 5];
        LiveWire fresh;
        ASSERT_TRUE(fresh.SetPicture(picture.get()));
        auto whole = fresh.FindPath(seed, end);
        ASSERT_NE(whole, nullptr);
        const GPolygon& full = *whole->path;
        int previous = 0;
        size_t keep = full.size();
        bool stable = false;
        for (size_t i = full.size() - 1; i >= 1; --i)
        {
            uint8_t& count = visits[full[i].y * 120 + full[i].x];
            if (!stable)
            {
                ++count;
                if (count - previous > 10)
                {
                    stable = true;
                    keep = i + 1;
                }
            }
            previous = count;
        }
        auto result = k == 0 ? wire.FindPath(seed, end) : wire.PathTo(end);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->stable, stable) << k;
        ASSERT_EQ(result->path->size(), keep) << k;
        for (size_t i = 0; i < keep; ++i)
            ASSERT_EQ((*result->path)[i], full[i]) << k;
        stableResults += stable;
        cutResults += stable && keep < full.size();
    }
    EXPECT_GT(stableResults, 3); // the rule was met
    EXPECT_GT(cutResults, 0);    // and paths were cut
}

TEST(LiveWire, TheSamePointTwiceGivesTheSamePath)
{
    auto picture = MakePicture(120, 100, Shapes);
    LiveWire wire;
    wire.SetInputProbe([] { return false; });
    ASSERT_TRUE(wire.SetPicture(picture.get()));
    wire.StartAt(GPoint(30, 70));
    auto a = wire.PathTo(GPoint(95, 20));
    auto b = wire.PathTo(GPoint(95, 20));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(*a->path, *b->path);
    EXPECT_TRUE(Connected(*a->path));
    // The seed and the free end on one pixel: that one point.
    auto one = wire.FindPath(GPoint(7, 7), GPoint(7, 7));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(*one->path, GPolygon({GPoint(7, 7)}));
    EXPECT_FALSE(one->stable);
}

TEST(LiveWire, GivesWayToInputAndGoesOnLater)
{
    // 128 x 128: the first poll comes at once, then every 4096 final pixels.
    auto picture = MakePicture(128, 128, Shapes);
    LiveWire reference;
    ASSERT_TRUE(reference.SetPicture(picture.get()));
    const GPoint seed(5, 5), end(125, 120);
    auto expected = reference.FindPath(seed, end);
    ASSERT_NE(expected, nullptr);

    for (int checks : {0, 1, 2, 3})
    {
        LiveWire wire;
        int polls = 0;
        bool pending = true;
        wire.SetInputProbe([&] { return pending && ++polls > checks; });
        ASSERT_TRUE(wire.SetPicture(picture.get()));
        wire.StartAt(seed);
        EXPECT_TRUE(wire.IsActive());
        EXPECT_EQ(wire.PathTo(end), nullptr) << checks;
        EXPECT_EQ(wire.Continue(), nullptr) << checks;
        EXPECT_EQ(polls, checks + 3) << "each call polled once and stopped";
        pending = false;
        auto later = wire.PathTo(end);
        ASSERT_NE(later, nullptr) << checks;
        EXPECT_EQ(*later->path, *expected->path) << checks;
    }
    // Without a probe's answer, the rest is completed on demand.
    LiveWire wire;
    wire.SetInputProbe([] { return true; });
    ASSERT_TRUE(wire.SetPicture(picture.get()));
    wire.StartAt(seed);
    EXPECT_EQ(wire.PathTo(end), nullptr);
    auto now = wire.PathToNow();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(*now->path, *expected->path);
}

TEST(LiveWire, ContinueGoesOnWhileNoInputWaits)
{
    auto picture = MakePicture(128, 128, Shapes);
    LiveWire reference;
    ASSERT_TRUE(reference.SetPicture(picture.get()));
    auto expected = reference.FindPath(GPoint(64, 64), GPoint(0, 127));
    ASSERT_NE(expected, nullptr);
    LiveWire wire;
    int polls = 0;
    wire.SetInputProbe([&] { return ++polls == 2 || polls == 3; }); // input at the start and at the move
    ASSERT_TRUE(wire.SetPicture(picture.get()));
    wire.StartAt(GPoint(64, 64));
    EXPECT_EQ(wire.PathTo(GPoint(0, 127)), nullptr);
    auto result = wire.Continue();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*result->path, *expected->path);
}

TEST(LiveWire, RefusesHugePicturesAndAnswersNoneWithoutAMap)
{
    struct Case
    {
        int width, height;
        bool taken;
    };
    for (const Case& c :
         {Case{65536, 1, false}, Case{1, 65536, false}, Case{65535, 1, true}, Case{1, 65535, true}})
    {
        auto picture = MakePicture(c.width, c.height, [](int, int) { return 0u; });
        LiveWire wire;
        EXPECT_EQ(wire.SetPicture(picture.get()), c.taken) << c.width << "x" << c.height;
        EXPECT_EQ(wire.HasMap(), c.taken);
        const GPoint far(c.width - 1, c.height - 1);
        auto result = wire.FindPath(GPoint(0, 0), far);
        EXPECT_EQ(result != nullptr, c.taken);
        if (result)
        {
            EXPECT_EQ(result->path->size(), static_cast<size_t>(std::max(c.width, c.height)));
        }
    }
    auto picture = MakePicture(30, 30, Shapes);
    LiveWire wire;
    EXPECT_FALSE(wire.SetPicture(nullptr));
    wire.StartAt(GPoint(1, 1));
    EXPECT_EQ(wire.PathTo(GPoint(2, 2)), nullptr);
    EXPECT_EQ(wire.FindPath(GPoint(1, 1), GPoint(2, 2)), nullptr);
    EXPECT_EQ(wire.Continue(), nullptr);
    EXPECT_EQ(wire.PathToNow(), nullptr);
    ASSERT_TRUE(wire.SetPicture(picture.get()));
    EXPECT_EQ(wire.FindPath(GPoint(-1, 1), GPoint(2, 2)), nullptr);
    EXPECT_EQ(wire.FindPath(GPoint(1, 1), GPoint(30, 2)), nullptr);
    EXPECT_NE(wire.FindPath(GPoint(3, 3), GPoint(5, 5)), nullptr);
    EXPECT_EQ(wire.PathTo(GPoint(2, 30)), nullptr);
    // Reset frees the map and empties the queue.
    EXPECT_GT(wire.GetQueuedCount(), 0u);
    wire.Reset();
    EXPECT_FALSE(wire.HasMap());
    EXPECT_EQ(wire.GetQueuedCount(), 0u);
    EXPECT_EQ(wire.PathTo(GPoint(2, 29)), nullptr);
    EXPECT_EQ(wire.PathToNow(), nullptr);
}

TEST(LiveWire, NoStepCostIsNaNOrOutOfRange)
{
    // Every pair of stored gradients with every step: the rounding of the unit vectors can carry a
    // dot product just past 1 or -1, where the angle has no value.
    int nearlyStraight = 0;
    for (int index = 0; index < 65536; ++index)
    {
        const int h = static_cast<int8_t>(index >> 8), v = static_cast<int8_t>(index & 0xFF);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                if (!dx && !dy)
                    continue;
                const double term = LiveWire::DirectionCost(h, v, h, v, dx, dy);
                ASSERT_FALSE(std::isnan(term)) << h << "," << v << " step " << dx << "," << dy;
                ASSERT_GE(term, 0.0);
                ASSERT_LE(term, 76.5);
                if (term < 1e-3)
                    ++nearlyStraight;
                const int cost = LiveWire::StepCost(h, v, -v, h, 255, dx, dy);
                ASSERT_GE(cost, 1);
                ASSERT_LE(cost, 255);
            }
    }
    EXPECT_GT(nearlyStraight, 0); // steps along an edge were among them
}

TEST(LiveWire, ALaterSearchOnTheSameMapStartsClean)
{
    auto picture = MakePicture(90, 70, Shapes);
    LiveWire wire;
    ASSERT_TRUE(wire.SetPicture(picture.get()));
    const GPoint pairs[][2] = {{GPoint(0, 0), GPoint(89, 69)},
                               {GPoint(80, 5), GPoint(3, 60)},
                               {GPoint(45, 35), GPoint(46, 69)},
                               {GPoint(0, 0), GPoint(89, 69)}};
    for (const auto& pair : pairs)
    {
        LiveWire fresh;
        ASSERT_TRUE(fresh.SetPicture(picture.get()));
        auto expected = fresh.FindPath(pair[0], pair[1]);
        auto found = wire.FindPath(pair[0], pair[1]);
        ASSERT_NE(found, nullptr);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(*found->path, *expected->path);
        EXPECT_GT(wire.GetQueuedCount(), 0u); // stopped at the free end with pixels left
        // The visit counts start again: ten more extractions are not yet stable, the eleventh is.
        for (int i = 2; i <= 11; ++i)
        {
            auto again = wire.PathTo(pair[1]);
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(again->stable, i == 11) << i;
        }
    }
    wire.Reset();
    EXPECT_EQ(wire.GetQueuedCount(), 0u);
}

} // namespace
