// The direction dial: the directions of presses and drags, the change notification and its order,
// SetDirection's remainder, and the ticks, hub and pointer in the pixels.
#include "TDirectionControl.h"
#include "GuiTestSupport.h"

#include "Headless.h"
#include "Png.h"
#include "TForm.h"
#include "TWinControl.h"
#include "raster/Surface.h"
#include "window.h"
#include "windows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kHostX = 100;
constexpr int kHostY = 80;
constexpr int kLeft = 10;
constexpr int kTop = 20;

uint32_t SysRgb(int index)
{
    const uint32_t c = GetSysColor(index);
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

constexpr uint32_t kBackgroundRgb = 0xEBECEE;
constexpr uint32_t kBlack = 0x000000;

// The toolkit tests' border-less host form on the headless display, holding one dial at kLeft, kTop.
class DirectionControl : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        Make(0);
    }
    // A new dial of the mode in place of the one there.
    void Make(int mode)
    {
        delete m_dial;
        m_dial = new TDirectionControl(m_host.get(), mode);
        m_dial->SetLeft(kLeft);
        m_dial->SetTop(kTop);
        m_dial->SetParent(m_host.get());
        m_dial->OnChange = [this](TObject*)
        { m_events.push_back("change " + std::to_string(m_dial->GetDirection())); };
        m_dial->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int)
        { m_events.push_back("down"); };
        m_dial->OnMouseMove = [this](TObject*, TShiftState, int, int) { m_events.push_back("move"); };
        SetActiveWindow(m_host->GetHandle());
        Pump();
    }
    // Input in the dial's client coordinates.
    void Move(int x, int y)
    {
        GuiFixture::Move(kLeft + x, kTop + y);
        Pump();
    }
    void Button(int x, int y, bool down)
    {
        m_display->InjectButton(kHostX + kLeft + x, kHostY + kTop + y, 1, down);
        Pump();
    }
    // The dial's own pixels.
    raster::OwnedSurface Shot()
    {
        GuiFixture::Shot();
        return win32::ReadWindowPixels(m_dial->GetHandle());
    }
    static uint32_t At(const raster::Surface& s, int x, int y) { return PixelAt(s, x, y); }

    TDirectionControl* m_dial = nullptr; // owned by the host
    std::vector<std::string> m_events;
};

TEST_F(DirectionControl, StartsUpAt39By39)
{
    EXPECT_EQ(m_dial->GetWidth(), 39);
    EXPECT_EQ(m_dial->GetHeight(), 39);
    EXPECT_EQ(m_dial->GetDirection(), 0);
}

TEST_F(DirectionControl, APressTurnsThePointerToTheMouse)
{
    struct Case
    {
        int x, y, direction;
    };
    // The centre of the 39-wide dial is 19, 19.
    const Case cases[] = {{19, 3, 0},      {3, 19, 27000},  {19, 35, 18000}, {35, 19, 9000},  {19, 19, 9000},
                          {24, 24, 13500}, {14, 14, 31500}, {24, 14, 4500},  {14, 24, 22500}, {22, 9, 1669}};
    for (const Case& c : cases)
    {
        Move(c.x, c.y);
        m_events.clear();
        Button(c.x, c.y, true);
        EXPECT_EQ(m_dial->GetDirection(), c.direction) << c.x << "," << c.y;
        // The change comes before the standard mouse-down event.
        EXPECT_EQ(m_events, (std::vector<std::string>{"change " + std::to_string(c.direction), "down"}));
        Button(c.x, c.y, false);
    }
}

TEST_F(DirectionControl, EveryPointGivesItsAngleClockwiseFromUp)
{
    // Against the angle of the mouse seen from the centre, in every quadrant.
    for (int y = 0; y < 39; ++y)
        for (int x = 0; x < 39; ++x)
        {
            if (x == 19 && y == 19)
                continue;
            double degrees = std::atan2(x - 19, 19 - y) * 180 / 3.14159265358979323846;
            if (degrees < 0)
                degrees += 360;
            const int expected = static_cast<int>(degrees * 100) % 36000;
            const int got = m_dial->DirectionAt(x, y);
            ASSERT_GE(got, 0) << x << "," << y;
            ASSERT_LT(got, 36000) << x << "," << y;
            const int diff = std::abs(got - expected);
            EXPECT_LE(std::min(diff, 36000 - diff), 1) << x << "," << y << " gives " << got;
        }
}

TEST_F(DirectionControl, ADragFollowsTheMouseEvenOutsideAndStopsWithTheButton)
{
    Move(19, 3);
    EXPECT_NE(GetFocus(), m_dial->GetHandle());
    Button(19, 3, true);
    EXPECT_EQ(m_dial->GetDirection(), 0);
    EXPECT_EQ(GetFocus(), m_dial->GetHandle());
    m_events.clear();
    Move(35, 19);
    EXPECT_EQ(m_dial->GetDirection(), 9000);
    EXPECT_EQ(m_events, (std::vector<std::string>{"change 9000", "move"}));
    // Beyond the left edge: the press captured the mouse.
    Move(-30, 19);
    EXPECT_EQ(m_dial->GetDirection(), 27000);
    Button(-30, 19, false);
    m_events.clear();
    Move(19, 35);
    EXPECT_EQ(m_dial->GetDirection(), 27000);
    EXPECT_EQ(m_events, (std::vector<std::string>{"move"}));
}

TEST_F(DirectionControl, SetDirectionKeepsTheSignedRemainderAndIsSilent)
{
    const int cases[][2] = {{36000, 0}, {13500, 13500}, {-45000, -9000},
                            {72001, 1}, {-36000, 0},    {35999, 35999}};
    m_events.clear();
    for (const auto& c : cases)
    {
        m_dial->SetDirection(c[0]);
        EXPECT_EQ(m_dial->GetDirection(), c[1]) << c[0];
    }
    EXPECT_TRUE(m_events.empty());
    // Painted at once, without waiting for the message loop: down and to the right.
    Shot();
    m_dial->SetDirection(13500);
    const raster::OwnedSurface s = win32::ReadWindowPixels(m_dial->GetHandle());
    EXPECT_EQ(At(s, 24, 24), kBlack);
    EXPECT_EQ(At(s, 18, 12), kBackgroundRgb);
    EXPECT_TRUE(m_events.empty());
}

TEST_F(DirectionControl, DrawsTheRingTicksHubAndPointer)
{
    const uint32_t shadow = SysRgb(COLOR_BTNSHADOW);
    const uint32_t light = SysRgb(COLOR_BTNHIGHLIGHT);
    ASSERT_NE(shadow, kBackgroundRgb);
    raster::OwnedSurface s = Shot();
    Save(s, "direction-up");
    ASSERT_EQ(s.width, 39);
    EXPECT_EQ(At(s, 0, 0), kBackgroundRgb);
    EXPECT_EQ(At(s, 0, 19), light);   // the ring's upper-left half
    EXPECT_EQ(At(s, 38, 19), shadow); // its lower-right half
    EXPECT_EQ(At(s, 19, 2), shadow);  // the tick straight up
    EXPECT_EQ(At(s, 9, 9), shadow);   // the tick up and left
    EXPECT_EQ(At(s, 3, 19), shadow);  // the tick left
    EXPECT_EQ(At(s, 18, 18), shadow); // the hub
    EXPECT_EQ(At(s, 18, 12), kBlack); // the needle, two pixels wide
    EXPECT_EQ(At(s, 19, 12), kBlack);
    EXPECT_EQ(At(s, 17, 5), kBlack);          // the dot beside the needle's tip
    EXPECT_EQ(At(s, 18, 28), kBackgroundRgb); // no axis below the centre

    // A drag to the right erases the old needle and dot and draws the new one.
    Move(19, 3);
    Button(19, 3, true);
    Move(37, 19);
    Button(37, 19, false);
    s = win32::ReadWindowPixels(m_dial->GetHandle());
    Save(s, "direction-dragged-right");
    EXPECT_EQ(At(s, 18, 12), kBackgroundRgb);
    EXPECT_EQ(At(s, 19, 12), kBackgroundRgb);
    EXPECT_EQ(At(s, 17, 5), kBackgroundRgb);
    EXPECT_EQ(At(s, 19, 2), shadow); // the tick the dot covered comes back
    EXPECT_EQ(At(s, 26, 18), kBlack);
    EXPECT_EQ(At(s, 26, 19), kBlack);
    EXPECT_EQ(At(s, 31, 17), kBlack);
    // A full repaint shows the same.
    const raster::OwnedSurface again = Shot();
    for (int y = 0; y < 39; ++y)
        for (int x = 0; x < 39; ++x)
            ASSERT_EQ(At(s, x, y), At(again, x, y)) << x << "," << y;
}

TEST_F(DirectionControl, AxisModeDrawsALineThroughTheCentreWithoutADot)
{
    Make(1);
    const raster::OwnedSurface s = Shot();
    Save(s, "direction-axis");
    EXPECT_EQ(At(s, 18, 12), kBlack);
    EXPECT_EQ(At(s, 18, 28), kBlack); // the opposite half
    EXPECT_EQ(At(s, 17, 5), kBackgroundRgb);
    m_dial->SetDirection(9000);
    const raster::OwnedSurface right = Shot();
    EXPECT_EQ(At(right, 12, 18) | At(right, 12, 19), kBlack);
    EXPECT_EQ(At(right, 26, 18) | At(right, 26, 19), kBlack);
    EXPECT_EQ(At(right, 18, 12), kBackgroundRgb);
}

} // namespace
