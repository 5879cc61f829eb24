// The text effects window on the headless display: where and how it opens, the tool's style in its
// controls and back, the switches that grey their groups, the pickers and bars with their edits,
// the edge shape menu, the shadow colour dialog confirmed and cancelled, loading that writes
// nothing back, OK that only hides, the shadow's place in a rendered text (measured by Python)
// and the window's look.
#include "TTextDialog.h"

#include "EdgeProfilePicture.h"
#include "GcButton.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "MonitorGammaTable.h"
#include "PixelMemory.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TBitBtn.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TCheckBox.h"
#include "TDirectionControl.h"
#include "TGroupBox.h"
#include "TImageList.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TMenuItem.h"
#include "TMyColorDialog.h"
#include "TPopupMenu.h"
#include "TScreen.h"
#include "TSpeedButton.h"
#include "TTrackBar.h"
#include "TUpDown.h"
#include "TestEnv.h"
#include "TextLayerProbe.h"
#include "TextToolMode.h"
#include "scripted.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{

// Both values are used on the host window: the message runs a test's script inside the colour
// dialog's loop, and the timer number marks the guard that closes a dialog still open after it.
constexpr UINT kScript = WM_USER + 51;
constexpr UINT_PTR kGuard = 151;
// The style's shadow colour and text colour in the rendered tests: blue and red tell them apart.
constexpr int32_t kBlue = 0x0000FF;
// A style keeps red in the high byte, while TColor keeps it in the low byte. This same red
// therefore reads 0x0000FF as a window colour, the number that means blue in a style.
constexpr int32_t kRed = 0xFF0000;

std::string Text(TControl* control)
{
    return control->GetText().c_str();
}

// The pixels of a bitmap as window colours, row by row.
std::vector<TColor> PixelsOf(TBitmap* bitmap)
{
    std::vector<TColor> pixels;
    for (int y = 0; y < bitmap->GetHeight(); ++y)
        for (int x = 0; x < bitmap->GetWidth(); ++x)
            pixels.push_back(bitmap->GetCanvas()->GetPixels(x, y));
    return pixels;
}

// The fixture owns the tool, the dialog that edits the tool's style, and optionally a text object
// drawn with that style. The dialog is handed a plain pointer to the tool, so the tool has to be
// made first and released after the dialog.
class TTextDialogTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        testenv::UsePixelMemory();
        m_tool = std::make_unique<TextToolMode>();
    }
    void TearDown() override
    {
        // Cleared first, because a scripted answer may hold references to locals of the test body,
        // and those are gone by the time this runs.
        win32::SetScriptedAnswers({});
        // The text object can go before the dialog because the apply handler checks it for null.
        // The dialog must go before the tool it points to, and the base fixture is torn down last.
        m_object.reset();
        m_dialog.reset();
        m_tool.reset();
        GuiFixture::TearDown();
    }

    // This is the tool's own style, not a copy. A test that writes to it directly leaves the
    // controls showing the old values until the window is shown again or LoadControls is called.
    TextStyle& Style() { return m_tool->GetStyle(); }

    // The window for the tool, shown and active; every apply is counted, and the text object
    // made by Follow takes the style as the tool gives it to the text it edits.
    TTextDialog& Open()
    {
        m_dialog = std::make_unique<TTextDialog>(nullptr, m_tool.get());
        // Set before Show, so that an apply caused merely by opening the window would be counted
        // too. Tests that expect a count of zero after opening depend on this.
        m_dialog->OnStyleApplied = [this](TObject* sender)
        {
            EXPECT_EQ(sender, m_dialog.get());
            ++m_applied;
            if (m_object)
                m_object->SetStyle(Style());
        };
        m_dialog->Show();
        SetActiveWindow(m_dialog->GetHandle());
        Pump();
        return *m_dialog;
    }
    void Follow(const char* text, int size)
    {
        m_object = std::make_unique<TextLayerProbe>(Style(), text, size);
    }

    // Takes client coordinates of the control and turns them into screen coordinates, because the
    // input is fed to the display rather than to the control's handlers. The press and release are
    // only queued until Pump dispatches them.
    void ClickOn(TControl* control, int x, int y)
    {
        // Apart in time, so that no two clicks make a double click.
        m_clock.Advance(1000);
        const TPoint p = control->ClientToScreen(TPoint(x, y));
        m_display->InjectMouseMove(p.x, p.y);
        m_display->InjectButton(p.x, p.y, 1, true);
        m_display->InjectButton(p.x, p.y, 1, false);
        Pump();
    }
    // Flips the switch rather than setting it, so the result depends on the state before the click
    // and a second call brings the first state back.
    void Tick(TCheckBox* box) { ClickOn(box, 6, 8); }
    // The user types into the field and presses Enter.
    void Type(TIntEdit* edit, const char* text)
    {
        // The Return key goes to whatever holds the focus, so the window is activated and the edit
        // focused before it is sent. SetText replaces the whole content at once, so nothing of the
        // old number remains in front of the new one.
        SetActiveWindow(m_dialog->GetHandle());
        edit->SetFocus();
        Pump();
        edit->SetText(text);
        m_display->InjectKey(VK_RETURN, true, "\r");
        m_display->InjectKey(VK_RETURN, false);
        Pump();
    }

    // Runs the shadow colour button while the colour dialog it opens is answered by `inDialog`;
    // a guard timer cancels a dialog the script left open.
    void ColourButtonWith(std::function<void(TMyColorDialog&)> inDialog)
    {
        // The button's Click does not return until the modal dialog closes, so the script cannot
        // simply follow it. The host window's procedure is replaced for that time, and the
        // dialog's own message loop delivers the script's message to it.
        TWndMethod previous = m_host->GetWindowProc();
        m_host->SetWindowProc(
            [this, previous, inDialog](TMessage& m)
            {
                // Looked up afresh for each message, since the dialog does not exist yet when the
                // procedure is installed. Without a visible dialog the script message goes on to
                // the previous procedure and the script does not run.
                TMyColorDialog* dialog = OpenColourDialog();
                if (m.Msg == kScript && dialog)
                {
                    // Lets the dialog finish the messages of its opening before the script reads
                    // or changes it.
                    Pump();
                    inDialog(*dialog);
                    // Armed only after the script has run, so the guard cannot close the dialog
                    // under it. Moving the clock on by 1000 takes it past the timer's 10.
                    SetTimer(m_host->GetHandle(), kGuard, 10, nullptr);
                    m_clock.Advance(1000);
                    return;
                }
                if (m.Msg == WM_TIMER && m.WParam == kGuard)
                {
                    // A window timer repeats until it is killed, so it is stopped at its first
                    // tick. Result 2 is the cancelling one, which leaves the style's colour as it
                    // was.
                    KillTimer(m_host->GetHandle(), kGuard);
                    if (dialog)
                        dialog->SetModalResult(2);
                    return;
                }
                previous(m);
            });
        // Queued first, so that the colour dialog's own message loop runs it.
        PostMessageA(m_host->GetHandle(), kScript, 0, 0);
        m_dialog->SClrBtn->Click();
        Pump();
        // When the script closed the dialog itself, the guard may still be running, so it is
        // stopped here before the old procedure returns. Otherwise its tick would reach a
        // procedure that does not know it.
        KillTimer(m_host->GetHandle(), kGuard);
        m_host->SetWindowProc(previous);
    }
    static TMyColorDialog* OpenColourDialog()
    {
        // Only a visible form counts, so a colour dialog that is still listed but hidden is not
        // taken for the open one.
        for (int i = 0; i < Screen->GetFormCount(); ++i)
            if (auto* dialog = dynamic_cast<TMyColorDialog*>(Screen->GetForm(i));
                dialog && dialog->GetVisible())
                return dialog;
        return nullptr;
    }

    // The labels of a group.
    static std::multiset<std::string> Labels(TGroupBox* group)
    {
        // A multiset, because captions such as the degree sign and "pixels" occur twice in a group
        // and each occurrence must be counted. It also makes the comparison independent of the
        // order of the controls.
        std::multiset<std::string> labels;
        for (int i = 0; i < group->GetControlCount(); ++i)
            if (auto* label = dynamic_cast<TLabel*>(group->GetControl(i)))
                labels.insert(label->GetCaption().c_str());
        return labels;
    }
    // Every control of a group but its switch.
    static std::vector<TControl*> GroupControls(TGroupBox* group, TCheckBox* box)
    {
        // The switch is left out because it must stay usable while its group is grey. With it in
        // the list, the count of enabled controls could not be zero for a group that is switched
        // off.
        std::vector<TControl*> controls;
        for (int i = 0; i < group->GetControlCount(); ++i)
            if (group->GetControl(i) != box)
                controls.push_back(group->GetControl(i));
        return controls;
    }
    static int Enabled(const std::vector<TControl*>& controls)
    {
        // Each control adds 0 or 1. A result of 0 means the whole group is grey, and a result
        // equal to the list's size means all of it can be used; a value between the two is a group
        // only partly switched.
        int n = 0;
        for (TControl* control : controls)
            n += control->GetEnabled();
        return n;
    }

    // Members are destroyed in reverse order, so even without TearDown the text object and the
    // dialog would go before the tool.
    std::unique_ptr<TextToolMode> m_tool;
    std::unique_ptr<TTextDialog> m_dialog;
    std::unique_ptr<TextLayerProbe> m_object;
    // Google Test builds a new fixture for each test, so the count starts at zero every time.
    // Within a test it only grows, which is why many checks compare it with a value noted just
    // before the action.
    int m_applied = 0;
};

TEST_F(TTextDialogTest, OpensCentredOnTopWithTheToolsStyleInEveryControl)
{
    // Built here rather than through Open, because the state before the first Show is checked as
    // well. Being local, it is gone before TearDown releases the tool.
    TTextDialog dialog(nullptr, m_tool.get());
    EXPECT_FALSE(dialog.IsVisible());
    EXPECT_EQ(std::string(dialog.GetCaption().GetData()), "Text tool");
    EXPECT_EQ(dialog.GetClientWidth(), 248);
    EXPECT_EQ(dialog.GetClientHeight(), 405);
    EXPECT_EQ(dialog.GetFormStyle(), fsStayOnTop);
    dialog.Show();
    Pump();
    EXPECT_TRUE(dialog.IsVisible());
    EXPECT_NE(GetWindowLongA(dialog.GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    const TRect screen = Screen->MonitorRectFor(dmActiveForm, false);
    // The tolerance of one pixel covers the integer halves: an odd width or an odd sum of screen
    // edges loses half a pixel in the division.
    EXPECT_NEAR(dialog.GetLeft() + dialog.GetWidth() / 2, (screen.left + screen.right) / 2, 1);
    EXPECT_NEAR(dialog.GetTop() + dialog.GetHeight() / 2, (screen.top + screen.bottom) / 2, 1);

    // The tool's first style, each field in its edit (and bar or picker), within its range.
    const struct
    {
        const char* name;
        TIntEdit* edit;
        int value, minimum, maximum;
        TTrackBar* bar;
    } fields[] = {
        {"shadow direction", dialog.SDirEdit, 135, 0, 359, nullptr},
        {"distance", dialog.SDistEdit, 10, 0, 100, nullptr},
        {"transparency", dialog.STransEdit, 25, 0, 99, nullptr},
        {"edge blur", dialog.SSmoothEdit, 8, 0, 100, nullptr},
        {"light direction", dialog.BDirEdit, 0, 0, 359, nullptr},
        {"width", dialog.BevelWEdit, 4, 1, 32, dialog.BevelWBar},
        {"incidence", dialog.BInclEdit, 15, 0, 90, dialog.BInclBar},
        {"depth", dialog.BDepthEdit, 60, 1, 100, dialog.BDepthBar},
        {"shine", dialog.BGlanzEdit, 100, 0, 1000, dialog.BGlanzBar},
        {"reflection", dialog.BMetalEdit, 0, 0, 255, dialog.BMetalBar},
    };
    for (const auto& f : fields)
    {
        SCOPED_TRACE(f.name);
        // Position and text are checked separately, since the number an edit holds and the text it
        // displays could differ.
        EXPECT_EQ(f.edit->GetPosition(), f.value);
        EXPECT_EQ(Text(f.edit), std::to_string(f.value));
        EXPECT_EQ(f.edit->GetMin(), f.minimum);
        EXPECT_EQ(f.edit->GetMax(), f.maximum);
        EXPECT_EQ(f.edit->GetWidth(), 33);
        EXPECT_EQ(f.edit->GetHeight(), 21);
        // The two directions are paired with pickers and the three shadow values with arrows, so
        // they have no bar to compare.
        if (!f.bar)
            continue;
        EXPECT_EQ(f.bar->GetPosition(), f.value);
        EXPECT_EQ(f.bar->GetMin(), f.minimum);
        EXPECT_EQ(f.bar->GetMax(), f.maximum);
        // No selection range drawn.
        EXPECT_EQ(GetWindowLongA(f.bar->GetHandle(), GWL_STYLE) & 0x20, 0);
    }
    const struct
    {
        TUpDown* arrows;
        TIntEdit* edit;
        int maximum;
    } arrows[] = {{dialog.SDistA, dialog.SDistEdit, 100},
                  {dialog.STransEditA, dialog.STransEdit, 99},
                  {dialog.SSmoothEditA, dialog.SSmoothEdit, 100}};
    for (const auto& a : arrows)
    {
        EXPECT_EQ(a.arrows->GetAssociate(), a.edit);
        EXPECT_EQ(a.arrows->GetMin(), 0);
        EXPECT_EQ(a.arrows->GetMax(), a.maximum);
        // The arrows keep a position of their own. It must start at the edit's value, or the first
        // click would jump instead of moving by one.
        EXPECT_EQ(a.arrows->GetPosition(), a.edit->GetPosition());
    }
    // Pickers count in hundredths of a degree while the style and the edits use whole degrees, so
    // 135 in the edit is 13500 here.
    EXPECT_EQ(dialog.SDirection->GetDirection(), 13500);
    EXPECT_EQ(dialog.BDirection->GetDirection(), 0);
    EXPECT_EQ(dialog.SDirection->GetWidth(), 39);
    EXPECT_EQ(dialog.SDirection->GetHeight(), 39);
    EXPECT_EQ(dialog.BevelBtn->GetWidth(), 41);
    EXPECT_EQ(dialog.BevelBtn->GetHeight(), 41);

    // Captions from the string table.
    EXPECT_EQ(Text(dialog.SBox), "Shadow");
    EXPECT_EQ(Text(dialog.BBox), "3D highlighting");
    // The two bytes C2 B0 are the degree sign in UTF-8.
    EXPECT_EQ(Labels(dialog.ShadowGroup),
              (std::multiset<std::string>{"Direction:", "\xC2\xB0", "Shadow color:", "Distance:", "pixels",
                                          "Transparency:", "%", "Edge blur:", "pixels"}));
    EXPECT_EQ(Labels(dialog.BevelGroup),
              (std::multiset<std::string>{"Direction:", "\xC2\xB0",
                                          "Edge shape:", "Width:", "Angle of incidence:", "\xC2\xB0",
                                          "Depth:", "Shine:", "%", "Reflection"}));
    EXPECT_EQ(std::string(dialog.OkButton->GetButtonCaption().GetData()), "OK");
    EXPECT_EQ(dialog.OkButton->GetLeft(), 85);
    EXPECT_EQ(dialog.OkButton->GetTop(), 375);
    EXPECT_EQ(dialog.OkButton->GetWidth(), 75);
    EXPECT_EQ(dialog.OkButton->GetHeight(), 25);

    // Both switches are off in the first style: only they can be used.
    EXPECT_FALSE(dialog.SBox->GetChecked());
    EXPECT_FALSE(dialog.BBox->GetChecked());
    EXPECT_TRUE(dialog.SBox->GetEnabled());
    EXPECT_TRUE(dialog.BBox->GetEnabled());
    EXPECT_EQ(Enabled(GroupControls(dialog.ShadowGroup, dialog.SBox)), 0);
    EXPECT_EQ(Enabled(GroupControls(dialog.BevelGroup, dialog.BBox)), 0);
    dialog.Hide();
}

TEST_F(TTextDialogTest, OkOnlyHidesTheWindowAndItShowsTheStyleAgainWhenShown)
{
    TTextDialog& dialog = Open();
    // The click is aimed through the window at the button's position plus an offset near the
    // middle of its 75 by 25 area: 85 + 30 = 115 across and 375 + 12 = 387 down.
    ClickOn(&dialog, dialog.OkButton->GetLeft() + 30, dialog.OkButton->GetTop() + 12);
    EXPECT_FALSE(dialog.IsVisible());
    EXPECT_EQ(m_applied, 0);
    // Changed elsewhere while hidden (the task assistant's title page sets the switches).
    Style().shadowOn = 1;
    Style().shadowDirection = 270;
    dialog.Show();
    Pump();
    EXPECT_TRUE(dialog.IsVisible());
    EXPECT_TRUE(dialog.SBox->GetChecked());
    EXPECT_EQ(dialog.SDirEdit->GetPosition(), 270);
    EXPECT_EQ(dialog.SDirection->GetDirection(), 27000);
    // Showing the window also works out again which groups are grey: the shadow was off when it
    // was hidden, and its edits can be used now.
    EXPECT_TRUE(dialog.SDistEdit->GetEnabled());
    EXPECT_EQ(m_applied, 0);
}

TEST_F(TTextDialogTest, EachSwitchGreysItsGroupAndTakesItsEffectOffAtOnceKeepingTheValues)
{
    Style().shadowOn = 1;
    Style().bevelOn = 1;
    Style().shadowColor = kBlue;
    Follow("Shadow", 30);
    TTextDialog& dialog = Open();
    const int shadowPixels = m_object->CountColour(kBlue);
    const GPoint shadowedSize = m_object->GetSize();
    // Makes sure there is a clearly visible shadow to begin with; without this the later count of
    // zero blue pixels would prove nothing.
    ASSERT_GT(shadowPixels, 100);

    const TextStyle before = Style();
    struct Case
    {
        TCheckBox* box;
        TGroupBox* group;
        // A pointer to the member lets the same loop read either switch of the style.
        uint8_t TextStyle::*on;
        TCheckBox* other;
        TGroupBox* otherGroup;
    } cases[] = {{dialog.SBox, dialog.ShadowGroup, &TextStyle::shadowOn, dialog.BBox, dialog.BevelGroup},
                 {dialog.BBox, dialog.BevelGroup, &TextStyle::bevelOn, dialog.SBox, dialog.ShadowGroup}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Text(c.box));
        const std::vector<TControl*> controls = GroupControls(c.group, c.box);
        const std::vector<TControl*> others = GroupControls(c.otherGroup, c.other);
        // Holds for the second case too, because the first one ticks its switch off and then on
        // again, leaving both groups enabled.
        ASSERT_EQ(Enabled(controls), int(controls.size()));
        const int applied = m_applied;
        Tick(c.box);
        EXPECT_FALSE(c.box->GetChecked());
        EXPECT_EQ(Style().*c.on, 0);
        EXPECT_EQ(m_applied, applied + 1);
        EXPECT_EQ(Enabled(controls), 0);
        EXPECT_TRUE(c.box->GetEnabled());
        // The other group must not follow: each switch governs its own controls only.
        EXPECT_EQ(Enabled(others), int(others.size()));
        Tick(c.box);
        EXPECT_EQ(Style().*c.on, 1);
        EXPECT_EQ(Enabled(controls), int(controls.size()));
        EXPECT_EQ(m_applied, applied + 2);
    }
    // Switched off, the text has no shadow at once; the values wait for the next time.
    Tick(dialog.SBox);
    EXPECT_EQ(m_object->CountColour(kBlue), 0);
    // The layer's size includes the room the shadow takes, so the text gets narrower without it.
    EXPECT_LT(m_object->GetSize().x, shadowedSize.x);
    EXPECT_EQ(Style().shadowDistance, before.shadowDistance);
    EXPECT_EQ(Style().shadowDirection, before.shadowDirection);
    EXPECT_EQ(Style().shadowTransparency, before.shadowTransparency);
    EXPECT_EQ(Style().shadowBlur, before.shadowBlur);
    EXPECT_EQ(Style().shadowColor, before.shadowColor);
    Tick(dialog.SBox);
    // The same pixel count and size as at the start show that switching off and on again lost none
    // of the shadow's values.
    EXPECT_EQ(m_object->CountColour(kBlue), shadowPixels);
    EXPECT_EQ(m_object->GetSize(), shadowedSize);
}

TEST_F(TTextDialogTest, ThePickersAndTheirEditsTurnEachOtherAndApply)
{
    Style().shadowOn = 1;
    Style().bevelOn = 1;
    // The first style already has 135 here, the angle clicked below. Starting from 0 makes the
    // click a real change that has to be applied.
    Style().shadowDirection = 0;
    TTextDialog& dialog = Open();
    struct Case
    {
        TDirectionControl* picker;
        TIntEdit* edit;
        int32_t TextStyle::*field;
    } cases[] = {{dialog.SDirection, dialog.SDirEdit, &TextStyle::shadowDirection},
                 {dialog.BDirection, dialog.BDirEdit, &TextStyle::lightDirection}};
    for (const Case& c : cases)
    {
        // PointAt gives a point in the picker's own coordinates, which is what ClickOn expects. A
        // distance of 15 stays inside the control, whose half width is about 19.
        const POINT at = c.picker->PointAt(13500, 15);
        ClickOn(c.picker, at.x, at.y);
        EXPECT_EQ(c.picker->GetDirection(), 13500);
        EXPECT_EQ(Text(c.edit), "135");
        EXPECT_EQ(Style().*c.field, 135);
        const int applied = m_applied;
        // How often a single click applies is not fixed here, only that it does. The exact counts
        // that follow are measured from this value.
        EXPECT_GE(applied, 1);
        Type(c.edit, "90");
        EXPECT_EQ(c.picker->GetDirection(), 9000);
        EXPECT_EQ(Style().*c.field, 90);
        EXPECT_EQ(m_applied, applied + 1);
        // Enter takes the value and leaves the window open.
        EXPECT_TRUE(dialog.IsVisible());
        // Left without a change: nothing passed on.
        Type(c.edit, "90");
        EXPECT_EQ(m_applied, applied + 1);
        // An angle above the range is cut to the maximum and not wrapped round: 400 becomes 359,
        // not 40.
        Type(c.edit, "400");
        EXPECT_EQ(Text(c.edit), "359");
        EXPECT_EQ(c.picker->GetDirection(), 35900);
        EXPECT_EQ(Style().*c.field, 359);
    }
    // Checked again after both cases, so that work on the second picker cannot have altered the
    // first one's angle unnoticed.
    EXPECT_EQ(Style().shadowDirection, 359);
    EXPECT_EQ(Style().lightDirection, 359);
}

TEST_F(TTextDialogTest, BarsAndEditsMoveEachOtherWithinTheirRangesAndApplyOnce)
{
    Style().bevelOn = 1;
    TTextDialog& dialog = Open();
    struct Case
    {
        // Each row gives a value for the bar, a value to type, and one entry beyond each end with
        // the limit expected. For the width, the bar goes to 20, 7 is typed, then "40" must end at
        // 32 and "0" at 1.
        TTrackBar* bar;
        TIntEdit* edit;
        int32_t TextStyle::*field;
        int moved, typed;
        const char* tooHigh;
        int maximum;
        const char* tooLow;
        int minimum;
    } cases[] = {
        {dialog.BevelWBar, dialog.BevelWEdit, &TextStyle::bevelWidth, 20, 7, "40", 32, "0", 1},
        {dialog.BInclBar, dialog.BInclEdit, &TextStyle::lightIncidence, 45, 80, "91", 90, "-3", 0},
        {dialog.BDepthBar, dialog.BDepthEdit, &TextStyle::bevelDepth, 10, 99, "101", 100, "0", 1},
        {dialog.BGlanzBar, dialog.BGlanzEdit, &TextStyle::bevelShine, 700, 5, "2000", 1000, "-1", 0},
        {dialog.BMetalBar, dialog.BMetalEdit, &TextStyle::bevelReflection, 128, 255, "256", 255, "-9", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maximum);
        int applied = m_applied;
        // The user moves the bar with the keyboard.
        SetActiveWindow(dialog.GetHandle());
        c.bar->SetFocus();
        Pump();
        c.bar->SetPosition(c.moved);
        EXPECT_EQ(c.edit->GetPosition(), c.moved);
        EXPECT_EQ(Style().*c.field, c.moved);
        // Exactly one more, although the bar also changes the edit: the edit's change must not
        // come back as a second apply.
        EXPECT_EQ(m_applied, applied + 1);
        Type(c.edit, std::to_string(c.typed).c_str());
        EXPECT_EQ(c.bar->GetPosition(), c.typed);
        EXPECT_EQ(Style().*c.field, c.typed);
        EXPECT_EQ(m_applied, applied + 2);
        Type(c.edit, c.tooHigh);
        EXPECT_EQ(Text(c.edit), std::to_string(c.maximum));
        EXPECT_EQ(Style().*c.field, c.maximum);
        Type(c.edit, c.tooLow);
        EXPECT_EQ(c.bar->GetPosition(), c.minimum);
        EXPECT_EQ(Style().*c.field, c.minimum);
        // Read afresh instead of expecting two more, because the cut entries need not all be
        // changes. In the reflection row 255 was typed already, so "256" ends at the value that is
        // there.
        applied = m_applied;
        Type(c.edit, std::to_string(c.minimum).c_str());
        EXPECT_EQ(m_applied, applied);
    }
}

TEST_F(TTextDialogTest, TheShadowEditsAndTheirArrowsApplyWithinTheirRanges)
{
    Style().shadowOn = 1;
    TTextDialog& dialog = Open();
    struct Case
    {
        // The column `first` is the value of the tool's first style, from which the arrow clicks
        // are counted.
        TIntEdit* edit;
        TUpDown* arrows;
        int32_t TextStyle::*field;
        int first;
        const char* tooHigh;
        int maximum;
    } cases[] = {{dialog.SDistEdit, dialog.SDistA, &TextStyle::shadowDistance, 10, "150", 100},
                 {dialog.STransEdit, dialog.STransEditA, &TextStyle::shadowTransparency, 25, "100", 99},
                 {dialog.SSmoothEdit, dialog.SSmoothEditA, &TextStyle::shadowBlur, 8, "1000", 100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maximum);
        int applied = m_applied;
        // The upper arrow, then the lower one twice.
        ClickOn(c.arrows, c.arrows->GetWidth() / 2, 4);
        EXPECT_EQ(Text(c.edit), std::to_string(c.first + 1));
        EXPECT_EQ(Style().*c.field, c.first + 1);
        ClickOn(c.arrows, c.arrows->GetWidth() / 2, c.arrows->GetHeight() - 4);
        ClickOn(c.arrows, c.arrows->GetWidth() / 2, c.arrows->GetHeight() - 4);
        EXPECT_EQ(c.edit->GetPosition(), c.first - 1);
        EXPECT_EQ(Style().*c.field, c.first - 1);
        EXPECT_EQ(m_applied, applied + 3);
        Type(c.edit, c.tooHigh);
        EXPECT_EQ(Text(c.edit), std::to_string(c.maximum));
        EXPECT_EQ(Style().*c.field, c.maximum);
        EXPECT_EQ(m_applied, applied + 4);
        // The arrows go on from what was typed.
        ClickOn(c.arrows, c.arrows->GetWidth() / 2, c.arrows->GetHeight() - 4);
        // Had the arrows kept their old position, this click would continue from the value before
        // the typing. For the distance, 100 must become 99 and not 8.
        EXPECT_EQ(Style().*c.field, c.maximum - 1);
        applied = m_applied;
        Type(c.edit, std::to_string(c.maximum - 1).c_str());
        EXPECT_EQ(m_applied, applied);
    }
}

TEST_F(TTextDialogTest, TheFifthShapeShowsItsPictureOnTheButtonAndStores4)
{
    Style().bevelOn = 1;
    TTextDialog& dialog = Open();
    const std::unique_ptr<TBitmap> first = EdgeProfilePicture(0);
    const std::unique_ptr<TBitmap> fifth = EdgeProfilePicture(4);
    // If the two pictures were alike, the later check of the button could not tell whether the
    // shape had changed.
    ASSERT_NE(PixelsOf(first.get()), PixelsOf(fifth.get()));
    EXPECT_EQ(PixelsOf(dialog.BevelBtn->GetGlyph()), PixelsOf(first.get()));
    ASSERT_EQ(dialog.PopupMenu1->GetItems()->GetCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(dialog.PopupMenu1->GetItems()->GetItem(i)->GetImageIndex(), i);
    EXPECT_EQ(dialog.PopupMenu1->GetImages(), static_cast<TCustomImageList*>(dialog.ImageList1));

    int asked = 0;
    // Taken before the click, since the menu is expected to open with its top left corner on that
    // of the button.
    const TPoint corner = dialog.BevelBtn->ClientToScreen(TPoint(0, 0));
    // The menu runs its own modal loop, so its answer is prepared beforehand. The function is
    // called with the menu's window, and returning an item's command counts as choosing that item.
    win32::SetScriptedAnswers(
        [&](HWND window, win32::ModalKind kind) -> std::optional<INT_PTR>
        {
            ++asked;
            EXPECT_EQ(kind, win32::ModalKind::Menu);
            RECT r{};
            GetWindowRect(window, &r);
            EXPECT_EQ(r.left, corner.x);
            EXPECT_EQ(r.top, corner.y);
            // Paints the menu now, so that the saved picture shows its items.
            UpdateWindow(window);
            Save(win32::ReadWindowPixels(window), "text-dialog-shapes");
            return dialog.PopupMenu1->GetItems()->GetItem(4)->GetCommand();
        });
    ClickOn(dialog.BevelBtn, 20, 20);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Style().bevelShape, 4);
    EXPECT_EQ(m_applied, 1);
    EXPECT_EQ(PixelsOf(dialog.BevelBtn->GetGlyph()), PixelsOf(fifth.get()));

    // A dismissed menu changes nothing.
    win32::SetScriptedAnswers([](HWND, win32::ModalKind) -> std::optional<INT_PTR> { return 0; });
    ClickOn(dialog.BevelBtn, 20, 20);
    EXPECT_EQ(Style().bevelShape, 4);
    EXPECT_EQ(m_applied, 1);

    // A style loaded later shows its own shape.
    Style().bevelShape = 6;
    dialog.LoadControls();
    const std::unique_ptr<TBitmap> last = EdgeProfilePicture(6);
    EXPECT_EQ(PixelsOf(dialog.BevelBtn->GetGlyph()), PixelsOf(last.get()));
}

TEST_F(TTextDialogTest, TheColourDialogOpensOnTheShadowColourAndACancelStillReapplies)
{
    Style().shadowOn = 1;
    Style().shadowColor = 0x102030;
    TTextDialog& dialog = Open();
    // Reads one point inside the coloured part of the button's picture, as a window colour.
    auto swatch = [&] { return dialog.SClrBtn->GetGlyph()->GetCanvas()->GetPixels(10, 8); };
    // The window colour keeps red in the low byte.
    EXPECT_EQ(swatch(), TColor(0x302010));

    uint32_t opened = 0;
    ColourButtonWith(
        [&](TMyColorDialog& colours)
        {
            opened = colours.CurrentColor;
            // Changed before cancelling, so that the test would notice a cancelled choice reaching
            // the style.
            colours.CurrentColor = 0x0000FF;
            colours.SetModalResult(2);
        });
    EXPECT_EQ(opened, 0x302010u);
    EXPECT_EQ(Style().shadowColor, 0x102030);
    // The cancelled dialog still counts as one apply, but with the colour the style had before.
    EXPECT_EQ(m_applied, 1);
    EXPECT_EQ(swatch(), TColor(0x302010));

    ColourButtonWith(
        [&](TMyColorDialog& colours)
        {
            // Pure red in the dialog's order.
            colours.CurrentColor = 0x0000FF;
            colours.SetModalResult(1);
        });
    // The dialog works in window order, so its 0x0000FF has to be swapped to 0xFF0000 on the way
    // into the style.
    EXPECT_EQ(Style().shadowColor, 0xFF0000);
    EXPECT_EQ(m_applied, 2);
    EXPECT_EQ(swatch(), TColor(0x0000FF));

    // The swatch shows the colour through the monitor gamma curves; showing the window paints it.
    BuildGammaTables(true, 2.0, 1.0, 0.5);
    Style().shadowColor = 0x804020;
    dialog.Hide();
    dialog.Show();
    Pump();
    // Computed while the curves are still in force. The tables are shared by the whole program and
    // are set back on the next line, before the checks, so that a failed check cannot leave them
    // changed.
    const uint32_t shown = ApplyChannelTables(0x804020, MonitorGammaTable.data());
    BuildGammaTables(false, 1.0, 1.0, 1.0);
    // Proves that the curves alter this colour at all; otherwise a swatch that ignored them would
    // pass too.
    EXPECT_NE(shown, 0x804020u);
    EXPECT_EQ(swatch(), TColor(SwapRedBlue(shown)));
    EXPECT_EQ(m_applied, 2);
}

TEST_F(TTextDialogTest, LoadingTheControlsAppliesNothingAndWritesNothingBack)
{
    TTextDialog& dialog = Open();
    // A style the controls do not show yet: loading it must not write the old values of the
    // controls still to be loaded back into it.
    TextStyle wanted = Style();
    wanted.shadowOn = 1;
    wanted.shadowDistance = 33;
    wanted.shadowDirection = 200;
    wanted.shadowTransparency = 70;
    wanted.shadowBlur = 2;
    wanted.bevelOn = 1;
    wanted.bevelShape = 3;
    wanted.lightDirection = 45;
    wanted.bevelWidth = 9;
    wanted.lightIncidence = 30;
    wanted.bevelDepth = 12;
    wanted.bevelShine = 640;
    wanted.bevelReflection = 77;
    Style() = wanted;
    dialog.LoadControls();
    EXPECT_EQ(m_applied, 0);
    // Compares the whole record, so a field that is not set above would also be noticed if loading
    // changed it.
    EXPECT_EQ(std::memcmp(&Style(), &wanted, sizeof wanted), 0);
    EXPECT_EQ(dialog.SDistEdit->GetPosition(), 33);
    EXPECT_EQ(dialog.SDirection->GetDirection(), 20000);
    EXPECT_EQ(dialog.BevelWBar->GetPosition(), 9);
    EXPECT_EQ(dialog.BGlanzEdit->GetPosition(), 640);
    // The controls now say what the style says: applying changes nothing.
    dialog.ApplyStyle();
    // ApplyStyle reports an apply even when no value differs, so the count rises while the record
    // stays the same.
    EXPECT_EQ(m_applied, 1);
    EXPECT_EQ(std::memcmp(&Style(), &wanted, sizeof wanted), 0);
}

// The shadow of distance 10 at 135 degrees (down and to the right) lies 7 pixels right of and 7
// below the letters: the offsets of the centroids, computed by Python from the layer's PNG.
TEST_F(TTextDialogTest, AShadowOfDistance10At135LiesAbout7Right7BelowTheText)
{
    // The text must differ in colour from the shadow, so that the script can find the centre of
    // each.
    Style().textColor = kRed;
    Style().shadowColor = kBlue;
    // One narrow letter, so that no part of the shadow hides under it.
    Follow("l", 36);
    TTextDialog& dialog = Open();
    // Done first, because the shadow's edits are grey until the switch is on.
    Tick(dialog.SBox);
    // With no transparency and no blur the shadow is drawn in plain blue with sharp edges, so its
    // pixels can be picked out by colour.
    Type(dialog.STransEdit, "0");
    Type(dialog.SSmoothEdit, "0");
    Type(dialog.SDistEdit, "10");
    const POINT at = dialog.SDirection->PointAt(13500, 15);
    ClickOn(dialog.SDirection, at.x, at.y);
    // These stop the test early: if a value did not arrive, the measured offset would say nothing
    // about how the shadow is placed.
    ASSERT_EQ(Style().shadowDistance, 10);
    ASSERT_EQ(Style().shadowDirection, 135);
    ASSERT_EQ(Style().shadowTransparency, 0);
    ASSERT_EQ(Style().shadowBlur, 0);
    // Asked of the text object itself, to show that the apply handler has passed the style on to
    // it.
    ASSERT_EQ(m_object->GetStyle().shadowOn, 1);
    ASSERT_GT(m_object->CountColour(kBlue), 20);

    const std::string folder = testenv::MakeScratchDir("text-shadow");
    const std::string png = folder + "layer.png";
    ASSERT_TRUE(m_object->SavePng(png));
    if (const char* shots = std::getenv("BROVISTA_SHOTS"))
        m_object->SavePng(std::string(shots) + "/text-dialog-shadow-layer.png");
    int status = -1;
    // The script's path is a string literal from the build, joined to its neighbours by the
    // compiler. The quotes keep paths with spaces whole for the shell, and error output is merged
    // in so that a failing script's message appears in the test's report.
    const std::string out = testenv::RunCommand("python3 '" SHADOW_CENTROID "' '" + png + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    double dx = 0, dy = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf", &dx, &dy), 2) << out;
    // At 135 degrees both parts of the offset are 10 × 0.7071 = 7.07, which is 7 in whole pixels.
    // Half a pixel of tolerance still tells 7 from 6 or 8.
    EXPECT_NEAR(dx, 7.0, 0.5);
    EXPECT_NEAR(dy, 7.0, 0.5);
}

TEST_F(TTextDialogTest, LooksWithTheRealSkins)
{
    const std::string folder = testenv::SkinsFolder();
    if (folder.empty() || !std::filesystem::exists(folder))
        GTEST_SKIP() << "no generated skins";
    JpegSkinLoader loader;
    SkinSrv skins{GFileName(folder.c_str())};
    // The skin server is one global pointer, and here it is set to a local object. The previous
    // one is remembered because it must be back in place before that local goes away.
    SkinSrv* previous = SkinSrv::GetInstance();
    SkinSrv::SetInstance(&skins);
    Style().shadowOn = 1;
    Style().bevelOn = 1;
    Style().shadowColor = 0x203080;
    Style().bevelShape = 2;
    {
        TTextDialog& dialog = Open();
        EXPECT_TRUE(dialog.IsSkinApplied());
        UpdateWindow(dialog.GetHandle());
        Pump();
        const raster::OwnedSurface shot = win32::ReadWindowPixels(dialog.GetHandle());
        Save(shot, "text-dialog");
        // The swatch shows the shadow colour on the colour button.
        const TPoint swatch = dialog.SClrBtn->ClientToScreen(TPoint(14, 10));
        RECT window{};
        GetWindowRect(dialog.GetHandle(), &window);
        // The picture covers the whole window with its frame, so the screen point is made relative
        // to the window's corner. Its pixels have red in the high byte, hence the style's value is
        // compared without a swap.
        EXPECT_EQ(PixelAt(shot, swatch.x - window.left, swatch.y - window.top), 0x203080u);
        // Both switched off: the groups grey out.
        Tick(dialog.SBox);
        Tick(dialog.BBox);
        UpdateWindow(dialog.GetHandle());
        Pump();
        Save(win32::ReadWindowPixels(dialog.GetHandle()), "text-dialog-off");
        // Released here and not in TearDown, because the skins the dialog uses are local to this
        // test and would already be gone by then.
        m_dialog.reset();
    }
    SkinSrv::SetInstance(previous);
}

} // namespace
