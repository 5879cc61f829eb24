/*
 * Lists the program's gradients in a two-column grid, where row 0 is the heading and row r stands
 * for gradient r - 1. The dialog keeps a reference to the holder of the library, not to the
 * library itself, so once the gradient editor has put a new one in, the next fill and the next
 * drawn cell read that one. OK and a double click only set the modal result to 1; the choice
 * itself is read from the highlighted row by GetSelectedGradient.
 */
#include "TGradientDialog.h"

#include "GFunctor.h"
#include "GcButton.h"
#include "MonitorGammaTable.h"
#include "RStr.h"
#include "TGradientEditor.h"
#include "TStringGrid.h"

#include <algorithm>

namespace
{
constexpr int kTitle = 50133;
constexpr int kOk = 49860;
constexpr int kEdit = 49272;
constexpr int kCancel = 49185;
constexpr int kColorGradient = 49482;
constexpr int kName = 49781;
} // namespace

void DrawGradientCell(TStringGrid* grid, Gradients* library, int index, const TRect& rect)
{
    if (!library || !library->GetGradient(index))
        return;
    TCanvas* canvas = grid->GetCanvas();
    canvas->GetBrush()->SetColor(clBlack);
    canvas->FrameRect(TRect(rect.left + 2, rect.top + 1, rect.right - 2, rect.bottom - 1));
    // The table holds three runs of 256 bytes, and PaintPreview gets a pointer to the start of
    // each.
    const unsigned char* gamma = MonitorGammaTable.data();
    library->PaintPreview(index, canvas->GetHandle(), rect.left + 3, rect.top + 2, rect.right - 3,
                          rect.bottom - 2, gamma, gamma + 256, gamma + 512);
}

TGradientDialog::TGradientDialog(TComponent* owner, std::unique_ptr<Gradients>& library)
    : DialogSkinForm(owner), m_library(library)
{
    SetColor(clBtnFace);
    HandleNeeded();
    SetClientWidth(301);
    SetClientHeight(334);
    PlaceOverMainWindow();
    SetCaption(LoadRStrGString(kTitle));

    GradientGrid = new TStringGrid(this);
    GradientGrid->SetParent(this);
    GradientGrid->SetBounds(4, 8, 293, 289);
    GradientGrid->SetColCount(2);
    GradientGrid->SetFixedCols(0);
    GradientGrid->SetFixedRows(1);
    GradientGrid->SetDefaultRowHeight(20);
    GradientGrid->SetColWidth(0, 154);
    GradientGrid->SetColWidth(1, 136);
    GradientGrid->SetRowSelect(true);
    GradientGrid->OnDrawCell = [this](TObject*, int col, int row, TRect rect, TGridDrawState)
    {
        if (col == 0 && row > 0)
            DrawGradientCell(GradientGrid, m_library.get(), row - 1, rect);
    };
    GradientGrid->OnDblClick = [this](TObject*) { SetModalResult(1); };

    auto makeButton = [this](int left, int width, int text)
    {
        auto button = std::make_unique<GcButton>(nullptr);
        button->SetParentWindow(this);
        button->SetBounds(left, 304, width, 25);
        button->SetCaption(LoadRStrGString(text));
        button->Show();
        return button;
    };
    OkButton = makeButton(12, 73, kOk);
    OkButton->SetOnClick(new GFunctor1_void<TGradientDialog, GcButton*>(this, &TGradientDialog::OkClick));
    GString edit = LoadRStrGString(kEdit);
    edit += "...";
    EditButton = makeButton(91, 81, kEdit);
    // makeButton has set the bare text; the caption with the dots replaces it.
    EditButton->SetCaption(edit);
    EditButton->SetOnClick(
        new GFunctor1_void<TGradientDialog, GcButton*>(this, &TGradientDialog::EditButtonClick));
    CancelButton = makeButton(220, 73, kCancel);
    CancelButton->SetOnClick(
        new GFunctor1_void<TGradientDialog, GcButton*>(this, &TGradientDialog::CancelClick));
    OkButton->SetDefault(true);
    CancelButton->SetCancel(true);

    OnShow = [this](TObject*) { FillGrid(); };
    // Filled here as well, so that GetSelectedGradient has a row to read before the form is shown.
    FillGrid();
    SetActiveControl(GradientGrid);
}

TGradientDialog::~TGradientDialog()
{
    OkButton.reset();
    EditButton.reset();
    CancelButton.reset();
}

void TGradientDialog::FillGrid()
{
    const int count = m_library ? m_library->GetCount() : 0;
    GradientGrid->SetRowCount(count + 1);
    GradientGrid->Cells(0, 0) = LoadRStrGString(kColorGradient).GetData();
    GradientGrid->Cells(1, 0) = LoadRStrGString(kName).GetData();
    for (int i = 0; i < count; ++i)
        GradientGrid->Cells(1, i + 1) = m_library->GetGradient(i)->name;
    if (m_library && count > 0)
    {
        // An index at or past the count selects the first gradient; with five gradients, index 2
        // goes to row 3.
        const int current = m_library->IndexOf(Gradients::GetCurrentGradient());
        GradientGrid->SetRow((current < count ? current : 0) + 1);
    }
    GradientGrid->Invalidate();
}

// Ask again after EditButtonClick, because OK in the editor replaces the library that an earlier
// pointer came from.
Gradient* TGradientDialog::GetSelectedGradient() const
{
    return m_library ? m_library->GetGradient(GradientGrid->GetRow() - 1) : nullptr;
}

void TGradientDialog::OkClick(GcButton*)
{
    SetModalResult(1);
}

void TGradientDialog::CancelClick(GcButton*)
{
    SetModalResult(2);
}

void TGradientDialog::EditButtonClick(GcButton*)
{
    TGradientEditor editor(this, m_library);
    // The heading row would give -1, so the index is held at 0 or more.
    editor.SetGradientIndex(std::max(0, GradientGrid->GetRow() - 1));
    if (editor.RunModal() == 1)
    {
        // Only OK changes the library, so a cancelled edit leaves the grid alone. The refill comes
        // first because the editor's row may lie past the old row count.
        FillGrid();
        GradientGrid->SetRow(editor.GetGradientIndex() + 1);
    }
}
