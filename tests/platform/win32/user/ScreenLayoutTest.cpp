// The screen layout as the window system's metrics report it: the headless screen and a
// display's own layout.
#include "Headless.h"
#include "ScopedEnv.h"
#include "sysmetrics.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Windows made by earlier tests of the same process put the display driver's layout in place:
// these tests start from none and give back what was there.
class SysInfo : public ::testing::Test
{
  protected:
    void SetUp() override { m_previous = win32::SetScreenLayoutSource(nullptr); }
    void TearDown() override { win32::SetScreenLayoutSource(m_previous); }

  private:
    win32::ScreenLayoutSource m_previous;
};

} // namespace

TEST_F(SysInfo, HeadlessScreenTakesItsSizeFromTheEnvironment)
{
    {
        testenv::ScopedEnv screen("BROVISTA_SCREEN", nullptr);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    }
    testenv::ScopedEnv screen("BROVISTA_SCREEN", "1024x768");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), 0);
    EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 768);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    EXPECT_EQ(GetSystemMetrics(9999), 0); // no such metric
    RECT work{-1, -1, -1, -1};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.left, 0);
    EXPECT_EQ(work.top, 0);
    EXPECT_EQ(work.right, 1024);
    EXPECT_EQ(work.bottom, 768);
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETWORKAREA, 0, nullptr, 0));
    EXPECT_FALSE(SystemParametersInfoA(0x7777, 0, &work, 0)); // no such action
}

TEST_F(SysInfo, MalformedScreenSizesAreIgnored)
{
    for (const char* text : {"", "1024", "1024x", "x768", "0x768", "1024x0", "99999x100", "10x10x", " 10x10",
                             "-5x10", "10 x 10", "0x10"})
    {
        testenv::ScopedEnv screen("BROVISTA_SCREEN", text);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920) << '"' << text << '"';
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080) << '"' << text << '"';
    }
    testenv::ScopedEnv screen("BROVISTA_SCREEN", "32767X1");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 32767);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1);
}

TEST_F(SysInfo, DisplayCanPutItsOwnLayoutInPlace)
{
    const RECT primary{0, 0, 1600, 1200};
    const RECT work{0, 0, 1600, 1160};
    const RECT all{-1280, -200, 1600, 1200};
    auto previous = win32::SetScreenLayoutSource([&] { return win32::ScreenLayout{primary, work, all, 2}; });
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1600);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1280);
    EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), -200);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2880);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1400);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    RECT r{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0));
    EXPECT_EQ(r.bottom, 1160);
    win32::SetScreenLayoutSource(previous);
    testenv::ScopedEnv screen("BROVISTA_SCREEN", nullptr);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
}

namespace
{

// A headless screen that counts how often the window system asks it for its work area.
class CountingScreen : public display::Headless
{
  public:
    display::Rect WorkArea() const override
    {
        ++asked;
        return Headless::WorkArea();
    }
    mutable int asked = 0;
};

} // namespace

// Making a window asks for metrics hundreds of times; every question would be a round trip to the
// display server. The layout is asked once until the queue next looks at the display's events or
// another driver takes over, and a change is seen after that.
TEST_F(SysInfo, DisplayLayoutIsAskedOncePerLookAtTheDisplay)
{
    auto owned = std::make_unique<CountingScreen>();
    CountingScreen& screen = *owned;
    display::SetDriver(std::move(owned));
    win32::UseDisplayScreenLayout();
    struct Restore
    {
        ~Restore() { display::UseHeadless(); }
    } restore;

    screen.SetWorkArea(display::Rect{0, 0, 1000, 700});
    for (int i = 0; i < 50; ++i)
        ASSERT_GT(GetSystemMetrics(SM_CYMAXIMIZED), 0);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.bottom, 700);
    EXPECT_EQ(screen.asked, 1);

    // A panel appears: seen once the queue has looked at the display.
    screen.SetWorkArea(display::Rect{0, 0, 1000, 650});
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.bottom, 650);
    EXPECT_EQ(screen.asked, 2);

    // Another driver answers for itself at once.
    auto other = std::make_unique<CountingScreen>();
    CountingScreen& second = *other;
    second.SetWorkArea(display::Rect{0, 0, 800, 500});
    display::SetDriver(std::move(other));
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right, 800);
    EXPECT_EQ(second.asked, 1);
}
