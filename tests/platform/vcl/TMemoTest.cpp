// The memo: Lines as TStrings over its text, the window's styles, and typing with WantReturns
// and WantTabs.
#include "TMemo.h"
#include "ControlTestSupport.h"
#include "EStringListError.h"
#include "TEdit.h"

#include <string>
#include <vector>

namespace
{

using vcltest::ControlFixture;

// Each test starts with a plain TWinControl inside the host window and a memo which that control
// owns but which has no parent yet. The test itself calls SetParent, so it can edit the lines
// before or after the memo is placed on the form.
class MemoTest : public ControlFixture
{
  protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        form = std::make_unique<TWinControl>(nullptr);
        form->SetBounds(0, 0, kHostW, kHostH);
        form->SetParentWindow(m_host);
        memo = new TMemo(form.get());
        memo->SetBounds(10, 10, 200, 100);
        memo->OnChange = [this](TObject*) { ++changes; };
    }
    void TearDown() override
    {
        // The form lives inside m_host, so it goes before the base fixture is torn down. It owns
        // the memo, so the memo pointer dangles from here on.
        form.reset();
        ControlFixture::TearDown();
    }
    std::vector<std::string> Lines()
    {
        std::vector<std::string> out;
        for (int i = 0; i < memo->GetLines()->GetCount(); ++i)
            out.push_back(memo->GetLines()->GetStrings(i).c_str());
        return out;
    }

    std::unique_ptr<TWinControl> form;
    TMemo* memo = nullptr;
    int changes = 0;
};

using Strings = std::vector<std::string>;

TEST_F(MemoTest, LinesAreTheTextsLines)
{
    TStrings* lines = memo->GetLines();
    lines->Add("first");
    lines->Add("second");
    memo->SetParent(form.get());
    char buf[64] = {};
    // Read from the window itself: lines added before the memo had a parent must show up there,
    // joined by CR LF with no break after the last.
    GetWindowTextA(memo->GetHandle(), buf, sizeof buf);
    EXPECT_STREQ(buf, "first\r\nsecond");
    // From first, second: the insert gives first, middle, second; the replacement gives one,
    // middle, second; the delete takes second away.
    lines->Insert(1, "middle");
    lines->SetStrings(0, "one");
    lines->Delete(2);
    EXPECT_EQ(Lines(), (Strings{"one", "middle"}));
    EXPECT_EQ(memo->GetText(), AnsiString("one\r\nmiddle"));
    // With two lines, index 2 is already past the last one that can be read, and 3 is past even
    // the end position for Insert.
    EXPECT_THROW(lines->GetStrings(2), EStringListError);
    EXPECT_THROW(lines->Insert(3, "x"), EStringListError);
    // Texts with breaks of either kind, a trailing break and empty lines.
    struct Case
    {
        const char* text;
        Strings lines;
    };
    // A trailing break ends its line and starts no empty one, so "a" and "a\r\n" both count one
    // line, while a doubled break in the middle keeps the empty line.
    const Case cases[] = {
        {"", {}}, {"a", {"a"}}, {"a\r\n", {"a"}}, {"a\r\n\r\nb", {"a", "", "b"}}, {"a\nb", {"a", "b"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        memo->SetText(c.text);
        EXPECT_EQ(Lines(), c.lines);
    }
    // One change per edit of the lines; an update writes once.
    lines->Clear();
    // The edits above have been counted too, so the count restarts here.
    changes = 0;
    lines->Add("x");
    lines->Add("y");
    EXPECT_EQ(changes, 2);
    // Inside the update the list already reads as edited: x, y, z less x leaves 2. OnChange stays
    // silent until EndUpdate, which takes the count from 2 to 3.
    lines->BeginUpdate();
    lines->Add("z");
    lines->Delete(0);
    EXPECT_EQ(lines->GetCount(), 2);
    lines->EndUpdate();
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(Lines(), (Strings{"y", "z"}));
}

TEST_F(MemoTest, StylesReachTheWindow)
{
    memo->SetParent(form.get());
    struct Case
    {
        TScrollStyle bars;
        bool wrap;
        bool vscroll;
        bool hscroll;
        bool autoHScroll;
    };
    // Word wrap overrules the horizontal bar: ssBoth with wrap gives only the vertical one, and
    // ES_AUTOHSCROLL is set just in the rows without wrap.
    const Case cases[] = {
        {ssNone, true, false, false, false},      {ssVertical, true, true, false, false},
        {ssBoth, true, true, false, false},       {ssBoth, false, true, true, true},
        {ssHorizontal, false, false, true, true},
    };
    memo->GetLines()->Add("kept");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.bars) << c.wrap);
        memo->SetScrollBars(c.bars);
        memo->SetWordWrap(c.wrap);
        // The handle is asked for anew in each round, so the check holds even if a style change
        // replaces the window.
        const LONG style = GetWindowLongA(memo->GetHandle(), GWL_STYLE);
        EXPECT_TRUE(style & ES_MULTILINE);
        EXPECT_EQ((style & WS_VSCROLL) != 0, c.vscroll);
        EXPECT_EQ((style & WS_HSCROLL) != 0, c.hscroll);
        EXPECT_EQ((style & ES_AUTOHSCROLL) != 0, c.autoHScroll);
        EXPECT_EQ(Lines(), Strings{"kept"});
    }
}

TEST_F(MemoTest, TypingWithWantReturnsAndWantTabs)
{
    auto* next = new TEdit(form.get());
    next->SetBounds(10, 150, 100, 22);
    memo->SetParent(form.get());
    next->SetParent(form.get());
    memo->SetFocus();
    Pump();
    // These are key codes pressed without Shift, so A and B arrive as lower case letters.
    for (UINT k : {UINT('A'), UINT('B'), UINT(VK_RETURN), UINT('C')})
        Key(k);
    Pump();
    EXPECT_EQ(Lines(), (Strings{"ab", "c"}));
    EXPECT_EQ(memo->GetCaretPos().y, 1);
    EXPECT_EQ(memo->GetCaretPos().x, 1);
    EXPECT_TRUE(memo->GetModified());
    memo->SetWantReturns(false);
    Key(VK_RETURN);
    Pump();
    EXPECT_EQ(Lines(), (Strings{"ab", "c"}));
    memo->SetWantTabs(true);
    Key(VK_TAB);
    Pump();
    EXPECT_TRUE(memo->Focused());
    EXPECT_EQ(Lines(), (Strings{"ab", "c\t"}));
    // The same key now moves the focus to the edit and must leave the text as it was.
    memo->SetWantTabs(false);
    Key(VK_TAB);
    Pump();
    EXPECT_TRUE(next->Focused());
    EXPECT_EQ(Lines(), (Strings{"ab", "c\t"}));
}

} // namespace
