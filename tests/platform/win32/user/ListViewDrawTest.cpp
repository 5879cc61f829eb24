// How the list view looks: a report with a sort arrow and a selection, an icon view, custom draw at
// each stage and owner-drawn rows.
#include "ListViewTestSupport.h"

#include "TestEnv.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace listviewtest;

namespace
{

class ListViewDrawTest : public ListViewFixture
{
  protected:
    // The parent's custom draw answers, and the stages it saw (stage, item, sub-item).
    struct Stage
    {
        DWORD stage;
        int item;
        int sub;
        bool operator==(const Stage& o) const { return stage == o.stage && item == o.item && sub == o.sub; }
    };
    void WatchCustomDraw(std::function<LRESULT(NMLVCUSTOMDRAW*)> reply)
    {
        answer = [this, reply](NMHDR* nm) -> LRESULT
        {
            if (nm->code != NM_CUSTOMDRAW)
                return 0;
            auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
            stages.push_back({cd->nmcd.dwDrawStage, int(cd->nmcd.dwItemSpec), cd->iSubItem});
            return reply(cd);
        };
    }
    // An item with a text and one of the system icons, at the index given.
    void InsertIconItem(int i, const std::string& text, win32::SystemIcon icon)
    {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = i;
        item.pszText = const_cast<char*>(text.c_str());
        item.iImage = win32::SystemIconIndex(icon);
        SendMessageA(m_list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    void FillReport()
    {
        SendMessageA(m_list, LVM_SETIMAGELIST, LVSIL_SMALL,
                     reinterpret_cast<LPARAM>(win32::SystemImageList(false)));
        AddColumn("Name", 110);
        AddColumn("Size", 60, LVCFMT_RIGHT);
        AddColumn("Type", 100);
        const char* names[] = {"beach.jpg", "notes.txt", "Holiday", "portrait.png", "scan.tif"};
        const char* sizes[] = {"1.2 MB", "3 KB", "", "640 KB", "12 MB"};
        const char* types[] = {"JPEG picture", "Text", "Folder", "PNG picture", "TIFF picture"};
        const win32::SystemIcon icons[] = {win32::SystemIcon::PictureFile, win32::SystemIcon::File,
                                           win32::SystemIcon::Folder, win32::SystemIcon::PictureFile,
                                           win32::SystemIcon::PictureFile};
        for (int i = 0; i < 5; ++i)
        {
            InsertIconItem(i, names[i], icons[i]);
            SetSub(i, 1, sizes[i]);
            SetSub(i, 2, types[i]);
        }
    }
    std::vector<Stage> stages;
};

TEST_F(ListViewDrawTest, ReportShowsTheSelectionTheSortArrowAndTheTexts)
{
    MakeList(LVS_REPORT | LVS_SHOWSELALWAYS, 10, 10, 300, 150);
    SendMessageA(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    FillReport();
    HWND header = reinterpret_cast<HWND>(SendMessageA(m_list, LVM_GETHEADER, 0, 0));
    HDITEMA hd{};
    hd.mask = HDI_FORMAT;
    hd.fmt = HDF_STRING | HDF_RIGHT | HDF_SORTDOWN;
    SendMessageA(header, HDM_SETITEMA, 1, reinterpret_cast<LPARAM>(&hd));
    SetFocus(m_list);
    SetState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetState(3, LVIS_SELECTED, LVIS_SELECTED);
    raster::OwnedSurface px = win32::ReadWindowPixels(m_list);
    SaveShot(px, "listview-report.png");
    EXPECT_TRUE(
        display::SavePng(px, testenv::MakeScratchDir("listview") + "report.png", display::PngAlpha::Opaque));

    const RECT header_rc = [&]
    {
        RECT rc{};
        GetWindowRect(header, &rc);
        return rc;
    }();
    ASSERT_GT(header_rc.bottom - header_rc.top, 10);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    // Full-row selection: the selected rows are filled past the label, to the last column.
    for (int i : {1, 3})
    {
        const RECT row = ItemRect(i);
        EXPECT_EQ(Pixel(px, 250, row.top + 3), Rgb(highlight)) << i;
    }
    const RECT row0 = ItemRect(0);
    EXPECT_EQ(Pixel(px, 250, row0.top + 3), Rgb(window));
    // The focused row has a dotted frame over its highlight; the other selected row has none.
    auto framed = [&](int i)
    {
        const RECT row = ItemRect(i);
        int off = 0;
        for (int x = 40; x < 250; ++x)
            off += Pixel(px, x, row.top) != Rgb(highlight);
        return off;
    };
    EXPECT_GT(framed(1), 50);
    EXPECT_LE(framed(3), 2); // where the grid's column lines cross it
    // The texts are drawn in their columns: dark pixels in row 0's name and size cells.
    auto inked = [&](int left, int right, const RECT& row)
    {
        for (int y = row.top; y < row.bottom; ++y)
            for (int x = left; x < right; ++x)
                if (Pixel(px, x, y) == Rgb(GetSysColor(COLOR_WINDOWTEXT)))
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(ItemRect(0, LVIR_LABEL).left, 108, row0));
    EXPECT_TRUE(inked(112, 168, row0));
    EXPECT_FALSE(inked(112, 168, ItemRect(2))); // the folder has no size
    // The small icon is drawn in its box.
    const RECT icon = ItemRect(0, LVIR_ICON);
    bool iconDrawn = false;
    for (int y = icon.top; y < icon.bottom; ++y)
        for (int x = icon.left; x < icon.right; ++x)
            iconDrawn |= Pixel(px, x, y) != Rgb(window);
    EXPECT_TRUE(iconDrawn);
}

TEST_F(ListViewDrawTest, IconViewDrawsIconsAndCentredLabels)
{
    MakeList(LVS_ICON | LVS_SHOWSELALWAYS, 10, 10, 320, 200);
    SendMessageA(m_list, LVM_SETIMAGELIST, LVSIL_NORMAL,
                 reinterpret_cast<LPARAM>(win32::SystemImageList(true)));
    const char* names[] = {"Holiday", "beach.jpg", "a rather long picture name.jpg", "Disk", "Home"};
    const win32::SystemIcon icons[] = {win32::SystemIcon::Folder, win32::SystemIcon::PictureFile,
                                       win32::SystemIcon::PictureFile, win32::SystemIcon::Drive,
                                       win32::SystemIcon::Home};
    for (int i = 0; i < 5; ++i)
        InsertIconItem(i, names[i], icons[i]);
    SetFocus(m_list);
    SetState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    raster::OwnedSurface px = win32::ReadWindowPixels(m_list);
    SaveShot(px, "listview-icons.png");
    EXPECT_TRUE(
        display::SavePng(px, testenv::MakeScratchDir("listview") + "icons.png", display::PngAlpha::Opaque));
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    // Each icon is drawn inside its icon box, centred in the cell, and the label sits below.
    for (int i = 0; i < 5; ++i)
    {
        const RECT icon = ItemRect(i, LVIR_ICON);
        const RECT cell = ItemRect(i);
        EXPECT_NEAR((icon.left + icon.right) / 2, (cell.left + cell.right) / 2, 1) << i;
        int drawn = 0;
        for (int y = icon.top; y < icon.bottom; ++y)
            for (int x = icon.left; x < icon.right; ++x)
                drawn += Pixel(px, x, y) != Rgb(window);
        EXPECT_GT(drawn, 100) << i;
        EXPECT_GE(ItemRect(i, LVIR_LABEL).top, icon.bottom - 1) << i;
    }
    // The selected item's label is highlighted; the long name wraps onto a second line.
    const RECT label = ItemRect(2, LVIR_LABEL);
    int highlighted = 0;
    int lowestHighlight = 0;
    for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x)
            if (Pixel(px, x, y) == Rgb(GetSysColor(COLOR_HIGHLIGHT)))
            {
                ++highlighted;
                lowestHighlight = y;
            }
    EXPECT_GT(highlighted, 50);
    EXPECT_GT(lowestHighlight - label.top, 16);
}

TEST_F(ListViewDrawTest, CustomDrawStagesAndAnswers)
{
    MakeList(LVS_REPORT, 10, 10, 300, 150);
    FillReport();
    UpdateWindow(m_list);
    // The parent asks for items and sub-items; item 2 it draws itself, item 1 gets a red background
    // in its second column.
    WatchCustomDraw(
        [](NMLVCUSTOMDRAW* cd) -> LRESULT
        {
            switch (cd->nmcd.dwDrawStage)
            {
            case CDDS_PREPAINT:
                return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
            case CDDS_ITEMPREPAINT:
                return cd->nmcd.dwItemSpec == 2 ? CDRF_SKIPDEFAULT : CDRF_NOTIFYSUBITEMDRAW;
            case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
                if (cd->nmcd.dwItemSpec == 1 && cd->iSubItem == 1)
                    cd->clrTextBk = RGB(255, 0, 0);
                return CDRF_DODEFAULT;
            default:
                return CDRF_DODEFAULT;
            }
        });
    InvalidateRect(m_list, nullptr, TRUE);
    raster::OwnedSurface px = win32::ReadWindowPixels(m_list);
    const DWORD sub = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
    std::vector<Stage> expected{{CDDS_PREPAINT, 0, 0}};
    for (int i = 0; i < 5; ++i)
    {
        expected.push_back({CDDS_ITEMPREPAINT, i, 0});
        if (i != 2)
            for (int s = 0; s < 3; ++s)
                expected.push_back({sub, i, s});
    }
    expected.push_back({CDDS_POSTPAINT, 0, 0});
    ASSERT_EQ(stages.size(), expected.size());
    EXPECT_TRUE(stages == expected);
    const RECT size1 = ItemRect(1);
    EXPECT_EQ(Pixel(px, 112, size1.top + 2), 0xFF0000u);
    EXPECT_NE(Pixel(px, 112, ItemRect(0).top + 2), 0xFF0000u);
    // The skipped item shows nothing of its own.
    const RECT row2 = ItemRect(2);
    for (int x = 0; x < 280; ++x)
        ASSERT_EQ(Pixel(px, x, (row2.top + row2.bottom) / 2), Rgb(GetSysColor(COLOR_WINDOW))) << x;
}

TEST_F(ListViewDrawTest, ColoursOfTheParentGiveWayToTheSelectionUnlessItTakesTheSelectedStateAway)
{
    MakeList(LVS_REPORT | LVS_SHOWSELALWAYS, 10, 10, 300, 150);
    SendMessageA(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    FillReport();
    SetFocus(m_list);
    SetState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetState(3, LVIS_SELECTED, LVIS_SELECTED);
    // Every row gets a pale yellow background and dark red text, as a list colouring its pictures does;
    // row 3 is drawn as not selected.
    const COLORREF pale = RGB(255, 255, 200);
    WatchCustomDraw(
        [&](NMLVCUSTOMDRAW* cd) -> LRESULT
        {
            if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
                return CDRF_NOTIFYITEMDRAW;
            if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
            {
                cd->clrTextBk = pale;
                cd->clrText = RGB(128, 0, 0);
                if (cd->nmcd.dwItemSpec == 3)
                    cd->nmcd.uItemState &= ~UINT(CDIS_SELECTED);
            }
            return CDRF_DODEFAULT;
        });
    InvalidateRect(m_list, nullptr, TRUE);
    raster::OwnedSurface px = win32::ReadWindowPixels(m_list);
    SaveShot(px, "listview-selected-custom.png");
    const uint32_t highlight = Rgb(GetSysColor(COLOR_HIGHLIGHT));
    const uint32_t highlightText = Rgb(GetSysColor(COLOR_HIGHLIGHTTEXT));
    auto count = [&](int item, uint32_t colour)
    {
        const RECT row = ItemRect(item, LVIR_LABEL);
        int n = 0;
        for (int y = row.top; y < row.bottom; ++y)
            for (int x = row.left; x < row.right; ++x)
                n += Pixel(px, x, y) == colour;
        return n;
    };
    // The selected row: highlight behind the selection's text colour, so its name can be read.
    EXPECT_GT(count(1, highlight), 50);
    EXPECT_GT(count(1, highlightText), 5);
    EXPECT_EQ(count(1, Rgb(pale)), 0);
    // The other rows, and the one the parent drew as not selected, show the parent's colours.
    for (int i : {0, 3})
    {
        EXPECT_GT(count(i, Rgb(pale)), 50) << i;
        EXPECT_EQ(count(i, highlight), 0) << i;
    }
}

TEST_F(ListViewDrawTest, OwnerDrawnRowsAreDrawnByTheParent)
{
    MakeList(LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS, 10, 10, 300, 150);
    AddColumn("Name", 150);
    for (int i = 0; i < 40; ++i)
        Add("x", 100 + i);
    SetState(1, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<std::pair<UINT, UINT>> drawn; // item, state
    m_drawItem = [&](DRAWITEMSTRUCT& dis)
    {
        EXPECT_EQ(dis.CtlType, UINT(ODT_LISTVIEW));
        EXPECT_EQ(dis.hwndItem, m_list);
        EXPECT_EQ(dis.itemData, ULONG_PTR(100 + dis.itemID));
        HBRUSH b = CreateSolidBrush(dis.itemID % 2 ? RGB(0, 0, 255) : RGB(0, 255, 0));
        FillRect(dis.hDC, &dis.rcItem, b);
        DeleteObject(b);
        drawn.emplace_back(dis.itemID, dis.itemState & ODS_SELECTED);
    };
    raster::OwnedSurface px = win32::ReadWindowPixels(m_list);
    const int page = int(SendMessageA(m_list, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_FALSE(drawn.empty());
    EXPECT_LE(drawn.size(), size_t(page + 1)); // only the rows that show
    EXPECT_EQ(drawn[1], (std::pair<UINT, UINT>{1, ODS_SELECTED}));
    EXPECT_EQ(drawn[0].second, 0u);
    EXPECT_EQ(Pixel(px, 100, ItemRect(0).top + 1), 0x00FF00u);
    EXPECT_EQ(Pixel(px, 100, ItemRect(1).top + 1), 0x0000FFu);
}

TEST_F(ListViewDrawTest, InfoTipsAskTheParentForTheItemUnderTheMouse)
{
    MakeList(LVS_REPORT, 10, 10, 300, 150);
    AddColumn("Name", 150);
    for (int i = 0; i < 5; ++i)
        Add(("item " + std::to_string(i)).c_str(), 40 + i);
    std::vector<int> askedTips;
    answer = [&](NMHDR* nm) -> LRESULT
    {
        if (nm->code != LVN_GETINFOTIPA)
            return 0;
        auto* tip = reinterpret_cast<NMLVGETINFOTIPA*>(nm);
        askedTips.push_back(tip->iItem);
        EXPECT_EQ(tip->lParam, 40 + tip->iItem);
        // Item 3 has nothing to say.
        if (tip->iItem != 3 && tip->pszText && tip->cchTextMax > 0)
            std::snprintf(tip->pszText, size_t(tip->cchTextMax), "Tip for item %d", tip->iItem);
        return 0;
    };
    EXPECT_EQ(SendMessageA(m_list, LVM_GETTOOLTIPS, 0, 0), 0); // none without the style
    SendMessageA(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP, LVS_EX_INFOTIP);
    HWND tips = reinterpret_cast<HWND>(SendMessageA(m_list, LVM_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tips, nullptr);
    auto hover = [&](int item)
    {
        const RECT rc = ItemRect(item, LVIR_LABEL);
        ClientMove(m_list, rc.left + 4, rc.top + 3);
        ClientMove(m_list, rc.left + 6, rc.top + 4);
        m_clock.Advance(2000);
        Pump();
    };
    hover(1);
    EXPECT_TRUE(IsWindowVisible(tips));
    ASSERT_FALSE(askedTips.empty());
    EXPECT_EQ(askedTips.back(), 1);
    hover(2);
    EXPECT_TRUE(IsWindowVisible(tips));
    EXPECT_EQ(askedTips.back(), 2);
    // An empty answer shows no tip: the text shown is the parent's.
    hover(3);
    EXPECT_EQ(askedTips.back(), 3);
    EXPECT_FALSE(IsWindowVisible(tips));
    // Below the items there is no tip.
    ClientMove(m_list, 50, 140);
    m_clock.Advance(2000);
    Pump();
    EXPECT_FALSE(IsWindowVisible(tips));
}

TEST_F(ListViewDrawTest, SmallIconAndListViewsFlowTheirCells)
{
    for (DWORD view : {DWORD(LVS_SMALLICON), DWORD(LVS_LIST)})
    {
        MakeList(view | LVS_SHOWSELALWAYS, 10, 10, 320, 120);
        SendMessageA(m_list, LVM_SETIMAGELIST, LVSIL_SMALL,
                     reinterpret_cast<LPARAM>(win32::SystemImageList(false)));
        for (int i = 0; i < 14; ++i)
            InsertIconItem(i, "picture " + std::to_string(i) + ".jpg", win32::SystemIcon::PictureFile);
        SetState(4, LVIS_SELECTED, LVIS_SELECTED);
        raster::OwnedSurface px = win32::ReadWindowPixels(m_list);
        SaveShot(px, view == LVS_LIST ? "listview-list.png" : "listview-smallicons.png");
        // Small icons fill rows, the list fills columns; both draw the selected label highlighted.
        const RECT r0 = ItemRect(0);
        const RECT r1 = ItemRect(1);
        if (view == LVS_LIST)
            EXPECT_EQ(r1.left, r0.left);
        else
            EXPECT_EQ(r1.top, r0.top);
        const RECT label = ItemRect(4, LVIR_LABEL);
        EXPECT_EQ(Pixel(px, label.left + 2, (label.top + label.bottom) / 2), Rgb(GetSysColor(COLOR_BTNFACE)));
        // Keys follow the flow: Right in the small icon view is the next item, in the list the
        // item a column further.
        SetFocus(m_list);
        SetState(0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
        Tap(VK_RIGHT);
        const int focus = int(SendMessageA(m_list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
        if (view == LVS_LIST)
        {
            RECT client{};
            GetClientRect(m_list, &client);
            EXPECT_EQ(focus, int(client.bottom / (r0.bottom - r0.top)));
        }
        else
            EXPECT_EQ(focus, 1);
        // The last item is scrolled into view.
        Tap(VK_END);
        RECT client{};
        GetClientRect(m_list, &client);
        const RECT last = ItemRect(13);
        EXPECT_GE(last.left, 0);
        EXPECT_LE(last.right, client.right + (view == LVS_LIST ? 0 : 1));
        EXPECT_LE(last.bottom, client.bottom);
        DestroyWindow(m_list);
    }
}

} // namespace
