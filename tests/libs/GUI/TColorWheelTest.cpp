// The hue/saturation disc: the angle and distance of a point, presses and drags against the
// picked triple, the events they raise, the pixels of the disc and its marker, the gamma curves.
#include "TColorWheel.h"
#include "ColorConv.h"
#include "GuiTestSupport.h"

#include <array>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using guitest::GuiFixture;

// Place of the wheel on the host form, added to the wheel's own coordinates for mouse and pixel
// calls.
constexpr int kLeft = 20;
constexpr int kTop = 30;
constexpr int kSize = 129; // the panel's wheel: centre 64, radius 61
constexpr int kCentre = 64;

// Exchanges the red and blue bytes, since a COLORREF has red lowest and the pixels of a shot have
// it highest.
uint32_t RedHigh(uint32_t colorRef)
{
    return (colorRef & 0xFF) << 16 | (colorRef & 0xFF00) | (colorRef >> 16 & 0xFF);
}

// What the panel's wheel shows at (x, y) inside its disc, worked out independently.
uint32_t DiscPixel(int x, int y, float brightness)
{
    const double dx = x - kCentre, dy = y - kCentre;
    // The distance is cut to a whole number before it is divided by the radius, so saturation goes
    // in steps of 1/61: a distance of 28.28 counts as 28.
    const int d = int(std::sqrt(dx * dx + dy * dy));
    // Screen y grows downwards, so the angle runs clockwise: right is 0, below is 90, left is 180,
    // above is 270. atan2 gives -180 to 180, and the negative half is moved up by 360.
    double degrees = std::atan2(dy, dx) * 180 / M_PI;
    if (degrees < 0)
        degrees += 360;
    // The centre has no angle; 90 matches what the wheel reports there. It does not affect the
    // colour, because the saturation is 0.
    if (d == 0)
        degrees = 90;
    return RedHigh(HSBToColorRef(float(degrees), d < 1 ? 0.0f : float(d) / 61, brightness));
}

class ColorWheel : public GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_wheel = new TColorWheel(m_host.get());
        m_wheel->SetBounds(kLeft, kTop, kSize, kSize);
        m_wheel->SetParent(m_host.get());
    }
    // Press (and release) at a point of the wheel's own coordinates.
    void Click(int x, int y)
    {
        // The queue is pumped after the press and again after the release, so the pick is complete
        // when Triple is read.
        Press(kLeft + x, kTop + y);
        Pump();
        Release(kLeft + x, kTop + y);
        Pump();
    }
    std::array<float, 3> Triple() const
    {
        std::array<float, 3> t{};
        m_wheel->GetHSB(t[0], t[1], t[2]);
        return t;
    }
    uint32_t At(const raster::Surface& s, int x, int y) { return PixelAt(s, kLeft + x, kTop + y); }

    TColorWheel* m_wheel = nullptr; // owned by the host form
};

// Needs no form or window, since PointHue works on plain numbers: the point first, then the
// centre, here (10, 10).
TEST(ColorWheelAngle, PointsAroundTheCentreGiveTheirHue)
{
    struct Case
    {
        int x, y;
        float hue;
    };
    // Covers the four axes, the four diagonals, the centre itself, which gives 90, and (11, 9),
    // one pixel off the centre, where the angle is still exact.
    const Case cases[] = {
        {15, 10, 0.0f},  {10, 15, 90.0f}, {5, 10, 180.0f}, {10, 5, 270.0f}, {10, 10, 90.0f},
        {15, 5, 315.0f}, {5, 5, 225.0f},  {5, 15, 135.0f}, {15, 15, 45.0f}, {11, 9, 315.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PointHue(c.x, c.y, 10, 10), c.hue, 1e-3f) << c.x << "," << c.y;
}

TEST_F(ColorWheel, StartsWithItsSizeAndTriple)
{
    TColorWheel fresh(nullptr);
    EXPECT_EQ(fresh.GetWidth(), 132);
    EXPECT_EQ(fresh.GetHeight(), 132);
    float h = -1, s = -1, b = -1;
    fresh.GetHSB(h, s, b);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(b, 1.0f);
    // Without a parent the call is dropped: hue 10 and brightness 0.5 do not arrive. TColorRect
    // behaves differently and stores the triple.
    fresh.SetHSB(10, 0.5f, 0.5f);
    fresh.GetHSB(h, s, b);
    EXPECT_EQ(h, 0.0f) << "a wheel without a parent keeps its triple";
    EXPECT_EQ(b, 1.0f);
}

TEST_F(ColorWheel, PressGivesTheHueAndSaturationOfThePoint)
{
    // Brightness 0.5 differs from the starting 1, so the check in the loop proves that a press
    // keeps what was set.
    m_wheel->SetHSB(0, 0, 0.5f);
    struct Case
    {
        int x, y;
        float hue, saturation;
    };
    // Offsets from the centre give the results: (20, -20) is 28.28 away at 315 degrees, and (1, 1)
    // is (-63, -63), about 89 away, which is past the radius 61 and so held to saturation 1.
    const Case cases[] = {
        {kCentre + 30, kCentre, 0.0f, 30.0f / 61},
        {kCentre, kCentre + 61, 90.0f, 1.0f},
        {kCentre - 20, kCentre, 180.0f, 20.0f / 61},
        {kCentre, kCentre - 40, 270.0f, 40.0f / 61},
        {kCentre, kCentre, 90.0f, 0.0f},
        {kCentre + 20, kCentre - 20, 315.0f, 28.0f / 61}, // distance 28.28 cut to 28
        {1, 1, 225.0f, 1.0f},                             // outside the disc: held to the rim
    };
    for (const Case& c : cases)
    {
        Click(c.x, c.y);
        const auto t = Triple();
        EXPECT_NEAR(t[0], c.hue, 1e-3f) << c.x << "," << c.y;
        EXPECT_NEAR(t[1], c.saturation, 1e-5f) << c.x << "," << c.y;
        EXPECT_EQ(t[2], 0.5f) << "a press keeps the brightness";
    }
}

TEST_F(ColorWheel, DragOutsideFollowsTheAngleAtFullSaturation)
{
    // A press on the centre picks hue 90 and saturation 0, so both values checked after the move
    // must come from the move.
    Press(kLeft + kCentre, kTop + kCentre);
    Pump();
    // Far to the left of the control: the capture keeps the moves coming.
    Move(kLeft + kCentre - 60 - 100, kTop + kCentre);
    Pump();
    auto t = Triple();
    EXPECT_NEAR(t[0], 180.0f, 1e-3f);
    EXPECT_EQ(t[1], 1.0f);
    Release(kLeft + kCentre - 160, kTop + kCentre);
    Pump();
    // Released: further moves pick nothing.
    Move(kLeft + kCentre + 10, kTop + kCentre);
    Pump();
    t = Triple();
    // The move after the release is to the right of the centre and would have given hue 0.
    EXPECT_NEAR(t[0], 180.0f, 1e-3f);
}

TEST_F(ColorWheel, EventsOfPressAndDragButNotOfSetHSB)
{
    std::vector<std::string> log;
    m_wheel->OnMouseDown = [&](TObject* sender, TMouseButton button, TShiftState shift, int x, int y)
    {
        EXPECT_EQ(sender, m_wheel);
        EXPECT_EQ(button, mbLeft);
        EXPECT_TRUE(shift.Contains(ssLeft));
        log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    };
    m_wheel->OnMouseMove = [&](TObject*, TShiftState shift, int x, int y)
    {
        // The drag's move event carries an empty shift although the left button is down, unlike
        // the press, which carries ssLeft.
        EXPECT_TRUE(shift.Empty());
        log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
    m_wheel->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("up"); };
    m_wheel->OnChange = [&](TObject* sender)
    {
        float h, s, b;
        m_wheel->GetHSB(h, s, b);
        EXPECT_EQ(sender, m_wheel);
        log.push_back("change " + std::to_string(int(std::lround(h))));
    };
    // The first call changes hue and saturation, the second brightness alone; neither way may
    // reach a handler.
    m_wheel->SetHSB(90, 0.5f, 1);
    m_wheel->SetHSB(90, 0.5f, 0.7f);
    EXPECT_TRUE(log.empty()) << "setting the triple raises nothing";

    Move(kLeft + kCentre + 10, kTop + kCentre);
    Pump();
    log.clear(); // the hover before the press
    Press(kLeft + kCentre + 10, kTop + kCentre);
    Pump();
    Move(kLeft + kCentre - 10, kTop + kCentre);
    Pump();
    // A move that reports the left button up while dragging (its release went elsewhere) is
    // ignored entirely: no pick, no event.
    m_wheel->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(kCentre, kCentre - 30));
    // The point (64, 34) is straight above the centre and would give hue 270, so a hue still at
    // 180 shows that the move was dropped.
    EXPECT_NEAR(Triple()[0], 180.0f, 1e-3f);
    Release(kLeft + kCentre - 10, kTop + kCentre);
    Pump();
    // A hover after the release is the VCL's own move event and changes nothing.
    Move(kLeft + kCentre, kTop + kCentre + 10);
    Pump();
    // Moves after the release are the VCL's own hover events, with no change.
    const std::vector<std::string> expected = {"down 74,64", "change 0", "move 54,64", "change 180", "up"};
    // The range taken below needs at least this many entries. What follows them may vary in
    // number, so it is checked by kind: the last entry is the hover at (64, 74), and the rest must
    // be moves too.
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + expected.size()), expected);
    EXPECT_EQ(log.back(), "move 64,74");
    for (size_t i = expected.size(); i < log.size(); ++i)
        EXPECT_EQ(log[i].substr(0, 5), "move ") << log[i];
}

TEST_F(ColorWheel, DiscPixelsAndMarker)
{
    // Saturation 0 puts the marker in the middle, away from all the probes but the centre, which
    // lies inside its outline and so keeps its colour.
    m_wheel->SetHSB(0, 0, 0.75f);
    auto shot = Shot();
    Save(shot, "TColorWheel");
    const uint32_t background = RedHigh(GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(At(shot, 0, 0), background);
    EXPECT_EQ(At(shot, kCentre + 62, kCentre), background) << "just outside the radius";
    struct Probe
    {
        int x, y;
    };
    // The probes take in the rim at exactly 61 and the diagonal (-43, -43), whose distance 60.8
    // counts as 60.
    for (Probe p :
         {Probe{kCentre + 30, kCentre}, Probe{kCentre - 25, kCentre + 40}, Probe{kCentre + 61, kCentre},
          Probe{kCentre + 5, kCentre - 50}, Probe{kCentre, kCentre}, Probe{kCentre - 43, kCentre - 43}})
        EXPECT_EQ(At(shot, p.x, p.y), DiscPixel(p.x, p.y, 0.75f)) << p.x << "," << p.y;
    // Saturation 0: the marker's outline runs from (62, 62) to (67, 67) and inverts what is under it.
    for (Probe p : {Probe{62, 62}, Probe{62, 65}, Probe{65, 62}, Probe{67, 66}, Probe{64, 67}})
        EXPECT_EQ(At(shot, p.x, p.y), ~DiscPixel(p.x, p.y, 0.75f) & 0xFFFFFF) << p.x << "," << p.y;
    EXPECT_EQ(At(shot, 65, 65), DiscPixel(65, 65, 0.75f)) << "the marker is an outline";
    EXPECT_EQ(At(shot, 68, 65), DiscPixel(68, 65, 0.75f));
}

TEST_F(ColorWheel, HueAndSaturationMoveOnlyTheMarkerBrightnessRedrawsTheDisc)
{
    m_wheel->SetHSB(0, 1, 1);
    const auto before = Shot();
    int changed = 0;
    auto painted = [&] { ++changed; };
    // Set after the first shot, so only later repaints are counted. The stop flag is left alone
    // and the disc is drawn as usual.
    m_wheel->OnPaint = [&](TObject*, bool&) { painted(); };
    m_wheel->SetHSB(180, 0.5f, 1);
    const auto after = Shot();
    Save(after, "TColorWheel-moved");
    EXPECT_EQ(changed, 0) << "a move of the marker does not repaint";
    // Old marker at (126, 65), new one at 65 - 30.5 = 34 (cut), 65.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            // The marker is 6 pixels wide and starts 3 before its middle; the box of 3 pixels on
            // either side covers it with one to spare. Outside both boxes no pixel may change.
            const bool nearOld = std::abs(x - 126) <= 3 && std::abs(y - 65) <= 3;
            const bool nearNew = std::abs(x - 34) <= 3 && std::abs(y - 65) <= 3;
            if (!nearOld && !nearNew)
            {
                ASSERT_EQ(At(after, x, y), At(before, x, y)) << x << "," << y;
            }
        }
    // Columns 123 and 31 are the left edges of the outlines, 3 before the middles 126 and 34.
    EXPECT_NE(At(after, 123, 65), At(before, 123, 65)) << "old marker erased";
    EXPECT_NE(At(after, 31, 65), At(before, 31, 65)) << "new marker drawn";
    EXPECT_EQ(At(after, 31, 65), ~DiscPixel(31, 65, 1) & 0xFFFFFF);
    // The erased marker leaves exactly the disc's own colour, so a full redraw was not needed to
    // restore it.
    EXPECT_EQ(At(after, 123, 65), DiscPixel(123, 65, 1));

    // Only the brightness differs from the last call, and with it every colour of the disc, so
    // this time one repaint is counted.
    m_wheel->SetHSB(180, 0.5f, 0.25f);
    const auto darker = Shot();
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(At(darker, kCentre + 30, kCentre), DiscPixel(kCentre + 30, kCentre, 0.25f));
}

TEST_F(ColorWheel, PaintHandlerCanStopTheDrawingAndOddSizesDrawNothing)
{
    const uint32_t form = PixelAt(Shot(), 5, 5);
    m_wheel->OnPaint = [](TObject*, bool& stop) { stop = true; };
    // The disc has been painted by the first shot, so a new paint must be asked for before the
    // handler can stop it.
    m_wheel->Invalidate();
    EXPECT_EQ(At(Shot(), kCentre, kCentre), form);
    // The handler has to go, or it would also suppress the drawing that the sizes below are meant
    // to decide.
    m_wheel->OnPaint = nullptr;
    // The width and height differ by one, and that is enough for nothing to be drawn; 130 x 130 at
    // the end draws again.
    m_wheel->SetBounds(kLeft, kTop, 130, 131);
    EXPECT_EQ(At(Shot(), kCentre, kCentre), form);
    m_wheel->SetBounds(kLeft, kTop, 1, 1);
    EXPECT_EQ(At(Shot(), 0, 0), form);
    m_wheel->SetBounds(kLeft, kTop, 130, 130);
    EXPECT_NE(At(Shot(), 65, 70), form);
}

TEST_F(ColorWheel, GammaCurvesApplyPerChannelToTheShownColoursOnly)
{
    // One curve of 256 bytes per channel, red, green, blue, each with its own shape so that
    // exchanged channels cannot pass.
    std::array<unsigned char, 768> table{};
    for (int i = 0; i < 256; ++i)
    {
        table[i] = static_cast<unsigned char>(255 - i); // red inverted
        table[256 + i] = static_cast<unsigned char>(i);
        table[512 + i] = static_cast<unsigned char>(i / 2); // blue halved
    }
    m_wheel->SetHSB(0, 0, 1);
    m_wheel->SetGammaTable(table.data());
    const auto shot = Shot();
    Save(shot, "TColorWheel-gamma");
    // Pure red at the rim to the right, pure blue at 240 degrees.
    EXPECT_EQ(At(shot, kCentre + 61, kCentre), 0x000000u);
    // The offsets -30.5 and -52.8 are cut towards zero to -30 and -52, which keeps the point
    // inside the disc, at distance 60. Its colour is thus not quite pure blue, and the expected
    // value is worked out from DiscPixel.
    const int bx = kCentre + int(61 * std::cos(240 * M_PI / 180)),
              by = kCentre + int(61 * std::sin(240 * M_PI / 180));
    const uint32_t plain = DiscPixel(bx, by, 1);
    // Applies the three curves by hand to the plain colour, which has red in the high byte: red
    // inverted, green kept, blue halved.
    const uint32_t shown = (255 - (plain >> 16 & 0xFF)) << 16 | (plain & 0xFF00) | (plain & 0xFF) / 2;
    EXPECT_EQ(At(shot, bx, by), shown);
    EXPECT_EQ(At(shot, 0, 0), RedHigh(GetSysColor(COLOR_BTNFACE))) << "the background is not a shown colour";
    float h, s, b;
    m_wheel->GetHSB(h, s, b);
    // The curves change what is shown and not the stored triple.
    EXPECT_EQ(b, 1.0f);
}

TEST_F(ColorWheel, BrightnessDragRepaintOf256PixelsIsFast)
{
    m_host->SetBounds(kHostX, kHostY, 300, 300);
    m_wheel->SetBounds(10, 10, 256, 256);
    m_wheel->SetHSB(0, 0, 1);
    // Called only for the painting it brings about, so that the first drawing at this size is not
    // part of the timing.
    Shot();
    using Clock = std::chrono::steady_clock;
    constexpr int kRounds = 20;
    double total = 0;
    for (int i = 0; i < kRounds; ++i)
    {
        // What the brightness bar of the wheel's panel does at each drag step.
        m_wheel->SetHSB(0, 0, float(i + 1) / kRounds / 2);
        // The clock starts after SetHSB, so only the repaint is measured. The brightness rises
        // from 0.025 to 0.5 and is new in each round, which leaves something to repaint every
        // time.
        const auto start = Clock::now();
        // UpdateWindow handles a pending paint at once and returns when it is done, without going
        // through the message queue, so the whole drawing falls between the two clock readings.
        UpdateWindow(m_host->GetHandle());
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    const auto shot = Shot();
    Save(shot, "TColorWheel-256");
    // At this size the centre is 128 and the radius 125, so 100 pixels to the right is hue 0 at
    // saturation 100/125, at the last round's brightness 20/20/2 = 0.5.
    EXPECT_EQ(PixelAt(shot, 10 + 128 + 100, 10 + 128), RedHigh(HSBToColorRef(0, 100.0f / 125, 0.5f)));
    std::cout << "256 x 256 wheel repaint at a new brightness: mean " << total / kRounds << " ms\n";
    RecordProperty("wheel_repaint_ms", std::to_string(total / kRounds));
    // The limit is on the mean of the 20 rounds, so a single slow one does not fail the test.
    EXPECT_LT(total / kRounds, 50.0);
}

} // namespace
