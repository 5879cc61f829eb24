/*
 * Shows the layers of one picture as rows with an eye, a thumbnail and a name, and edits the
 * current layer's mix mode and transparency. SetPicture copies the layer count and the current
 * layer into members that all row arithmetic uses, so a change in the number of layers must come
 * back through it, by way of Refresh or LayerChanged. User input goes the other way: handlers
 * fetch the picture with GetPicture, which can give null, and change it by picture commands, by
 * the main window's reactions or directly. UpdateControls then brings the controls in line with
 * the layer.
 */
#include "TObjectManager.h"

#include "ColorVCL.h"
#include "GCanvas.h"
#include "GcComboBox.h"
#include "GcTrackBar.h"
#include "Layer.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "PictureReactions.h"
#include "PictureView.h"
#include "RStr.h"
#include "ShowMessageBox.h"
#include "SkinColors.h"
#include "TCustomControl.h"
#include "TForm.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TMainForm.h"
#include "TPicFrame.h"
#include "TScrollBar.h"
#include "ViewRequest.h"

#include <algorithm>

namespace
{

constexpr int kCaption = 49855;
constexpr int kConnect = 50127;
constexpr int kMixOps = 49810;
constexpr int kTransparency = 50088;
constexpr int kTransparencyHint = 50091;
constexpr int kOneMustShow = 49748;
constexpr int kThumbWidth = 32;
constexpr int kThumbHeight = 20;
constexpr int kScrollWidth = 16;

// A free function because its form is an argument of the base class constructor, which runs before
// the manager's own members exist.
TForm* MakeBackgroundForm()
{
    auto* form = new TForm(nullptr, 0);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 189, 244);
    form->SetColor(ColorVCL::ToTColor(g_skinColors[kDialogBgColor]));
    return form;
}

// The list of layers: a white grid of rows the manager draws, with the wheel scrolling it.
class ObjectGridControl : public TCustomControl
{
  public:
    explicit ObjectGridControl(TObjectManager* manager) : TCustomControl(nullptr), m_manager(manager)
    {
        SetColor(clWhite);
    }

  protected:
    // The control keeps no rows of its own; everything drawn comes from the manager's current
    // state, so invalidating it is enough to show a change.
    void Paint() override { m_manager->PaintGrid(*GetCanvas()); }

  private:
    TObjectManager* m_manager;
};

// The byte length of the UTF-8 character starting with the byte.
size_t CharLength(unsigned char lead)
{
    // Plain ASCII and a stray continuation byte both count as one byte, so a walk through damaged
    // text still moves on. A lead byte of 0xC3 gives 2 and 0xE2 gives 3.
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return 4;
}

} // namespace

TObjectManager::TObjectManager(GcComponent* owner, TMainForm* main)
    : GcForm(owner, MakeBackgroundForm()), m_main(main)
{
    SetCaption(LoadRStrGString(kCaption));
    SetBackgroundColor(g_skinColors[kDialogBgColor]);
    TForm* form = GetForm();

    ObjectGrid = new ObjectGridControl(this);
    ObjectGrid->SetParent(form);
    ObjectGrid->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y)
    {
        // GridMouseDown knows the buttons as 0 for left and 1 for right; others are dropped here.
        if (button == mbLeft || button == mbRight)
            GridMouseDown(button == mbLeft ? 0 : 1, x, y);
    };
    ObjectGrid->OnMouseWheel = [this](TObject*, TShiftState, int delta, TPoint, bool& handled)
    {
        // Each wheel event moves one row, whatever the size of its delta; SetTopRow keeps the
        // result in range.
        handled = true;
        SetTopRow(m_topRow + (delta > 0 ? -1 : 1));
    };
    GridScroll = new TScrollBar(form);
    GridScroll->SetParent(form);
    GridScroll->SetKind(sbVertical);
    GridScroll->SetVisible(false);
    // SetTopRow moves the bar itself and may thus be called again from here. The inner call finds
    // the bar already in place, so it goes no deeper.
    GridScroll->OnChange = [this](TObject*) { SetTopRow(GridScroll->GetPosition()); };

    Label1 = new TLabel(form);
    Label1->SetParent(form);
    Label1->SetCaption(LoadRStr(kConnect));
    Label2 = new TLabel(form);
    Label2->SetParent(form);
    Label2->SetCaption(LoadRStr(kTransparency) + ":");

    ModeBox = std::make_unique<GcComboBox>(nullptr);
    ModeBox->SetParentColor(false);
    ModeBox->SetBackgroundColor(g_skinColors[kDialogBgColor]);
    ModeBox->SetParentWindow(form);
    // The entries come as one text separated by a written backslash and n, turned into real line
    // breaks for the box. Their order matters: the index of an entry is used as the layer's mix
    // operation.
    ModeBox->SetItemsText(LoadRStrGString(kMixOps).Replace("\\n", "\r\n") + "\r\n");
    ModeBox->SetDropDownCount(19);
    ModeBox->SetItemIndex(0, false);
    ModeBox->SetOnChange(
        new GFunctor1_void<TObjectManager, GcComboBox*>(this, &TObjectManager::ModeBoxChange));
    ModeBox->Show();

    TransEdit = new TIntEdit(form);
    TransEdit->SetParent(form);
    // The edit and the track bar share the range 0 to 100, so a value passes between them
    // unchanged.
    TransEdit->SetMin(0);
    TransEdit->SetMax(100);
    TransEdit->SetTabOrder(2);
    TransEdit->OnChange = [this](TObject*) { TransEditChange(); };

    TransBar = std::make_unique<GcTrackBar>(nullptr);
    TransBar->SetParentColor(false);
    TransBar->SetBackgroundColor(g_skinColors[kDialogBgColor]);
    TransBar->SetParentWindow(form);
    TransBar->SetMin(0);
    TransBar->SetMax(100);
    TransBar->SetPos(0, false);
    TransBar->SetHint(LoadRStrGString(kTransparencyHint));
    TransBar->SetOnChange(
        new GFunctor2_void<TObjectManager, GcTrackBar*, bool>(this, &TObjectManager::TransBarChange));
    TransBar->Show();

    // UpdateControls does nothing while the form is hidden, so whatever changed meanwhile is
    // caught up on here.
    form->OnShow = [this](TObject*) { Refresh(); };
    FormSize();
    UpdateControls();
}

TObjectManager::~TObjectManager()
{
    // The toolkit's components go before the form they live in.
    TransBar.reset();
    ModeBox.reset();
}

void TObjectManager::DoLayout()
{
    // The order counts: the base class lays out the form, FormSize gives the grid its height from
    // that, and UpdateScrollBar counts the rows that fit into it.
    GcForm::DoLayout();
    FormSize();
    UpdateScrollBar();
}

void TObjectManager::FormSize()
{
    TForm* form = GetForm();
    // Laid out once docked: the form has no window before.
    if (!form->HandleAllocated())
        return;
    const int w = form->GetClientWidth();
    const int h = form->GetClientHeight();
    // The grid gives up the width of the bar only while the bar is shown.
    const int scroll = GridScroll->GetVisible() ? kScrollWidth : 0;
    // The 64 pixels taken from the height hold the two rows of controls below. In a very small
    // form the sizes stop at 0 instead of going negative.
    ObjectGrid->SetBounds(2, 2, std::max(0, w - 4 - scroll), std::max(0, h - 64));
    GridScroll->SetBounds(w - 2 - kScrollWidth, 2, kScrollWidth, std::max(0, h - 64));
    Label1->SetBounds(2, h - 53, std::max(0, w - 110), 13);
    ModeBox->SetBounds(w - 105, h - 55, 100, 21);
    Label2->SetBounds(2, h - 29, std::max(0, w - 110), 13);
    TransEdit->SetBounds(w - 105, h - 31, 29, 21);
    TransBar->SetBounds(w - 71, h - 31, 65, 21);
}

// Only compares pointers, so a picture that is already gone is not touched by the test. Without a
// main window there is nothing to compare with, and the stored pointer is returned as it is.
BV::Picture* TObjectManager::GetPicture() const
{
    // A picture whose window went without telling is not touched.
    if (m_picture && m_main && m_main->GetActivePicture() != m_picture)
        return nullptr;
    return m_picture;
}

// Fits a picture into 32 x 20 and keeps its proportions. 800 x 600 has a ratio of 1.33, below the
// box's 1.6, so the height becomes 20 and the width 800 * 20 / 600 = 26.
GPoint TObjectManager::ThumbnailSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return GPoint(1, 1);
    GPoint size;
    // The product is formed in 64 bits, where large sides cannot overflow it.
    if (double(width) / height >= 1.6)
        size = GPoint(kThumbWidth, int(int64_t(height) * kThumbWidth / width));
    else
        size = GPoint(int(int64_t(width) * kThumbHeight / height), kThumbHeight);
    // A very long picture would lose a side to the integer division: 4000 x 10 gives 10 * 32 /
    // 4000 = 0, raised to 1.
    return GPoint(std::max(1, size.x), std::max(1, size.y));
}

std::string TObjectManager::FitName(const std::string& name, int room,
                                    const std::function<int(const std::string&)>& measure)
{
    // A name that fits, or a column without any room, gives the name back uncut.
    if (room <= 0 || measure(name) <= room)
        return name;
    // The dots are paid for first. With 6 pixels a character, 18 for the dots and a room of 50, 32
    // remain, which hold five characters. When not even the dots fit, the first character already
    // fails the test below and only the dots are returned.
    const int left = room - measure("...");
    int used = 0;
    size_t end = 0;
    while (end < name.size())
    {
        // Steps by whole UTF-8 characters so that none is cut in half; the limit guards against a
        // last character with missing bytes.
        const size_t length = std::min(CharLength(static_cast<unsigned char>(name[end])), name.size() - end);
        const int width = measure(name.substr(end, length));
        if (used + width > left)
            break;
        used += width;
        end += length;
    }
    return name.substr(0, end) + "...";
}

int TObjectManager::LayerOfRow(int row) const
{
    // The highest layer index comes first: of three layers, row 0 shows layer 2 and row 2 shows
    // layer 0. RowOfLayer is the same calculation backwards, and both need m_rows to be up to
    // date.
    return m_rows - 1 - row;
}

int TObjectManager::RowOfLayer(int index) const
{
    return m_rows - 1 - index;
}

TRect TObjectManager::CellRect(int column, int row) const
{
    // Counted from the first row in view, so rows scrolled out above get a negative top.
    const int top = (row - m_topRow) * kRowHeight;
    if (column == 0)
        return TRect(0, top, kEyeWidth, top + kRowHeight);
    // One pixel is left free between the columns for the vertical grid line.
    return TRect(kEyeWidth + 1, top, ObjectGrid->GetClientWidth(), top + kRowHeight);
}

void TObjectManager::SetPicture(BV::Picture* picture)
{
    m_picture = picture;
    if (picture)
    {
        m_current = picture->GetCurrentLayerIndex();
        m_rows = picture->GetLayerCount();
    }
    else
    {
        m_current = -1;
        m_rows = 0;
    }
    // The bar is settled first because showing it lays out the grid again, and the row
    // calculations below depend on the grid's height.
    UpdateScrollBar();
    // Passing the same row only clamps it to the new count: with top row 5, 6 layers and 4 rows in
    // view it becomes 2.
    SetTopRow(m_topRow);
    if (picture && m_current >= 0)
        ScrollIntoView(RowOfLayer(m_current));
    // SetTopRow repaints only when the top row changes, but another picture needs a repaint in any
    // case.
    ObjectGrid->Invalidate();
    UpdateControls();
}

void TObjectManager::Refresh()
{
    // Going through GetPicture turns a picture that is no longer active into null, which empties
    // the list.
    SetPicture(GetPicture());
}

int TObjectManager::VisibleRows() const
{
    // At least one, so that scrolling still works with a grid lower than a row. RowFullyVisible
    // uses the plain quotient, and there no row counts as fully visible.
    return std::max(1, ObjectGrid->GetHeight() / kRowHeight);
}

bool TObjectManager::RowFullyVisible(int row) const
{
    return row >= m_topRow && row < m_topRow + ObjectGrid->GetHeight() / kRowHeight;
}

void TObjectManager::UpdateScrollBar()
{
    // The first layout gives the grid its height: the rows that fit are counted after it.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Showing or hiding the bar lays out the grid again and can change how many rows fit, so
        // the question is asked once more. Two passes at most keep it from switching back and
        // forth.
        const bool needed = m_rows > VisibleRows();
        if (needed == GridScroll->GetVisible())
            break;
        GridScroll->SetVisible(needed);
        FormSize();
    }
    // The last useful top row: 10 rows with 4 in view give 6.
    const int highest = m_rows - VisibleRows();
    if (highest <= 0)
    {
        if (GridScroll->GetVisible())
        {
            GridScroll->SetVisible(false);
            FormSize();
        }
        return;
    }
    // SetPicture calls this before it corrects m_topRow, so the old value may lie beyond the new
    // range.
    GridScroll->SetParams(std::clamp(m_topRow, 0, highest), 0, highest);
    GridScroll->SetLargeChange(VisibleRows());
}

void TObjectManager::SetTopRow(int row)
{
    // With fewer rows than fit, the upper limit becomes 0 and the list stays at its start.
    const int top = std::clamp(row, 0, std::max(0, m_rows - VisibleRows()));
    if (GridScroll->GetVisible() && GridScroll->GetPosition() != top)
        GridScroll->SetPosition(top);
    if (top == m_topRow)
        return;
    m_topRow = top;
    ObjectGrid->Invalidate();
}

void TObjectManager::ScrollIntoView(int row)
{
    if (row < 0 || row >= m_rows || RowFullyVisible(row))
        return;
    // Moves no further than needed. A row below the view becomes the last one in it: row 7 with 4
    // in view gives top row 4, showing 4 to 7. A row above becomes the first.
    SetTopRow(row > m_topRow ? row + 1 - VisibleRows() : row);
}

void TObjectManager::InvalidateRow(int row)
{
    if (!ObjectGrid->HandleAllocated())
        return;
    // The background is not erased, since PaintGrid fills the whole grid itself.
    const TRect r(0, (row - m_topRow) * kRowHeight, ObjectGrid->GetClientWidth(),
                  (row - m_topRow + 1) * kRowHeight);
    ::InvalidateRect(ObjectGrid->GetHandle(), &r, FALSE);
}

void TObjectManager::SetCurrentLayer(int index)
{
    // Moves the mark in the list only; the picture's own current layer is set by SelectLayer. An
    // index of -1 stands for no current layer.
    if (index == m_current)
        return;
    // The row that loses the red frame must be redrawn too, and it can only be found before
    // m_current is overwritten.
    if (m_current >= 0)
        InvalidateRow(RowOfLayer(m_current));
    m_current = index;
    if (index >= 0)
    {
        InvalidateRow(RowOfLayer(index));
        ScrollIntoView(RowOfLayer(index));
    }
    UpdateControls();
}

void TObjectManager::LayerChanged(int index, bool)
{
    BV::Picture* picture = GetPicture();
    if (!picture)
        return;
    // Rows are counted from the last layer, so a different count shifts them all and one redrawn
    // row would not do.
    if (picture->GetLayerCount() != m_rows)
        Refresh();
    // The row is drawn whole: the thumbnail and the name share one paint.
    InvalidateRow(RowOfLayer(index));
}

void TObjectManager::SelectLayer(int index)
{
    if (index == m_current)
        return;
    // The list is updated before the picture, so a report of the change coming back to
    // SetCurrentLayer finds nothing left to do.
    SetCurrentLayer(index);
    if (BV::Picture* picture = GetPicture())
        picture->SetCurrentLayer(index);
}

void TObjectManager::GridMouseDown(int button, int x, int y)
{
    BV::Picture* picture = GetPicture();
    if (!picture || x < 0 || y < 0 || x >= ObjectGrid->GetClientWidth())
        return;
    const int row = m_topRow + y / kRowHeight;
    // The empty space below the last row takes no clicks.
    if (row >= m_rows)
        return;
    const int column = x < kEyeWidth ? 0 : 1;
    const int index = LayerOfRow(row);
    // A right click opens the menu of the active picture window at the mouse, in screen
    // coordinates, and does not change the current layer.
    if (button == 1)
    {
        if (TPicFrame* frame = m_main ? m_main->GetActiveFrame() : nullptr)
        {
            POINT p{x, y};
            ::ClientToScreen(ObjectGrid->GetHandle(), &p);
            frame->ShowLayerMenu(GPoint(p.x, p.y), true);
        }
        return;
    }
    if (column == 1)
    {
        SelectLayer(index);
        return;
    }
    BV::Layer* layer = picture->GetLayer(index);
    if (!layer)
        return;
    // With a main window the change goes through its reactions; without one the layer is set
    // directly.
    auto setVisible = [this](BV::Layer* target, bool visible)
    {
        if (m_main)
            m_main->Reactions().SetLayerVisible(target, visible);
        else
            target->SetVisible(visible);
    };
    // The eye of any other layer simply toggles, and a hidden current layer is shown. Only hiding
    // the current layer needs a replacement, searched from index 0 up: with layers 0 to 2, layer 2
    // current and layer 0 hidden, layer 1 becomes current.
    if (index != picture->GetCurrentLayerIndex())
        setVisible(layer, !layer->IsVisible());
    else if (!layer->IsVisible())
        setVisible(layer, true);
    else
    {
        // The current layer goes out of sight only when another one can take its place.
        int other = -1;
        for (int i = 0; i < picture->GetLayerCount() && other < 0; ++i)
            if (i != index && picture->GetLayer(i)->IsVisible())
                other = i;
        if (other < 0)
        {
            ShowMessageBox(LoadRStrGString(kOneMustShow), MsgButtonsOk, MsgIconWarning, false, GString());
            return;
        }
        // Selected before the hiding, so that the current layer is not a hidden one in between.
        SelectLayer(other);
        setVisible(layer, false);
    }
    // SelectLayer may have scrolled the list, but InvalidateRow works with the new top row and
    // still hits this row.
    InvalidateRow(row);
}

void TObjectManager::DrawEye(TCanvas& canvas, const TRect& cell, bool visible)
{
    // An open eye for a shown layer, a closed one for a hidden layer.
    const int x = cell.left + 2;
    const int y = cell.top + 7;
    canvas.GetPen()->SetColor(clBlack);
    canvas.GetPen()->SetWidth(1);
    if (visible)
    {
        canvas.GetBrush()->SetColor(clWhite);
        canvas.Ellipse(x, y, x + 14, y + 10);
        canvas.GetBrush()->SetColor(clBlack);
        canvas.Ellipse(x + 4, y + 2, x + 10, y + 8);
    }
    else
    {
        canvas.MoveTo(x, y + 4);
        canvas.LineTo(x + 4, y + 6);
        canvas.LineTo(x + 10, y + 6);
        canvas.LineTo(x + 14, y + 4);
        for (int i = 0; i < 3; ++i)
        {
            canvas.MoveTo(x + 3 + i * 4, y + 7);
            canvas.LineTo(x + 2 + i * 4, y + 9);
        }
    }
}

void TObjectManager::PaintGrid(TCanvas& canvas)
{
    const TRect clip = canvas.GetClipRect();
    canvas.GetBrush()->SetColor(clWhite);
    canvas.FillRect(TRect(0, 0, ObjectGrid->GetClientWidth(), ObjectGrid->GetClientHeight()));
    if (!GetPicture())
        return;
    // One row more than fits whole is drawn, for the part of a row showing at the lower edge.
    for (int row = m_topRow; row < m_rows && row <= m_topRow + VisibleRows(); ++row)
        DrawRow(canvas, row, clip);
}

void TObjectManager::DrawRow(TCanvas& canvas, int row, const TRect& clip)
{
    // Used without a null test, so callers must check GetPicture first, as PaintGrid does.
    BV::Picture* picture = GetPicture();
    const int index = LayerOfRow(row);
    BV::Layer* layer = picture->GetLayer(index);
    const TRect eye = CellRect(0, row);
    const TRect cell = CellRect(1, row);

    // Grid lines right of the eye and under the row.
    canvas.GetPen()->SetColor(clSilver);
    canvas.MoveTo(eye.right, eye.top);
    canvas.LineTo(eye.right, eye.bottom);
    canvas.MoveTo(0, eye.bottom - 1);
    canvas.LineTo(cell.right, eye.bottom - 1);
    // The last pixel line of each cell is left out so that the fills below do not cover the grid
    // line.
    const TRect eyeInside(eye.left, eye.top, eye.right, eye.bottom - 1);
    const TRect cellInside(cell.left, cell.top, cell.right, cell.bottom - 1);

    canvas.GetBrush()->SetColor(clWhite);
    canvas.FillRect(eyeInside);
    if (layer)
        DrawEye(canvas, eyeInside, layer->IsVisible());

    canvas.FillRect(TRect(cellInside.left, cellInside.top, cellInside.left + kThumbStrip, cellInside.bottom));
    const GPoint size = ThumbnailSize(picture->GetWidth(), picture->GetHeight());
    // Centres the thumbnail in its 32 x 20 box, which starts 4 right and 2 below the cell's
    // corner: a size of 26 x 20 gives offsets of 7 and 2.
    const GPoint origin(cell.left + (kThumbWidth - size.x) / 2 + 4,
                        cell.top + (kThumbHeight - size.y) / 2 + 2);
    if (layer)
    {
        GCanvas target(canvas.GetHandle());
        ViewRequest request;
        request.picture = picture;
        request.canvas = &target;
        request.clipRect = GRect(clip.left, clip.top, clip.right, clip.bottom);
        request.clientSize = GPoint(ObjectGrid->GetClientWidth(), ObjectGrid->GetClientHeight());
        request.destinationOrigin = origin;
        request.thumbnailSize = size;
        request.layerSelector = index;
        // Made with the first thumbnail: its scratch block needs the program's pixel memory, which
        // a window made before the Core does not have yet.
        if (!m_view)
            m_view = std::make_unique<PictureView>();
        m_view->RenderThumbnail(request);
    }
    // The mark: a red double frame for the current layer, black inside white for the others.
    if (RowFullyVisible(row))
    {
        // Both frames lie outside the thumbnail, one and two pixels away, and cover none of it. A
        // row cut off at the edge gets no mark.
        const TRect inner(origin.x - 1, origin.y - 1, origin.x + size.x + 1, origin.y + size.y + 1);
        const TRect outer(inner.left - 1, inner.top - 1, inner.right + 1, inner.bottom + 1);
        const bool current = index == m_current;
        canvas.GetBrush()->SetColor(current ? clRed : clBlack);
        canvas.FrameRect(inner);
        canvas.GetBrush()->SetColor(current ? clRed : clWhite);
        canvas.FrameRect(outer);
    }

    const TRect name(cellInside.left + kThumbStrip, cellInside.top, cellInside.right, cellInside.bottom);
    canvas.GetBrush()->SetColor(clWhite);
    canvas.FillRect(name);
    if (!layer)
        return;
    canvas.GetFont()->SetColor(clBlack);
    canvas.GetBrush()->SetStyle(bsClear);
    // The text starts 42 pixels into the cell, so the same amount is taken off the room for the
    // name.
    const std::string text = FitName(std::string(layer->GetName().GetData()), cell.right - cell.left - 42,
                                     [&canvas](const std::string& s) { return canvas.TextWidth(s.c_str()); });
    canvas.TextRect(name, cell.left + 42, cell.top + 4, text.c_str());
    canvas.GetBrush()->SetStyle(bsSolid);
}

void TObjectManager::UpdateControls()
{
    if (!GetForm()->GetVisible())
        return;
    BV::Picture* picture = GetPicture();
    BV::Layer* layer = picture && m_current >= 0 ? picture->GetLayer(m_current) : nullptr;
    // Layer 0, the bottom one, has its values shown but not editable; the change handlers refuse
    // it too, with their test for an index above 0.
    const bool enabled = layer && m_current != 0;
    Label1->SetEnabled(enabled);
    Label2->SetEnabled(enabled);
    ModeBox->SetEnabled(enabled);
    TransEdit->SetEnabled(enabled);
    TransBar->SetEnabled(enabled);
    if (!layer)
        return;
    // This may call TransEditChange, which finds the value equal to the layer's and issues no
    // command.
    TransEdit->SetPosition(layer->GetTransparency());
    TransBar->SetPos(layer->GetTransparency(), false);
    ModeBox->SetItemIndex(layer->GetMixOp(), false);
}

void TObjectManager::ModeBoxChange(GcComboBox* box)
{
    BV::Picture* picture = GetPicture();
    // An empty selection or the bottom layer changes nothing.
    if (!picture || m_current <= 0 || box->GetItemIndex() < 0)
        return;
    PictureCommands::ChangeLayerMixOp(*picture, m_current, static_cast<signed char>(box->GetItemIndex()));
}

void TObjectManager::TransEditChange()
{
    BV::Picture* picture = GetPicture();
    BV::Layer* layer = picture && m_current > 0 ? picture->GetLayer(m_current) : nullptr;
    if (!layer)
        return;
    const int value = TransEdit->GetPosition();
    TransBar->SetPos(value, false);
    // The test stops values that were only displayed from becoming commands. The command gets both
    // the old and the new value.
    if (value != layer->GetTransparency())
        PictureCommands::ChangeLayerTransparency(*picture, m_current, layer->GetTransparency(), value);
}

void TObjectManager::TransBarChange(GcTrackBar* bar, bool dragging)
{
    BV::Picture* picture = GetPicture();
    BV::Layer* layer = picture && m_current > 0 ? picture->GetLayer(m_current) : nullptr;
    if (!layer)
        return;
    const int value = bar->GetPos();
    TransEdit->SetPosition(value);
    if (dragging)
    {
        // Only the first event of a drag stores the starting value; -1 means that no drag is under
        // way.
        if (m_dragStart < 0)
            m_dragStart = layer->GetTransparency();
        // While dragging, the layer is set directly as a preview, without a command of its own.
        layer->SetTransparency(value);
        if (TPicFrame* frame = m_main ? m_main->GetActiveFrame() : nullptr)
        {
            // The changed area is marked in the picture and in the window and then flushed, so
            // that the preview appears during the drag.
            frame->GetPicture()->AddChangedRect(ClipRect(layer->GetRect()));
            frame->InvalidateRect(frame->PictureRectToWindow(layer->GetRect(), true));
            frame->FlushDamagedRect();
        }
        return;
    }
    // The gesture ends (or a key, the wheel, the reset): one undo step from where it started.
    const int before = m_dragStart >= 0 ? m_dragStart : layer->GetTransparency();
    m_dragStart = -1;
    // A drag that ends where it began issues no command here.
    if (before != value)
        PictureCommands::ChangeLayerTransparency(*picture, m_current, before, value);
}
