// The numeric field: the digits-only keyboard, reading the text back, stepping with Up and Down
// (faster while held), its range and its text form.
#include "GcNumEdit.h"
#include "GcComponentClasses.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "XEdit.h"

#include <tinyxml.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

using testenv::SkinsFolder;

// Drives a numeric field with injected keys, direct calls and template XML, and compares the held
// value, the shown text and the change callbacks. Most tests dock a field in the host window and
// focus its inner edit so that keys reach it; the others build a field without a parent window.
// The callback appends the field's value to a log, so a test can tell a keyboard change from a
// SetValue, which must log nothing. The count of held presses carries over from one key event to
// the next until a release, so the order of key events matters.
class ChangeLog
{
  public:
    void Changed(GcNumEdit* edit) { values.push_back(edit->GetValue()); }
    std::vector<double> values;
};

class GcNumEditTest : public guitest::GuiFixture
{
  protected:
    void TearDown() override
    {
        // The field sits in the base fixture's host window, so it goes before the base tears down.
        m_edit.reset();
        GuiFixture::TearDown();
    }

    // Makes the shown, focused field that the key tests need. The fixture owns it; a second call
    // would destroy the first one.
    GcNumEdit* Docked(double minimum, double maximum, double value)
    {
        m_edit = std::make_unique<GcNumEdit>(nullptr);
        // The range comes before the value: SetValue limits to the range in force, while SetRange
        // does not touch a value already held.
        m_edit->SetRange(minimum, maximum);
        m_edit->SetValue(value);
        m_edit->SetOnChange(new GFunctor1_void<ChangeLog, GcNumEdit*>(&m_log, &ChangeLog::Changed));
        m_edit->SetParentWindow(m_host.get());
        m_edit->SetBounds(10, 10, 80, 23);
        m_edit->Show();
        Pump();
        m_edit->GetEditControl()->SetFocus();
        Pump();
        return m_edit.get();
    }

    std::string Text() const { return m_edit->GetEditControl()->GetText().c_str(); }

    // Sends one key event and pumps, so its effect is visible on return. The text is the character
    // the key produces, and repeat marks an event as coming from a key still held.
    void Key(uint32_t vk, bool down, const std::string& text = {}, bool repeat = false)
    {
        m_display->InjectKey(vk, down, text, repeat);
        Pump();
    }
    void Type(uint32_t vk, const std::string& text)
    {
        Key(vk, true, text);
        Key(vk, false);
    }

    // Declared before m_edit and so destroyed after it, as the field's callback points here.
    ChangeLog m_log;
    std::unique_ptr<GcNumEdit> m_edit;
};

TEST_F(GcNumEditTest, HoldingDownStepsByOneThenByTenFromTheFiftiethPress)
{
    GcNumEdit* edit = Docked(0, 100, 60);
    for (int press = 1; press <= 51; ++press)
    {
        Key(VK_DOWN, true, {}, press > 1);
        m_clock.Advance(33);
    }
    std::vector<double> expected;
    // 49 steps of 1 lead from 60 to 11. Then 11 - 10 gives 1, and 1 - 10 = -9 is limited to 0.
    for (int press = 1; press <= 49; ++press)
        expected.push_back(60 - press);
    expected.push_back(1); // the 50th press steps by 10
    expected.push_back(0); // held at the minimum
    EXPECT_EQ(m_log.values, expected);
    EXPECT_EQ(Text(), "0");

    // Releasing starts the count again: back to steps of 1.
    Key(VK_DOWN, false);
    edit->SetValue(60);
    m_log.values.clear();
    Key(VK_DOWN, true);
    Key(VK_DOWN, true, {}, true);
    EXPECT_EQ(m_log.values, (std::vector<double>{59, 58}));
    EXPECT_EQ(Text(), "58");
}

TEST_F(GcNumEditTest, UpFromTheHundredthPressStepsByAHundred)
{
    // The clock is not advanced here, yet the steps grow: presses are counted, not time. The sum
    // is 98 + 1000 + 200 = 1298.
    GcNumEdit* edit = Docked(0, 100000, 0);
    edit->SetStep(2);
    for (int press = 1; press <= 100; ++press)
        Key(VK_UP, true, {}, press > 1);
    // 49 x 2, then 50 x 20, then 1 x 200.
    EXPECT_EQ(edit->GetValue(), 49 * 2 + 50 * 20 + 200);
}

TEST_F(GcNumEditTest, CtrlAndShiftMultiplyWithoutCountingPresses)
{
    GcNumEdit* edit = Docked(0, 1000, 0);
    Key(VK_CONTROL, true);
    for (int press = 1; press <= 60; ++press)
        Key(VK_UP, true, {}, press > 1);
    Key(VK_UP, false);
    Key(VK_CONTROL, false);
    EXPECT_EQ(edit->GetValue(), 1000); // 100 per press, held at the maximum
    EXPECT_EQ(Text(), "1000");

    edit->SetValue(500);
    Key(VK_SHIFT, true);
    // Reaching 0 from 500 in 60 presses takes more than 8 per press, so plain steps of 1 would
    // fail; the exact Shift factor is not checked.
    for (int press = 1; press <= 60; ++press)
        Key(VK_DOWN, true, {}, press > 1);
    Key(VK_SHIFT, false);
    EXPECT_EQ(edit->GetValue(), 0);
    // Presses with a modifier were not counted: the next plain one steps by 1.
    edit->SetValue(500);
    // Down was not released after the Shift presses, which would have reset the count. Had those
    // 60 been counted, this press would step by 10 and give 490.
    Key(VK_DOWN, true, {}, true);
    EXPECT_EQ(edit->GetValue(), 499);
}

TEST_F(GcNumEditTest, AStepOfZeroLeavesUpAndDownToTheEdit)
{
    GcNumEdit* edit = Docked(0, 100, 5);
    edit->SetStep(0);
    Type(VK_UP, "");
    EXPECT_EQ(edit->GetValue(), 5);
    EXPECT_TRUE(m_log.values.empty());
}

TEST_F(GcNumEditTest, LettersAreRefusedWithABeepDigitsAndBackspacePass)
{
    GcNumEdit* edit = Docked(0, 1000, 0);
    // The caret goes behind the "0", so the typed 4 makes "04".
    edit->GetEditControl()->SetSelStart(1);
    // The counter is a running total, so only the difference counts.
    const unsigned beeps = win32::BeepCount();
    Type('4', "4");
    EXPECT_EQ(Text(), "4"); // "04" read back as 4
    Type('A', "a");
    Type(VK_OEM_PERIOD, ".");
    EXPECT_EQ(win32::BeepCount(), beeps + 2);
    EXPECT_EQ(Text(), "4");
    // Rewriting the text put the caret in front.
    edit->GetEditControl()->SetSelStart(1);
    // With the caret still in front this would give "24".
    Type('2', "2");
    EXPECT_EQ(Text(), "42");
    EXPECT_EQ(win32::BeepCount(), beeps + 2);
    // Backspace arrives as a character too, so the digit filter has to let it through.
    Type(VK_BACK, "\b");
    EXPECT_EQ(Text(), "4");
    EXPECT_EQ(edit->GetValue(), 4);
    EXPECT_EQ(m_log.values, (std::vector<double>{4, 42, 4}));
}

TEST_F(GcNumEditTest, DeletingEveryDigitShowsTheMinimum)
{
    GcNumEdit* edit = Docked(1, 32000, 1);
    edit->GetEditControl()->SetSelStart(1);
    Type('5', "5");
    EXPECT_EQ(Text(), "15");
    Type(VK_BACK, "\b");
    // The first Backspace leaves "1", the second an empty text, which becomes the minimum.
    Type(VK_BACK, "\b");
    EXPECT_EQ(Text(), "1");
    EXPECT_EQ(edit->GetValue(), 1);
    // A typed number above the maximum is replaced at once.
    edit->GetEditControl()->SetSelStart(1);
    // Typed behind the "1", four nines give 19999, still in range; the fifth gives 199999, which
    // is cut to 32000. A digit's key code equals its character, hence digit[0].
    for (const char* digit : {"9", "9", "9", "9", "9"})
        Type(digit[0], digit);
    EXPECT_EQ(Text(), "32000");
}

TEST_F(GcNumEditTest, TextThatIsNoIntegerStaysWithoutChangingTheValue)
{
    GcNumEdit* edit = Docked(0, 100, 7);
    // A fraction, an exponent, trailing letters, a leading space and a number too big for 64 bits:
    // none is read as an integer.
    for (const char* text : {"1.5", "2E3", "12abc", " 3", "99999999999999999999"})
    {
        edit->GetEditControl()->SetText(text);
        EXPECT_EQ(Text(), text);
        EXPECT_EQ(edit->GetValue(), 7) << text;
    }
    EXPECT_TRUE(m_log.values.empty());
    // These count as zero and are rewritten, unlike the texts above, which stay as set.
    for (const char* text : {"", "-", "-0"})
    {
        edit->GetEditControl()->SetText(text);
        EXPECT_EQ(Text(), "0") << text;
    }
    // This is a readable integer, so it is limited to the minimum.
    edit->GetEditControl()->SetText("-5");
    EXPECT_EQ(Text(), "0");
}

TEST_F(GcNumEditTest, SetValueLimitsShowsAndNeverCallsBack)
{
    struct Case
    {
        double value;
        // What SetValue returns: false if the value had to be limited.
        bool within;
        // The value is kept in full, while the text is rounded to six significant digits.
        double held;
        const char* text;
    };
    const Case cases[] = {
        {250, false, 100, "100"},
        {-3, false, 0, "0"},
        {0.5, true, 0.5, "0.5"},
        {42, true, 42, "42"},
        {99.1234567, true, 99.1234567, "99.1235"},
    };
    GcNumEdit* edit = Docked(0, 100, 0);
    for (const Case& c : cases)
    {
        EXPECT_EQ(edit->SetValue(c.value), c.within) << c.value;
        EXPECT_EQ(edit->GetValue(), c.held) << c.value;
        EXPECT_EQ(Text(), c.text) << c.value;
    }
    // Without the wider range the next value would be cut to 100.
    edit->SetRange(0, 1e9);
    edit->SetValue(123456789);
    EXPECT_EQ(Text(), "1.23457E+08");
    EXPECT_TRUE(m_log.values.empty());
}

TEST_F(GcNumEditTest, IntValueIsTruncatedTowardZero)
{
    GcNumEdit edit(nullptr);
    edit.SetRange(-10, 10);
    // Rounding down or to the nearest would both give -3.
    edit.SetValue(-2.7);
    EXPECT_EQ(edit.GetIntValue(), -2);
    edit.SetValue(2.7);
    EXPECT_EQ(edit.GetIntValue(), 2);
}

TEST_F(GcNumEditTest, SetRangeLeavesValueAndText)
{
    GcNumEdit edit(nullptr);
    edit.SetValue(50);
    // The 50 now lies below the minimum and still stays: new limits apply at the next change, not
    // at once.
    edit.SetRange(60, 70);
    EXPECT_EQ(edit.GetValue(), 50);
    EXPECT_EQ(std::string(edit.GetEditControl()->GetText().c_str()), "50");
}

TEST_F(GcNumEditTest, ATemplateFieldTakesItsRangeButKeepsShowingZero)
{
    TiXmlDocument doc;
    doc.Parse("<Component class='NumEdit' name='Size' Min='1' Max='32000.5'/>");
    std::unique_ptr<GcComponent> made(CreateComponentOfClass("NumEdit", nullptr));
    auto* edit = dynamic_cast<GcNumEdit*>(made.get());
    ASSERT_NE(edit, nullptr);
    GDlgCompPtrMap names;
    ASSERT_TRUE(edit->LoadFromXml(doc.RootElement(), names));
    EXPECT_EQ(names["Size"], edit);
    EXPECT_EQ(std::string(edit->GetEditControl()->GetText().c_str()), "0");
    // Zero is below the template's minimum of 1. Loading sets only the limits, and the SetValue
    // calls below show them at work.
    EXPECT_EQ(edit->GetValue(), 0);
    EXPECT_FALSE(edit->SetValue(40000));
    EXPECT_EQ(edit->GetValue(), 32000.5);
    EXPECT_FALSE(edit->SetValue(0));
    EXPECT_EQ(edit->GetValue(), 1);
}

TEST_F(GcNumEditTest, DisablingTheComponentDisablesTheEdit)
{
    GcNumEdit* edit = Docked(0, 100, 0);
    // The inner edit is a component of its own with its own flag, which has to follow the field's.
    edit->SetEnabled(false);
    EXPECT_FALSE(edit->GetEditControl()->GetEnabled());
    edit->SetEnabled(true);
    EXPECT_TRUE(edit->GetEditControl()->GetEnabled());
}

TEST_F(GcNumEditTest, ANewCallbackReplacesTheOldOne)
{
    GcNumEdit* edit = Docked(0, 100, 0);
    ChangeLog other;
    edit->SetOnChange(new GFunctor1_void<ChangeLog, GcNumEdit*>(&other, &ChangeLog::Changed));
    // Calls back without a change of value, so the log gets the present 0.
    edit->FireChange();
    EXPECT_TRUE(m_log.values.empty());
    EXPECT_EQ(other.values, (std::vector<double>{0}));
    // Null removes the callback, and FireChange must then do nothing. It also ends the field's
    // link to the local log, which goes before the field does.
    edit->SetOnChange(nullptr);
    edit->FireChange();
    EXPECT_EQ(other.values.size(), 1u);
}

// A field stepped with the keyboard, drawn with the program's own controls skin.
TEST_F(GcNumEditTest, RealSkinShot)
{
    const std::string folder = SkinsFolder();
    if (folder.empty() || !std::filesystem::exists(folder + "Controls.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    JpegSkinLoader loader;
    SkinSrv skins(GFileName(folder.c_str()));
    SkinSrv* previous = SkinSrv::GetInstance();
    SkinSrv::SetInstance(&skins);
    Docked(0, 32000, 1200);
    Key(VK_UP, true);
    Key(VK_UP, false);
    const raster::OwnedSurface shot = Shot();
    Save(shot, "numedit-real-skin");
    EXPECT_EQ(Text(), "1201");
    // White inside the frame, dark digits on it.
    EXPECT_EQ(PixelAt(shot, 10 + 4, 10 + 3), 0xFFFFFFu);
    int dark = 0;
    // The scan stays inside the field, which covers x 10 to 89 and y 10 to 32, to keep its border
    // out of the count. The low byte is blue, dark below 0x80.
    for (int y = 15; y < 28; ++y)
        for (int x = 15; x < 85; ++x)
            dark += (PixelAt(shot, x, y) & 0xFF) < 0x80;
    EXPECT_GT(dark, 10);
    // The field goes while the local skins it was drawn with are still installed.
    m_edit.reset();
    SkinSrv::SetInstance(previous);
}

} // namespace
