// The retouch and clone brushes in the real program, on a photo (ImageMagick's rose enlarged eight
// times to a JPEG): the clone brush's source defined with Shift and a click on a leaf, a stroke
// beside it shows the leaf; the red-eye brush over a petal makes it dark and grey while a stroke
// over the leaves leaves them as they were (hue, saturation and brightness measured by an
// independent script); the brightening brush lightens a dark corner; the undo list holds a step for
// each stroke, and undoing them all gives the photo back exactly.
#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on
#include "TestEnv.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{

using scenario::Box;
using scenario::NearColour;

constexpr int kWidth = 560;
constexpr int kHeight = 368;
// The tool buttons' middles and the undo button's, from the main window's top left.
constexpr int kToolX = 20, kRedEyesY = 319, kLightenY = 381, kCloneY = 412;
constexpr int kUndoX = 148, kUndoY = 64, kHalfButton = 11;

struct Hsv
{
    double h = -1, s = -1, v = -1;
};

class RetouchScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("retouch"), "1024x768x24");
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        ASSERT_TRUE(scenario::MakeRosePhoto(S().Home() + "rose.jpg")) << "ImageMagick made no rose";
    }

    scenario::Scenario& S() { return *m_scenario; }
    void Keep(const std::string& step) { EXPECT_TRUE(S().Keep(S().Screen(), "retouch-" + step)); }

    // The photo at 100 % inside the area: its box on the screen, empty when it never came.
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

    // The mean hue, saturation and brightness of the photo's rectangle on the screen (photo
    // coordinates), as the script measures them.
    Hsv Measure(const raster::Surface& s, const Box& photo, const Box& r)
    {
        const std::string path = S().Home() + "measure.ppm";
        std::string bytes = "P6\n" + std::to_string(r.Width()) + " " + std::to_string(r.Height()) + "\n255\n";
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
            {
                const uint32_t p = s.Row(photo.top + y)[photo.left + x];
                bytes += char(p >> 16 & 0xFF);
                bytes += char(p >> 8 & 0xFF);
                bytes += char(p & 0xFF);
            }
        Hsv m;
        if (!testenv::WriteFile(path, bytes))
            return m;
        int status = -1;
        const std::string out =
            testenv::RunCommand("python3 " HSV_MEANS_SCRIPT " '" + path + "' 2>&1", &status);
        std::istringstream in(out);
        if (status != 0 || !(in >> m.h >> m.s >> m.v))
            ADD_FAILURE() << "the script measured nothing: " << out;
        return m;
    }

    // A stroke of the left button across the photo, then the pointer rests off it, so that the
    // brush outline hides.
    void Stroke(const Box& photo, int x0, int y0, int x1, int y1, int steps = 10)
    {
        S().Drag(photo.left + x0, photo.top + y0, photo.left + x1, photo.top + y1, steps);
        RestAway(photo);
    }
    void RestAway(const Box& photo)
    {
        S().MoveTo(photo.left + kWidth / 2, photo.bottom + 25);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // Waits until the screen shows no change for a moment; the screen then.
    raster::OwnedSurface Settled()
    {
        raster::OwnedSurface last = S().Screen();
        for (int i = 0; i < 20; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            raster::OwnedSurface now = S().Screen();
            const Box all{0, 0, now.width, now.height};
            if (scenario::SamePixels(now, last, all))
                return now;
            last = std::move(now);
        }
        return last;
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
};

TEST_F(RetouchScenario, CloneRedEyeAndLightenThenUndoAll)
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
    RestAway(photo);
    const raster::OwnedSurface start = Settled();
    const auto at = [&photo](const raster::Surface& s, int x, int y)
    { return s.Row(photo.top + y)[photo.left + x] & 0xFFFFFF; };

    // Clone: Shift and a click on a leaf, then a stroke in the dark beside it paints the leaf.
    const int leafX = 520, leafY = 250, cloneX = 440, cloneY = 330;
    ASSERT_FALSE(NearColour(at(start, cloneX, cloneY), at(start, leafX, leafY), 40))
        << "the place beside the leaf looks like the leaf already";
    S().Click(main.x + kToolX, main.y + kCloneY);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keep("clone-tool");
    S().HoldKey(XK_Shift_L, true);
    S().Click(photo.left + leafX, photo.top + leafY);
    S().HoldKey(XK_Shift_L, false);
    Stroke(photo, cloneX, cloneY, cloneX, cloneY + 12, 4);
    const raster::OwnedSurface cloned = Settled();
    S().Keep(cloned, "retouch-cloned");
    int same = 0, all = 0;
    // Along the stroke, away from its end, where the last dab may fall short by the brush's step.
    for (int dy = -2; dy <= 8; ++dy)
        for (int dx = -2; dx <= 2; ++dx, ++all)
        {
            const uint32_t got = at(cloned, cloneX + dx, cloneY + dy),
                           want = at(start, leafX + dx, leafY + dy);
            same += got == want;
            if (got != want)
                std::printf("clone %d,%d: %06x, leaf %06x\n", dx, dy, got, want);
        }
    EXPECT_EQ(same, all) << "the stroke does not show the leaf pixel for pixel";

    // The red-eye brush over a petal: darker and greyer.
    S().Click(main.x + kToolX, main.y + kRedEyesY);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Box petal{260, 197, 340, 204};
    const Hsv petalBefore = Measure(start, photo, petal);
    Stroke(photo, 250, 200, 350, 200);
    // The leaves stay.
    const Box leaves{510, 290, 540, 296};
    const Hsv leavesBefore = Measure(start, photo, leaves);
    Stroke(photo, 500, 293, 550, 293);
    const raster::OwnedSurface redEyed = Settled();
    S().Keep(redEyed, "retouch-red-eye");
    const Hsv petalAfter = Measure(redEyed, photo, petal);
    const Hsv leavesAfter = Measure(redEyed, photo, leaves);
    std::printf("petal hsv %.3f %.3f %.3f -> %.3f %.3f %.3f; leaves %.3f %.3f %.3f -> %.3f %.3f %.3f\n",
                petalBefore.h, petalBefore.s, petalBefore.v, petalAfter.h, petalAfter.s, petalAfter.v,
                leavesBefore.h, leavesBefore.s, leavesBefore.v, leavesAfter.h, leavesAfter.s, leavesAfter.v);
    ASSERT_GT(petalBefore.s, 0.6) << "the petal is not a saturated red";
    EXPECT_LT(petalAfter.s, petalBefore.s * 0.5) << "the petal is not greyer";
    EXPECT_LT(petalAfter.v, petalBefore.v * 0.6) << "the petal is not darker";
    ASSERT_GT(leavesBefore.h, 0.2);
    ASSERT_LT(leavesBefore.h, 0.45) << "the leaves are not green";
    EXPECT_NEAR(leavesAfter.h, leavesBefore.h, 0.01);
    EXPECT_NEAR(leavesAfter.s, leavesBefore.s, 0.02);
    EXPECT_NEAR(leavesAfter.v, leavesBefore.v, 0.01);

    // The brightening brush in the dark top left corner.
    S().Click(main.x + kToolX, main.y + kLightenY);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Box corner{20, 37, 90, 44};
    const Hsv cornerBefore = Measure(start, photo, corner);
    Stroke(photo, 10, 40, 100, 40);
    const raster::OwnedSurface lightened = Settled();
    S().Keep(lightened, "retouch-lightened");
    const Hsv cornerAfter = Measure(lightened, photo, corner);
    std::printf("corner hsv %.3f %.3f %.3f -> %.3f %.3f %.3f\n", cornerBefore.h, cornerBefore.s,
                cornerBefore.v, cornerAfter.h, cornerAfter.s, cornerAfter.v);
    ASSERT_LT(cornerBefore.v, 0.4) << "the corner is not dark";
    // Brightness + 15: v + (1 - v) x 0.15.
    EXPECT_NEAR(cornerAfter.v, cornerBefore.v + (1 - cornerBefore.v) * 0.15, 0.02);

    // The undo list: a step for each of the four strokes.
    const std::set<Window> known = S().TopWindowIds();
    S().Click(main.x + kUndoX + kHalfButton - 2, main.y + kUndoY);
    const scenario::TopWindow list = S().WaitForNewWindow(known, 40, 20, 3000);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Keep("undo-list");
    EXPECT_NE(list.id, 0u) << "no undo list";
    if (list.id)
    {
        // Its rows of text: runs of lines with dark text pixels.
        const raster::OwnedSurface shown = S().Screen();
        int rows = 0;
        bool inRow = false;
        for (int y = list.y + 2; y < list.y + list.height - 2; ++y)
        {
            bool text = false;
            for (int x = list.x + 4; x < list.x + list.width - 4 && !text; ++x)
            {
                const uint32_t p = shown.Row(y)[x];
                text = std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) < 100;
            }
            rows += text && !inRow;
            inRow = text;
        }
        EXPECT_EQ(rows, 4) << "the undo list does not hold the four strokes";
        S().Key(XK_Escape);
        S().WaitGone(list.id, 2000);
    }

    // Undo all: the photo as it was, every pixel.
    for (int i = 0; i < 4; ++i)
    {
        S().Click(main.x + kUndoX - 4, main.y + kUndoY);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    RestAway(photo);
    const raster::OwnedSurface undone = Settled();
    S().Keep(undone, "retouch-undone");
    EXPECT_TRUE(scenario::SamePixels(undone, start, photo)) << "undo all did not give the photo back";
    EXPECT_TRUE(S().Running(program));
    S().Kill(program);
}

} // namespace
