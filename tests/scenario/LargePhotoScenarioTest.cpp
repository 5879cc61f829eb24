// A 6000 x 4000 photo in the real program, looked at through the zoom bar: fitted at the start,
// zoomed out, at 100 %, 200 % and 300 %. The photo is eight upright stripes of 750 pixels with a
// dark 6-pixel mark every 250 pixels, so the stripes' and marks' places on the screen tell the zoom
// the window shows and that the picture is drawn whole and in order at every step.
#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on
#include "TestEnv.h"

#include <cstdio>
#include <jpeglib.h>

namespace
{

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kStripe = 750;
constexpr int kMarkSpacing = 250;
constexpr int kMarkOffset = 122; // the mark covers 122..127 of every 250 pixels
constexpr int kMarkWidth = 6;
constexpr uint32_t kStripes[8] = {0xD02020, 0x20B040, 0x2040D0, 0xE0C020,
                                  0x20C0C0, 0xC020C0, 0xF08020, 0x806040};
constexpr int kTolerance = 28;

// The zoom bar's buttons, from the main window's corner.
constexpr int kZoomOutX = 218;
constexpr int kZoomInX = 333;
constexpr int kActualPixelsX = 427;
constexpr int kZoomBarY = 61;

void WriteStripedJpeg(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = kWidth;
    c.image_height = kHeight;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 92, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(kWidth) * 3);
    for (int x = 0; x < kWidth; ++x)
    {
        const int inMark = x % kMarkSpacing - kMarkOffset;
        const uint32_t rgb = inMark >= 0 && inMark < kMarkWidth ? 0x101010 : kStripes[x / kStripe];
        row[x * 3] = (rgb >> 16) & 0xFF;
        row[x * 3 + 1] = (rgb >> 8) & 0xFF;
        row[x * 3 + 2] = rgb & 0xFF;
    }
    while (c.next_scanline < c.image_height)
    {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

// What one screen row shows of the photo.
struct RowView
{
    // The stripes in screen order, each once.
    std::vector<int> order;
    // Per stripe: its leftmost and rightmost screen column; -1 when it does not show.
    int left[8];
    int right[8];
    // The middles of the dark marks, in screen order.
    std::vector<double> marks;

    int Width(int stripe) const { return left[stripe] < 0 ? 0 : right[stripe] - left[stripe] + 1; }
};

RowView ReadRow(const raster::Surface& screen, int y, int from, int to)
{
    RowView view;
    std::fill(std::begin(view.left), std::end(view.left), -1);
    std::fill(std::begin(view.right), std::end(view.right), -1);
    int darkStart = -1;
    const uint32_t* row = screen.Row(y);
    for (int x = from; x <= to; ++x)
    {
        const uint32_t p = x < to ? row[x] : 0xFFFFFF;
        const bool dark = (p >> 16 & 0xFF) < 70 && (p >> 8 & 0xFF) < 70 && (p & 0xFF) < 70;
        if (dark && darkStart < 0)
            darkStart = x;
        if (!dark && darkStart >= 0)
        {
            view.marks.push_back((darkStart + x - 1) / 2.0);
            darkStart = -1;
        }
        if (x == to)
            break;
        for (int i = 0; i < 8; ++i)
            if (scenario::Scenario::CountColour(screen, kStripes[i], kTolerance, x, y, x + 1, y + 1))
            {
                if (view.left[i] < 0)
                    view.left[i] = x;
                view.right[i] = x;
                if (view.order.empty() || view.order.back() != i)
                    view.order.push_back(i);
            }
    }
    return view;
}

class LargePhotoScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("large-photo"));
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        WriteStripedJpeg(m_scenario->Home() + "stripes.jpg");
    }

    scenario::Scenario& S() { return *m_scenario; }

    // The picture window's middle row, once it satisfies the condition (or as it is after 10 s).
    RowView WaitForRow(const scenario::TopWindow& main, const std::function<bool(const RowView&)>& ready)
    {
        RowView view;
        scenario::WaitFor(
            [&]
            {
                view = ReadRow(S().Screen(), main.y + main.height / 2, main.x, main.x + main.width);
                return ready(view);
            },
            10000);
        return view;
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
};

// The marks' spacing on the screen, from the first to the last mark that shows.
double MarkSpacing(const RowView& view)
{
    if (view.marks.size() < 2)
        return 0;
    return (view.marks.back() - view.marks.front()) / double(view.marks.size() - 1);
}

TEST_F(LargePhotoScenario, TheStripesAndMarksShowAtTheSizeOfEachZoom)
{
    const pid_t pid = S().Start({"stripes.jpg"});
    ASSERT_GT(pid, 0);
    scenario::TopWindow main;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            auto windows = S().TopWindows(600, 400);
            if (!windows.empty())
                main = windows.front();
            return main.id != 0 || !S().Running(pid);
        },
        15000));
    ASSERT_NE(main.id, 0u) << "no main window";
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7};
    const std::vector<int> middle = {3, 4};

    // Fitted at the start: all eight stripes side by side in order, equally wide.
    RowView view = WaitForRow(main, [&](const RowView& v) { return v.order == all; });
    S().Keep(S().Screen(), "large-photo-fitted");
    ASSERT_EQ(view.order, all) << "the whole picture does not show fitted";
    const double fitted = (view.right[7] + 1 - view.left[0]) / double(kWidth);
    EXPECT_GT(fitted, 0.1);
    EXPECT_LT(fitted, 0.35);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(view.Width(i), kStripe * fitted, 2.5) << "stripe " << i;

    // Zoomed out one step: 10 %, the stripes 75 pixels wide.
    S().Click(main.x + kZoomOutX, main.y + kZoomBarY);
    view =
        WaitForRow(main, [&](const RowView& v) { return v.order == all && std::abs(v.Width(3) - 75) <= 2; });
    S().Keep(S().Screen(), "large-photo-10");
    ASSERT_EQ(view.order, all);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(view.Width(i), 75, 2) << "stripe " << i;

    // 100 %, 200 % and 300 %: the middle of the picture, where the fourth and fifth stripes meet,
    // stays in the middle of the window; the marks lie 250, 500 and 750 pixels apart.
    int boundary = -1;
    for (int zoom : {1, 2, 3})
    {
        SCOPED_TRACE(zoom);
        S().Click(main.x + (zoom == 1 ? kActualPixelsX : kZoomInX), main.y + kZoomBarY);
        view =
            WaitForRow(main, [&](const RowView& v)
                       { return v.order == middle && std::abs(MarkSpacing(v) - kMarkSpacing * zoom) <= 2; });
        S().Keep(S().Screen(), "large-photo-" + std::to_string(zoom * 100));
        ASSERT_EQ(view.order, middle);
        EXPECT_GE(view.marks.size(), 2u);
        EXPECT_NEAR(MarkSpacing(view), kMarkSpacing * zoom, 1.5);
        if (boundary < 0)
            boundary = view.left[4];
        else
            EXPECT_NEAR(view.left[4], boundary, zoom + 1) << "the zoom did not keep the centre";
    }
    S().Kill(pid);
}

} // namespace
