// The deinterlace effect: which rows are replaced and by what, counted from the top of the picture
// whatever part is rendered; transparent neighbours, the mask, alpha, its parameters and panel.
#include "FxDeinterlace.h"
#include "TFxDeinterlaceDlg.h"

#include "ColourEffectCheck.h"
#include "GFunctor.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TRadioGroup.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

using colourcheck::Pictures;

constexpr int kColumns = 3;

// Rows of alternating light and dark colours, each row its own, with opaque alpha.
uint32_t RowColour(int y)
{
    // Rows of different parity are far apart in colour, and each row stays distinct: row 2 is
    // 0xE4D4C4, row 3 is 0x162636. Keep pictures under 17 rows, since at y = 16 the top byte, 0xE0
    // + 0x20, would carry into the alpha bits.
    const uint32_t base = (y & 1) ? 0x102030u : 0xE0D0C0u;
    return 0xFF000000u | (base + uint32_t(y) * 0x020202u);
}

// Per byte (a + b) >> 1.
uint32_t MeanOf(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    // The shifts 0, 8 and 16 leave the alpha byte out, so the mean comes back with alpha 0. Each
    // byte is summed separately and no carry reaches its neighbour: rows 0 and 2 give (0xE0 +
    // 0xE4) >> 1 = 0xE2 on top, 0xE2D2C2 in full.
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((a >> shift & 0xFF) + (b >> shift & 0xFF)) >> 1 << shift;
    return out;
}

// Renders a picture of the given height with rows of RowColour (alpha per row from `alpha`) into
// a destination of alpha 0x33 and returns each row's first pixel.
std::vector<uint32_t> RenderRows(FxDeinterlace& effect, int height, const std::vector<GRect>& parts,
                                 const std::vector<uint32_t>& alpha = {})
{
    PixMapARGB32 source(GPoint(kColumns, height)), destination(GPoint(kColumns, height));
    // The destination starts black, a colour that no row or mean of rows has here, so a row the
    // effect fails to write shows up as 0 in the result.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < kColumns; ++x)
        {
            const uint32_t a = alpha.empty() ? 0xFFu : alpha[size_t(y)];
            *source.GetPixelPtr(x, y) = a << 24 | (RowColour(y) & 0xFFFFFF);
            *destination.GetPixelPtr(x, y) = 0x33000000u;
        }
    // The parts read the same source and add to one destination, which makes a split render
    // comparable with a single Apply. The checks are EXPECT because the fatal ASSERT macros cannot
    // be used in a function that returns a value.
    for (const GRect& part : parts)
        EXPECT_EQ(effect.Apply(part, destination, source, nullptr), kEffectDone);
    std::vector<uint32_t> rows;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 1; x < kColumns; ++x)
            EXPECT_EQ(*destination.GetPixelPtr(x, y), *destination.GetPixelPtr(0, y)) << "row " << y;
        EXPECT_EQ(*destination.GetPixelPtr(0, y) >> 24, 0x33u) << "alpha of row " << y;
        rows.push_back(*destination.GetPixelPtr(0, y) & 0xFFFFFF);
    }
    return rows;
}

// Each row of the result named by the rows it comes from: one row (a copy) or two (their mean).
using Sources = std::vector<std::vector<int>>;

uint32_t Expected(const std::vector<int>& from)
{
    // A list holds one or two row numbers; {2, 4} gives the mean of 0xE4D4C4 and 0xE8D8C8, which
    // is 0xE6D6C6. The copy is masked to 24 bits to match what RenderRows returns.
    return from.size() == 1 ? RowColour(from[0]) & 0xFFFFFF : MeanOf(RowColour(from[0]), RowColour(from[1]));
}

TEST(FxDeinterlace, EachRowTakesTheRowsItsLineParityAndInterpolationName)
{
    testenv::UsePixelMemory();
    // In each case rows[y] names the source of result row y, so the list needs `height` entries. A
    // row that is left alone is listed as its own copy, such as {2} at index 2. With a height of 1
    // there is no neighbour to take, and row 0 keeps its colour.
    const struct
    {
        int odd, interp, height;
        Sources rows;
    } cases[] = {
        // Odd rows: the mean of both neighbours; the last row, when odd, a copy of the row above.
        {1, 1, 5, {{0}, {0, 2}, {2}, {2, 4}, {4}}},
        {1, 1, 6, {{0}, {0, 2}, {2}, {2, 4}, {4}, {4}}},
        {1, 0, 6, {{0}, {0}, {2}, {2}, {4}, {4}}},
        // Even rows: row 0 has no row above and copies row 1; the last row, when even, stays.
        {0, 1, 5, {{1}, {1}, {1, 3}, {3}, {4}}},
        {0, 1, 6, {{1}, {1}, {1, 3}, {3}, {3, 5}, {5}}},
        {0, 0, 5, {{1}, {1}, {3}, {3}, {4}}},
        {0, 0, 1, {{0}}},
        {1, 1, 1, {{0}}},
        {1, 1, 2, {{0}, {0}}},
    };
    for (const auto& c : cases)
    {
        FxDeinterlace effect;
        effect.InitParams(false);
        effect.Odd = c.odd;
        effect.Interp = c.interp;
        const std::vector<uint32_t> rows = RenderRows(effect, c.height, {GRect(0, 0, kColumns, c.height)});
        for (int y = 0; y < c.height; ++y)
            EXPECT_EQ(rows[size_t(y)], Expected(c.rows[size_t(y)]))
                << "odd " << c.odd << " interp " << c.interp << " height " << c.height << " row " << y;
        // One row at a time, as the preview renders, counts rows from the top of the picture.
        std::vector<GRect> single;
        // Each rectangle is one row high and starts at y, so taking the parity from the
        // rectangle's own top would treat each row as row 0. The neighbours lie outside the
        // rectangle and have to be read from the source: the part for row 1 may need rows 0 and 2.
        for (int y = 0; y < c.height; ++y)
            single.push_back(GRect(0, y, kColumns, y + 1));
        EXPECT_EQ(RenderRows(effect, c.height, single), rows) << "row by row";
    }
}

TEST(FxDeinterlace, ATransparentNeighbourTurnsTheMeanIntoTheCopy)
{
    testenv::UsePixelMemory();
    FxDeinterlace effect;
    effect.InitParams(false);
    effect.Interp = 1;
    // Row 2 transparent: row 1 and row 3 lose one neighbour each.
    const std::vector<uint32_t> alpha = {0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    // Rows 1, 3 and 5 are replaced. Row 3 lies between transparent row 2 and opaque row 4 and
    // still takes row 2, whose colour bits are intact behind alpha 0.
    effect.Odd = 1;
    std::vector<uint32_t> rows = RenderRows(effect, 7, {GRect(0, 0, kColumns, 7)}, alpha);
    EXPECT_EQ(rows[1], Expected({0})); // the row above
    EXPECT_EQ(rows[3], Expected({2})); // the row above, transparent or not
    EXPECT_EQ(rows[5], Expected({4, 6}));
    effect.Odd = 0;
    rows = RenderRows(effect, 7, {GRect(0, 0, kColumns, 7)}, alpha);
    EXPECT_EQ(rows[2], Expected({1, 3})); // its own alpha does not matter, the neighbours' do
    EXPECT_EQ(rows[4], Expected({3, 5}));
    // Now row 5 is transparent, so row 4 between rows 3 and 5 falls back to a copy. For even rows
    // the fallback is the row below, for odd rows the row above.
    const std::vector<uint32_t> transparentBelow = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF};
    rows = RenderRows(effect, 7, {GRect(0, 0, kColumns, 7)}, transparentBelow);
    EXPECT_EQ(rows[4], Expected({5})); // the row below
}

TEST(FxDeinterlace, TilesMaskAlphaAndACopyOnAMixedPicture)
{
    for (int odd = 0; odd < 2; ++odd)
        for (int interp = 0; interp < 2; ++interp)
        {
            SCOPED_TRACE("odd " + std::to_string(odd) + " interp " + std::to_string(interp));
            Pictures p;
            std::unique_ptr<Effect> effect = colourcheck::Make(kEffectIdDeinterlace);
            ASSERT_NE(effect, nullptr);
            auto* fx = dynamic_cast<FxDeinterlace*>(effect.get());
            fx->Odd = odd;
            fx->Interp = interp;
            const std::vector<uint32_t> whole = p.RenderWhole(*effect);
            const std::vector<uint32_t> masked = p.RenderWhole(*effect, &p.mask);
            int replaced = 0;
            for (int i = 0; i < colourcheck::kWidth * colourcheck::kHeight; ++i)
            {
                const int y = i / colourcheck::kWidth;
                const uint32_t start = Pictures::DestinationStart(i);
                ASSERT_EQ(whole[i] >> 24, start >> 24) << "alpha of pixel " << i;
                // A masked-out pixel is not written at all.
                if (p.mask.GetBits()[i] == 0)
                    ASSERT_EQ(masked[i], start) << "masked-out pixel " << i;
                else
                    ASSERT_EQ(masked[i], whole[i]) << "pixel " << i;
                // Rows of the other parity keep their colours.
                if ((y & 1) == odd)
                    replaced += (whole[i] & 0xFFFFFF) != (p.Source(i) & 0xFFFFFF);
                else
                    ASSERT_EQ(whole[i] & 0xFFFFFF, p.Source(i) & 0xFFFFFF) << "pixel " << i;
            }
            // About half the rows have the chosen parity, so only about 50% of the pixels can
            // change. Asking for more than 40% leaves room for those that happen to equal their
            // replacement, yet fails an effect that does nothing.
            EXPECT_GT(replaced, colourcheck::kWidth * colourcheck::kHeight * 4 / 10);

            std::vector<GRect> rows, tiles;
            for (int y = 0; y < colourcheck::kHeight; ++y)
                rows.push_back(GRect(0, y, colourcheck::kWidth, y + 1));
            for (int y = 0; y < colourcheck::kHeight; y += 64)
                for (int x = 0; x < colourcheck::kWidth; x += 64)
                    tiles.push_back(GRect(x, y, std::min(x + 64, colourcheck::kWidth),
                                          std::min(y + 64, colourcheck::kHeight)));
            // The second part of the first split starts at row 199, an odd row, so counting rows
            // from the part's top would swap the parity there.
            const std::vector<std::vector<GRect>> splits = {
                {GRect(0, 0, colourcheck::kWidth, 199),
                 GRect(0, 199, colourcheck::kWidth, colourcheck::kHeight)},
                rows,
                tiles};
            for (size_t s = 0; s < splits.size(); ++s)
            {
                EXPECT_EQ(p.Render(*effect, splits[s], nullptr), whole) << "split " << s;
                EXPECT_EQ(p.Render(*effect, splits[s], &p.mask), masked) << "split " << s << " mask";
            }
            // A new effect starts with Odd 0 and Interp 1, so in the other three combinations the
            // copy can match only if CopyParamsFrom carried the values over.
            std::unique_ptr<Effect> copy = colourcheck::Make(kEffectIdDeinterlace);
            ASSERT_TRUE(copy->CopyParamsFrom(effect.get()));
            EXPECT_EQ(p.RenderWhole(*copy, &p.mask), masked) << "the copy";
        }
}

TEST(FxDeinterlace, ParametersNamesAndTable)
{
    std::unique_ptr<Effect> made = colourcheck::Make(kEffectIdDeinterlace);
    auto* effect = dynamic_cast<FxDeinterlace*>(made.get());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(std::string(effect->GetCategoryName().GetData()), "Video filter");
    EXPECT_EQ(effect->GetInfoPair(), std::make_pair(0, 1));
    EXPECT_EQ(effect->Odd, 0);
    EXPECT_EQ(effect->Interp, 1);
    // Either value of Odd replaces rows, so there is no neutral setting to switch to, and
    // SetNeutralParams reports that with false.
    EXPECT_FALSE(effect->IsNeutral());
    EXPECT_FALSE(effect->SetNeutralParams());

    GParamSet params;
    // Out-of-range stored values are clamped to 0..1 and not reduced to a truth value: 7 becomes
    // 1, but -2 becomes 0.
    params.SetInt("Odd", 7);
    params.SetInt("Interp", -2);
    effect->LoadParamsFromSet(params);
    EXPECT_EQ(effect->Odd, 1);
    EXPECT_EQ(effect->Interp, 0);
    GParamSet saved;
    effect->SaveParamsToSet(saved);
    // The saved values 1 and 0 are the opposite of the defaults 0 and 1, so `other` can only have
    // them from the set.
    FxDeinterlace other;
    other.InitParams(false);
    other.LoadParamsFromSet(saved);
    EXPECT_EQ(other.Odd, 1);
    EXPECT_EQ(other.Interp, 0);

    std::optional<EffectParamTable> table = effect->GetParamDescriptors();
    ASSERT_TRUE(table);
    // Index 0 of the table is Odd and index 1 is Interp, the order in which the switches are
    // listed in the text below. The values differ from those loaded above, so both have to be
    // taken over.
    table->SetValue(0, 0);
    table->SetValue(1, 1);
    effect->TakeDescriptorValues(*table);
    EXPECT_EQ(effect->Odd, 0);
    EXPECT_EQ(effect->Interp, 1);
    EXPECT_EQ(colourcheck::TableAsReadByScript(*effect), "size=160 version=1 id=30 count=2\n"
                                                         "switch 0 Double odd lines\n"
                                                         "switch 1 Linear interpolation\n");
}

TEST(FxDeinterlace, OnlyLargeRectanglesReportProgressAndACancelLeavesTheDestination)
{
    colourcheck::CheckRowProgress<FxDeinterlace>([](FxDeinterlace& e) { e.Odd = 1; });
}

TEST(FxDeinterlace, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxDeinterlace effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxDeinterlaceDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Deinterlace");
    EXPECT_EQ(std::string(panel->Lines->GetCaption().c_str()), "Remove lines");
    EXPECT_EQ(std::string(panel->Interpol->GetCaption().c_str()), "Interpolation");
    ASSERT_EQ(panel->Lines->GetItems()->GetCount(), 2);
    EXPECT_EQ(std::string(panel->Lines->GetItems()->GetStrings(1).c_str()), "Odd lines");
    ASSERT_EQ(panel->Interpol->GetItems()->GetCount(), 2);
    EXPECT_EQ(std::string(panel->Interpol->GetItems()->GetStrings(1).c_str()), "Linear");
    EXPECT_EQ(panel->GetClientWidth(), 205);
    EXPECT_EQ(panel->GetClientHeight(), 138);

    // Both values differ from the defaults, so UpdatePanel has to move both radio groups. Doing so
    // must not report a change, or a mere refresh would count as an edit by the user.
    effect.Odd = 1;
    effect.Interp = 0;
    effect.UpdatePanel();
    EXPECT_EQ(panel->Lines->GetItemIndex(), 1);
    EXPECT_EQ(panel->Interpol->GetItemIndex(), 0);
    EXPECT_EQ(counter.calls, 0);

    panel->Lines->SetItemIndex(0);
    EXPECT_EQ(effect.Odd, 0);
    panel->Interpol->SetItemIndex(1);
    EXPECT_EQ(effect.Interp, 1);
    EXPECT_EQ(counter.calls, 2);

    paneltest::ShowAndShoot(panel, "deinterlace-panel.png");
}

} // namespace
