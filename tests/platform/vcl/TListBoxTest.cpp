// The list box: Items as TStrings in the platform window (before and after it exists, sorted,
// with objects, through a new window), selection by click and from code, multiple selection,
// hit tests and owner drawing.
#include "TListBox.h"
#include "ControlTestSupport.h"
#include "EStringListError.h"
#include "TCanvas.h"

#include <set>
#include <string>
#include <vector>

namespace
{

using vcltest::ControlFixture;

// Each test starts with a list that its form owns but that has no parent, so there is no list
// window until the test calls SetParent. Contents are read in two ways, through the control's
// TStrings and by raw messages to the window, so a test can tell whether the two agree. Clicks and
// pixel reads use host coordinates, while ItemRect and ItemAtPos use the list's own, so tests add
// the offset between them. Pump follows the clicks so that their messages are handled before the
// results are checked.
class ListBoxTest : public ControlFixture
{
  protected:
    void SetUp() override
    {
        // The base goes first because m_host is needed below as the form's parent window.
        ControlFixture::SetUp();
        form = std::make_unique<TWinControl>(nullptr);
        form->SetBounds(0, 0, kHostW, kHostH);
        form->SetParentWindow(m_host);
        // The form is the owner and frees the list, so a plain pointer is enough.
        list = new TListBox(form.get());
        list->SetBounds(10, 10, 150, 120);
    }
    void TearDown() override
    {
        // The form's window lies inside m_host, so the form goes before the base tears down.
        form.reset();
        ControlFixture::TearDown();
    }
    // What the window holds.
    std::vector<std::string> WindowItems()
    {
        std::vector<std::string> out;
        HWND h = list->GetHandle();
        const int n = int(SendMessageA(h, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
        {
            // LB_GETTEXT is given no buffer size: test items must stay under 64 characters,
            // counting the terminator.
            char buf[64] = {};
            SendMessageA(h, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf));
            out.push_back(buf);
        }
        return out;
    }
    std::vector<std::string> Items()
    {
        std::vector<std::string> out;
        for (int i = 0; i < list->GetItems()->GetCount(); ++i)
            out.push_back(list->GetItems()->GetStrings(i).c_str());
        return out;
    }
    void Fill(int n)
    {
        // In an unsorted, empty list the number in the text equals the index; sorted, "item 10"
        // would come before "item 2".
        for (int i = 0; i < n; ++i)
            list->GetItems()->Add(("item " + std::to_string(i)).c_str());
    }

    std::unique_ptr<TWinControl> form;
    TListBox* list = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(ListBoxTest, ItemsBeforeAndAfterTheWindowExists)
{
    TObject one;
    TObject two;
    TStrings* items = list->GetItems();
    // No window yet: kept by the control.
    items->Add("beta");
    items->AddObject("alpha", &one);
    items->Insert(0, "gamma");
    EXPECT_FALSE(list->HandleAllocated());
    EXPECT_EQ(Items(), (Strings{"gamma", "beta", "alpha"}));
    // Chosen while there is no window; the check after SetParent shows that the choice is handed
    // over.
    list->SetItemIndex(1);
    list->SetParent(form.get());
    EXPECT_EQ(WindowItems(), (Strings{"gamma", "beta", "alpha"}));
    EXPECT_EQ(items->GetObjects(2), &one);
    EXPECT_EQ(list->GetItemIndex(), 1);
    // With the window: the same operations on it.
    items->InsertObject(1, "delta", &two);
    // The insert made gamma, delta, beta, alpha; removing index 0 moves delta and its object to 0.
    items->Delete(0);
    EXPECT_EQ(WindowItems(), (Strings{"delta", "beta", "alpha"}));
    EXPECT_EQ(items->GetObjects(0), &two);
    // The search ignores case.
    EXPECT_EQ(items->IndexOf("ALPHA"), 2);
    // Replacing a text leaves the object at that index in place.
    items->SetStrings(0, "epsilon");
    EXPECT_EQ(items->GetObjects(0), &two);
    EXPECT_THROW(items->GetStrings(3), EStringListError);
    EXPECT_THROW(items->Delete(-1), EStringListError);
    EXPECT_THROW(items->Insert(5, "x"), EStringListError);
    // A new window (multiple selection is another kind of window) keeps items and objects.
    list->SetItemIndex(2);
    HWND before = list->GetHandle();
    list->SetMultiSelect(true);
    EXPECT_NE(list->GetHandle(), before);
    EXPECT_EQ(WindowItems(), (Strings{"epsilon", "beta", "alpha"}));
    EXPECT_EQ(items->GetObjects(0), &two);
    EXPECT_EQ(items->GetObjects(2), &one);
    EXPECT_EQ(list->GetItemIndex(), 2);
    // The final line break ends "y" and adds no empty third item.
    items->SetText("x\r\ny\r\n");
    EXPECT_EQ(WindowItems(), (Strings{"x", "y"}));
    list->Clear();
    EXPECT_EQ(items->GetCount(), 0);
}

TEST_F(ListBoxTest, SortedPutsItemsInOrderWithOrWithoutTheWindow)
{
    for (bool withWindow : {false, true})
    {
        SCOPED_TRACE(withWindow);
        // The first pass leaves the list sorted with four items, so the second must undo both
        // before adding in its own order.
        list->SetSorted(false);
        list->Clear();
        if (withWindow)
            list->SetParent(form.get());
        for (const char* s : {"pear", "Apple", "fig"})
            list->GetItems()->Add(s);
        EXPECT_EQ(Items(), (Strings{"pear", "Apple", "fig"}));
        list->SetSorted(true);
        EXPECT_EQ(Items(), (Strings{"Apple", "fig", "pear"}));
        // Add returns where the item landed: after "Apple" at 0 and before "fig", so 1, not the
        // end.
        EXPECT_EQ(list->GetItems()->Add("banana"), 1);
        EXPECT_EQ(Items(), (Strings{"Apple", "banana", "fig", "pear"}));
    }
    EXPECT_TRUE(GetWindowLongA(list->GetHandle(), GWL_STYLE) & LBS_SORT);
}

TEST_F(ListBoxTest, AClickSelectsAndFiresOnClickCodeDoesNot)
{
    list->SetParent(form.get());
    Fill(20);
    int clicks = 0;
    list->OnClick = [&](TObject* sender)
    {
        EXPECT_EQ(sender, list);
        ++clicks;
    };
    const TRect r = list->ItemRect(2);
    ASSERT_GT(r.Height(), 0);
    EXPECT_EQ(list->ItemAtPos(TPoint(r.left + 5, r.top + 1), true), 2);
    EXPECT_EQ(list->ItemRect(3).top, r.bottom);
    // 10 is the list's place in the form and 2 its border; the rest aims 5 pixels into the item,
    // halfway down.
    Click(10 + 2 + r.left + 5, 10 + 2 + r.top + r.Height() / 2);
    Pump();
    EXPECT_EQ(list->GetItemIndex(), 2);
    EXPECT_TRUE(list->GetSelected(2));
    EXPECT_EQ(clicks, 1);
    list->SetItemIndex(5);
    EXPECT_EQ(list->GetItemIndex(), 5);
    EXPECT_EQ(clicks, 1);
    // Scrolled, the hit test follows the top item.
    list->SetTopIndex(10);
    EXPECT_EQ(list->GetTopIndex(), 10);
    EXPECT_EQ(list->ItemAtPos(TPoint(5, 1), true), 10);
    // Below the last item: -1, or the count when asked for a place rather than an item.
    list->Clear();
    list->GetItems()->Add("only");
    EXPECT_EQ(list->ItemAtPos(TPoint(5, 100), true), -1);
    EXPECT_EQ(list->ItemAtPos(TPoint(5, 100), false), 1);
}

TEST_F(ListBoxTest, MultipleSelection)
{
    list->SetParent(form.get());
    Fill(6);
    // Under single selection there is no count to give, and the answer is -1 rather than 0 or 1.
    EXPECT_EQ(list->GetSelCount(), -1);
    list->SetSelected(3, true);
    EXPECT_EQ(list->GetItemIndex(), 3);
    EXPECT_THROW(list->GetSelected(9), EListError);
    list->SetMultiSelect(true);
    EXPECT_TRUE(GetWindowLongA(list->GetHandle(), GWL_STYLE) & LBS_EXTENDEDSEL);
    list->SetSelected(1, true);
    list->SetSelected(4, true);
    // Two, not three: item 3, chosen under single selection, does not count in the new window.
    EXPECT_EQ(list->GetSelCount(), 2);
    EXPECT_TRUE(list->GetSelected(4));
    EXPECT_FALSE(list->GetSelected(2));
    list->SelectAll();
    EXPECT_EQ(list->GetSelCount(), 6);
    list->ClearSelection();
    EXPECT_EQ(list->GetSelCount(), 0);
    // Without extended selection each click toggles one item.
    list->SetExtendedSelect(false);
    EXPECT_TRUE(GetWindowLongA(list->GetHandle(), GWL_STYLE) & LBS_MULTIPLESEL);
    const TRect r0 = list->ItemRect(0);
    const TRect r2 = list->ItemRect(2);
    Click(12 + r0.left + 5, 12 + r0.top + 2);
    Pump();
    Click(12 + r2.left + 5, 12 + r2.top + 2);
    Pump();
    EXPECT_EQ(list->GetSelCount(), 2);
    // A second click on item 0 takes it out again, leaving item 2 alone.
    Click(12 + r0.left + 5, 12 + r0.top + 2);
    Pump();
    EXPECT_EQ(list->GetSelCount(), 1);
    EXPECT_TRUE(list->GetSelected(2));
}

TEST_F(ListBoxTest, ColumnsShareTheWidth)
{
    list->SetParent(form.get());
    Fill(30);
    list->SetColumns(3);
    EXPECT_TRUE(GetWindowLongA(list->GetHandle(), GWL_STYLE) & LBS_MULTICOLUMN);
    EXPECT_EQ(list->GetItems()->GetCount(), 30);
    const TRect first = list->ItemRect(0);
    RECT client{};
    GetClientRect(list->GetHandle(), &client);
    EXPECT_NEAR(first.Width(), client.right / 3, 1);
    // The item after the first column's last one starts the second column.
    const int perColumn = client.bottom / first.Height();
    ASSERT_GT(perColumn, 0);
    const TRect next = list->ItemRect(perColumn);
    EXPECT_EQ(next.left, first.right);
    EXPECT_EQ(next.top, first.top);
    EXPECT_EQ(list->ItemAtPos(TPoint(next.left + 2, next.top + 2), true), perColumn);
    list->SetColumns(0);
    EXPECT_FALSE(GetWindowLongA(list->GetHandle(), GWL_STYLE) & LBS_MULTICOLUMN);
}

TEST_F(ListBoxTest, OwnerDrawThroughOnDrawItemAndOnMeasureItem)
{
    list->SetStyle(lbOwnerDrawVariable);
    list->SetParent(form.get());
    std::vector<int> measured;
    // Set before Fill, because a variable-height list asks for each height as the item is added.
    list->OnMeasureItem = [&](TWinControl* c, int index, int& height)
    {
        EXPECT_EQ(c, list);
        measured.push_back(index);
        height = 10 + 5 * index;
    };
    std::set<int> drawn;
    list->OnDrawItem = [&](TWinControl* c, int index, TRect rect, TOwnerDrawState state)
    {
        EXPECT_EQ(c, list);
        drawn.insert(index);
        TCanvas* canvas = list->GetCanvas();
        // Selection wins over parity: item 2 is even and would be lime, but is drawn blue once
        // selected.
        canvas->GetBrush()->SetColor((state & odSelected) ? clBlue : (index % 2 ? clRed : clLime));
        canvas->FillRect(rect);
    };
    Fill(4);
    EXPECT_EQ(measured, (std::vector<int>{0, 1, 2, 3}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list->ItemRect(i).Height(), 10 + 5 * i) << i;
    list->SetItemIndex(2);
    auto shot = Shot();
    Save(shot, "listbox-ownerdraw");
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2, 3}));
    const int x = 12 + 20;
    // Five pixels down is inside even the shortest row, item 0 at 10 pixels.
    const int y0 = 12 + list->ItemRect(0).top + 5;
    const int y1 = 12 + list->ItemRect(1).top + 5;
    const int y2 = 12 + list->ItemRect(2).top + 5;
    // PixelAt has red in the high byte, the reverse of TColor, so clRed reads as 0xFF0000 and
    // clBlue as 0x0000FF.
    EXPECT_EQ(PixelAt(shot, x, y0), 0x00FF00u);
    EXPECT_EQ(PixelAt(shot, x, y1), 0xFF0000u);
    EXPECT_EQ(PixelAt(shot, x, y2), 0x0000FFu);

    // Fixed: one height for all, told to the window.
    list->SetStyle(lbOwnerDrawFixed);
    list->SetItemHeight(22);
    EXPECT_EQ(list->GetItemHeight(), 22);
    // Under the variable style this item was 10 + 5 * 3 = 25 high, so 22 shows that the measured
    // height is gone.
    EXPECT_EQ(list->ItemRect(3).Height(), 22);
    EXPECT_EQ(list->GetItems()->GetCount(), 4);
}

} // namespace
