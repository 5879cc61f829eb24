// Gamma correction: a curve per channel, identity at gamma 1 for every level, gammas kept within
// 0.25..7, the linked channels of the panel, and ImageMagick's gamma on a photo.
#include "FxGamma.h"
#include "TFxGammaDlg.h"
#include "ToneGammaTable.h"

#include "GFunctor.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TCheckBox.h"
#include "TFloatEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "ToneEffectTesting.h"
#include "window.h"

#include <cstdlib>
#include <limits>
#include <memory>

namespace
{

using namespace tonetest;

// Fixture for the two rendering tests. SetUp puts default parameters, the same ramp picture and
// the same mask in place, so a test sets just the gammas it is about.
class FxGammaTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        effect.InitParams(false);
        FillRamps(source);
        FillMask(mask);
    }

    // Members are initialised in declaration order, so the comma expression calls UsePixelMemory
    // before the effect and the two pixel maps below are constructed. Moving this member below
    // them, or the call into SetUp, would make it run after their constructors. The value true
    // itself carries no meaning.
    bool m_memory = (testenv::UsePixelMemory(), true);
    FxGamma effect;
    PixMapARGB32 source{GPoint(kWidth, kHeight)};
    PixChannel mask{GPoint(kWidth, kHeight)};
};

TEST_F(FxGammaTest, EachChannelThroughItsOwnCurve)
{
    // Three different gammas, so that a mix-up of channels or tables shows in the result. Green at
    // 1 must pass through untouched next to two channels that change.
    effect.Red = 2.0f;
    effect.Green = 1.0f;
    effect.Blue = 0.5f;
    const std::array<int, 256> red = BuildGammaTable(2.0f), blue = BuildGammaTable(0.5f);
    // Pins the truncation in the table: 255 * sqrt(64 / 255) is about 127.75, which becomes 127,
    // where rounding would give 128.
    EXPECT_EQ(red[64], 127);
    // The expected colour is put together per channel: bits 16 to 23 look up the red table, bits 8
    // to 15 are copied, and the lowest byte looks up the blue table. No alpha is set in the
    // expected value.
    CheckRender(effect, source, mask,
                [&](uint32_t c)
                { return uint32_t(red[c >> 16 & 0xFF]) << 16 | (c & 0xFF00) | uint32_t(blue[c & 0xFF]); });
    FxGamma copy;
    copy.InitParams(false);
    CheckCopyRendersAlike(effect, copy, source);
}

TEST_F(FxGammaTest, OneChannelAtGammaOneKeepsEveryLevel)
{
    // Not neutral (red differs), so it renders: green and blue must come out unchanged. (A red of
    // 1.01 would be the smallest step, but it moves no 8-bit level.)
    effect.Red = 1.05f;
    EXPECT_FALSE(effect.IsNeutral());
    const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
    const std::vector<uint32_t> in = Pixels(source);
    int redChanged = 0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        // The mask 0xFFFF compares green and blue in one step and leaves out red, which is meant
        // to move.
        ASSERT_EQ(out[i] & 0xFFFF, in[i] & 0xFFFF) << i;
        // The XOR leaves non-zero bits in the red byte just where red differs, which adds one to
        // the count. Without the count, a render that did nothing would pass the loop.
        redChanged += (out[i] ^ in[i]) >> 16 & 0xFF ? 1 : 0;
    }
    EXPECT_GT(redChanged, 0);
}

TEST(FxGamma, ParametersAreKeptWithinTheirRanges)
{
    FxGamma effect;
    effect.InitParams(false);
    EXPECT_EQ(effect.GetInfoPair(), std::make_pair(0, 1));
    EXPECT_TRUE(effect.IsNeutral());
    EXPECT_TRUE(effect.Bind);

    GParamSet params;
    // Three ways to fall below the range: a small positive value, zero and NaN. Ordered
    // comparisons with NaN are false, so a clamp has to be arranged to catch it; here it must end
    // at the lower limit, 0.25, like the other two.
    params.SetFloat("Red", 0.1f);
    params.SetFloat("Green", 0.0f);
    params.SetFloat("Blue", std::numeric_limits<float>::quiet_NaN());
    params.SetBool("Bind", false);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Red, 0.25f);
    EXPECT_EQ(effect.Green, 0.25f);
    EXPECT_EQ(effect.Blue, 0.25f);
    EXPECT_FALSE(effect.Bind);
    // The set is reused with two values replaced, so Blue is still NaN and Bind still false in
    // this second load. That is why the saved copy further down has Blue at 0.25 and Bind off.
    params.SetFloat("Red", 70.0f);
    params.SetFloat("Green", 3.3f);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Red, 7.0f);
    EXPECT_EQ(effect.Green, 3.3f);

    GParamSet saved;
    effect.SaveParamsToSet(saved);
    // The receiving effect starts from defaults (neutral, channels linked), which differ from the
    // four saved values, so a value that was not saved or not read back would show.
    FxGamma back;
    back.InitParams(false);
    back.LoadParamsFromSet(saved);
    EXPECT_EQ(back.Red, 7.0f);
    EXPECT_EQ(back.Green, 3.3f);
    EXPECT_EQ(back.Blue, 0.25f);
    EXPECT_FALSE(back.Bind);

    // Bind is off at this point, so the check below shows that the preset turns the link on again
    // as well as setting the three gammas.
    effect.SelectPreset(0);
    EXPECT_EQ(effect.Red, 2.8f);
    EXPECT_EQ(effect.Green, 2.8f);
    EXPECT_EQ(effect.Blue, 2.8f);
    EXPECT_TRUE(effect.Bind);
    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());

    // The table holds whole percent, so gamma 1 is 100. Its lower bound is 0, below the effect's
    // own limit of 0.25, which leaves the clamping to the reading side.
    EXPECT_EQ(ReadDescriptors(effect, "gamma-table"), "size=256 version=1 id=9 count=3\n"
                                                      "int 0 700 100 Red (%)\n"
                                                      "int 0 700 100 Green (%)\n"
                                                      "int 0 700 100 Blue (%)\n");
    std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table);
    // Entries 0, 1 and 2 are red, green and blue in hundredths. 250 becomes 2.5, while 0 and 900
    // lie outside the effect's range and must end at 0.25 and 7.
    table->SetValue(0, 0);
    table->SetValue(1, 250);
    table->SetValue(2, 900);
    effect.TakeDescriptorValues(*table);
    EXPECT_EQ(effect.Red, 0.25f);
    EXPECT_FLOAT_EQ(effect.Green, 2.5f);
    EXPECT_FLOAT_EQ(effect.Blue, 7.0f);
}

// Fixture that ties an effect to its own dialog and counts change notifications. UpdatePanel
// carries values from the effect to the controls; a moved bar, a typed text or the check box
// carries them back, and changed gammas reach Told through the listener.
class FxGammaPanel : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Display, pixel memory and dialog colour are set before GetPanel is called, so that the
        // dialog finds them in place.
        display::UseHeadless();
        testenv::UsePixelMemory();
        g_skinColors[kDialogBgColor] = GColor(0xD4D0C8u);
        effect.InitParams(false);
        // The effect takes over ownership of the functor, which points back to this fixture. The
        // effect is a member of the fixture, so both live in the same object.
        effect.SetListener(
            std::make_unique<GFunctor1_void<FxGammaPanel, Effect*>>(this, &FxGammaPanel::Told));
        // The cast gives null if the dialog is of another type, and the assertion then ends SetUp
        // before the pointer is used.
        panel = dynamic_cast<TFxGammaDlg*>(effect.GetPanel());
        ASSERT_NE(panel, nullptr);
        effect.UpdatePanel();
    }

    void Told(Effect*) { ++told; }

    // Types the text into the edit and leaves it for the other one, as the user does.
    void Type(TFloatEdit* edit, const char* text, TFloatEdit* next)
    {
        // The window is shown and activated before the focus moves. The first Pump lets the edit
        // take the focus, the second lets the change of focus be handled before the caller looks
        // at the effect.
        panel->Show();
        SetActiveWindow(panel->GetHandle());
        edit->SetFocus();
        Pump();
        edit->SetText(text);
        next->SetFocus();
        Pump();
    }

    // Handles the queued messages and returns when the queue is empty, since PeekMessage does not
    // wait. The limit of 10000 keeps a window that goes on producing messages, such as repeated
    // paint requests, from hanging the test.
    void Pump()
    {
        MSG msg;
        for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    FxGamma effect;
    TFxGammaDlg* panel = nullptr;
    int told = 0;
};

TEST_F(FxGammaPanel, CaptionsAndARefreshThatRewritesNothing)
{
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Gamma correction");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Red:");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Green:");
    EXPECT_EQ(std::string(panel->Label3->GetCaption().c_str()), "Blue:");
    EXPECT_EQ(std::string(panel->Channels->GetCaption().c_str()), "Connect channels");
    EXPECT_TRUE(panel->Channels->GetChecked());
    // The bars count in hundredths, so 0.25 to 7 becomes 25 to 700.
    EXPECT_EQ(panel->RedBar->GetMin(), 25);
    EXPECT_EQ(panel->RedBar->GetMax(), 700);

    // 1.234 does not fit the bar's hundredths: it shows 123 while the edit keeps 1.234. If the
    // refresh wrote the bar's position back, Red would become 1.23, so the checks below demand the
    // exact old values and no notification.
    effect.Red = 1.234f;
    effect.Green = 6.5f;
    effect.Blue = 0.3f;
    effect.Bind = false;
    effect.UpdatePanel();
    EXPECT_EQ(panel->RedBar->GetPosition(), 123);
    EXPECT_EQ(panel->GreenBar->GetPosition(), 650);
    EXPECT_EQ(panel->BlueBar->GetPosition(), 30);
    EXPECT_EQ(panel->RedEdit->GetPosition(), 1.234f);
    EXPECT_FALSE(panel->Channels->GetChecked());
    EXPECT_EQ(effect.Red, 1.234f);
    EXPECT_EQ(effect.Green, 6.5f);
    EXPECT_EQ(effect.Blue, 0.3f);
    EXPECT_EQ(told, 0);

    paneltest::ShowAndShoot(panel, "gamma-panel.png");
}

TEST_F(FxGammaPanel, LinkedChannelsMoveTogetherAndStopAtTheirLimit)
{
    effect.Blue = 7.0f;
    effect.UpdatePanel();
    // Red from 1 to 1.5: green follows by 0.5, blue stays at its limit.
    panel->RedBar->SetPosition(150);
    EXPECT_FLOAT_EQ(effect.Red, 1.5f);
    EXPECT_FLOAT_EQ(effect.Green, 1.5f);
    EXPECT_FLOAT_EQ(effect.Blue, 7.0f);
    EXPECT_EQ(panel->GreenBar->GetPosition(), 150);
    EXPECT_EQ(panel->BlueBar->GetPosition(), 700);
    EXPECT_FLOAT_EQ(panel->GreenEdit->GetPosition(), 1.5f);
    // One user action gives one notification, although two more bars and their edits were moved
    // along with it.
    EXPECT_EQ(told, 1);

    // Unlinked, each channel moves alone.
    panel->Channels->SetChecked(false);
    // Switching the link changes Bind but not a gamma, so the count stays at 1.
    EXPECT_FALSE(effect.Bind);
    EXPECT_EQ(told, 1);
    panel->GreenBar->SetPosition(300);
    EXPECT_FLOAT_EQ(effect.Green, 3.0f);
    EXPECT_FLOAT_EQ(effect.Red, 1.5f);
    EXPECT_FLOAT_EQ(effect.Blue, 7.0f);
    EXPECT_EQ(told, 2);
}

TEST_F(FxGammaPanel, ATypedGammaStaysAsTypedAndTheLinkedOnesEndInHundredths)
{
    Type(panel->RedEdit, "2.345", panel->BlueEdit);
    EXPECT_EQ(effect.Red, 2.345f);
    // The half hundredth of 2.345 is dropped on the bar, and that coarser position must not flow
    // back into Red.
    EXPECT_EQ(panel->RedBar->GetPosition(), 234);
    // 1 + 1.345 through the edit, then the bar's whole hundredths.
    EXPECT_FLOAT_EQ(effect.Green, 2.34f);
    EXPECT_FLOAT_EQ(effect.Blue, 2.34f);
    EXPECT_EQ(panel->GreenBar->GetPosition(), 234);
    EXPECT_EQ(told, 1);
    // A typed 1 in every channel makes the effect neutral again.
    panel->Channels->SetChecked(false);
    // The link is taken off first: with it on, Red going from 2.345 to 1 would also pull the other
    // two down by 1.345. Each call hands the focus to another edit, so the typed one is left.
    Type(panel->RedEdit, "1", panel->GreenEdit);
    Type(panel->GreenEdit, "1", panel->BlueEdit);
    Type(panel->BlueEdit, "1", panel->RedEdit);
    EXPECT_TRUE(effect.IsNeutral());
    panel->Hide();
}

TEST(FxGammaImageMagick, EveryPixelOfAPhotoWithinOneOfGamma)
{
    REQUIRE_TOOLS("convert-im6.q16");
    testenv::UsePixelMemory();
    const std::string size = ImageMagickSize("rose:");
    // The width and height below are constants, so the built-in picture has to have just this
    // size.
    ASSERT_EQ(size, "70x46");
    const int w = 70, h = 46;
    const std::string rgb = ImageMagickRgb("rose:");
    ASSERT_EQ(rgb.size(), size_t(w * h * 3));
    PixMapARGB32 photo(GPoint(w, h));
    FromRgb(photo, rgb);
    FxGamma effect;
    effect.InitParams(false);
    struct Case
    {
        float red, green, blue;
        const char* operation;
    } cases[] = {{2.0f, 2.0f, 2.0f, "-gamma 2"},
                 {0.45f, 0.45f, 0.45f, "-gamma 0.45"},
                 {1.7f, 0.8f, 3.5f, "-gamma 1.7,0.8,3.5"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.operation);
        effect.Red = c.red;
        effect.Green = c.green;
        effect.Blue = c.blue;
        const std::vector<uint32_t> ours = RenderWhole(effect, photo, nullptr);
        const std::string theirs = ImageMagickRgb("rose:", c.operation);
        ASSERT_EQ(theirs.size(), rgb.size());
        // Counts equal values. A third of the 9660 channel values is 3220, and more than that must
        // match exactly, so a result that is off by one nearly everywhere fails.
        int exact = 0;
        for (int i = 0; i < w * h; ++i)
            for (int ch = 0; ch < 3; ++ch)
            {
                // Channel 0 shifts by 16 (red), 1 by 8 (green) and 2 by 0 (blue), matching the
                // red, green, blue byte order of the other side.
                const int mine = int(ours[size_t(i)] >> (16 - 8 * ch) & 0xFF);
                // Plain char may be signed, in which case a level of 200 would read as -56 without
                // the cast.
                const int im = (unsigned char)theirs[size_t(i * 3 + ch)];
                ASSERT_LE(std::abs(mine - im), 1) << "pixel " << i << " channel " << ch;
                exact += mine == im;
            }
        // Truncation against rounding: most values agree, and the picture did change.
        EXPECT_GT(exact, w * h * 3 / 3);
        EXPECT_NE(theirs, rgb);
    }
}

} // namespace
