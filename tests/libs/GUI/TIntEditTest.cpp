// The integer edit: its limits, and what leaving the field does with what the user typed.
#include "TIntEdit.h"
#include "GcButton.h"
#include "GuiTestSupport.h"
#include "TEdit.h"

#include <memory>
#include <string>

namespace
{

// A default button's click that reads the edit's position.
class ReadPosition : public GFunctorBase1_void<GcButton*>
{
  public:
    ReadPosition(TIntEdit* edit, int* out) : m_edit(edit), m_out(out) {}
    void Invoke(GcButton*) override { *m_out = m_edit->GetPosition(); }
    bool IsEqual(const GFunctorBase1_void<GcButton*>& other) const override { return &other == this; }

  private:
    TIntEdit* m_edit;
    int* m_out;
};

class TIntEditTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_edit = std::make_unique<TIntEdit>(nullptr);
        m_edit->SetParent(m_host.get());
        m_edit->SetBounds(10, 10, 80, 21);
        m_edit->OnChange = [this](TObject* sender)
        {
            EXPECT_EQ(sender, m_edit.get());
            ++m_changes;
        };
        m_edit->OnExit = [this](TObject*) { ++m_exits; };
        m_other = std::make_unique<TEdit>(nullptr);
        m_other->SetParent(m_host.get());
        m_other->SetBounds(10, 40, 80, 21);
        Pump();
    }
    void TearDown() override
    {
        m_edit.reset();
        m_other.reset();
        GuiFixture::TearDown();
    }

    // The user types the text into the field and moves on to the other one.
    void TypeAndLeave(const char* text)
    {
        m_edit->SetFocus();
        Pump();
        m_edit->SetText(text);
        m_other->SetFocus();
        Pump();
    }
    std::string Text() const { return m_edit->GetText().c_str(); }

    std::unique_ptr<TIntEdit> m_edit;
    std::unique_ptr<TEdit> m_other;
    int m_changes = 0;
    int m_exits = 0;
};

TEST_F(TIntEditTest, StartsAtZeroOfZeroToHundred)
{
    EXPECT_EQ(Text(), "0");
    EXPECT_EQ(m_edit->GetPosition(), 0);
    EXPECT_EQ(m_edit->GetMin(), 0);
    EXPECT_EQ(m_edit->GetMax(), 100);
}

TEST_F(TIntEditTest, LeavingTheFieldReadsTheText)
{
    struct Case
    {
        const char* typed;
        int position;
        const char* shown;
    };
    const Case cases[] = {
        {"0", 1, "1"},     // below Min
        {"007", 7, "007"}, // within range: as typed
        {"40000", 32000, "32000"},
        {"12abc", 7, "7"}, // no number: the previous value comes back
        {"3.5", 7, "7"},
        {"99999999999", 7, "7"}, // beyond 32 bits
        {"-12", 1, "1"},
    };
    m_edit->SetMax(32000);
    m_edit->SetMin(1);
    for (const Case& c : cases)
    {
        m_edit->SetPosition(7);
        const int changes = m_changes;
        TypeAndLeave(c.typed);
        EXPECT_EQ(m_edit->GetPosition(), c.position) << c.typed;
        EXPECT_EQ(Text(), c.shown) << c.typed;
        EXPECT_EQ(m_changes, changes + 1) << c.typed;
    }
    EXPECT_EQ(m_exits, static_cast<int>(std::size(cases)));
}

TEST_F(TIntEditTest, AHalfTypedNumberIsLeftAlone)
{
    m_edit->SetPosition(7);
    for (const char* typed : {"", "-", "-0"})
    {
        TypeAndLeave(typed);
        EXPECT_EQ(m_edit->GetPosition(), 7) << typed;
        EXPECT_EQ(Text(), typed);
    }
    EXPECT_EQ(m_changes, 0);
    EXPECT_EQ(m_exits, 0); // the base's exit handling does not run either
}

// Enter reads the text as leaving the field does, keeps the focus there, and goes on to the form:
// its default button sees the value already taken.
TEST_F(TIntEditTest, EnterTakesWhatWasTyped)
{
    m_edit->SetMax(32000);
    m_edit->SetMin(1);
    int seenByDefault = -1;
    auto ok = std::make_unique<GcButton>(nullptr);
    ok->SetParentWindow(m_host.get());
    ok->SetBounds(100, 10, 60, 24);
    ok->Show();
    ok->SetDefault(true);
    ok->SetOnClick(new ReadPosition(m_edit.get(), &seenByDefault));
    const struct
    {
        const char* typed;
        int position;
        const char* shown;
    } cases[] = {{"40000", 32000, "32000"}, {"250", 250, "250"}, {"x", 250, "250"}};
    for (const auto& c : cases)
    {
        const int changes = m_changes;
        m_edit->SetFocus();
        Pump();
        m_edit->SetText(c.typed);
        m_display->InjectKey(VK_RETURN, true, "\r");
        m_display->InjectKey(VK_RETURN, false);
        Pump();
        EXPECT_EQ(m_edit->GetPosition(), c.position) << c.typed;
        EXPECT_EQ(Text(), c.shown) << c.typed;
        EXPECT_EQ(m_changes, changes + 1) << c.typed;
        EXPECT_EQ(GetFocus(), m_edit->GetHandle()) << c.typed;
        EXPECT_EQ(seenByDefault, c.position) << c.typed;
    }
    EXPECT_EQ(m_exits, 0);
}

TEST_F(TIntEditTest, LimitsHoldThePosition)
{
    m_edit->SetPosition(80);
    m_edit->SetMax(50);
    EXPECT_EQ(m_edit->GetPosition(), 50);
    EXPECT_EQ(Text(), "50");
    m_edit->SetMin(10);
    m_edit->SetMax(5); // below Min: becomes Min
    EXPECT_EQ(m_edit->GetMax(), 10);
    EXPECT_EQ(m_edit->GetPosition(), 10);
    m_edit->SetMin(20); // above Max: becomes Max
    EXPECT_EQ(m_edit->GetMin(), 10);
    m_edit->SetPosition(-4);
    EXPECT_EQ(m_edit->GetPosition(), 10);
    m_edit->SetPosition(400);
    EXPECT_EQ(Text(), "10");
    EXPECT_TRUE(m_edit->GetModified());
    // Code never notifies.
    EXPECT_EQ(m_changes, 0);
}

} // namespace
