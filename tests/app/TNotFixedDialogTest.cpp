// The question whether to apply an effect before its session ends: its texts with the effect's
// name in quotes, each button's result, the check box mirroring the remembered keep-paint-layer
// value, and the core's question answered through it.
#include "TNotFixedDialog.h"

#include "CoreHost.h"
#include "GcButton.h"
#include "GcCheckBox.h"
#include "GcImage.h"
#include "InstallHosts.h"
#include "MainFormFilesFixture.h"
#include "Picture.h"
#include "RealSkinColors.h"
#include "SkinColors.h"
#include "TCheckBox.h"
#include "TLabel.h"

#include <memory>
#include <string>

namespace
{

// Run shows the dialog modally and hands it to a script, which must end it by a button or the
// close box. Tests that only look at texts or layout construct the dialog without running it.
class TNotFixedDialogTest : public apptest::MainFormFilesFixture
{
  protected:
    // Runs a dialog; the script gets it once it shows. Its modal result.
    int Run(const GString& name, bool painted, bool showCheckBox,
            const std::function<void(TNotFixedDialog*)>& script)
    {
        // Differs from every result of the dialog, so a run that never took place fails the
        // comparison.
        int result = -1;
        WhileModal(
            [&]
            {
                // Lives only inside this lambda. It is gone once WhileModal returns, so scripts
                // copy what they want to check into the test's locals.
                TNotFixedDialog dialog(m_form.get(), name, painted, showCheckBox);
                result = dialog.RunModal();
            },
            [&](TCustomForm* form)
            {
                auto* dialog = dynamic_cast<TNotFixedDialog*>(form);
                // Leaves only this lambda, so the script is never called with a null dialog.
                ASSERT_NE(dialog, nullptr);
                script(dialog);
            });
        return result;
    }
    // Takes the control's bounds as dialog coordinates, which holds for controls placed directly
    // on the dialog.
    void Click(TNotFixedDialog* dialog, GcComponent* control)
    {
        ClickCentre(dialog, control->GetBoundsRect());
    }
    // Paints the dialog up to date before reading its pixels. The result includes the window
    // frame, so positions inside the dialog need the frame margins added.
    raster::OwnedSurface Shoot(TNotFixedDialog* dialog, const std::string& name)
    {
        Pump();
        UpdateWindow(dialog->GetHandle());
        Pump();
        raster::OwnedSurface shot = win32::ReadWindowPixels(dialog->GetHandle());
        Save(shot, name);
        return shot;
    }
};

// Makes a std::string, so comparisons with literals go by content and not by pointer.
std::string Text(const GString& text)
{
    return text.GetData();
}

// Gives left, top, width and height, not the right and bottom edges: a control from (8, 72) to
// (108, 97) gives {8, 72, 100, 25}.
std::vector<int> Bounds(GcComponent* control)
{
    const GRect r = control->GetBoundsRect();
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Each case: the effect's name, the painted flag, the question.
TEST_F(TNotFixedDialogTest, AsksWithTheEffectsNameInQuotes)
{
    struct Case
    {
        const char* name;
        bool painted;
        const char* question;
    };
    // The name "100% %s" must appear unchanged, which would fail if it were taken as a format
    // string. An empty name leaves just the two quotes.
    const Case cases[] = {
        {"Blur", false, "Do you want to apply the effect 'Blur'?"},
        {"Blur", true, "Do you want to fix the painted effect 'Blur'?"},
        {"Add noise", false, "Do you want to apply the effect 'Add noise'?"},
        {"100% %s", true, "Do you want to fix the painted effect '100% %s'?"},
        {"", false, "Do you want to apply the effect ''?"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Never run: the texts must be complete once the dialog is constructed.
        TNotFixedDialog dialog(m_form.get(), c.name, c.painted, false);
        EXPECT_EQ(Text(dialog.GetText()), c.question);
        EXPECT_EQ(std::string(dialog.Label1->GetCaption().c_str()), c.question);
    }
}

TEST_F(TNotFixedDialogTest, HasItsControlsInPlace)
{
    // Both variants share one layout. Without the check box the dialog keeps its size and the
    // buttons do not move up.
    for (const bool showCheckBox : {false, true})
    {
        SCOPED_TRACE(showCheckBox ? "with check box" : "without check box");
        TNotFixedDialog dialog(m_form.get(), "Blur", false, showCheckBox);
        EXPECT_TRUE(dialog.IsSkinApplied());
        EXPECT_EQ(Text(dialog.GetCaption()), "Warning!");
        EXPECT_EQ(dialog.GetClientWidth(), 346);
        EXPECT_EQ(dialog.GetClientHeight(), 101);
        // An ASSERT, because the icon's bounds are read next.
        ASSERT_NE(dialog.Image1, nullptr) << "the skins' warning icon";
        EXPECT_EQ(Bounds(dialog.Image1.get()), (std::vector<int>{8, 8, 32, 32}));
        TLabel* label = dialog.Label1;
        EXPECT_TRUE(label->GetWordWrap());
        EXPECT_EQ(
            (std::vector<int>{label->GetLeft(), label->GetTop(), label->GetWidth(), label->GetHeight()}),
            (std::vector<int>{48, 8, 297, 33}));
        EXPECT_EQ(dialog.CheckBox->IsVisible(), showCheckBox);
        // Checked for the hidden box too, which keeps its place.
        EXPECT_EQ(Bounds(dialog.CheckBox.get()), (std::vector<int>{48, 42, 297, 25}));
        EXPECT_EQ(std::string(dialog.CheckBox->GetCheckBox()->GetCaption().c_str()),
                  "Take over drawing layer");
        EXPECT_EQ(std::string(dialog.CheckBox->GetPeer()->GetHint().c_str()),
                  "Drawing layer is used for the next effect.");
        struct Expected
        {
            GcButton* button;
            const char* caption;
            int left;
        };
        // Three buttons of width 100 with gaps of 16: 8 to 108, 124 to 224 and 240 to 340, within
        // a client width of 346.
        for (const Expected& e : {Expected{dialog.ApplyButton.get(), "Apply", 8},
                                  Expected{dialog.DoNotApplyButton.get(), "Do not apply", 124},
                                  Expected{dialog.CancelButton.get(), "Cancel", 240}})
        {
            EXPECT_EQ(Text(e.button->GetButtonCaption()), e.caption);
            EXPECT_EQ(Bounds(e.button), (std::vector<int>{e.left, 72, 100, 25})) << e.caption;
        }
    }
}

// Each case: how the dialog is left, the result.
TEST_F(TNotFixedDialogTest, EachButtonGivesItsResult)
{
    struct Case
    {
        const char* how;
        // A function and not a button pointer, since the table is built before any dialog exists.
        // Lambdas without captures convert to this type.
        GcButton* (*button)(TNotFixedDialog*); // none: the close box
        int result;
    };
    const Case cases[] = {
        {"Apply", [](TNotFixedDialog* d) { return d->ApplyButton.get(); }, 6},
        {"Do not apply", [](TNotFixedDialog* d) { return d->DoNotApplyButton.get(); }, 7},
        {"Cancel", [](TNotFixedDialog* d) { return d->CancelButton.get(); }, 2},
        {"close box", nullptr, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        EXPECT_EQ(Run("Blur", false, true,
                      [&](TNotFixedDialog* dialog)
                      {
                          // The last case has no button and closes the window instead, which must
                          // count as Cancel.
                          if (c.button)
                              Click(dialog, c.button(dialog));
                          else
                              dialog->CloseWindow();
                      }),
                  c.result);
    }
    // Ties the plain numbers used in the tables of these tests to the dialog's named results.
    EXPECT_EQ(int(TNotFixedDialog::ResultApply), 6);
    EXPECT_EQ(int(TNotFixedDialog::ResultDoNotApply), 7);
    EXPECT_EQ(int(TNotFixedDialog::ResultCancel), 2);
}

// Each case: the remembered value before, whether the box shows and is clicked, the button that
// ends the dialog; what the box showed and the remembered value after.
TEST_F(TNotFixedDialogTest, TheCheckBoxMirrorsTheRememberedValue)
{
    struct Case
    {
        bool before;
        bool shown;
        bool clicked;
        int result;
        bool after;
    };
    // With the box hidden, the value survives all three buttons. Shown but not clicked, it stays
    // as well. Clicked, it flips whichever button ends the dialog, so even Cancel keeps the new
    // value: false, clicked, result 2 gives true.
    const Case cases[] = {
        {false, false, false, 6, false}, {true, false, false, 6, true},  {true, false, false, 2, true},
        {true, false, false, 7, true},   {false, true, false, 7, false}, {true, true, false, 6, true},
        {false, true, true, 6, true},    {true, true, true, 7, false},   {false, true, true, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.before << c.shown << c.clicked << c.result);
        // Set before Run constructs the dialog, because the box has to show this value when it
        // appears.
        g_config.keepPaintLayerAtEffectSwitch = c.before;
        // Starts as the opposite of the expected value, so the check below fails if the script
        // never ran.
        bool showed = !c.before;
        const int result = Run("Blur", true, c.shown,
                               [&](TNotFixedDialog* dialog)
                               {
                                   showed = dialog->CheckBox->IsChecked();
                                   if (c.clicked)
                                   {
                                       Click(dialog, dialog->CheckBox.get());
                                       // Lets the click on the box take effect before the dialog
                                       // is ended.
                                       Pump();
                                   }
                                   // Picks the button from the expected result; anything other
                                   // than 6 or 7 means Cancel.
                                   GcButton* end = c.result == 6   ? dialog->ApplyButton.get()
                                                   : c.result == 7 ? dialog->DoNotApplyButton.get()
                                                                   : dialog->CancelButton.get();
                                   Click(dialog, end);
                               });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(showed, c.before) << "the box shows the remembered value";
        EXPECT_EQ(g_config.keepPaintLayerAtEffectSwitch, c.after);
    }
}

// The core asks through its host; the program's host answers with this dialog.
TEST_F(TNotFixedDialogTest, TheCoresQuestionIsAnsweredThroughTheDialog)
{
    // A copy of the host table, put back at the end so that the hosts installed here do not reach
    // other tests. A failed ASSERT in the script below leaves only the lambda, so the restoring
    // lines still run.
    const CoreHost savedCoreHost = g_coreHost;
    InstallHosts();
    struct Case
    {
        bool painted;
        bool offer;
        int button; // 0 apply, 1 do not apply, 2 cancel
        int answer;
    };
    // One case for each button. Cancel comes back to the core as KeepEffectSession, so the
    // dialog's result has to be translated into the core's own answer.
    for (const Case& c :
         {Case{false, false, 0, CoreHost::ApplyEffect}, Case{true, true, 1, CoreHost::DoNotApplyEffect},
          Case{true, false, 2, CoreHost::KeepEffectSession}})
    {
        std::string question;
        // Opposite of the expected value, so an unasked question is noticed.
        bool boxShown = !c.offer;
        int answer = -1;
        // The call returns only after the script has clicked a button, just as the core would wait
        // for its answer.
        WhileModal([&] { answer = g_coreHost.AskApplyEffect("Sharpen", c.painted, c.offer); },
                   [&](TCustomForm* form)
                   {
                       auto* dialog = dynamic_cast<TNotFixedDialog*>(form);
                       ASSERT_NE(dialog, nullptr);
                       question = Text(dialog->GetText());
                       boxShown = dialog->CheckBox->IsVisible();
                       // The order must match the numbers in Case::button.
                       GcButton* buttons[] = {dialog->ApplyButton.get(), dialog->DoNotApplyButton.get(),
                                              dialog->CancelButton.get()};
                       Click(dialog, buttons[c.button]);
                   });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(question, c.painted ? "Do you want to fix the painted effect 'Sharpen'?"
                                      : "Do you want to apply the effect 'Sharpen'?");
        EXPECT_EQ(boxShown, c.offer);
    }
    RemoveHosts();
    g_coreHost = savedCoreHost;
}

TEST_F(TNotFixedDialogTest, LooksWithTheRealSkins)
{
    // A named object, so it lives until the end of the test and covers both dialogs.
    const apptest::RealSkinColors colors;
    for (const bool showCheckBox : {false, true})
    {
        SCOPED_TRACE(showCheckBox ? "with check box" : "without check box");
        // The box mirrors this value, so it appears ticked in the shot that includes it.
        g_config.keepPaintLayerAtEffectSwitch = true;
        int width = 0;
        int height = 0;
        // The flag also serves as the painted flag, so the two shots cover both wordings of the
        // question.
        Run("Add noise", showCheckBox, showCheckBox,
            [&](TNotFixedDialog* dialog)
            {
                const raster::OwnedSurface shot =
                    Shoot(dialog, showCheckBox ? "apply-question-checkbox" : "apply-question");
                const GRect margins = dialog->GetFrameMargins();
                // Taking off the frame leaves the client area, expected to be 346 x 101 below.
                width = shot.width - margins.left - margins.right;
                height = shot.height - margins.top - margins.bottom;
                // The skin's dialog colour around the text and behind the check box; the icon drawn.
                const GColor& bg = g_skinColors[kDialogBgColor];
                // The skin's channels have 16 bits. The high byte of each is packed as 0xRRGGBB to
                // compare with a pixel: a red of 0xF0F0 contributes 0xF0.
                const uint32_t background = (bg.red >> 8) << 16 | (bg.green >> 8) << 8 | (bg.blue >> 8);
                // Takes client coordinates and adds the frame margins, since the shot begins at
                // the frame's corner.
                auto at = [&](int x, int y) { return PixelAt(shot, margins.left + x, margins.top + y); };
                // Above the label, which starts at y 8, so no text can cover this pixel.
                EXPECT_EQ(at(340, 4), background);
                EXPECT_EQ(at(48 + 290, 42 + 12), background) << "right end of the check box's row";
                // The point (24, 30) lies inside the icon's square from 8 to 40.
                EXPECT_NE(at(8 + 16, 8 + 22), background) << "the warning icon";
                // Ends the dialog, so it comes after all the pixels have been read.
                Click(dialog, dialog->CancelButton.get());
            });
        // Checked outside the script, where the initial zeros would reveal that it never ran.
        EXPECT_EQ(width, 346);
        EXPECT_EQ(height, 101);
    }
}

} // namespace
