// The keyboard and the wheel as a user meets them, on a bare X server and under a window manager
// (openbox, started by the test when it is installed): the main window and every dialog open with
// the keyboard, and it comes back to the main window when a dialog goes, so a shortcut works at
// once after the free rotation and open dialogs; Escape and Enter close the rotation and size
// dialogs; Enter in an effect panel's number box applies the number; the wheel zooms a picture
// just opened without a click into it.
// The program's headers come before X11's, whose macros would clash with them.
#include "TestEnv.h"

#include <cmath>
#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on

namespace
{

constexpr int kPhotoWidth = 320, kPhotoHeight = 240, kSecondWidth = 200, kSecondHeight = 150;
constexpr uint32_t kBlue = 0x3060C0, kGreen = 0x20A040, kGrey = 0x808080;
// Add noise in the Effects menu: the menu's place in the bar, the Distortion category's item and
// the first item of its submenu (middles below the popups' tops).
constexpr int kEffectsMenu = 245, kDistortionItem = 66 + 4 * 19, kFirstItem = 10;
// The parameter panel's column: its left edge from the main window's right; the strength number
// box in it (from the panel's left, from the main window's top).
constexpr int kPanelFromRight = 212, kStrengthBoxX = 190, kStrengthBoxY = 157;
// The size dialog's width-percent field (from the dialog's top left).
constexpr int kPercentX = 92, kPercentY = 97;

using scenario::Box;

// The mean distance of the box's channels from grey.
double Deviation(const raster::Surface& s, const Box& box)
{
    double sum = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            for (int shift : {0, 8, 16})
                sum += std::abs(int((s.Row(y)[x] >> shift) & 0xFF) - int((kGrey >> shift) & 0xFF));
    return box.Empty() ? 0 : sum / (3.0 * box.Area());
}

enum class Desktop
{
    Bare,
    WindowManager
};

std::string Name(Desktop d)
{
    return d == Desktop::Bare ? "bare" : "wm";
}

class FocusScenario : public ::testing::TestWithParam<Desktop>
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("focus"));
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        if (GetParam() == Desktop::WindowManager && !S().StartWindowManager())
            GTEST_SKIP() << "no window manager: openbox is not installed or did not start";
        ASSERT_TRUE(display::SavePng(raster::OwnedSurface(kPhotoWidth, kPhotoHeight, 0xFF000000u | kBlue),
                                     S().Home() + "photo.png", display::PngAlpha::Opaque));
        ASSERT_TRUE(display::SavePng(raster::OwnedSurface(kSecondWidth, kSecondHeight, 0xFF000000u | kGreen),
                                     S().Home() + "second.png", display::PngAlpha::Opaque));
        ASSERT_TRUE(display::SavePng(raster::OwnedSurface(kPhotoWidth, kPhotoHeight, 0xFF000000u | kGrey),
                                     S().Home() + "grey.png", display::PngAlpha::Opaque));
    }

    scenario::Scenario& S() { return *m_scenario; }
    void Keep(const std::string& step)
    {
        EXPECT_TRUE(S().Keep(S().Screen(), "focus-" + Name(GetParam()) + "-" + step));
    }

    // Starts the program with the picture and waits until it shows, `colour` pixels of it.
    void StartWith(const std::string& file, uint32_t colour, int pixels)
    {
        m_program = S().Start({file});
        ASSERT_GT(m_program, 0);
        m_main = S().WaitForWindow(
            [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
        ASSERT_NE(m_main.id, 0u) << "no main window";
        m_area = {m_main.x + 40, m_main.y + 115, m_main.x + m_main.width - 4,
                  m_main.y + m_main.height - scenario::kBelowPictureArea};
        ASSERT_TRUE(scenario::WaitFor(
            [&] { return scenario::Scenario::CountColour(S().Screen(), colour, 8) >= pixels; }, 10000))
            << "the picture does not show";
        EXPECT_TRUE(scenario::WaitFor([&] { return S().HasKeyboard(m_main.id); }, 5000))
            << "the main window did not get the keyboard";
    }

    // The dialog that opens: a new window at least that big, which has the keyboard.
    scenario::TopWindow DialogOpens(int minWidth, int minHeight, const char* what)
    {
        const scenario::TopWindow dialog = S().WaitForNewWindow({m_main.id}, minWidth, minHeight, 10000);
        EXPECT_NE(dialog.id, 0u) << "no " << what;
        if (dialog.id)
        {
            EXPECT_TRUE(scenario::WaitFor([&] { return S().HasKeyboard(dialog.id); }, 5000))
                << "the " << what << " opened without the keyboard";
        }
        return dialog;
    }

    // The dialog went and the main window has the keyboard again.
    void DialogGoes(const scenario::TopWindow& dialog, const char* how)
    {
        ASSERT_TRUE(S().WaitGone(dialog.id, 5000)) << how << " did not close the dialog";
        EXPECT_TRUE(scenario::WaitFor([&] { return S().HasKeyboard(m_main.id); }, 5000))
            << "the keyboard did not come back to the main window after " << how;
    }

    Box Picture() { return scenario::PictureBox(S().Screen(), m_area, 2); }

    pid_t m_program = 0;
    scenario::TopWindow m_main;
    Box m_area;
    std::unique_ptr<scenario::Scenario> m_scenario;
};

TEST_P(FocusScenario, ShortcutsWorkAtOnceAfterTheRotationAndOpenDialogs)
{
    StartWith("photo.png", kBlue, kPhotoWidth * kPhotoHeight);

    // Image > Rotate freely (Ctrl+R), closed with Escape; Ctrl+R again at once, closed with Enter
    // (OK at 0 degrees: the picture stays as it is).
    S().Key(XK_r, XK_Control_L);
    scenario::TopWindow rotate = DialogOpens(300, 280, "free rotation dialog");
    ASSERT_NE(rotate.id, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keep("rotate");
    S().Key(XK_Escape);
    DialogGoes(rotate, "Escape");
    S().Key(XK_r, XK_Control_L);
    rotate = DialogOpens(300, 280, "free rotation dialog after the first");
    ASSERT_NE(rotate.id, 0u) << "Ctrl+R right after the dialog closed did nothing";
    S().Key(XK_Return);
    DialogGoes(rotate, "Enter");
    EXPECT_EQ(Picture().Width(), kPhotoWidth);

    // File > Open (Ctrl+O): the name typed and Enter; the picture opens, and Ctrl+R works at once.
    S().Key(XK_o, XK_Control_L);
    const scenario::TopWindow open = DialogOpens(300, 200, "open dialog");
    ASSERT_NE(open.id, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(S().Type(S().Home() + "second.png"));
    Keep("open");
    S().Key(XK_Return);
    DialogGoes(open, "opening a file");
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        { return scenario::Scenario::CountColour(S().Screen(), kGreen, 8) >= kSecondWidth * kSecondHeight; },
        10000))
        << "the file chosen did not open";
    S().Key(XK_r, XK_Control_L);
    rotate = DialogOpens(300, 280, "free rotation dialog after the open dialog");
    ASSERT_NE(rotate.id, 0u) << "Ctrl+R right after the open dialog did nothing";
    S().Key(XK_Escape);
    DialogGoes(rotate, "Escape");
    S().Kill(m_program);
}

TEST_P(FocusScenario, EscapeAndEnterInTheSizeDialog)
{
    StartWith("photo.png", kBlue, kPhotoWidth * kPhotoHeight);

    // Image > Scale (Shift+S): Escape leaves the picture as it is.
    S().Key(XK_s, XK_Shift_L);
    scenario::TopWindow scale = DialogOpens(200, 250, "size dialog");
    ASSERT_NE(scale.id, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keep("size");
    S().Key(XK_Escape);
    DialogGoes(scale, "Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Picture().Width(), kPhotoWidth);

    // Again: 50 per cent typed into the width's percent field, Enter: OK, half the size.
    S().Key(XK_s, XK_Shift_L);
    scale = DialogOpens(200, 250, "size dialog the second time");
    ASSERT_NE(scale.id, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    S().Click(scale.x + kPercentX, scale.y + kPercentY);
    S().Key(XK_Home);
    S().Key(XK_End, XK_Shift_L);
    S().Type("50");
    S().Key(XK_Return);
    DialogGoes(scale, "Enter");
    Box photo;
    EXPECT_TRUE(scenario::WaitFor(
        [&]
        {
            photo = Picture();
            return photo.Width() == kPhotoWidth / 2 && photo.Height() == kPhotoHeight / 2;
        },
        10000))
        << "Enter did not scale to 50%: " << photo.Width() << " x " << photo.Height();
    Keep("scaled");
    S().Kill(m_program);
}

TEST_P(FocusScenario, EnterInAnEffectPanelsNumberBoxAppliesTheNumber)
{
    StartWith("grey.png", kGrey, kPhotoWidth * kPhotoHeight);
    // Effects > Distortion filter > Add noise: the panel opens with the strength at 50.
    const scenario::TopWindow menu = S().OpenMenu(m_main, kEffectsMenu);
    ASSERT_NE(menu.id, 0u) << "the Effects menu did not open";
    S().MoveTo(menu.x + 40, menu.y + kDistortionItem);
    const scenario::TopWindow submenu = S().WaitForNewWindow({m_main.id, menu.id}, 40, 10, 3000);
    ASSERT_NE(submenu.id, 0u) << "no Distortion filter submenu";
    S().Click(submenu.x + 30, submenu.y + kFirstItem);
    const Box area{m_area.left, m_area.top, m_main.x + m_main.width - 220, m_area.bottom};
    Box photo;
    double started = 0;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            photo = scenario::PictureBox(screen, area, 2);
            started = Deviation(screen, photo);
            return photo.Area() == kPhotoWidth * kPhotoHeight && started > 1;
        },
        10000))
        << "Add noise did not start";

    // 100 typed into the strength's number box: nothing yet; Enter: stronger noise.
    const int panelLeft = m_main.x + m_main.width - kPanelFromRight;
    S().Click(panelLeft + kStrengthBoxX, m_main.y + kStrengthBoxY);
    S().Key(XK_Home);
    S().Key(XK_End, XK_Shift_L);
    S().Type("100");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    Keep("number-typed");
    EXPECT_NEAR(Deviation(S().Screen(), photo), started, 0.5) << "the number applied before Enter";
    S().Key(XK_Return);
    double stronger = 0;
    EXPECT_TRUE(scenario::WaitFor(
        [&]
        {
            stronger = Deviation(S().Screen(), photo);
            return stronger > started * 1.25;
        },
        5000))
        << "Enter did not apply the number: " << started << " then " << stronger;
    Keep("number-entered");
    S().Kill(m_program);
}

TEST_P(FocusScenario, TheWheelZoomsAPictureJustOpened)
{
    StartWith("photo.png", kBlue, kPhotoWidth * kPhotoHeight);
    const auto zoomsTo = [&](int width, int height, const char* what)
    {
        Box photo;
        EXPECT_TRUE(scenario::WaitFor(
            [&]
            {
                photo = Picture();
                return std::abs(photo.Width() - width) <= 2 && std::abs(photo.Height() - height) <= 2;
            },
            5000))
            << what << ": " << photo.Width() << " x " << photo.Height() << ", not " << width << " x "
            << height;
    };
    // Opened from the command line: one notch up zooms in by 1.3 at the pointer, no click needed.
    Box photo = Picture();
    S().Wheel((photo.left + photo.right) / 2, (photo.top + photo.bottom) / 2, true);
    zoomsTo(kPhotoWidth * 13 / 10, kPhotoHeight * 13 / 10,
            "the wheel over the picture the program started with");

    // Opened through the open dialog.
    S().Key(XK_o, XK_Control_L);
    const scenario::TopWindow open = DialogOpens(300, 200, "open dialog");
    ASSERT_NE(open.id, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(S().Type(S().Home() + "second.png"));
    S().Key(XK_Return);
    DialogGoes(open, "opening a file");
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            photo = Picture();
            return photo.Width() == kSecondWidth && photo.Height() == kSecondHeight;
        },
        10000))
        << "the file chosen did not open";
    S().Wheel((photo.left + photo.right) / 2, (photo.top + photo.bottom) / 2, true);
    zoomsTo(kSecondWidth * 13 / 10, kSecondHeight * 13 / 10, "the wheel over the picture just opened");
    Keep("wheel");

    // After a dialog, the wheel still reaches the picture: one notch down zooms back.
    S().Key(XK_r, XK_Control_L);
    const scenario::TopWindow rotate = DialogOpens(300, 280, "free rotation dialog");
    ASSERT_NE(rotate.id, 0u);
    S().Key(XK_Escape);
    DialogGoes(rotate, "Escape");
    photo = Picture();
    S().Wheel((photo.left + photo.right) / 2, (photo.top + photo.bottom) / 2, false);
    zoomsTo(kSecondWidth, kSecondHeight, "the wheel after a dialog");
    S().Kill(m_program);
}

INSTANTIATE_TEST_SUITE_P(Desktops, FocusScenario, ::testing::Values(Desktop::Bare, Desktop::WindowManager),
                         [](const ::testing::TestParamInfo<Desktop>& info)
                         { return info.param == Desktop::Bare ? "Bare" : "WindowManager"; });

} // namespace
