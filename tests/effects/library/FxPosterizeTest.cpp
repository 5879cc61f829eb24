// The posterize effect: the levels of its table, the number of levels kept within 2..256, whole
// and tiled renders, and its panel.
#include "FxPosterize.h"
#include "TFxPosterizeDlg.h"

#include "GFunctor.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "ToneEffectTesting.h"
#include "window.h"

#include <cstdlib>
#include <memory>
#include <set>

namespace
{

using namespace tonetest;

// The inputs at which each output of the table starts, as (first input, output) pairs.
std::vector<std::pair<int, int>> Runs(const std::array<uint8_t, 256>& table)
{
    // Input 0 opens the first run without a comparison, since the `||` stops before table[-1]
    // could be read. Later inputs open a run only where the output changes, so {0, 0, 5, 5, ...}
    // begins with the pairs (0, 0) and (2, 5).
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < 256; ++i)
        if (i == 0 || table[size_t(i)] != table[size_t(i - 1)])
            runs.emplace_back(i, table[size_t(i)]);
    return runs;
}

TEST(FxPosterizeTable, TheLevelsOfTheExamples)
{
    using Runs_ = std::vector<std::pair<int, int>>;
    // With 2 levels the step is 255 / 1 = 255, so the lower 128 inputs go to 0 and the upper 128
    // to 255.
    EXPECT_EQ(Runs(FxPosterize::BuildTable(2)), (Runs_{{0, 0}, {128, 255}}));
    // 3 levels give four values: 255 for the top input alone.
    EXPECT_EQ(Runs(FxPosterize::BuildTable(3)), (Runs_{{0, 0}, {85, 127}, {170, 254}, {255, 255}}));
    // With 4 levels the step is 255 / 3 = 85 and divides evenly, so four runs of 64 inputs reach
    // 255 without an extra value at the top.
    EXPECT_EQ(Runs(FxPosterize::BuildTable(4)), (Runs_{{0, 0}, {64, 85}, {128, 170}, {192, 255}}));
    // 16 levels: the multiples of 17 in steps of 16 inputs.
    Runs_ sixteen;
    // The last pair is 15 * 16 = 240 and 15 * 17 = 255, so white covers the full last run.
    for (int k = 0; k < 16; ++k)
        sixteen.emplace_back(k * 16, k * 17);
    EXPECT_EQ(Runs(FxPosterize::BuildTable(16)), sixteen);
    // With 256 levels the step is 1 and each input keeps its value; this is why the effect counts
    // as neutral at that setting.
    const std::array<uint8_t, 256> identity = FxPosterize::BuildTable(256);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(identity[size_t(i)], i);
}

TEST(FxPosterizeTable, EveryCountGivesARisingTableFromBlackToWhite)
{
    // Out-of-range counts are taken as the nearest in range instead of dividing by zero.
    for (int levels : {-7, 0, 1, 2, 3, 5, 17, 100, 128, 129, 200, 255, 256, 257, 100000})
    {
        // The list holds both sides of the point where the integer step changes: 128 levels give
        // 255 / 127 = 2, while 129 give 255 / 128 = 1.
        const std::array<uint8_t, 256> table = FxPosterize::BuildTable(levels);
        EXPECT_EQ(table[0], 0) << levels;
        EXPECT_EQ(table[255], 255) << levels;
        std::set<int> values;
        for (int i = 0; i < 256; ++i)
        {
            values.insert(table[size_t(i)]);
            if (i)
            {
                // Equal neighbours are allowed, because a run repeats its output; only a fall is
                // an error. Input 0 has no predecessor and is skipped.
                ASSERT_GE(table[size_t(i)], table[size_t(i - 1)]) << levels << " at " << i;
            }
        }
        // The count is limited here too, so that the divisor below is at least 1: 0 levels become
        // 2 and give a step of 255.
        const int l = std::min(std::max(levels, 2), 256);
        // The step's multiples, and 255 where the last multiple falls short of it.
        const int step = 255 / (l - 1);
        // For 3 levels the step is 127, so 0, 127 and 254 pass as multiples and 255 passes by the
        // second condition.
        for (int v : values)
            EXPECT_TRUE(v % step == 0 || v == 255) << levels << ": " << v;
        // At least, not exactly, because the added 255 can be one value more than the count asked
        // for, as with 3 levels and their four values.
        EXPECT_GE(int(values.size()), std::min(l, 256)) << levels;
    }
    EXPECT_EQ(FxPosterize::BuildTable(1), FxPosterize::BuildTable(2));
    EXPECT_EQ(FxPosterize::BuildTable(300), FxPosterize::BuildTable(256));
}

// Holds an effect with its initial parameters, a ramp picture and a mask, all built anew for each
// test, so changes to Levels do not carry over.
class FxPosterizeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        effect.InitParams(false);
        FillRamps(source);
        FillMask(mask);
    }

    // The comma expression calls UsePixelMemory while the members are being initialised. Members
    // are initialised in the order of their declaration, so this one must stay above source and
    // mask for the call to come before their construction.
    bool m_memory = (testenv::UsePixelMemory(), true);
    FxPosterize effect;
    PixMapARGB32 source{GPoint(kWidth, kHeight)};
    PixChannel mask{GPoint(kWidth, kHeight)};
};

TEST_F(FxPosterizeTest, WholeTilesMaskAlphaAndCopy)
{
    for (int levels : {2, 3, 7, 64})
    {
        SCOPED_TRACE(levels);
        effect.Levels = levels;
        // Each channel through the table whose levels the tests above pin down.
        const std::array<uint8_t, 256> table = FxPosterize::BuildTable(levels);
        // Maps one channel of 0..255; the callers below mask with 0xFF first, which keeps the
        // index inside the table.
        auto level = [&](uint32_t v) { return uint32_t(table[v]); };
        // The expected colour is computed from the source colour alone: each channel is shifted
        // down, looked up and shifted back to its place. The alpha byte is left at 0 in the
        // result.
        CheckRender(effect, source, mask,
                    [&](uint32_t c)
                    { return level(c >> 16 & 0xFF) << 16 | level(c >> 8 & 0xFF) << 8 | level(c & 0xFF); });
    }
    // The copy starts with the initial 3 levels while the effect is set to 5, so the two differ
    // until the parameters are copied.
    FxPosterize copy;
    copy.InitParams(false);
    effect.Levels = 5;
    CheckCopyRendersAlike(effect, copy, source);
}

TEST_F(FxPosterizeTest, StoredLevelsOutsideTheRangeRenderTheNearestCount)
{
    // 1 and 0 levels would divide by zero, more than 256 too; they are read as 2 and 256.
    struct Case
    {
        // The pair {9, 9} is the control: a count inside the range must come through unchanged.
        int stored, levels;
    } cases[] = {{1, 2}, {0, 2}, {-3, 2}, {257, 256}, {70000, 256}, {9, 9}};
    for (const Case& c : cases)
    {
        GParamSet params;
        params.SetInt("Levels", c.stored);
        effect.LoadParamsFromSet(params);
        // The limit shows in the member itself right after loading, so what is saved or shown
        // later is the limited count as well.
        ASSERT_EQ(effect.Levels, c.levels) << c.stored;
        // Every case is rendered, also those whose pixels are not compared, so that a bad divisor
        // would show up here.
        const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
        if (c.levels == 256)
        {
            EXPECT_TRUE(effect.IsNeutral());
            const std::vector<uint32_t> in = Pixels(source);
            // Only the three colour bytes are compared; the alpha byte is masked away.
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(out[i] & 0xFFFFFF, in[i] & 0xFFFFFF);
        }
    }
}

TEST(FxPosterize, ParametersNamesAndNeutral)
{
    FxPosterize effect;
    effect.InitParams(false);
    EXPECT_EQ(effect.GetInfoPair(), std::make_pair(0, 1));
    EXPECT_EQ(effect.Levels, 3);
    EXPECT_FALSE(effect.IsNeutral());
    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_EQ(effect.Levels, 256);
    EXPECT_TRUE(effect.IsNeutral());
    effect.SelectPreset(0);
    EXPECT_EQ(effect.Levels, 3);
    effect.Levels = 9;
    // Preset 1 changes nothing, so the 9 stays, whereas preset 0 above brought back 3.
    effect.SelectPreset(1);
    EXPECT_EQ(effect.Levels, 9);

    GParamSet saved;
    effect.SaveParamsToSet(saved);
    int stored = 0;
    EXPECT_TRUE(saved.GetInt(GString("Levels"), stored));
    EXPECT_EQ(stored, 9);

    // Levels is 9 at this point, yet the row reads 3: it gives the initial value and not the
    // current one, after the limits 2 and 256.
    EXPECT_EQ(ReadDescriptors(effect, "posterize-table"), "size=96 version=1 id=11 count=1\n"
                                                          "int 2 256 3 Layers\n");
    std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table);
    // The value 1 lies below the minimum of the row and arrives in Levels as 2, the same limit as
    // for a stored set.
    table->SetValue(0, 1);
    effect.TakeDescriptorValues(*table);
    EXPECT_EQ(effect.Levels, 2);
}

TEST(FxPosterize, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxPosterize effect;
    effect.InitParams(false);
    // Counts the change notices of the effect; it is in place before the panel is made, so every
    // later step can be checked against the total.
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxPosterizeDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Poster");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Grades:");
    EXPECT_EQ(panel->LevelsBar->GetMin(), 2);
    EXPECT_EQ(panel->LevelsBar->GetMax(), 256);

    effect.Levels = 40;
    effect.UpdatePanel();
    EXPECT_EQ(panel->LevelsBar->GetPosition(), 40);
    EXPECT_EQ(panel->LevelsEdit->GetPosition(), 40);
    // Refreshing the panel from the effect must not be taken for a change by the user, or each
    // update would report a change back.
    EXPECT_EQ(counter.calls, 0);

    // Moving the bar runs its handler, which writes Levels and carries the value to the edit. The
    // total of exactly 1 shows that setting the edit does not cause a second notice.
    panel->LevelsBar->SetPosition(6);
    EXPECT_EQ(effect.Levels, 6);
    EXPECT_EQ(panel->LevelsEdit->GetPosition(), 6);
    EXPECT_EQ(counter.calls, 1);

    paneltest::ShowAndShoot(panel, "posterize-panel.png");
}

} // namespace

namespace
{

// Counts the progress of a render and cancels at a given step.
class CancellingPosterize : public FxPosterize
{
  public:
    void ProgressBegin(unsigned total) override
    {
        ++begins;
        lastTotal = total;
    }
    bool ProgressStep(unsigned step) override
    {
        ++steps;
        // The step is counted before the comparison, so the step that cancels is included in the
        // total. The initial cancelAt of -1 matches no row, which lets a render run to its end.
        return int(step) != cancelAt;
    }
    int begins = 0, steps = 0, cancelAt = -1;
    unsigned lastTotal = 0;
};

TEST(FxPosterizeProgress, LargeRectanglesReportRowsAndACancelLeavesThePicture)
{
    testenv::UsePixelMemory();
    PixMapARGB32 source(GPoint(kWidth, kHeight)), destination(GPoint(kWidth, kHeight));
    FillSource(source);
    FillDestination(destination);
    const std::vector<uint32_t> before = Pixels(destination);
    CancellingPosterize effect;
    effect.InitParams(false);
    // 400 x 400 is 160000 pixels and stays silent; one more column makes 160400 and reports
    // progress.
    EXPECT_EQ(effect.Apply(GRect(0, 0, 400, 400), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(effect.begins, 0);
    EXPECT_EQ(effect.Apply(GRect(0, 0, 401, 400), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(effect.begins, 1);
    // The total is the number of the last row, 399 for 400 rows, not the row count.
    EXPECT_EQ(effect.lastTotal, 399u);

    // The renders above have written to the destination, so it is filled again to match the
    // snapshot taken in `before`.
    FillDestination(destination);
    effect.cancelAt = 7;
    // The finished render above has counted its rows too; without this reset the total below would
    // include them.
    effect.steps = 0;
    EXPECT_EQ(effect.Apply(GRect(0, 0, kWidth, kHeight), destination, source, nullptr), kEffectCancelled);
    // Steps 0 to 7 are eight calls, and none may follow the one that returned false.
    EXPECT_EQ(effect.steps, 8);
    EXPECT_EQ(Pixels(destination), before);
}

} // namespace
