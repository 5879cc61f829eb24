// The paint tools in the real program, on a photo (ImageMagick's rose enlarged eight times to a
// JPEG): a red freehand stroke of the paint brush across the background; a line of the pen in the
// "Lines" style, which paints only the straight line from the press to the release; the negative
// effect painted over the rose in the effect's paint mode and half of it taken away again with the
// right button; the undo list names every step, and undoing them all gives the photo back exactly.
#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on
#include "TestEnv.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{

using scenario::Box;
using scenario::NearColour;

constexpr int kWidth = 560;
constexpr int kHeight = 368;
// The tool-option bar's height on the screen.
constexpr int kBarHeight = 33;
constexpr uint32_t kRed = 0xFF0000;
// From the main window's corner: the middle of the bar's row and of its drawing-style box; the
// Effects menu in the menu bar, and in it the Color filter item and that submenu's Negative; the
// effect panel's column (from the main window's right) with its Paint and Apply buttons; the undo
// button's arrow edge.
constexpr int kBarY = 95, kStyleComboX = 341, kEffectsMenu = 245, kColorItem = 66 + 2 * 19,
              kNegativeItem = 10 + 9 * 19, kPanelFromRight = 212, kPaintX = 57, kPaintY = 155, kApplyX = 56,
              kApplyY = 186, kUndoArrowX = 155, kUndoY = 63, kListRow = 30;

class PaintScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario =
            std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("paint-tools"), "1024x768x24");
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        ASSERT_TRUE(scenario::MakeRosePhoto(S().Home() + "rose.jpg")) << "ImageMagick made no rose";
    }

    scenario::Scenario& S() { return *m_scenario; }
    void Keep(const std::string& step) { EXPECT_TRUE(S().Keep(S().Screen(), "paint-tools-" + step)); }
    // A drag with the button through the points, at a person's pace.
    void Stroke(const std::vector<std::pair<int, int>>& points, unsigned button = 1)
    {
        S().MoveTo(points.front().first, points.front().second);
        scenario::Scenario::Pause();
        S().Button(button, true);
        scenario::Scenario::Pause();
        for (const auto& [x, y] : points)
        {
            S().MoveTo(x, y);
            scenario::Scenario::Pause();
        }
        S().Button(button, false);
        scenario::Scenario::Pause();
    }

    // Waits for the photo at 100 % inside the area; its box on the screen.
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

    std::unique_ptr<scenario::Scenario> m_scenario;
};

TEST_F(PaintScenario, StrokesLinesAndAnEffectPaintedInAndOutUndoneToTheOriginal)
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
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const raster::OwnedSurface original = S().Screen();
    Keep("start");
    // A photo pixel as the program showed it at the start, and as it shows it now.
    const auto originalAt = [&](int x, int y)
    { return original.Row(photo.top + y)[photo.left + x] & 0xFFFFFF; };

    // The paint brush (B): its panel in the bar, looked at.
    S().Key(XK_b);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const raster::OwnedSurface withPanel = S().Screen();
    const Box bar{main.x, photo.top - 1 - (photo.top - area.top) - kBarHeight, main.x + 560, area.top};
    raster::OwnedSurface barShot(bar.Width(), kBarHeight + 4, 0);
    for (int y = 0; y < barShot.height; ++y)
        for (int x = 0; x < bar.Width(); ++x)
            barShot.Row(y)[x] = withPanel.Row(main.y + 76 + y)[bar.left + x];
    EXPECT_TRUE(S().Keep(barShot, "paint-tools-bar"));

    // A red freehand stroke across the background above the rose: red along its whole centre line.
    std::vector<std::pair<int, int>> points;
    for (int x = 40; x <= 400; x += 20)
        points.emplace_back(photo.left + x, photo.top + 30);
    Stroke(points);
    const auto redLine = [&]
    {
        const raster::OwnedSurface screen = S().Screen();
        // Up to the last dab, where the brush outline shows at the pointer.
        for (int x = 40; x <= 385; ++x)
            if (!NearColour(screen.Row(photo.top + 30)[photo.left + x] & 0xFFFFFF, kRed, 4))
                return false;
        return true;
    };
    EXPECT_TRUE(scenario::WaitFor(redLine, 5000)) << "the stroke is not red along its centre line";
    Keep("stroke");

    // The pen (P) in the "Lines" style: a press, a detour far off the line, a release; only the
    // straight line from the press to the release is painted.
    S().Key(XK_p);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    S().Click(main.x + kStyleComboX, main.y + kBarY);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    S().Key(XK_Down);
    S().Key(XK_Return);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int x0 = 60, y0 = 330, x1 = 480, y1 = 340;
    Stroke({{photo.left + x0, photo.top + y0},
            {photo.left + 200, photo.top + 250},
            {photo.left + x1, photo.top + y1}});
    const auto onLine = [&](const raster::Surface& screen)
    {
        int red = 0, all = 0;
        for (int x = x0 + 5; x < x1 - 5; x += 5, ++all)
        {
            const int y = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
            bool found = false;
            for (int dy = -1; dy <= 1; ++dy)
                found =
                    found || NearColour(screen.Row(photo.top + y + dy)[photo.left + x] & 0xFFFFFF, kRed, 30);
            red += found;
        }
        return red == all;
    };
    EXPECT_TRUE(scenario::WaitFor([&] { return onLine(S().Screen()); }, 5000)) << "no straight red line";
    Keep("line");
    {
        // The detour left no trace.
        const raster::OwnedSurface screen = S().Screen();
        const Box detour{photo.left + 150, photo.top + 200, photo.left + 250, photo.top + 300};
        EXPECT_TRUE(scenario::SamePixels(screen, original, detour)) << "the pen painted off its line";
    }

    // Effects > Color filter > Negative, then the panel's Paint: the effect goes away until it is
    // painted in.
    const scenario::TopWindow menu = S().OpenMenu(main, kEffectsMenu);
    ASSERT_NE(menu.id, 0u);
    S().MoveTo(menu.x + 40, menu.y + kColorItem);
    const scenario::TopWindow colors = S().WaitForNewWindow({main.id, menu.id}, 40, 10, 3000);
    ASSERT_NE(colors.id, 0u) << "no Color filter submenu";
    S().Click(colors.x + 40, colors.y + kNegativeItem);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const int panelLeft = main.x + main.width - kPanelFromRight;
    S().Click(panelLeft + kPaintX, main.y + kPaintY);
    Box shifted;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            shifted =
                scenario::PictureBox(S().Screen(), Box{area.left, area.top, panelLeft - 4, area.bottom}, 0);
            return shifted.Width() == kWidth && shifted.Height() == kHeight;
        },
        10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Keep("paint-mode");
    const auto shownAt = [&](const raster::Surface& screen, int x, int y)
    { return screen.Row(shifted.top + y)[shifted.left + x] & 0xFFFFFF; };
    {
        const raster::OwnedSurface screen = S().Screen();
        EXPECT_EQ(shownAt(screen, 350, 200), originalAt(350, 200)) << "the effect shows before it is painted";
    }
    // The left button paints the effect over the rose.
    for (int y = 110; y <= 300; y += 12)
    {
        std::vector<std::pair<int, int>> row;
        for (int x = 130; x <= 430; x += 25)
            row.emplace_back(shifted.left + x, shifted.top + y);
        Stroke(row);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Keep("painted-in");
    const auto negated = [&](const raster::Surface& screen, int x, int y)
    { return NearColour(shownAt(screen, x, y), ~originalAt(x, y) & 0xFFFFFF, 2); };
    {
        const raster::OwnedSurface screen = S().Screen();
        for (const auto& [x, y] :
             {std::pair(200, 200), std::pair(350, 200), std::pair(260, 150), std::pair(400, 280)})
            EXPECT_TRUE(negated(screen, x, y)) << x << "," << y;
    }
    // The right button over the left half gives the photo back there: exactly on the lines the
    // tip's opaque core swept.
    for (int y = 100; y <= 310; y += 12)
    {
        std::vector<std::pair<int, int>> row;
        for (int x = 110; x <= 280; x += 25)
            row.emplace_back(shifted.left + x, shifted.top + y);
        Stroke(row, 3);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Keep("taken-away");
    {
        const raster::OwnedSurface screen = S().Screen();
        for (const auto& [x, y] :
             {std::pair(185, 196), std::pair(150, 244), std::pair(235, 148), std::pair(260, 172)})
            EXPECT_EQ(shownAt(screen, x, y), originalAt(x, y)) << x << "," << y;
        for (const auto& [x, y] : {std::pair(350, 200), std::pair(400, 280)})
            EXPECT_TRUE(negated(screen, x, y)) << x << "," << y;
    }
    S().Click(panelLeft + kApplyX, main.y + kApplyY);
    const Box back = WaitForPhoto(area);
    EXPECT_EQ(back.left, photo.left);
    EXPECT_EQ(back.top, photo.top);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Keep("applied");

    // The undo list names the steps, newest first.
    S().MoveTo(main.x + kUndoArrowX, main.y + kUndoY);
    scenario::Scenario::Pause();
    S().Click(main.x + kUndoArrowX, main.y + kUndoY);
    const scenario::TopWindow list = S().WaitForNewWindow({main.id}, 40, 20, 3000);
    ASSERT_NE(list.id, 0u) << "the undo list did not open";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keep("undo-list");
    // Three rows, newest first: "Negative(Effect)", "Crayon", "Paint" (the shot shows them).
    EXPECT_EQ(list.height / kListRow, 3) << "not one step for each stroke, line and effect";

    // The oldest entry undoes all three: the photo as it was at the start, every pixel.
    S().Click(list.x + 30, list.y + kListRow / 2 + 2 * kListRow);
    EXPECT_TRUE(S().WaitGone(list.id, 3000));
    EXPECT_TRUE(scenario::WaitFor([&] { return scenario::SamePixels(S().Screen(), original, photo); }, 5000))
        << "undoing every step did not give the photo back exactly";
    Keep("undone");
    EXPECT_TRUE(S().Running(program));
    S().Kill(program);
}

} // namespace
