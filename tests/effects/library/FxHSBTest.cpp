// Hue, saturation and brightness: the cases of each parameter, every pixel against a
// double-precision reference, the round trip of an unchanged hue, stored sets, the panel, and a
// photo against ImageMagick's modulation in the same colour model.
#include "FxHSB.h"
#include "TFxHSBDlg.h"

#include "ColourEffectCheck.h"
#include "GFunctor.h"
#include "Headless.h"
#include "OracleTools.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "TestEnv.h"
#include "window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

using namespace colourcheck;

// The cast is to a reference, so an effect of another class throws std::bad_cast and fails the
// test instead of having its memory written as hue, saturation and brightness.
FxHSB& AsHSB(Effect& effect)
{
    return dynamic_cast<FxHSB&>(effect);
}

// The adjustment in double precision, written from the colour model rather than from the effect.
uint32_t Reference(uint32_t colour, int hueTurn, int saturation, int brightness)
{
    const double r = Red(colour) / 255.0, g = Green(colour) / 255.0, b = Blue(colour) / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    // Black has no largest channel to divide by, so its saturation is set to 0. Greys come out at
    // 0 as well, which keeps them out of the hue branch below, where max - min would be a zero
    // divisor.
    double h = 0, s = max == 0 ? 0 : (max - min) / max, v = max;
    if (s > 0)
    {
        // Comparing doubles with == is exact here because max is a copy of one of the three. With
        // red largest and blue above green the hue is negative, down to -60; the fmod below brings
        // it back into the circle.
        if (r == max)
            h = 60 * (g - b) / (max - min);
        else if (g == max)
            h = 120 + 60 * (b - r) / (max - min);
        else
            h = 240 + 60 * (r - g) / (max - min);
    }
    // The turn is subtracted, so red at 0 turned by 120 gives 600 mod 360 = 240, which is blue.
    // Adding 720 keeps the argument positive, since fmod keeps the sign of its argument: the
    // lowest case is -60 - 360 + 720 = 300.
    h = std::fmod(h - hueTurn + 720.0, 360.0);
    // Below 0 the saturation shrinks linearly to nothing at -100. Above 0 it is multiplied by up
    // to 3 and capped: 50 turns 0.25 into 0.5, and 100 turns 0.75 into 2.25, limited to 1.
    s = saturation < 0 ? s * (saturation + 100) / 100.0 : std::min(1.0, s * (1 + saturation / 50.0));
    // Below 0 the value is scaled towards black. Above 0 it covers that percentage of what is left
    // up to 1, so 35 takes 0.4 to 0.4 + 0.6 * 0.35 = 0.61 and nothing can pass 1.
    v = brightness < 0 ? v * (brightness + 100) / 100.0 : v + (1 - v) * brightness / 100.0;
    // Each channel is v less a share of the chroma by its distance from the hue.
    auto channel = [&](double centre)
    {
        // The shorter way round the circle, 0 to 180 degrees. Hue 300 against red at 0 gives 840
        // mod 360 = 120, less 180 is -60, so the distance is 60 and not 300.
        double d = std::fabs(std::fmod(h - centre + 540.0, 360.0) - 180.0);
        // A channel keeps the full value up to 60 degrees from its centre, loses the whole chroma
        // from 120 on, and falls linearly between. At hue 30 the distances 30, 90 and 150 give
        // shares 0, 0.5 and 1, so full orange is 255, 128, 0.
        const double share = std::clamp(d / 60.0 - 1.0, 0.0, 1.0);
        return uint32_t(std::lround(v * (1 - s * share) * 255.0));
    };
    return Rgb(channel(0), channel(120), channel(240));
}

TEST(FxHSB, EveryPixelAsTheColourModelSays)
{
    std::unique_ptr<Effect> effect = Make(kEffectIdHSB);
    ASSERT_NE(effect, nullptr);
    // Each parameter is tried alone first, then together with others and at its limits.
    const struct
    {
        int hue, saturation, brightness;
    } cases[] = {{120, 0, 0}, {107, 0, 0},     {0, -40, 0},   {0, 50, 0},   {0, 100, 0}, {0, 0, -70},
                 {0, 0, 35},  {250, -100, 20}, {33, 70, -10}, {359, -1, 1}, {1, 0, 100}, {0, 0, -100}};
    for (const auto& c : cases)
    {
        // One effect serves all cases, so all three parameters are written each time; one left out
        // would carry over from the case before.
        FxHSB& hsb = AsHSB(*effect);
        hsb.Hue = c.hue;
        hsb.Saturation = c.saturation;
        hsb.Brightness = c.brightness;
        // Single against double precision: one level at most.
        CheckRender(
            *effect, [&](uint32_t s) { return Reference(s, c.hue, c.saturation, c.brightness); },
            std::to_string(c.hue) + "/" + std::to_string(c.saturation) + "/" + std::to_string(c.brightness),
            1);
    }
}

TEST(FxHSB, TheCasesOfEachParameter)
{
    // The expected colours are worked by hand and compared exactly. For 200, 175, 150 the
    // saturation is 50 / 200 = 0.25 and the hue 30; doubled to 0.5, blue becomes 200 * 0.5 = 100
    // and green, with half the share, 200 * 0.75 = 150.
    const struct
    {
        const char* what;
        int hue, saturation, brightness;
        uint32_t in, out;
    } cases[] = {
        {"hue 120 turns red to blue", 120, 0, 0, Rgb(255, 0, 0), Rgb(0, 0, 255)},
        {"hue 120 turns green to red", 120, 0, 0, Rgb(0, 255, 0), Rgb(255, 0, 0)},
        {"hue 120 turns blue to green", 120, 0, 0, Rgb(0, 0, 255), Rgb(0, 255, 0)},
        {"hue 360 keeps orange", 360, 0, 0, Rgb(255, 128, 0), Rgb(255, 128, 0)},
        {"grey keeps its level under a hue turn", 200, 0, 0, Rgb(90, 90, 90), Rgb(90, 90, 90)},
        {"grey keeps its level at saturation 100", 0, 100, 0, Rgb(90, 90, 90), Rgb(90, 90, 90)},
        {"saturation -100 turns red white", 0, -100, 0, Rgb(255, 0, 0), Rgb(255, 255, 255)},
        {"saturation -100 gives the grey of the largest channel", 0, -100, 0, Rgb(30, 200, 7),
         Rgb(200, 200, 200)},
        {"saturation 50 doubles 0.25", 0, 50, 0, Rgb(200, 175, 150), Rgb(200, 150, 100)},
        {"saturation 100 triples 0.25", 0, 100, 0, Rgb(200, 175, 150), Rgb(200, 125, 50)},
        {"saturation 100 is limited to 1", 0, 100, 0, Rgb(200, 100, 50), Rgb(200, 67, 0)},
        {"brightness 100 gives the brightest colour", 0, 0, 100, Rgb(100, 50, 0), Rgb(255, 128, 0)},
        {"brightness -100 gives black", 0, 0, -100, Rgb(100, 50, 20), Rgb(0, 0, 0)},
        {"brightness -50 halves", 0, 0, -50, Rgb(200, 100, 0), Rgb(100, 50, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FxHSB::Adjust(c.in, c.hue, c.saturation, c.brightness), c.out) << c.what;

    // The render gives the same as one colour's adjustment.
    std::unique_ptr<Effect> effect = Make(kEffectIdHSB);
    ASSERT_NE(effect, nullptr);
    AsHSB(*effect).Hue = 120;
    Pictures p;
    // Row 1 of the test picture holds the pure reds, so column 255 is full red, which a turn of
    // 120 makes blue. The mask leaves alpha out of the comparison.
    const std::vector<uint32_t> out = p.RenderWhole(*effect);
    EXPECT_EQ(out[kWidth + 255] & 0xFFFFFF, Rgb(0, 0, 255));
}

// Turning by a whole circle and scaling by nothing survives the single-precision round trip for
// every level of every channel.
TEST(FxHSB, AFullTurnLeavesEveryColourAsItWas)
{
    // The steps of 3 and 5 both divide 255, so the two ends of green and blue are included while
    // the loop stays near 1.1 million colours.
    for (uint32_t r = 0; r < 256; ++r)
        for (uint32_t g = 0; g < 256; g += 3)
            for (uint32_t b = 0; b < 256; b += 5)
                ASSERT_EQ(FxHSB::Adjust(Rgb(r, g, b), 360, 0, 0), Rgb(r, g, b)) << r << "," << g << "," << b;
    // The levels of green and blue that the steps above skip are covered here, one channel at a
    // time with the others at 0.
    for (uint32_t level = 0; level < 256; ++level)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(FxHSB::Adjust(level << (8 * c), 360, 0, 0), level << (8 * c)) << level;
}

TEST(FxHSB, ParametersNamesAndStoredSets)
{
    std::unique_ptr<Effect> effect = Make(kEffectIdHSB);
    ASSERT_NE(effect, nullptr);
    FxHSB& hsb = AsHSB(*effect);
    EXPECT_TRUE(hsb.IsNeutral());
    hsb.Brightness = 1;
    EXPECT_FALSE(hsb.IsNeutral());

    // Values beyond a limit are moved to that limit. Hue is not wrapped round the circle either:
    // 400 becomes 360 and not 40, and -5 becomes 0 and not 355.
    GParamSet params;
    params.SetInt("Hue", 400);
    params.SetInt("Saturation", -101);
    params.SetInt("Brightness", 101);
    hsb.LoadParamsFromSet(params);
    EXPECT_EQ(hsb.Hue, 360);
    EXPECT_EQ(hsb.Saturation, -100);
    EXPECT_EQ(hsb.Brightness, 100);
    params.SetInt("Hue", -5);
    hsb.LoadParamsFromSet(params);
    EXPECT_EQ(hsb.Hue, 0);

    // The preset replaces all three values, so the limits loaded above must be gone. It is not
    // neutral, which gives SetNeutralParams something to undo.
    hsb.SelectPreset(0);
    EXPECT_EQ(hsb.Hue, 107);
    EXPECT_EQ(hsb.Saturation, 0);
    EXPECT_EQ(hsb.Brightness, 0);
    EXPECT_TRUE(hsb.SetNeutralParams());
    EXPECT_TRUE(hsb.IsNeutral());

    std::optional<EffectParamTable> table = hsb.GetParamDescriptors();
    ASSERT_TRUE(table);
    const std::vector<unsigned char> bytes = table->ToBytes();
    EXPECT_EQ(bytes.size(), 256u);
    ASSERT_EQ(table->GetCount(), 3);
    EXPECT_EQ(table->GetEntry(0).maximum, 360);
    EXPECT_EQ(std::string(table->GetEntry(0).label.data()), "Hue");
    EXPECT_EQ(table->GetEntry(1).minimum, -100);
    EXPECT_EQ(std::string(table->GetEntry(1).label.data()), "Saturation");
    EXPECT_EQ(std::string(table->GetEntry(2).label.data()), "Brightness");
    // One above the maximum of 360: by the time the value is back in the effect it must be
    // limited, as it is for a stored set.
    table->SetValue(0, 361);
    table->SetValue(1, -20);
    table->SetValue(2, 20);
    hsb.TakeDescriptorValues(*table);
    EXPECT_EQ(hsb.Hue, 360);
    EXPECT_EQ(hsb.Saturation, -20);
    EXPECT_EQ(hsb.Brightness, 20);
}

TEST(FxHSB, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    paneltest::UseLightHeadlessDisplay();
    std::unique_ptr<Effect> effect = Make(kEffectIdHSB);
    ASSERT_NE(effect, nullptr);
    FxHSB& hsb = AsHSB(*effect);
    // The counter is in place before the panel is filled, so a change reported by UpdatePanel
    // itself would show in the check for 0 calls.
    paneltest::ChangeCounter counter(hsb);
    auto* panel = dynamic_cast<TFxHSBDlg*>(hsb.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Hue/Saturation/Brightness");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Hue:");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Saturation:");
    EXPECT_EQ(std::string(panel->Label3->GetCaption().c_str()), "Brightness:");
    EXPECT_EQ(panel->HueBar->GetMax(), 360);
    EXPECT_EQ(panel->SatBar->GetMin(), -100);

    hsb.Hue = 107;
    hsb.Saturation = -30;
    hsb.Brightness = 45;
    hsb.UpdatePanel();
    EXPECT_EQ(panel->HueBar->GetPosition(), 107);
    EXPECT_EQ(panel->HueEdit->GetPosition(), 107);
    EXPECT_EQ(panel->SatBar->GetPosition(), -30);
    EXPECT_EQ(panel->BrightEdit->GetPosition(), 45);
    EXPECT_EQ(counter.calls, 0);

    // Moving the bar writes the effect and brings the edit along.
    panel->HueBar->SetPosition(240);
    EXPECT_EQ(hsb.Hue, 240);
    EXPECT_EQ(panel->HueEdit->GetPosition(), 240);
    panel->SatEdit->SetPosition(60);
    // The edit's handler is called by hand here, as for a value the user typed. Bar and edit must
    // count one change each: if updating the partner control reported again, the total would pass
    // 2.
    panel->SatEdit->OnChange(panel->SatEdit);
    EXPECT_EQ(hsb.Saturation, 60);
    EXPECT_EQ(panel->SatBar->GetPosition(), 60);
    EXPECT_EQ(counter.calls, 2);

    paneltest::ShowAndShoot(panel, "hsb-panel.png");
}

// Makes text one word for the shell. Nothing is special inside single quotes except the quote
// itself, so each one closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string Quote(const std::string& text)
{
    std::string out = "'";
    for (char ch : text)
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

// Decodes an image to bare red, green and blue bytes, three per pixel with no header, so two files
// can be compared byte by byte whatever their PNG encoding. A failed command gives an empty
// string, which the callers' size checks catch.
std::string RgbBytes(const std::string& path)
{
    int status = 0;
    const std::string bytes = testenv::RunCommand(
        "convert-im6.q16 " + Quote(path) + " -alpha off -depth 8 rgb:- 2>/dev/null", &status);
    return status == 0 ? bytes : std::string();
}

// ImageMagick scales brightness and saturation by a percentage and turns the hue by a share of
// half a circle in the same hexcone model; that is this effect for brightness and saturation up to
// 0 (above 0 the effect follows other formulas).
TEST(FxHSBDriver, APhotoAgreesWithImageMagicksModulation)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const std::string dir = testenv::MakeScratchDir("hsb-modulate");
    const std::string input = dir + "photo.png";
    int status = 0;
    std::string log =
        testenv::RunCommand("convert-im6.q16 rose: -resize 300% -depth 8 " + Quote(input) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << log;
    const std::string source = RgbBytes(input);
    // The built-in rose picture is 70 by 46 pixels, so 300% makes it 210 by 138.
    ASSERT_EQ(source.size(), size_t(210 * 138 * 3));
    const struct
    {
        int hue, saturation, brightness;
    } cases[] = {{0, 0, -30}, {0, -60, 0}, {0, -100, -50}, {0, -25, -75}, {90, -40, -20}, {270, 0, -10}};
    for (const auto& c : cases)
    {
        const std::string name =
            std::to_string(c.hue) + "_" + std::to_string(c.saturation) + "_" + std::to_string(c.brightness);
        SCOPED_TRACE(name);
        const std::string ini = dir + name + ".ini";
        // The parameters reach the driver as a stored set in a file, so this path covers loading
        // as well as rendering.
        ASSERT_TRUE(testenv::WriteFile(ini, "[HSB]\nHue=Int[1]:" + std::to_string(c.hue) +
                                                "\nSaturation=Int[1]:" + std::to_string(c.saturation) +
                                                "\nBrightness=Int[1]:" + std::to_string(c.brightness) +
                                                "\n"));
        const std::string ours = dir + name + "-ours.png";
        log = testenv::RunCommand(std::string(FXDRIVER_PATH) + " --effect 8 --params " + Quote(ini) + " " +
                                      Quote(input) + " " + Quote(ours) + " 2>&1",
                                  &status);
        ASSERT_EQ(status, 0) << log;
        // Turning back by h degrees is a hue percentage of 100 - h / 1.8.
        const std::string theirs = dir + name + "-im.png";
        // The argument order is brightness, saturation, hue, with 100 meaning no change. The case
        // 90, -40, -20 gives 80, 60 and 50; a turn of 270 gives a hue of -50.
        const std::string modulate = std::to_string(100 + c.brightness) + "," +
                                     std::to_string(100 + c.saturation) + "," +
                                     std::to_string(100.0 - c.hue / 1.8);
        // The colour space has to be named because ImageMagick modulates in HSL by default, where
        // the same percentages give other colours.
        log = testenv::RunCommand("convert-im6.q16 " + Quote(input) +
                                      " -define modulate:colorspace=HSB -modulate " + modulate +
                                      " -depth 8 " + Quote(theirs) + " 2>&1",
                                  &status);
        ASSERT_EQ(status, 0) << log;
        const std::string a = RgbBytes(ours), b = RgbBytes(theirs);
        ASSERT_EQ(a.size(), source.size());
        ASSERT_EQ(b.size(), source.size());
        // Guards the comparison against passing with a modulation that did nothing.
        ASSERT_NE(b, source);
        int worst = 0;
        size_t at = 0;
        for (size_t i = 0; i < a.size(); ++i)
        {
            // Where char is signed, bytes from 128 up would read as negative, and neighbours such
            // as 127 and 128 would seem 255 apart; hence the casts before subtracting.
            const int d = std::abs(int((unsigned char)a[i]) - int((unsigned char)b[i]));
            if (d > worst)
            {
                worst = d;
                at = i;
            }
        }
        // Both programs round to 8 bits on their own, so a small difference is allowed. The strict
        // comparison above keeps the first byte with the largest error, and dividing by 3 gives
        // its pixel.
        EXPECT_LE(worst, 2) << "at byte " << at << " of pixel " << at / 3;
    }
}

TEST(FxHSB, OnlyLargeRectanglesReportProgressAndACancelLeavesThePicture)
{
    // A hue of 30 takes the effect out of neutral, so that a finished render would differ from the
    // untouched picture.
    CheckRowProgress<FxHSB>([](FxHSB& e) { e.Hue = 30; });
}

} // namespace
