// The box blur: every pixel the average of its window (cut at the left, top and bottom, the last
// column repeated at the right), the same bytes in any tiling, its parameters, table, panel and
// ImageMagick's mean filter.
#include "FxBlur.h"
#include "TFxBlurDlg.h"

#include "BlurTesting.h"
#include "GFunctor.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "window.h"

#include <cstdlib>
#include <memory>

namespace
{

using namespace blurtest;

// The window of (x, y) summed pixel by pixel.
uint32_t BoxReference(const PixMapARGB32& source, int x, int y, int rx, int ry)
{
    const int w = source.GetWidth(), h = source.GetHeight();
    long sums[3] = {0, 0, 0};
    long count = 0;
    // Rows above and below the picture are left out of the sum and the count alike, so a window
    // cut there is averaged over fewer rows.
    for (int j = std::max(y - ry, 0); j <= std::min(y + ry, h - 1); ++j)
        for (int i = x - rx; i <= x + rx; ++i)
        {
            // To the left nothing is added, neither colour nor count.
            if (i < 0)
                continue;
            // Past the right edge the last column is read again and counted each time: in a
            // picture 31 wide with radius 40, the window of column 0 counts 41 columns per row, 11
            // of them column 30.
            const uint32_t p = At(source, std::min(i, w - 1), j);
            for (int c = 0; c < 3; ++c)
                sums[c] += p >> (8 * c) & 0xFF;
            ++count;
        }
    uint32_t out = 0;
    // The window holds at least the pixel itself, so the count is never 0; the division truncates.
    for (int c = 0; c < 3; ++c)
        out |= uint32_t(sums[c] / count) << (8 * c);
    return out;
}

class FxBlurTest : public ::testing::Test
{
  protected:
    void SetUp() override { effect.InitParams(false); }

    // Members are made in the order they are declared, so this sets up the pixel memory before the
    // effect is constructed.
    bool m_memory = (testenv::UsePixelMemory(), true);
    FxBlur effect;
};

TEST_F(FxBlurTest, EveryPixelTheAverageOfItsWindowInAnyTiling)
{
    // The cases take in a radius of 0 in either direction, the largest radius of 63, and in the
    // last one a window that reaches beyond the picture on all four sides of every pixel.
    const struct
    {
        int w, h, x, y;
    } cases[] = {{150, 131, 2, 2}, {150, 131, 3, 0}, {150, 131, 0, 5}, {97, 70, 63, 1}, {31, 20, 40, 63}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + "x" + std::to_string(c.y) + " on " + std::to_string(c.w));
        PixMapARGB32 source(GPoint(c.w, c.h));
        FillScene(source);
        PixChannel mask(GPoint(c.w, c.h));
        tonetest::FillMask(mask);
        effect.X = c.x;
        effect.Y = c.y;
        CheckBlur(effect, source, mask, [&](int x, int y) { return BoxReference(source, x, y, c.x, c.y); });
    }
}

TEST_F(FxBlurTest, ARowOfSevenCutAtTheLeftAndRepeatedAtTheRight)
{
    // One row of blue values 0, 10, 20 … 90.
    PixMapARGB32 source(GPoint(10, 1));
    for (int x = 0; x < 10; ++x)
        *source.GetPixelPtr(x, 0) = 0xFF000000u | uint32_t(x * 10);
    effect.X = 3;
    effect.Y = 0;
    // The result is indexed by picture column whichever rectangle is rendered. At column 9 the
    // window from 6 to 12 reads 60, 70, 80 and four times 90: 570 / 7 = 81.
    for (const GRect& rect : {GRect(0, 0, 10, 1), GRect(9, 0, 10, 1), GRect(7, 0, 10, 1)})
    {
        const std::vector<uint32_t> out = tonetest::Render(effect, source, {rect}, nullptr);
        // The other two rectangles do not render columns 0 and 5.
        if (rect.left == 0)
        {
            EXPECT_EQ(out[0] & 0xFF, (0u + 10 + 20 + 30) / 4); // four pixels at the first column
            EXPECT_EQ(out[5] & 0xFF, (20u + 30 + 40 + 50 + 60 + 70 + 80) / 7);
        }
        // The last column counts four times among seven samples, wherever the rectangle starts.
        EXPECT_EQ(out[9] & 0xFF, (60u + 70 + 80 + 4 * 90) / 7) << "from " << rect.left;
    }
}

TEST_F(FxBlurTest, ProgressForSmallerRectanglesWhenTheWindowIsTall)
{
    PixMapARGB32 source(GPoint(240, 240));
    FillScene(source);
    PixMapARGB32 destination(GPoint(240, 240));
    colourcheck::CountingProgress<FxBlur> counting;
    counting.InitParams(false);
    counting.Y = 9; // 160000 / (10 / 5 + 1) = 53333 pixels
    // 230 × 231 = 53130 pixels, still within the limit.
    EXPECT_EQ(counting.Apply(GRect(0, 0, 230, 231), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(counting.begins, 0);
    // 231 × 231 = 53361 pixels pass the limit, and the announced total is the last row's number,
    // 230.
    EXPECT_EQ(counting.Apply(GRect(0, 0, 231, 231), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(counting.begins, 1);
    EXPECT_EQ(counting.lastTotal, 230u);
    colourcheck::CheckRowProgress<FxBlur>([](FxBlur& fx) { fx.X = 4; });
}

TEST(FxBlur, ParametersNamesTableAndNeutral)
{
    testenv::UsePixelMemory();
    FxBlur effect;
    effect.InitParams(false);
    EXPECT_EQ(effect.X, 2);
    EXPECT_EQ(effect.Y, 2);
    EXPECT_EQ(effect.GetMargin(nullptr), std::make_pair(2, 2));
    EXPECT_FALSE(effect.IsNeutral());

    GParamSet params;
    params.SetInt("X", 1000);
    params.SetInt("Y", -5);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.X, 63);
    EXPECT_EQ(effect.Y, 0);
    // Y is 0 but X is still 63: one radius of 0 is not enough to be neutral.
    EXPECT_FALSE(effect.IsNeutral());

    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());
    effect.SelectPreset(0);
    EXPECT_EQ(effect.X, 3);
    EXPECT_EQ(effect.Y, 3);

    std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table);
    table->SetValue(0, 70);
    table->SetValue(1, 9);
    effect.TakeDescriptorValues(*table);
    EXPECT_EQ(effect.X, 63);
    EXPECT_EQ(effect.Y, 9);
    // Both rows show 2 although X is 63 and Y is 9 by now, so the text gives the starting value,
    // not the current one.
    EXPECT_EQ(tonetest::ReadDescriptors(effect, "blur-table"), "size=176 version=1 id=15 count=2\n"
                                                               "int 0 63 2 Horizontal\n"
                                                               "int 0 63 2 Vertical\n");
}

TEST(FxBlur, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxBlur effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxBlurDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Soft-focus effect");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Horizontal radius");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Vertical radius");
    EXPECT_EQ(panel->HorzBar->GetMax(), 63);

    // Both values differ from the default 2 and from each other, so swapped or stale controls
    // would show.
    effect.X = 17;
    effect.Y = 40;
    effect.UpdatePanel();
    EXPECT_EQ(panel->HorzBar->GetPosition(), 17);
    EXPECT_EQ(panel->HorzEdit->GetPosition(), 17);
    EXPECT_EQ(panel->VertBar->GetPosition(), 40);
    EXPECT_EQ(panel->VertEdit->GetPosition(), 40);
    EXPECT_EQ(counter.calls, 0);

    panel->VertBar->SetPosition(5);
    EXPECT_EQ(effect.Y, 5);
    EXPECT_EQ(panel->VertEdit->GetPosition(), 5);
    panel->HorzBar->SetPosition(0);
    EXPECT_EQ(effect.X, 0);
    EXPECT_EQ(panel->HorzEdit->GetPosition(), 0);
    // One call for each bar moved; the edits that follow them add none.
    EXPECT_EQ(counter.calls, 2);

    paneltest::ShowAndShoot(panel, "blur-panel.png");
}

// The program's whole path: a picture file through the effect driver with a stored parameter set.
TEST(FxBlurImageMagick, TheMeanOfSevenBySevenAwayFromTheBorders)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const std::string dir = testenv::MakeScratchDir("blur-mean");
    const std::string input = dir + "photo.png";
    int status = 0;
    std::string log = testenv::RunCommand(
        "convert-im6.q16 rose: -resize 200% -depth 8 " + tonetest::Quote(input) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << log;
    const int w = 140, h = 92;
    const std::string rgb = tonetest::ImageMagickRgb(tonetest::Quote(input));
    ASSERT_EQ(rgb.size(), size_t(w * h * 3));
    const std::string ini = dir + "blur.ini";
    // A radius of 3 to each side gives the 7 × 7 window that ImageMagick is asked for.
    ASSERT_TRUE(testenv::WriteFile(ini, "[Blur]\nX=Int[1]:3\nY=Int[1]:3\n"));
    const std::string output = dir + "ours.png";
    ASSERT_TRUE(tonetest::RunDriver(15, input, output, log, ini)) << log;
    const std::string ours = tonetest::ImageMagickRgb(tonetest::Quote(output));
    const std::string theirs = tonetest::ImageMagickRgb(tonetest::Quote(input), "-statistic Mean 7x7");
    ASSERT_EQ(ours.size(), rgb.size());
    ASSERT_EQ(theirs.size(), rgb.size());
    int compared = 0, exact = 0;
    // Three pixels in from each side the whole window lies inside the picture, so the border rules
    // play no part.
    for (int y = 3; y < h - 3; ++y)
        for (int x = 3; x < w - 3; ++x)
            for (int ch = 0; ch < 3; ++ch)
            {
                const size_t i = size_t(y * w + x) * 3 + size_t(ch);
                // Read through unsigned char, as a plain char holding 128 or more could be
                // negative.
                const int mine = (unsigned char)ours[i];
                const int im = (unsigned char)theirs[i];
                // The mean truncated here, rounded there.
                ASSERT_TRUE(im - mine == 0 || im - mine == 1)
                    << x << "," << y << " channel " << ch << ": " << mine << " against " << im;
                ++compared;
                exact += mine == im;
            }
    // With 49 samples, truncating and rounding agree for remainders 0 to 24 and differ by one for
    // 25 to 48, so about half should be exact; a third leaves room.
    EXPECT_GT(exact, compared / 3);
    // Guards against a comparison in which the mean filter changed nothing.
    EXPECT_NE(theirs, rgb);
}

} // namespace
