// The new-picture dialog and the New command: the values of the first use, the standard sizes,
// what OK keeps for the next dialog and Cancel does not, the paper colour kept as chosen while
// only its swatch goes through the monitor gamma, and the untitled numbers New uses up.
#include "TNewDialog.h"
#include "FileCommands.h"

#include "CtColorChooser.h"
#include "GcButton.h"
#include "GcNumEdit.h"
#include "Layer.h"
#include "MainFormFilesFixture.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "TComboBox.h"
#include "TGroupBox.h"
#include "XEdit.h"

#include <memory>
#include <string>

namespace
{

// Each test gives a script that acts on the dialog while it is modal and has to end it itself, by
// a button or Esc. Results are copied into the test's locals and mostly checked once the dialog
// has closed. The remembered values are static and outlive each dialog, so they are reset around
// every test.
class TNewDialogTest : public apptest::MainFormFilesFixture
{
  protected:
    void SetUp() override
    {
        MainFormFilesFixture::SetUp();
        // Without this, a test that ended with OK would change the start values seen by the next
        // test in the same process.
        TNewDialog::RememberedValues() = TNewDialog::Remembered();
    }
    void TearDown() override
    {
        TNewDialog::RememberedValues() = TNewDialog::Remembered();
        MainFormFilesFixture::TearDown();
    }

    // A copy of the dialog's values that stays usable after the dialog is gone. The defaulted
    // comparison lets one EXPECT_EQ check all six fields.
    struct Shown
    {
        int index;
        int width;
        int height;
        int dpiX;
        int dpiY;
        uint32_t paper;
        bool operator==(const Shown&) const = default;
    };
    // The values are matched to the fields of Shown by position. Five of them are ints, so a
    // swapped pair would still compile.
    static Shown Read(TNewDialog& dialog)
    {
        return {dialog.StandardBox->GetItemIndex(),
                dialog.GetNewWidth(),
                dialog.GetNewHeight(),
                dialog.GetDpiX(),
                dialog.GetDpiY(),
                dialog.GetPaperColor()};
    }
    // Returns null after recording a failure when another form came up, so callers must test the
    // result before using it.
    static TNewDialog* Dialog(TCustomForm* form)
    {
        auto* dialog = dynamic_cast<TNewDialog*>(form);
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    // Runs a new dialog; the script gets it once it shows. Its modal result.
    int Run(const std::function<void(TNewDialog*)>& script)
    {
        // Stays -1 if the dialog never ran, which matches neither mrOk nor mrCancel.
        int result = -1;
        // Declared outside the lambda, so the dialog outlives its modal run and is destroyed when
        // Run returns. A script must therefore copy out whatever the test checks later.
        std::unique_ptr<TNewDialog> dialog;
        WhileModal(
            [&]
            {
                dialog = std::make_unique<TNewDialog>(m_form.get());
                result = dialog->RunModal();
            },
            [&](TCustomForm* form)
            {
                if (TNewDialog* shown = Dialog(form))
                    script(shown);
            });
        return result;
    }
    // Presses and releases one key. The text goes with the press only; keys such as VK_UP are sent
    // without any.
    void Key(uint32_t vk, const std::string& text = {})
    {
        m_display->InjectKey(vk, true, text);
        m_display->InjectKey(vk, false);
    }
    // Types the digits into the edit over what it shows.
    void TypeInto(GcNumEdit* edit, const std::string& digits)
    {
        edit->GetEditControl()->SetFocus();
        // With everything selected, the first digit replaces the old value: typing 500 over 800
        // gives 500, not a mix of both.
        edit->GetEditControl()->SelectAll();
        for (char digit : digits)
            Key('0' + (digit - '0'), std::string(1, digit));
        // Typed before the focus moves on.
        Pump();
    }
    // The dialog's pixels once painted, saved under the name when shots are asked for, and the
    // colour its paper swatch shows.
    uint32_t SwatchShown(TNewDialog* dialog, const std::string& shotName)
    {
        // Messages still waiting are handled first, then painting is forced, then whatever the
        // painting posted is handled, so that the pixels read below are up to date.
        Pump();
        UpdateWindow(dialog->GetHandle());
        Pump();
        const raster::OwnedSurface shot = win32::ReadWindowPixels(dialog->GetHandle());
        Save(shot, shotName);
        const GRect field = dialog->ColorChooser->GetBoundsRect();
        // The chooser lies on its group box: its place in the dialog's window.
        POINT at{field.left + CtColorChooser::kFieldLeft + 4, field.top + CtColorChooser::kFieldTop + 4};
        // The chooser's bounds are relative to GroupBox1, so the point is moved into the dialog's
        // client coordinates. The shot starts at the corner of the window frame, which is why the
        // frame margins are added afterwards.
        MapWindowPoints(dialog->GroupBox1->GetHandle(), dialog->GetHandle(), &at, 1);
        const GRect margins = dialog->GetFrameMargins();
        return PixelAt(shot, margins.left + at.x, margins.top + at.y);
    }
    // Uses the button's bounds as dialog coordinates, so it suits only buttons that lie directly
    // on the dialog.
    void ClickButton(TNewDialog* dialog, GcButton* button) { ClickCentre(dialog, button->GetBoundsRect()); }
};

TEST_F(TNewDialogTest, TheFirstDialogShowsTheStartValues)
{
    Shown shown{};
    std::vector<std::string> items;
    uint32_t swatch = 0;
    EXPECT_EQ(Run(
                  [&](TNewDialog* dialog)
                  {
                      shown = Read(*dialog);
                      swatch = SwatchShown(dialog, "new-picture-dialog");
                      for (int i = 0; i < dialog->StandardBox->GetItems()->GetCount(); ++i)
                          items.push_back(dialog->StandardBox->GetItems()->GetStrings(i).c_str());
                      EXPECT_EQ(std::string(dialog->GetCaption().GetData()), "New image");
                      EXPECT_EQ(dialog->GetClientWidth(), 254);
                      EXPECT_EQ(dialog->GetClientHeight(), 283);
                      ClickButton(dialog, dialog->OkButton.get());
                  }),
              mrOk);
    // Index 5 is the sixth entry of the list below, "800 x 600", and agrees with the width and
    // height.
    EXPECT_EQ(shown, (Shown{5, 800, 600, 72, 72, 0xFFFFFF}));
    EXPECT_EQ(swatch, 0xFFFFFFu);
    EXPECT_EQ(items, (std::vector<std::string>{"32 x 32", "64 x 64", "120 x 100", "320 x 200", "640 x 480",
                                               "800 x 600", "1024 x 768", "1280 x 1024", "1600 x 1200"}));
}

TEST_F(TNewDialogTest, AStandardSizeFillsWidthAndHeight)
{
    Shown shown{};
    // Up three rows from "800 x 600" in the list.
    EXPECT_EQ(Run(
                  [&](TNewDialog* dialog)
                  {
                      // The arrow keys go to the focused control, so the list needs the focus
                      // first.
                      dialog->StandardBox->SetFocus();
                      Key(VK_UP);
                      Key(VK_UP);
                      Key(VK_UP);
                      Pump();
                      // Read before the click, while the dialog is still open.
                      shown = Read(*dialog);
                      ClickButton(dialog, dialog->CancelButton.get());
                  }),
              mrCancel);
    // Index 5 less three rows is 2, "120 x 100". Resolution and paper colour do not depend on the
    // chosen size.
    EXPECT_EQ(shown, (Shown{2, 120, 100, 72, 72, 0xFFFFFF}));
    // Cancel kept nothing.
    EXPECT_EQ(TNewDialog::RememberedValues().standardIndex, 5);
    EXPECT_EQ(TNewDialog::RememberedValues().width, 800);
}

TEST_F(TNewDialogTest, OkKeepsTypedValuesForTheNextDialogAndCancelDoesNot)
{
    EXPECT_EQ(Run(
                  [&](TNewDialog* dialog)
                  {
                      dialog->StandardBox->SetItemIndex(4);
                      // The handler is called by hand and fills in 640 x 480. It has to come
                      // before the typing, or it would overwrite the typed width and height.
                      dialog->StandardBoxChange(dialog->StandardBox);
                      TypeInto(dialog->WidthEdit.get(), "500");
                      TypeInto(dialog->HeightEdit.get(), "400");
                      TypeInto(dialog->DpiXEdit.get(), "300");
                      Pump();
                      ClickButton(dialog, dialog->OkButton.get());
                  }),
              mrOk);
    // Typing does not change the list's choice.
    Shown next{};
    EXPECT_EQ(Run(
                  [&](TNewDialog* dialog)
                  {
                      next = Read(*dialog);
                      // This 33 must not reach the remembered width, which is still 500 after Esc.
                      TypeInto(dialog->WidthEdit.get(), "33");
                      // Esc is Cancel.
                      Pump();
                      Key(VK_ESCAPE);
                  }),
              mrCancel);
    // The list still stands at index 4, "640 x 480", although 500 x 400 was typed. Only the
    // horizontal resolution was changed, so the vertical one keeps its 72.
    EXPECT_EQ(next, (Shown{4, 500, 400, 300, 72, 0xFFFFFF}));
    EXPECT_EQ(TNewDialog::RememberedValues().width, 500);
}

TEST_F(TNewDialogTest, WithMonitorGammaOnlyTheSwatchIsCorrected)
{
    BuildGammaTables(true, 2.2, 1.0, 0.5);
    const uint32_t paper = 0x806040;
    const uint32_t corrected = ApplyChannelTables(paper, MonitorGammaTable.data());
    // If the tables left this colour unchanged, the checks below could not tell a corrected swatch
    // from an uncorrected one.
    ASSERT_NE(corrected, paper);
    TNewDialog::RememberedValues().paperColor = paper;
    // Each OK stores the colour that the next dialog starts from. If the corrected colour were
    // stored instead of the chosen one, it would be corrected again on every use and drift away
    // from 0x806040.
    for (int use = 0; use < 3; ++use)
    {
        uint32_t swatch = 0;
        uint32_t chooser = 0;
        uint32_t shownPaper = 0;
        EXPECT_EQ(Run(
                      [&](TNewDialog* dialog)
                      {
                          shownPaper = dialog->GetPaperColor();
                          chooser = dialog->ColorChooser->GetColor();
                          swatch = SwatchShown(dialog, "new-picture-dialog-gamma");
                          ClickButton(dialog, dialog->OkButton.get());
                      }),
                  mrOk);
        // Confirmed unchanged, the colour comes back as it was, however often.
        EXPECT_EQ(shownPaper, paper) << use;
        EXPECT_EQ(chooser, corrected) << use;
        EXPECT_EQ(swatch, corrected) << use;
        EXPECT_EQ(TNewDialog::RememberedValues().paperColor, paper) << use;
    }
}

TEST_F(TNewDialogTest, NewUsesUpANumberEvenWhenCancelled)
{
    // Goes through the main window's command, so numbering and picture creation take part. It
    // returns what WhileModal returns, not the modal result: the cancelled run gives 1 as well.
    const auto newCommand = [this](const std::function<void(TNewDialog*)>& script)
    {
        return WhileModal([this] { m_form->Files().FileNew1Execute(nullptr); },
                          [&](TCustomForm* form)
                          {
                              if (TNewDialog* dialog = Dialog(form))
                                  script(dialog);
                          });
    };
    const auto ok = [this](TNewDialog* dialog) { ClickButton(dialog, dialog->OkButton.get()); };
    EXPECT_EQ(newCommand(
                  [&](TNewDialog* dialog)
                  {
                      dialog->StandardBox->SetItemIndex(2);
                      dialog->StandardBoxChange(dialog->StandardBox);
                      // Only the vertical resolution is changed, so 72 by 150 would show up a swap
                      // of the two.
                      TypeInto(dialog->DpiYEdit.get(), "150");
                      Pump();
                      ok(dialog);
                  }),
              1);
    EXPECT_EQ(newCommand([&](TNewDialog* dialog) { ClickButton(dialog, dialog->CancelButton.get()); }), 1);
    // Changes the paper colour alone. The third run confirms the dialog untouched and so takes 120
    // x 100 from the first one.
    TNewDialog::RememberedValues().paperColor = 0x336699;
    EXPECT_EQ(newCommand(ok), 1);

    // An ASSERT, because the frames are accessed by index below.
    ASSERT_EQ(m_panel->GetFrames().size(), 2u);
    std::vector<std::string> names;
    for (SkinForm* form : m_panel->GetFrames())
        names.push_back(dynamic_cast<TPicFrame*>(form)->GetPicture()->GetFileName().GetData());
    // The cancelled second run used up number 2 and left no window.
    EXPECT_EQ(names, (std::vector<std::string>{"Unnamed1", "Unnamed3"}));

    BV::Picture* first = dynamic_cast<TPicFrame*>(m_panel->GetFrames()[0])->GetPicture();
    EXPECT_EQ(first->GetSize(), GPoint(120, 100));
    EXPECT_EQ(first->GetResolutionX(), 72.0);
    EXPECT_EQ(first->GetResolutionY(), 150.0);
    // The last pixel of 120 x 100, so the fill reaches the far corner. The layer holds the 24-bit
    // paper colour with full alpha above it: 0xFFFFFF becomes 0xFFFFFFFF.
    EXPECT_EQ(*first->GetLayer(0)->GetPixels()->GetPixelPtr(119, 99), 0xFFFFFFFFu);
    BV::Picture* third = dynamic_cast<TPicFrame*>(m_panel->GetFrames()[1])->GetPicture();
    EXPECT_EQ(third->GetSize(), GPoint(120, 100));
    EXPECT_EQ(*third->GetLayer(0)->GetPixels()->GetPixelPtr(0, 0), 0xFF336699u);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(TNewDialogTest, APictureTooLargeForMemoryIsReportedWithoutAWindow)
{
    // 32000 x 32000 pixels take 4 GB, more than a pixel block may hold.
    EXPECT_EQ(WhileModal([this] { m_form->Files().FileNew1Execute(nullptr); },
                         [&](TCustomForm* form)
                         {
                             TNewDialog* dialog = Dialog(form);
                             // Inside the lambda, ASSERT leaves only the script and not the test.
                             ASSERT_NE(dialog, nullptr);
                             TypeInto(dialog->WidthEdit.get(), "32000");
                             TypeInto(dialog->HeightEdit.get(), "32000");
                             ClickButton(dialog, dialog->OkButton.get());
                         }),
              1);
    // The dialog was confirmed with OK, yet no picture window may remain; the single message is
    // all the user gets.
    EXPECT_TRUE(m_panel->GetFrames().empty());
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Insufficient memory for selected operation."});
}

} // namespace
