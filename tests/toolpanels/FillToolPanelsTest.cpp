// The option panels of the gradient and flood-fill tools: what a new panel reads, the controls it
// lists in bar order, what the accessors make of the controls, and the flood-fill panel's
// tolerances kept apart from the magic wand's.
#include "FloodFillToolModeDlg.h"
#include "GcCheckBox.h"
#include "GcComboBox.h"
#include "GcGradientPicker.h"
#include "GcImage.h"
#include "GcLabel.h"
#include "GcNumEdit.h"
#include "GradientToolModeDlg.h"
#include "Gradients.h"
#include "GuiTestSupport.h"
#include "SelMagicWandToolModeDlg.h"
#include "XComboBox.h"
#include "XEdit.h"

#include <memory>

namespace
{

// Builds the option panels of the gradient and flood-fill tools with no tool or picture behind
// them, sets values on the controls the panels hand out and checks what the accessors then return.
// GetFill and GetParams gather such readings into one struct for the fill code. The combo boxes'
// host window and the current gradient are shared by the whole process, so SetUp gives out the
// window before a test makes a panel, and TearDown clears both for the next test.
class FillToolPanelsTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        GcComboBox::SetHostWindow(m_host.get());
    }
    void TearDown() override
    {
        // The accessor test sets a raw pointer to a gradient that its own unique_ptr has deleted
        // by now. Clearing it keeps it from the next test; the defaults test also counts on there
        // being no current gradient.
        Gradients::SetCurrentGradient(nullptr);
        // Cleared before the base fixture, which m_host belongs to, is torn down.
        GcComboBox::SetHostWindow(nullptr);
        GuiFixture::TearDown();
    }
    // Goes through the text of the inner edit, not SetValue, so out-of-range numbers are tried as
    // entered text.
    static void Type(GcNumEdit& edit, const char* text) { edit.GetEditControl()->SetText(text); }
    static void ExpectParams(const MagicWandParams& params, bool hsb, int a, int b, int c)
    {
        EXPECT_EQ(params.hsb, hsb);
        EXPECT_EQ(params.tolerance1, a);
        EXPECT_EQ(params.tolerance2, b);
        EXPECT_EQ(params.tolerance3, c);
    }
};

TEST_F(FillToolPanelsTest, NewGradientPanelReadsItsDefaults)
{
    GradientToolModeDlg panel;
    EXPECT_EQ(panel.GetFillMode(), 0);
    EXPECT_EQ(panel.GetRepetitions(), 0);
    EXPECT_FALSE(panel.IsMaxColors());
    EXPECT_EQ(panel.GetMaxColors(), 255);
    EXPECT_FALSE(panel.IsRepeat());
    EXPECT_EQ(panel.GetMixOp(), 0);
    EXPECT_EQ(panel.GetMixTransp(), 100);
    EXPECT_EQ(panel.GetDialog(), &panel);
    // Without a current gradient the fill has no colours.
    EXPECT_FALSE(panel.GetFill().colorAt);
    // The remaining fields are filled in even without colours, so whoever uses the fill has to
    // test colorAt before calling it.
    const GradientFill fill = panel.GetFill();
    EXPECT_EQ(fill.fillMode, 0);
    EXPECT_EQ(fill.repetitions, 0);
    EXPECT_FALSE(fill.maxColorsOn);
    EXPECT_EQ(fill.maxColors, 255);
    EXPECT_FALSE(fill.repeat);
}

TEST_F(FillToolPanelsTest, GradientPanelListsItsControlsInBarOrder)
{
    GradientToolModeDlg panel;
    const GcComponentVector& controls = panel.GetControls();
    // Stops the test here on a wrong count, since the lines below index up to 13.
    ASSERT_EQ(controls.size(), 14u);
    EXPECT_EQ(controls[0], panel.GetPicker());
    EXPECT_EQ(panel.GetPicker()->GetWidth(), 100);
    EXPECT_EQ(panel.GetPicker()->GetHeight(), 17);
    // The four dividers split the bar into picker, shape and repetitions, colour limit, repeat,
    // and mixing.
    for (size_t divider : {1u, 6u, 9u, 11u})
        EXPECT_NE(dynamic_cast<GcImage*>(controls[divider]), nullptr) << divider;
    EXPECT_EQ(dynamic_cast<GcLabel*>(controls[2])->GetCaption(), GString("Filling mode:"));
    EXPECT_EQ(controls[3], panel.GetFillModeCombo());
    // The order of the entries matters: GetFillMode returns the item's index, so Conical is 2 and
    // Rectangle 4. The last entry ends with a line break too.
    EXPECT_EQ(panel.GetFillModeCombo()->GetItemsText(),
              GString("Linear\r\nCircular\r\nConical\r\nSquare\r\nRectangle\r\n"));
    EXPECT_EQ(panel.GetFillModeCombo()->GetWidth(), 100);
    EXPECT_EQ(dynamic_cast<GcLabel*>(controls[4])->GetCaption(), GString("Repetitions:"));
    EXPECT_EQ(controls[5], panel.GetRepetitionsEdit());
    EXPECT_EQ(panel.GetRepetitionsEdit()->GetWidth(), 30);
    EXPECT_EQ(controls[7], panel.GetMaxColorsCheck());
    EXPECT_EQ(panel.GetMaxColorsCheck()->GetCaption(), GString("max. number of colors:"));
    // At least 130 pixels, and room for the text beside the box.
    EXPECT_GE(panel.GetMaxColorsCheck()->GetWidth(), 130);
    // Made just to measure its text; the caller owns it, hence the unique_ptr. Together the two
    // checks ask for the larger of 130 and the text plus 13: a text of 100 still needs 130, one of
    // 120 needs 133.
    const std::unique_ptr<GcLabel> text(ToolParamsDlg::NewLabel(49474, true));
    EXPECT_GE(panel.GetMaxColorsCheck()->GetWidth(), text->GetWidth() + 13);
    EXPECT_EQ(controls[8], panel.GetMaxColorsEdit());
    EXPECT_EQ(panel.GetMaxColorsEdit()->GetWidth(), 36);
    EXPECT_EQ(controls[10], panel.GetRepeatCheck());
    EXPECT_EQ(panel.GetRepeatCheck()->GetCaption(), GString("Repeat"));
    EXPECT_EQ(panel.GetRepeatCheck()->GetWidth(), 110);
    EXPECT_EQ(controls[12], panel.GetMixOpCombo());
    EXPECT_EQ(controls[13], panel.GetMixTranspEdit());
}

TEST_F(FillToolPanelsTest, GradientPanelAccessorsReadTheControls)
{
    GradientToolModeDlg panel;
    // The user's choices, made on the controls themselves.
    struct Shape
    {
        int index;
        int mode;
    } shapes[] = {{4, 4}, {2, 2}, {-1, 0}, {3, 3}};
    // With no item chosen (-1) the mode reads as 0. That case follows index 2, so the 0 cannot be
    // left over from a fresh panel.
    for (const Shape& s : shapes)
    {
        panel.GetFillModeCombo()->SetItemIndex(s.index, false);
        EXPECT_EQ(panel.GetFillMode(), s.mode) << s.index;
        EXPECT_EQ(panel.GetFill().fillMode, s.mode) << s.index;
    }
    struct Typed
    {
        const char* repetitions;
        int expectedRepetitions;
        const char* colours;
        int expectedColours;
    } typed[] = {{"7", 7, "12", 12}, {"250", 100, "0", 1}, {"-3", 0, "5000", 1000}};
    // Repetitions are held to 0 to 100 and colours to 1 to 1000: 250 reads as 100 and -3 as 0,
    // while 0 colours read as 1 and 5000 as 1000.
    for (const Typed& t : typed)
    {
        Type(*panel.GetRepetitionsEdit(), t.repetitions);
        Type(*panel.GetMaxColorsEdit(), t.colours);
        EXPECT_EQ(panel.GetRepetitions(), t.expectedRepetitions) << t.repetitions;
        EXPECT_EQ(panel.GetMaxColors(), t.expectedColours) << t.colours;
        EXPECT_EQ(panel.GetFill().repetitions, t.expectedRepetitions);
        EXPECT_EQ(panel.GetFill().maxColors, t.expectedColours);
    }
    panel.GetMaxColorsCheck()->SetChecked(true);
    panel.GetRepeatCheck()->SetChecked(true);
    EXPECT_TRUE(panel.IsMaxColors());
    EXPECT_TRUE(panel.IsRepeat());
    EXPECT_TRUE(panel.GetFill().maxColorsOn);
    EXPECT_TRUE(panel.GetFill().repeat);
    // Clearing one box must leave the other's flag alone.
    panel.GetRepeatCheck()->SetChecked(false);
    EXPECT_FALSE(panel.GetFill().repeat);
    EXPECT_TRUE(panel.GetFill().maxColorsOn);

    // The fill's colours are those of the gradient current when it is asked for.
    std::unique_ptr<Gradient> gradient(Gradients::CreateDefault());
    Gradients::SetCurrentGradient(gradient.get());
    const GradientFill fill = panel.GetFill();
    ASSERT_TRUE(fill.colorAt);
    for (uint32_t v : {0u, 100u, 255u})
        EXPECT_EQ(fill.colorAt(255, v), Gradients::GetColorAt(gradient.get(), 0, 255, v)) << v;
}

TEST_F(FillToolPanelsTest, NewFloodFillPanelIsOnHsbWithItsOwnTolerances)
{
    FloodFillToolModeDlg panel;
    ExpectParams(panel.GetParams(), true, 33, 33, 33);
    EXPECT_EQ(panel.GetMixOp(), 0);
    EXPECT_EQ(panel.GetMixTransp(), 100);
    EXPECT_EQ(panel.GetDialog(), &panel);
    const GcComponentVector& controls = panel.GetControls();
    ASSERT_EQ(controls.size(), 11u);
    EXPECT_EQ(dynamic_cast<GcLabel*>(controls[0])->GetCaption(), GString("Tolerance"));
    EXPECT_EQ(controls[1], panel.GetColorModelCombo());
    // Label and edit alternate from index 2: for i = 2 the label is at 6 and the edit at 7, just
    // before the divider at 8.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NE(dynamic_cast<GcLabel*>(controls[size_t(2 + 2 * i)]), nullptr) << i;
        EXPECT_EQ(controls[size_t(3 + 2 * i)], panel.GetToleranceEdit(i)) << i;
    }
    EXPECT_NE(dynamic_cast<GcImage*>(controls[8]), nullptr);
    EXPECT_EQ(controls[9], panel.GetMixOpCombo());
    EXPECT_EQ(controls[10], panel.GetMixTranspEdit());

    // Switching the flood fill's model shows the RGB values it keeps; the magic wand's panel
    // keeps settings of its own.
    panel.GetToleranceEdit(0)->SetValue(5);
    // ApplyColorModel swaps the numbers in the three edits for those of the chosen model. The HSB
    // set, now 5, 33, 33, has to survive the trip to RGB and come back below.
    panel.GetColorModelCombo()->SetItemIndex(MagicWandToolModeDlg::ModelRGB, false);
    panel.ApplyColorModel();
    ExpectParams(panel.GetParams(), false, 10, 10, 10);
    // Made while the flood-fill panel stands on RGB with 10, 10, 10; shared settings would show up
    // here as those values.
    SelMagicWandToolModeDlg wand;
    ExpectParams(wand.GetParams(), true, 33, 33, 33);
    panel.GetColorModelCombo()->SetItemIndex(MagicWandToolModeDlg::ModelHSB, false);
    panel.ApplyColorModel();
    ExpectParams(panel.GetParams(), true, 5, 33, 33);
    Type(*panel.GetMixTranspEdit(), "40");
    panel.GetMixOpCombo()->SetItemIndex(3, false);
    EXPECT_EQ(panel.GetMixTransp(), 40);
    EXPECT_EQ(panel.GetMixOp(), 3);
}

} // namespace
