// The combo box: Items as TStrings, ItemIndex and Text, the events of choosing from the dropped
// list with the mouse, typing with completion, DropDownCount and owner drawing.
#include "TComboBox.h"
#include "ControlTestSupport.h"
#include "TCanvas.h"

#include <set>
#include <string>
#include <vector>

namespace
{

using vcltest::ControlFixture;

class ComboBoxTest : public ControlFixture
{
  protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        form = std::make_unique<TWinControl>(nullptr);
        form->SetBounds(0, 0, kHostW, kHostH);
        form->SetParentWindow(m_host);
        // The combo gets no parent here, so each test chooses what is set before the window exists
        // and what after.
        combo = new TComboBox(form.get());
        combo->SetBounds(10, 10, 150, 21);
    }
    void TearDown() override
    {
        form.reset();
        ControlFixture::TearDown();
    }
    // The order is deliberately unsorted and the tests count on it: cherry 0, apple 1, banana 2,
    // date 3.
    void AddFruit()
    {
        for (const char* s : {"cherry", "apple", "banana", "date"})
            combo->GetItems()->Add(s);
    }

    std::unique_ptr<TWinControl> form;
    TComboBox* combo = nullptr;
};

TEST_F(ComboBoxTest, ItemsIndexAndTextReachTheWindow)
{
    TObject tag;
    // Style, items, object and index are all set before there is a parent, so the window made
    // later has to receive them.
    combo->SetStyle(csDropDownList);
    AddFruit();
    combo->GetItems()->SetObjects(2, &tag);
    combo->SetItemIndex(1);
    combo->SetParent(form.get());
    HWND h = combo->GetHandle();
    EXPECT_EQ(SendMessageA(h, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageA(h, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(combo->GetText(), AnsiString("apple"));
    EXPECT_EQ(combo->GetItems()->GetObjects(2), &tag);
    // Deleting cherry and inserting kiwi leaves kiwi, apple, banana, date, so banana with its tag
    // is back at index 2.
    combo->GetItems()->Delete(0);
    EXPECT_EQ(combo->GetItems()->GetStrings(0), AnsiString("apple"));
    combo->GetItems()->Insert(0, "kiwi");
    EXPECT_EQ(combo->GetItems()->GetStrings(0), AnsiString("kiwi"));
    // Sorting makes a new window; items, objects and the selected item survive it.
    combo->SetItemIndex(2);
    combo->SetSorted(true);
    EXPECT_TRUE(GetWindowLongA(combo->GetHandle(), GWL_STYLE) & CBS_SORT);
    std::vector<std::string> got;
    for (int i = 0; i < combo->GetItems()->GetCount(); ++i)
        got.push_back(combo->GetItems()->GetStrings(i).c_str());
    EXPECT_EQ(got, (std::vector<std::string>{"apple", "banana", "date", "kiwi"}));
    // Sorting moves banana from 2 to 1, and its object has to move along with it.
    EXPECT_EQ(combo->GetItems()->GetObjects(1), &tag);
    EXPECT_EQ(combo->GetItems()->IndexOf("banana"), 1);
    combo->Clear();
    EXPECT_EQ(combo->GetItems()->GetCount(), 0);
    EXPECT_EQ(combo->GetItemIndex(), -1);
}

TEST_F(ComboBoxTest, ChoosingWithTheMouseFiresTheEventsInOrder)
{
    combo->SetStyle(csDropDownList);
    combo->SetParent(form.get());
    AddFruit();
    std::vector<std::string> log;
    combo->OnDropDown = [&](TObject*) { log.push_back("drop"); };
    combo->OnCloseUp = [&](TObject*) { log.push_back("close"); };
    combo->OnClick = [&](TObject*) { log.push_back("click"); };
    combo->OnChange = [&](TObject*) { log.push_back("change " + std::string(combo->GetText().c_str())); };
    // Set from code: nothing.
    combo->SetItemIndex(0);
    EXPECT_TRUE(log.empty());

    Click(20, 20);
    Pump();
    // The clicks below aim at the open list, so the test stops here if it did not open.
    ASSERT_TRUE(combo->GetDroppedDown());
    RECT dropped{};
    SendMessageA(combo->GetHandle(), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    RECT field{};
    GetWindowRect(combo->GetHandle(), &field);
    // The click point skips one pixel of border and two whole rows, then goes half a row down.
    // With rows of 16 pixels that is 1 + 32 + 8 = 41 below the field, the middle of the third row.
    const int itemHeight = combo->GetItemHeight();
    // The third item of the list below the field.
    const int y = field.bottom + 1 + 2 * itemHeight + itemHeight / 2;
    // The point comes from GetWindowRect and so is in screen coordinates, which is why the button
    // is injected at the display directly.
    m_display->InjectButton(field.left + 20, y, 1, true);
    Pump();
    m_display->InjectButton(field.left + 20, y, 1, false);
    Pump();
    EXPECT_FALSE(combo->GetDroppedDown());
    EXPECT_EQ(combo->GetItemIndex(), 2);
    // OnClick comes before OnChange, and OnCloseUp last. The text is already the new item's when
    // OnChange runs.
    EXPECT_EQ(log, (std::vector<std::string>{"drop", "click", "change banana", "close"}));
    // With OnSelect, choosing is told there rather than through OnChange.
    log.clear();
    combo->OnSelect = [&](TObject*) { log.push_back("select"); };
    combo->SetDroppedDown(true);
    combo->SetFocus();
    Pump();
    // The selection stands at 2, so one step down reaches 3, and Enter accepts it.
    Key(VK_DOWN);
    Key(VK_RETURN);
    Pump();
    EXPECT_EQ(combo->GetItemIndex(), 3);
    // Other events may be logged in between, so only the presence of "select" and the absence of
    // entries starting with "change" are tested.
    EXPECT_NE(std::find(log.begin(), log.end(), "select"), log.end());
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("change", 0) == 0; }),
        0);
}

TEST_F(ComboBoxTest, TypingChangesAndCompletes)
{
    combo->SetParent(form.get());
    AddFruit();
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    combo->SetFocus();
    Pump();
    // The key types "b" and completion fills in the rest of "banana". The five added letters are
    // selected from position 1, so the next key overwrites them. Key and completion together count
    // as one change.
    Key('B');
    Pump();
    EXPECT_EQ(combo->GetText(), AnsiString("banana"));
    EXPECT_EQ(combo->GetSelStart(), 1);
    EXPECT_EQ(combo->GetSelLength(), 5);
    EXPECT_EQ(combo->GetItemIndex(), 2);
    EXPECT_EQ(changes, 1);
    // No item begins so: the text is what was typed.
    Key('X');
    Pump();
    EXPECT_EQ(combo->GetText(), AnsiString("bx"));
    EXPECT_EQ(changes, 2);
    // Without completion typing is plain.
    combo->SetText("");
    combo->SetAutoComplete(false);
    // The count is cleared after SetText, so only the typing below is measured.
    changes = 0;
    // With completion on, this key would have given "date".
    Key('D');
    Pump();
    EXPECT_EQ(combo->GetText(), AnsiString("d"));
    EXPECT_EQ(changes, 1);
    // AutoDropDown opens the list on typing.
    combo->SetAutoDropDown(true);
    Key('A');
    Pump();
    EXPECT_TRUE(combo->GetDroppedDown());
    combo->SetDroppedDown(false);
}

TEST_F(ComboBoxTest, AnEditFieldsTextOutlivesANewWindowWithoutAChange)
{
    TWinControl other(nullptr);
    other.SetBounds(0, 40, kHostW, 40);
    other.SetParentWindow(m_host);
    combo->SetParent(form.get());
    AddFruit();
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    combo->SetText("not an item");
    // Cleared again, so that whatever the SetText above reported is not taken for a change caused
    // by the new window.
    changes = 0;
    // Another parent, another drop-down count: each makes the window anew.
    const HWND first = combo->GetHandle();
    combo->SetParent(&other);
    combo->SetDropDownCount(12);
    EXPECT_NE(combo->GetHandle(), first);
    EXPECT_EQ(combo->GetText(), AnsiString("not an item"));
    EXPECT_EQ(combo->GetItems()->GetCount(), 4);
    EXPECT_EQ(changes, 0) << "the text put back is no edit";
    // The other parent is a local and is destroyed before the form, so the combo has to be moved
    // back while both still exist.
    combo->SetParent(form.get());
}

TEST_F(ComboBoxTest, CancelModeClosesTheDroppedList)
{
    combo->SetStyle(csDropDownList);
    combo->SetParent(form.get());
    AddFruit();
    int closed = 0;
    combo->OnCloseUp = [&](TObject*) { ++closed; };
    // The system's message and the library's own must have the same effect. The cast gives both
    // list elements one type.
    for (UINT msg : {UINT(WM_CANCELMODE), CM_CANCELMODE})
    {
        SCOPED_TRACE(msg);
        // Reset on each pass, so that each message has to close the list exactly once.
        closed = 0;
        combo->SetDroppedDown(true);
        Pump();
        ASSERT_TRUE(combo->GetDroppedDown());
        SendMessageA(combo->GetHandle(), msg, 0, 0);
        Pump();
        EXPECT_FALSE(combo->GetDroppedDown());
        EXPECT_EQ(closed, 1);
    }
}

TEST_F(ComboBoxTest, DropDownCountSizesTheList)
{
    combo->SetStyle(csDropDownList);
    combo->SetParent(form.get());
    // Thirty items exceed both counts below, so DropDownCount and not the number of items limits
    // the list.
    for (int i = 0; i < 30; ++i)
        combo->GetItems()->Add(("row " + std::to_string(i)).c_str());
    for (int count : {4, 12})
    {
        SCOPED_TRACE(count);
        combo->SetDropDownCount(count);
        combo->SetDroppedDown(true);
        Pump();
        RECT dropped{};
        SendMessageA(combo->GetHandle(), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        RECT field{};
        GetWindowRect(combo->GetHandle(), &field);
        // The dropped rectangle covers the field as well as the list, so the field's height is
        // taken off first.
        const int listHeight = (dropped.bottom - dropped.top) - (field.bottom - field.top);
        const int rows = listHeight / combo->GetItemHeight();
        // One row either way is allowed, because borders and rounding may shift the division.
        EXPECT_GE(rows, count - 1);
        EXPECT_LE(rows, count + 1);
        combo->SetDroppedDown(false);
        EXPECT_EQ(combo->GetItems()->GetCount(), 30);
    }
}

TEST_F(ComboBoxTest, TheListKeepsItsRowsWhenTheFieldIsGivenAnotherHeight)
{
    combo->SetStyle(csDropDownList);
    combo->SetParent(form.get());
    for (int i = 0; i < 25; ++i)
        combo->GetItems()->Add(("row " + std::to_string(i)).c_str());
    combo->SetDropDownCount(30);
    // A layout that gives the field a pixel more than it has: the platform takes that as the
    // height of the list, which each drop must size again.
    RECT field{};
    GetWindowRect(combo->GetHandle(), &field);
    combo->SetBounds(combo->GetLeft(), combo->GetTop(), combo->GetWidth(), int(field.bottom - field.top) + 1);
    // The second pass shows that the size also holds when the list is opened again, not just the
    // first time.
    for (int pass = 0; pass < 2; ++pass)
    {
        combo->SetDroppedDown(true);
        Pump();
        RECT dropped{};
        SendMessageA(combo->GetHandle(), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        GetWindowRect(combo->GetHandle(), &field);
        // Whole-number division drops the borders: with rows of 16 pixels, 25 rows and 2 pixels of
        // border make 402, and 402 / 16 is 25.
        const int rows =
            ((dropped.bottom - dropped.top) - (field.bottom - field.top)) / combo->GetItemHeight();
        // Every item, as there are fewer than DropDownCount.
        EXPECT_EQ(rows, 25) << pass;
        combo->SetDroppedDown(false);
    }
}

TEST_F(ComboBoxTest, OwnerDrawnItemsAndField)
{
    // Style and item height are set before the parent, so the window is made with both.
    combo->SetStyle(csOwnerDrawFixed);
    combo->SetItemHeight(20);
    combo->SetParent(form.get());
    AddFruit();
    std::set<int> fieldDraws;
    // The same handler paints list rows and the closed field. The odComboBoxEdit flag marks the
    // field, and the indexes drawn there are collected.
    combo->OnDrawItem = [&](TWinControl* c, int index, TRect rect, TOwnerDrawState state)
    {
        EXPECT_EQ(c, combo);
        if (state & odComboBoxEdit)
            fieldDraws.insert(index);
        TCanvas* canvas = combo->GetCanvas();
        // Only item 1 is red, so the colour in the field tells which item was drawn.
        canvas->GetBrush()->SetColor(index == 1 ? clRed : clLime);
        canvas->FillRect(rect);
    };
    combo->SetItemIndex(1);
    // The picture is taken before the checks, since the collected draws and the pixel both depend
    // on the control having painted.
    auto shot = Shot();
    Save(shot, "combobox-ownerdraw");
    EXPECT_TRUE(fieldDraws.count(1));
    // The point lies 20 across and 10 down inside the combo placed at (10, 10). The picture has
    // red in the high byte, unlike a COLORREF, where it is the low one.
    EXPECT_EQ(PixelAt(shot, 10 + 20, 10 + 10), 0xFF0000u);
    EXPECT_EQ(combo->GetItemHeight(), 20);
}

} // namespace
