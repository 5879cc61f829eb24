// The zoom tool and the pan in the real program, on a photo (ImageMagick's rose enlarged eight
// times to a JPEG): the zoom tool is the tool at the start; a click on a petal shows it at 200 % in
// the middle of the window, as ImageMagick scales the photo; Shift and a click go back to 100 %; a
// rectangle dragged around the rose fills the window with it; a drag with the space bar held and a
// drag with the middle button move the picture by the drag's distance.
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

// An ImageMagick rendering read from a binary PPM.
struct Reference
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const
    {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return pixels[size_t(y) * width + x];
    }
};

Reference ReadPpm(const std::string& path)
{
    Reference r;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> r.width >> r.height >> maximum;
    in.get();
    if (magic != "P6" || r.width <= 0 || r.height <= 0 || maximum != 255)
        return Reference();
    r.pixels.resize(size_t(r.width) * r.height);
    for (uint32_t& p : r.pixels)
    {
        unsigned char rgb[3] = {};
        in.read(reinterpret_cast<char*>(rgb), 3);
        p = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    return in ? r : Reference();
}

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
        // point of it can be scrolled to the middle.
        m_scenario =
            std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("zoom-tool"), "1024x768x24");
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        const std::string home = S().Home();
        const std::string convert = "convert-im6.q16";
        int status = -1;
        testenv::RunCommand(convert + " rose: -scale 800% '" + home + "rose.jpg' 2>&1", &status);
        ASSERT_EQ(status, 0) << "ImageMagick made no rose";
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
    const Box area{main.x + 40, main.y + 115, main.x + main.width - 4, main.y + main.height - 30};
    const Box photo = WaitForPhoto(area);
    ASSERT_EQ(photo.Width(), kWidth) << "the photo is not shown at 100 %";
    Keep("start");

    // The window starts centred on the picture: the drawing area's middle shows its middle. The
    // drawing area is the grey around the photo.
    const raster::OwnedSurface start = S().Screen();
    const int mx = photo.left + kWidth / 2, my = photo.top + kHeight / 2;
    const uint32_t grey = start.Row(my)[photo.left - 2] & 0xFFFFFF;
    Box client;
    {
        int l = photo.left - 1, r = photo.right, t = photo.top - 1, b = photo.bottom;
        while (l > 0 && (start.Row(my)[l - 1] & 0xFFFFFF) == grey)
            --l;
        while (r < start.width - 1 && (start.Row(my)[r] & 0xFFFFFF) == grey)
            ++r;
        while (t > 0 && (start.Row(t - 1)[mx] & 0xFFFFFF) == grey)
            --t;
        while (b < start.height - 1 && (start.Row(b)[mx] & 0xFFFFFF) == grey)
            ++b;
        client = Box{l, t, r, b};
    }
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

} // namespace
