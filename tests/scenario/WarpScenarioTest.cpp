// The "Liquid color" dialog in the real program, on a photo (ImageMagick's rose enlarged eight times
// to a JPEG): opened from the effects button's list, Grow held on the rose's centre, a right-turn
// stroke on a petal, a right-button Remove stroke, undo and redo in the dialog, a wheel zoom and
// OK: the photo changed, and one undo step gives it back exactly.
// clang-format off
#include <gtest/gtest.h>
#include "ScenarioSupport.h"
// clang-format on
#include "TestEnv.h"

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

using scenario::Box;

constexpr int kWidth = 560;
constexpr int kHeight = 368;
// The effects button on the main tool bar, from the main window's corner; its list opens from the
// button's right edge.
constexpr int kEffectsX = 659, kEffectsY = 64, kHalfButton = 11;
// The rose's centre and a petal, in photo pixels.
constexpr int kRoseX = 300, kRoseY = 185;
constexpr int kPetalX = 400, kPetalY = 150;
// Controls of the dialog, from its client area's corner: the middle of the Grow and Right-rotate
// buttons, of Undo and Redo, and of OK.
constexpr int kGrowX = 38, kGrowY = 153;
constexpr int kRotateRightX = 38, kRotateRightY = 233;
constexpr int kUndoX = 37, kRedoX = 82, kHistoryY = 461;
constexpr int kOkX = 59, kOkY = 513;
// Where the preview sits in the client area.
constexpr int kPreviewLeft = 122, kPreviewTop = 19;

class WarpScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("warp"), "1024x768x24");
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
        EXPECT_TRUE(S().Keep(screen, "warp-" + step));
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

    // A press, a few moves and the release of one button.
    void Stroke(unsigned button, int x0, int y0, int x1, int y1, int holdMs)
    {
        S().MoveTo(x0, y0);
        scenario::Scenario::Pause();
        S().Button(button, true);
        Wait(holdMs);
        for (int i = 1; i <= 8; ++i)
        {
            S().MoveTo(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8);
            scenario::Scenario::Pause();
        }
        S().Button(button, false);
        Wait(300);
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
};

} // namespace

TEST_F(WarpScenario, StrokesInTheDialogWarpThePhotoAndOneUndoGivesItBack)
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

    // "Liquid color", the first item of the effects button's list.
    std::set<Window> known = S().TopWindowIds();
    S().Click(main.x + kEffectsX + kHalfButton - 2, main.y + kEffectsY);
    const scenario::TopWindow list = S().WaitForNewWindow(known, 40, 20, 3000);
    ASSERT_NE(list.id, 0u) << "the effects list did not open";
    Wait(300);
    Keep(S().Screen(), "effects-list");
    known = S().TopWindowIds();
    S().Click(list.x + list.width / 2, list.y + list.height / 4);
    const scenario::TopWindow dialog = S().WaitForNewWindow(known, 600, 500, 5000);
    ASSERT_NE(dialog.id, 0u) << "no warp dialog";
    Wait(800);
    const raster::OwnedSurface opened = S().Screen();
    Keep(opened, "dialog-before");

    // The photo fitted into the preview: as wide as the preview, centred in its height, with the
    // preview's background above and below it. Found from a point of that background.
    const int midX = dialog.x + dialog.width / 2 + 60;
    const int backgroundY = dialog.y + 80;
    const uint32_t background = opened.Row(backgroundY)[midX] & 0xFFFFFF;
    auto at = [&](int x, int y) { return opened.Row(y)[x] & 0xFFFFFF; };
    Box preview{midX, backgroundY, midX, backgroundY};
    while (preview.left > dialog.x && at(preview.left - 1, backgroundY) == background)
        --preview.left;
    while (preview.right < dialog.x + dialog.width && at(preview.right, backgroundY) == background)
        ++preview.right;
    int previewTop = backgroundY;
    while (previewTop > dialog.y && at(midX, previewTop - 1) == background)
        --previewTop;
    preview.top = backgroundY;
    while (preview.top < dialog.y + dialog.height && at(midX, preview.top) == background)
        ++preview.top;
    preview.bottom = preview.top;
    while (preview.bottom < dialog.y + dialog.height && at(midX, preview.bottom) != background)
        ++preview.bottom;
    ASSERT_GT(preview.Width(), 500) << "no preview";
    ASSERT_GT(preview.Height(), 300) << "no photo in the preview";
    const double zoom = double(kWidth) / preview.Width();
    const int clientX = preview.left - kPreviewLeft, clientY = previewTop - kPreviewTop;
    auto onPhoto = [&](int x, int y)
    { return std::make_pair(preview.left + int(x / zoom), preview.top + int(y / zoom)); };

    // Grow held on the rose's centre.
    S().Click(clientX + kGrowX, clientY + kGrowY);
    Wait(200);
    const auto [roseX, roseY] = onPhoto(kRoseX, kRoseY);
    Stroke(1, roseX, roseY, roseX + 2, roseY + 1, 600);
    // A right turn on a petal.
    S().Click(clientX + kRotateRightX, clientY + kRotateRightY);
    Wait(200);
    const auto [petalX, petalY] = onPhoto(kPetalX, kPetalY);
    Stroke(1, petalX, petalY, petalX + 30, petalY + 20, 200);
    const raster::OwnedSurface turned = S().Screen();
    // The right button (X button 3) removes warping near the petal whatever mode is chosen.
    Stroke(3, petalX + 30, petalY + 20, petalX + 40, petalY + 25, 200);
    const raster::OwnedSurface removed = S().Screen();
    EXPECT_FALSE(scenario::SamePixels(turned, removed, preview)) << "the right-button stroke changed nothing";
    // Undo and redo: the preview before the undo comes back.
    S().Click(clientX + kUndoX, clientY + kHistoryY);
    Wait(500);
    EXPECT_TRUE(scenario::SamePixels(S().Screen(), turned, preview)) << "undo did not take the stroke back";
    S().Click(clientX + kRedoX, clientY + kHistoryY);
    Wait(500);
    EXPECT_TRUE(scenario::SamePixels(S().Screen(), removed, preview)) << "redo did not bring the stroke back";
    // The wheel zooms in about the rose.
    S().Wheel(roseX, roseY, true);
    Wait(500);
    const raster::OwnedSurface zoomed = S().Screen();
    Keep(zoomed, "dialog-after");
    EXPECT_FALSE(scenario::SamePixels(zoomed, removed, preview)) << "the wheel did not zoom";

    // OK: the photo changed; one undo gives it back exactly.
    S().Click(clientX + kOkX, clientY + kOkY);
    ASSERT_TRUE(S().WaitGone(dialog.id, 5000)) << "the dialog did not close";
    Wait(1000);
    Keep(S().Screen(), "applied");
    const std::vector<uint32_t> warped = Photo(photo);
    int changed = 0;
    for (size_t i = 0; i < warped.size(); ++i)
        changed += warped[i] != original[i];
    EXPECT_GT(changed, 2000) << "the photo did not change";
    S().Key(XK_z, XK_Control_L);
    Wait(1000);
    EXPECT_EQ(Photo(photo), original) << "one undo did not give the photo back";
    Keep(S().Screen(), "undone");
    S().Kill(program);
}
