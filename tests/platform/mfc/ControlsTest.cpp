// The control wrappers on the platform's own controls: what a program puts in through the wrapper
// the control holds and gives back, read through the window system's messages where they differ.
#include "MfcTestSupport.h"
#include "afxcmn.h"
#include "afxrich.h"

#include <string>
#include <vector>

namespace
{

using mfctest::MfcFixture;

// Gives each test a fresh visible parent for its controls. The controls are locals of the test
// body, so their wrappers are gone before TearDown destroys the parent.
class Controls : public MfcFixture
{
  protected:
    void SetUp() override
    {
        MfcFixture::SetUp();
        // A failed ASSERT in SetUp makes the test framework skip the test body, so tests can rely
        // on m_parent having a window.
        ASSERT_TRUE(m_parent.CreateEx(0, AfxRegisterWndClass(0), "controls", WS_POPUP | WS_VISIBLE, 0, 0, 400,
                                      300, nullptr, nullptr));
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        MfcFixture::TearDown();
    }
    CWnd m_parent;
};

} // namespace

TEST_F(Controls, ListCtrlKeepsItsRowsColumnsAndSelection)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &m_parent, 10));
    EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 120), 0);
    EXPECT_EQ(list.InsertColumn(1, "Size", LVCFMT_RIGHT, 60), 1);
    EXPECT_EQ(list.GetColumnWidth(1), 60);
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetItemCount(), 2);

    EXPECT_EQ(list.InsertItem(0, "beta"), 0);
    // Inserting at 0 again pushes "beta" down to row 1. The next insert uses index 2, equal to the
    // row count, and so appends.
    EXPECT_EQ(list.InsertItem(0, "alpha"), 0);
    EXPECT_EQ(list.InsertItem(2, "Grüße"), 2);
    EXPECT_TRUE(list.SetItemText(1, 1, "12 KB"));
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_STREQ(list.GetItemText(0, 0), "alpha");
    EXPECT_STREQ(list.GetItemText(1, 0), "beta");
    EXPECT_STREQ(list.GetItemText(1, 1), "12 KB");
    EXPECT_STREQ(list.GetItemText(2, 0), "Grüße");

    EXPECT_TRUE(list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED));
    // Starting at -1 includes row 0 in the search, because the search begins after the given row.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_TRUE(list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(list.GetSelectedCount(), 2u);
    std::vector<int> selected;
    // GetNextSelectedItem returns the current row and moves pos on; pos turns null after the last
    // one, which ends the loop.
    for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;)
        selected.push_back(list.GetNextSelectedItem(pos));
    EXPECT_EQ(selected, (std::vector<int>{0, 2}));
    // The last argument is the mask of bits to change and the middle one their new values, so this
    // clears the selection of row 0 and leaves row 2 alone.
    EXPECT_TRUE(list.SetItemState(0, 0, LVIS_SELECTED));
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
    EXPECT_EQ(list.GetItemState(0, LVIS_SELECTED), 0u);
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_STREQ(list.GetItemText(0, 0), "beta");
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(Controls, TabStatusSpinAndProgressHoldWhatTheyAreGiven)
{
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 40), &m_parent, 11));
    for (const char* caption : {"General", "Fonts", "Colours"})
    {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        // The structure has a non-const pointer because GetItem writes through it; inserting only
        // reads the text.
        item.pszText = const_cast<char*>(caption);
        tabs.InsertItem(tabs.GetItemCount(), &item);
    }
    EXPECT_EQ(tabs.GetItemCount(), 3);
    // The first tab inserted into an empty control becomes the selected one, hence 0.
    EXPECT_EQ(tabs.SetCurSel(2), 0) << "answers the selection before";
    EXPECT_EQ(tabs.GetCurSel(), 2);
    char text[32] = {};
    TCITEMA got{};
    got.mask = TCIF_TEXT;
    // For reading, the caller supplies the buffer and its size in cchTextMax.
    got.pszText = text;
    got.cchTextMax = sizeof text;
    EXPECT_TRUE(tabs.GetItem(1, &got));
    EXPECT_STREQ(text, "Fonts");

    CStatusBarCtrl status;
    ASSERT_TRUE(status.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &m_parent, 12));
    // Despite the name these are right edges, not widths: the parts end at 100, at 200 and, for
    // -1, at the right border of the bar. So back[1] is 200 although that part is 100 wide.
    int widths[] = {100, 200, -1};
    EXPECT_TRUE(status.SetParts(3, widths));
    int back[3] = {};
    EXPECT_EQ(status.GetParts(3, back), 3);
    EXPECT_EQ(back[1], 200);
    EXPECT_TRUE(status.SetText("ready", 1, 0));
    EXPECT_STREQ(status.GetText(1), "ready");
    EXPECT_STREQ(status.GetText(0), "");

    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 16, 20), &m_parent, 13));
    spin.SetRange32(-5, 500);
    int lo = 0, hi = 0;
    spin.GetRange32(lo, hi);
    EXPECT_EQ(lo, -5);
    EXPECT_EQ(hi, 500);
    spin.SetPos32(321);
    // Starts as TRUE so that the FALSE checked below must have been written by the call.
    BOOL error = TRUE;
    EXPECT_EQ(spin.GetPos32(&error), 321);
    EXPECT_FALSE(error);

    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 16), &m_parent, 14));
    progress.SetRange32(0, 1000);
    progress.SetStep(250);
    progress.SetPos(100);
    // StepIt moves 100 by the step of 250 to 350, OffsetPos answers that 350 and moves on by 50,
    // which leaves 400.
    EXPECT_EQ(progress.StepIt(), 100) << "answers the position before";
    EXPECT_EQ(progress.OffsetPos(50), 350);
    EXPECT_EQ(progress.GetPos(), 400);
    progress.GetRange(lo, hi);
    EXPECT_EQ(hi, 1000);
}

TEST_F(Controls, ScrollBarRichEditDateTimeAndImageList)
{
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 200, 16), &m_parent, 15));
    bar.SetScrollRange(0, 90);
    bar.SetScrollPos(40);
    // Neither value is a limit of the range, so the checks cannot pass on the initial values.
    int lo = -1, hi = -1;
    bar.GetScrollRange(&lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 90);
    EXPECT_EQ(bar.GetScrollPos(), 40);
    // The answer is the old position, 40, while the 500 asked for is cut to the upper limit of 90.
    EXPECT_EQ(bar.SetScrollPos(500), 40);
    EXPECT_EQ(bar.GetScrollPos(), 90) << "the position stays inside the range";

    // Registers the window class of the rich edit, so it has to come before Create.
    ASSERT_TRUE(AfxInitRichEdit2());
    CRichEditCtrl rich;
    ASSERT_TRUE(rich.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 20, 300, 120), &m_parent, 16));
    rich.SetWindowText("first line\r\nsecond");
    // 10 characters, 2 for the line break and 6 for "second": the break counts as CR and LF.
    EXPECT_EQ(rich.GetTextLength(), 18);
    EXPECT_EQ(rich.GetLineCount(), 2);
    // Selects "first", characters 0 up to but not including 5. The replacement is three characters
    // long, and the selection collapses behind it at 3.
    rich.SetSel(0, 5);
    rich.ReplaceSel("1st");
    long start = -1, end = -1;
    rich.GetSel(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);
    CString text;
    rich.GetWindowText(text);
    EXPECT_STREQ(text, "1st line\r\nsecond");

    CDateTimeCtrl date;
    ASSERT_TRUE(date.Create(WS_CHILD | WS_VISIBLE, CRect(0, 130, 150, 150), &m_parent, 17));
    SYSTEMTIME when{};
    // A leap day, which is valid only if the year, month and day are taken together.
    when.wYear = 2024;
    when.wMonth = 2;
    when.wDay = 29;
    EXPECT_TRUE(date.SetTime(&when));
    SYSTEMTIME back{};
    EXPECT_EQ(date.GetTime(&back), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(back.wYear, 2024);
    EXPECT_EQ(back.wMonth, 2);
    EXPECT_EQ(back.wDay, 29);

    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 2, 2));
    CClientDC dc(&m_parent);
    CBitmap strip;
    ASSERT_TRUE(strip.CreateCompatibleBitmap(&dc, 32, 16));
    // The strip is cut into pieces of the list's image width, 32 / 16 = 2, and the answer is the
    // index of the first one added. The typed null selects the overload that takes a mask bitmap,
    // and passes none.
    EXPECT_EQ(images.Add(&strip, static_cast<CBitmap*>(nullptr)), 0);
    EXPECT_EQ(images.GetImageCount(), 2) << "a strip twice the width holds two images";
    EXPECT_TRUE(images.Remove(0));
    EXPECT_EQ(images.GetImageCount(), 1);
    // Detach hands ownership of the list to the caller, so it is destroyed by hand.
    HIMAGELIST h = images.Detach();
    EXPECT_EQ(images.GetSafeHandle(), nullptr);
    EXPECT_TRUE(::ImageList_Destroy(h));
}

TEST_F(Controls, ToolHitTestNamesTheVisibleChildUnderThePointAndMarksNonButtons)
{
    CButton button;
    ASSERT_TRUE(
        button.Create("b", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 50, 20), &m_parent, 21));
    CStatic label;
    ASSERT_TRUE(label.Create("l", WS_CHILD | WS_VISIBLE, CRect(60, 0, 110, 20), &m_parent, 22));
    CStatic hidden;
    ASSERT_TRUE(hidden.Create("h", WS_CHILD, CRect(120, 0, 170, 20), &m_parent, 23));
    CStatic unnamed;
    // Its id is changed to -1 right after creation. That is also the answer for "nothing hit", so
    // the test expects this visible child to be reported like empty space.
    ASSERT_TRUE(unnamed.Create("u", WS_CHILD | WS_VISIBLE, CRect(180, 0, 230, 20), &m_parent, 0xFFFF));
    ::SetWindowLongPtrA(unnamed.m_hWnd, GWLP_ID, -1);

    struct Case
    {
        CPoint point;
        INT_PTR hit;
        HWND tool;
        UINT flags;
    };
    // The points lie, in order, in the button, the label, the hidden child, the child with id -1
    // and the bare parent. Only the first two are hits.
    const Case cases[] = {
        {CPoint(10, 10), 21, button.m_hWnd, TTF_IDISHWND},
        {CPoint(70, 10), 22, label.m_hWnd, TTF_IDISHWND | TTF_NOTBUTTON | TTF_CENTERTIP},
        {CPoint(130, 10), -1, nullptr, 0},
        {CPoint(190, 10), -1, nullptr, 0},
        {CPoint(300, 200), -1, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        // Zeroed anew for each point, so the null tool and zero flags expected on a miss show that
        // the structure was left alone.
        TOOLINFOA ti{};
        ti.cbSize = sizeof ti;
        EXPECT_EQ(m_parent.OnToolHitTest(c.point, &ti), c.hit) << c.point.x;
        // With TTF_IDISHWND set, uId carries the child's window handle; the control id is the
        // return value.
        EXPECT_EQ(reinterpret_cast<HWND>(ti.uId), c.tool) << c.point.x;
        EXPECT_EQ(ti.uFlags, c.flags) << c.point.x;
        if (c.hit != -1)
        {
            EXPECT_EQ(ti.hwnd, m_parent.m_hWnd);
            // No text is supplied here: this value makes the tooltip ask for it when it is needed.
            EXPECT_EQ(ti.lpszText, LPSTR_TEXTCALLBACKA);
        }
    }
}

TEST_F(Controls, ImageListsOfControlsComeBackAsTheProgramsObjectsOrTemporaries)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &m_parent, 30));
    CImageList small;
    ASSERT_TRUE(small.Create(16, 16, ILC_COLOR32, 1, 1));
    EXPECT_EQ(CImageList::FromHandlePermanent(small.m_hImageList), &small);
    EXPECT_EQ(list.SetImageList(&small, LVSIL_SMALL), nullptr) << "none before";
    // The control stores only a handle; the lookup from handle to object yields the program's own
    // CImageList.
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), &small);
    EXPECT_EQ(list.GetImageList(LVSIL_NORMAL), nullptr);

    // A list the program holds no object for comes back as a temporary one, freed at idle
    // without destroying the list.
    HIMAGELIST bare = ::ImageList_Create(8, 8, ILC_COLOR32, 1, 1);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(list.SetImageList(CImageList::FromHandle(bare), LVSIL_SMALL), &small);
    CImageList* temp = list.GetImageList(LVSIL_SMALL);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hImageList, bare);
    EXPECT_EQ(CImageList::FromHandlePermanent(bare), nullptr);
    CWinThread idle;
    // The idle pass deletes temporary wrappers, so temp dangles from here on and must not be used
    // again. The handle in bare stays valid.
    idle.OnIdle(1);
    EXPECT_EQ(::ImageList_GetImageCount(bare), 0) << "the list lives on";
    CImageList owner;
    ASSERT_TRUE(owner.Attach(bare));
    // The same query that gave a temporary before now finds owner, because Attach entered it as
    // the permanent object for the handle.
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), &owner);
    CImageList second;
    EXPECT_FALSE(second.Attach(bare)) << "a list has one permanent object";

    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 210, 300, 240), &m_parent, 31));
    EXPECT_EQ(tabs.SetImageList(&small), nullptr);
    EXPECT_EQ(tabs.SetImageList(nullptr), &small);
    // A list control without the shared image list style destroys its image lists along with
    // itself, so it must drop bare before the program destroys it.
    list.SetImageList(nullptr, LVSIL_SMALL);
    // After Detach the handle has no permanent object, and the destructor of owner has nothing
    // left to free, so the last line destroys the list just once.
    EXPECT_EQ(owner.Detach(), bare);
    EXPECT_EQ(CImageList::FromHandlePermanent(bare), nullptr);
    EXPECT_TRUE(::ImageList_Destroy(bare));
}

TEST_F(Controls, SetRedrawOffKeepsAListBoxFromPaintingUntilItIsOn)
{
    CListBox box;
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(0, 0, 100, 100), &m_parent, 40));
    for (const char* s : {"one", "two", "three"})
        box.AddString(s);
    box.SetCaretIndex(2);
    EXPECT_EQ(box.GetCaretIndex(), 2);
    RECT dirty{};
    // Turning redraw off stops painting, not changes to the content: "four" is added now and is
    // included in the count at the end.
    box.SetRedraw(FALSE);
    box.AddString("four");
    box.Invalidate();
    box.UpdateWindow();
    // The region marked by Invalidate is still pending although UpdateWindow asked for an
    // immediate paint. The FALSE asks for no background erase, and the query itself does not clear
    // the region.
    EXPECT_TRUE(::GetUpdateRect(box.m_hWnd, &dirty, FALSE)) << "not painted while redraw is off";
    box.SetRedraw(TRUE);
    // Turning redraw back on does not by itself repaint what changed meanwhile, so the box is
    // invalidated again.
    box.Invalidate();
    box.UpdateWindow();
    EXPECT_FALSE(::GetUpdateRect(box.m_hWnd, &dirty, FALSE)) << "painted once it is on";
    EXPECT_EQ(box.GetCount(), 4);
}
