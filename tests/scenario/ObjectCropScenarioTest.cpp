// The object and crop tools in the real program, on a photo (ImageMagick's rose enlarged eight
// times): the rose selected and made an object, then with the object tool moved, scaled by a
// corner with Shift, turned a quarter from the panel, mirrored, and copied by a right click during
// a drag; the crop tool pulls a rectangle, an edge grip widens it and Enter crops. Undoing every
// step gives the photo back. Screenshots of the grips in the scale and rotate kinds, the crop's
// darkening and both panels are kept.
#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on
#include "TestEnv.h"

#include <thread>
#include <vector>

namespace
{

using scenario::Box;

constexpr int kWidth = 560;
constexpr int kHeight = 368;
// From the main window's corner: the row of the tool-option bar, and the object panel's buttons
// for a quarter turn right and the horizontal mirror.
constexpr int kPanelButtonY = 92, kTurnRightX = 196, kMirrorX = 251;

class ObjectCropScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario =
            std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("object-crop"), "1024x768x24");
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
        EXPECT_TRUE(S().Keep(screen, "object-crop-" + step));
    }
    static void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    std::vector<uint32_t> Photo(const Box& photo)
    {
        const raster::OwnedSurface screen = S().Screen();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(screen.Row(photo.top + y)[photo.left + x] & 0xFFFFFF);
        return pixels;
    }
    // The picture's box in the area once it has the size.
    Box FindPhoto(const Box& area, int width, int height)
    {
        Box found;
        scenario::WaitFor(
            [&]
            {
                found = scenario::PictureBox(S().Screen(), area, 0);
                return found.Width() == width && found.Height() == height;
            },
            10000);
        return found;
    }
    // A drag held with the left button, in steps, without letting go.
    void DragTo(int x0, int y0, int x1, int y1, int steps = 8)
    {
        for (int i = 1; i <= steps; ++i)
        {
            S().MoveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
            scenario::Scenario::Pause();
        }
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
};

TEST_F(ObjectCropScenario, ObjectToolAndCropToolEditTheRoseAndUndoGivesItBack)
{
    const pid_t program = S().Start({"rose.jpg"});
    ASSERT_GT(program, 0);
    const scenario::TopWindow main = S().WaitForWindow(
        [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
    ASSERT_NE(main.id, 0u) << "no main window";
    const Box area{main.x + 40, main.y + 115, main.x + main.width - 4, main.y + main.height - 30};
    Box photo = FindPhoto(area, kWidth, kHeight);
    ASSERT_EQ(photo.Width(), kWidth) << "the photo is not shown at 100 %";
    Wait(300);
    const std::vector<uint32_t> original = Photo(photo);
    {
        const int px = photo.left, py = photo.top;

        // The rose in a rectangle selection, made an object (Ctrl+Up).
        S().Key(XK_r);
        Wait(400);
        S().Drag(px + 150, py + 60, px + 399, py + 299);
        Wait(400);
    }
    S().Key(XK_Up, XK_Control_L);
    Wait(600);
    // The object manager's list came up beside the picture area: the photo shown at 100 % again
    // and found anew.
    S().HoldKey(XK_Alt_L, true);
    S().Key(XK_0, XK_Control_L);
    S().HoldKey(XK_Alt_L, false);
    Wait(600);
    const Box picturesArea{area.left, area.top, main.x + 830, area.bottom};
    photo = FindPhoto(picturesArea, kWidth, kHeight);
    S().MoveTo(photo.left + 100, photo.top + 100);
    Wait(300);
    Keep(S().Screen(), "object-made");
    ASSERT_EQ(photo.Width(), kWidth);
    const int px = photo.left, py = photo.top;

    // The object tool (V): the frame with its grips; moved by (20, 10).
    S().Key(XK_v);
    Wait(600);
    Keep(S().Screen(), "grips-scale");
    Keep(S().Screen(), "object-panel");
    S().Drag(px + 275, py + 180, px + 295, py + 190);
    Wait(600);
    EXPECT_NE(Photo(photo), original) << "the object did not move";

    // A click inside switches to turning: the compass grips and the centre marker.
    S().Click(px + 300, py + 200);
    Wait(600);
    Keep(S().Screen(), "grips-rotate");
    S().Click(px + 360, py + 250);
    Wait(400);

    // The bottom-right corner (420, 310) pulled with Shift: the object grows keeping its shape.
    S().MoveTo(px + 420, py + 310);
    Wait(200);
    S().HoldKey(XK_Shift_L, true);
    S().Button(1, true);
    DragTo(px + 420, py + 310, px + 470, py + 350);
    S().Button(1, false);
    S().HoldKey(XK_Shift_L, false);
    Wait(800);
    Keep(S().Screen(), "scaled");

    // A quarter turn right and a mirror from the panel.
    S().Click(main.x + kTurnRightX, main.y + kPanelButtonY);
    Wait(800);
    Keep(S().Screen(), "turned");
    S().Click(main.x + kMirrorX, main.y + kPanelButtonY);
    Wait(800);
    Keep(S().Screen(), "mirrored");

    // A drag with a right click half way leaves a copy behind.
    S().MoveTo(px + 300, py + 200);
    Wait(200);
    S().Button(1, true);
    DragTo(px + 300, py + 200, px + 260, py + 180);
    S().Button(3, true);
    S().Button(3, false);
    DragTo(px + 260, py + 180, px + 200, py + 150);
    S().Button(1, false);
    Wait(800);
    Keep(S().Screen(), "duplicated");
    const std::vector<uint32_t> edited = Photo(photo);
    EXPECT_NE(edited, original);

    // The crop tool (C): a rectangle, its right edge pulled out, Enter.
    S().Key(XK_c);
    Wait(500);
    S().Drag(px + 50, py + 50, px + 249, py + 199);
    Wait(700);
    Keep(S().Screen(), "crop-darkening");
    Keep(S().Screen(), "crop-panel");
    S().Drag(px + 250, py + 125, px + 300, py + 125);
    Wait(600);
    S().Key(XK_Return);
    Wait(1200);
    Keep(S().Screen(), "cropped");
    const Box cropped = FindPhoto(picturesArea, 250, 150);
    EXPECT_EQ(cropped.Width(), 250);
    EXPECT_EQ(cropped.Height(), 150);

    // Every step undone: the photo as it was (the selection's outline gone with it).
    for (int i = 0; i < 12; ++i)
    {
        S().Key(XK_z, XK_Control_L);
        Wait(400);
    }
    Wait(800);
    const Box back = FindPhoto(picturesArea, kWidth, kHeight);
    ASSERT_EQ(back.Width(), kWidth);
    Keep(S().Screen(), "undone");
    EXPECT_EQ(Photo(back), original) << "undo did not give the photo back";
}

} // namespace
