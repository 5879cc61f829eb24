// The hue ring around the saturation/brightness square: which zone a press chooses and what a
// drag in it picks, the pixels of ring, square and background, the two markers, what a change
// repaints, the gamma curves, and the time a full repaint takes.
#include "TColorCombination.h"
#include "ColorConv.h"
#include "GuiTestSupport.h"
#include "MonitorGammaTable.h"

#include <array>
#include <chrono>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

namespace
{

using guitest::GuiFixture;

// Places one control on a host form, changes it by SetHSB or by mouse messages, and reads the
// result back as a triple, as logged events or as pixels of a screenshot. Tests give points in the
// control's own coordinates; the fixture adds kLeft and kTop. Expected colours are worked out with
// the same whole-number cuts as the painting, so most pixel checks are exact. Sample points are
// chosen clear of the two markers, except where a marker is what is tested.
constexpr int kLeft = 30;
constexpr int kTop = 40;
constexpr int kSize = 131; // the panel's control: centre 65, ring 51..62, square 29..101, side 72

// Swaps the red and blue bytes, since a COLORREF keeps red lowest and the screenshot keeps it
// highest: 0x112233 becomes 0x332211.
uint32_t RedHigh(uint32_t colorRef)
{
    return (colorRef & 0xFF) << 16 | (colorRef & 0xFF00) | (colorRef >> 16 & 0xFF);
}

// The ring's colour at a hue: each channel times 255, cut.
uint32_t RingColor(float hue)
{
    // The cut matters for mixed hues: at 270 red is 0.5 * 255 = 127.5 and gives 127, so the result
    // is 0x7F00FF.
    const RGBFloat c = HSBToRGB(hue, 1, 1);
    return uint32_t(c.red * 255) << 16 | uint32_t(c.green * 255) << 8 | uint32_t(c.blue * 255);
}

class ColorCombination : public GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_combo = new TColorCombination(m_host.get());
        m_combo->SetBounds(kLeft, kTop, kSize, kSize);
        m_combo->SetParent(m_host.get());
    }
    std::array<float, 3> Triple() const
    {
        std::array<float, 3> t{};
        m_combo->GetHSB(t[0], t[1], t[2]);
        return t;
    }
    uint32_t At(const raster::Surface& s, int x, int y) { return PixelAt(s, kLeft + x, kTop + y); }

    TColorCombination* m_combo = nullptr; // owned by the host form
};

TEST_F(ColorCombination, StartsWithItsSizeAndTriple)
{
    TColorCombination fresh(nullptr);
    EXPECT_EQ(fresh.GetWidth(), 132);
    EXPECT_EQ(fresh.GetHeight(), 132);
    // Start values outside the valid range show up any component that GetHSB fails to write.
    float h = -1, s = -1, b = -1;
    fresh.GetHSB(h, s, b);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(b, 1.0f);
}

TEST_F(ColorCombination, PressChoosesTheZoneAndTheDragPicksFromIt)
{
    m_combo->SetHSB(30, 0.25f, 0.75f);
    struct Step
    {
        bool press;
        int x, y;
        float hue, saturation, brightness;
    };
    // Square picks are shifted by 3 before they are measured: (68, 50) becomes (65, 47), which is
    // 36 columns and 18 rows from the corner at 29, so saturation 36/72 and brightness 1 - 18/72.
    // Ring picks use the unshifted point: (60, 60) is 5 left of and 5 above the centre, hue 225.
    const Step steps[] = {
        // The square's corner: moved 3 left and up it lies outside, so white.
        {true, 29, 29, 30.0f, 0.0f, 1.0f},
        {false, 104, 104, 30.0f, 1.0f, 0.0f}, // moved to (101, 101): the far corner
        {false, 68, 50, 30.0f, 36.0f / 72, 1.0f - 18.0f / 72},
        {false, 300, 10, 30.0f, 1.0f, 1.0f}, // the zone holds outside the control
        {true, 10, 65, 180.0f, 1.0f, 1.0f},  // the ring, left of the centre
        {false, 65, 120, 90.0f, 1.0f, 1.0f},
        {false, 60, 60, 225.0f, 1.0f, 1.0f}, // over the square, still picking the hue
        {false, 65, 2, 270.0f, 1.0f, 1.0f},
        {true, 120, 64, 359.0f, 1.0f, 1.0f}, // just above the horizontal line on the right
        {true, 50, 80, 359.0f, 18.0f / 72, 1.0f - 48.0f / 72},
        {true, 130, 130, 45.0f, 18.0f / 72, 1.0f - 48.0f / 72}, // a corner outside the ring
    };
    int lastX = 29, lastY = 29;
    for (const Step& s : steps)
    {
        // The button must go up before the next press, because a zone is chosen only by a press
        // and then holds for the whole drag. Steps without a press continue the drag in the zone
        // chosen last.
        if (s.press)
        {
            Release(kLeft + lastX, kTop + lastY); // where the last step left the pointer
            Pump();
            Press(kLeft + s.x, kTop + s.y);
        }
        else
            Move(kLeft + s.x, kTop + s.y);
        Pump();
        lastX = s.x;
        lastY = s.y;
        const auto t = Triple();
        // Hues are compared loosely because (120, 64) is really at about 358.96, not 359.
        EXPECT_NEAR(t[0], s.hue, 1.0f) << s.x << "," << s.y;
        EXPECT_NEAR(t[1], s.saturation, 1e-6f) << s.x << "," << s.y;
        EXPECT_NEAR(t[2], s.brightness, 1e-6f) << s.x << "," << s.y;
    }
    Release(kLeft + lastX, kTop + lastY);
    Pump();
}

TEST_F(ColorCombination, RingHueIsTheAngleOfThePoint)
{
    struct Case
    {
        int x, y;
        float hue;
    };
    // Screen rows grow downwards, so hue 90 is below the centre and 270 above it. The points sit
    // on the axes or exact diagonals, such as (25, 105) at 40 left and 40 down for 135, which
    // allows the tight tolerance.
    for (Case c : {Case{120, 65, 0.0f}, Case{65, 120, 90.0f}, Case{10, 65, 180.0f}, Case{65, 8, 270.0f},
                   Case{105, 105, 45.0f}, Case{25, 105, 135.0f}})
    {
        Press(kLeft + c.x, kTop + c.y);
        Pump();
        Release(kLeft + c.x, kTop + c.y);
        Pump();
        EXPECT_NEAR(Triple()[0], c.hue, 1e-3f) << c.x << "," << c.y;
    }
}

TEST_F(ColorCombination, EventsOfPressAndDrag)
{
    std::vector<std::string> log;
    // The pointer is brought to the press position before the handlers are attached, so that this
    // move does not enter the log.
    Move(kLeft + 65, kTop + 65);
    Pump();
    m_combo->OnMouseDown = [&](TObject*, TMouseButton, TShiftState shift, int x, int y)
    {
        EXPECT_TRUE(shift.Contains(ssLeft));
        log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    };
    m_combo->OnMouseMove = [&](TObject*, TShiftState, int x, int y)
    { log.push_back("move " + std::to_string(x) + "," + std::to_string(y)); };
    m_combo->OnChange = [&](TObject* sender)
    {
        EXPECT_EQ(sender, m_combo);
        log.push_back("change");
    };
    m_combo->SetHSB(100, 0.5f, 0.5f);
    EXPECT_TRUE(log.empty()) << "setting the triple raises nothing";
    Press(kLeft + 65, kTop + 65);
    Pump();
    Move(kLeft + 70, kTop + 65);
    Pump();
    Release(kLeft + 70, kTop + 65);
    Pump();
    const std::vector<std::string> expected = {"down 65,65", "change", "move 70,65", "change"};
    // This has to stop the test when the log is too short, because the next line builds a range of
    // expected.size() entries from it.
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + expected.size()), expected);
    for (size_t i = expected.size(); i < log.size(); ++i)
        EXPECT_NE(log[i], "change") << "only drag steps change the colour";
}

TEST_F(ColorCombination, RingSquareAndBackgroundPixels)
{
    // This triple keeps both markers away from every point sampled below; an inverted outline
    // pixel would spoil the exact comparisons.
    m_combo->SetHSB(120, 0, 0); // square marker at the bottom left corner, ring marker below
    const auto shot = Shot();
    Save(shot, "TColorCombination");
    const uint32_t face = RedHigh(GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(At(shot, 0, 0), face);
    EXPECT_EQ(At(shot, 113, 65), face) << "between the square and the ring";
    EXPECT_EQ(At(shot, 65 + 63, 65), face) << "outside the ring";
    // These four reads fix both edges of the ring: radii 51 and 62 are still coloured, 50 and 63
    // already background.
    EXPECT_EQ(At(shot, 65 + 62, 65), RingColor(0));
    EXPECT_EQ(At(shot, 65 + 51, 65), RingColor(0));
    EXPECT_EQ(At(shot, 65 + 50, 65), face);
    EXPECT_EQ(At(shot, 65, 65 - 55), RingColor(270));
    EXPECT_EQ(At(shot, 65 - 56, 65), RingColor(180));
    EXPECT_EQ(At(shot, 65 + 40, 65 + 40), RingColor(45));
    // The square: white, the pure green, black along the bottom; mixed between.
    EXPECT_EQ(At(shot, 29, 29), 0xFFFFFFu);
    EXPECT_EQ(At(shot, 101, 29), 0x00FF00u);
    EXPECT_EQ(At(shot, 65, 101), 0x000000u);
    EXPECT_EQ(At(shot, 29 + 36, 29), 0x7FFF7Fu); // (36 * 255) / 72 = 127
    EXPECT_EQ(At(shot, 29, 29 + 36), 0x7F7F7Fu);
    // Column 18, row 54 of the square: red and blue fall to 255 * 54 / 72 = 191 across, then to
    // 191 * 18 / 72 = 47 down; green only darkens, to 63. The pixel is 0x2F3F2F.
    EXPECT_EQ(At(shot, 29 + 18, 29 + 54), uint32_t(191 * 18 / 72) * 0x010001u | (255 * 18 / 72) << 8);
}

TEST_F(ColorCombination, MarkersInvertTheirOutline)
{
    m_combo->SetHSB(0, 1, 1);
    const auto shot = Shot();
    // Ring marker around (123, 66): outline from (120, 63) to (125, 68).
    EXPECT_EQ(At(shot, 120, 66), ~RingColor(PointHue(120, 66, 65, 65)) & 0xFFFFFF);
    // One row below the centre the hue is about 1 degree, not 0, which already adds a green of 4;
    // hence PointHue instead of a plain RingColor(0).
    EXPECT_EQ(At(shot, 122, 66), RingColor(PointHue(122, 66, 65, 65)));
    // Square marker around (101, 30): outline from (98, 27) to (103, 32).
    EXPECT_EQ(At(shot, 100, 27), ~RingColor(PointHue(100, 27, 65, 65)) & 0xFFFFFF) << "over the ring";
    // Square (71, 3) and (71, 1) from the pure red corner: (244, 2, 2) and (251, 2, 2).
    EXPECT_EQ(At(shot, 100, 32), ~0xF40202u & 0xFFFFFF);
    EXPECT_EQ(At(shot, 100, 30), 0xFB0202u) << "inside the outline";
}

TEST_F(ColorCombination, HueChangeRepaintsOnlyTheSquareOtherChangesOnlyMoveMarkers)
{
    m_combo->SetHSB(0, 0.5f, 0.5f);
    const auto before = Shot();
    std::vector<TRect> clips;
    // Records the clip rectangle of each paint, so the test sees both whether a repaint happened
    // and how large it was.
    m_combo->OnPaint = [&](TObject*, bool&) { clips.push_back(m_combo->GetCanvas()->GetClipRect()); };
    m_combo->SetHSB(0, 0.25f, 0.75f);
    const auto moved = Shot();
    EXPECT_TRUE(clips.empty()) << "saturation and brightness only move the marker";
    // Old square marker around (64, 67): its left edge at x = 61 is erased.
    EXPECT_EQ(At(moved, 61, 67), ~At(before, 61, 67) & 0xFFFFFF) << "old square marker";

    m_combo->SetHSB(240, 0.25f, 0.75f);
    const auto blue = Shot();
    Save(blue, "TColorCombination-blue");
    ASSERT_EQ(clips.size(), 1u);
    // The square 29..101 plus 2 pixels on each side; right and bottom are exclusive, hence 104.
    // The inSquare test below uses the same limits.
    EXPECT_EQ(clips[0], Rect(27, 27, 104, 104));
    EXPECT_EQ(At(blue, 101, 29), 0x0000FFu);
    // The ring is untouched but for its marker, which moved from (123, 66) to (37, 16).
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const bool inSquare = x >= 27 && x < 104 && y >= 27 && y < 104;
            // An outline reaches from 3 before its centre to 2 after it, so a distance of 3 covers
            // the whole marker.
            const bool nearOld = std::abs(x - 123) <= 3 && std::abs(y - 66) <= 3;
            const bool nearNew = std::abs(x - 37) <= 3 && std::abs(y - 16) <= 3;
            if (!inSquare && !nearOld && !nearNew)
            {
                // Stops at the first differing pixel; a wrong repaint could otherwise report
                // thousands.
                ASSERT_EQ(At(blue, x, y), At(moved, x, y)) << x << "," << y;
            }
        }
    EXPECT_EQ(At(blue, 120, 66), RingColor(PointHue(120, 66, 65, 65)));
    EXPECT_EQ(At(blue, 34, 16), ~RingColor(PointHue(34, 16, 65, 65)) & 0xFFFFFF);
}

TEST_F(ColorCombination, GammaCurvesShowRedAndBlueThroughTheirOwnCurves)
{
    std::array<unsigned char, 768> table{};
    for (int i = 0; i < 256; ++i)
    {
        // The table holds 256 entries each for red, green and blue, in that order. Three different
        // curves make a swapped channel visible: full red gives 63, green is unchanged, and blue
        // runs backwards from 255 down to 128.
        table[i] = static_cast<unsigned char>(i / 4);
        table[256 + i] = static_cast<unsigned char>(i);
        table[512 + i] = static_cast<unsigned char>(255 - i / 2);
    }
    m_combo->SetHSB(0, 0, 0);
    m_combo->SetGammaTable(table.data());
    const auto shot = Shot();
    Save(shot, "TColorCombination-gamma");
    auto shown = [&](uint32_t c) { return ApplyChannelTables(c, table.data()); };
    // Read at x = 118 because the ring marker for hue 0 begins at x = 120.
    EXPECT_EQ(At(shot, 65 + 53, 65), 0x3F00FFu) << "red ring: red 255 -> 63, blue 0 -> 255";
    EXPECT_EQ(At(shot, 65 - 55, 65), shown(RingColor(180))) << "cyan ring: blue 255 -> 128";
    EXPECT_EQ(shown(RingColor(180)) & 0xFF, 0x80u);
    EXPECT_EQ(At(shot, 29, 29), 0x3FFF80u) << "white square corner";
    EXPECT_EQ(At(shot, 101, 29), 0x3F00FFu) << "pure red corner";
    // With the reversed blue curve, black is shown as 0x0000FF.
    EXPECT_EQ(At(shot, 65, 101), shown(0)) << "black along the bottom";
    EXPECT_EQ(At(shot, 0, 0), RedHigh(GetSysColor(COLOR_BTNFACE))) << "the background is not a shown colour";
}

TEST_F(ColorCombination, SizesThatFailTheChecksDrawNothing)
{
    // The host must be large enough for the 512 control, which ends at 542 across and 552 down.
    m_host->SetBounds(kHostX, kHostY, 600, 600);
    // A form pixel outside the control serves as the colour to expect wherever the control draws
    // nothing.
    const uint32_t form = PixelAt(Shot(), 5, 5);
    m_combo->SetBounds(kLeft, kTop, 513, 513);
    EXPECT_EQ(At(Shot(), 29 + 100, 29 + 100), form);
    m_combo->SetBounds(kLeft, kTop, 131, 130);
    // Width and height must be equal; (29, 29) would be the white corner if 131 by 130 were drawn.
    EXPECT_EQ(At(Shot(), 29, 29), form);
    m_combo->SetBounds(kLeft, kTop, 512, 512);
    const auto big = Shot();
    EXPECT_EQ(At(big, 113, 113), 0xFFFFFFu) << "512 draws: the square starts at 113";
}

TEST_F(ColorCombination, OddWidthsHoldTheSquareAtWhiteAndBlack)
{
    // 130: s0 = 28, s1 = 101 but the side is 72, one short.
    m_combo->SetBounds(kLeft, kTop, 130, 130);
    const auto shot = Shot();
    Save(shot, "TColorCombination-130");
    // Column 101 is 73 steps from s0 and must be held at 72, or the white share would turn
    // negative. Row 40 is 12 steps down, so red is 255 * 60 / 72 = 212, or 0xD4.
    EXPECT_EQ(At(shot, 101, 40), 0xD40000u) << "the last column stays the pure hue, 60/72 of it";
    EXPECT_EQ(At(shot, 60, 101), 0x000000u) << "the last row stays black";
    Press(kLeft + 60, kTop + 60);
    Pump();
    // Shifted by 3 this is (101, 101), 73 steps each way; the pick is held to the ends, so the
    // values below are exactly 1 and 0.
    Move(kLeft + 104, kTop + 104);
    Pump();
    Release(kLeft + 104, kTop + 104);
    Pump();
    EXPECT_EQ(Triple()[1], 1.0f);
    EXPECT_EQ(Triple()[2], 0.0f);
}

TEST_F(ColorCombination, FullRepaintOf256PixelsIsFast)
{
    m_host->SetBounds(kHostX, kHostY, 300, 300);
    m_combo->SetBounds(10, 10, 256, 256);
    m_combo->SetHSB(200, 0.5f, 0.5f);
    Shot(); // the first paint lays out the ring
    using Clock = std::chrono::steady_clock;
    constexpr int kRounds = 20;
    double worst = 0, total = 0;
    for (int i = 0; i < kRounds; ++i)
    {
        // Invalidate only marks the area; UpdateWindow paints before it returns, so the clock
        // around it covers the painting.
        m_combo->Invalidate();
        const auto start = Clock::now();
        UpdateWindow(m_host->GetHandle());
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        worst = std::max(worst, ms);
        total += ms;
    }
    // A drag round the ring: each step repaints the square only.
    double dragTotal = 0;
    for (int i = 0; i < kRounds; ++i)
    {
        // Multiples of 17 give a new hue each round, 0 to 323 without a repeat. An unchanged hue
        // would leave the square unpainted and the time meaningless.
        m_combo->SetHSB(float(i * 17 % 360), 0.5f, 0.5f);
        const auto start = Clock::now();
        UpdateWindow(m_host->GetHandle());
        dragTotal += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    std::cout << "256 x 256 ring-and-square hue drag step: mean " << dragTotal / kRounds << " ms\n";
    RecordProperty("hue_step_ms", std::to_string(dragTotal / kRounds));
    const auto shot = Shot();
    Save(shot, "TColorCombination-256");
    // The white corner shows that the timed paints really drew something, as a rejected size would
    // be quick too.
    EXPECT_EQ(PixelAt(shot, 10 + 56, 10 + 56), 0xFFFFFFu) << "the 256 control was drawn";
    std::cout << "256 x 256 ring-and-square full repaint: mean " << total / kRounds << " ms, worst " << worst
              << " ms\n";
    RecordProperty("full_repaint_ms", std::to_string(total / kRounds));
    // Generous against a loaded machine; the figure above is what counts.
    EXPECT_LT(total / kRounds, 50.0);
}

} // namespace
