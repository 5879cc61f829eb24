// The colour dialog: the built-in swatch palette; a colour shown in the fields, the HTML code and
// the panels; typed fields against the triple and colour; a panel change; swatches taken and
// stored by drag and drop, kept after a cancelled run with the last page; every page pictured.
#include "TMyColorDialog.h"
#include "GcButton.h"
#include "GuiTestSupport.h"
#include "MonitorGammaTable.h"
#include "TColorBar.h"
#include "TColorCombinationPanel.h"
#include "TColorRectPanel.h"
#include "TColorWheelPanel.h"
#include "TCustomImageList.h"
#include "TGroupBox.h"
#include "THSBRGBPanel.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TPageControl.h"
#include "TShape.h"

#include <array>
#include <functional>
#include <string>

namespace
{

// Private message, posted to the host window, that starts a test's script from inside the dialog's
// modal loop.
constexpr UINT kScript = WM_USER + 42;
// Id of the host window's timer that ends a run with -1.
constexpr UINT_PTR kGuard = 78;

// The swatch colours and the last page are globals that outlive a dialog, so the fixture resets
// them both before and after a test; otherwise a stored swatch or a changed page would leak into
// the next one.
class TMyColorDialogTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        BuildColorSwatchPalette();
        LastPage = 0;
    }
    void TearDown() override
    {
        BuildColorSwatchPalette();
        LastPage = 0;
        GuiFixture::TearDown();
    }
    // Runs the dialog modally; once it runs, `script` injects its input. A guard timer ends a run
    // that the input did not end, with -1.
    int RunWith(TMyColorDialog& dialog, std::function<void()> script)
    {
        // Kept so that other messages still reach the host's own handling during the run, and so
        // that it can be put back afterwards.
        TWndMethod previous = m_host->GetWindowProc();
        TMyColorDialog* d = &dialog;
        m_host->SetWindowProc(
            [this, previous, script, d](TMessage& m)
            {
                if (m.Msg == kScript)
                {
                    script();
                    // Started after the script has injected its input, so the guard cannot fire
                    // ahead of the script. The clock step of 1000 that follows is well beyond the
                    // interval of 10.
                    SetTimer(m_host->GetHandle(), kGuard, 10, nullptr);
                    m_clock.Advance(1000);
                    return;
                }
                if (m.Msg == WM_TIMER && m.WParam == kGuard)
                {
                    // A window timer repeats until killed, so it is stopped at its first tick.
                    KillTimer(m_host->GetHandle(), kGuard);
                    d->SetModalResult(-1);
                    return;
                }
                previous(m);
            });
        // Posted rather than sent: RunModal blocks, and a posted message waits until its loop
        // fetches it. A sent one would run the script before the dialog is up.
        PostMessageA(m_host->GetHandle(), kScript, 0, 0);
        const int result = dialog.RunModal();
        // When the input itself ended the run, the guard may still be pending and would tick into
        // a later run.
        KillTimer(m_host->GetHandle(), kGuard);
        // The replacement holds pointers to this run's dialog and fixture, so it must not stay on
        // the host after the return.
        m_host->SetWindowProc(previous);
        return result;
    }
    static POINT ScreenCentre(TControl* control)
    {
        const TPoint p = control->ClientToScreen(TPoint(control->GetWidth() / 2, control->GetHeight() / 2));
        return {p.x, p.y};
    }
    // Only queues the input. The caller pumps, or leaves the handling to the modal loop once the
    // script returns.
    void Click(POINT p)
    {
        m_display->InjectMouseMove(p.x, p.y);
        m_display->InjectButton(p.x, p.y, 1, true);
        m_display->InjectButton(p.x, p.y, 1, false);
    }
    void Drag(POINT from, POINT to)
    {
        // Each step handled before the next, so that no move is folded into a later one.
        m_display->InjectMouseMove(from.x, from.y);
        m_display->InjectButton(from.x, from.y, 1, true);
        Pump();
        // With the button down the pointer goes 8 pixels off the press point, then onto the
        // target, then one pixel further right, where the button is released. The target must
        // still cover that last point.
        m_display->InjectMouseMove(from.x + 8, from.y + 8);
        Pump();
        m_display->InjectMouseMove(to.x, to.y);
        Pump();
        m_display->InjectMouseMove(to.x + 1, to.y);
        Pump();
        m_display->InjectButton(to.x + 1, to.y, 1, false);
    }
    // The user types into a field and moves on to the next.
    void TypeAndLeave(TMyColorDialog& dialog, TIntEdit* edit, const char* text)
    {
        // The focus goes on to RedEdit, or to GreenEdit when RedEdit is the field being typed in,
        // so the field under test really loses it.
        edit->SetFocus();
        Pump();
        // Text set from code clears the modified mark that typing leaves.
        edit->SetText(text);
        // Must follow SetText, or the mark would be lost again before the field is left.
        edit->SetModified(true);
        (edit == dialog.RedEdit ? dialog.GreenEdit : dialog.RedEdit)->SetFocus();
        Pump();
    }
    // Order used by the expected arrays: red, green, blue, hue in degrees, then saturation and
    // brightness in percent.
    static std::array<int, 6> Fields(TMyColorDialog& d)
    {
        return {d.RedEdit->GetPosition(), d.GreenEdit->GetPosition(), d.BlueEdit->GetPosition(),
                d.HueEdit->GetPosition(), d.SatEdit->GetPosition(),   d.BrightEdit->GetPosition()};
    }
    static std::string Html(TMyColorDialog& d) { return d.HTMLLabel->GetCaption().c_str(); }
};

TEST_F(TMyColorDialogTest, BuiltInPaletteRowsOfHues)
{
    struct Case
    {
        int index;
        uint32_t color;
    };
    // Colours hold red in the low byte. Rows are eight long, so index 46 is row 5, column 6.
    // Column 0 is black, column 4 the pure hue, and the columns after it go towards white; the
    // pure hues run red, yellow, green, cyan, blue, magenta.
    const Case cases[] = {
        {0, 0x000000},  {1, 0x000040},  {3, 0x0000BF},  {4, 0x0000FF},  {7, 0xBFBFFF},
        {8, 0x000000},  {10, 0x008080}, {12, 0x00FFFF}, {20, 0x00FF00}, {28, 0xFFFF00},
        {36, 0xFF0000}, {44, 0xFF00FF}, {46, 0xFF80FF}, {47, 0xFFBFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CustomColors[c.index], c.color) << c.index;
}

TEST_F(TMyColorDialogTest, BuildsItsFormWithTheProgramsTexts)
{
    TMyColorDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetClientWidth(), 397);
    EXPECT_EQ(dialog.GetClientHeight(), 273);
    EXPECT_EQ(dialog.GetCaption(), "Color");
    EXPECT_EQ(dialog.CurrentColor, 0xAA33FFu);
    const char* labels[] = {"Red", "Green", "Blue", "Hue", "Satu.", "Bright.", "\xB0", "%", "%"};
    TLabel* shown[] = {dialog.Label1, dialog.Label2, dialog.Label3, dialog.Label4, dialog.Label5,
                       dialog.Label6, dialog.Label7, dialog.Label8, dialog.Label9};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(shown[i]->GetCaption(), labels[i]) << i;
    EXPECT_EQ(dialog.GroupBox1->GetCaption(), "Current color");
    EXPECT_EQ(dialog.ColorBox->GetCaption(), "User defined colors");
    // The field stops at 359 although the triple itself can hold a hue of 360.
    EXPECT_EQ(dialog.HueEdit->GetMax(), 359);
    EXPECT_EQ(dialog.BrightEdit->GetLeft(), 184);
    // Index 9 is the second swatch of the second row, so this fixes the grid's spacing in both
    // directions.
    EXPECT_EQ(dialog.Swatches[9]->GetLeft(), 32);
    EXPECT_EQ(dialog.Swatches[9]->GetTop(), 38);
    EXPECT_EQ(dialog.Swatches[12]->GetTag(), 0x00FFFF);
    // The page comes from LastPage, which SetUp put to 0.
    EXPECT_EQ(dialog.ColorPageControl->GetActivePageIndex(), 0);
    // Each tab shows its own picture and no text.
    EXPECT_EQ(dialog.SheetIcons->GetCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        // Starts as "?" so that an empty result proves the control wrote the text, rather than
        // left the buffer untouched.
        char text[8] = "?";
        TCITEMA item{};
        item.mask = TCIF_IMAGE | TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        ASSERT_TRUE(
            SendMessageA(dialog.ColorPageControl->GetHandle(), TCM_GETITEMA, WPARAM(i), LPARAM(&item)));
        EXPECT_EQ(item.iImage, i);
        EXPECT_STREQ(text, "");
    }
}

TEST_F(TMyColorDialogTest, PureRedShowsItsFieldsAndHtmlCode)
{
    struct Case
    {
        uint32_t color;
        std::array<int, 6> fields;
        const char* html;
    };
    // The HTML code puts red first, the reverse of the stored value: 0x336699 has red 0x99, green
    // 0x66 and blue 0x33, giving #996633. Its saturation is 102/153, about 66.7 percent, and shows
    // as 66. White has neither hue nor saturation, so both show 0.
    const Case cases[] = {
        {0x0000FF, {255, 0, 0, 0, 100, 100}, "HTML code: #FF0000"},
        // Its hue works out a little under 30 and is truncated.
        {0x336699, {0x99, 0x66, 0x33, 29, 66, 60}, "HTML code: #996633"},
        {0xFFFFFF, {255, 255, 255, 0, 0, 100}, "HTML code: #FFFFFF"},
    };
    for (const Case& c : cases)
    {
        TMyColorDialog dialog(nullptr);
        // Set before Show, which is what spreads the colour to the fields and panels.
        dialog.CurrentColor = c.color;
        dialog.Show();
        Pump();
        EXPECT_EQ(Fields(dialog), c.fields) << std::hex << c.color;
        EXPECT_EQ(Html(dialog), c.html);
        EXPECT_EQ(dialog.Color1->GetTag(), static_cast<intptr_t>(c.color));
        EXPECT_EQ(dialog.HSBRGBPanel->GetColorRef(), c.color);
        float h, s, b;
        // The wheel sits on a page that is not active, yet showing the dialog hands it the triple
        // as well.
        dialog.WheelPanel->GetHSB(h, s, b);
        EXPECT_EQ(h, dialog.CurrentHSB.hue);
        EXPECT_EQ(b, dialog.CurrentHSB.brightness);
        dialog.Hide();
    }
}

TEST_F(TMyColorDialogTest, TypedFieldsUpdateTheOthers)
{
    TMyColorDialog dialog(nullptr);
    dialog.CurrentColor = 0x0000FF;
    dialog.Show();
    Pump();

    TypeAndLeave(dialog, dialog.SatEdit, "50");
    // A typed percentage gets half a percent added: 0.01 · 50 + 0.005 = 0.505. Truncating that for
    // display gives 50 again, so the field keeps what was typed. The colour follows from the same
    // value: 255 · (1 − 0.505) is about 126, or 0x7E.
    EXPECT_FLOAT_EQ(dialog.CurrentHSB.saturation, 0.505f);
    EXPECT_EQ(dialog.SatEdit->GetText(), "50");
    EXPECT_EQ(dialog.CurrentColor, 0x7E7EFFu);
    EXPECT_EQ(Fields(dialog), (std::array<int, 6>{255, 126, 126, 0, 50, 100}));
    EXPECT_EQ(Html(dialog), "HTML code: #FF7E7E");
    float h, s, b;
    dialog.RectPanel->GetHSB(h, s, b);
    EXPECT_FLOAT_EQ(s, 0.505f) << "every panel follows a typed field";
    dialog.CombinationPanel->GetHSB(h, s, b);
    EXPECT_FLOAT_EQ(s, 0.505f);

    TypeAndLeave(dialog, dialog.BrightEdit, "100");
    EXPECT_EQ(dialog.CurrentHSB.brightness, 1.0f) << "0.01 · 100 + 0.005 is cut to 1";

    TypeAndLeave(dialog, dialog.HueEdit, "120");
    // Hue is taken as typed, with no half step added.
    EXPECT_EQ(dialog.CurrentHSB.hue, 120.0f);
    EXPECT_EQ(dialog.CurrentColor, 0x7EFF7Eu);

    // An RGB field works the other way round: the colour changes first and the triple is worked
    // out from it. Red 126 with green and blue at 255 gives hue 180 and a saturation of 129/255,
    // shown as 50.
    TypeAndLeave(dialog, dialog.BlueEdit, "255");
    EXPECT_EQ(dialog.CurrentColor, 0xFFFF7Eu);
    EXPECT_FLOAT_EQ(dialog.CurrentHSB.hue, 180.0f);
    EXPECT_EQ(Fields(dialog), (std::array<int, 6>{126, 255, 255, 180, 50, 100}));
    EXPECT_EQ(dialog.HSBRGBPanel->GetColorRef(), 0xFFFF7Eu);
    dialog.Hide();
}

TEST_F(TMyColorDialogTest, APanelChangeReachesTheFieldsButNotTheHiddenPages)
{
    TMyColorDialog dialog(nullptr);
    dialog.CurrentColor = 0x00FF00;
    dialog.Show();
    Pump();
    // The hue bar of the six-bar page, moved to the top: hue 360, pure red, shown as hue 0.
    TColorBar* hue = dialog.HSBRGBPanel->GetHueBar();
    // Row 4 of the bar is its top position, which stands for 360 rather than 0.
    Click(POINT{hue->ClientToScreen(TPoint(8, 4)).x, hue->ClientToScreen(TPoint(8, 4)).y});
    Pump();
    EXPECT_EQ(dialog.CurrentHSB.hue, 360.0f);
    EXPECT_EQ(dialog.CurrentColor, 0x0000FFu);
    EXPECT_EQ(Fields(dialog), (std::array<int, 6>{255, 0, 0, 0, 100, 100}));
    float h, s, b;
    dialog.WheelPanel->GetHSB(h, s, b);
    // Still the green the dialog was shown with: unlike a typed field, a change made in a panel is
    // not passed to a page out of view.
    EXPECT_EQ(h, 120.0f) << "the wheel page is hidden and keeps its triple";
    dialog.ColorPageControl->SetActivePageIndex(1);
    // The test raises the page change itself after setting the index, and checks the wheel after
    // that handler has run.
    dialog.ColorPageControl->OnChange(dialog.ColorPageControl);
    dialog.WheelPanel->GetHSB(h, s, b);
    EXPECT_EQ(h, 360.0f) << "shown, it catches up";
    dialog.Hide();
}

TEST_F(TMyColorDialogTest, SwatchesTradeColoursAndOutliveACancelledRun)
{
    TMyColorDialog dialog(nullptr);
    dialog.CurrentColor = 0x123456;
    const int result = RunWith(dialog,
                               [&]
                               {
                                   Pump();
                                   // A click on a swatch takes its colour.
                                   Click(ScreenCentre(dialog.Swatches[12]));
                                   Pump();
                                   // Swatch 12 is the pure yellow of the second row.
                                   EXPECT_EQ(dialog.CurrentColor, 0x00FFFFu);
                                   EXPECT_EQ(Html(dialog), "HTML code: #FFFF00");
                                   // The current colour dragged onto the first swatch.
                                   dialog.CurrentColor = 0x123456;
                                   // The click before left yellow as the current colour, so both
                                   // the dialog's value and the shape's tag are set to make them
                                   // agree before the drag.
                                   dialog.Color1->SetTag(0x123456);
                                   Drag(ScreenCentre(dialog.Color1), ScreenCentre(dialog.Swatches[0]));
                                   Pump();
                                   EXPECT_EQ(dialog.Swatches[0]->GetTag(), 0x123456);
                                   // A swatch dropped on the current colour.
                                   Drag(ScreenCentre(dialog.Swatches[36]), ScreenCentre(dialog.Color1));
                                   Pump();
                                   EXPECT_EQ(dialog.CurrentColor, 0xFF0000u);
                                   // Moves off the starting page so that the LastPage check below
                                   // can tell a remembered page from the default.
                                   dialog.ColorPageControl->SetActivePageIndex(2);
                                   // A point inside the Cancel button in the dialog's client
                                   // coordinates, turned into screen coordinates for the injected
                                   // click.
                                   POINT cancel{201 + 30, 238 + 12};
                                   ClientToScreen(dialog.GetHandle(), &cancel);
                                   Click(cancel);
                               });
    // 2 is Cancel's result; had the click missed, the guard would have given -1.
    EXPECT_EQ(result, 2);
    EXPECT_EQ(CustomColors[0], 0x123456u) << "kept though the dialog was cancelled";
    EXPECT_EQ(LastPage, 2);
    // A second dialog takes its swatches and its page from the globals the first one left behind.
    TMyColorDialog next(nullptr);
    EXPECT_EQ(next.Swatches[0]->GetTag(), 0x123456);
    EXPECT_EQ(next.ColorPageControl->GetActivePageIndex(), 2);
}

TEST_F(TMyColorDialogTest, OkAndCancelEndTheRun)
{
    // Button 0 is OK and must return 1; button 1 is Cancel and must return 2.
    for (const auto& [button, expected] : {std::pair{0, 1}, std::pair{1, 2}})
    {
        TMyColorDialog dialog(nullptr);
        const int result = RunWith(dialog,
                                   [&]
                                   {
                                       GcButton* b =
                                           button == 0 ? dialog.OkButton.get() : dialog.CancelButton.get();
                                       // The button's position is relative to the dialog, so the
                                       // dialog's handle is used for the conversion.
                                       POINT p{b->GetLeft() + 30, b->GetTop() + 12};
                                       ClientToScreen(dialog.GetHandle(), &p);
                                       Click(p);
                                   });
        EXPECT_EQ(result, expected);
    }
}

TEST_F(TMyColorDialogTest, EveryPagePictured)
{
    TMyColorDialog dialog(nullptr);
    dialog.CurrentColor = 0x3080E0;
    dialog.Show();
    Pump();
    for (int page = 0; page < 4; ++page)
    {
        dialog.ColorPageControl->SetActivePageIndex(page);
        dialog.ColorPageControl->OnChange(dialog.ColorPageControl);
        Pump();
        const raster::OwnedSurface shot = win32::ReadWindowPixels(dialog.GetHandle());
        // File names count pages from 1, while the failure message below prints the index from 0.
        Save(shot, "colour-dialog-page" + std::to_string(page + 1));
        // The middle of the current colour's shape shows it through the gamma curves.
        const TPoint c = dialog.Color1->ClientToScreen(TPoint(44, 16));
        RECT window{};
        GetWindowRect(dialog.GetHandle(), &window);
        // The picture's pixels hold red in the high byte, so the dialog's 0x3080E0 is written here
        // as 0xE08030 before the gamma tables are applied.
        const uint32_t shown = ApplyChannelTables(0xE08030, MonitorGammaTable.data());
        // The picture starts at the window's corner, so the screen point is shifted by the
        // window's origin; the mask drops the top byte, which is not colour.
        EXPECT_EQ(shot.Row(c.y - window.top)[c.x - window.left] & 0xFFFFFFu, shown) << page;
    }
    dialog.Hide();
}

} // namespace
