// The mosaic effect: every cell takes the colour of its top-left pixel on a grid anchored at the
// picture's corner whatever part is rendered, against ImageMagick's sampling, parameters clamped
// from stored sets, its table and its panel.
#include "FxPixelize.h"
#include "TFxPixelizeDlg.h"

#include "ColourEffectCheck.h"
#include "GFunctor.h"
#include "Headless.h"
#include "MovedPixelCheck.h"
#include "OracleTools.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TestEnv.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using colourcheck::kHeight;
using colourcheck::kWidth;
using colourcheck::Pictures;

// InitParams has to come first, because it puts the defaults (5 by 5) into the members that are
// then overwritten. The members are assigned directly, without the clamping that LoadParamsFromSet
// does, so a test can pass sizes such as 0 or -3 and see how the render copes.
std::unique_ptr<FxPixelize> MakePixelize(int x, int y)
{
    auto effect = std::make_unique<FxPixelize>();
    effect->InitParams(false);
    effect->X = x;
    effect->Y = y;
    return effect;
}

TEST(FxPixelize, EveryPixelTakesTheColourOfItsCellsTopLeftPixel)
{
    // Besides square cells the list has strips one pixel wide or high, sides that differ, and 200
    // by 200, the top of the range.
    const struct
    {
        int x, y;
    } cases[] = {{8, 8}, {1, 10}, {10, 1}, {7, 3}, {64, 33}, {200, 200}, {3, 150}};
    Pictures p;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + "x" + std::to_string(c.y));
        auto effect = MakePixelize(c.x, c.y);
        const std::vector<uint32_t> out = p.RenderWhole(*effect);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const int i = y * kWidth + x;
                // Integer division drops the remainder, so this is the cell's first row and
                // column. With cells of 7 by 3 the pixel (20, 5) reads the source at (14, 3). The
                // mask removes alpha, which is compared separately.
                const uint32_t want = p.Source((y / c.y * c.y) * kWidth + x / c.x * c.x) & 0xFFFFFF;
                ASSERT_EQ(out[i] & 0xFFFFFF, want) << "pixel " << x << "," << y;
                // The high byte must still be the one the destination held before the render,
                // since the effect writes the colour bytes and leaves alpha as it was.
                ASSERT_EQ(out[i] >> 24, Pictures::DestinationStart(i) >> 24) << "alpha of " << x << "," << y;
            }
    }
}

TEST(FxPixelize, TilesMaskAlphaAndTheCopy)
{
    // Cells that straddle the tiles' and halves' borders, and cells whose top-left pixel is masked out.
    for (const auto& c : {std::pair{8, 8}, std::pair{13, 70}, std::pair{1, 9}})
    {
        auto effect = MakePixelize(c.first, c.second);
        movedcheck::CheckTilesMaskAndCopy(*effect, false,
                                          std::to_string(c.first) + "x" + std::to_string(c.second));
    }
}

TEST(FxPixelize, AMaskedOutTopLeftPixelStillColoursItsCell)
{
    Pictures p;
    unsigned char* m = p.mask.GetBits();
    // The whole mask is opened first, so that the single zero set below is the one masked-out
    // pixel.
    std::fill(m, m + kWidth * kHeight, 255);
    // The top-left pixel of the cell at (20, 20) is masked out.
    m[20 * kWidth + 20] = 0;
    auto effect = MakePixelize(10, 10);
    const std::vector<uint32_t> out = p.RenderWhole(*effect, &p.mask);
    // This pixel is its own cell's sample, so it shows the source colour with or without the mask.
    // The real proof is in the loop below.
    EXPECT_EQ(out[20 * kWidth + 20] & 0xFFFFFF, p.Source(20 * kWidth + 20) & 0xFFFFFF);
    // The cell covers columns and rows 20 to 29. The three pixels are the right-hand neighbour of
    // the sample, the opposite corner at (29, 29), and (20, 25) in the cell's first column.
    for (const int i : {20 * kWidth + 21, 29 * kWidth + 29, 25 * kWidth + 20})
        EXPECT_EQ(out[i] & 0xFFFFFF, p.Source(20 * kWidth + 20) & 0xFFFFFF) << "pixel " << i;
}

TEST(FxPixelize, StoredSetsAreClampedSoThatNoCellIsEmpty)
{
    // The expected values are the stored ones brought into 1 to 200, each side on its own: -7 and
    // 5 become 1 and 5. The smallest int is written as a subtraction because 2147483648 does not
    // fit an int literal.
    const struct
    {
        int storedX, storedY, x, y;
    } cases[] = {{0, 0, 1, 1}, {-7, 5, 1, 5}, {201, 100000, 200, 200}, {-2147483647 - 1, 2147483647, 1, 200}};
    Pictures p;
    for (const auto& c : cases)
    {
        // A new effect for each case keeps an earlier case's sizes from hiding a value that was
        // not loaded.
        FxPixelize effect;
        effect.InitParams(false);
        GParamSet params;
        params.SetInt("X", c.storedX);
        params.SetInt("Y", c.storedY);
        effect.LoadParamsFromSet(params);
        EXPECT_EQ(effect.X, c.x) << c.storedX;
        EXPECT_EQ(effect.Y, c.y) << c.storedY;
        // The pixels are not compared here; the render just has to get through with the clamped
        // sizes.
        p.RenderWhole(effect);
    }
    // Members set out of range by other code are kept within the range by the render: cells of one
    // pixel, the source itself.
    auto wild = MakePixelize(0, -3);
    EXPECT_EQ(p.RenderWhole(*wild), p.RenderWhole(*MakePixelize(1, 1)));
}

TEST(FxPixelize, ParametersNamesNeutralAndPresets)
{
    FxPixelize effect;
    effect.InitParams(false);
    EXPECT_TRUE(effect.HasParams());
    EXPECT_EQ(effect.X, 5);
    EXPECT_EQ(effect.Y, 5);
    EXPECT_FALSE(effect.IsNeutral());

    effect.X = 17;
    effect.Y = 4;
    GParamSet saved;
    effect.SaveParamsToSet(saved);
    FxPixelize other;
    other.InitParams(false);
    other.LoadParamsFromSet(saved);
    EXPECT_EQ(other.X, 17);
    EXPECT_EQ(other.Y, 4);

    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());
    // Changing one side is enough to leave the neutral state, so IsNeutral has to look at both.
    effect.Y = 2;
    EXPECT_FALSE(effect.IsNeutral());
    // Preset 0 is 10 by 10 and so differs from the 5 by 5 that InitParams sets.
    effect.SelectPreset(0);
    EXPECT_EQ(effect.X, 10);
    EXPECT_EQ(effect.Y, 10);
    // Index 1 must change nothing. X is moved away from 10 first, as otherwise a second loading of
    // preset 0 would go unnoticed.
    effect.X = 3;
    effect.SelectPreset(1);
    EXPECT_EQ(effect.X, 3);

    std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table);
    // The 0 lies below the table's minimum and has to arrive in the effect as 1, while 77 is in
    // range and passes unchanged.
    table->SetValue(0, 0);
    table->SetValue(1, 77);
    effect.TakeDescriptorValues(*table);
    EXPECT_EQ(effect.X, 1);
    EXPECT_EQ(effect.Y, 77);
    // The effect now holds 1 and 77, yet both rows still end in 5: the third number is the
    // default, after the minimum and the maximum, and does not follow the current value.
    EXPECT_EQ(colourcheck::TableAsReadByScript(effect), "size=176 version=1 id=32 count=2\n"
                                                        "int 1 200 5 Column width\n"
                                                        "int 1 200 5 Line height\n");
}

TEST(FxPixelize, OnlyLargeRectanglesReportProgressAndACancelKeepsTheDestination)
{
    colourcheck::CheckRowProgress<FxPixelize>([](FxPixelize& e) { e.X = 4; });
}

// Wraps a text in single quotes for the shell. A quote inside cannot be escaped there, so it
// closes the string, adds an escaped quote and opens the string again: a'b becomes 'a'\''b'.
std::string Quote(const std::string& text)
{
    std::string out = "'";
    for (char ch : text)
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

// Decodes a picture to bare RGB bytes, three per pixel, so that two files are compared by their
// pixels and not by how the PNG was packed. A failed command gives an empty string, which is why
// callers check the size before relying on the result.
std::string RgbBytes(const std::string& path)
{
    int status = 0;
    const std::string bytes = testenv::RunCommand(
        "convert-im6.q16 " + Quote(path) + " -alpha off -depth 8 rgb:- 2>/dev/null", &status);
    return status == 0 ? bytes : std::string();
}

// ImageMagick's point sampling with the offset 1 picks the top-left pixel of each 8 × 8 cell;
// scaling back up by whole multiples repeats it over the cell.
TEST(FxPixelizeDriver, EightByEightCellsEqualImageMagicksSampling)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const std::string dir = testenv::MakeScratchDir("pixelize");
    const std::string input = dir + "photo.png";
    int status = 0;
    // The exclamation mark forces the size regardless of the aspect ratio. Both sides are
    // multiples of 8, giving 26 by 17 complete cells, so that scaling down and up again returns to
    // exactly 208 by 136.
    std::string log = testenv::RunCommand(
        "convert-im6.q16 rose: -resize 208x136! -depth 8 " + Quote(input) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << log;
    const std::string source = RgbBytes(input);
    ASSERT_EQ(source.size(), size_t(208 * 136 * 3));
    const std::string ini = dir + "cells.ini";
    ASSERT_TRUE(testenv::WriteFile(ini, "[Pixelize]\nX=Int[1]:8\nY=Int[1]:8\n"));
    const std::string ours = dir + "ours.png";
    // Effect 32 is the id that the parameter table reports for this effect.
    log = testenv::RunCommand(std::string(FXDRIVER_PATH) + " --effect 32 --params " + Quote(ini) + " " +
                                  Quote(input) + " " + Quote(ours) + " 2>&1",
                              &status);
    ASSERT_EQ(status, 0) << log;
    const std::string theirs = dir + "im.png";
    log = testenv::RunCommand("convert-im6.q16 " + Quote(input) +
                                  " -define sample:offset=1 -sample 12.5% -scale 800% -depth 8 " +
                                  Quote(theirs) + " 2>&1",
                              &status);
    ASSERT_EQ(status, 0) << log;
    const std::string expected = RgbBytes(theirs);
    ASSERT_EQ(expected.size(), source.size());
    // If the sampling had left the picture as it was, an effect that did nothing would pass the
    // comparison below.
    ASSERT_NE(expected, source);
    EXPECT_EQ(RgbBytes(ours), expected);
}

TEST(FxPixelize, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxPixelize effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxPixelizeDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Mosaic");
    EXPECT_EQ(std::string(panel->ColumnLabel->GetCaption().c_str()), "Column width:");
    EXPECT_EQ(std::string(panel->RowLabel->GetCaption().c_str()), "Line height:");
    EXPECT_EQ(panel->GetClientWidth(), 210);
    EXPECT_EQ(panel->GetClientHeight(), 64);

    effect.X = 12;
    effect.Y = 34;
    effect.UpdatePanel();
    EXPECT_EQ(panel->xEdit->GetPosition(), 12);
    EXPECT_EQ(panel->yEdit->GetPosition(), 34);
    // Filling the controls from the effect must not count as a change made by the user.
    EXPECT_EQ(counter.calls, 0);

    // What the user typed, taken when the field is left; a value set by the program is not.
    panel->xEdit->SetText("40");
    // No focus moves in the test, so the message for leaving the field is sent by hand.
    panel->xEdit->Perform(CM_EXIT, 0, 0);
    EXPECT_EQ(effect.X, 40);
    // The typed 500 is above the range and reaches the effect as 200.
    panel->yEdit->SetText("500");
    panel->yEdit->Perform(CM_EXIT, 0, 0);
    EXPECT_EQ(effect.Y, 200);
    EXPECT_EQ(counter.calls, 2);
    panel->xEdit->SetPosition(9);
    EXPECT_EQ(effect.X, 40);
    EXPECT_EQ(counter.calls, 2);

    paneltest::ShowAndShoot(panel, "pixelize-panel.png");
}

} // namespace
