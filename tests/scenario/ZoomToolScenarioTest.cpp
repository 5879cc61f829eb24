// The zoom tool and the pan in the real program, on a photo (ImageMagick's rose enlarged eight
// times to a JPEG): the zoom tool is the tool at the start; a click on a petal shows it at 200 % in
// the middle of the window, as ImageMagick scales the photo; Shift and a click go back to 100 %; a
// rectangle dragged around the rose fills the window with it; a drag with the space bar held and a
// drag with the middle button move the picture by the drag's distance; the zoom panel's buttons
// in the tool-option bar show the photo at 100 % and fit the whole photo into the window.
#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on
#include "TestEnv.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace
{

using scenario::Box;
using scenario::NearColour;

constexpr int kWidth = 560;
constexpr int kHeight = 368;
// JPEG decoders may round a little differently.
constexpr int kTolerance = 10;
// The tool-option bar's height on the screen.
constexpr int kBarHeight = 33;

using Reference = scenario::PpmPicture;
using scenario::ReadPpm;

// The share of the sampled screen pixels of the box that show what the mapping says: screen (x, y)
// shows reference pixel map(x, y).
template <class Map> double Share(const raster::Surface& s, const Box& box, const Reference& ref, Map map)
{
    int good = 0, all = 0;
    for (int y = box.top; y < box.bottom; y += 3)
        for (int x = box.left; x < box.right; x += 3)
        {
            const auto [rx, ry] = map(x, y);
            good += NearColour(s.Row(y)[x] & 0xFFFFFF, ref.At(rx, ry), kTolerance);
            ++all;
        }
    return all ? double(good) / all : 0;
}

class ZoomToolScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A screen on which the photo at 200 % is larger than the window both ways, so that any
        // point of it can be scrolled to the middle, and the rectangle's zoom leaves room to pan
        // both ways (the browser panel takes the window's foot).
        m_scenario =
            std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("zoom-tool"), "1024x900x24");
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        const std::string home = S().Home();
        const std::string convert = "convert-im6.q16";
        int status = -1;
        ASSERT_TRUE(scenario::MakeRosePhoto(home + "rose.jpg")) << "ImageMagick made no rose";
        testenv::RunCommand(convert + " '" + home + "rose.jpg' '" + home + "rose.ppm' 2>&1", &status);
        ASSERT_EQ(status, 0);
        testenv::RunCommand(convert + " '" + home + "rose.jpg' -scale 200% '" + home + "rose200.ppm' 2>&1",
                            &status);
        ASSERT_EQ(status, 0);
        m_rose = ReadPpm(home + "rose.ppm");
        m_rose200 = ReadPpm(home + "rose200.ppm");
        ASSERT_EQ(m_rose.width, kWidth);
        ASSERT_EQ(m_rose200.width, 2 * kWidth);
    }

    scenario::Scenario& S() { return *m_scenario; }
    void Keep(const std::string& step) { EXPECT_TRUE(S().Keep(S().Screen(), "zoom-tool-" + step)); }

    // Waits for the photo at 100 % inside the area; its box on the screen (empty when it never came).
    Box WaitForPhoto(const Box& area)
    {
        Box photo;
        scenario::WaitFor(
            [&]
            {
                const raster::OwnedSurface screen = S().Screen();
                photo = scenario::PictureBox(screen, area, 0);
                return photo.Width() == kWidth && photo.Height() == kHeight &&
                       Share(screen, photo, m_rose,
                             [&](int x, int y) { return std::pair(x - photo.left, y - photo.top); }) > 0.97;
            },
            10000);
        return photo;
    }

    // The grey around the photo shown at 100 %: the picture window's drawing area.
    static Box DrawingArea(const raster::Surface& s, const Box& photo)
    {
        const int mx = photo.left + kWidth / 2, my = photo.top + kHeight / 2;
        const uint32_t grey = s.Row(my)[photo.left - 2] & 0xFFFFFF;
        int l = photo.left - 1, r = photo.right, t = photo.top - 1, b = photo.bottom;
        while (l > 0 && (s.Row(my)[l - 1] & 0xFFFFFF) == grey)
            --l;
        while (r < s.width - 1 && (s.Row(my)[r] & 0xFFFFFF) == grey)
            ++r;
        while (t > 0 && (s.Row(t - 1)[mx] & 0xFFFFFF) == grey)
            --t;
        while (b < s.height - 1 && (s.Row(b)[mx] & 0xFFFFFF) == grey)
            ++b;
        return Box{l, t, r, b};
    }

    // The buttons of the tool-option bar, the strip between the menu's tool bar and the drawing
    // area, left to right: the middles of the runs of columns with dark icon pixels. The bar's
    // rows go into *bar.
    static std::vector<std::pair<int, int>>
    BarButtons(const raster::Surface& s, const scenario::TopWindow& main, const Box& client, Box* bar)
    {
        *bar = Box{main.x, client.top - kBarHeight, main.x + main.width, client.top};
        std::vector<std::pair<int, int>> buttons;
        int runStart = -1, runEnd = -1, top = 1 << 30, bottom = -1;
        const auto endRun = [&]
        {
            if (runStart >= 0)
                buttons.emplace_back((runStart + runEnd) / 2, (top + bottom) / 2);
            runStart = -1;
            top = 1 << 30;
            bottom = -1;
        };
        for (int x = main.x + 4; x < main.x + 300; ++x)
        {
            bool dark = false;
            for (int y = bar->top; y < bar->bottom; ++y)
            {
                const uint32_t p = s.Row(y)[x];
                if (std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) < 90)
                {
                    dark = true;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            if (dark)
            {
                if (runStart < 0)
                    runStart = x;
                runEnd = x;
            }
            else if (runStart >= 0 && x - runEnd > 3)
                endRun();
        }
        endRun();
        return buttons;
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
    Reference m_rose, m_rose200;
};

TEST_F(ZoomToolScenario, ClicksRectanglesAndPansZoomAndMoveThePicture)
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
    Keep("start");

    // The window starts centred on the picture: the drawing area's middle shows its middle. The
    // drawing area is the grey around the photo.
    const raster::OwnedSurface start = S().Screen();
    const int mx = photo.left + kWidth / 2, my = photo.top + kHeight / 2;
    const Box client = DrawingArea(start, photo);
    ASSERT_GT(client.Width(), kWidth);
    ASSERT_GT(client.Height(), kHeight);
    const Box middle{mx - 150, my - 90, mx + 150, my + 90};

    // A click on a petal: 200 %, with the petal in the middle, as ImageMagick scales the photo.
    const int px = 300, py = 180;
    S().Click(photo.left + px, photo.top + py);
    int found = -1;
    int bestDx = 99, bestDy = 99;
    const bool zoomedIn = scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (Share(screen, middle, m_rose200,
                              [&](int x, int y)
                              { return std::pair(x - mx + 2 * px + dx, y - my + 2 * py + dy); }) > 0.97)
                    {
                        found = 1;
                        bestDx = dx;
                        bestDy = dy;
                        return true;
                    }
            return false;
        },
        10000);
    Keep("200");
    ASSERT_TRUE(zoomedIn) << "the petal is not shown at 200 % in the middle";
    EXPECT_LE(std::abs(bestDx), 2);
    EXPECT_LE(std::abs(bestDy), 2);

    // Shift and a click: back to 100 %, the whole photo in the window.
    S().HoldKey(XK_Shift_L, true);
    S().Click(mx, my);
    S().HoldKey(XK_Shift_L, false);
    const Box back = WaitForPhoto(area);
    ASSERT_EQ(back.Width(), kWidth) << "Shift and a click did not go back to 100 %";
    ASSERT_EQ(back.Height(), kHeight);
    Keep("back");

    // A rectangle around the rose: the band while dragging, then the rose fills the window.
    const int left = 110, top = 60, right = 470, bottom = 350;
    S().MoveTo(back.left + left, back.top + top);
    scenario::Scenario::Pause();
    S().Button(1, true);
    for (int i = 1; i <= 8; ++i)
    {
        S().MoveTo(back.left + left + (right - left) * i / 8, back.top + top + (bottom - top) * i / 8);
        scenario::Scenario::Pause();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const raster::OwnedSurface banding = S().Screen();
    S().Keep(banding, "zoom-tool-band");
    // The band's top edge (one pixel above the rectangle: the band is widened) inverts the photo.
    int inverted = 0;
    for (int x = back.left + left + 5; x < back.left + right - 5; ++x)
        inverted += NearColour(banding.Row(back.top + top - 1)[x] & 0xFFFFFF,
                               ~m_rose.At(x - back.left, top - 1) & 0xFFFFFF, kTolerance);
    EXPECT_GT(inverted, (right - left - 10) * 9 / 10) << "no rubber band";
    S().Button(1, false);
    const int w = right - left, h = bottom - top;
    const double zoom = std::min(double(client.Width()) / w, double(client.Height()) / h);
    const double cx = left + w / 2, cy = top + h / 2;
    const auto zoomed = [&](int x, int y)
    { return std::pair(int(std::floor((x - mx) / zoom + cx)), int(std::floor((y - my) / zoom + cy))); };
    const bool filled =
        scenario::WaitFor([&] { return Share(S().Screen(), middle, m_rose, zoomed) > 0.9; }, 10000);
    Keep("rectangle");
    ASSERT_TRUE(filled) << "the rectangle does not fill the window at " << zoom << " (client "
                        << client.Width() << " x " << client.Height() << ")";
    // It fills the window in one direction: the rectangle's sides lie at the drawing area's sides.
    EXPECT_NEAR(std::max(w * zoom - client.Width(), h * zoom - client.Height()), 0, 2);

    // The space bar held, the left button dragged by (80, 40): the picture moves as far.
    const auto moved = [&](const raster::OwnedSurface& before, int dx, int dy)
    {
        const raster::OwnedSurface after = S().Screen();
        int same = 0, all = 0;
        for (int y = middle.top; y < middle.bottom; y += 2)
            for (int x = middle.left; x < middle.right; x += 2, ++all)
                same += NearColour(after.Row(y + dy)[x + dx] & 0xFFFFFF, before.Row(y)[x] & 0xFFFFFF, 2);
        return double(same) / all;
    };
    const raster::OwnedSurface beforeSpace = S().Screen();
    S().MoveTo(mx, my);
    S().HoldKey(XK_space, true);
    S().Drag(mx, my, mx + 80, my + 40);
    S().HoldKey(XK_space, false);
    EXPECT_TRUE(scenario::WaitFor([&] { return moved(beforeSpace, 80, 40) > 0.97; }, 5000))
        << "the space-bar drag did not move the picture by its distance";
    Keep("space-drag");

    // The middle button dragged by (-60, -30).
    const raster::OwnedSurface beforeMiddle = S().Screen();
    S().MoveTo(mx, my);
    scenario::Scenario::Pause();
    S().Button(2, true);
    for (int i = 1; i <= 8; ++i)
    {
        S().MoveTo(mx - 60 * i / 8, my - 30 * i / 8);
        scenario::Scenario::Pause();
    }
    S().Button(2, false);
    EXPECT_TRUE(scenario::WaitFor([&] { return moved(beforeMiddle, -60, -30) > 0.97; }, 5000))
        << "the middle-button drag did not move the picture by its distance";
    Keep("middle-drag");
    EXPECT_TRUE(S().Running(program));
    S().Kill(program);
}

// The zoom panel in the tool-option bar: after a click has zoomed in, its 100 % button shows the
// photo at 100 % again, and its whole-picture button fits the whole photo into the window, as
// ImageMagick scales the photo to the size shown.
TEST_F(ZoomToolScenario, PanelButtonsShowOneHundredPercentAndTheWholePicture)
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
    const raster::OwnedSurface start = S().Screen();
    const Box client = DrawingArea(start, photo);
    ASSERT_GT(client.Width(), kWidth);
    ASSERT_GT(client.Height(), kHeight);

    // The zoom tool is current: its panel's four buttons (100 %, whole picture, selection, object)
    // are in the bar.
    Box bar;
    const std::vector<std::pair<int, int>> buttons = BarButtons(start, main, client, &bar);
    raster::OwnedSurface barShot(bar.Width(), bar.Height(), 0);
    for (int y = 0; y < bar.Height(); ++y)
        for (int x = 0; x < bar.Width(); ++x)
            barShot.Row(y)[x] = start.Row(bar.top + y)[bar.left + x];
    EXPECT_TRUE(S().Keep(barShot, "zoom-tool-bar"));
    ASSERT_EQ(buttons.size(), 4u) << "the zoom panel's buttons are not in the bar";

    // A click on a petal zooms in: the photo no longer shows at 100 %.
    const int mx = photo.left + kWidth / 2, my = photo.top + kHeight / 2;
    S().Click(photo.left + 300, photo.top + 180);
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            return Share(S().Screen(), photo, m_rose,
                         [&](int x, int y) { return std::pair(x - photo.left, y - photo.top); }) < 0.5;
        },
        10000))
        << "the click did not zoom in";

    // The 100 % button: the photo at 100 %, where it was at the start.
    S().Click(buttons[0].first, buttons[0].second);
    const Box back = WaitForPhoto(area);
    Keep("panel-100");
    ASSERT_EQ(back.Width(), kWidth) << "the 100 % button did not show the photo at 100 %";
    EXPECT_EQ(back.Height(), kHeight);
    EXPECT_EQ(back.left, photo.left);
    EXPECT_EQ(back.top, photo.top);

    // The whole-picture button: the whole photo, as large as the drawing area lets it be, touching
    // its sides one way and centred the other.
    S().Click(buttons[1].first, buttons[1].second);
    const double zoom = std::min(double(client.Width()) / kWidth, double(client.Height()) / kHeight);
    const int fitWidth = int(std::lround(kWidth * zoom)), fitHeight = int(std::lround(kHeight * zoom));
    Box fitted;
    scenario::WaitFor(
        [&]
        {
            fitted = scenario::PictureBox(S().Screen(), client, 0);
            return std::abs(fitted.Width() - fitWidth) <= 2 && std::abs(fitted.Height() - fitHeight) <= 2;
        },
        10000);
    Keep("panel-whole");
    ASSERT_NEAR(fitted.Width(), fitWidth, 2)
        << "the whole-picture button did not fit the photo (zoom " << zoom << ", client " << client.Width()
        << " x " << client.Height() << ")";
    ASSERT_NEAR(fitted.Height(), fitHeight, 2);
    EXPECT_NEAR(fitted.left - client.left, client.right - fitted.right, 2) << "not centred across";
    EXPECT_NEAR(fitted.top - client.top, client.bottom - fitted.bottom, 2) << "not centred down";
    EXPECT_NEAR(mx, (fitted.left + fitted.right) / 2, 2);
    EXPECT_NEAR(my, (fitted.top + fitted.bottom) / 2, 2);

    // Its pixels: the photo as ImageMagick scales it to the size shown.
    const std::string home = S().Home();
    int status = -1;
    testenv::RunCommand("convert-im6.q16 '" + home + "rose.jpg' -scale " + std::to_string(fitted.Width()) +
                            "x" + std::to_string(fitted.Height()) + "! '" + home + "rose-fit.ppm' 2>&1",
                        &status);
    ASSERT_EQ(status, 0);
    const Reference fit = ReadPpm(home + "rose-fit.ppm");
    ASSERT_EQ(fit.width, fitted.Width());
    const double share = Share(S().Screen(), fitted, fit,
                               [&](int x, int y) { return std::pair(x - fitted.left, y - fitted.top); });
    EXPECT_GT(share, 0.9) << "the fitted photo is not the photo scaled to " << fitted.Width() << " x "
                          << fitted.Height();
    EXPECT_TRUE(S().Running(program));
    S().Kill(program);
}

} // namespace
