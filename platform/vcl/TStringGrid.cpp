/*
 * Draws and edits a table of texts with fixed rows and columns at the top and left and vertical
 * scrolling by whole rows. The cells lie row after row in one vector, so an index is row * column
 * count + column. Changes to counts or row metrics go through Resized, which brings the dependent
 * positions back into range. Keys, clicks and the row and column setters meet in FocusCell, and
 * scrolling goes through SetTopRow. Paint and the mouse lookup share the same row and column
 * geometry.
 */
#include "TStringGrid.h"

#include <algorithm>

TStringGrid::TStringGrid(TComponent* owner) : TCustomControl(owner)
{
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    SetBounds(GetLeft(), GetTop(), 320, 120);
    // Both vectors must match the counts from the start, since painting and lookups index them by
    // those counts.
    m_colWidths.assign(m_colCount, m_defaultColWidth);
    m_cells.assign(static_cast<size_t>(m_colCount) * m_rowCount, AnsiString());
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    params.Style |= WS_VSCROLL | WS_BORDER;
}

void TStringGrid::Resized()
{
    // The order matters: the fixed counts are the lower limits for the current cell and the top
    // row. At least one row and column stays unfixed. With one fixed row, going from 10 rows to 3
    // moves current row 8 to 2. The inner max calls keep each upper limit from falling below the
    // lower one, which std::clamp requires.
    m_fixedRows = std::clamp(m_fixedRows, 0, std::max(0, m_rowCount - 1));
    m_fixedCols = std::clamp(m_fixedCols, 0, std::max(0, m_colCount - 1));
    m_row = std::clamp(m_row, m_fixedRows, std::max(m_fixedRows, m_rowCount - 1));
    m_col = std::clamp(m_col, m_fixedCols, std::max(m_fixedCols, m_colCount - 1));
    m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, MaxTopRow()));
    UpdateScrollBar();
    Invalidate();
}

void TStringGrid::SetColCount(int value)
{
    value = std::max(1, value);
    if (value == m_colCount)
        return;
    // A new column count shifts every row after the first, so the cells are copied one by one.
    // Going from 3 to 4 columns moves column 2 of row 1 from index 5 to 6. The member count must
    // keep its old value until the copy is done.
    std::vector<AnsiString> cells(static_cast<size_t>(value) * m_rowCount);
    for (int row = 0; row < m_rowCount; ++row)
        for (int col = 0; col < std::min(value, m_colCount); ++col)
            cells[static_cast<size_t>(row) * value + col] =
                m_cells[static_cast<size_t>(row) * m_colCount + col];
    m_cells.swap(cells);
    m_colWidths.resize(value, m_defaultColWidth);
    m_colCount = value;
    Resized();
}

void TStringGrid::SetRowCount(int value)
{
    value = std::max(1, value);
    if (value == m_rowCount)
        return;
    // Rows are stored one after another, so resizing adds or drops them at the end and the others
    // keep their place.
    m_cells.resize(static_cast<size_t>(value) * m_colCount);
    m_rowCount = value;
    Resized();
}

void TStringGrid::SetFixedRows(int value)
{
    m_fixedRows = std::max(0, value);
    m_topRow = std::max(m_topRow, m_fixedRows);
    Resized();
}

void TStringGrid::SetFixedCols(int value)
{
    m_fixedCols = std::max(0, value);
    Resized();
}

void TStringGrid::SetDefaultColWidth(int value)
{
    m_defaultColWidth = std::max(0, value);
    // This also replaces widths set for single columns.
    m_colWidths.assign(m_colCount, m_defaultColWidth);
    Invalidate();
}

void TStringGrid::SetDefaultRowHeight(int value)
{
    // A height of at least 1 keeps the row pitch above zero, and the pitch is used as a divisor.
    m_defaultRowHeight = std::max(1, value);
    Resized();
}

int TStringGrid::GetColWidth(int col) const
{
    return col >= 0 && col < m_colCount ? m_colWidths[col] : 0;
}

void TStringGrid::SetColWidth(int col, int value)
{
    if (col < 0 || col >= m_colCount)
        return;
    m_colWidths[col] = std::max(0, value);
    Invalidate();
}

void TStringGrid::SetGridLineWidth(int value)
{
    m_gridLineWidth = std::max(0, value);
    Resized();
}

void TStringGrid::SetRowSelect(bool value)
{
    m_rowSelect = value;
    Invalidate();
}

AnsiString TStringGrid::GetCell(int col, int row) const
{
    if (col < 0 || col >= m_colCount || row < 0 || row >= m_rowCount)
        return AnsiString();
    return m_cells[static_cast<size_t>(row) * m_colCount + col];
}

void TStringGrid::SetCell(int col, int row, const AnsiString& text)
{
    Cells(col, row) = text;
    Invalidate();
}

AnsiString& TStringGrid::Cells(int col, int row)
{
    if (col < 0 || col >= m_colCount || row < 0 || row >= m_rowCount)
    {
        // A write outside the grid lands in a spare string, emptied each time so that an earlier
        // write is not read back.
        m_scratch = AnsiString();
        return m_scratch;
    }
    // The caller writes through the reference after this, and the repaint follows later. The
    // reference holds until the row or column count changes.
    Invalidate();
    return m_cells[static_cast<size_t>(row) * m_colCount + col];
}

bool TStringGrid::FocusCell(int col, int row)
{
    col = std::clamp(col, m_fixedCols, std::max(m_fixedCols, m_colCount - 1));
    row = std::clamp(row, m_fixedRows, std::max(m_fixedRows, m_rowCount - 1));
    if (row >= m_rowCount || col >= m_colCount)
        return false;
    if (col == m_col && row == m_row)
    {
        // The current cell may have been scrolled away, so it is shown again, but OnSelectCell is
        // not asked.
        ScrollIntoView();
        return true;
    }
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, col, row, canSelect);
    // A refusal leaves the current cell and the scroll position as they were.
    if (!canSelect)
        return false;
    m_col = col;
    m_row = row;
    ScrollIntoView();
    Invalidate();
    return true;
}

void TStringGrid::SetRow(int value)
{
    FocusCell(m_col, value);
}

void TStringGrid::SetCol(int value)
{
    FocusCell(value, m_row);
}

int TStringGrid::MaxTopRow()
{
    // The last page stays full: 10 rows with 3 visible give 7, so rows 7 to 9 show.
    return std::max(m_fixedRows, m_rowCount - std::max(1, GetVisibleRowCount()));
}

void TStringGrid::SetTopRow(int value)
{
    value = std::clamp(value, m_fixedRows, MaxTopRow());
    if (value == m_topRow)
        return;
    m_topRow = value;
    UpdateScrollBar();
    Invalidate();
}

int TStringGrid::GetVisibleRowCount()
{
    const int pitch = m_defaultRowHeight + m_gridLineWidth;
    const int height = GetClientRect().Height() - m_fixedRows * pitch;
    // Counts whole rows below the fixed ones: height 100, pitch 25 and one fixed row give 75 / 25
    // = 3.
    return std::max(0, height / pitch);
}

void TStringGrid::ScrollIntoView()
{
    // Scrolls no further than needed: with top row 1, 3 visible rows and current row 5, the new
    // top is 5 - 3 + 1 = 3.
    const int visible = std::max(1, GetVisibleRowCount());
    if (m_row < m_topRow)
        SetTopRow(m_row);
    else if (m_row >= m_topRow + visible)
        SetTopRow(m_row - visible + 1);
}

void TStringGrid::UpdateScrollBar()
{
    if (!HandleAllocated())
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // Positions count from the first unfixed row. With 10 rows, 1 fixed and 3 visible, the range
    // ends at 8 and the platform stops the thumb at 8 - 3 + 1 = 6, which is top row 7, the same as
    // MaxTopRow.
    si.nMax = std::max(0, m_rowCount - m_fixedRows - 1);
    si.nPage = static_cast<UINT>(std::max(1, GetVisibleRowCount()));
    si.nPos = m_topRow - m_fixedRows;
    SetScrollInfo(GetHandle(), SB_VERT, &si, TRUE);
}

void TStringGrid::Resize()
{
    TCustomControl::Resize();
    // A taller grid shows more rows, which lowers the highest allowed top row.
    m_topRow = std::clamp(m_topRow, m_fixedRows, MaxTopRow());
    UpdateScrollBar();
}

int TStringGrid::ColLeft(int col) const
{
    int x = 0;
    for (int i = 0; i < col && i < m_colCount; ++i)
        x += m_colWidths[i] + m_gridLineWidth;
    return x;
}

int TStringGrid::RowTop(int row)
{
    const int pitch = m_defaultRowHeight + m_gridLineWidth;
    if (row < m_fixedRows)
        return row * pitch;
    // With one fixed row, top row 5 and pitch 25, row 5 starts at 25, right under the fixed row.
    return (m_fixedRows + row - m_topRow) * pitch;
}

TRect TStringGrid::CellRect(int col, int row)
{
    // Rows scrolled out between the fixed rows and the top row have no place on screen and give an
    // empty rectangle, which Paint skips.
    if (col < 0 || col >= m_colCount || row < 0 || row >= m_rowCount ||
        (row >= m_fixedRows && row < m_topRow))
        return TRect(0, 0, 0, 0);
    const int left = ColLeft(col), top = RowTop(row);
    const TRect client = GetClientRect();
    if (top >= client.bottom || left >= client.right)
        return TRect(0, 0, 0, 0);
    return TRect(left, top, left + m_colWidths[col], top + m_defaultRowHeight);
}

void TStringGrid::MouseToCell(int x, int y, int& col, int& row)
{
    col = row = -1;
    // A grid line belongs to the cell on its left, so the column ranges join without gaps; -1
    // remains when x is outside them.
    for (int c = 0; c < m_colCount; ++c)
        if (x >= ColLeft(c) && x < ColLeft(c) + m_colWidths[c] + m_gridLineWidth)
            col = c;
    const int pitch = m_defaultRowHeight + m_gridLineWidth;
    if (y < 0)
        return;
    const int line = y / pitch;
    const int r = line < m_fixedRows ? line : m_topRow + line - m_fixedRows;
    if (r < m_rowCount && y < GetClientRect().bottom)
        row = r;
}

void TStringGrid::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(client);
    const bool focused = Focused();
    for (int row = 0; row < m_rowCount; ++row)
    {
        if (row >= m_fixedRows && row < m_topRow)
            continue;
        // From here on the tops only grow, so no later row can be visible.
        if (RowTop(row) >= client.bottom)
            break;
        for (int col = 0; col < m_colCount; ++col)
        {
            const TRect rect = CellRect(col, row);
            if (rect.right <= rect.left)
                continue;
            TGridDrawState state = 0;
            const bool fixed = row < m_fixedRows || col < m_fixedCols;
            // Fixed cells are not drawn as selected, even in the current row. With row select the
            // whole row is highlighted, but the focus state stays with the current column.
            if (fixed)
                state |= gdFixed;
            else if (row == m_row && (m_rowSelect || col == m_col))
            {
                state |= gdSelected;
                if (focused && col == m_col)
                    state |= gdFocused;
            }
            // The lines between cells: right and below each cell.
            canvas->GetBrush()->SetColor(fixed ? clBtnShadow : clSilver);
            canvas->FillRect(
                TRect(rect.right, rect.top, rect.right + m_gridLineWidth, rect.bottom + m_gridLineWidth));
            canvas->FillRect(TRect(rect.left, rect.bottom, rect.right, rect.bottom + m_gridLineWidth));
            canvas->GetBrush()->SetColor(fixed ? clBtnFace : (state & gdSelected) ? clHighlight : GetColor());
            canvas->GetFont()->SetColor(fixed || !(state & gdSelected) ? clWindowText : clHighlightText);
            canvas->TextRect(rect, rect.left + 2, rect.top + 2, GetCell(col, row));
            // The handler runs last and can paint over the default look. Brush and font colours
            // are set anew for each cell, so colours it leaves behind do not spread.
            if (OnDrawCell)
                OnDrawCell(this, col, row, rect, state);
        }
    }
}

void TStringGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft)
    {
        if (CanFocus() && !Focused())
            SetFocus();
        int col, row;
        MouseToCell(x, y, col, row);
        // A miss gives -1, which is below the fixed counts, so it is ignored just like a click on
        // a fixed cell.
        if (col >= m_fixedCols && row >= m_fixedRows)
            FocusCell(col, row);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

bool TStringGrid::DoKeyDown(WORD& key, TShiftState shift)
{
    if (TCustomControl::DoKeyDown(key, shift))
        return true;
    // The cases below may aim outside the grid, because FocusCell clamps the target.
    const int page = std::max(1, GetVisibleRowCount());
    switch (key)
    {
    case VK_UP:
        FocusCell(m_col, m_row - 1);
        break;
    case VK_DOWN:
        FocusCell(m_col, m_row + 1);
        break;
    case VK_PRIOR:
        FocusCell(m_col, m_row - page);
        break;
    case VK_NEXT:
        FocusCell(m_col, m_row + page);
        break;
    case VK_HOME:
        FocusCell(m_col, m_fixedRows);
        break;
    case VK_END:
        FocusCell(m_col, m_rowCount - 1);
        break;
    case VK_LEFT:
        // With row select the key moves nothing but still counts as handled.
        if (!m_rowSelect)
            FocusCell(m_col - 1, m_row);
        break;
    case VK_RIGHT:
        if (!m_rowSelect)
            FocusCell(m_col + 1, m_row);
        break;
    default:
        return false;
    }
    key = 0;
    return true;
}

bool TStringGrid::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    // One wheel notch of 120 scrolls three rows, up when positive; SetTopRow keeps the limits.
    SetTopRow(m_topRow - wheelDelta / WHEEL_DELTA * 3);
    return true;
}

void TStringGrid::WndProc(TMessage& message)
{
    switch (message.Msg)
    {
    case WM_GETDLGCODE:
        // Without this a dialog would take the arrow keys to move between controls.
        message.Result = DLGC_WANTARROWS;
        return;
    case WM_VSCROLL:
    {
        const int page = std::max(1, GetVisibleRowCount());
        switch (LOWORD(message.WParam))
        {
        case SB_LINEUP:
            SetTopRow(m_topRow - 1);
            break;
        case SB_LINEDOWN:
            SetTopRow(m_topRow + 1);
            break;
        case SB_PAGEUP:
            SetTopRow(m_topRow - page);
            break;
        case SB_PAGEDOWN:
            SetTopRow(m_topRow + page);
            break;
        case SB_TOP:
            SetTopRow(m_fixedRows);
            break;
        case SB_BOTTOM:
            SetTopRow(MaxTopRow());
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
        {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            // The message itself carries just 16 bits of the position, so the full one is fetched.
            // Adding the fixed rows turns it back into a row number.
            si.fMask = SIF_TRACKPOS;
            GetScrollInfo(GetHandle(), SB_VERT, &si);
            SetTopRow(m_fixedRows + si.nTrackPos);
            break;
        }
        default:
            break;
        }
        message.Result = 0;
        return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Paint marks the focused cell, so both gaining and losing the focus need a redraw.
        Invalidate();
        break;
    case WM_SIZE:
        TCustomControl::WndProc(message);
        m_topRow = std::clamp(m_topRow, m_fixedRows, MaxTopRow());
        UpdateScrollBar();
        return;
    default:
        break;
    }
    TCustomControl::WndProc(message);
    // UpdateScrollBar does nothing before the window exists, so the range is first set here, after
    // the base class has handled creation.
    if (message.Msg == WM_CREATE)
        UpdateScrollBar();
}
