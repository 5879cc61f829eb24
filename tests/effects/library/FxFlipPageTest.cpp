// The page-flip effect: the turned corner is where the corner buttons say in both directions,
// pixels outside it keep their colour, a render changes none of the effect's parameters, the same
// bytes in any tiling and from a copy, stored sets clamped, and its panel.
#include "FxFlipPage.h"
#include "TFxFlipPageDlg.h"

#include "ColourEffectCheck.h"
#include "GFunctor.h"
#include "Headless.h"
#include "MovedPixelCheck.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TBitBtn.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TRadioButton.h"
#include "TSpeedButton.h"
#include "TTrackBar.h"
#include "TestEnv.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using colourcheck::kHeight;
using colourcheck::kWidth;
using colourcheck::Pictures;

// InitParams runs first so that the colours keep their defaults while the other four fields are
// overwritten. The fields are set directly, without the clamping of a stored set, which lets tests
// pass values outside the ranges. Width and height are percentages of the picture.
std::unique_ptr<FxFlipPage> MakeFlip(int edge, int width, int height, bool vertical)
{
    auto effect = std::make_unique<FxFlipPage>();
    effect->InitParams(false);
    effect->Edge = edge;
    effect->Width = width;
    effect->Height = height;
    effect->Vertical = vertical;
    return effect;
}

// Turns the parameters into one string by way of SaveParamsToSet, so that a single comparison
// covers all six. Colours come out in decimal: the default paper 0x6C7C84 reads 7109764.
std::string Saved(Effect& effect)
{
    GParamSet set;
    effect.SaveParamsToSet(set);
    std::string out;
    for (const char* key : {"Edge", "Width", "Height", "BackgroundColor", "PaperColor"})
    {
        int value = 0;
        set.GetInt(key, value);
        out += std::string(key) + "=" + std::to_string(value) + " ";
    }
    bool vertical = false;
    set.GetBool("Vertical", vertical);
    return out + (vertical ? "vertical" : "horizontal");
}

// At 100 % by 100 % the fold is the picture's diagonal. Pixels below it must keep their colour and
// those above must nearly all change; the narrow band along the fold belongs to neither group,
// because the softened border may colour it either way.
TEST(FxFlipPage, WithTheDefaultsTheHalfAboveTheDiagonalTurns)
{
    Pictures p;
    auto effect = MakeFlip(0, 100, 100, false);
    const std::vector<uint32_t> out = p.RenderWhole(*effect);
    long above = 0, changedAbove = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const int i = y * kWidth + x;
            // The fold runs from the top-left corner to the bottom-right one: b > x × h / w stays.
            if (y > x * kHeight / kWidth)
                ASSERT_EQ(out[i] & 0xFFFFFF, p.Source(i) & 0xFFFFFF) << "below the fold at " << x << "," << y;
            else if (y < x * kHeight / kWidth - 1)
            {
                ++above;
                changedAbove += (out[i] & 0xFFFFFF) != (p.Source(i) & 0xFFFFFF);
            }
        }
    // Nine tenths rather than all, since a turned pixel may happen to get the colour it had
    // before.
    EXPECT_GT(changedAbove, above * 9 / 10);
}

// The folder of this test's scripts, known from the one beside it that the build names.
std::string ScriptFolder()
{
    // The cut keeps the trailing slash, so a file name can be appended directly. For a path
    // without a slash rfind gives npos, npos + 1 wraps to 0, and the empty result leaves the name
    // relative to the working directory.
    const std::string known = FILTER_RECORDS_SCRIPT;
    return known.substr(0, known.rfind('/') + 1);
}

// Every pixel of small pictures against the render computed by an independent script straight
// from the effect's formulas: shading, curl, shadow and the softened borders, byte for byte.
TEST(FxFlipPage, EveryPixelAsTheIndependentScriptComputesIt)
{
    testenv::UsePixelMemory();
    const struct
    {
        // The cases cover all four corners and both directions, on wide, tall and square pictures.
        // The 33 × 20 picture at 1 % by 1 % turns a corner smaller than one pixel, the smallest
        // extent there is.
        int width, height, edge, widthPercent, heightPercent;
        bool vertical;
        int background, paper;
    } cases[] = {
        {61, 43, 0, 100, 100, false, 0xFFFFFF, 0x6C7C84}, {61, 43, 1, 79, 68, true, 0xFFFFFF, 0x6C7C84},
        {50, 70, 2, 50, 30, false, 0x204080, 0xF0E0D0},   {50, 70, 3, 35, 90, true, 0x000000, 0x808080},
        {40, 40, 0, 100, 40, true, 0x123456, 0xFFFFFF},   {33, 20, 3, 1, 1, false, 0xFFFFFF, 0x6C7C84},
        {64, 48, 1, 60, 100, false, 0x00FF00, 0x000000},
    };
    for (const auto& c : cases)
    {
        // The script takes its arguments by position, with colours in decimal; the first case
        // becomes "61 43 0 100 100 0 16777215 7109764". A change of order here has to be made in
        // the script too.
        const std::string args = std::to_string(c.width) + " " + std::to_string(c.height) + " " +
                                 std::to_string(c.edge) + " " + std::to_string(c.widthPercent) + " " +
                                 std::to_string(c.heightPercent) + " " + (c.vertical ? "1" : "0") + " " +
                                 std::to_string(c.background) + " " + std::to_string(c.paper);
        SCOPED_TRACE(args);
        // Starts at −1 so that 0 can only come from a command that ran and succeeded.
        int status = -1;
        const std::string out =
            testenv::RunCommand("python3 " + ScriptFolder() + "flip_page_reference.py " + args, &status);
        ASSERT_EQ(status, 0) << out;
        // The expected values depend on this exact pattern, so the script has to work from the
        // same one; pixel (40, 10) has red 280 & 255 = 24, green 50 and blue 50. The destination
        // starts with alpha 0x7F, unlike the source's 0xFF, which reveals whether a render copies
        // alpha across.
        PixMapARGB32 source(GPoint(c.width, c.height)), destination(GPoint(c.width, c.height));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
            {
                *source.GetPixelPtr(x, y) = 0xFF000000u | uint32_t(x * 7 & 255) << 16 |
                                            uint32_t(y * 5 & 255) << 8 | uint32_t((x + y) & 255);
                *destination.GetPixelPtr(x, y) = 0x7F000000u;
            }
        auto effect = MakeFlip(c.edge, c.widthPercent, c.heightPercent, c.vertical);
        effect->BackgroundColor = c.background;
        effect->PaperColor = c.paper;
        ASSERT_EQ(effect->Apply(GRect(0, 0, c.width, c.height), destination, source, nullptr), kEffectDone);
        std::string ours;
        int differences = 0;
        // Offset into the script's output, which holds six hex digits and one separator for each
        // pixel, row by row. In the 61 pixel wide picture, pixel (0, 1) therefore starts at 61 × 7
        // = 427.
        size_t at = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
            {
                char word[8];
                // Padded to six lower-case digits, because the comparison is between texts: blue
                // 10 alone has to read "00000a". Six digits and the terminator fit the eight
                // bytes.
                std::snprintf(word, sizeof word, "%06x", *destination.GetPixelPtr(x, y) & 0xFFFFFFu);
                // Output that ends too early gives a short or empty string here, which counts as a
                // difference; once the offset lies beyond the end, substr throws.
                const std::string expected = out.substr(at, 6);
                at += 7;
                // Each mismatch is counted, but only the first five are printed, so a wholly wrong
                // render does not flood the log.
                if (expected != word && ++differences <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << word << ", expected " << expected;
                // Apply writes colour only: the destination's own alpha has to survive at every
                // pixel.
                ASSERT_EQ(*destination.GetPixelPtr(x, y) >> 24, 0x7Fu);
            }
        EXPECT_EQ(differences, 0);
    }
}

// At 40 % by 30 % the turned corner stays inside its own quarter of the picture, so a single
// changed pixel in another half proves that the edge number was mapped to the wrong corner.
TEST(FxFlipPage, TheCornerButtonsNameTheSameCornerInBothDirections)
{
    Pictures p;
    // Edge number: right half, bottom half.
    const struct
    {
        int edge;
        bool right, bottom;
    } corners[] = {{0, true, false}, {1, true, true}, {2, false, false}, {3, false, true}};
    for (const auto& c : corners)
        for (const bool vertical : {false, true})
        {
            SCOPED_TRACE("edge " + std::to_string(c.edge) + (vertical ? " vertical" : " horizontal"));
            auto effect = MakeFlip(c.edge, 40, 30, vertical);
            const std::vector<uint32_t> out = p.RenderWhole(*effect);
            int changed = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                {
                    const int i = y * kWidth + x;
                    if ((out[i] & 0xFFFFFF) == (p.Source(i) & 0xFFFFFF))
                        continue;
                    ++changed;
                    ASSERT_EQ(x >= kWidth / 2, c.right) << "changed at " << x << "," << y;
                    ASSERT_EQ(y >= kHeight / 2, c.bottom) << "changed at " << x << "," << y;
                }
            // The triangle covers 0.4 × 0.3 / 2 = 6 % of the picture; at least 2 % has to differ,
            // which also keeps the position checks from passing on an unchanged render.
            EXPECT_GT(changed, kWidth * kHeight / 50);
            const int cornerX = c.right ? kWidth - 1 : 0, cornerY = c.bottom ? kHeight - 1 : 0;
            const int corner = cornerY * kWidth + cornerX;
            // The outermost pixel has to change too, so a patch that merely lies in the right
            // quarter is not enough.
            EXPECT_NE(out[corner] & 0xFFFFFF, p.Source(corner) & 0xFFFFFF);
        }
}

TEST(FxFlipPage, WidthAndHeightFollowThePictureInBothDirections)
{
    // The two extents are far apart so that swapping them when the direction changes would be
    // noticed: 20 % by 80 % would reach far below the allowed bottom.
    Pictures p;
    // 80 % of the width by 20 % of the height: a long flat corner, turned along either direction.
    std::vector<uint32_t> renders[2];
    for (const bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        auto effect = MakeFlip(0, 80, 20, vertical);
        renders[vertical] = p.RenderWhole(*effect);
        const std::vector<uint32_t>& out = renders[vertical];
        // The bounds start at their opposite extremes and close in on the changed pixels. With no
        // change at all both box checks would pass, which is why the changed pixels are counted as
        // well.
        int left = kWidth, bottom = 0, changed = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if ((out[y * kWidth + x] & 0xFFFFFF) != (p.Source(y * kWidth + x) & 0xFFFFFF))
                {
                    left = std::min(left, x);
                    bottom = std::max(bottom, y);
                    ++changed;
                }
        // Within the triangle of 320.8 × 80 pixels at the top right (a page darkened by nothing
        // near the fold may keep its colour, so the box is a bound).
        EXPECT_GE(left, kWidth - kWidth * 80 / 100 - 1);
        EXPECT_LE(bottom, kHeight * 20 / 100 + 1);
        // The triangle holds about 320 × 80 / 2 = 12800 pixels, and four fifths of them, 10240,
        // have to differ.
        EXPECT_GT(changed, 320 * 80 / 2 * 8 / 10);
    }
    // The page curls along the other direction.
    EXPECT_NE(renders[0], renders[1]);
}

// The extents of 0 lie below the range. The render has to use the limit without writing it back
// into the effect.
TEST(FxFlipPage, ARenderChangesNoParameter)
{
    Pictures p;
    auto effect = MakeFlip(1, 0, 0, true);
    effect->BackgroundColor = 0x102030;
    const std::string before = Saved(*effect);
    const std::vector<uint32_t> out = p.RenderWhole(*effect);
    EXPECT_EQ(Saved(*effect), before);
    // Read from the members as well, because Saved sees only what SaveParamsToSet writes.
    EXPECT_EQ(effect->Width, 0);
    EXPECT_EQ(effect->Height, 0);
    // 0 renders as the smallest extent, 1 %.
    auto smallest = MakeFlip(1, 1, 1, true);
    // The background has to match the first effect's, or the two renders would differ for a reason
    // that has nothing to do with the extents.
    smallest->BackgroundColor = 0x102030;
    EXPECT_EQ(out, p.RenderWhole(*smallest));
    // The same limits from the other side: 500 renders as 100 and −4 as 1.
    EXPECT_EQ(p.RenderWhole(*MakeFlip(0, 500, -4, false)), p.RenderWhole(*MakeFlip(0, 100, 1, false)));
}

// Set directly on the member, these numbers reach the render unclamped; a stored set would have
// turned 4 into 3 and −1 into 0. The full extent makes a turn at any corner plain to see.
TEST(FxFlipPage, ACornerOutsideTheFourLeavesEveryPixel)
{
    Pictures p;
    for (const int edge : {-1, 4, 1000})
    {
        auto effect = MakeFlip(edge, 100, 100, false);
        const std::vector<uint32_t> out = p.RenderWhole(*effect);
        for (int i = 0; i < kWidth * kHeight; ++i)
            ASSERT_EQ(out[i] & 0xFFFFFF, p.Source(i) & 0xFFFFFF) << "edge " << edge << " pixel " << i;
    }
}

TEST(FxFlipPage, TilesMaskAlphaAndTheCopy)
{
    // Edges 0 and 3 are opposite corners, top right and bottom left, so both halves of each axis
    // take part in each direction.
    for (const bool vertical : {false, true})
        for (const int edge : {0, 3})
        {
            auto effect = MakeFlip(edge, 79, 68, vertical);
            effect->BackgroundColor = 0x2040E0;
            effect->PaperColor = 0xC08040;
            movedcheck::CheckTilesMaskAndCopy(*effect, false,
                                              "edge " + std::to_string(edge) + (vertical ? " vertical" : ""));
        }
}

TEST(FxFlipPage, StoredSetsAreClampedToTheirRanges)
{
    FxFlipPage effect;
    effect.InitParams(false);
    GParamSet params;
    params.SetInt("Edge", 7);
    params.SetInt("Width", 0);
    params.SetInt("Height", 1000);
    // Colours are cut to their low 24 bits rather than limited to a range: −1 is 0xFFFFFFFF and
    // becomes 0xFFFFFF, and 0x7F123456 loses its top byte. Limiting would have given 0 and
    // 0xFFFFFF.
    params.SetInt("BackgroundColor", -1);
    params.SetInt("PaperColor", 0x7F123456);
    params.SetBool("Vertical", true);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Edge, 3);
    EXPECT_EQ(effect.Width, 1);
    EXPECT_EQ(effect.Height, 100);
    EXPECT_EQ(effect.BackgroundColor, 0xFFFFFF);
    EXPECT_EQ(effect.PaperColor, 0x123456);
    EXPECT_TRUE(effect.Vertical);
    // The same set is loaded again with just the edge changed, to reach the lower limit after the
    // upper one.
    params.SetInt("Edge", -2);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Edge, 0);
}

TEST(FxFlipPage, ParametersNamesAndThePreset)
{
    FxFlipPage effect;
    effect.InitParams(false);
    EXPECT_TRUE(effect.HasParams());
    EXPECT_FALSE(effect.GetParamDescriptors());
    EXPECT_EQ(Saved(effect),
              "Edge=0 Width=100 Height=100 BackgroundColor=16777215 PaperColor=7109764 horizontal");
    EXPECT_FALSE(effect.IsNeutral());

    // Each value differs from its default, so a parameter forgotten in saving or loading would
    // leave the second effect at the default and the strings unequal.
    effect.Edge = 2;
    effect.Width = 33;
    effect.Height = 44;
    effect.BackgroundColor = 0x010203;
    effect.PaperColor = 0x040506;
    effect.Vertical = true;
    GParamSet saved;
    effect.SaveParamsToSet(saved);
    FxFlipPage other;
    other.InitParams(false);
    other.LoadParamsFromSet(saved);
    EXPECT_EQ(Saved(other), Saved(effect));

    // The preset replaces all six parameters, including the colours changed above, which return to
    // their defaults.
    effect.SelectPreset(0);
    EXPECT_EQ(Saved(effect),
              "Edge=1 Width=79 Height=68 BackgroundColor=16777215 PaperColor=7109764 vertical");
    effect.Width = 5;
    // There is no second preset: an index past the last one must leave the parameters as they are.
    effect.SelectPreset(1);
    EXPECT_EQ(effect.Width, 5);
}

TEST(FxFlipPage, OnlyLargeRectanglesReportProgressAndACancelKeepsTheDestination)
{
    colourcheck::CheckRowProgress<FxFlipPage>([](FxFlipPage& e) { e.Width = 50; });
}

TEST(FxFlipPage, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxFlipPage effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxFlipPageDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Flip page");
    EXPECT_EQ(std::string(panel->Label3->GetCaption().c_str()), "Corner");
    EXPECT_EQ(std::string(panel->Label4->GetCaption().c_str()), "Direction:");
    EXPECT_EQ(std::string(panel->HorzRadio->GetCaption().c_str()), "Horizontal");
    EXPECT_EQ(std::string(panel->VertRadio->GetCaption().c_str()), "Vertical");
    EXPECT_EQ(std::string(panel->Label5->GetCaption().c_str()), "Width:");
    EXPECT_EQ(std::string(panel->Label6->GetCaption().c_str()), "Height:");
    EXPECT_EQ(std::string(panel->Label7->GetCaption().c_str()), "Background:");
    EXPECT_EQ(panel->GetClientWidth(), 210);
    EXPECT_EQ(panel->GetClientHeight(), 222);

    effect.Edge = 3;
    effect.Width = 61;
    effect.Height = 27;
    effect.Vertical = true;
    effect.UpdatePanel();
    EXPECT_TRUE(panel->LBButton->GetDown());
    // Edge 0 was the default, so its button has to come up when the button of edge 3 goes down.
    EXPECT_FALSE(panel->RTButton->GetDown());
    EXPECT_EQ(panel->HorzBar->GetPosition(), 61);
    EXPECT_EQ(panel->HorzEdit->GetPosition(), 61);
    EXPECT_EQ(panel->VertBar->GetPosition(), 27);
    EXPECT_EQ(panel->VertEdit->GetPosition(), 27);
    EXPECT_TRUE(panel->VertRadio->GetChecked());
    EXPECT_EQ(counter.calls, 0);

    // Each corner button sets its edge number.
    const std::pair<TSpeedButton*, int> buttons[] = {
        {panel->RTButton, 0}, {panel->RBButton, 1}, {panel->LTButton, 2}, {panel->LBButton, 3}};
    // The effect starts at edge 3, so in this order each click really changes the edge: 3 to 0, 1,
    // 2 and back to 3.
    for (const auto& [button, edge] : buttons)
    {
        button->Click();
        EXPECT_EQ(effect.Edge, edge);
    }
    panel->HorzBar->SetPosition(12);
    EXPECT_EQ(effect.Width, 12);
    EXPECT_EQ(panel->HorzEdit->GetPosition(), 12);
    panel->VertBar->SetPosition(88);
    EXPECT_EQ(effect.Height, 88);
    panel->VertEdit->SetText("7");
    // SetText alone does not count as typing; the modified flag stands for the user's keystrokes,
    // and the exit message that follows makes the panel take the value.
    panel->VertEdit->SetModified(true);
    panel->VertEdit->Perform(CM_EXIT, 0, 0);
    EXPECT_EQ(effect.Height, 7);
    EXPECT_EQ(panel->VertBar->GetPosition(), 7);
    panel->HorzRadio->SetChecked(true);
    EXPECT_FALSE(effect.Vertical);
    // Four buttons, two bars and the edit make seven changes and the radio button an eighth; the
    // check is a lower bound, so a control may report more than once.
    EXPECT_GE(counter.calls, 7);

    effect.Edge = 1;
    effect.UpdatePanel();
    paneltest::ShowAndShoot(panel, "flip-page-panel.png");
}

} // namespace
