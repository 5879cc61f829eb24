// The string grid: columns of their own widths under a fixed row, cells drawn with their text and
// then by OnDrawCell, whole-row selection by click and keys (asked through OnSelectCell), the
// vertical scroll bar, the wheel and double clicks.
#include "TStringGrid.h"
#include "ControlTestSupport.h"

#include <string>
#include <vector>

namespace
{

using vcltest::ControlFixture;

class StringGridTest : public ControlFixture
{
  protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        form = std::make_unique<TWinControl>(nullptr);
        form->SetBounds(0, 0, kHostW, kHostH);
        form->SetParentWindow(m_host);
        grid = new TStringGrid(form.get());
        grid->SetBounds(10, 10, 293, 129);
        grid->SetParent(form.get());
        // As the gradient lists use it: two columns, a fixed row, rows of 20, whole rows selected.
        grid->SetColCount(2);
        grid->SetFixedCols(0);
        grid->SetDefaultRowHeight(20);
        grid->SetColWidth(0, 154);
        grid->SetColWidth(1, 116);
        grid->SetRowSelect(true);
        grid->SetRowCount(31);
        grid->Cells(0, 0) = "Preview";
        grid->Cells(1, 0) = "Name";
        for (int row = 1; row < 31; ++row)
            grid->Cells(1, row) = ("Row " + std::to_string(row)).c_str();
    }
    void TearDown() override
    {
        form.reset();
        ControlFixture::TearDown();
    }
    // The client point of a cell's middle, in host coordinates.
    TPoint Middle(int col, int row)
    {
        const TRect r = grid->CellRect(col, row);
        return TPoint(10 + 1 + (r.left + r.right) / 2, 10 + 1 + (r.top + r.bottom) / 2);
    }

    std::unique_ptr<TWinControl> form;
    TStringGrid* grid = nullptr;
};

TEST_F(StringGridTest, CellsLayOutUnderTheFixedRowAndOwnerDrawingFollowsTheText)
{
    EXPECT_EQ(grid->GetRow(), 1);
    EXPECT_EQ(grid->GetTopRow(), 1);
    EXPECT_EQ(grid->CellRect(1, 2), TRect(155, 42, 271, 62));
    EXPECT_EQ(grid->GetCell(1, 3), AnsiString("Row 3"));
    EXPECT_EQ(grid->GetCell(5, 3), AnsiString());
    std::vector<std::pair<int, int>> drawn;
    grid->OnDrawCell = [&](TObject*, int col, int row, TRect rect, TGridDrawState state)
    {
        drawn.emplace_back(col, row);
        if (col == 0 && row > 0)
        {
            grid->GetCanvas()->GetBrush()->SetColor(row == 1 ? clRed : clBlue);
            grid->GetCanvas()->FillRect(TRect(rect.left + 2, rect.top + 1, rect.right - 2, rect.bottom - 1));
        }
        EXPECT_EQ((state & gdFixed) != 0, row == 0);
        EXPECT_EQ((state & gdSelected) != 0, row == 1);
    };
    raster::OwnedSurface shot = Shot();
    Save(shot, "string-grid");
    // 127 pixels inside the border hold the fixed row and five whole rows of 21.
    EXPECT_EQ(grid->GetVisibleRowCount(), 5);
    EXPECT_EQ(PixelAt(shot, 11 + 20, 11 + 21 + 10), 0xFF0000u);
    EXPECT_EQ(PixelAt(shot, 11 + 20, 11 + 42 + 10), 0x0000FFu);
    // The selected row's name cell is drawn in the selection colour, the next one is not.
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const uint32_t selected = GetRValue(highlight) << 16 | GetGValue(highlight) << 8 | GetBValue(highlight);
    EXPECT_EQ(PixelAt(shot, 11 + 260, 11 + 21 + 3), selected);
    EXPECT_NE(PixelAt(shot, 11 + 260, 11 + 42 + 3), selected);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::make_pair(0, 5)), drawn.end());
    EXPECT_EQ(std::find(drawn.begin(), drawn.end(), std::make_pair(0, 7)), drawn.end());
}

TEST_F(StringGridTest, ClicksAndKeysSelectRowsAsOnSelectCellAllows)
{
    std::vector<int> asked;
    bool allow = true;
    grid->OnSelectCell = [&](TObject*, int, int row, bool& canSelect)
    {
        asked.push_back(row);
        canSelect = allow;
    };
    Shot();
    TPoint p = Middle(1, 3);
    Click(p.x, p.y);
    Pump();
    EXPECT_EQ(grid->GetRow(), 3);
    // The fixed row is not selected.
    p = Middle(1, 0);
    Click(p.x, p.y);
    Pump();
    EXPECT_EQ(grid->GetRow(), 3);
    allow = false;
    p = Middle(0, 2);
    Click(p.x, p.y);
    Pump();
    EXPECT_EQ(grid->GetRow(), 3);
    allow = true;
    Key(VK_DOWN);
    Pump();
    EXPECT_EQ(grid->GetRow(), 4);
    // End selects the last row and scrolls it into view.
    Key(VK_END);
    Pump();
    EXPECT_EQ(grid->GetRow(), 30);
    EXPECT_EQ(grid->GetTopRow(), 26);
    Key(VK_HOME);
    Pump();
    EXPECT_EQ(grid->GetRow(), 1);
    EXPECT_EQ(grid->GetTopRow(), 1);
    EXPECT_EQ(asked, (std::vector<int>{3, 2, 4, 30, 1}));
    grid->SetRow(12);
    EXPECT_EQ(grid->GetTopRow(), 8);
}

TEST_F(StringGridTest, ScrollBarWheelAndDoubleClick)
{
    Shot();
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(grid->GetHandle(), SB_VERT, &si));
    EXPECT_EQ(si.nMax, 29);
    EXPECT_EQ(si.nPage, 5u);
    SendMessageA(grid->GetHandle(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(grid->GetTopRow(), 2);
    SendMessageA(grid->GetHandle(), WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(grid->GetTopRow(), 26);
    si.fMask = SIF_POS;
    GetScrollInfo(grid->GetHandle(), SB_VERT, &si);
    EXPECT_EQ(si.nPos, 25);
    grid->SetFocus();
    m_display->InjectWheel(kHostX + 50, kHostY + 60, 120);
    Pump();
    EXPECT_EQ(grid->GetTopRow(), 23);

    int doubles = 0;
    grid->OnDblClick = [&](TObject*) { ++doubles; };
    TPoint p = Middle(1, 25);
    Click(p.x, p.y);
    Click(p.x, p.y);
    Pump();
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(grid->GetRow(), 25);
    // The drawing shows the scrolled rows: the first row under the fixed one is row 23.
    EXPECT_EQ(grid->CellRect(1, 23).top, 21);
    EXPECT_EQ(grid->CellRect(1, 22), TRect(0, 0, 0, 0));
}

} // namespace
