// The list view: items and columns kept through new windows and read back from the platform
// window, a derived view's SetViewStyle, column clicks and sorting, selection by mouse and code,
// hit tests, deletion events, label editing, custom drawing and update brackets.
#include "TListView.h"
#include "ControlTestSupport.h"
#include "EListError.h"
#include "TBitmap.h"
#include "TImageList.h"
#include "TPanel.h"
#include "controls/listview.h"

#include <string>
#include <vector>

namespace
{

using vcltest::ControlFixture;
using Strings = std::vector<std::string>;

// A view as the program derives one: it hears of every change of style.
class StyleWatchingView : public TCustomListView
{
  public:
    explicit StyleWatchingView(TComponent* owner) : TCustomListView(owner) {}
    void SetViewStyle(TViewStyle value) override
    {
        styles.push_back(value);
        TCustomListView::SetViewStyle(value);
        itemsAfter.push_back(GetItems()->GetCount());
    }
    using TCustomListView::RecreateWnd;
    std::vector<TViewStyle> styles;
    std::vector<int> itemsAfter;
};

// A view that keeps no texts: each column shows what the item's data (a number) makes of it.
class OnRequestView : public TCustomListView
{
  public:
    explicit OnRequestView(TComponent* owner) : TCustomListView(owner) { SetTextsOnRequest(true); }
    using TCustomListView::SetViewStyle;
    AnsiString ItemText(TListItem* item, int column) override
    {
        ++asked;
        const auto n = reinterpret_cast<intptr_t>(item->GetData());
        return AnsiString(("#" + std::to_string(n) + "/" + std::to_string(column)).c_str());
    }
    int ItemImage(TListItem* item) override { return int(reinterpret_cast<intptr_t>(item->GetData())) % 3; }
    int asked = 0;
};

class ListViewTest : public ControlFixture
{
  protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        form = std::make_unique<TWinControl>(nullptr);
        form->SetBounds(0, 0, kHostW, kHostH);
        form->SetParentWindow(m_host);
        view = new TListView(form.get());
        view->SetBounds(10, 10, 300, 200);
    }
    void TearDown() override
    {
        form.reset();
        ControlFixture::TearDown();
    }
    // Report view with a name and a size column, and these items ("name", "size").
    void Report(const std::vector<std::pair<std::string, std::string>>& rows)
    {
        view->SetViewStyle(vsReport);
        TListColumn* name = view->GetColumns()->Add();
        name->SetCaption("Name");
        name->SetWidth(120);
        TListColumn* size = view->GetColumns()->Add();
        size->SetCaption("Size");
        size->SetWidth(80);
        size->SetAlignment(taRightJustify);
        for (const auto& [caption, sub] : rows)
        {
            TListItem* item = view->GetItems()->Add();
            item->SetCaption(caption.c_str());
            item->GetSubItems()->Add(sub.c_str());
        }
    }
    // The window's text of every item in one column.
    Strings WindowColumn(HWND h, int sub)
    {
        Strings out;
        const int n = int(SendMessageA(h, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
        {
            char buf[64] = {};
            LVITEMA lvi{};
            lvi.iSubItem = sub;
            lvi.pszText = buf;
            lvi.cchTextMax = sizeof buf;
            SendMessageA(h, LVM_GETITEMTEXTA, WPARAM(i), reinterpret_cast<LPARAM>(&lvi));
            out.push_back(buf);
        }
        return out;
    }
    Strings Captions()
    {
        Strings out;
        for (int i = 0; i < view->GetItems()->GetCount(); ++i)
            out.push_back(view->GetItems()->GetItem(i)->GetCaption().c_str());
        return out;
    }
    // A point of the view's client area in host coordinates.
    TPoint ToHost(TWinControl* control, int x, int y)
    {
        POINT p{x, y};
        MapWindowPoints(control->GetHandle(), m_host, &p, 1);
        return TPoint(p);
    }
    uint32_t ViewPixel(const raster::Surface& shot, int x, int y)
    {
        const TPoint p = ToHost(view, x, y);
        return PixelAt(shot, p.x, p.y);
    }
    // The centre of an item's label in host coordinates.
    TPoint LabelCentre(TListItem* item)
    {
        const TRect r = item->DisplayRect(drLabel);
        return ToHost(view, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void ClickItem(TListItem* item)
    {
        const TPoint p = LabelCentre(item);
        Click(p.x, p.y);
        Pump();
    }

    std::unique_ptr<TWinControl> form;
    TListView* view = nullptr;
};

TEST_F(ListViewTest, ReportItemsReachTheWindowAndSurviveANewOne)
{
    Report({{"alpha", "10"}, {"beta", "2000"}});
    // Kept here before there is a window, then handed to it.
    EXPECT_FALSE(view->HandleAllocated());
    view->GetItems()->GetItem(1)->SetSelected(true);
    view->SetParent(form.get());
    HWND h = view->GetHandle();
    EXPECT_EQ(WindowColumn(h, 0), (Strings{"alpha", "beta"}));
    EXPECT_EQ(WindowColumn(h, 1), (Strings{"10", "2000"}));
    EXPECT_EQ(view->GetSelected(), view->GetItems()->GetItem(1));
    EXPECT_EQ(SendMessageA(h, LVM_GETVIEW, 0, 0), LV_VIEW_DETAILS);

    // Changes made with a window go to it at once; fewer sub items clear the old texts.
    TListItem* beta = view->GetItems()->GetItem(1);
    beta->SetCaption("BETA");
    beta->GetSubItems()->Clear();
    TListItem* gamma = view->GetItems()->Insert(0);
    gamma->SetCaption("gamma");
    gamma->GetSubItems()->Add("7");
    EXPECT_EQ(WindowColumn(h, 0), (Strings{"gamma", "alpha", "BETA"}));
    EXPECT_EQ(WindowColumn(h, 1), (Strings{"7", "10", ""}));
    EXPECT_EQ(beta->GetIndex(), 2);

    // A user's column width and the selection outlive a new window.
    SendMessageA(h, LVM_SETCOLUMNWIDTH, 0, 90);
    int events = 0;
    view->OnSelectItem = [&](TObject*, TListItem*, bool) { ++events; };
    view->OnChange = [&](TObject*, TListItem*, TItemChange) { ++events; };
    view->SetMultiSelect(true); // makes the window anew
    EXPECT_EQ(events, 0);
    HWND h2 = view->GetHandle();
    EXPECT_EQ(WindowColumn(h2, 0), (Strings{"gamma", "alpha", "BETA"}));
    EXPECT_EQ(WindowColumn(h2, 1), (Strings{"7", "10", ""}));
    EXPECT_EQ(view->GetColumns()->GetItem(0)->GetWidth(), 90);
    EXPECT_EQ(SendMessageA(h2, LVM_GETCOLUMNWIDTH, 1, 0), 80);
    EXPECT_EQ(view->GetSelected(), beta);
    EXPECT_EQ(view->GetSelCount(), 1);
    // What changed is told: the caption, then the image.
    std::vector<TItemChange> changes;
    view->OnChange = [&](TObject*, TListItem* item, TItemChange change)
    {
        EXPECT_EQ(item, beta);
        changes.push_back(change);
    };
    beta->SetCaption("Beta");
    beta->SetImageIndex(2);
    EXPECT_EQ(changes, (std::vector<TItemChange>{ctText, ctImage}));
    view->OnChange = nullptr;
    EXPECT_THROW(view->GetItems()->GetItem(3), EListError);
    EXPECT_THROW(view->GetItems()->Insert(5), EListError);

    // The texts are drawn: the rows differ from the empty background.
    auto shot = Shot();
    Save(shot, "listview-report");
    const TRect row = view->GetItems()->GetItem(0)->DisplayRect(drLabel);
    int dark = 0;
    for (int x = row.left; x < row.right; ++x)
        for (int y = row.top; y < row.bottom; ++y)
            dark += (ViewPixel(shot, x, y) & 0xFF) < 0x80 ? 1 : 0;
    EXPECT_GT(dark, 5);
}

TEST_F(ListViewTest, DerivedSetViewStyleIsCalledAndItemsStay)
{
    auto* derived = new StyleWatchingView(form.get());
    derived->SetBounds(10, 10, 300, 200);
    derived->SetParent(form.get());
    for (const char* text : {"one", "two", "three"})
        derived->GetItems()->Add()->SetCaption(text);
    HWND h = derived->GetHandle();
    TCustomListView* base = derived;
    // Called through the base, as the library itself would.
    struct Caller : TCustomListView
    {
        static void Set(TCustomListView* v, TViewStyle s) { (v->*(&Caller::SetViewStyle))(s); }
    };
    Caller::Set(base, vsReport);
    Caller::Set(base, vsSmallIcon);
    EXPECT_EQ(derived->styles, (std::vector<TViewStyle>{vsReport, vsSmallIcon}));
    EXPECT_EQ(derived->itemsAfter, (std::vector<int>{3, 3}));
    EXPECT_EQ(SendMessageA(h, LVM_GETVIEW, 0, 0), LV_VIEW_SMALLICON);
    EXPECT_EQ(derived->GetViewStyle(), vsSmallIcon);
    derived->RecreateWnd();
    EXPECT_EQ(SendMessageA(derived->GetHandle(), LVM_GETVIEW, 0, 0), LV_VIEW_SMALLICON);
    EXPECT_EQ(WindowColumn(derived->GetHandle(), 0), (Strings{"one", "two", "three"}));
}

TEST_F(ListViewTest, ColumnClickAndSorting)
{
    view->SetParent(form.get());
    Report({{"b", "2"}, {"c", "3"}, {"a", "1"}});
    // Data decides the custom sort: reverse order of the numbers kept in Data.
    int values[] = {20, 30, 10};
    for (int i = 0; i < 3; ++i)
        view->GetItems()->GetItem(i)->SetData(&values[i]);
    std::vector<TListColumn*> clicked;
    view->OnColumnClick = [&](TObject* sender, TListColumn* column)
    {
        EXPECT_EQ(sender, view);
        clicked.push_back(column);
    };
    // The header's second column, in the middle of its height.
    HWND header = reinterpret_cast<HWND>(SendMessageA(view->GetHandle(), LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    RECT hr{};
    GetClientRect(header, &hr);
    const int headerY = ToHost(view, 0, hr.bottom / 2).y;
    Click(ToHost(view, 120 + 40, 0).x, headerY);
    Pump();
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], view->GetColumns()->GetItem(1));

    ASSERT_TRUE(view->CustomSort(
        [](intptr_t a, intptr_t b, intptr_t data)
        {
            const int va = *static_cast<int*>(reinterpret_cast<TListItem*>(a)->GetData());
            const int vb = *static_cast<int*>(reinterpret_cast<TListItem*>(b)->GetData());
            return int(data) * (va - vb);
        },
        -1));
    EXPECT_EQ(Captions(), (Strings{"c", "b", "a"}));
    EXPECT_EQ(WindowColumn(view->GetHandle(), 1), (Strings{"3", "2", "1"}));
    EXPECT_EQ(view->GetItems()->GetItem(0)->GetIndex(), 0);

    // AlphaSort: the captions, or OnCompare when set.
    ASSERT_TRUE(view->AlphaSort());
    EXPECT_EQ(Captions(), (Strings{"a", "b", "c"}));
    view->OnCompare = [](TObject*, TListItem* x, TListItem* y, intptr_t, int& compare)
    {
        compare = std::string(y->GetSubItems()->GetStrings(0).c_str())
                      .compare(x->GetSubItems()->GetStrings(0).c_str());
    };
    ASSERT_TRUE(view->AlphaSort());
    EXPECT_EQ(Captions(), (Strings{"c", "b", "a"}));

    // Headers that are not buttons report no click.
    view->SetColumnClick(false);
    Pump();
    Click(ToHost(view, 40, 0).x, headerY);
    Pump();
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(ListViewTest, SelectionByClickCtrlClickAndCode)
{
    view->SetParent(form.get());
    Report({{"one", ""}, {"two", ""}, {"three", ""}, {"four", ""}});
    view->SetMultiSelect(true);
    view->SetRowSelect(true);
    struct Event
    {
        TListItem* item;
        bool selected;
    };
    std::vector<Event> selects;
    int changes = 0;
    view->OnSelectItem = [&](TObject*, TListItem* item, bool selected) {
        selects.push_back({item, selected});
    };
    view->OnChange = [&](TObject*, TListItem*, TItemChange change)
    {
        EXPECT_EQ(change, ctState);
        ++changes;
    };
    TListItems* items = view->GetItems();
    Pump();
    ClickItem(items->GetItem(1));
    EXPECT_EQ(view->GetSelected(), items->GetItem(1));
    EXPECT_EQ(view->GetItemFocused(), items->GetItem(1));
    ASSERT_FALSE(selects.empty());
    EXPECT_EQ(selects.back().item, items->GetItem(1));
    EXPECT_TRUE(selects.back().selected);
    EXPECT_GT(changes, 0);

    // Ctrl adds to the selection.
    m_display->InjectKey(VK_CONTROL, true);
    Pump();
    ClickItem(items->GetItem(3));
    m_display->InjectKey(VK_CONTROL, false);
    Pump();
    EXPECT_EQ(view->GetSelCount(), 2);
    EXPECT_TRUE(items->GetItem(1)->GetSelected());
    EXPECT_TRUE(items->GetItem(3)->GetSelected());
    EXPECT_EQ(view->GetNextItem(items->GetItem(1), sdAll, isSelected), items->GetItem(3));
    EXPECT_EQ(view->GetNextItem(items->GetItem(3), sdAll, isSelected), nullptr);

    // In code: Selected picks one item alone; the deselected ones are told.
    selects.clear();
    view->SetSelected(items->GetItem(0));
    EXPECT_EQ(view->GetSelCount(), 1);
    EXPECT_EQ(view->GetSelected(), items->GetItem(0));
    EXPECT_EQ(view->GetItemFocused(), items->GetItem(0));
    int offs = 0;
    for (const Event& e : selects)
        offs += e.selected ? 0 : 1;
    EXPECT_EQ(offs, 2);
    view->SetSelected(nullptr);
    EXPECT_EQ(view->GetSelCount(), 0);
    EXPECT_EQ(view->GetSelected(), nullptr);
}

TEST_F(ListViewTest, GetItemAtFindsTheItemUnderAPoint)
{
    view->SetParent(form.get());
    Report({{"first", "1"}, {"second", "2"}});
    TListItem* second = view->GetItems()->GetItem(1);
    const TRect r = second->DisplayRect(drBounds);
    ASSERT_GT(r.bottom, r.top);
    EXPECT_EQ(view->GetItemAt(r.left + 5, (r.top + r.bottom) / 2), second);
    EXPECT_EQ(view->GetItemAt(r.left + 5, r.bottom + 60), nullptr);
    TListView unplaced(nullptr);
    EXPECT_EQ(unplaced.GetItemAt(5, 5), nullptr);
}

TEST_F(ListViewTest, OnDeletionOncePerItemOnDeleteClearAndDestroy)
{
    view->SetParent(form.get());
    Report({{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}, {"e", ""}});
    std::vector<std::string> deleted;
    int inserted = 0;
    auto watch = [&](TListView* v)
    {
        v->OnDeletion = [&](TObject*, TListItem* item)
        {
            // Still whole and still in the list when the program hears of it.
            EXPECT_GE(item->GetIndex(), 0);
            deleted.push_back(item->GetCaption().c_str());
            delete static_cast<std::string*>(item->GetData());
        };
    };
    watch(view);
    view->OnInsert = [&](TObject*, TListItem*) { ++inserted; };
    for (int i = 0; i < 5; ++i)
        view->GetItems()->GetItem(i)->SetData(new std::string("owned"));
    view->GetItems()->GetItem(1)->Delete();
    view->GetItems()->Delete(0);
    EXPECT_EQ(deleted, (Strings{"b", "a"}));
    EXPECT_EQ(Captions(), (Strings{"c", "d", "e"}));
    EXPECT_EQ(SendMessageA(view->GetHandle(), LVM_GETITEMCOUNT, 0, 0), 3);
    // A new window deletes nothing.
    view->SetReadOnly(true);
    EXPECT_EQ(deleted.size(), 2u);
    view->GetItems()->Clear();
    EXPECT_EQ(deleted, (Strings{"b", "a", "e", "d", "c"}));
    EXPECT_EQ(SendMessageA(view->GetHandle(), LVM_GETITEMCOUNT, 0, 0), 0);

    // Destroying the view (with its form) deletes the rest once each.
    deleted.clear();
    for (const char* text : {"x", "y"})
    {
        TListItem* item = view->GetItems()->Add();
        item->SetCaption(text);
        item->SetData(new std::string("owned"));
    }
    EXPECT_EQ(inserted, 2);
    form.reset();
    EXPECT_EQ(deleted.size(), 2u);
}

TEST_F(ListViewTest, LabelEditRefusedChangedOrKept)
{
    view->SetParent(form.get());
    Report({{"photo", ""}});
    TListItem* item = view->GetItems()->GetItem(0);
    HWND h = view->GetHandle();
    auto type = [&](const char* text, UINT finish)
    {
        HWND edit = reinterpret_cast<HWND>(SendMessageA(h, LVM_GETEDITCONTROL, 0, 0));
        ASSERT_NE(edit, nullptr);
        SetWindowTextA(edit, text);
        Key(finish);
        Pump();
    };
    struct Case
    {
        const char* typed;
        UINT key;
        int handler; // 0 keep the typed text, 1 refuse (old caption back), 2 change it
        const char* expected;
        int editedCalls;
    };
    const Case cases[] = {
        {"renamed", VK_RETURN, 0, "renamed", 1},
        {"refused", VK_RETURN, 1, "renamed", 1},
        {"lower", VK_RETURN, 2, "LOWER", 1},
        {"cancelled", VK_ESCAPE, 0, "LOWER", 0},
    };
    for (const Case& c : cases)
    {
        int calls = 0;
        view->OnEdited = [&](TObject*, TListItem* edited, AnsiString& s)
        {
            EXPECT_EQ(edited, item);
            ++calls;
            if (c.handler == 1)
                s = edited->GetCaption();
            else if (c.handler == 2)
            {
                std::string upper = s.c_str();
                for (char& ch : upper)
                    ch = char(toupper(ch));
                s = AnsiString(upper.c_str());
            }
        };
        ASSERT_TRUE(item->EditCaption()) << c.typed;
        EXPECT_TRUE(view->IsEditing());
        type(c.typed, c.key);
        EXPECT_FALSE(view->IsEditing()) << c.typed;
        EXPECT_STREQ(item->GetCaption().c_str(), c.expected) << c.typed;
        EXPECT_EQ(WindowColumn(h, 0), (Strings{c.expected})) << c.typed;
        EXPECT_EQ(calls, c.editedCalls) << c.typed;
    }
    // OnEditing may forbid it, and a read-only view never edits.
    view->OnEditing = [](TObject*, TListItem*, bool& allow) { allow = false; };
    EXPECT_FALSE(item->EditCaption());
    view->OnEditing = nullptr;
    view->SetReadOnly(true);
    EXPECT_FALSE(view->GetItems()->GetItem(0)->EditCaption());
}

TEST_F(ListViewTest, CustomDrawPaintsAnItemsCell)
{
    view->SetParent(form.get());
    Report({{"plain", "1"}, {"painted", "2"}, {"coloured", "3"}});
    std::vector<TListItem*> asked;
    bool wholeAsked = false;
    view->OnCustomDraw = [&](TObject*, const TRect&, bool& defaultDraw)
    {
        wholeAsked = true;
        defaultDraw = true;
    };
    view->OnCustomDrawItem = [&](TObject* sender, TListItem* item, TCustomDrawState, bool& defaultDraw)
    {
        asked.push_back(item);
        auto* lv = static_cast<TCustomListView*>(sender);
        if (item->GetIndex() == 1)
        {
            // Drawn here alone: a green block over the whole row.
            lv->GetCanvas()->GetBrush()->SetColor(clLime);
            lv->GetCanvas()->FillRect(item->DisplayRect(drBounds));
            defaultDraw = false;
        }
        else if (item->GetIndex() == 2)
            lv->GetCanvas()->GetBrush()->SetColor(clYellow); // the control draws on yellow
    };
    auto shot = Shot();
    Save(shot, "listview-customdraw");
    EXPECT_TRUE(wholeAsked);
    EXPECT_GE(asked.size(), 3u);
    const TRect painted = view->GetItems()->GetItem(1)->DisplayRect(drBounds);
    EXPECT_EQ(ViewPixel(shot, painted.left + 60, painted.top + 2), 0x00FF00u);
    const TRect coloured = view->GetItems()->GetItem(2)->DisplayRect(drLabel);
    EXPECT_EQ(ViewPixel(shot, coloured.left + 2, coloured.top + 1), 0xFFFF00u);
    const TRect plain = view->GetItems()->GetItem(0)->DisplayRect(drLabel);
    EXPECT_EQ(ViewPixel(shot, plain.left + 2, plain.top + 1), 0xFFFFFFu);
}

TEST_F(ListViewTest, UpdateBracketsAreCountedAndIconViewShowsImages)
{
    view->SetParent(form.get());
    TImageList images(nullptr);
    images.SetSize(32, 32);
    for (TColor c : {clRed, clBlue})
    {
        TBitmap b;
        b.SetSize(32, 32);
        b.GetCanvas()->GetBrush()->SetColor(c);
        b.GetCanvas()->FillRect(TRect(0, 0, 32, 32));
        images.Add(&b, nullptr);
    }
    view->SetLargeImages(&images);
    TListItems* items = view->GetItems();
    items->BeginUpdate();
    items->BeginUpdate();
    for (int i = 0; i < 6; ++i)
    {
        TListItem* item = items->Add();
        item->SetCaption(("picture " + std::to_string(i)).c_str());
        item->SetImageIndex(i % 2);
    }
    items->EndUpdate();
    EXPECT_EQ(items->GetUpdateCount(), 1);
    // Still held: nothing is drawn yet.
    auto held = Shot();
    const TRect icon0 = items->GetItem(0)->DisplayRect(drIcon);
    const int cx = (icon0.left + icon0.right) / 2;
    const int cy = (icon0.top + icon0.bottom) / 2;
    EXPECT_NE(ViewPixel(held, cx, cy), 0xFF0000u);
    items->EndUpdate();
    EXPECT_EQ(items->GetUpdateCount(), 0);
    view->Arrange(arAlignTop);
    auto shot = Shot();
    Save(shot, "listview-icons");
    EXPECT_EQ(ViewPixel(shot, cx, cy), 0xFF0000u);
    const TRect icon1 = items->GetItem(1)->DisplayRect(drIcon);
    EXPECT_EQ(ViewPixel(shot, (icon1.left + icon1.right) / 2, (icon1.top + icon1.bottom) / 2), 0x0000FFu);
    EXPECT_GT(items->GetItem(1)->GetPosition().x, items->GetItem(0)->GetPosition().x);
    // The list was the program's: the view forgets it when it goes, and never frees it.
    view->SetLargeImages(nullptr);
    EXPECT_EQ(images.GetCount(), 2);

    // A list freed while the view shows it is forgotten, and the view still paints.
    auto* freed = new TImageList(nullptr);
    freed->SetSize(16, 16);
    view->SetLargeImages(freed);
    view->SetSmallImages(freed);
    EXPECT_NE(SendMessageA(view->GetHandle(), LVM_GETIMAGELIST, LVSIL_NORMAL, 0), 0);
    delete freed;
    EXPECT_EQ(view->GetLargeImages(), nullptr);
    EXPECT_EQ(view->GetSmallImages(), nullptr);
    EXPECT_EQ(SendMessageA(view->GetHandle(), LVM_GETIMAGELIST, LVSIL_NORMAL, 0), 0);
    EXPECT_EQ(SendMessageA(view->GetHandle(), LVM_GETIMAGELIST, LVSIL_SMALL, 0), 0);
    view->SetViewStyle(vsSmallIcon);
    Shot();
}

TEST_F(ListViewTest, DoubleClickKeysScrollAndInfoTips)
{
    view->SetParent(form.get());
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back({"row " + std::to_string(i), std::to_string(i)});
    Report(rows);
    TListItems* items = view->GetItems();
    int doubles = 0;
    std::vector<WORD> keys;
    view->OnDblClick = [&](TObject* sender)
    {
        EXPECT_EQ(sender, view);
        ++doubles;
    };
    view->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { keys.push_back(key); };
    Pump();
    const TPoint p = LabelCentre(items->GetItem(2));
    Click(p.x, p.y);
    Click(p.x, p.y);
    Pump();
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(view->GetSelected(), items->GetItem(2));
    // The keyboard moves the focus, and the program sees the key.
    Key(VK_DOWN);
    Pump();
    EXPECT_EQ(keys, (std::vector<WORD>{VK_DOWN}));
    EXPECT_EQ(view->GetItemFocused(), items->GetItem(3));

    // Scroll takes pixels; in report style whole rows go by.
    EXPECT_EQ(view->GetTopItem(), items->GetItem(0));
    const TRect row = items->GetItem(0)->DisplayRect(drBounds);
    view->Scroll(0, 5 * (row.bottom - row.top));
    EXPECT_EQ(view->GetTopItem(), items->GetItem(5));
    items->GetItem(29)->MakeVisible(false);
    EXPECT_GT(view->GetTopItem()->GetIndex(), 5);

    // Info tips come from OnInfoTip, cut to the room the control gives.
    view->OnInfoTip = [&](TObject*, TListItem* item, AnsiString& tip)
    { tip = "tip of " + item->GetCaption(); };
    char buffer[12] = {};
    NMLVGETINFOTIPA nm{};
    nm.hdr.hwndFrom = view->GetHandle();
    nm.hdr.code = UINT(LVN_GETINFOTIPA);
    nm.pszText = buffer;
    nm.cchTextMax = sizeof buffer;
    nm.iItem = 4;
    SendMessageA(form->GetHandle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    EXPECT_STREQ(buffer, "tip of row ");
    nm.iItem = 99; // no such item: left alone
    buffer[0] = '\0';
    SendMessageA(form->GetHandle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    EXPECT_STREQ(buffer, "");
}

TEST_F(ListViewTest, TextsOnRequestAreAskedWhenShownAndFollowTheData)
{
    auto* own = new OnRequestView(form.get());
    own->SetBounds(10, 10, 400, 200);
    own->SetParent(form.get());
    own->SetViewStyle(vsReport);
    for (const char* caption : {"Name", "Size", "Type"})
        own->GetColumns()->Add()->SetCaption(caption);
    for (intptr_t n : {7, 8, 9})
        own->GetItems()->Add()->SetData(reinterpret_cast<void*>(n));
    Pump();
    HWND h = own->GetHandle();
    EXPECT_EQ(WindowColumn(h, 0), (Strings{"#7/0", "#8/0", "#9/0"}));
    // Columns that no item ever set are asked for as well.
    EXPECT_EQ(WindowColumn(h, 2), (Strings{"#7/2", "#8/2", "#9/2"}));
    LVITEMA lvi{};
    lvi.mask = LVIF_IMAGE;
    lvi.iItem = 2;
    ASSERT_TRUE(SendMessageA(h, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&lvi)));
    EXPECT_EQ(lvi.iImage, 0);
    // Nothing is copied into the control: new data shows at the next look, and a caption set by
    // the program does not replace the callback.
    own->GetItems()->GetItem(0)->SetData(reinterpret_cast<void*>(intptr_t(70)));
    own->GetItems()->GetItem(0)->SetCaption("stored");
    EXPECT_EQ(WindowColumn(h, 1)[0], "#70/1");
    EXPECT_EQ(WindowColumn(h, 0)[0], "#70/0");
    // A new window (a change of selection mode) asks again.
    own->SetMultiSelect(true);
    EXPECT_EQ(WindowColumn(own->GetHandle(), 1), (Strings{"#70/1", "#8/1", "#9/1"}));
    const int before = own->asked;
    own->Repaint();
    Pump();
    EXPECT_GT(own->asked, before);

    // A column put in between, and one taken out: each column asks for its own place, and the
    // widths of the others stay.
    HWND w = own->GetHandle();
    SendMessageA(w, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(77, 0));
    TListColumn* mid = own->GetColumns()->Insert(1);
    mid->SetCaption("Mid");
    ASSERT_EQ(own->GetColumns()->GetCount(), 4);
    EXPECT_EQ(own->GetColumns()->GetItem(3)->GetWidth(), 77);
    auto Caption = [&](int i)
    {
        char text[32] = {};
        LVCOLUMNA lvc{};
        lvc.mask = LVCF_TEXT | LVCF_SUBITEM;
        lvc.pszText = text;
        lvc.cchTextMax = sizeof text;
        SendMessageA(w, LVM_GETCOLUMNA, WPARAM(i), reinterpret_cast<LPARAM>(&lvc));
        return std::string(text) + "@" + std::to_string(lvc.iSubItem);
    };
    EXPECT_EQ(Caption(1), "Mid@1");
    EXPECT_EQ(Caption(3), "Type@3");
    own->GetColumns()->Delete(0);
    EXPECT_EQ(Caption(0), "Mid@0");
    EXPECT_EQ(Caption(2), "Type@2");
    EXPECT_EQ(SendMessageA(w, LVM_GETCOLUMNWIDTH, 2, 0), 77);
    EXPECT_THROW(own->GetColumns()->Insert(9), EListError);
}

TEST_F(ListViewTest, IconSpacingIsKeptForEveryWindowAndResetsToTheSystems)
{
    view->SetParent(form.get());
    view->SetViewStyle(vsIcon);
    view->GetItems()->Add()->SetCaption("a");
    HWND h = view->GetHandle();
    const LRESULT system = SendMessageA(h, LVM_GETITEMSPACING, 0, 0);
    view->SetIconSpacing(130, 150);
    EXPECT_EQ(SendMessageA(h, LVM_GETITEMSPACING, 0, 0), MAKELONG(130, 150));
    view->SetMultiSelect(true); // makes the window anew
    EXPECT_NE(view->GetHandle(), nullptr);
    EXPECT_EQ(SendMessageA(view->GetHandle(), LVM_GETITEMSPACING, 0, 0), MAKELONG(130, 150));
    EXPECT_EQ(view->GetIconSpacing().cx, 130);
    view->SetIconSpacing(0, 0);
    EXPECT_EQ(SendMessageA(view->GetHandle(), LVM_GETITEMSPACING, 0, 0), system);
    // The window follows the view's colour, behind the items and their labels.
    view->SetColor(clAppWorkSpace);
    EXPECT_EQ(COLORREF(SendMessageA(view->GetHandle(), LVM_GETBKCOLOR, 0, 0)),
              GetSysColor(COLOR_APPWORKSPACE));
    EXPECT_EQ(COLORREF(SendMessageA(view->GetHandle(), LVM_GETTEXTBKCOLOR, 0, 0)),
              GetSysColor(COLOR_APPWORKSPACE));
}

} // namespace

// An automatic drag of a list view starts when the pointer has moved far enough with the button
// down (the window's LVN_BEGINDRAG), not on the press, and ends on the control it is dropped on.
TEST_F(ListViewTest, AutomaticDragStartsWhenThePointerMovesAndDropsOnTheTarget)
{
    view->SetParent(form.get());
    Report({{"one", ""}, {"two", ""}});
    view->SetDragMode(dmAutomatic);
    auto* target = new TPanel(form.get());
    target->SetParent(form.get());
    target->SetBounds(330, 10, 100, 100);
    TObject* droppedFrom = nullptr;
    target->OnDragOver = [&](TObject*, TObject* source, int, int, TDragState, bool& accept)
    { accept = source == view; };
    target->OnDragDrop = [&](TObject*, TObject* source, int, int) { droppedFrom = source; };
    Pump();
    const TPoint p = LabelCentre(view->GetItems()->GetItem(1));
    Press(p.x, p.y);
    Pump();
    EXPECT_FALSE(view->Dragging()) << "a press alone selects";
    EXPECT_EQ(view->GetSelected(), view->GetItems()->GetItem(1));
    Move(p.x + 10, p.y + 4);
    Pump();
    EXPECT_TRUE(view->Dragging());
    const TPoint q = ToHost(target, 50, 50);
    Move(q.x, q.y);
    Pump();
    Release(q.x, q.y);
    Pump();
    EXPECT_FALSE(view->Dragging());
    EXPECT_EQ(droppedFrom, view);

    // A click in place only selects.
    droppedFrom = nullptr;
    ClickItem(view->GetItems()->GetItem(0));
    EXPECT_FALSE(view->Dragging());
    EXPECT_EQ(view->GetSelected(), view->GetItems()->GetItem(0));
    EXPECT_EQ(droppedFrom, nullptr);
}
