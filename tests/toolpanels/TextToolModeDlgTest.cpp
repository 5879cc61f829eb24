// The text tool's panel: its controls in bar order, the size field's typed values held to 1..200,
// the size read as 36 when the field holds none, the attributes shown without acting, the title
// page told of bold, italic and underline but not of strike-out, the state handed to and taken
// from the title page, and the panel's values kept across a switch to the zoom tool and back in
// the tool-option bar. A screenshot of the panel in the bar with the real skins.
#include "TextToolSupport.h"

#include "CtColorChooser.h"
#include "EditTitleDlg.h"
#include "GcImage.h"
#include "JpegSkinLoader.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TCheckBox.h"
#include "TTextDialog.h"
#include "TWinControl.h"
#include "ToolParamsTb.h"
#include "XComboBox.h"
#include "ZoomToolMode.h"
#include "ZoomToolModeDlg.h"

#include <filesystem>

using namespace texttest;

namespace
{

// The title page as a recorder of what the panel shows it.
class RecordingTitlePage : public EditTitleDlg
{
  public:
    // Appends a copy of the state on each call, so a test can count the notifications and check
    // their order as well as their values.
    void ShowTextState(const TutorTextDlgControlsState& state) override { states.push_back(state); }
    std::vector<TutorTextDlgControlsState> states;
};

// A tool that answers the panel it is given.
class ZoomPanelTool : public ZoomToolMode
{
  public:
    // Keeps the bare pointer without owning the panel, so the panel has to outlive the tool; the
    // bar test declares them in that order.
    explicit ZoomPanelTool(ToolParamsDlg* panel) : m_panel(panel) {}
    ToolParamsDlg* GetParamsDialog() const override { return m_panel; }

  private:
    ToolParamsDlg* m_panel;
};

// Adds helpers that work the panel through mouse calls and window messages, so that the controls'
// own handlers run rather than the panel's setters.
class TextToolModeDlgTest : public TextToolModeTest
{
  protected:
    static std::string Hint(const GcComponent* component) { return component->GetPeer()->GetHint().c_str(); }
    // A click of the mouse on the button.
    static void ClickOn(GcButton* button)
    {
        // The press reports the left button as held and the release reports an empty state,
        // because the button is up by then. Both happen at the same point inside the button, which
        // makes them a click.
        TShiftState left;
        left << ssLeft;
        button->MouseDown(left, GPoint(2, 2));
        button->MouseUp(TShiftState(), GPoint(2, 2));
    }
    // Typed into the field as the user types: the text selected, then one character at a time.
    static void TypeInto(GcComboBox& combo, const char* text)
    {
        // The typing goes to the combo box's child window of class Edit, which exists because both
        // fields have the csDropDown style.
        HWND edit = FindWindowExA(combo.GetComboBox()->GetHandle(), nullptr, "Edit", nullptr);
        // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
        // with the field unchanged.
        ASSERT_NE(edit, nullptr);
        SendMessageA(edit, EM_SETSEL, 0, -1);
        // The backspace deletes the selected old text. With an empty string the loop below sends
        // nothing, so this line alone empties the field.
        SendMessageA(edit, WM_CHAR, VK_BACK, 0);
        // SendMessage returns after the window has handled the character, so callers can check the
        // result without pumping messages. The cast keeps a byte above 0x7F from being
        // sign-extended in the message parameter.
        for (const char* c = text; *c; ++c)
            SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*c), 0);
    }
    // The size of the edited text's selection; -1 when it is mixed or missing.
    int SelectedSize() const
    {
        int size = -1;
        return m_tool->GetEditedObject()->GetIntAttrib(TextAttribFontSize, size) ? size : -1;
    }
};

TEST_F(TextToolModeDlgTest, ListsItsControlsInBarOrder)
{
    TextToolModeDlg& panel = Panel();
    EXPECT_EQ(panel.GetDialog(), &panel);
    EXPECT_EQ(m_tool->GetParamsDialog(), &panel);
    const GcComponentVector& controls = panel.GetControls();
    ASSERT_EQ(controls.size(), 15u);
    EXPECT_EQ(controls[0], panel.GetFontCombo());
    EXPECT_EQ(controls[1], panel.GetSizeCombo());
    EXPECT_EQ(controls[3], panel.GetBoldButton());
    EXPECT_EQ(controls[4], panel.GetItalicButton());
    EXPECT_EQ(controls[5], panel.GetUnderlineButton());
    EXPECT_EQ(controls[6], panel.GetStrikeoutButton());
    EXPECT_EQ(controls[8], panel.GetColorChooser());
    EXPECT_EQ(controls[10], panel.GetAlignLeftButton());
    EXPECT_EQ(controls[11], panel.GetAlignCenterButton());
    EXPECT_EQ(controls[12], panel.GetAlignRightButton());
    EXPECT_EQ(controls[14], panel.GetOtherButton());
    // The four positions left over from the list above are the dividers, which are checked by type
    // alone. The index is printed to tell which one failed.
    for (size_t divider : {2u, 7u, 9u, 13u})
        EXPECT_NE(dynamic_cast<GcImage*>(controls[divider]), nullptr) << divider;

    EXPECT_EQ(panel.GetFontCombo()->GetWidth(), 137);
    EXPECT_EQ(panel.GetFontCombo()->GetHeight(), 23);
    EXPECT_EQ(panel.GetFontCombo()->GetComboBox()->GetStyle(), csDropDown);
    EXPECT_EQ(Hint(panel.GetFontCombo()), std::string("Font"));
    EXPECT_EQ(panel.GetSizeCombo()->GetWidth(), 44);
    EXPECT_EQ(panel.GetSizeCombo()->GetComboBox()->GetStyle(), csDropDown);
    EXPECT_EQ(Hint(panel.GetSizeCombo()), std::string("Font size"));
    // Every item ends with a line break, the last one included, so the expected string does too.
    EXPECT_EQ(panel.GetSizeItems(),
              GString("6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n14\r\n18\r\n22\r\n24\r\n28\r\n32\r\n"
                      "36\r\n42\r\n48\r\n56\r\n64\r\n72\r\n80\r\n96\r\n"));
    // The text is checked as well as the number because GetFontSize also gives 36 for an empty
    // field; the number alone would not show that the field is filled.
    EXPECT_EQ(panel.GetSizeCombo()->GetText(), GString("36"));
    EXPECT_EQ(panel.GetFontSize(), 36);
    const struct
    {
        GcButton* button;
        const char* hint;
    } toggles[] = {{panel.GetBoldButton(), "Bold"},
                   {panel.GetItalicButton(), "Italic"},
                   {panel.GetUnderlineButton(), "Underline"},
                   {panel.GetStrikeoutButton(), "Strikethrough"}};
    for (const auto& t : toggles)
    {
        EXPECT_TRUE(t.button->IsToggle()) << t.hint;
        EXPECT_FALSE(t.button->IsDown()) << t.hint;
        EXPECT_EQ(Hint(t.button), std::string(t.hint));
    }
    EXPECT_EQ(panel.GetColorChooser()->GetColor(), 0xD11D35u) << "the style's text colour";
    EXPECT_EQ(Hint(panel.GetColorChooser()), std::string("Font color"));
    for (GcButton* align :
         {panel.GetAlignLeftButton(), panel.GetAlignCenterButton(), panel.GetAlignRightButton()})
        EXPECT_FALSE(align->IsDown());
    EXPECT_EQ(panel.GetOtherButton()->GetButtonCaption(), GString("Other"));
    EXPECT_EQ(panel.GetOtherButton()->GetWidth(), 60);
    EXPECT_EQ(panel.GetOtherButton()->GetHeight(), 23);
}

TEST_F(TextToolModeDlgTest, TypedSizesAreHeldToOneToTwoHundredAndTextChangesNothing)
{
    Click(GPoint(20, 20));
    Type("Size");
    // Shift+Home selects the typed word, so a new size applies to all four characters and
    // SelectedSize reads one value instead of -1 for a mix.
    ASSERT_TRUE(Key(kHome, ToolMode::ShiftKey));
    GcComboBox& size = *Panel().GetSizeCombo();
    // The cases run in this order on the same selection and depend on it: "abc" sets no size, so
    // the 200 expected there is what "500" left behind after being cut to the maximum. The field
    // itself keeps showing "abc".
    const struct
    {
        const char* typed;
        const char* shown;
        int used;
    } cases[] = {{"0", "1", 1}, {"48", "48", 48}, {"-5", "1", 1}, {"500", "200", 200}, {"abc", "abc", 200}};
    for (const auto& c : cases)
    {
        TypeInto(size, c.typed);
        EXPECT_EQ(size.GetText(), GString(c.shown)) << c.typed;
        EXPECT_EQ(SelectedSize(), c.used) << c.typed;
    }
    // A field that holds no number gives a new text 36.
    EXPECT_EQ(Panel().GetFontSize(), 36);
    TypeInto(size, "");
    EXPECT_EQ(Panel().GetFontSize(), 36);
}

TEST_F(TextToolModeDlgTest, TheFieldsActOnTheSelectionOfTheEditedText)
{
    ToolParamsTb bar;
    bar.SetParentWindow(m_host.get());
    bar.SetBounds(0, 0, kHostW, ToolParamsTb::kHeight);
    bar.SetToolMode(m_tool);
    Click(GPoint(20, 20));
    Type("Word");
    // The word has to be selected first, because the buttons and the font field below act on the
    // selection.
    ASSERT_TRUE(Key(kHome, ToolMode::ShiftKey));
    TextObject* text = m_tool->GetEditedObject();
    // Gives -1 when the attribute cannot be read as one value, so a failed read cannot pass for
    // the 0 or 1 that the toggles are checked against.
    const auto attribute = [&](TextAttribId id)
    {
        int value = -1;
        return text->GetIntAttrib(id, value) ? value : -1;
    };
    const struct
    {
        GcButton* button;
        TextAttribId id;
    } toggles[] = {{Panel().GetBoldButton(), TextAttribBold},
                   {Panel().GetItalicButton(), TextAttribItalic},
                   {Panel().GetUnderlineButton(), TextAttribUnderline},
                   {Panel().GetStrikeoutButton(), TextAttribStrikeOut}};
    // Two clicks take each attribute to 1 and back to 0, so every button starts on plain text and
    // none can hide the effect of another.
    for (const auto& t : toggles)
    {
        ClickOn(t.button);
        EXPECT_TRUE(t.button->IsDown());
        EXPECT_EQ(attribute(t.id), 1) << int(t.id);
        ClickOn(t.button);
        EXPECT_FALSE(t.button->IsDown());
        EXPECT_EQ(attribute(t.id), 0) << int(t.id);
    }
    TypeInto(*Panel().GetFontCombo(), "Liberation Serif");
    GString font;
    EXPECT_TRUE(text->GetStringAttrib(TextAttribFontName, font));
    EXPECT_EQ(font, GString("Liberation Serif"));
    ClickOn(Panel().GetAlignRightButton());
    // The choice has to reach the tool's style as well as the text's: a later style change is
    // carried from the tool to the text, and an old alignment there would come back with it.
    EXPECT_EQ(text->GetStyle().alignment, TextObject::AlignRight);
    EXPECT_EQ(m_tool->GetStyle().alignment, TextObject::AlignRight);
    Panel().GetColorChooser()->SetColor(0x0000FF);
    // The handler is called directly with the chooser as its sender, in place of a user's pick, so
    // the colour has to be set on the chooser beforehand.
    Panel().OnColorChanged(Panel().GetColorChooser());
    EXPECT_EQ(text->GetStyle().textColor, 0x0000FF);
    // The bar is a local while the tool belongs to the fixture, so the bar lets go of the tool
    // before it is destroyed.
    bar.SetToolMode(nullptr);
}

TEST_F(TextToolModeDlgTest, ShownAttributesDoNotActAndOnlyBoldItalicUnderlineTellTheTitlePage)
{
    RecordingTitlePage page;
    // The panel is given the address of a local, so the page has to be unregistered before the
    // test ends; the panel would otherwise be left pointing at a destroyed page.
    Panel().SetEditTitleDlg(&page);
    Click(GPoint(20, 20));
    Type("Hi");
    ASSERT_TRUE(Key(kHome, ToolMode::ShiftKey));
    // Drops whatever the typing and selecting above may have reported, so the counts below start
    // from zero.
    page.states.clear();

    Panel().ShowStrikeout(true);
    EXPECT_TRUE(Panel().GetStrikeoutButton()->IsDown());
    EXPECT_TRUE(page.states.empty()) << "strike-out is not the title page's";
    Panel().ShowBold(true);
    ASSERT_EQ(page.states.size(), 1u);
    EXPECT_TRUE(page.states[0].bold);
    Panel().ShowItalic(true);
    Panel().ShowUnderline(true);
    ASSERT_EQ(page.states.size(), 3u);
    // Each notification carries the whole state and not just the change: the third one, sent for
    // underline, still has italic set from the second.
    EXPECT_TRUE(page.states[2].italic && page.states[2].underline);
    // -1 empties the field, which is also how a selection of mixed sizes is shown.
    Panel().ShowFontSize(-1);
    EXPECT_EQ(Panel().GetSizeCombo()->GetText(), GString());
    Panel().ShowFontSize(72);
    EXPECT_EQ(Panel().GetSizeCombo()->GetText(), GString("72"));
    Panel().ShowFontName(GString("DejaVu Sans"));
    Panel().ShowColor(0x102030);
    EXPECT_EQ(Panel().GetColorChooser()->GetColor(), 0x102030u);

    // None of it reached the text.
    TextObject* text = m_tool->GetEditedObject();
    int value = -1;
    // The text may hold no bold attribute at all or hold it as 0; both count as not bold.
    EXPECT_FALSE(text->GetIntAttrib(TextAttribBold, value) && value != 0);
    // The size, font and colour must be the ones the text was begun with, not the 72, DejaVu Sans
    // and 0x102030 just shown on the panel.
    EXPECT_TRUE(text->GetIntAttrib(TextAttribFontSize, value));
    EXPECT_EQ(value, 36);
    GString font;
    EXPECT_TRUE(text->GetStringAttrib(TextAttribFontName, font));
    EXPECT_EQ(font, GString("Arial"));
    EXPECT_EQ(text->GetStyle().textColor, 0xD11D35);

    // Unregistered, the page hears nothing more.
    Panel().SetEditTitleDlg(nullptr);
    Panel().ShowBold(false);
    // The count of 3 also proves that the size, font name and colour shown after the third state
    // were not reported to the page.
    EXPECT_EQ(page.states.size(), 3u);
}

TEST_F(TextToolModeDlgTest, TheTitlePageGetsAndSetsTheState)
{
    RecordingTitlePage page;
    Panel().SetEditTitleDlg(&page);
    // These writes go straight into the tool's style and notify nobody, and neither does
    // registering the page. The single state expected below therefore comes from the explicit
    // NotifyEditTitleDlg call.
    m_tool->GetStyle().shadowOn = 1;
    m_tool->GetStyle().shadowDirection = 135;
    m_tool->GetStyle().lightDirection = 45;
    Panel().NotifyEditTitleDlg();
    ASSERT_EQ(page.states.size(), 1u);
    // A reference into the recorder's vector: a further notification may reallocate it, so shown
    // must not be used once the editing below begins.
    const TutorTextDlgControlsState& shown = page.states[0];
    EXPECT_EQ(shown.fontName, GString("Arial"));
    EXPECT_EQ(shown.fontSize, GString("36"));
    EXPECT_FALSE(shown.bold || shown.italic || shown.underline);
    EXPECT_EQ(shown.color, 0xD11D35);
    EXPECT_EQ(shown.shadow, 1);
    EXPECT_EQ(shown.shadowDirection, 135);
    EXPECT_EQ(shown.bevel, 0);
    // The bevel's direction is the style's lightDirection. The 45 here and the 135 of the shadow
    // differ so that a mix-up of the two would be noticed.
    EXPECT_EQ(shown.bevelDirection, 45);

    // The page's values, applied to the edited text through the panel.
    Click(GPoint(20, 20));
    Type("Title");
    ASSERT_TRUE(Key(kHome, ToolMode::ShiftKey));
    // The values differ from those the panel had before, such as shadow 1 to 0 and light direction
    // 45 to 300, so a value that was not applied fails its check. Italic is left at its default,
    // which the later check expects to be false.
    TutorTextDlgControlsState wanted;
    wanted.fontName = GString("Liberation Serif");
    wanted.fontSize = GString("64");
    wanted.bold = true;
    wanted.underline = true;
    wanted.color = 0x336699;
    wanted.shadow = 0;
    wanted.shadowDirection = 90;
    wanted.bevel = 1;
    wanted.bevelDirection = 300;
    // Font, size, bold and underline are read back below as attributes of the selected characters,
    // while colour, shadow and bevel are read from the style of the whole text object.
    Panel().RestoreControlsState(wanted);
    TextObject* text = m_tool->GetEditedObject();
    GString font;
    int value = 0;
    EXPECT_TRUE(text->GetStringAttrib(TextAttribFontName, font));
    EXPECT_EQ(font, GString("Liberation Serif"));
    EXPECT_TRUE(text->GetIntAttrib(TextAttribFontSize, value));
    EXPECT_EQ(value, 64);
    EXPECT_TRUE(text->GetIntAttrib(TextAttribBold, value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(text->GetIntAttrib(TextAttribUnderline, value));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(text->GetStyle().textColor, 0x336699);
    EXPECT_EQ(text->GetStyle().shadowOn, 0);
    EXPECT_EQ(text->GetStyle().shadowDirection, 90);
    EXPECT_EQ(text->GetStyle().bevelOn, 1);
    EXPECT_EQ(text->GetStyle().lightDirection, 300);
    // Completes the round trip: what was restored must come out again the same, the size still as
    // the string "64" and the bevel direction by way of the style's lightDirection.
    TutorTextDlgControlsState back;
    Panel().SaveControlsState(back);
    EXPECT_EQ(back.fontName, wanted.fontName);
    EXPECT_EQ(back.fontSize, wanted.fontSize);
    EXPECT_EQ(back.bold, true);
    EXPECT_EQ(back.italic, false);
    EXPECT_EQ(back.color, 0x336699);
    EXPECT_EQ(back.bevelDirection, 300);
    Panel().SetEditTitleDlg(nullptr);
}

// Follows the three answers of the button: with no dialog it creates one, with a visible dialog it
// deletes it, and with a hidden one it shows the same dialog again.
TEST_F(TextToolModeDlgTest, OtherCreatesDeletesAndCreatesTheTextEffectsDialog)
{
    TextToolModeDlg& panel = Panel();
    EXPECT_TRUE(panel.GetOtherButton()->IsEnabled());
    EXPECT_EQ(panel.GetTextDialog(), nullptr);
    panel.OnOtherClicked(panel.GetOtherButton());
    TTextDialog* first = panel.GetTextDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsVisible());
    panel.OnOtherClicked(panel.GetOtherButton());
    EXPECT_EQ(panel.GetTextDialog(), nullptr) << "a shown dialog is deleted";
    panel.OnOtherClicked(panel.GetOtherButton());
    // Tested against null rather than against first, because a new dialog may be allocated at the
    // address of the deleted one. After the second click first points at freed memory and must not
    // be used.
    ASSERT_NE(panel.GetTextDialog(), nullptr);
    EXPECT_TRUE(panel.GetTextDialog()->IsVisible());

    // OK hides it; "Other" shows the same one again.
    TTextDialog* shown = panel.GetTextDialog();
    shown->OkClick(nullptr);
    Pump();
    // An ASSERT, because shown is used on the next lines and would dangle if OK had deleted the
    // dialog instead of hiding it.
    ASSERT_EQ(panel.GetTextDialog(), shown);
    EXPECT_FALSE(shown->IsVisible());
    panel.OnOtherClicked(panel.GetOtherButton());
    EXPECT_EQ(panel.GetTextDialog(), shown);
    EXPECT_TRUE(shown->IsVisible());

    // The dialog edits the tool's style: a shadow switched on reaches the edited text.
    Click(GPoint(20, 20));
    Type("Shade");
    // Setting the box and calling its handler stand in for a click. The dialog was opened before
    // this text was begun, so the change has to find the text edited now.
    shown->SBox->SetChecked(true);
    shown->SBoxClick();
    EXPECT_EQ(m_tool->GetStyle().shadowOn, 1);
    EXPECT_EQ(m_tool->GetEditedObject()->GetStyle().shadowOn, 1);

    // Another tool taking over closes it.
    m_tool->Deactivate(m_view.get());
    // The dialog is deleted here and not just hidden, so shown is invalid from this point on.
    EXPECT_EQ(panel.GetTextDialog(), nullptr);
}

TEST_F(TextToolModeDlgTest, TextZoomTextInTheBarKeepsThePanelsValues)
{
    ToolParamsTb bar;
    bar.SetParentWindow(m_host.get());
    bar.SetBounds(0, 0, kHostW, ToolParamsTb::kHeight);
    bar.Show();
    ZoomToolModeDlg zoomPanel;
    ZoomPanelTool zoom(&zoomPanel);
    TextToolModeDlg& panel = Panel();
    bar.SetToolMode(m_tool);
    Pump();
    for (GcComponent* control : panel.GetControls())
        EXPECT_TRUE(control->IsVisible());
    EXPECT_EQ(panel.GetFontCombo()->GetLeft(), 8);
    // These values all differ from the panel's starting ones (Arial, 36, buttons up, 0xD11D35), so
    // a panel that was reset on its return to the bar would fail below. No text is being edited
    // that could supply them again.
    TypeInto(*panel.GetFontCombo(), "Liberation Mono");
    TypeInto(*panel.GetSizeCombo(), "48");
    ClickOn(panel.GetBoldButton());
    ClickOn(panel.GetAlignCenterButton());
    panel.ShowColor(0x00AA00);

    bar.SetToolMode(&zoom);
    Pump();
    for (GcComponent* control : panel.GetControls())
        EXPECT_FALSE(control->IsVisible());
    EXPECT_TRUE(zoomPanel.GetZoom100Button()->IsVisible());
    // Both panels start at x 8 and so share the same place in the bar, which is why the controls
    // of the one that leaves have to be hidden.
    EXPECT_EQ(zoomPanel.GetZoom100Button()->GetLeft(), 8);

    bar.SetToolMode(m_tool);
    Pump();
    for (GcComponent* control : panel.GetControls())
        EXPECT_TRUE(control->IsVisible());
    EXPECT_FALSE(zoomPanel.GetZoom100Button()->IsVisible());
    EXPECT_EQ(panel.GetFontCombo()->GetLeft(), 8);
    EXPECT_EQ(panel.GetFontName(), GString("Liberation Mono"));
    EXPECT_EQ(panel.GetSizeCombo()->GetText(), GString("48"));
    EXPECT_EQ(panel.GetFontSize(), 48);
    EXPECT_TRUE(panel.GetBoldButton()->IsDown());
    EXPECT_TRUE(panel.GetAlignCenterButton()->IsDown());
    EXPECT_EQ(panel.GetColorChooser()->GetColor(), 0x00AA00u);
    bar.SetToolMode(nullptr);
}

TEST_F(TextToolModeDlgTest, LooksWithTheRealSkins)
{
    const std::string folder = testenv::SkinsFolder();
    // The file name is appended directly, so the folder has to end with a separator. The skip
    // returns before any global state is changed, so there is nothing to restore.
    if (folder.empty() || !std::filesystem::exists(folder + "ToolParamsTbIcons.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    JpegSkinLoader loader;
    SkinSrv skins{GFileName(folder.c_str())};
    // The skin server and the skin colours are global to the test program, so both are saved here
    // and put back after the inner block.
    SkinSrv* previous = SkinSrv::GetInstance();
    SkinSrv::SetInstance(&skins);
    const SkinColors savedColors = g_skinColors;
    g_skinColors.Read(GFileName(folder.c_str()));
    {
        // The panel made anew with the skins' buttons.
        m_fonts = std::vector<GString>{GString("Arial"), GString("DejaVu Sans"), GString("Liberation Serif")};
        // The fixture's own panel was made before these skins were set, so a second tool is
        // needed. The font list is filled first because the panel chooses its starting font from
        // it: without Arial Black in the list it starts on Arial.
        TextToolMode tool;
        auto* panel = dynamic_cast<TextToolModeDlg*>(tool.GetPanel());
        ASSERT_NE(panel, nullptr);
        constexpr int kWidth = 640;
        // Host and bar share the width, so the bar is not cut off at its right end in the
        // screenshot.
        m_host->SetBounds(kHostX, kHostY, kWidth, 60);
        ToolParamsTb bar;
        bar.SetParentWindow(m_host.get());
        bar.SetBounds(0, 0, kWidth, ToolParamsTb::kHeight);
        bar.Show();
        bar.SetToolMode(&tool);
        // The fields keep their texts in the bar's windows.
        EXPECT_EQ(panel->GetFontName(), GString("Arial"));
        EXPECT_EQ(panel->GetSizeCombo()->GetText(), GString("36"));
        // Brings up the Ok and Cancel buttons, so that the screenshot includes them and the check
        // of the right edge has a button to measure against.
        bar.ShowOkCancel(nullptr, GString("Confirm text edit"), GString("Cancel text edit"));
        panel->GetBoldButton()->SetDown(true);
        panel->GetAlignLeftButton()->SetDown(true);
        const raster::OwnedSurface shot = Shot();
        Save(shot, "text-panel");
        // Every control is drawn inside the bar, the last one before Ok.
        const GcComponent* last = panel->GetControls().back();
        // The last control is the Other button, 60 pixels wide: with its left edge at x, Ok has to
        // start beyond x + 60.
        EXPECT_LT(last->GetLeft() + last->GetWidth(), bar.GetOkButton()->GetLeft());
        const uint32_t bg = g_skinColors[kToolParamsTbBgColor].GetRGB();
        for (const GcComponent* control : panel->GetControls())
        {
            // Counts the pixels in the control's rectangle that differ from the bar's background;
            // one is enough to pass. The control's coordinates serve as positions in the shot
            // because the bar lies at 0, 0 in the host.
            int drawn = 0;
            for (int x = control->GetLeft(); x < control->GetLeft() + control->GetWidth(); ++x)
                for (int y = control->GetTop(); y < control->GetTop() + control->GetHeight(); ++y)
                    drawn += PixelAt(shot, x, y) != bg;
            EXPECT_GT(drawn, 0) << "a control left blank at x " << control->GetLeft();
        }
        bar.SetToolMode(nullptr);
    }
    g_skinColors = savedColors;
    // The skins object is a local, so the global pointer has to leave it before the test returns.
    // By now the tool and bar that used it are already destroyed with the inner block.
    SkinSrv::SetInstance(previous);
}

} // namespace
