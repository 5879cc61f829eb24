// The picture's own geometry as a user changes it: a photo turned by 12 degrees in the free rotation
// dialog, cropped to a rectangle selected with the mouse, scaled to half its size in the size dialog;
// all three undone (the photo exactly as it was) and redone (the scaled result exactly). Each step is
// checked on the screen.
// The program's headers come before X11's, whose macros would clash with them.
#include "TestEnv.h"

#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on

namespace
{

// Four quadrants of plain colours: a turn tilts the lines between them, a crop or a scale shows in
// their sizes.
constexpr int kPhotoWidth = 320, kPhotoHeight = 240;
constexpr uint32_t kQuadrants[4] = {0xD82020, 0x20B040, 0x2040D0, 0xE0C020}; // TL, TR, BL, BR

uint32_t PhotoPixel(int x, int y)
{
    return kQuadrants[(y >= kPhotoHeight / 2) * 2 + (x >= kPhotoWidth / 2)];
}

using scenario::Box;
using scenario::SamePixels;

// The picture inside the area: every pixel that is not the grey behind it.
Box PictureBox(const raster::Surface& s, const Box& area)
{
    return scenario::PictureBox(s, area, 0);
}

// Pixels of the box that differ from the photo drawn at the box's top left.
int OffPhoto(const raster::Surface& s, const Box& box)
{
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            n += (s.Row(y)[x] & 0xFFFFFF) != PhotoPixel(x - box.left, y - box.top);
    return n;
}

// The first column of the row, from the box's left, whose colour is near the top right quadrant's
// green; -1 when there is none.
int FirstGreen(const raster::Surface& s, const Box& box, int y)
{
    for (int x = box.left; x < box.right; ++x)
        if (scenario::Scenario::CountColour(s, kQuadrants[1], 24, x, y, x + 1, y + 1))
            return x - box.left;
    return -1;
}

class PictureScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("picture"));
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        raster::OwnedSurface photo(kPhotoWidth, kPhotoHeight, 0);
        for (int y = 0; y < kPhotoHeight; ++y)
            for (int x = 0; x < kPhotoWidth; ++x)
                photo.Row(y)[x] = 0xFF000000u | PhotoPixel(x, y);
        ASSERT_TRUE(display::SavePng(photo, S().Home() + "quadrants.png", display::PngAlpha::Opaque));
    }

    scenario::Scenario& S() { return *m_scenario; }
    void Keep(const std::string& step) { EXPECT_TRUE(S().Keep(S().Screen(), "picture-" + step)); }

    std::unique_ptr<scenario::Scenario> m_scenario;
};

TEST_F(PictureScenario, RotatedCroppedScaledUndoneAndRedone)
{
    const pid_t program = S().Start({"quadrants.png"});
    ASSERT_GT(program, 0);
    const scenario::TopWindow main = S().WaitForWindow(
        [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
    ASSERT_NE(main.id, 0u) << "no main window";
    // The picture area: below the tool bars, right of the tools.
    const Box area{main.x + 40, main.y + 115, main.x + main.width - 4,
                   main.y + main.height - scenario::kBelowPictureArea};
    Box photo;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            photo = PictureBox(screen, area);
            return photo.Width() == kPhotoWidth && photo.Height() == kPhotoHeight &&
                   OffPhoto(screen, photo) == 0;
        },
        10000))
        << "the photo is not shown as it is";

    // Image > Rotate freely (Ctrl+R): 12 degrees typed into the angle field, OK.
    S().Key(XK_r, XK_Control_L);
    const scenario::TopWindow rotate = S().WaitForNewWindow({main.id}, 300, 280, 10000);
    ASSERT_NE(rotate.id, 0u) << "no free rotation dialog";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    S().Click(rotate.x + 355, rotate.y + 95);
    S().Key(XK_Home);
    S().Key(XK_End, XK_Shift_L);
    S().Type("12");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Keep("rotate-dialog");
    S().Click(rotate.x + 170, rotate.y + rotate.height - 17);
    ASSERT_TRUE(S().WaitGone(rotate.id, 5000)) << "OK did not close the free rotation dialog";
    // The line between the top quadrants now leans: lower rows meet the green further left.
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            photo = PictureBox(screen, area);
            const int top = FirstGreen(screen, photo, photo.top + photo.Height() / 4);
            const int lower = FirstGreen(screen, photo, photo.top + photo.Height() * 9 / 20);
            return top > 0 && lower > 0 && top - lower > 5;
        },
        10000))
        << "the photo was not turned";
    Keep("rotated");
    const Box rotated = photo;

    // Selection > Select all, then Selection > Reduce selection by 40 pixels, then Image > Crop to
    // selection (Shift+C): the picture becomes the rectangle 40 pixels inside its edges.
    constexpr int kSelectionMenu = 189, kSelectAllItem = 11, kReduceItem = 115, kInset = 40;
    const scenario::TopWindow selection = S().OpenMenu(main, kSelectionMenu);
    ASSERT_NE(selection.id, 0u) << "the Selection menu did not open";
    S().ClickMenuItem(selection, kSelectAllItem);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const scenario::TopWindow again = S().OpenMenu(main, kSelectionMenu);
    ASSERT_NE(again.id, 0u);
    S().ClickMenuItem(again, kReduceItem);
    const scenario::TopWindow reduce = S().WaitForNewWindow({main.id}, 150, 80, 10000);
    ASSERT_NE(reduce.id, 0u) << "no question for the pixels to reduce the selection by";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    S().Click(reduce.x + 104, reduce.y + 60);
    S().Key(XK_Home);
    S().Key(XK_End, XK_Shift_L);
    S().Type(std::to_string(kInset));
    Keep("reduce-selection");
    S().Click(reduce.x + 46, reduce.y + reduce.height - 22);
    ASSERT_TRUE(S().WaitGone(reduce.id, 5000)) << "OK did not close the question";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Keep("selected");
    const raster::OwnedSurface beforeCrop = S().Screen();
    const int cropLeft = rotated.left + kInset, cropTop = rotated.top + kInset;
    S().Key(XK_c, XK_Shift_L);
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            photo = PictureBox(S().Screen(), area);
            return photo.Width() == rotated.Width() - 2 * kInset &&
                   photo.Height() == rotated.Height() - 2 * kInset;
        },
        10000))
        << "the crop did not make the picture the selected rectangle: " << photo.Width() << " x "
        << photo.Height();
    Keep("cropped");
    // The cropped picture holds what the rectangle held: its middle pixel is the one that was there.
    {
        const raster::OwnedSurface screen = S().Screen();
        const int dx = photo.Width() / 2, dy = photo.Height() / 2;
        EXPECT_TRUE(scenario::Scenario::CountColour(
            screen, beforeCrop.Row(cropTop + dy)[cropLeft + dx] & 0xFFFFFF, 8, photo.left + dx,
            photo.top + dy, photo.left + dx + 1, photo.top + dy + 1))
            << "the cropped picture does not show the selected part";
    }
    const Box cropped = photo;

    // Image > Scale (Shift+S): 50 per cent with the ratio kept, OK: half the width and height.
    S().Key(XK_s, XK_Shift_L);
    const scenario::TopWindow scale = S().WaitForNewWindow({main.id}, 200, 250, 10000);
    ASSERT_NE(scale.id, 0u) << "no size dialog";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    S().Click(scale.x + 92, scale.y + 97);
    S().Key(XK_Home);
    S().Key(XK_End, XK_Shift_L);
    S().Type("50");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keep("size-dialog");
    S().Click(scale.x + 89, scale.y + scale.height - 17);
    ASSERT_TRUE(S().WaitGone(scale.id, 5000)) << "OK did not close the size dialog";
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            photo = PictureBox(S().Screen(), area);
            return std::abs(photo.Width() - cropped.Width() / 2) <= 1 &&
                   std::abs(photo.Height() - cropped.Height() / 2) <= 1;
        },
        10000))
        << "scaling to 50% gave " << photo.Width() << " x " << photo.Height();
    Keep("scaled");
    const raster::OwnedSurface scaled = S().Screen();
    const Box scaledBox = photo;

    // Undo until the photo is back exactly (the selection made on the way may be a step of its own);
    // at most five steps for the three changes and the selection.
    int undone = 0;
    bool original = false;
    while (!original && undone < 5)
    {
        S().Key(XK_z, XK_Control_L);
        ++undone;
        original = scenario::WaitFor(
            [&]
            {
                const raster::OwnedSurface screen = S().Screen();
                photo = PictureBox(screen, area);
                return photo.Width() == kPhotoWidth && photo.Height() == kPhotoHeight &&
                       OffPhoto(screen, photo) == 0;
            },
            1500);
    }
    EXPECT_TRUE(original) << "undoing did not give the photo back exactly";
    EXPECT_GE(undone, 3) << "the photo came back before the three changes were undone";
    Keep("undone");

    // Redo as often: the scaled picture again, pixel for pixel.
    for (int i = 0; i < undone; ++i)
    {
        S().Key(XK_y, XK_Control_L);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    EXPECT_TRUE(scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            photo = PictureBox(screen, area);
            return photo.Width() == scaledBox.Width() && photo.Height() == scaledBox.Height() &&
                   SamePixels(screen, scaled, scaledBox);
        },
        10000))
        << "redoing did not give the scaled picture back";
    Keep("redone");
    S().Kill(program);
}

} // namespace
