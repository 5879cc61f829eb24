// The floating-point edit: its text form, its limits and what leaving the field does.
#include "TFloatEdit.h"
#include "GuiTestSupport.h"
#include "TEdit.h"

#include <memory>
#include <string>

namespace
{

TEST(TFloatEditFormat, FourSignificantDigitsWithTwoDecimals)
{
    struct Case
    {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0.00"},
        {12.345f, "12.35"},
        {1.2345f, "1.23"},
        {123.456f, "123.50"},
        {9999, "9999.00"},
        {-5.5f, "-5.50"},
        {0.001234f, "0.00"},
        {20000, "2.000E+04"},
        {9999.7f, "1.000E+04"},
        {-123456, "-1.235E+05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(TFloatEdit::FormatValue(c.value).c_str()), c.text) << c.value;
}

class TFloatEditTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_edit = std::make_unique<TFloatEdit>(nullptr);
        m_edit->SetParent(m_host.get());
        m_edit->SetBounds(10, 10, 80, 21);
        m_edit->OnChange = [this](TObject*) { ++m_changes; };
        m_edit->OnExit = [this](TObject*) { ++m_exits; };
        m_other = std::make_unique<TEdit>(nullptr);
        m_other->SetParent(m_host.get());
        m_other->SetBounds(10, 40, 80, 21);
        Pump();
    }
    void TearDown() override
    {
        // The edits go before the base teardown; left to the fixture's destructor, they would
        // outlive it.
        m_edit.reset();
        m_other.reset();
        GuiFixture::TearDown();
    }

    // Puts the text in while the edit has the focus, then moves the focus to the other field,
    // pumping after each focus change so that the exit handling has run before the caller checks.
    void TypeAndLeave(const char* text)
    {
        m_edit->SetFocus();
        Pump();
        m_edit->SetText(text);
        // Cleared here so that a modified mark seen afterwards comes from the exit handling and
        // not from setting the text.
        m_edit->SetModified(false);
        m_other->SetFocus();
        Pump();
    }
    std::string Text() const { return m_edit->GetText().c_str(); }

    std::unique_ptr<TFloatEdit> m_edit;
    std::unique_ptr<TEdit> m_other;
    int m_changes = 0;
    int m_exits = 0;
};

TEST_F(TFloatEditTest, StartsAtZeroWithTwoDecimals)
{
    EXPECT_EQ(Text(), "0.00");
    EXPECT_EQ(m_edit->GetPosition(), 0);
}

TEST_F(TFloatEditTest, LeavingTheFieldReadsTheText)
{
    struct Case
    {
        const char* typed;
        float position;
        const char* shown;
        bool modified;
    };
    // Numbers outside 0 to 100 go to the nearer limit. Text that is no number, or one too large
    // for a float such as 1e40, brings back the 7 set before. The modified mark is expected where
    // the text was rewritten.
    const Case cases[] = {
        {"2.50000", 2.5f, "2.50000", false}, // within range: as typed
        {"-3", 0, "0.00", true},
        {"250", 100, "100.00", true},
        {"abc", 7, "7.00", true},
        {"1.5x", 7, "7.00", true},
        {"inf", 7, "7.00", true},
        {"1e40", 7, "7.00", true},
    };
    for (const Case& c : cases)
    {
        m_edit->SetPosition(7);
        // Counted after SetPosition, so the one expected notification belongs to leaving the
        // field; it comes even when the value falls back to 7.
        const int changes = m_changes;
        TypeAndLeave(c.typed);
        EXPECT_EQ(m_edit->GetPosition(), c.position) << c.typed;
        EXPECT_EQ(Text(), c.shown) << c.typed;
        EXPECT_EQ(m_edit->GetModified(), c.modified) << c.typed;
        EXPECT_EQ(m_changes, changes + 1) << c.typed;
    }
    EXPECT_EQ(m_exits, static_cast<int>(std::size(cases)));
}

TEST_F(TFloatEditTest, AHalfTypedNumberIsLeftAlone)
{
    m_edit->SetPosition(7);
    for (const char* typed : {"", "-", "-0"})
    {
        TypeAndLeave(typed);
        EXPECT_EQ(m_edit->GetPosition(), 7);
        EXPECT_EQ(Text(), typed);
    }
    // Three exits with unfinished text raised neither event, so OnExit is held back together with
    // OnChange.
    EXPECT_EQ(m_changes, 0);
    EXPECT_EQ(m_exits, 0);
}

// Enter reads the text as leaving the field does; the focus stays in the field.
TEST_F(TFloatEditTest, EnterTakesWhatWasTyped)
{
    m_edit->SetFocus();
    Pump();
    for (const char* typed : {"12.5", "250"})
    {
        m_edit->SetText(typed);
        m_display->InjectKey(VK_RETURN, true, "\r");
        m_display->InjectKey(VK_RETURN, false);
        // Pumped inside the loop so that the first Enter is handled before the second text
        // replaces "12.5".
        Pump();
    }
    EXPECT_FLOAT_EQ(m_edit->GetPosition(), 100) << "the second, limited to Max";
    EXPECT_EQ(Text(), "100.00");
    EXPECT_EQ(m_changes, 2);
    EXPECT_EQ(GetFocus(), m_edit->GetHandle());
    EXPECT_EQ(m_exits, 0);
}

TEST_F(TFloatEditTest, LimitsHoldThePosition)
{
    m_edit->SetPosition(80);
    m_edit->SetMax(50.5f);
    EXPECT_EQ(m_edit->GetPosition(), 50.5f);
    EXPECT_EQ(Text(), "50.50");
    // A minimum above Max is cut to Max: 60 becomes 50.5, which leaves a single allowed value.
    m_edit->SetMin(60);
    EXPECT_EQ(m_edit->GetMin(), 50.5f);
    m_edit->SetPosition(-1); // Min and Max are both 50.5 now
    EXPECT_EQ(m_edit->GetPosition(), 50.5f);
    EXPECT_EQ(m_changes, 0);
}

} // namespace
