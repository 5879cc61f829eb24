// The saturation/brightness square: presses and drags against the picked triple, the events,
// the square's pixels between its corner colours, the marker, redraws and the gamma curves.
#include "TColorRect.h"
#include "ColorConv.h"
#include "GuiTestSupport.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using guitest::GuiFixture;

constexpr int kLeft = 40;
constexpr int kTop = 20;
constexpr int kSize = 129; // the panel's rectangle: inner square 123 x 123 at (3, 3)

// Swaps the red and blue bytes and drops the top byte, turning a COLORREF (0x00BBGGRR) into the
// 0xRRGGBB order of the pixels read from a shot: 0x0000FF, red, becomes 0xFF0000.
uint32_t RedHigh(uint32_t colorRef)
{
    return (colorRef & 0xFF) << 16 | (colorRef & 0xFF00) | (colorRef >> 16 & 0xFF);
}

class ColorRect : public GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_rect = new TColorRect(m_host.get());
        m_rect->SetBounds(kLeft, kTop, kSize, kSize);
        m_rect->SetParent(m_host.get());
    }
    std::array<float, 3> Triple() const
    {
        std::array<float, 3> t{};
        m_rect->GetHSB(t[0], t[1], t[2]);
        return t;
    }
    // Takes a point in the control's own coordinates and reads it from a shot of the form.
    uint32_t At(const raster::Surface& s, int x, int y) { return PixelAt(s, kLeft + x, kTop + y); }

    TColorRect* m_rect = nullptr; // owned by the host form
};

TEST_F(ColorRect, StartsWithItsSizeAndTriple)
{
    TColorRect fresh(nullptr);
    EXPECT_EQ(fresh.GetWidth(), 134);
    EXPECT_EQ(fresh.GetHeight(), 134);
    // The values start at -1, which no triple here holds, so a getter that left one unwritten
    // would show.
    float h = -1, s = -1, b = -1;
    fresh.GetHSB(h, s, b);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(b, 1.0f);
    fresh.SetHSB(0, 0.5f, 0.25f);
    fresh.GetHSB(h, s, b);
    EXPECT_EQ(s, 0.5f) << "without a parent the triple is still stored";
    EXPECT_EQ(b, 0.25f);
}

TEST_F(ColorRect, PressAndDragPickSaturationAndBrightnessKeepingTheHue)
{
    m_rect->SetHSB(200, 0.5f, 0.5f);
    // A step with press set starts a new press; the others move the pointer with the button still
    // down from the last press, so their order in the table matters.
    struct Step
    {
        bool press;
        int x, y;
        float saturation, brightness;
    };
    // Expected values are (x - 3)/123 and 1 - (y - 3)/123, held to 0..1. The point (34, 100) gives
    // 31/123 and 1 - 97/123, and x = 126 is exactly 1, one pixel beyond the last drawn column,
    // 125.
    const Step steps[] = {
        {true, 3, 3, 0.0f, 1.0f},
        {true, 64, 64, 61.0f / 123, 1.0f - 61.0f / 123},
        {true, 125, 4, 122.0f / 123, 1.0f - 1.0f / 123},
        {false, 126, 126, 1.0f, 0.0f}, // the far corner of the square
        {false, 400, 300, 1.0f, 0.0f}, // past it, outside the control
        {false, -30, -40, 0.0f, 1.0f}, // past the near corner
        {false, 34, 100, 31.0f / 123, 1.0f - 97.0f / 123},
    };
    for (const Step& s : steps)
    {
        if (s.press)
        {
            // Ends the press of the step before so that the next one begins with the button up; in
            // the first round there is nothing to end.
            Release(kLeft + s.x, kTop + s.y);
            Pump();
            Press(kLeft + s.x, kTop + s.y);
        }
        else
            Move(kLeft + s.x, kTop + s.y);
        Pump();
        const auto t = Triple();
        EXPECT_EQ(t[0], 200.0f);
        EXPECT_NEAR(t[1], s.saturation, 1e-6f) << s.x << "," << s.y;
        EXPECT_NEAR(t[2], s.brightness, 1e-6f) << s.x << "," << s.y;
    }
    Release(kLeft + 34, kTop + 100);
    Pump();
    // Were the drag still on, this point would give saturation 7/123.
    Move(kLeft + 10, kTop + 10);
    Pump();
    EXPECT_NEAR(Triple()[1], 31.0f / 123, 1e-6f) << "no pick after the release";
}

TEST_F(ColorRect, EventsOfPressAndDrag)
{
    std::vector<std::string> log;
    // Brings the pointer to the press point before any handler is set, so the log begins with the
    // press and not with a move.
    Move(kLeft + 20, kTop + 20);
    Pump();
    m_rect->OnMouseDown = [&](TObject*, TMouseButton button, TShiftState shift, int x, int y)
    {
        EXPECT_EQ(button, mbLeft);
        EXPECT_TRUE(shift.Contains(ssLeft));
        log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    };
    m_rect->OnMouseMove = [&](TObject*, TShiftState, int x, int y)
    { log.push_back("move " + std::to_string(x) + "," + std::to_string(y)); };
    m_rect->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("up"); };
    m_rect->OnChange = [&](TObject* sender)
    {
        EXPECT_EQ(sender, m_rect);
        // Turns the saturation back into pixels of the square, which makes the log readable: x =
        // 20 gives 20 - 3 = 17, x = 40 gives 37.
        log.push_back("change " + std::to_string(int(std::lround(Triple()[1] * 123))));
    };
    m_rect->SetHSB(10, 0.2f, 0.3f);
    EXPECT_TRUE(log.empty());
    Press(kLeft + 20, kTop + 20);
    Pump();
    Move(kLeft + 40, kTop + 20);
    Pump();
    Release(kLeft + 40, kTop + 20);
    Pump();
    const std::vector<std::string> expected = {"down 20,20", "change 17", "move 40,20", "change 37", "up"};
    // Guards the range taken below, which would run past the end of a shorter log. Events after
    // the fifth are let through.
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + expected.size()), expected);
}

TEST_F(ColorRect, SquareRunsFromWhiteAndThePureHueToBlack)
{
    m_rect->SetHSB(120, 0, 0); // marker in the bottom left corner
    const auto shot = Shot();
    Save(shot, "TColorRect");
    // The five points lie in the frame round the square, which spans 3 to 125 both ways; (2, 60)
    // is the last column before it.
    const uint32_t face = RedHigh(GetSysColor(COLOR_BTNFACE));
    for (auto [x, y] :
         {std::pair{0, 0}, std::pair{2, 60}, std::pair{60, 1}, std::pair{127, 60}, std::pair{60, 128}})
        EXPECT_EQ(At(shot, x, y), face) << x << "," << y;
    EXPECT_EQ(At(shot, 3, 3), 0xFFFFFFu);
    // Column 125 is index 122 of the square. The mix divides by 122 and not by 123, so the last
    // column reaches the pure hue.
    EXPECT_EQ(At(shot, 125, 3), 0x00FF00u) << "the pure hue at the top right";
    EXPECT_EQ(At(shot, 64, 125), 0x000000u);
    EXPECT_EQ(At(shot, 125, 125), 0x000000u);
    // Halfway across the top: white and green mixed, truncating.
    EXPECT_EQ(At(shot, 3 + 61, 3), uint32_t((122 - 61) * 255 / 122) << 16 | 0xFF00 | (122 - 61) * 255 / 122);
    // Halfway down the left edge: white darkened.
    const uint32_t grey = 255 * (122 - 61) / 122;
    // The grey is 255 · 61 / 122 = 127.5, cut to 127; the factor copies it into all three
    // channels, 0x7F7F7F.
    EXPECT_EQ(At(shot, 3, 3 + 61), grey * 0x010101u);
}

TEST_F(ColorRect, MarkerMovesWithSaturationAndBrightnessHueRedraws)
{
    m_rect->SetHSB(0, 1, 1);
    const auto before = Shot();
    // Saturation and brightness 1: the marker runs from (123, 0) to (128, 5).
    EXPECT_EQ(At(before, 125, 0), ~RedHigh(GetSysColor(COLOR_BTNFACE)) & 0xFFFFFF) << "over the frame";
    EXPECT_EQ(At(before, 125, 3), 0xFF0000u) << "inside the outline";
    // A dot drawn over the square behind the control's back shows whether it repaints.
    HDC dc = GetDC(m_host->GetHandle());
    // RGB(1, 2, 3) is stored with red lowest but read from the shot with red highest, hence
    // 0x010203 below. The dot lasts only as long as nothing redraws the square over it.
    SetPixel(dc, kLeft + 30, kTop + 100, RGB(1, 2, 3));
    ReleaseDC(m_host->GetHandle(), dc);
    m_rect->SetHSB(0, 0.5f, 0.5f);
    const auto after = Shot();
    EXPECT_EQ(At(after, 30, 100), 0x010203u) << "saturation and brightness do not repaint";
    Save(after, "TColorRect-moved");
    // Saturation and brightness 127: x = 61, y2 = 129 - 61 = 68.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            // Both markers cover 6 x 6 pixels: the old one 123 to 128 by 0 to 5, the new one 61 to
            // 66 by 62 to 67, its end values 67 and 68 being excluded. Everything else but the dot
            // must be unchanged.
            const bool nearOld = x >= 123 && y <= 5;
            const bool nearNew = x >= 61 && x <= 66 && y >= 62 && y <= 67;
            if (!nearOld && !nearNew && !(x == 30 && y == 100))
            {
                ASSERT_EQ(At(after, x, y), At(before, x, y)) << x << "," << y;
            }
        }
    EXPECT_EQ(At(after, 125, 0), RedHigh(GetSysColor(COLOR_BTNFACE)));
    // The outline inverts what lies under it, so drawing it a second time restores the pixel. The
    // complement of the earlier value is therefore the bare square.
    EXPECT_EQ(At(after, 125, 5), ~At(before, 125, 5) & 0xFFFFFF) << "old marker erased";
    EXPECT_EQ(At(after, 61, 64), ~At(before, 61, 64) & 0xFFFFFF) << "new marker drawn";

    m_rect->SetHSB(240, 0.5f, 0.5f);
    const auto blue = Shot();
    EXPECT_EQ(At(blue, 125, 3), 0x0000FFu) << "a new hue redraws the square";
    EXPECT_NE(At(blue, 30, 100), 0x010203u);
    // Inner (58, 61): top (133, 133, 255) halfway down to black gives (66, 66, 127), inverted by the marker.
    EXPECT_EQ(At(blue, 61, 64), ~0x42427Fu & 0xFFFFFF);
    // The top of inner column 59 is (122 - 59) · 255 / 122 = 131 in red and green; half of that is
    // 65 = 0x41, and half of the blue 255 is 127 = 0x7F.
    EXPECT_EQ(At(blue, 62, 64), 0x41417Fu) << "inside the outline, inner (59, 61)";
}

TEST_F(ColorRect, GammaCurvesApplyToTheSquareNotTheFrame)
{
    // Three curves of 256 bytes in the order red, green, blue. Each is different, so a mixed-up
    // channel would show: white (255, 255, 255) becomes (127, 0, 255).
    std::array<unsigned char, 768> table{};
    for (int i = 0; i < 256; ++i)
    {
        table[i] = static_cast<unsigned char>(i / 2);
        table[256 + i] = static_cast<unsigned char>(255 - i);
        table[512 + i] = static_cast<unsigned char>(i);
    }
    m_rect->SetHSB(0, 0, 0);
    m_rect->SetGammaTable(table.data());
    const auto shot = Shot();
    EXPECT_EQ(At(shot, 3, 3), 0x7F00FFu);
    // Pure red (255, 0, 0) becomes (127, 255, 0); the zero green is lifted to 255 by the falling
    // curve, as it is for black in the next check.
    EXPECT_EQ(At(shot, 125, 3), 0x7FFF00u);
    EXPECT_EQ(At(shot, 64, 125), 0x00FF00u);
    EXPECT_EQ(At(shot, 0, 0), RedHigh(GetSysColor(COLOR_BTNFACE)));
}

TEST_F(ColorRect, TooSmallOrTooWideDrawsNothing)
{
    // The form's own colour, taken outside the control, is what must be seen wherever the control
    // draws nothing.
    const uint32_t form = PixelAt(Shot(), 5, 5);
    m_rect->SetBounds(kLeft, kTop, 7, 40);
    EXPECT_EQ(At(Shot(), 3, 10), form);
    // With 3 pixels of frame on each side, 262 leaves a square 256 wide, which still draws, and
    // 263 leaves 257, which does not.
    m_rect->SetBounds(kLeft, kTop, 263, 40);
    EXPECT_EQ(At(Shot(), 0, 0), form);
    m_rect->SetBounds(kLeft, kTop, 262, 40);
    EXPECT_EQ(At(Shot(), 3, 3), 0xFFFFFFu) << "any aspect draws";
}

} // namespace
