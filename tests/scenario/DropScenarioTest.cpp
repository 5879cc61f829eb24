// Files dropped on the main window by a file manager (XDND): while an effect is running on the
// picture and not yet applied, the drop is refused with a message that names the effect, the
// effect stays as it was and no picture opens; once the effect is applied the same drop opens the
// file.
// The program's headers come before X11's, whose macros would clash with them.
#include "TestEnv.h"

#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on

namespace
{

constexpr int kPhotoWidth = 320, kPhotoHeight = 240;
constexpr uint32_t kGrey = 0x808080, kBlue = 0x2040D0;
constexpr int kTolerance = 24;
// The Effects menu in the menu bar and, below its popup's top, the Distortion filter category and
// the first item of a submenu.
constexpr int kEffectsMenu = 245, kDistortionItem = 66 + 4 * 19, kFirstItem = 10;
// The parameter panel's column, from the main window's right, and its Apply button (from the
// panel's left, from the main window's top).
constexpr int kPanelFromRight = 212, kApplyX = 55, kApplyY = 271;

using scenario::Box;

// Pixels of the box further than the tolerance from the photo's grey in some channel.
int Noisy(const raster::Surface& s, const Box& box, int tolerance)
{
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            n += !scenario::NearColour(s.Row(y)[x] & 0xFFFFFF, kGrey, tolerance);
    return n;
}

class DropScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("drop"));
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        ASSERT_TRUE(display::SavePng(raster::OwnedSurface(kPhotoWidth, kPhotoHeight, 0xFF000000u | kGrey),
                                     S().Home() + "grey.png", display::PngAlpha::Opaque));
        ASSERT_TRUE(display::SavePng(raster::OwnedSurface(200, 150, 0xFF000000u | kBlue),
                                     S().Home() + "blue one.png", display::PngAlpha::Opaque));
    }

    scenario::Scenario& S() { return *m_scenario; }
    void Keep(const std::string& step) { EXPECT_TRUE(S().Keep(S().Screen(), "drop-" + step)); }
    int Blue() { return scenario::Scenario::CountColour(S().Screen(), kBlue, kTolerance); }

    std::unique_ptr<scenario::Scenario> m_scenario;
};

TEST_F(DropScenario, ADropDuringAnEffectIsRefusedWithAMessageAndTheEffectStays)
{
    const pid_t program = S().Start({"grey.png"});
    ASSERT_GT(program, 0);
    const scenario::TopWindow main = S().WaitForWindow(
        [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
    ASSERT_NE(main.id, 0u) << "no main window";
    const Box area{main.x + 40, main.y + 115, main.x + main.width - 220,
                   main.y + main.height - scenario::kBelowPictureArea};
    const int photoArea = kPhotoWidth * kPhotoHeight;
    ASSERT_TRUE(scenario::WaitFor(
        [&] { return scenario::Scenario::CountColour(S().Screen(), kGrey, 0) >= photoArea; }, 10000));

    // Effects > Distortion filter > Add noise: the effect runs on the photo, its panel at the right.
    scenario::TopWindow menu;
    // A click that came while the window was still busy finishing its start is clicked again.
    for (int attempt = 0; attempt < 3 && !menu.id; ++attempt)
        menu = S().OpenMenu(main, kEffectsMenu);
    if (!menu.id)
        Keep("no-effects-menu");
    ASSERT_NE(menu.id, 0u) << "no Effects menu";
    S().MoveTo(menu.x + 40, menu.y + kDistortionItem);
    const scenario::TopWindow submenu = S().WaitForNewWindow({main.id, menu.id}, 40, 10, 3000);
    ASSERT_NE(submenu.id, 0u) << "no Distortion filter submenu";
    S().Click(submenu.x + 30, submenu.y + kFirstItem);
    Box photo;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            photo = scenario::PictureBox(screen, area, 2);
            return photo.Area() == photoArea && Noisy(screen, photo, 24) > photoArea / 10;
        },
        10000))
        << "the effect did not start";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const raster::OwnedSurface started = S().Screen();
    S().Keep(started, "drop-effect-running");
    const Box panel{main.x + main.width - kPanelFromRight, main.y + 115, main.x + main.width - 4,
                    main.y + main.height - scenario::kBelowPictureArea};

    // A file dropped on the picture: a message names the effect, and nothing opens.
    const std::set<Window> known = S().TopWindowIds();
    const int x = (photo.left + photo.right) / 2, y = (photo.top + photo.bottom) / 2;
    ASSERT_TRUE(S().DropFiles(main.id, x, y, {S().Home() + "blue one.png"}));
    const scenario::TopWindow box = S().WaitForNewWindow(known, 150, 60, 10000);
    ASSERT_NE(box.id, 0u) << "no message";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Keep("refused-message");
    EXPECT_LT(box.height, 300) << "a message box, not a window of a picture";
    EXPECT_EQ(Blue(), 0) << "the dropped file opened";
    S().Key(XK_Return);
    EXPECT_TRUE(S().WaitGone(box.id, 5000)) << "Enter did not close the message";

    // The effect is still there as it was: its panel, the noise on the photo, no other picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const raster::OwnedSurface after = S().Screen();
    S().Keep(after, "drop-after-message");
    EXPECT_EQ(scenario::Scenario::CountColour(after, kBlue, kTolerance), 0) << "the dropped file opened";
    EXPECT_TRUE(scenario::SamePixels(started, after, panel)) << "the effect's panel changed or went";
    EXPECT_TRUE(scenario::SamePixels(started, after, photo)) << "the effect on the photo changed";
    EXPECT_TRUE(S().Running(program));

    // Applied, the effect is over; the same drop now opens the file.
    S().Click(panel.left + kApplyX, main.y + kApplyY);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_FALSE(scenario::SamePixels(started, S().Screen(), panel)) << "Apply did not end the effect";
    ASSERT_TRUE(S().DropFiles(main.id, x, y, {S().Home() + "blue one.png"}));
    EXPECT_TRUE(scenario::WaitFor([&] { return Blue() >= 200 * 150; }, 10000))
        << "the dropped file did not open once the effect was applied";
    Keep("opened-after-apply");
    S().Kill(program);
}

} // namespace
