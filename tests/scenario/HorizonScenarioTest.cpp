// The horizon tool in the real program, on a photo (ImageMagick's rose enlarged eight times, with a
// black line drawn across it at 5 degrees): the tool chosen with its key shows its panel; a drag
// along the line and the release level the photo, so that in the saved PNG the line's rows near
// its left and right ends differ by at most a pixel; undo gives the original photo back exactly.
#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on
#include "OracleTools.h"
#include "TestEnv.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

using scenario::Box;

constexpr int kWidth = 560;
constexpr int kHeight = 368;
// The line's ends on the photo: it rises 42 pixels over 480, 5.0 degrees.
constexpr int kX0 = 40, kY0 = 250, kX1 = 520, kY1 = 208;

class HorizonScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("horizon"), "1024x768x24");
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        int status = -1;
        const std::string home = S().Home();
        testenv::RunCommand("convert-im6.q16 rose: -scale 800% -stroke black -strokewidth 3 -draw 'line " +
                                std::to_string(kX0) + "," + std::to_string(kY0) + " " + std::to_string(kX1) +
                                "," + std::to_string(kY1) + "' '" + home + "line.png' 2>&1",
                            &status);
        ASSERT_EQ(status, 0) << "ImageMagick drew no line";
        m_original = Read("line.png");
        ASSERT_EQ(m_original.width, kWidth);
    }

    scenario::Scenario& S() { return *m_scenario; }
    void Keep(const std::string& step) { EXPECT_TRUE(S().Keep(S().Screen(), "horizon-" + step)); }

    // The PNG in the home folder as ImageMagick reads it.
    scenario::PpmPicture Read(const std::string& name)
    {
        int status = -1;
        const std::string home = S().Home();
        testenv::RunCommand("convert-im6.q16 '" + home + name + "' '" + home + name + ".ppm' 2>&1", &status);
        if (status != 0)
            return {};
        return scenario::ReadPpm(home + name + ".ppm");
    }

    // Saves the picture under the name through Save As; false when no file came.
    bool SaveAs(const std::string& name)
    {
        const std::set<Window> known = S().TopWindowIds();
        S().Key(XK_u, XK_Control_L);
        const scenario::TopWindow dialog = S().WaitForNewWindow(known, 300, 200, 10000);
        if (!dialog.id)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(S().Type(S().Home() + name));
        S().Key(XK_Return);
        S().WaitGone(dialog.id, 5000);
        const std::string path = S().Home() + name;
        return scenario::WaitFor(
            [&]
            {
                struct stat st
                {
                };
                return stat(path.c_str(), &st) == 0 && st.st_size > 0;
            },
            5000);
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
    scenario::PpmPicture m_original;
};

// The middle row of the line's black pixels in the column, weighted by darkness; -1 when the column
// has none, or dark pixels spread over more rows than the line's.
double LineRow(const scenario::PpmPicture& p, int x)
{
    constexpr int kDark = 40;
    double sum = 0, weight = 0;
    int first = -1, last = -1;
    for (int y = 0; y < p.height; ++y)
    {
        const uint32_t c = p.At(x, y);
        const int m = std::max({int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)});
        if (m < kDark)
        {
            sum += y * double(kDark - m);
            weight += kDark - m;
            first = first < 0 ? y : first;
            last = y;
        }
    }
    return weight > 0 && last - first <= 8 ? sum / weight : -1;
}

TEST_F(HorizonScenario, ADragAlongTheLineLevelsThePhotoAndUndoGivesItBack)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const pid_t program = S().Start({"line.png"});
    ASSERT_GT(program, 0);
    const scenario::TopWindow main = S().WaitForWindow(
        [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
    ASSERT_NE(main.id, 0u) << "no main window";
    const Box area{main.x + 40, main.y + 115, main.x + main.width - 4,
                   main.y + main.height - scenario::kBelowPictureArea};
    Box photo;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            photo = scenario::PictureBox(S().Screen(), area, 0);
            return photo.Width() == kWidth && photo.Height() == kHeight;
        },
        10000))
        << "the photo is not shown at 100 %";
    // Before: the line rises to the right by its 42 pixels.
    EXPECT_NEAR(LineRow(m_original, kX0 + 20) - LineRow(m_original, kX1 - 20), 42 * 440.0 / 480, 1.5);

    // The tool's key; its panel shows in the option bar.
    S().MoveTo(photo.left + kWidth / 2, photo.top + kHeight / 2);
    S().Key(XK_h);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Keep("panel");

    S().Drag(photo.left + kX0, photo.top + kY0, photo.left + kX1, photo.top + kY1, 12);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Keep("levelled");
    ASSERT_TRUE(SaveAs("level.png")) << "no levelled file";
    const scenario::PpmPicture level = Read("level.png");
    ASSERT_GT(level.width, 0);
    // The borders were cut: a smaller picture.
    EXPECT_LT(level.width, kWidth);
    EXPECT_LT(level.height, kHeight);
    // The columns that show the line, away from its rounded ends.
    std::vector<int> columns;
    for (int x = 0; x < level.width; ++x)
        if (LineRow(level, x) >= 0)
            columns.push_back(x);
    ASSERT_GT(columns.size(), 300u) << "the line is gone";
    const auto meanRow = [&](size_t from, size_t to)
    {
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += LineRow(level, columns[i]);
        return sum / double(to - from);
    };
    const double left = meanRow(8, 28), right = meanRow(columns.size() - 28, columns.size() - 8);
    std::printf("line rows: left %.2f, right %.2f (columns %d..%d)\n", left, right, columns.front(),
                columns.back());
    EXPECT_LE(std::fabs(left - right), 1.0) << "the line is not level";

    // Undo: the photo as it was, every pixel.
    S().Key(XK_z, XK_Control_L);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Keep("undone");
    ASSERT_TRUE(SaveAs("undone.png")) << "no file after undo";
    const scenario::PpmPicture undone = Read("undone.png");
    ASSERT_EQ(undone.width, kWidth);
    ASSERT_EQ(undone.height, kHeight);
    EXPECT_TRUE(undone.pixels == m_original.pixels) << "undo did not give the photo back";
    EXPECT_TRUE(S().Running(program));
    S().Kill(program);
}

} // namespace
