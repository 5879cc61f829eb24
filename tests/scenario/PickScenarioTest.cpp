// The pipette and the white balance in the real program, on a photo (ImageMagick's rose enlarged
// eight times to a JPEG): the pipette (key I) picks a leaf's green, which the main window's colour
// field then shows; the tone curve from the Effects menu, its white-point button, and a click on a
// light area of the photo: the curve moves, the button comes up and the pipette is the tool again.
#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on
#include "TestEnv.h"

#include <algorithm>
#include <fstream>

namespace
{

using scenario::Box;
using scenario::NearColour;

constexpr int kWidth = 560;
constexpr int kHeight = 368;
// JPEG decoders may round a little differently.
constexpr int kTolerance = 6;
// A leaf and a light patch of the photo, each even over some pixels around.
constexpr int kLeafX = 516, kLeafY = 164;
constexpr int kLightX = 492, kLightY = 84;
// A petal.
constexpr int kPetalX = 300, kPetalY = 180;
// The Effects menu's place in the menu bar; in it the colour filters' item, and in their submenu
// the tone curve ("Shade curve", the 13th caption in byte order).
constexpr int kEffectsMenu = 245, kColorItem = 104, kShadeCurveItem = 10 + 12 * 19;

using Reference = scenario::PpmPicture;
using scenario::ReadPpm;

// The mean of the 3 x 3 square around the point, truncated.
uint32_t Mean3(const Reference& r, int x, int y)
{
    int sum[3] = {0, 0, 0};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            for (int c = 0; c < 3; ++c)
                sum[c] += int(r.At(x + dx, y + dy) >> (16 - 8 * c) & 0xFF);
    return uint32_t(sum[0] / 9) << 16 | uint32_t(sum[1] / 9) << 8 | uint32_t(sum[2] / 9);
}

class PickScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("pick-tools"));
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        const std::string home = S().Home();
        const std::string convert = "convert-im6.q16";
        int status = -1;
        ASSERT_TRUE(scenario::MakeRosePhoto(home + "rose.jpg")) << "ImageMagick made no rose";
        testenv::RunCommand(convert + " '" + home + "rose.jpg' '" + home + "rose.ppm' 2>&1", &status);
        ASSERT_EQ(status, 0);
        m_rose = ReadPpm(home + "rose.ppm");
        ASSERT_EQ(m_rose.width, kWidth);
    }

    scenario::Scenario& S() { return *m_scenario; }
    void Keep(const raster::Surface& screen, const std::string& step)
    {
        EXPECT_TRUE(S().Keep(screen, "pick-tools-" + step));
    }

    // Waits for the photo at 100 % inside the area; its box on the screen (empty when it never came).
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

    // Pixels of the colour (within the tolerance) in the main window's tool column at the left.
    int InToolColumn(const raster::Surface& s, const scenario::TopWindow& main, uint32_t rgb) const
    {
        return scenario::Scenario::CountColour(s, rgb, 2, main.x, main.y + 60, main.x + 40,
                                               main.y + main.height);
    }

    // Dark pixels on the editor's diagonal: the identity curve.
    static int Diagonal(const raster::Surface& s, const Box& editor)
    {
        int n = 0;
        for (int i = 0; i < editor.Width(); ++i)
        {
            const int x = editor.left + i, y = editor.bottom - 1 - i * editor.Height() / editor.Width();
            for (int dy = -2; dy <= 2; ++dy)
                if (Dark(s.Row(y + dy)[x]))
                {
                    ++n;
                    break;
                }
        }
        return n;
    }
    static bool Dark(uint32_t p) { return std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) < 80; }
    // The leftmost column of the right half where the curve (its line or its corner point) touches
    // the editor's top, when that is well before the right edge; 0 otherwise. From there on the
    // curve runs along the top, under the frame.
    static int RedCurveEnd(const raster::Surface& s, const Box& editor)
    {
        for (int x = editor.left + editor.Width() / 2; x < editor.right - 12; ++x)
            for (int y = editor.top - 1; y < editor.top + 3; ++y)
                if (Dark(s.Row(y)[x]))
                    return x;
        return 0;
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
    Reference m_rose;
};

TEST_F(PickScenario, PipettePicksALeafAndTheWhiteBalanceMovesTheToneCurve)
{
    const pid_t program = S().Start({"rose.jpg"});
    ASSERT_GT(program, 0);
    const scenario::TopWindow main = S().WaitForWindow(
        [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
    ASSERT_NE(main.id, 0u) << "no main window";
    const Box area{main.x + 40, main.y + 115, main.x + main.width - 220,
                   main.y + main.height - scenario::kBelowPictureArea};
    const Box photo = WaitForPhoto(area);
    ASSERT_EQ(photo.Width(), kWidth) << "the photo is not shown at 100 %";
    const raster::OwnedSurface start = S().Screen();
    Keep(start, "start");

    // The pipette, then a click on a leaf: its green in the colour field.
    S().Key(XK_i);
    scenario::Scenario::Pause();
    const uint32_t leaf = m_rose.At(kLeafX, kLeafY);
    S().Click(photo.left + kLeafX, photo.top + kLeafY);
    const bool shown = scenario::WaitFor([&] { return InToolColumn(S().Screen(), main, leaf) > 40; }, 5000);
    const raster::OwnedSurface picked = S().Screen();
    Keep(picked, "leaf");
    EXPECT_TRUE(shown) << "the colour field does not show the leaf's green";
    EXPECT_LT(InToolColumn(start, main, leaf), 5);

    // Effects > colour filters > tone curve.
    const scenario::TopWindow menu = S().OpenMenu(main, kEffectsMenu);
    ASSERT_NE(menu.id, 0u) << "no Effects menu";
    S().MoveTo(menu.x + 40, menu.y + kColorItem);
    const scenario::TopWindow colours = S().WaitForNewWindow({main.id, menu.id}, 40, 10, 3000);
    ASSERT_NE(colours.id, 0u) << "no colour filter submenu";
    S().Click(colours.x + 30, colours.y + kShadeCurveItem);
    // The panel at the right: the curve editor shows the master curve, the identity.
    const Box editor{main.x + main.width - 186, main.y + 146, main.x + main.width - 12, main.y + 320};
    ASSERT_TRUE(scenario::WaitFor([&] { return Diagonal(S().Screen(), editor) > 100; }, 5000))
        << "no tone-curve panel with the identity curve";
    // The red channel, so that its curve shows.
    S().Click(main.x + main.width - 152, main.y + 373);
    scenario::Scenario::Pause();
    S().Key(XK_Down);
    S().Key(XK_Return);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const raster::OwnedSurface red = S().Screen();
    Keep(red, "tone-curve-red");
    EXPECT_EQ(RedCurveEnd(red, editor), 0) << "the red curve is not the identity before the pick";
    // The photo moved over to make room for the panel.
    const Box moved = WaitForPhoto(Box{area.left, area.top, main.x + main.width - 220, area.bottom});
    ASSERT_EQ(moved.Width(), kWidth);
    // The effect starts with its own tool, the rectangle selection: the pipette is taken up again, so
    // that it is the tool the white balance gives the mouse back to.
    S().Key(XK_i);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // The white-point button: down, and the white balance takes the mouse.
    const int bx = main.x + main.width - 52, by = main.y + 416;
    const Box button{bx - 10, by - 10, bx + 11, by + 11};
    S().Click(bx, by);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const raster::OwnedSurface down = S().Screen();
    Keep(down, "white-point-down");
    EXPECT_FALSE(scenario::SamePixels(red, down, button)) << "the white-point button did not go down";

    // A click on the light patch: its 3 x 3 mean becomes the red, green and blue white points.
    const uint32_t light = Mean3(m_rose, kLightX, kLightY);
    S().Click(moved.left + kLightX, moved.top + kLightY);
    const int white = int(light >> 16 & 0xFF);
    const bool curveMoved = scenario::WaitFor([&] { return RedCurveEnd(S().Screen(), editor) > 0; }, 5000);
    const raster::OwnedSurface after = S().Screen();
    Keep(after, "white-point-set");
    EXPECT_TRUE(curveMoved) << "the red curve did not move";
    // The curve reaches the top at the picked red, not at the right edge.
    const int end = RedCurveEnd(after, editor);
    EXPECT_NEAR(end, editor.left + 1 + white * (editor.Width() - 2) / 255, 6) << "picked red " << white;
    // The button is up again, the drawing colour still the leaf's.
    EXPECT_TRUE(scenario::SamePixels(red, after, button)) << "the white-point button stayed down";
    EXPECT_GT(InToolColumn(after, main, leaf), 40);

    // The pipette is the tool again: a click on a petal shows its colour in the colour field.
    const uint32_t petal = after.Row(moved.top + kPetalY)[moved.left + kPetalX] & 0xFFFFFF;
    S().Click(moved.left + kPetalX, moved.top + kPetalY);
    EXPECT_TRUE(scenario::WaitFor([&] { return InToolColumn(S().Screen(), main, petal) > 40; }, 5000))
        << "the pipette is not the tool again";
    Keep(S().Screen(), "petal");
    EXPECT_TRUE(S().Running(program));
    S().Kill(program);
}

} // namespace
