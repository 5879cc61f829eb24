// The selection tools in the real program, on a photo (ImageMagick's rose enlarged eight times to a
// JPEG): a square drawn with Ctrl held, an ellipse added to it, the magic wand on the rose and the
// lasso; after each, Cut fills the selection with black, so the black pixels on the screen are the
// selection's mask, and undo gives the photo back. Screenshots of the rubber band and the marching
// outline are kept.
#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on
#include "TestEnv.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using scenario::Box;
using scenario::NearColour;

constexpr int kWidth = 560;
constexpr int kHeight = 368;
// From the main window's corner: the row of the tool-option bar's combine buttons, its Add and
// Subtract buttons, and the magic wand's brightness field.
constexpr int kPanelButtonY = 92, kAddButtonX = 48, kSubtractButtonX = 77, kBrightnessX = 442;
// A point on a petal, and points around the rose, in photo pixels.
const std::pair<int, int> kPetal{400, 150};
// The wand's area runs up into the bud above the rose, to the photo's top edge: so does the lasso.
const std::vector<std::pair<int, int>> kAroundRose = {{216, 1},   {390, 1},   {395, 55},  {470, 70},
                                                      {482, 200}, {440, 320}, {300, 356}, {150, 300},
                                                      {126, 180}, {165, 110}, {205, 60}};

class SelectionScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario =
            std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("selection-tools"), "1024x768x24");
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        ASSERT_TRUE(scenario::MakeRosePhoto(S().Home() + "rose.jpg")) << "ImageMagick made no rose";
    }

    scenario::Scenario& S() { return *m_scenario; }
    void Keep(const raster::Surface& screen, const std::string& step)
    {
        EXPECT_TRUE(S().Keep(screen, "selection-tools-" + step));
    }
    static void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    Box WaitForPhoto(const Box& area)
    {
        Box photo;
        scenario::WaitFor(
            [&]
            {
                photo = scenario::PictureBox(S().Screen(), area, 0);
                return photo.Width() == kWidth && photo.Height() == kHeight;
            },
            10000);
        return photo;
    }

    // The photo's pixels as the screen shows them.
    std::vector<uint32_t> Photo(const Box& photo)
    {
        const raster::OwnedSurface screen = S().Screen();
        std::vector<uint32_t> pixels;
        pixels.reserve(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(screen.Row(photo.top + y)[photo.left + x] & 0xFFFFFF);
        return pixels;
    }

    // The pixels of the photo that are black on the screen and were not black in the original.
    std::vector<unsigned char> BlackMask(const Box& photo, const std::vector<uint32_t>& original)
    {
        const std::vector<uint32_t> now = Photo(photo);
        std::vector<unsigned char> mask(now.size());
        for (size_t i = 0; i < now.size(); ++i)
            mask[i] = now[i] == 0 && original[i] != 0;
        return mask;
    }
    static size_t Count(const std::vector<unsigned char>& mask)
    {
        return size_t(std::count(mask.begin(), mask.end(), 1));
    }

    // Cut (Ctrl+X) fills the selection with black: the pixels that became black, as a mask, read once
    // the screen has settled (two reads a moment apart agree away from the moving outline); then undo
    // (Ctrl+Z) gives the photo back, awaited until most of the black is gone.
    std::vector<unsigned char> CutMask(const Box& photo, const std::vector<uint32_t>& original,
                                       const std::string& step)
    {
        S().Key(XK_x, XK_Control_L);
        Wait(400);
        std::vector<unsigned char> mask = BlackMask(photo, original);
        for (int tries = 0; tries < 30; ++tries)
        {
            Wait(250);
            std::vector<unsigned char> again = BlackMask(photo, original);
            const bool settled = Count(again) > 0 && CountDifferencesAwayFromEdges(mask, again, Box{}) == 0;
            mask = std::move(again);
            if (settled)
                break;
        }
        Keep(S().Screen(), step + "-cut");
        const size_t cutArea = Count(mask);
        S().Key(XK_z, XK_Control_L);
        Wait(400);
        scenario::WaitFor([&] { return Count(BlackMask(photo, original)) * 2 < cutArea; }, 8000);
        Wait(300);
        return mask;
    }

    // The pixels where the mask disagrees with the shape, not counting those the test skips.
    static int Mismatches(const std::vector<unsigned char>& mask, const std::function<bool(int, int)>& inside,
                          const std::function<bool(int, int)>& skip)
    {
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (!skip(x, y))
                    wrong += mask[size_t(y) * kWidth + x] != inside(x, y);
        return wrong;
    }

    // The pixels where two masks differ, not counting those within two pixels of an edge of the
    // second (the marching outline's dashes move on) nor those in the box (photo pixels); the first
    // one counted is reported when asked.
    static int CountDifferencesAwayFromEdges(const std::vector<unsigned char>& a,
                                             const std::vector<unsigned char>& b, const Box& skip,
                                             bool report = false)
    {
        // Outside the photo counts as not selected: a selection that reaches the photo's border
        // has its marching outline there.
        const auto at = [&](int x, int y)
        { return x < 0 || y < 0 || x >= kWidth || y >= kHeight ? 0 : b[size_t(y) * kWidth + size_t(x)]; };
        int differences = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                if (a[size_t(y) * kWidth + x] == b[size_t(y) * kWidth + x] ||
                    (x >= skip.left && x < skip.right && y >= skip.top && y < skip.bottom))
                    continue;
                bool nearEdge = false;
                for (int dy = -2; dy <= 2 && !nearEdge; ++dy)
                    for (int dx = -2; dx <= 2 && !nearEdge; ++dx)
                        nearEdge = at(x + dx, y + dy) != at(x, y);
                if (!nearEdge && differences++ == 0 && report)
                    ADD_FAILURE() << "first difference at " << x << "," << y << " ("
                                  << int(a[size_t(y) * kWidth + x]) << " against "
                                  << int(b[size_t(y) * kWidth + x]) << ")";
            }
        return differences;
    }
    static int DifferencesAwayFromEdges(const std::vector<unsigned char>& a,
                                        const std::vector<unsigned char>& b, const Box& skip)
    {
        return CountDifferencesAwayFromEdges(a, b, skip, true);
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
};

TEST_F(SelectionScenario, SquareEllipseWandAndLassoSelectWhatCutFillsWithBlack)
{
    const pid_t program = S().Start({"rose.jpg"});
    ASSERT_GT(program, 0);
    const scenario::TopWindow main = S().WaitForWindow(
        [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
    ASSERT_NE(main.id, 0u) << "no main window";
    const Box area{main.x + 40, main.y + 115, main.x + main.width - 4,
                   main.y + main.height - scenario::kBelowPictureArea};
    const Box photo = WaitForPhoto(area);
    ASSERT_EQ(photo.Width(), kWidth) << "the photo is not shown at 100 %";
    Wait(300);
    const std::vector<uint32_t> original = Photo(photo);
    Keep(S().Screen(), "start");

    // The rectangle tool (R); a drag with Ctrl from (100, 100) by (80, 40): a square of side 81.
    S().Key(XK_r);
    Wait(500);
    Keep(S().Screen(), "rect-panel");
    S().MoveTo(photo.left + 100, photo.top + 100);
    scenario::Scenario::Pause();
    S().HoldKey(XK_Control_L, true);
    S().Button(1, true);
    for (int i = 1; i <= 8; ++i)
    {
        S().MoveTo(photo.left + 100 + 10 * i, photo.top + 100 + 5 * i);
        scenario::Scenario::Pause();
    }
    Wait(300);
    Keep(S().Screen(), "rubber-band");
    S().Button(1, false);
    S().HoldKey(XK_Control_L, false);
    Wait(600);
    Keep(S().Screen(), "square-outline");
    const std::vector<unsigned char> square = CutMask(photo, original, "square");
    // The marching outline runs along the edge: one pixel either side is not compared.
    const auto inSquare = [](int x, int y) { return x >= 100 && x < 181 && y >= 100 && y < 181; };
    const auto nearSquareEdge = [](int x, int y)
    {
        const bool alongX = x >= 98 && x <= 182, alongY = y >= 98 && y <= 182;
        return (alongY && (std::abs(x - 100) <= 1 || std::abs(x - 180) <= 1)) ||
               (alongX && (std::abs(y - 100) <= 1 || std::abs(y - 180) <= 1));
    };
    EXPECT_EQ(Mismatches(square, inSquare, nearSquareEdge), 0);

    // The ellipse (E) added with the panel's Add button: from its centre (330, 260) to (370, 290),
    // the box (289, 229)-(371, 291).
    S().Key(XK_e);
    Wait(400);
    S().Click(main.x + kAddButtonX, main.y + kPanelButtonY);
    Wait(300);
    S().Drag(photo.left + 330, photo.top + 260, photo.left + 370, photo.top + 290);
    Wait(600);
    Keep(S().Screen(), "ellipse-added");
    const std::vector<unsigned char> both = CutMask(photo, original, "ellipse");
    const auto ellipse = [](int x, int y)
    {
        const double u = (x + 0.5 - 330) / 41, v = (y + 0.5 - 260) / 31;
        return u * u + v * v;
    };
    EXPECT_EQ(Mismatches(
                  both, [&](int x, int y) { return inSquare(x, y) || ellipse(x, y) < 1; },
                  [&](int x, int y)
                  { return nearSquareEdge(x, y) || std::abs(std::sqrt(ellipse(x, y)) - 1) < 0.08; }),
              0);
    // Cleared (Shift+Delete): the photo as it was.
    S().Key(XK_Delete, XK_Shift_L);
    Wait(600);
    EXPECT_EQ(Photo(photo), original) << "undo and clearing did not give the photo back";

    // The magic wand (Y) on a petal.
    S().Key(XK_y);
    Wait(400);
    // The petals' shadow is darker than the rest: the brightness tolerance at its top, 100, takes
    // it in (the field keeps its range whether or not the old digits were selected).
    S().Click(main.x + kBrightnessX, main.y + kPanelButtonY);
    Wait(200);
    S().Key(XK_a, XK_Control_L);
    EXPECT_TRUE(S().Type("100"));
    S().Key(XK_Tab);
    Wait(300);
    Keep(S().Screen(), "wand-panel");
    S().Click(photo.left + kPetal.first, photo.top + kPetal.second);
    Wait(800);
    Keep(S().Screen(), "wand-outline");
    const std::vector<unsigned char> wand = CutMask(photo, original, "wand");
    S().Key(XK_Delete, XK_Shift_L);
    Wait(400);

    // The edge-following lasso (M) clicked around the rose and closed near its start; the path
    // to the pointer is looked at half way.
    S().Key(XK_m);
    Wait(400);
    for (size_t i = 0; i < kAroundRose.size(); ++i)
    {
        const auto [x, y] = kAroundRose[i];
        S().MoveTo(photo.left + x, photo.top + y);
        Wait(150);
        if (i == 5)
        {
            Wait(600);
            Keep(S().Screen(), "live-wire");
        }
        S().Click(photo.left + x, photo.top + y);
        Wait(150);
    }
    S().Click(photo.left + kAroundRose[0].first + 3, photo.top + kAroundRose[0].second + 2);
    Wait(800);
    Keep(S().Screen(), "lasso-outline");
    const std::vector<unsigned char> lasso = CutMask(photo, original, "lasso");
    int common = 0, either = 0, wandArea = 0, lassoArea = 0;
    for (size_t i = 0; i < wand.size(); ++i)
    {
        common += wand[i] && lasso[i];
        either += wand[i] || lasso[i];
        wandArea += wand[i];
        lassoArea += lasso[i];
    }
    const double iou = either ? double(common) / either : 0;
    EXPECT_GT(iou, 0.85) << "wand " << wandArea << " lasso " << lassoArea << " pixels";

    // The selection brush (U) in the subtract mode takes a stroke across the rose out of the lasso's
    // selection; undoing the stroke gives the whole selection back.
    S().Key(XK_u);
    Wait(400);
    S().Click(main.x + kSubtractButtonX, main.y + kPanelButtonY);
    Wait(300);
    S().Drag(photo.left + 150, photo.top + 200, photo.left + 450, photo.top + 200, 30);
    Wait(600);
    Keep(S().Screen(), "brush-subtracted");
    const std::vector<unsigned char> stroked = CutMask(photo, original, "brush");
    EXPECT_EQ(stroked[size_t(200) * kWidth + 300], 0) << "the stroke is still selected";
    EXPECT_EQ(stroked[size_t(120) * kWidth + 300], 1) << "the lasso's area off the stroke went";
    S().Key(XK_z, XK_Control_L);
    Wait(800);
    // The brush outline still shows at the pointer: it is not compared.
    EXPECT_EQ(
        DifferencesAwayFromEdges(CutMask(photo, original, "brush-undone"), lasso, Box{436, 186, 465, 215}), 0)
        << "undo did not restore the stroke's area";

    // An open lasso: Backspace takes the last segment back, Escape abandons it; the selection
    // stays the lasso's.
    S().Key(XK_l);
    Wait(400);
    S().Click(photo.left + 40, photo.top + 40);
    S().Click(photo.left + 100, photo.top + 40);
    S().Click(photo.left + 100, photo.top + 100);
    S().MoveTo(photo.left + 60, photo.top + 120);
    Wait(400);
    const raster::OwnedSurface open = S().Screen();
    S().Key(XK_BackSpace);
    Wait(400);
    const raster::OwnedSurface takenBack = S().Screen();
    Keep(takenBack, "lasso-backspace");
    // The segment down to (100, 100) is gone from the screen; the first one is still there.
    const Box downSegment{photo.left + 99, photo.top + 60, photo.left + 102, photo.top + 90};
    EXPECT_FALSE(scenario::SamePixels(open, takenBack, downSegment));
    EXPECT_TRUE(scenario::SamePixels(open, takenBack,
                                     Box{photo.left + 50, photo.top + 38, photo.left + 90, photo.top + 43}));
    S().Key(XK_Escape);
    Wait(400);
    Keep(S().Screen(), "lasso-escape");
    EXPECT_EQ(DifferencesAwayFromEdges(CutMask(photo, original, "after-escape"), lasso, Box{}), 0)
        << "Escape changed the selection";
}

} // namespace
