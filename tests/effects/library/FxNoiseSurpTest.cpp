// Noise reduction, plain and selective: the ranked values of clamped neighbourhoods, the tolerance,
// the same bytes in every tiling, the mask, alpha, parameters and panels.
#include "FxNoiseSurp.h"
#include "FxNoiseSurpSel.h"
#include "TFxNoiseSurpDlg.h"
#include "TFxNoiseSurpSelDlg.h"

#include "ColourEffectCheck.h"
#include "GFunctor.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "RankFilterTesting.h"
#include "SkinColors.h"
#include "TCheckBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "window.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{

using namespace tonetest;

// The colour bytes (shift 0, 8, 16) of the clamped (2r + 1)^2 neighbourhood in scan order.
std::vector<int> Neighbourhood(const PixMapARGB32& s, int x, int y, int r, int shift)
{
    // Clamping repeats the edge pixels, so the list has 9 values for r = 1 and 25 for r = 2 even
    // in a corner. At x = 0 with r = 1, each row gives column 0 twice and column 1 once.
    std::vector<int> v;
    for (int j = -r; j <= r; ++j)
        for (int i = -r; i <= r; ++i)
            v.push_back(int(*s.GetPixelPtr(std::clamp(x + i, 0, s.GetWidth() - 1),
                                           std::clamp(y + j, 0, s.GetHeight() - 1)) >>
                                shift &
                            0xFF));
    return v;
}

std::vector<uint32_t> ReferencePlain(const PixMapARGB32& s, int amount)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x)
        {
            // The replacement is decided for the whole pixel: the ranked bytes of all three
            // channels are collected first, and one channel beyond the tolerance is enough to use
            // them all.
            const uint32_t own = *s.GetPixelPtr(x, y) & 0xFFFFFF;
            uint32_t ranked = 0;
            bool replace = false;
            for (int shift = 0; shift < 24; shift += 8)
            {
                std::vector<int> v = Neighbourhood(s, x, y, 1, shift);
                std::sort(v.begin(), v.end());
                // v[5] is the sixth smallest of nine, one place above the median v[4]. The
                // tolerance falls as the amount grows: 81 for 20, 21 for 80 and 1 for 100. The
                // comparison is strict, so a difference equal to the tolerance keeps the pixel.
                replace |= std::abs(int(own >> shift & 0xFF) - v[5]) > 101 - amount;
                ranked |= uint32_t(v[5]) << shift;
            }
            out.push_back(replace ? ranked : own);
        }
    return out;
}

// Unlike the plain filter, each channel is decided on its own, and there is no threshold for
// replacing: the result is the ranked value among those close to the pixel's own byte.
std::vector<uint32_t> ReferenceSelective(const PixMapARGB32& s, int amount, bool hq)
{
    // Integer division cuts the tolerance: 10 gives 12, 60 gives 76 and 100 gives 128.
    const int tolerance = amount * 128 / 100;
    std::vector<uint32_t> out;
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x)
        {
            uint32_t c = 0;
            for (int shift = 0; shift < 24; shift += 8)
            {
                const int own = int(*s.GetPixelPtr(x, y) >> shift & 0xFF);
                std::vector<int> v;
                // The pixel's own byte is part of its neighbourhood and differs from itself by 0,
                // so v holds at least one value.
                for (int value : Neighbourhood(s, x, y, hq ? 2 : 1, shift))
                    if (std::abs(own - value) <= tolerance)
                        v.push_back(value);
                std::sort(v.begin(), v.end());
                // The position is (n + 1) / 2, counted from 0: index 1 for n = 2, 2 for n = 3 and
                // n = 4, 5 for n = 9, 13 for n = 25. For n = 1 it would be index 1, past the end,
                // hence the separate case.
                c |= uint32_t(v.size() >= 2 ? v[(v.size() + 1) / 2] : v[0]) << shift;
            }
            out.push_back(c);
        }
    return out;
}

// Builds the pictures anew for each test; both filters are measured against the same kind of
// source and mask.
class NoiseSurpTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ranktest::FillWithHoles(source);
        FillMask(mask);
    }

    // Has to stay the first member: the pictures below need the pixel memory at the moment they
    // are constructed.
    bool m_memory = (testenv::UsePixelMemory(), true);
    PixMapARGB32 source{GPoint(150, 110)};
    PixChannel mask{GPoint(150, 110)};
};

TEST_F(NoiseSurpTest, PlainTakesTheSixthOfNineWhenAByteStandsOut)
{
    // The amounts stand for the tolerances 81, 21 and 1, from replacing only strong outliers to
    // replacing almost any difference.
    for (const int amount : {20, 80, 100})
    {
        SCOPED_TRACE(testing::Message() << "amount " << amount);
        FxNoiseSurp effect, copy;
        effect.InitParams(false);
        copy.InitParams(false);
        effect.Amount = amount;
        ranktest::CheckAgainst(effect, copy, source, mask, ReferencePlain(source, amount));
    }
}

TEST_F(NoiseSurpTest, SelectiveTakesTheMiddleOfTheCloseValues)
{
    const struct
    {
        // The tolerances are 12, 76 and 128 over 9 values, then 38 and 112 over the 25 values of
        // the larger window.
        int amount;
        bool hq;
    } cases[] = {{10, false}, {60, false}, {100, false}, {30, true}, {88, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "amount " << c.amount << " hq " << c.hq);
        FxNoiseSurpSel effect, copy;
        effect.InitParams(false);
        copy.InitParams(false);
        effect.Amount = c.amount;
        effect.HQ = c.hq;
        ranktest::CheckAgainst(effect, copy, source, mask, ReferenceSelective(source, c.amount, c.hq));
    }
}

// One pixel on a flat area, rendered on a 5 x 5 picture; answers the centre's colour bytes.
template <class Fx> uint32_t Centre(Fx& effect, uint32_t flat, uint32_t centre)
{
    // In a 5 x 5 picture the centre's 3 x 3 window lies fully inside, so no border pixel is
    // repeated in it.
    PixMapARGB32 source(GPoint(5, 5)), destination(GPoint(5, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            *source.GetPixelPtr(x, y) = 0xFF000000u | (x == 2 && y == 2 ? centre : flat);
    EXPECT_EQ(effect.Apply(GRect(0, 0, 5, 5), destination, source, nullptr), kEffectDone);
    // The neighbour's window holds the odd pixel once among nine. The sixth value is still the
    // flat one, so the odd pixel must not spread.
    EXPECT_EQ(*destination.GetPixelPtr(1, 2) & 0xFFFFFF, flat) << "a neighbour";
    return *destination.GetPixelPtr(2, 2) & 0xFFFFFF;
}

TEST(FxNoiseSurp, TheToleranceAndAllThreeBytesReplaced)
{
    testenv::UsePixelMemory();
    FxNoiseSurp effect;
    effect.InitParams(false);
    const struct
    {
        // Eight of the nine values around the centre are the flat 0x64, which is 100, so the sixth
        // is 100 whether the centre is larger or smaller. The difference tested is therefore
        // simply the centre byte's distance from 100.
        int amount;
        uint32_t centre, expected;
    } cases[] = {
        {2, 0xC8C8C8, 0x646464},   // 100 on 200: a difference of 100 passes the tolerance 99
        {100, 0x646566, 0x646464}, // tolerance 1: blue 102 stands out by 2, so green 101 goes too
        {100, 0x646465, 0x646465}, // a difference of 1 stays
        {80, 0x64647A, 0x646464},  // tolerance 21: blue 122 differs by 22
        {80, 0x647B64, 0x646464},  // green 123 differs by 23
        {80, 0x797979, 0x797979},  // 21 in every byte stays
    };
    for (const auto& c : cases)
    {
        effect.Amount = c.amount;
        EXPECT_EQ(Centre(effect, 0x646464, c.centre), c.expected)
            << "amount " << c.amount << std::hex << " centre " << c.centre;
    }
}

TEST(FxNoiseSurpSel, TwoOrThreeCloseValuesGiveTheLargest)
{
    testenv::UsePixelMemory();
    FxNoiseSurpSel effect;
    effect.InitParams(false);
    effect.Amount = 10; // tolerance 12
    // A 3 x 3 picture: centre blue 100, one neighbour 105, the rest far away (200): n = 2 -> 105.
    PixMapARGB32 source(GPoint(3, 3)), destination(GPoint(3, 3));
    // Each pixel starts with blue 200, which is 100 away from the centre and far outside the
    // tolerance.
    for (int i = 0; i < 9; ++i)
        *source.GetPixelPtr(i % 3, i / 3) = 0xFF0000C8u;
    *source.GetPixelPtr(1, 1) = 0xFF000064u;
    *source.GetPixelPtr(2, 2) = 0xFF000069u;
    // The right and bottom limits are exclusive, so this rectangle is the centre pixel alone. Its
    // neighbours still have to be read from outside the rectangle.
    ASSERT_EQ(effect.Apply(GRect(1, 1, 2, 2), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(*destination.GetPixelPtr(1, 1) & 0xFF, 105u);
    // A third close value, 95, below the others: n = 3, position 2 is the largest, 105.
    *source.GetPixelPtr(0, 0) = 0xFF00005Fu;
    // The sorted list is 95, 100, 105. A true median would be 100, so this separates position (n +
    // 1) / 2 from the usual middle.
    ASSERT_EQ(effect.Apply(GRect(1, 1, 2, 2), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(*destination.GetPixelPtr(1, 1) & 0xFF, 105u);
    // Alone among far values the byte stays.
    effect.Amount = 1;
    // 1 * 128 / 100 is a tolerance of 1. The values 95 and 105 are 5 away and drop out, leaving
    // only the pixel's own 100.
    ASSERT_EQ(effect.Apply(GRect(1, 1, 2, 2), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(*destination.GetPixelPtr(1, 1) & 0xFF, 100u);
}

TEST(FxNoiseSurp, ZeroIsNeutralAndStoredAmountsAreClamped)
{
    testenv::UsePixelMemory();
    FxNoiseSurp plain;
    FxNoiseSurpSel selective;
    plain.InitParams(false);
    selective.InitParams(false);
    EXPECT_EQ(plain.Amount, 80);
    EXPECT_EQ(selective.Amount, 60);
    EXPECT_FALSE(selective.HQ);
    GParamSet params;
    // Too large an amount is cut to 100 in both effects, while the switch is taken over as stored.
    params.SetInt("Amount", 250);
    params.SetBool("HQ", true);
    plain.LoadParamsFromSet(params);
    selective.LoadParamsFromSet(params);
    EXPECT_EQ(plain.Amount, 100);
    EXPECT_EQ(selective.Amount, 100);
    EXPECT_TRUE(selective.HQ);
    params.SetInt("Amount", -5);
    plain.LoadParamsFromSet(params);
    EXPECT_EQ(plain.Amount, 0);
    // Zero is a case of its own for the plain filter: the tolerance formula would give 101 and
    // still replace a byte that differs by 102 or more.
    EXPECT_TRUE(plain.IsNeutral());
    // The selective effect still holds 100 from the first set, so the call has something to
    // change. The switch keeps its value, as the amount alone decides what is neutral.
    ASSERT_TRUE(selective.SetNeutralParams());
    EXPECT_TRUE(selective.IsNeutral());
    EXPECT_TRUE(selective.HQ);

    plain.SelectPreset(0);
    EXPECT_EQ(plain.Amount, 100);
    // Switched off first, so that the preset is seen to turn it on.
    selective.HQ = false;
    selective.SelectPreset(0);
    EXPECT_EQ(selective.Amount, 88);
    EXPECT_TRUE(selective.HQ);

    // The 80 is the default, although the preset has just set the amount to 100. An int entry
    // takes 80 bytes after the header of 16, and the switch below adds 72: 16 + 80 + 72 = 168.
    EXPECT_EQ(ReadDescriptors(plain, "noise-table"), "size=96 version=1 id=53 count=1\n"
                                                     "int 0 100 80 Strength\n");
    EXPECT_EQ(ReadDescriptors(selective, "noise-sel-table"), "size=168 version=1 id=54 count=2\n"
                                                             "int 0 100 60 Effect\n"
                                                             "switch 0 Very strong\n");
}

TEST(FxNoiseSurp, ProgressOnLargeRectanglesAndCancel)
{
    colourcheck::CheckRowProgress<FxNoiseSurp>([](FxNoiseSurp& e) { e.Amount = 90; });
    colourcheck::CheckRowProgress<FxNoiseSurpSel>([](FxNoiseSurpSel& e) { e.Amount = 90; });
}

} // namespace

namespace
{

// Counts the change reports of one effect. The effect passed in is ignored, so each effect under
// test needs its own counter.
struct Counter
{
    void Told(Effect*) { ++calls; }
    int calls = 0;
};

TEST(FxNoiseSurpPanels, FollowTheEffectsAndWriteTheirParameters)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();

    FxNoiseSurp plain;
    plain.InitParams(false);
    Counter told;
    // The effect takes over the functor, which only points at the counter.
    plain.SetListener(std::make_unique<GFunctor1_void<Counter, Effect*>>(&told, &Counter::Told));
    auto* panel = dynamic_cast<TFxNoiseSurpDlg*>(plain.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Noise reduction");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Strength:");
    EXPECT_EQ(panel->AmountBar->GetMax(), 100);
    plain.Amount = 33;
    // Copies the field into the slider and the edit field. The count checked below stays 0 because
    // showing a value is not a change by the user.
    plain.UpdatePanel();
    EXPECT_EQ(panel->AmountBar->GetPosition(), 33);
    EXPECT_EQ(panel->AmountEdit->GetPosition(), 33);
    EXPECT_EQ(told.calls, 0);
    panel->AmountBar->SetPosition(70);
    EXPECT_EQ(plain.Amount, 70);
    EXPECT_EQ(panel->AmountEdit->GetPosition(), 70);
    // The slider passes its value on to the edit field, but this must not come back as a second
    // report.
    EXPECT_EQ(told.calls, 1);
    paneltest::ShowAndShoot(panel, "noise-panel.png");

    FxNoiseSurpSel selective;
    selective.InitParams(false);
    Counter toldSelective;
    selective.SetListener(std::make_unique<GFunctor1_void<Counter, Effect*>>(&toldSelective, &Counter::Told));
    auto* sel = dynamic_cast<TFxNoiseSurpSelDlg*>(selective.GetPanel());
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(std::string(sel->GetCaption().c_str()), "Noise reduction (selective)");
    EXPECT_EQ(std::string(sel->HighBox->GetCaption().c_str()), "Very strong correction (very slow)");
    selective.Amount = 12;
    selective.HQ = true;
    selective.UpdatePanel();
    EXPECT_EQ(sel->AmountBar->GetPosition(), 12);
    EXPECT_TRUE(sel->HighBox->GetChecked());
    EXPECT_EQ(toldSelective.calls, 0);
    // From here the direction is reversed: a control is changed and the effect's field must follow
    // at once, without a call to UpdatePanel.
    sel->HighBox->SetChecked(false);
    EXPECT_FALSE(selective.HQ);
    sel->AmountBar->SetPosition(45);
    EXPECT_EQ(selective.Amount, 45);
    EXPECT_EQ(sel->AmountEdit->GetPosition(), 45);
    // One report for the check box and one for the slider.
    EXPECT_EQ(toldSelective.calls, 2);
    sel->Show();
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
        win32::SaveWindowPng(sel->GetHandle(), std::string(dir) + "/noise-selective-panel.png");
    sel->Hide();
}

} // namespace
