// The diffuse effect: every pixel comes from a source pixel within the reaches, the horizontal and
// vertical offsets drawn independently and the same whatever part is rendered, the mirroring at
// the borders, the mask, its parameters, table and panel.
#include "FxRandomize.h"
#include "TFxRandomizeDlg.h"

#include "ColourEffectCheck.h"
#include "GFunctor.h"
#include "GRandom.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

using colourcheck::kHeight;
using colourcheck::kWidth;
using colourcheck::Pictures;

// Every pixel names its own position: x in the low 12 bits, y above it, a distinct alpha per
// column, so that an output pixel tells where it came from and that alpha came with it.
uint32_t PositionColour(int x, int y)
{
    // Position (3, 2) becomes 0x10002003: x = 3, y = 2 shifted by 12 bits, and alpha 3 * 5 + 1 =
    // 16. As 5 is odd, the alpha values repeat only after 256 columns.
    return uint32_t(x) | uint32_t(y) << 12 | uint32_t((x * 5 + 1) & 0xFF) << 24;
}

struct Decoded
{
    int x, y;
};
// Undoes PositionColour for the position and drops alpha; building the colour again from the
// result and comparing it therefore checks alpha as well.
Decoded Where(uint32_t c)
{
    return {int(c & 0xFFF), int(c >> 12 & 0xFFF)};
}

// The horizontal offset of pixel i as the effect draws it.
int HorizontalOffset(int i, int reach)
{
    // A reach of 3 asks for one of 7 values, 0..6, and shifts it to -3..3. The generator is made
    // anew on each call and indexed by the pixel's number in the whole picture, so the offset does
    // not depend on which pixels were drawn before.
    return int(GRandom(0x23081973).Get(uint32_t(2 * reach + 1), i)) - reach;
}

// The mirrored position of a moved coordinate as the effect defines it.
int Mirror(int moved, int own, int size)
{
    // The left and top borders mirror about pixel 0 without repeating it: -2 becomes 2.
    if (moved < 0)
        moved = -moved;
    // The far border repeats its last pixel: with size 10, 10 becomes 9 and 11 becomes 8. This
    // comes second because a coordinate just mirrored at 0 may lie beyond a small picture.
    if (moved >= size)
        moved = 2 * size - moved - 1;
    // A move too wide for the picture is still negative after both steps, and the pixel then keeps
    // its own place: with size 3, 8 gives 6 - 8 - 1 = -3.
    return moved < 0 ? own : moved;
}

// Makes the effect by its id and replaces the colours of the source picture with positions, so
// each test can decode where an output pixel came from. The mask of the pictures is left as it is.
class FxRandomizeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        effect = colourcheck::Make(kEffectIdRandomize);
        ASSERT_NE(effect, nullptr);
        // A second, typed view of the same object; `effect` remains the owner, so this pointer is
        // valid only as long as that one is.
        diffuse = dynamic_cast<FxRandomize*>(effect.get());
        ASSERT_NE(diffuse, nullptr);
        uint32_t* s = Pictures::Bits(p.source);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                s[y * kWidth + x] = PositionColour(x, y);
    }

    Pictures p;
    std::unique_ptr<Effect> effect;
    FxRandomize* diffuse = nullptr;
};

TEST_F(FxRandomizeTest, EveryPixelComesFromWithinTheReachesMirroredAtTheBorders)
{
    const struct
    {
        // The zeros hold one axis still while the other moves, and 100 is the largest reach the
        // effect accepts.
        int rx, ry;
    } cases[] = {{3, 3}, {5, 5}, {0, 7}, {12, 0}, {100, 100}, {1, 40}};
    for (const auto& c : cases)
    {
        diffuse->X = c.rx;
        diffuse->Y = c.ry;
        const std::vector<uint32_t> out = p.RenderWhole(*effect);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const int i = y * kWidth + x;
                const Decoded from = Where(out[i]);
                // All four bytes of the source pixel, alpha included.
                ASSERT_EQ(out[i], PositionColour(from.x, from.y)) << "pixel " << x << "," << y;
                // The horizontal source is predicted exactly from the draw for this pixel.
                ASSERT_EQ(from.x, Mirror(x + HorizontalOffset(i, c.rx), x, kWidth))
                    << "pixel " << x << "," << y << " reaches " << c.rx << "," << c.ry;
                bool reachable = false;
                // The vertical draw is not recomputed. It is enough that some offset within the
                // reach, once mirrored, leads to the row found; the search stops at the first that
                // does.
                for (int dy = -c.ry; dy <= c.ry && !reachable; ++dy)
                    reachable = Mirror(y + dy, y, kHeight) == from.y;
                ASSERT_TRUE(reachable) << "pixel " << x << "," << y << " from row " << from.y;
            }
    }
}

TEST_F(FxRandomizeTest, HorizontalAndVerticalOffsetsAreDrawnIndependently)
{
    const int reach = 3;
    diffuse->X = reach;
    diffuse->Y = reach;
    const std::vector<uint32_t> out = p.RenderWhole(*effect);
    // A reach of 3 gives 7 offsets per axis and so 49 pairs, each with its own counter.
    const int n = 2 * reach + 1;
    std::vector<long> joint(size_t(n * n), 0);
    long count = 0, diagonal = 0;
    double sumX = 0, sumY = 0, sumXY = 0, sumXX = 0, sumYY = 0;
    // Away from the borders, where no offset is mirrored.
    for (int y = reach; y < kHeight - reach; ++y)
        for (int x = reach; x < kWidth - reach; ++x)
        {
            // Inside this margin the difference between source and own position is the drawn
            // offset itself; nearer the border, mirroring would falsify the statistics.
            const Decoded from = Where(out[size_t(y * kWidth + x)]);
            const int dx = from.x - x, dy = from.y - y;
            ASSERT_LE(std::abs(dx), reach);
            ASSERT_LE(std::abs(dy), reach);
            // Both offsets are shifted to 0..6 to form the index: dx -3 and dy 2 give 0 * 7 + 5 =
            // 5.
            ++joint[size_t((dx + reach) * n + dy + reach)];
            ++count;
            diagonal += dx == dy;
            sumX += dx;
            sumY += dy;
            sumXY += dx * dy;
            sumXX += dx * dx;
            sumYY += dy * dy;
        }
    // Drawn from one value, every pixel would move along the diagonal; independent draws put about
    // one pixel in seven there.
    EXPECT_LT(diagonal, count * 2 / n);
    // An even spread puts count / 7 on the diagonal; the two limits are twice and half of that.
    EXPECT_GT(diagonal, count / (2 * n));
    const double cov = sumXY / count - (sumX / count) * (sumY / count);
    const double varX = sumXX / count - (sumX / count) * (sumX / count);
    const double varY = sumYY / count - (sumY / count) * (sumY / count);
    // The covariance is divided by the spread of both axes, which gives the correlation: near 0
    // for independent draws and 1 if both offsets were the same. Offsets spread evenly over -3..3
    // have a variance of 4, so the divisor is well away from zero.
    EXPECT_LT(std::fabs(cov / std::sqrt(varX * varY)), 0.05);
    // Every pair of offsets occurs, each about equally often.
    const double expected = double(count) / (n * n);
    for (int k = 0; k < n * n; ++k)
    {
        // The index is taken apart again for the message: the quotient by n gives dx and the
        // remainder dy. A fifth either way is allowed around count / 49.
        EXPECT_GT(joint[size_t(k)], expected * 0.8) << "dx " << k / n - reach << " dy " << k % n - reach;
        EXPECT_LT(joint[size_t(k)], expected * 1.2) << "dx " << k / n - reach << " dy " << k % n - reach;
    }
}

TEST_F(FxRandomizeTest, PartsRowsAndACopyGiveTheBytesOfTheWholeRender)
{
    diffuse->X = 9;
    diffuse->Y = 4;
    // The casts give both entries one type; a list of a bare nullptr and a pointer would have no
    // common type to deduce.
    for (const PixChannel* withMask : {(const PixChannel*)nullptr, (const PixChannel*)&p.mask})
    {
        const std::vector<uint32_t> whole = p.RenderWhole(*effect, withMask);
        std::vector<GRect> rows, tiles;
        for (int y = 0; y < kHeight; ++y)
            rows.push_back(GRect(0, y, kWidth, y + 1));
        // The tiles at the right and lower borders are cut to the picture where its size is not a
        // multiple of 64.
        for (int y = 0; y < kHeight; y += 64)
            for (int x = 0; x < kWidth; x += 64)
                tiles.push_back(GRect(x, y, std::min(x + 64, kWidth), std::min(y + 64, kHeight)));
        // The splits cut across the rows, across the columns, into single rows and into tiles. A
        // draw that counted pixels from the start of each part would match the whole only by
        // chance.
        const std::vector<std::vector<GRect>> splits = {
            {GRect(0, 0, kWidth, 200), GRect(0, 200, kWidth, kHeight)},
            {GRect(0, 0, 201, kHeight), GRect(201, 0, kWidth, kHeight)},
            rows,
            tiles};
        for (size_t s = 0; s < splits.size(); ++s)
            EXPECT_EQ(p.Render(*effect, splits[s], withMask), whole)
                << "split " << s << (withMask ? " mask" : "");

        // The new effect starts with reaches of 5 and 5, so its render can equal that for 9 and 4
        // only after both have been copied.
        std::unique_ptr<Effect> copy = colourcheck::Make(kEffectIdRandomize);
        ASSERT_TRUE(copy->CopyParamsFrom(effect.get()));
        EXPECT_EQ(p.RenderWhole(*copy, withMask), whole) << "the copy";
    }
}

TEST_F(FxRandomizeTest, AMaskedOutPixelIsTheWholeSourcePixel)
{
    diffuse->X = 6;
    diffuse->Y = 6;
    const std::vector<uint32_t> out = p.RenderWhole(*effect, &p.mask);
    int masked = 0, moved = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        if (p.mask.GetBits()[i] == 0)
        {
            ++masked;
            // All four bytes are compared, so where the mask is 0 the source's alpha is taken over
            // too, and the pixel is not moved.
            ASSERT_EQ(out[i], p.Source(i)) << "pixel " << i;
        }
        else
            moved += out[i] != p.Source(i);
    }
    // Without any masked pixel the comparison in the loop would never have run and would prove
    // nothing.
    EXPECT_GT(masked, 0);
    // With a reach of 6 a pixel draws two zero offsets only about once in 13 * 13 = 169 times, so
    // well over half the picture must differ.
    EXPECT_GT(moved, kWidth * kHeight / 2);
}

TEST(FxRandomize, ReachesWiderThanThePictureStayInside)
{
    // Comes before the pictures below are constructed, as in the other tests that make their own.
    testenv::UsePixelMemory();
    FxRandomize effect;
    effect.InitParams(false);
    effect.X = 100;
    effect.Y = 100;
    // At size 1 an offset of -100 is mirrored to 100 and then to 2 - 100 - 1 = -99, so the pixel
    // falls back on its own place.
    for (const GPoint size : {GPoint(1, 1), GPoint(3, 2), GPoint(1, 50), GPoint(60, 1)})
    {
        PixMapARGB32 source(size), destination(size);
        uint32_t* s = reinterpret_cast<uint32_t*>(source.GetBits());
        // Each pixel carries its own number under a fixed alpha of 0xA0, so a value read from
        // outside the picture is likely to stand out.
        for (int i = 0; i < size.x * size.y; ++i)
            s[i] = 0xA0000000u | uint32_t(i);
        ASSERT_EQ(effect.Apply(GRect(0, 0, size.x, size.y), destination, source, nullptr), kEffectDone);
        const uint32_t* d = reinterpret_cast<const uint32_t*>(destination.GetBits());
        for (int i = 0; i < size.x * size.y; ++i)
        {
            ASSERT_EQ(d[i] >> 24, 0xA0u);
            // The number must belong to a pixel of this picture; which one it is does not matter
            // here.
            ASSERT_LT(int(d[i] & 0xFFFFFF), size.x * size.y);
        }
    }
}

TEST(FxRandomize, ParametersNamesTableAndNeutral)
{
    std::unique_ptr<Effect> made = colourcheck::Make(kEffectIdRandomize);
    // Points into the object that `made` owns; the checks below need the members of the derived
    // type.
    auto* effect = dynamic_cast<FxRandomize*>(made.get());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->X, 5);
    EXPECT_EQ(effect->Y, 5);
    EXPECT_FALSE(effect->IsNeutral());

    // Stored sets are clamped to the panel's range; a missing key keeps its member.
    GParamSet params;
    // Y is left out of this first set and keeps its 5, while -7 is raised to 0.
    params.SetInt("X", -7);
    effect->LoadParamsFromSet(params);
    EXPECT_EQ(effect->X, 0);
    EXPECT_EQ(effect->Y, 5);
    params.SetInt("X", 1000);
    params.SetInt("Y", 33);
    effect->LoadParamsFromSet(params);
    EXPECT_EQ(effect->X, 100);
    EXPECT_EQ(effect->Y, 33);
    GParamSet saved;
    effect->SaveParamsToSet(saved);
    FxRandomize other;
    // This effect has not been through InitParams, so both values must come from the saved set.
    other.LoadParamsFromSet(saved);
    EXPECT_EQ(other.X, 100);
    EXPECT_EQ(other.Y, 33);

    effect->SelectPreset(0);
    EXPECT_EQ(effect->X, 8);
    EXPECT_EQ(effect->Y, 8);
    // Preset 3 changes nothing, so the 8 of preset 0 stays.
    effect->SelectPreset(3);
    EXPECT_EQ(effect->X, 8);
    EXPECT_TRUE(effect->SetNeutralParams());
    EXPECT_TRUE(effect->IsNeutral());
    // One reach other than 0 is enough to end the neutral state, even with X still at 0.
    effect->Y = 1;
    EXPECT_FALSE(effect->IsNeutral());

    std::optional<EffectParamTable> table = effect->GetParamDescriptors();
    ASSERT_TRUE(table);
    table->SetValue(0, 250);
    table->SetValue(1, 17);
    effect->TakeDescriptorValues(*table);
    EXPECT_EQ(effect->X, 100);
    EXPECT_EQ(effect->Y, 17);
    // The rows show the initial 5 although the reaches are now 100 and 17, so the third number is
    // not the current value.
    EXPECT_EQ(colourcheck::TableAsReadByScript(*effect), "size=176 version=1 id=24 count=2\n"
                                                         "int 0 100 5 Horizontal\n"
                                                         "int 0 100 5 Vertical\n");
}

TEST(FxRandomize, OnlyLargeRectanglesReportProgressAndACancelLeavesTheDestination)
{
    // Two different reaches are set, so the shared check runs with an effect that moves pixels
    // along both axes.
    colourcheck::CheckRowProgress<FxRandomize>(
        [](FxRandomize& e)
        {
            e.X = 4;
            e.Y = 2;
        });
}

TEST(FxRandomize, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxRandomize effect;
    effect.InitParams(false);
    // The total runs on to the end: 0 after the refresh, 2 after the two bars, 3 after the typed
    // value.
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxRandomizeDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Diffuse");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Horizontal");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Vertical");
    EXPECT_EQ(panel->GetClientWidth(), 210);
    EXPECT_EQ(panel->GetClientHeight(), 93);

    effect.X = 70;
    effect.Y = 25;
    effect.UpdatePanel();
    EXPECT_EQ(panel->HorzBar->GetPosition(), 70);
    EXPECT_EQ(panel->HorzEdit->GetPosition(), 70);
    EXPECT_EQ(panel->VertBar->GetPosition(), 25);
    EXPECT_EQ(panel->VertEdit->GetPosition(), 25);
    EXPECT_EQ(counter.calls, 0);

    panel->VertBar->SetPosition(60);
    EXPECT_EQ(effect.Y, 60);
    EXPECT_EQ(panel->VertEdit->GetPosition(), 60);
    // Moving the vertical bar must leave the horizontal reach as it was.
    EXPECT_EQ(effect.X, 70);
    panel->HorzBar->SetPosition(3);
    EXPECT_EQ(effect.X, 3);
    EXPECT_EQ(panel->HorzEdit->GetPosition(), 3);
    EXPECT_EQ(counter.calls, 2);

    // What the user types moves the bar; a value set by the program does not run the handler.
    panel->HorzEdit->SetText("42");
    // Typing is imitated in three steps: the text is set, the modified flag marks it as the
    // user's, and the exit message makes the edit take it over, as when the focus leaves the
    // control.
    panel->HorzEdit->SetModified(true);
    panel->HorzEdit->Perform(CM_EXIT, 0, 0);
    EXPECT_EQ(effect.X, 42);
    EXPECT_EQ(panel->HorzBar->GetPosition(), 42);
    EXPECT_EQ(counter.calls, 3);
    panel->VertEdit->SetPosition(9);
    // The program moved the edit to 9, but the effect keeps the 60 set by the bar and no notice is
    // added.
    EXPECT_EQ(effect.Y, 60);
    EXPECT_EQ(counter.calls, 3);

    paneltest::ShowAndShoot(panel, "diffuse-panel.png");
}

} // namespace
