// A report list of 10,000 items whose texts the parent supplies: sorting by a column callback,
// extended selection across a scrolled list, and label editing committed, refused and cancelled.
#include "ListViewTestSupport.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace listviewtest;

namespace
{

constexpr int kCount = 10000;

class ListViewEditTest : public ListViewFixture
{
  protected:
    void FillNames()
    {
        MakeList(LVS_REPORT | LVS_EDITLABELS | LVS_SHOWSELALWAYS, 10, 10, 300, 220);
        AddColumn("Name", 150);
        AddColumn("Data", 100);
        std::mt19937 random(7);
        for (int i = 0; i < kCount; ++i)
        {
            std::string name;
            for (int k = 0; k < 6; ++k)
                name += char('a' + random() % 26);
            names.push_back(name);
            Add(nullptr, i);
        }
        Take();
    }
    std::vector<std::string> Shown(int from, int n)
    {
        std::vector<std::string> out;
        for (int i = from; i < from + n; ++i)
            out.push_back(Text(i));
        return out;
    }
    static int CALLBACK ByName(LPARAM a, LPARAM b, LPARAM data)
    {
        const auto* self = reinterpret_cast<ListViewEditTest*>(data);
        const int c = self->names[size_t(a)].compare(self->names[size_t(b)]);
        return self->descending ? -c : c;
    }
    static int CALLBACK ByIndexText(LPARAM a, LPARAM b, LPARAM data)
    {
        // The items are read by their current indexes while the sort runs.
        auto* self = reinterpret_cast<ListViewEditTest*>(data);
        return self->Text(int(a)).compare(self->Text(int(b)));
    }
    bool descending = false;
};

TEST_F(ListViewEditTest, ColumnClickSortsThroughTheCallbackAndTheSelectionFollows)
{
    FillNames();
    // The parent sorts when a column title is clicked, turning the direction on the second click.
    int clicks = 0;
    answer = [&](NMHDR* nm) -> LRESULT
    {
        if (nm->code == LVN_COLUMNCLICK)
        {
            descending = clicks++ % 2 == 1;
            SendMessageA(m_list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(this),
                         reinterpret_cast<LPARAM>(&ByName));
        }
        return 0;
    };
    SetState(1234, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    const std::string chosen = names[1234];
    HWND header = reinterpret_cast<HWND>(SendMessageA(m_list, LVM_GETHEADER, 0, 0));
    ClientClick(header, 40, 5);
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Shown(0, 5), std::vector<std::string>(sorted.begin(), sorted.begin() + 5));
    EXPECT_EQ(Text(kCount - 1), sorted.back());
    std::vector<std::string> all = Shown(0, kCount);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    // The selected and focused item is still the same one, wherever it went.
    const std::vector<int> selected = Selected();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(Text(selected[0]), chosen);
    EXPECT_EQ(SendMessageA(m_list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), selected[0]);
    m_clock.Advance(1000);
    ClientClick(header, 40, 5);
    all = Shown(0, kCount);
    EXPECT_TRUE(std::is_sorted(all.rbegin(), all.rend()));

    // Sorting by index: the callback reads the texts of the items as they stand.
    EXPECT_TRUE(SendMessageA(m_list, LVM_SORTITEMSEX, reinterpret_cast<WPARAM>(this),
                             reinterpret_cast<LPARAM>(&ByIndexText)));
    all = Shown(0, kCount);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_FALSE(SendMessageA(m_list, LVM_SORTITEMS, 0, 0));
}

TEST_F(ListViewEditTest, ShiftAndCtrlSelectAcrossAScrolledList)
{
    FillNames();
    SetFocus(m_list);
    Tap(VK_HOME);
    const int page = int(SendMessageA(m_list, LVM_GETCOUNTPERPAGE, 0, 0));
    // Shift+PgDn twice selects from the first item to the new focus, scrolling on the way.
    Tap(VK_NEXT, false, true);
    Tap(VK_NEXT, false, true);
    const int focus = int(SendMessageA(m_list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
    EXPECT_EQ(focus, 2 * page - 1);
    EXPECT_EQ(SendMessageA(m_list, LVM_GETSELECTEDCOUNT, 0, 0), 2 * page);
    EXPECT_EQ(SendMessageA(m_list, LVM_GETTOPINDEX, 0, 0), page);
    // Scroll far down and Ctrl+click, then Shift+Ctrl+click a few rows further.
    SendMessageA(m_list, LVM_ENSUREVISIBLE, 5000, FALSE);
    const int top = int(SendMessageA(m_list, LVM_GETTOPINDEX, 0, 0));
    ClickRow(top + 1, true, false);
    ClickRow(top + 4, true, true);
    std::vector<int> expected(size_t(2 * page));
    std::iota(expected.begin(), expected.end(), 0);
    for (int i = top + 1; i <= top + 4; ++i)
        expected.push_back(i);
    EXPECT_EQ(Selected(), expected);
    // Asked texts stay those of shown rows only.
    EXPECT_LT(asked.size(), size_t(8 * page));
}

TEST_F(ListViewEditTest, LabelEditsAreCommittedRefusedOrCancelled)
{
    FillNames();
    HWND edit = reinterpret_cast<HWND>(SendMessageA(m_list, LVM_EDITLABELA, 3, 0));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(m_list, LVM_GETEDITCONTROL, 0, 0)), edit);
    EXPECT_EQ(GetFocus(), edit);
    char text[32]{};
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_EQ(text, names[3]);
    // The parent keeps the new name (the item's text is its callback) and answers TRUE.
    answer = [&](NMHDR* nm) -> LRESULT
    {
        if (nm->code != LVN_ENDLABELEDITA)
            return 0;
        auto* di = reinterpret_cast<NMLVDISPINFOA*>(nm);
        if (di->item.pszText)
            names[size_t(di->item.lParam)] = di->item.pszText;
        return TRUE;
    };
    SetWindowTextA(edit, "renamed");
    Tap(VK_RETURN);
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(SendMessageA(m_list, LVM_GETEDITCONTROL, 0, 0), 0);
    EXPECT_EQ(GetFocus(), m_list);
    EXPECT_EQ(Text(3), "renamed");
    std::vector<Note> seen = Take();
    EXPECT_EQ(seen, (std::vector<Note>{{LVN_BEGINLABELEDITA, 3}, {LVN_ENDLABELEDITA, 3}}));
    EXPECT_EQ(edited, std::vector<std::string>{"renamed"});

    // Escape cancels: LVN_ENDLABELEDIT without a text, nothing changes.
    edited.clear();
    edit = reinterpret_cast<HWND>(SendMessageA(m_list, LVM_EDITLABELA, 4, 0));
    ASSERT_NE(edit, nullptr);
    SetWindowTextA(edit, "ignored");
    Tap(VK_ESCAPE);
    EXPECT_EQ(edited, std::vector<std::string>{"<null>"});
    EXPECT_NE(Text(4), "ignored");

    // The parent refuses to start an edit.
    answer = [](NMHDR* nm) -> LRESULT { return nm->code == LVN_BEGINLABELEDITA; };
    EXPECT_EQ(SendMessageA(m_list, LVM_EDITLABELA, 5, 0), 0);
    EXPECT_EQ(SendMessageA(m_list, LVM_GETEDITCONTROL, 0, 0), 0);
    EXPECT_EQ(SendMessageA(m_list, LVM_EDITLABELA, kCount + 5, 0), 0);
}

TEST_F(ListViewEditTest, StoredTextsChangeOnlyWhenTheParentAgrees)
{
    MakeList(LVS_REPORT | LVS_EDITLABELS, 10, 10, 300, 200);
    AddColumn("Name", 150);
    Add("first");
    Add("second");
    // F2 edits the focused item; the parent answers FALSE: the old text stays.
    SetState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetFocus(m_list);
    Tap(VK_F2);
    HWND edit = reinterpret_cast<HWND>(SendMessageA(m_list, LVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(edit, nullptr);
    SetWindowTextA(edit, "changed");
    Tap(VK_RETURN);
    EXPECT_EQ(Text(1), "second");
    // Answering TRUE keeps it; losing the focus commits too.
    answer = [](NMHDR* nm) -> LRESULT { return nm->code == LVN_ENDLABELEDITA; };
    edit = reinterpret_cast<HWND>(SendMessageA(m_list, LVM_EDITLABELA, 1, 0));
    ASSERT_NE(edit, nullptr);
    SetWindowTextA(edit, "changed");
    SetFocus(m_parent);
    Pump();
    EXPECT_EQ(Text(1), "changed");
    EXPECT_FALSE(IsWindow(edit));
    // A second click on the selected item's label starts an edit after the double-click time.
    SetFocus(m_list);
    const RECT label = ItemRect(1, LVIR_LABEL);
    ClientClick(m_list, label.left + 4, label.top + 3);
    EXPECT_EQ(SendMessageA(m_list, LVM_GETEDITCONTROL, 0, 0), 0);
    m_clock.Advance(GetDoubleClickTime() + 10);
    Pump();
    edit = reinterpret_cast<HWND>(SendMessageA(m_list, LVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(edit, nullptr);
    // Deleting the item being edited ends the edit as cancelled.
    edited.clear();
    SendMessageA(m_list, LVM_DELETEITEM, 1, 0);
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(edited, std::vector<std::string>{"<null>"});
}

} // namespace
