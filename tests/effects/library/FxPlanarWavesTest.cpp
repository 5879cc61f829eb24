// Even waves: the neutral short cut agreeing with the render, a zero frequency with a phase shifting
// every row alike, the border modes, positions just left of the picture, the mask, alpha, the same
// bytes in any tiling, parameters and panel.
#include "FxPlanarWaves.h"
#include "TFxPlanarWavesDlg.h"

#include "ColourEffectCheck.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "WaveEffectTesting.h"
#include "window.h"

#include <cstdlib>

namespace
{

// Renders without the neutral short cut.
class DirectPlanarWaves : public FxPlanarWaves
{
  public:
    using FxPlanarWaves::Render;
};

// Sets all eight parameters, so nothing carries over from an earlier loop round. The horizontal
// wave's three values come first, then the vertical wave's three. The members are written
// directly, without the clamping of LoadParamsFromSet, so callers have to pass values within the
// range.
void SetAll(FxPlanarWaves& e, int hwl, int ha, int hOffset, int vwl, int va, int vOffset, int border, bool hq)
{
    e.HWL = hwl;
    e.HA = ha;
    e.HOffset = hOffset;
    e.VWL = vwl;
    e.VA = va;
    e.VOffset = vOffset;
    e.Border = border;
    e.HQ = hq;
}

// A destination that starts as a copy of the source, as when a layer applies the effect.
std::vector<uint32_t> ApplyOnCopy(FxPlanarWaves& effect, const PixMapARGB32& source, bool direct)
{
    PixMapARGB32 destination(source.GetSize());
    // Apply may skip the render for neutral parameters and leave the destination alone. Starting
    // from the source's pixels makes an untouched destination equal to an unshifted render, alpha
    // included.
    const std::vector<uint32_t> in = tonetest::Pixels(source);
    std::copy(in.begin(), in.end(), reinterpret_cast<uint32_t*>(destination.GetBits()));
    const GRect all(0, 0, source.GetWidth(), source.GetHeight());
    // The cast is valid only if the object really is a DirectPlanarWaves, as the fixture's effect
    // is. With a plain FxPlanarWaves, direct has to stay false.
    const int result = direct
                           ? static_cast<DirectPlanarWaves&>(effect).Render(all, destination, source, nullptr)
                           : effect.Apply(all, destination, source, nullptr);
    EXPECT_EQ(result, kEffectDone);
    return tonetest::Pixels(destination);
}

// Shares one effect with default parameters and one filled picture of 60 by 45 pixels. Tests that
// need another size make their own picture.
class FxPlanarWavesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        effect.InitParams(false);
        tonetest::FillSource(source);
    }
    // Members are initialised in the order of their declaration, so this one has to stay above the
    // effect and the picture: it selects the pixel memory before the picture allocates from it.
    // SetUp runs after all members are built and would be too late for that.
    bool m_memory = (testenv::UsePixelMemory(), true);
    DirectPlanarWaves effect;
    PixMapARGB32 source{GPoint(60, 45)};
};

TEST_F(FxPlanarWavesTest, TheNeutralShortCutGivesWhatTheRenderGives)
{
    // The loops make 64 × 3 × 2 = 384 combinations, each rendered once through Apply and once
    // directly. The two counters show that the comparison was not empty.
    int neutral = 0, shifted = 0;
    for (int hwl : {0, 30})
        for (int ha : {0, 10})
            for (int hOffset : {0, 25})
                for (int vwl : {0, 30})
                    for (int va : {0, 7})
                        for (int vOffset : {0, 60})
                            for (int border : {0, 1, 2})
                                for (bool hq : {false, true})
                                {
                                    SetAll(effect, hwl, ha, hOffset, vwl, va, vOffset, border, hq);
                                    const std::vector<uint32_t> applied = ApplyOnCopy(effect, source, false);
                                    const std::vector<uint32_t> rendered = ApplyOnCopy(effect, source, true);
                                    ASSERT_EQ(applied, rendered)
                                        << "HWL " << hwl << " HA " << ha << " HOffset " << hOffset << " VWL "
                                        << vwl << " VA " << va << " VOffset " << vOffset << " border "
                                        << border << " hq " << hq << " neutral " << effect.IsNeutral();
                                    // A bool adds as 0 or 1, so this counts the neutral
                                    // combinations, and the next line those that changed the
                                    // picture.
                                    neutral += effect.IsNeutral();
                                    shifted += applied != tonetest::Pixels(source);
                                }
    EXPECT_GT(neutral, 0);
    EXPECT_GT(shifted, 0);
    // Zero frequencies with a phase and an amplitude still move the picture.
    SetAll(effect, 0, 10, 25, 0, 0, 0, 2, false);
    EXPECT_FALSE(effect.IsNeutral());
    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());
    // The amplitude is 2 here and the effect is neutral all the same, so a zero amplitude is not a
    // condition for it. The phase, however, has been reset from 25 to 0.
    EXPECT_EQ(effect.HA, 2);
    EXPECT_EQ(effect.HOffset, 0);
}

// With no frequency and a quarter period of phase every row moves by the whole amplitude ax / (π/2):
// HA 10 of 100 pixels is 6.37 pixels, HA 2 of 1000 pixels 12.73. Pixels whose source leaves the
// picture follow the border mode.
TEST_F(FxPlanarWavesTest, ZeroFrequencyWithAPhaseShiftsEveryRowByTheWholeAmplitude)
{
    struct Case
    {
        int width, ha, shift;
    };
    // The expected shifts are 6.37 and 12.73 cut to whole pixels. The second case tells truncation
    // from rounding, which would give 13.
    for (const Case& c : {Case{100, 10, 6}, Case{1000, 2, 12}})
        for (int border : {0, 1, 2})
        {
            SCOPED_TRACE("width " + std::to_string(c.width) + " border " + std::to_string(border));
            PixMapARGB32 picture(GPoint(c.width, 6));
            tonetest::FillSource(picture);
            const std::vector<uint32_t> in = tonetest::Pixels(picture);
            // The phase is a percentage of the period, so 25 is a quarter, where the sine is 1.
            // High quality is off, so a pixel is copied whole and can be compared with all four
            // bytes.
            SetAll(effect, 0, c.ha, 25, 0, 0, 0, border, false);
            const std::vector<uint32_t> out = tonetest::RenderWhole(effect, picture, nullptr);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < c.width; ++x)
                {
                    const size_t row = size_t(y * c.width);
                    uint32_t want;
                    // For width 100 and shift 6, column 93 still reads column 99, while column 94
                    // would read column 100. From there border 0 gives zero in all four bytes,
                    // border 1 wraps round to column 0, and border 2 keeps the pixel of column 94
                    // itself.
                    if (x + c.shift < c.width)
                        want = in[row + size_t(x + c.shift)];
                    else if (border == 0)
                        want = 0;
                    else if (border == 1)
                        want = in[row + size_t(x + c.shift - c.width)];
                    else
                        want = in[row + size_t(x)];
                    ASSERT_EQ(out[row + size_t(x)], want) << "pixel " << x << ", " << y;
                }
        }
}

// A shift of -0.64: without high quality column 0 truncates to itself; with it the sample lies
// between column -1 (black outside, or the pixel itself with border 2) and column 0.
TEST_F(FxPlanarWavesTest, APositionJustLeftOfThePictureMixesWithTheOutsideNeighbour)
{
    PixMapARGB32 picture(GPoint(100, 4));
    // Grey 200 everywhere except a white column 1. A sample taken to the right of column 0 instead
    // of the left would mix in white and come out brighter than either expected colour.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 100; ++x)
            *picture.GetPixelPtr(x, y) = x == 1 ? 0xFFFFFFFFu : 0xFFC8C8C8u;
    // Filled the way a destination is before a render, to know which alpha bytes have to survive.
    PixMapARGB32 before(picture.GetSize());
    tonetest::FillDestination(before);
    const std::vector<uint32_t> alpha = tonetest::Pixels(before);
    struct Case
    {
        bool hq;
        int border;
        uint32_t colour;
    };
    // 200 × (1 - 0.6366) = 72.68 → 72.
    for (const Case& c : {Case{false, 0, 0xC8C8C8u}, Case{true, 0, 0x484848u}, Case{true, 2, 0xC8C8C8u}})
    {
        // An amplitude of 1 percent of 100 pixels is 1 pixel, divided by π/2 gives 0.6366. The
        // phase 75 is three quarters of a period, where the sine is -1, so the picture is read to
        // the left.
        SetAll(effect, 0, 1, 75, 0, 0, 0, c.border, c.hq);
        const std::vector<uint32_t> out = tonetest::RenderWhole(effect, picture, nullptr);
        for (int y = 0; y < 4; ++y)
        {
            const size_t i = size_t(y * 100);
            EXPECT_EQ(out[i] & 0xFFFFFF, c.colour) << "hq " << c.hq << " border " << c.border << " row " << y;
            // Without high quality the source pixel is copied with its alpha, which is 0xFF
            // throughout this picture. The mixing path leaves the destination's alpha alone.
            if (c.hq)
                EXPECT_EQ(out[i] >> 24, alpha[i] >> 24) << "alpha is not written with high quality";
            else
                EXPECT_EQ(out[i] >> 24, 0xFFu);
        }
    }
}

TEST_F(FxPlanarWavesTest, MaskZeroKeepsTheSourcePixelAndPartialBytesShiftLess)
{
    PixChannel mask(source.GetSize());
    wavetest::FillPartialMask(mask);
    const std::vector<uint32_t> in = tonetest::Pixels(source);
    for (bool hq : {false, true})
    {
        SetAll(effect, 30, 10, 0, 30, 10, 0, 1, hq);
        // The render without a mask is what the partly masked pixels are compared with further
        // down.
        const std::vector<uint32_t> full = tonetest::RenderWhole(effect, source, nullptr);
        const std::vector<uint32_t> masked = tonetest::RenderWhole(effect, source, &mask);
        int zeros = 0, differing = 0;
        for (size_t i = 0; i < in.size(); ++i)
        {
            // All four bytes are compared here, so a zero in the mask gives the source's alpha
            // too, in both quality modes.
            if (mask.GetBits()[i] == 0)
            {
                ++zeros;
                ASSERT_EQ(masked[i], in[i]) << "pixel " << i;
            }
            else if (mask.GetBits()[i] < 200)
                differing += masked[i] != full[i];
        }
        EXPECT_GT(zeros, 0);
        // The differing pixels are counted and not asserted one by one, because a smaller shift
        // can still land on the same colour. More than 50 of the 2700 pixels are enough to show
        // that the mask scales the shift.
        EXPECT_GT(differing, 50);
    }
}

TEST_F(FxPlanarWavesTest, SameBytesWholeInHalvesTilesAndRowsAndForACopy)
{
    PixMapARGB32 picture(GPoint(150, 131));
    tonetest::FillSource(picture);
    PixChannel mask(picture.GetSize());
    wavetest::FillPartialMask(mask);
    for (int border : {0, 1, 2})
        for (bool hq : {false, true})
        {
            SCOPED_TRACE("border " + std::to_string(border) + (hq ? " high quality" : " nearest"));
            // The two waves differ in frequency, amplitude and phase, so mixing up the axes or
            // starting a tile's wave at its own edge would show.
            SetAll(effect, 37, 9, 13, 55, 12, 71, border, hq);
            wavetest::CheckTiling(effect, picture, nullptr);
            wavetest::CheckTiling(effect, picture, &mask);
            // The copy is a separate object made from the effect's id. It is checked for null
            // first because the next call dereferences it.
            std::unique_ptr<Effect> copy = colourcheck::Make(kEffectIdPlanarWaves);
            ASSERT_NE(copy, nullptr);
            tonetest::CheckCopyRendersAlike(effect, *copy, picture);
        }
}

TEST_F(FxPlanarWavesTest, ParametersDescriptorsMarginAndStoredSetsClamped)
{
    EXPECT_EQ(effect.HWL, 30);
    EXPECT_EQ(effect.VWL, 30);
    EXPECT_EQ(effect.HA, 2);
    EXPECT_EQ(effect.VA, 2);
    EXPECT_EQ(effect.Border, 0);
    EXPECT_TRUE(effect.HQ);
    const std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->ToBytes().size(), 648u);
    const GPoint size(1000, 333);
    effect.HA = 2;
    effect.VA = 10;
    // The margin is the amplitude in percent of the matching side, cut to whole pixels: 2 percent
    // of 1000 is 20, and 10 percent of 333 is 33.3, so 33.
    EXPECT_EQ(effect.GetMargin(&size), std::make_pair(20, 33));

    GParamSet params;
    // 250 is above the limit of 100 for frequency, amplitude and phase alike. One value of each
    // wave is checked below.
    for (const char* key : {"HWL", "VWL", "HA", "VA", "HOffset", "VOffset"})
        params.SetInt(key, 250);
    params.SetInt("Border", 7);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.HWL, 100);
    EXPECT_EQ(effect.VOffset, 100);
    EXPECT_EQ(effect.Border, 2);
    // The same set is loaded again with two values below the range; both have to come back as 0.
    params.SetInt("Border", -4);
    params.SetInt("HA", -1);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Border, 0);
    EXPECT_EQ(effect.HA, 0);
    // The extremes render on small pictures without dividing by zero or reading outside.
    for (const GPoint tiny : {GPoint(1, 1), GPoint(1, 9), GPoint(9, 1)})
    {
        PixMapARGB32 picture(tiny);
        tonetest::FillSource(picture);
        for (int border : {0, 1, 2})
        {
            SetAll(effect, 100, 100, 100, 100, 100, 100, border, true);
            // Just the number of pixels is checked, since what matters here is that the render
            // finishes at these sizes.
            EXPECT_EQ(tonetest::RenderWhole(effect, picture, nullptr).size(),
                      size_t(tiny.x) * size_t(tiny.y));
            effect.HQ = false;
            EXPECT_EQ(tonetest::RenderWhole(effect, picture, nullptr).size(),
                      size_t(tiny.x) * size_t(tiny.y));
        }
    }
}

TEST(FxPlanarWavesPanel, ControlsFollowTheParametersAndSetThem)
{
    testenv::UsePixelMemory();
    paneltest::UseLightHeadlessDisplay();
    FxPlanarWaves effect;
    effect.InitParams(false);
    // These two are changed before the panel is asked for, so the controls have to show 7 and 1
    // where the defaults are 2 and 0. The frequency bar shows the untouched default 30.
    effect.VA = 7;
    effect.Border = 1;
    auto* panel = dynamic_cast<TFxPlanarWavesDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    effect.UpdatePanel();
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Even waves");
    EXPECT_EQ(std::string(panel->Horizontal->GetCaption().c_str()), "Frequency:");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Frequency");
    EXPECT_EQ(std::string(panel->Label4->GetCaption().c_str()), "Border pixels:");
    EXPECT_EQ(panel->HorzBar->GetPosition(), 30);
    EXPECT_EQ(panel->VertAEdit->GetPosition(), 7);
    EXPECT_EQ(panel->VertABar->GetPosition(), 7);
    EXPECT_EQ(panel->BorderPixels->GetItemIndex(), 1);
    EXPECT_TRUE(panel->HQBox->GetChecked());

    // Moving a bar takes effect at once: the value goes to the effect and to the edit beside it.
    panel->HorzOffsetBar->SetPosition(40);
    EXPECT_EQ(effect.HOffset, 40);
    EXPECT_EQ(panel->HorzOffsetEdit->GetPosition(), 40);
    // An edit acts only on what the user typed.
    panel->VertEdit->SetPosition(12);
    // The flag is cleared to stand for a value set by the program. The handler then runs but has
    // to leave the frequency at 30, although the edit shows 12.
    panel->VertEdit->SetModified(false);
    panel->VertEdit->OnChange(panel->VertEdit);
    EXPECT_EQ(effect.VWL, 30);
    // The same text, now marked as typed, is accepted, and the bar follows the edit.
    panel->VertEdit->SetModified(true);
    panel->VertEdit->OnChange(panel->VertEdit);
    EXPECT_EQ(effect.VWL, 12);
    EXPECT_EQ(panel->VertBar->GetPosition(), 12);
    panel->BorderPixels->SetItemIndex(2);
    // The handler is called by hand after the index is set, whereas the check box below passes its
    // new state on from SetChecked alone.
    panel->BorderPixels->OnChange(panel->BorderPixels);
    EXPECT_EQ(effect.Border, 2);
    panel->HQBox->SetChecked(false);
    EXPECT_FALSE(effect.HQ);

    paneltest::ShowAndShoot(panel, "planar-waves-panel.png");
}

} // namespace
