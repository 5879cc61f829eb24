// The gradient and flood-fill tools in the real program, on a photo (ImageMagick's rose enlarged
// eight times to a JPEG): the gradient tool (G) with "Fire" chosen in its panel's picker and 50 in
// the mix field, dragged across the photo; the flood-fill tool (F) clicked into the dark background;
// the photo saved as PNG, whose gradient row must be the photo half mixed with the gradient an
// independent reader computes from the gradient file; the undo list names both steps, and undoing
// them gives the photo back exactly.
#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on
#include "OracleTools.h"
#include "TestEnv.h"

#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace
{

using scenario::Box;
using scenario::NearColour;

constexpr int kWidth = 560;
constexpr int kHeight = 368;
// The tool-option bar's row on the screen, from the main window's top.
constexpr int kBarTop = 76, kBarHeight = 33, kBarY = 95;
// From the main window's left: the gradient panel's picker and its mix field; the undo button's arrow
// edge and the undo list's rows. The row of "Fire" in the gradient choice.
constexpr int kPickerX = 60, kMixFieldX = 875, kUndoArrowX = 155, kUndoY = 63, kListRow = 30, kFireRow = 11;

class GradientFillScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario =
            std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("gradient-fill"), "1024x768x24");
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        ASSERT_TRUE(scenario::MakeRosePhoto(S().Home() + "rose.jpg")) << "ImageMagick made no rose";
    }

    scenario::Scenario& S() { return *m_scenario; }
    void Keep(const std::string& step) { EXPECT_TRUE(S().Keep(S().Screen(), "gradient-fill-" + step)); }
    // The tool-option bar as it shows now, kept as its own picture.
    void KeepBar(const scenario::TopWindow& main, const std::string& step)
    {
        const raster::OwnedSurface screen = S().Screen();
        const int width = std::min(main.width, 1000);
        raster::OwnedSurface bar(width, kBarHeight + 4, 0);
        for (int y = 0; y < bar.height; ++y)
            for (int x = 0; x < width; ++x)
                bar.Row(y)[x] = screen.Row(main.y + kBarTop + y)[main.x + x];
        EXPECT_TRUE(S().Keep(bar, "gradient-fill-" + step));
    }
    Box WaitForPhoto(const Box& area)
    {
        Box photo;
        scenario::WaitFor(
            [&]
            {
                photo = scenario::PictureBox(S().Screen(), area, 0);
                return photo.Width() == kWidth && photo.Height() == kHeight;
            },
            10000);
        return photo;
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
};

// The colours of "Fire" along a horizontal line from x0 to x1 at every column 0 .. width - 1, as
// the independent reader of gradient files computes them (0xBBGGRR); empty when it failed.
std::vector<uint32_t> FireAlong(int x0, int x1, int width)
{
    const std::string file = std::string(BROVISTA_PROGRAM_DIR) + "/default/gradients/Fire.pgr";
    std::string toolDir = PGR_TOOL;
    toolDir = toolDir.substr(0, toolDir.rfind('/'));
    const std::string script =
        "import sys; sys.path.insert(0, sys.argv[1]); import pgr_tool; "
        "s = sorted(pgr_tool.parse(open(sys.argv[2], 'rb').read()), key=lambda s: s[0]); "
        "a, b, w = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]); "
        "print(' '.join('%d' % pgr_tool.colour_at(s, 0, 16383, max(0, min(16383, (x - a) * 16383 // (b - "
        "a)))) "
        "for x in range(w)))";
    int status = -1;
    const std::string out = testenv::RunCommand("python3 -c \"" + script + "\" '" + toolDir + "' '" + file +
                                                    "' " + std::to_string(x0) + " " + std::to_string(x1) +
                                                    " " + std::to_string(width) + " 2>&1",
                                                &status);
    std::vector<uint32_t> colours;
    std::istringstream in(out);
    uint32_t c = 0;
    while (in >> c)
        colours.push_back(c);
    if (status != 0 || colours.size() != size_t(width))
    {
        ADD_FAILURE() << out;
        return {};
    }
    return colours;
}

TEST_F(GradientFillScenario, GradientAndFloodFillSavedThenUndoneToTheOriginal)
{
    REQUIRE_TOOLS("python3", "convert-im6.q16");
    const pid_t program = S().Start({"rose.jpg"});
    ASSERT_GT(program, 0);
    const scenario::TopWindow main = S().WaitForWindow(
        [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
    ASSERT_NE(main.id, 0u) << "no main window";
    const Box area{main.x + 40, main.y + 115, main.x + main.width - 4,
                   main.y + main.height - scenario::kBelowPictureArea};
    const Box photo = WaitForPhoto(area);
    ASSERT_EQ(photo.Width(), kWidth) << "the photo is not shown at 100 %";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const raster::OwnedSurface original = S().Screen();
    Keep("start");
    const auto shown = [&](const raster::Surface& screen, int x, int y)
    { return screen.Row(photo.top + y)[photo.left + x] & 0xFFFFFF; };

    // The flood-fill panel (F), looked at.
    S().Key(XK_f);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    KeepBar(main, "flood-fill-panel");

    // The gradient tool (G): "Fire" chosen in the panel's picker, 50 typed into the mix field.
    S().Key(XK_g);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    KeepBar(main, "gradient-panel");
    std::set<Window> known = S().TopWindowIds();
    S().Click(main.x + kPickerX, main.y + kBarY);
    const scenario::TopWindow picker = S().WaitForNewWindow(known, 250, 300, 5000);
    ASSERT_NE(picker.id, 0u) << "the panel's picker did not open the gradient choice";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int pickerLeft = picker.x + (picker.width - 301) / 2;
    const int pickerTop = picker.y + picker.height - 334 - (picker.width - 301) / 2;
    S().Click(pickerLeft + 200, pickerTop + 18 + 21 * kFireRow);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keep("picker");
    S().Click(pickerLeft + 48, pickerTop + 316);
    ASSERT_TRUE(S().WaitGone(picker.id, 5000)) << "the gradient choice stayed";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    S().Click(main.x + kMixFieldX, main.y + kBarY);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Shift+Down steps the field down by ten: 100 to 50.
    for (int k = 0; k < 5; ++k)
        S().Key(XK_Down, XK_Shift_L);
    S().Key(XK_Tab);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    KeepBar(main, "gradient-panel-set");

    // Dragged across the photo from left to right.
    constexpr int x0 = 40, x1 = 520, y = 200;
    S().Drag(photo.left + x0, photo.top + y, photo.left + x1, photo.top + y, 12);
    raster::OwnedSurface graded;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            graded = S().Screen();
            return !NearColour(shown(graded, 300, 20), shown(original, 300, 20), 8);
        },
        10000))
        << "the drag changed nothing";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    graded = S().Screen();
    Keep("gradient");

    // The flood-fill tool clicked into the dark background at the top left.
    S().Key(XK_f);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    S().Click(photo.left + 12, photo.top + 12);
    raster::OwnedSurface filled;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            filled = S().Screen();
            return shown(filled, 12, 12) != shown(graded, 12, 12);
        },
        10000))
        << "the click filled nothing";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    filled = S().Screen();
    Keep("result");
    // The fill is one colour, the drawing colour, and reaches from the click over a connected area.
    const uint32_t paint = shown(filled, 12, 12);
    int changed = 0;
    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px)
            if (shown(filled, px, py) != shown(graded, px, py))
            {
                ++changed;
                ASSERT_EQ(shown(filled, px, py), paint) << px << "," << py;
            }
    EXPECT_GT(changed, 64) << "not an area";
    EXPECT_LT(changed, kWidth * kHeight / 2) << "the fill ran over the rose";

    // Saved as PNG (Save As, Ctrl+U): the file holds what the window shows, and the gradient's
    // pixels outside the filled area are the photo mixed half and half with the gradient's colours.
    known = S().TopWindowIds();
    S().Key(XK_u, XK_Control_L);
    const scenario::TopWindow save = S().WaitForNewWindow(known, 300, 200, 10000);
    ASSERT_NE(save.id, 0u) << "no Save As dialog";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string png = S().Home() + "graded.png";
    EXPECT_TRUE(S().Type(png));
    S().Key(XK_Return);
    ASSERT_TRUE(S().WaitGone(save.id, 5000)) << "the Save As dialog stayed";
    struct stat st
    {
    };
    ASSERT_TRUE(scenario::WaitFor([&] { return stat(png.c_str(), &st) == 0 && st.st_size > 0; }, 10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = -1;
    testenv::RunCommand("convert-im6.q16 '" + png + "' -depth 8 ppm:'" + S().Home() +
                            "graded.ppm' && convert-im6.q16 '" + S().Home() + "rose.jpg' -depth 8 ppm:'" +
                            S().Home() + "rose.ppm'",
                        &status);
    ASSERT_EQ(status, 0);
    const scenario::PpmPicture saved = scenario::ReadPpm(S().Home() + "graded.ppm");
    const scenario::PpmPicture rose = scenario::ReadPpm(S().Home() + "rose.ppm");
    ASSERT_EQ(saved.width, kWidth);
    ASSERT_EQ(saved.height, kHeight);
    ASSERT_EQ(rose.width, kWidth);
    const std::vector<uint32_t> fire = FireAlong(x0, x1, kWidth);
    ASSERT_EQ(fire.size(), size_t(kWidth));
    int checked = 0, off = 0, unlikeWindow = 0;
    for (int py = 0; py < kHeight; py += 4)
        for (int px = 0; px < kWidth; ++px)
        {
            unlikeWindow += saved.At(px, py) != shown(filled, px, py);
            if (shown(filled, px, py) != shown(graded, px, py))
                continue;
            const uint32_t g = fire[size_t(px)];
            const uint32_t gradient = (g & 0xFF) << 16 | (g & 0xFF00) | (g >> 16 & 0xFF);
            const uint32_t under = rose.At(px, py);
            uint32_t half = 0;
            for (int shift : {0, 8, 16})
                half |= (((under >> shift & 0xFF) + (gradient >> shift & 0xFF)) / 2) << shift;
            ++checked;
            off += !NearColour(saved.At(px, py), half, 3);
        }
    EXPECT_EQ(unlikeWindow, 0) << "the file is not what the window showed";
    EXPECT_GT(checked, kWidth * kHeight / 8);
    EXPECT_EQ(off, 0) << "of " << checked << " pixels";

    // The undo list: one step for the gradient and one for the fill, newest first.
    S().MoveTo(main.x + kUndoArrowX, main.y + kUndoY);
    scenario::Scenario::Pause();
    S().Click(main.x + kUndoArrowX, main.y + kUndoY);
    const scenario::TopWindow list = S().WaitForNewWindow({main.id}, 40, 20, 3000);
    ASSERT_NE(list.id, 0u) << "the undo list did not open";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keep("undo-list");
    // "Fill tool", then "Fill with color gradient" (the shot shows them).
    EXPECT_EQ(list.height / kListRow, 2) << "not one step for each tool";

    // The oldest entry undoes both: the photo as it was at the start, every pixel.
    S().Click(list.x + 30, list.y + kListRow / 2 + kListRow);
    EXPECT_TRUE(S().WaitGone(list.id, 3000));
    EXPECT_TRUE(scenario::WaitFor([&] { return scenario::SamePixels(S().Screen(), original, photo); }, 5000))
        << "undoing every step did not give the photo back exactly";
    Keep("undone");
    EXPECT_TRUE(S().Running(program));
    S().Kill(program);
}

} // namespace
