// The integer edit rule on a real edit of the headless display: what the user types is read,
// corrected in place and answered with the field's modified mark; text the program sets answers
// false, so loading a dialog's fields never writes back; the change handler that the correction
// sets off again sees a clear mark and stays out.
#include "ClampIntEdit.h"

#include "GuiTestSupport.h"
#include "TEdit.h"

#include <string>

namespace
{

class ClampIntEditTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_edit = new TEdit(m_host.get());
        m_edit->SetParent(m_host.get());
        m_edit->SetBounds(10, 10, 60, 21);
        m_edit->HandleNeeded();
    }
    // As typing does: the text replaced through the selection, which marks the field modified.
    void Type(const char* text)
    {
        m_edit->SelectAll();
        m_edit->SetSelText(text);
    }
    std::string Text() const { return m_edit->GetText().c_str(); }

    TEdit* m_edit = nullptr;
};

TEST_F(ClampIntEditTest, TypedTextIsReadCorrectedAndAnsweredWithTheModifiedMark)
{
    struct Case
    {
        const char* typed;
        int minimum, maximum, fallback;
        int value;
        const char* shown;
    } cases[] = {
        {"250", 1, 200, 31, 200, "200"},                  // above: the bound, shown
        {"-", 1, 200, 31, 1, "1"},                        // "-" reads as 0, below the least
        {"-0", 0, 100, 7, 0, "-0"},                       // 0 in range: the text stays
        {"", 0, 100, 7, 0, ""},                           // empty reads as 0
        {"abc", 1, 200, 31, 31, "31"},                    // no number: the fallback
        {"12x", 1, 200, 31, 31, "31"},                    // a number with a tail is no number
        {"-40", -50, 50, 0, -40, "-40"},                  // negatives within the range
        {"99999999999999999999", 1, 200, 31, 200, "200"}, // far beyond still reads as above
        {"150", 1, 200, 31, 150, "150"},                  // within: unchanged
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        Type(c.typed);
        ASSERT_TRUE(m_edit->GetModified());
        int value = -12345;
        EXPECT_TRUE(ClampIntEdit(*m_edit, value, c.minimum, c.maximum, c.fallback));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(Text(), c.shown);
        // A correction leaves the field marked, as typing did.
        EXPECT_TRUE(m_edit->GetModified());
    }
}

TEST_F(ClampIntEditTest, TextSetByTheProgramAnswersFalseEvenWhenCorrected)
{
    int value = 0;
    m_edit->SetText("42");
    EXPECT_FALSE(m_edit->GetModified());
    EXPECT_FALSE(ClampIntEdit(*m_edit, value, 1, 200, 31));
    EXPECT_EQ(value, 42);
    // A correction of program text is a change the caller must apply.
    m_edit->SetText("300");
    EXPECT_TRUE(ClampIntEdit(*m_edit, value, 1, 200, 31));
    EXPECT_EQ(value, 200);
    EXPECT_EQ(Text(), "200");
}

TEST_F(ClampIntEditTest, TheCorrectionsOwnChangeDoesNotApplyTwice)
{
    // A change handler as the dialogs write it: only typed input counts.
    std::vector<int> applied;
    int calls = 0;
    m_edit->OnChange = [&](TObject*)
    {
        ++calls;
        if (!m_edit->GetModified())
            return;
        int value = 0;
        if (ClampIntEdit(*m_edit, value, 1, 200, 31))
            applied.push_back(value);
    };
    Type("-");
    // Typing and the correction each told the handler; the value went out once, as 1.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(applied, std::vector<int>{1});
    EXPECT_EQ(Text(), "1");
    applied.clear();
    Type("abc");
    EXPECT_EQ(applied, std::vector<int>{31});
    EXPECT_EQ(Text(), "31");
    applied.clear();
    // Loading from the program never reaches the value.
    m_edit->SetText("77");
    EXPECT_TRUE(applied.empty());
}

} // namespace
