// A grid of text cells drawn by the control itself: columns of their own widths, rows of one
// height, fixed rows and columns at the top and left that do not scroll, the selection of one cell
// or of a whole row, a vertical scroll bar when the rows do not fit, and owner drawing of cells
// through OnDrawCell (after the cell's background and text are drawn).
#pragma once
#include "TCustomControl.h"

#include <functional>
#include <vector>

// How a cell is drawn: a set of these bits.
enum TGridDrawStateBits : unsigned
{
    gdSelected = 1,
    gdFocused = 2,
    gdFixed = 4
};
using TGridDrawState = unsigned;

using TDrawCellEvent =
    std::function<void(TObject* sender, int col, int row, TRect rect, TGridDrawState state)>;
// Asked before a cell becomes the current one; canSelect false keeps the old one.
using TSelectCellEvent = std::function<void(TObject* sender, int col, int row, bool& canSelect)>;

class TStringGrid : public TCustomControl
{
  public:
    explicit TStringGrid(TComponent* owner);
    ~TStringGrid() override;
    AnsiString ClassName() const override { return "TStringGrid"; }

    int GetColCount() const { return m_colCount; }
    void SetColCount(int value);
    int GetRowCount() const { return m_rowCount; }
    void SetRowCount(int value);
    // Fixed rows and columns stay at the top and left; fewer than the counts.
    int GetFixedRows() const { return m_fixedRows; }
    void SetFixedRows(int value);
    int GetFixedCols() const { return m_fixedCols; }
    void SetFixedCols(int value);
    int GetDefaultColWidth() const { return m_defaultColWidth; }
    // Every column's width.
    void SetDefaultColWidth(int value);
    int GetDefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(int value);
    int GetColWidth(int col) const;
    void SetColWidth(int col, int value);
    // The width of the lines between cells.
    int GetGridLineWidth() const { return m_gridLineWidth; }
    void SetGridLineWidth(int value);
    // The whole row of the current cell shows selected.
    bool GetRowSelect() const { return m_rowSelect; }
    void SetRowSelect(bool value);

    // The text of a cell; cells outside the grid read empty and ignore writes.
    AnsiString GetCell(int col, int row) const;
    void SetCell(int col, int row, const AnsiString& text);
    // Read and write access as Cells(col, row) = text; outside the grid a scratch cell.
    AnsiString& Cells(int col, int row);

    // The current cell. Setting it asks OnSelectCell, keeps it in the scrollable part and in view.
    int GetRow() const { return m_row; }
    void SetRow(int value);
    int GetCol() const { return m_col; }
    void SetCol(int value);
    // The first scrollable row in view.
    int GetTopRow() const { return m_topRow; }
    void SetTopRow(int value);
    // Scrollable rows that fit wholly.
    int GetVisibleRowCount();

    // The cell rectangle in client coordinates (empty when out of view), and the cell at a point
    // (-1 for none).
    TRect CellRect(int col, int row);
    void MouseToCell(int x, int y, int& col, int& row);

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;

  protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoKeyDown(WORD& key, TShiftState shift) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    void Resize() override;

  private:
    void Resized();
    bool FocusCell(int col, int row);
    void ScrollIntoView();
    void UpdateScrollBar();
    int MaxTopRow();
    int RowTop(int row);
    int ColLeft(int col) const;

    int m_colCount = 5;
    int m_rowCount = 5;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 24;
    int m_gridLineWidth = 1;
    bool m_rowSelect = false;
    std::vector<int> m_colWidths;
    std::vector<AnsiString> m_cells;
    AnsiString m_scratch;
    int m_row = 1;
    int m_col = 1;
    int m_topRow = 1;
};
