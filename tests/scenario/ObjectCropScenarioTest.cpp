// The object and crop tools in the real program, on a photo (ImageMagick's rose enlarged eight
// times): the rose selected and made an object, then with the object tool moved, scaled by a
// corner with Shift, turned a quarter from the panel, mirrored, and copied by a right click during
// a drag; the crop tool pulls a rectangle, an edge grip widens it and Enter crops. Undoing every
// step gives the photo back. Screenshots of the grips in the scale and rotate kinds, the crop's
// darkening and both panels are kept. A second run drags an object out of one picture window into
// another: the other window gets it as a layer of its own, the first keeps its pixels and steps.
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
    const Box area{main.x + 40, main.y + 115, main.x + main.width - 4,
                   main.y + main.height - scenario::kBelowPictureArea};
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

// ---- The drag-out into a second picture window

// Colours that nothing of the program's own look comes near.
constexpr uint32_t kPurple = 0x9030A0, kRed = 0xD02020, kGreen = 0x20B040;
constexpr int kTolerance = 24;
// Both pictures' size, and the red square of the first.
constexpr int kPictureW = 240, kPictureH = 160;
constexpr int kSquareLeft = 40, kSquareTop = 40, kSquareSide = 60;
// The menu bar's Window menu and the items of it and of its Arrange submenu (from the popups' tops).
constexpr int kWindowMenu = 336, kArrangeItem = 30, kTileItem = 68;

// The bounding box of the colour's pixels inside the area.
Box BoxOf(const raster::Surface& s, uint32_t rgb, const Box& area)
{
    Box b;
    for (int y = std::max(0, area.top); y < std::min(s.height, area.bottom); ++y)
        for (int x = std::max(0, area.left); x < std::min(s.width, area.right); ++x)
            if (scenario::NearColour(s.Row(y)[x] & 0xFFFFFF, rgb, kTolerance))
            {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

int Count(const raster::Surface& s, uint32_t rgb, const Box& box)
{
    return scenario::Scenario::CountColour(s, rgb, kTolerance, box.left, box.top, box.right, box.bottom);
}

class ObjectDragOutScenario : public ObjectCropScenario
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("object-dragout"));
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        raster::OwnedSurface source(kPictureW, kPictureH, 0xFF000000u | kPurple);
        for (int y = kSquareTop; y < kSquareTop + kSquareSide; ++y)
            for (int x = kSquareLeft; x < kSquareLeft + kSquareSide; ++x)
                source.Row(y)[x] = 0xFF000000u | kRed;
        ASSERT_TRUE(display::SavePng(source, S().Home() + "source.png", display::PngAlpha::Opaque));
        ASSERT_TRUE(display::SavePng(raster::OwnedSurface(kPictureW, kPictureH, 0xFF000000u | kGreen),
                                     S().Home() + "target.png", display::PngAlpha::Opaque));
    }
    // Waits for the colour's box in the area to have the size; the last box seen.
    Box WaitForBox(uint32_t rgb, const Box& area, int width, int height, int ms = 10000)
    {
        Box found;
        scenario::WaitFor(
            [&]
            {
                found = BoxOf(S().Screen(), rgb, area);
                return found.Width() == width && found.Height() == height;
            },
            ms);
        return found;
    }
    // Ctrl+Tab until the main window's title names the picture's window as the active one.
    bool Activate(const scenario::TopWindow& main, const std::string& name)
    {
        for (int i = 0; i < 3; ++i)
        {
            if (scenario::WaitFor([&] { return S().Title(main.id).find(name) != std::string::npos; }, 1500))
                return true;
            S().Key(XK_Tab, XK_Control_L);
        }
        return false;
    }
};

TEST_F(ObjectDragOutScenario, AnObjectDraggedIntoAnotherWindowBecomesItsLayerAndTheSourceStaysAsItWas)
{
    const pid_t program = S().Start({"source.png"});
    ASSERT_GT(program, 0);
    const scenario::TopWindow main = S().WaitForWindow(
        [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
    ASSERT_NE(main.id, 0u) << "no main window";
    const Box area{main.x + 40, main.y + 115, main.x + main.width - 4,
                   main.y + main.height - scenario::kBelowPictureArea};
    Box source = WaitForBox(kPurple, area, kPictureW, kPictureH);
    ASSERT_EQ(source.Width(), kPictureW) << "the picture is not shown at 100 %";
    Wait(300);

    // The square with a margin of blue selected and made an object (Ctrl+Up).
    S().Key(XK_r);
    Wait(400);
    S().Drag(source.left + 30, source.top + 30, source.left + 109, source.top + 109);
    Wait(400);
    S().Key(XK_Up, XK_Control_L);
    Wait(800);
    // The object manager came up beside the picture area: the picture is found anew left of it.
    const Box pictures{area.left, area.top, main.x + main.width - 196, area.bottom};
    source = WaitForBox(kPurple, pictures, kPictureW, kPictureH);
    ASSERT_EQ(source.Width(), kPictureW);

    // The object tool (V) moves it by (20, 10): one step. The object is a copy: the background keeps
    // its own square, whose left part now shows beside the object.
    S().Key(XK_v);
    Wait(500);
    const int cx = source.left + kSquareLeft + kSquareSide / 2,
              cy = source.top + kSquareTop + kSquareSide / 2;
    S().Drag(cx, cy, cx + 20, cy + 10);
    Wait(600);
    const Box moved = BoxOf(S().Screen(), kRed, source);
    EXPECT_EQ(moved.left, source.left + kSquareLeft);
    EXPECT_EQ(moved.right, source.left + kSquareLeft + kSquareSide + 20);
    EXPECT_EQ(moved.bottom, source.top + kSquareTop + kSquareSide + 10);

    // The second picture handed to the running program, then both windows tiled side by side.
    const pid_t second = S().Start({"target.png"});
    ASSERT_GT(second, 0);
    EXPECT_EQ(S().WaitExit(second, 15000), 0) << "the hand-over did not end";
    ASSERT_EQ(WaitForBox(kGreen, pictures, kPictureW, kPictureH).Width(), kPictureW) << "the second picture";
    Wait(300);
    const scenario::TopWindow windowMenu = S().OpenMenu(main, kWindowMenu);
    ASSERT_NE(windowMenu.id, 0u);
    const scenario::TopWindow arrange = S().ClickMenuItem(windowMenu, kArrangeItem, true);
    ASSERT_NE(arrange.id, 0u) << "the Arrange submenu did not open";
    S().ClickMenuItem(arrange, kTileItem);
    ASSERT_TRUE(S().WaitGone(arrange.id, 3000));
    Wait(600);
    source = WaitForBox(kPurple, pictures, kPictureW, kPictureH);
    const Box target = WaitForBox(kGreen, pictures, kPictureW, kPictureH);
    Keep(S().Screen(), "dragout-tiled");
    ASSERT_EQ(source.Width(), kPictureW) << "the first window is hidden";
    ASSERT_EQ(target.Width(), kPictureW) << "the second window is hidden";
    ASSERT_TRUE(source.right <= target.left || target.right <= source.left || source.bottom <= target.top ||
                target.bottom <= source.top)
        << "the windows overlap";

    // The first window active again; what it shows before the drag.
    ASSERT_TRUE(Activate(main, "source")) << S().Title(main.id);
    Wait(600);
    const Box before = BoxOf(S().Screen(), kRed, source);
    ASSERT_EQ(before.right - source.left, kSquareLeft + kSquareSide + 20);
    ASSERT_EQ(before.bottom - source.top, kSquareTop + kSquareSide + 10);
    ASSERT_EQ(Count(S().Screen(), kRed, target), 0);

    // Pressed on the object, out of its window and across into the other one, let go in its middle.
    const int fromX = before.right - kSquareSide / 2, fromY = before.bottom - kSquareSide / 2;
    const int toX = (target.left + target.right) / 2, toY = (target.top + target.bottom) / 2;
    S().MoveTo(fromX, fromY);
    Wait(200);
    S().Button(1, true);
    DragTo(fromX, fromY, toX, toY, 24);
    Wait(300);
    S().Button(1, false);
    Wait(1200);
    const raster::OwnedSurface dropped = S().Screen();
    Keep(dropped, "dragout-dropped");

    // The other window shows the square centred where it was let go, and is the active one.
    const Box arrived = BoxOf(dropped, kRed, target);
    EXPECT_EQ(arrived.Width(), kSquareSide) << "nothing arrived in the other window";
    EXPECT_EQ(arrived.Height(), kSquareSide);
    EXPECT_NEAR((arrived.left + arrived.right) / 2, toX, 6);
    EXPECT_NEAR((arrived.top + arrived.bottom) / 2, toY, 6);
    EXPECT_TRUE(
        scenario::WaitFor([&] { return S().Title(main.id).find("target") != std::string::npos; }, 3000))
        << S().Title(main.id);
    // The first window's object is where it was before the drag.
    const Box stayed = BoxOf(dropped, kRed, source);
    EXPECT_EQ(stayed.left, before.left);
    EXPECT_EQ(stayed.top, before.top);
    EXPECT_EQ(stayed.right, before.right);
    EXPECT_EQ(stayed.bottom, before.bottom);

    // The drop is the other picture's own step: undone, the square leaves it.
    S().Key(XK_z, XK_Control_L);
    EXPECT_TRUE(scenario::WaitFor([&] { return Count(S().Screen(), kRed, target) == 0; }, 5000))
        << "undo in the other window kept the square";
    EXPECT_EQ(Count(S().Screen(), kGreen, target), kPictureW * kPictureH);
    // The first picture recorded nothing for the drag: its last step is still the move.
    ASSERT_TRUE(Activate(main, "source")) << S().Title(main.id);
    Wait(300);
    S().Key(XK_z, XK_Control_L);
    Box back;
    EXPECT_TRUE(scenario::WaitFor(
        [&]
        {
            back = BoxOf(S().Screen(), kRed, source);
            return back.right == source.left + kSquareLeft + kSquareSide &&
                   back.bottom == source.top + kSquareTop + kSquareSide;
        },
        5000))
        << "undo in the first window did not take the move back: (" << back.right - source.left << ", "
        << back.bottom - source.top << ")";
    Keep(S().Screen(), "dragout-undone");
    EXPECT_TRUE(S().Running(program));
}

} // namespace
