/*
 * Edits a working copy of the gradient library and puts it in the place of the real one only when
 * the form closes with OK. FormShow makes the copy, the mouse, key and button handlers change the
 * gradient at m_index in it, and Redraw and UpdateStopControls bring the strip, the grid and the
 * fields up to date afterwards. Gradients taken out of the copy wait in a second library, so that
 * FormClose can delete their files. Two flags, m_ready and m_showingControls, keep the events that
 * the code itself causes in the grid and the fields from being taken for the user's.
 */
#include "TGradientEditor.h"

#include "ColorVCL.h"
#include "CtColorChooser.h"
#include "GFunctor.h"
#include "GcButton.h"
#include "MonitorGammaTable.h"
#include "RStr.h"
#include "ShowMessageBox.h"
#include "SkinColors.h"
#include "StdCtrls.h"
#include "TEditDlg.h"
#include "TGradientDialog.h"
#include "TGroupBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TPaintBox.h"
#include "TStringGrid.h"
#include "TUpDown.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kTitle = 49487;
constexpr int kActions = 49193;
constexpr int kNew = 49790;
constexpr int kCopy = 49654;
constexpr int kDelete = 49700;
constexpr int kRename = 50106;
constexpr int kTransparency = 50088;
constexpr int kColor = 49477;
constexpr int kColorGradient = 49482;
constexpr int kName = 49781;
constexpr int kOk = 49860;
constexpr int kCancel = 49185;
constexpr int kNewGradient = 49800;
constexpr int kCopyGradient = 50134;
constexpr int kRenameGradient = 50136;
constexpr int kReallyDelete = 49485;
constexpr int kInadmissible = 49372;
constexpr int kExists = 49449;

// The tabs of the stops and their tips end at y = 16 and the bar's edge starts at 18, so a click
// down to this line counts as one on the stops.
constexpr int kStopRowBottom = 18;

// Shared by the editors of the whole program. While it is set, AskName takes its answers from here
// and opens no dialog.
TGradientEditor::NameAnswer s_nameAnswer;

GString WithDots(int id)
{
    GString text = LoadRStrGString(id);
    text += "...";
    return text;
}

// Compares byte by byte without regard to case: "Red" equals "RED", while "Red" and "Red 2" part
// at the fourth byte, where one has its terminator and the other a space. The casts matter because
// tolower is undefined for negative values, which a plain char above 127 can have.
bool SameLowerCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const int ca = std::tolower(static_cast<unsigned char>(*a)),
                  cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb)
            return false;
        if (!ca)
            return true;
    }
}

} // namespace

// Only builds the controls. There is no working copy until FormShow runs, so Edited gives null
// until then and the handlers that ask it do nothing.
TGradientEditor::TGradientEditor(TComponent* owner, std::unique_ptr<Gradients>& library)
    : DialogSkinForm(owner), m_library(library)
{
    SetColor(clBtnFace);
    HandleNeeded();
    SetClientWidth(580);
    SetClientHeight(316);
    PlaceOverMainWindow();
    SetCaption(LoadRStrGString(kTitle));
    // The form must see keys before the focused control does, or the Delete handler below would
    // miss them.
    SetKeyPreview(true);

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetParent(this);
    GroupBox1->SetBounds(4, 8, 237, 81);
    GroupBox1->SetCaption(LoadRStrGString(kActions).GetData());
    auto makeButton = [](TWinControl* parent, int left, int top, int width, const GString& caption)
    {
        auto button = std::make_unique<GcButton>(nullptr);
        button->SetParentWindow(parent);
        button->SetBounds(left, top, width, 25);
        button->SetCaption(caption);
        button->Show();
        return button;
    };
    using Click = GFunctor1_void<TGradientEditor, GcButton*>;
    NewButton = makeButton(GroupBox1, 8, 16, 106, WithDots(kNew));
    NewButton->SetOnClick(new Click(this, &TGradientEditor::NewButtonClick));
    CopyButton = makeButton(GroupBox1, 121, 16, 106, LoadRStrGString(kCopy));
    CopyButton->SetOnClick(new Click(this, &TGradientEditor::CopyButtonClick));
    DeleteButton = makeButton(GroupBox1, 8, 48, 106, LoadRStrGString(kDelete));
    DeleteButton->SetOnClick(new Click(this, &TGradientEditor::DeleteButtonClick));
    RenameButton = makeButton(GroupBox1, 121, 48, 106, WithDots(kRename));
    RenameButton->SetOnClick(new Click(this, &TGradientEditor::RenameButtonClick));

    TranspBox = new TGroupBox(this);
    TranspBox->SetParent(this);
    TranspBox->SetBounds(4, 100, 129, 57);
    TranspBox->SetCaption(LoadRStrGString(kTransparency).GetData());
    TranspEdit = new TIntEdit(this);
    TranspEdit->SetParent(TranspBox);
    TranspEdit->SetBounds(36, 20, 29, 21);
    TranspEdit->SetMin(0);
    TranspEdit->SetMax(100);
    TranspEdit->OnChange = [this](TObject*) { TranspEditChange(); };
    TranspEditA = new TUpDown(this);
    TranspEditA->SetParent(TranspBox);
    TranspEditA->SetBounds(65, 20, 15, 21);
    TranspEditA->SetMin(0);
    TranspEditA->SetMax(100);
    TranspEditA->SetAssociate(TranspEdit);
    // Attaching narrows the field by the arrows' width, which leaves room for one digit; the layout
    // already has the arrows beside the field: make the window now (it attaches when made), then
    // put both back.
    TranspEditA->GetHandle();
    TranspEdit->SetBounds(36, 20, 29, 21);
    TranspEditA->SetBounds(65, 20, 15, 21);
    // The arrows' event comes after the step: the stop follows the value the field shows then.
    TranspEditA->OnClick = [this](TObject*, TUDBtnType) { TranspArrowClick(); };
    PercentLabel = new TLabel(this);
    PercentLabel->SetParent(TranspBox);
    PercentLabel->SetBounds(86, 24, 12, 13);
    PercentLabel->SetCaption("%");

    ColorBox = new TGroupBox(this);
    ColorBox->SetParent(this);
    ColorBox->SetBounds(140, 100, 101, 57);
    ColorBox->SetCaption(LoadRStrGString(kColor).GetData());
    ColorSwatch = std::make_unique<CtColorChooser>(nullptr);
    ColorSwatch->SetParentWindow(ColorBox);
    ColorSwatch->SetBounds(36, 20, ColorSwatch->GetWidth(), ColorSwatch->GetHeight());
    ColorSwatch->SetOnClick(new Click(this, &TGradientEditor::ColorClick));
    ColorSwatch->Show();

    GradientGrid = new TStringGrid(this);
    GradientGrid->SetParent(this);
    GradientGrid->SetBounds(248, 12, 321, 144);
    GradientGrid->SetColCount(2);
    GradientGrid->SetFixedCols(0);
    GradientGrid->SetFixedRows(1);
    GradientGrid->SetDefaultRowHeight(20);
    GradientGrid->SetColWidth(0, 146);
    GradientGrid->SetColWidth(1, 179 - 20);
    GradientGrid->SetRowSelect(true);
    GradientGrid->OnDrawCell = [this](TObject*, int col, int row, TRect rect, TGridDrawState)
    {
        if (col == 0 && row > 0)
            DrawGradientCell(GradientGrid, m_working.get(), row - 1, rect);
    };
    GradientGrid->OnSelectCell = [this](TObject*, int, int row, bool&)
    {
        // m_ready is off while FillGrid moves the row itself. Without that test the fill could
        // change m_index and clear the selection of a stop.
        if (!m_ready || !m_working || row - 1 == m_index)
            return;
        m_index = row - 1;
        // A gradient is shown with nothing selected when the user changes to it, so the
        // transparency and colour controls go grey until a stop is clicked.
        if (Gradient* gradient = Edited())
            gradient->selectedStop = gradient->selectedSegment = nullptr;
        Redraw();
        UpdateStopControls();
    };

    Status = new TLabel(this);
    Status->SetParent(this);
    Status->SetAutoSize(false);
    Status->SetAlignment(taCenter);
    Status->SetBounds(32, 164, 513, 13);

    Editor = new TPaintBox(this);
    Editor->SetParent(this);
    Editor->SetBounds(kStripLeft, kStripTop, kStripWidth, kStripHeight);
    Editor->OnPaint = [this](TObject*) { DrawEditor(); };
    Editor->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState shift, int x, int y)
    {
        // The second press of a double click is left to EditorDblClick; handled here too, it would
        // run the select-or-insert step twice.
        if (button == mbLeft && !shift.Contains(ssDouble))
            EditorMouseDown(x, y);
    };
    Editor->OnMouseMove = [this](TObject*, TShiftState shift, int x, int y)
    {
        if (shift.Contains(ssLeft))
            EditorMouseMove(x, y);
    };
    Editor->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { EditorMouseUp(); };
    Editor->OnDblClick = [this](TObject*) { EditorDblClick(); };

    OkButton = makeButton(this, 199, 280, 81, LoadRStrGString(kOk));
    OkButton->SetOnClick(new Click(this, &TGradientEditor::OkButtonClick));
    CancelButton = makeButton(this, 296, 280, 81, LoadRStrGString(kCancel));
    CancelButton->SetOnClick(new Click(this, &TGradientEditor::CancelButtonClick));
    OkButton->SetDefault(true);
    CancelButton->SetCancel(true);

    OnKeyDown = [this](TObject*, WORD& key, TShiftState)
    {
        // Delete in the transparency field edits the field.
        if (key != VK_DELETE || TranspEdit->Focused())
            return;
        // Two stops have to remain, so with only two the key removes nothing.
        Gradient* gradient = Edited();
        if (gradient && gradient->selectedStop && Gradients::GetStopCount(gradient) > 2)
            Gradients::DeleteStop(gradient, gradient->selectedStop);
        Redraw();
        UpdateStopControls();
        // Clearing the key keeps the focused control from acting on it as well, even when no stop
        // was removed.
        key = 0;
    };
    OnShow = [this](TObject*) { FormShow(); };
    OnClose = [this](TObject*, TCloseAction&) { FormClose(); };
}

TGradientEditor::~TGradientEditor()
{
    // The buttons and the swatch sit inside the form and its group boxes, which the base class
    // frees later, so they go first.
    NewButton.reset();
    CopyButton.reset();
    DeleteButton.reset();
    RenameButton.reset();
    ColorSwatch.reset();
    OkButton.reset();
    CancelButton.reset();
}

// Turns an x on the strip into a position from 0 to 0xffff. Four pixels at each end are margin,
// half the width of a tab: x = 4 gives 0 and x = kStripWidth - 4 gives 0xffff. The early returns
// also catch the negative x of a drag beyond the left edge, which the unsigned arithmetic could
// not take.
uint32_t TGradientEditor::PositionAt(int x)
{
    if (x < 4)
        return 0;
    if (x > kStripWidth - 4)
        return 0xffff;
    return static_cast<uint32_t>(x - 4) * 0xffffu / (kStripWidth - 8);
}

// The inverse of PositionAt, with 0 at x = 4 and 0xffff at kStripWidth - 4. Both divisions cut off
// the remainder, so an x sent through the two can come back one pixel lower.
int TGradientEditor::XOf(uint32_t position)
{
    return 4 + static_cast<int>(position * (kStripWidth - 8) / 0xffffu);
}

// Null before the form is shown and after it has closed, as the working copy exists only in
// between; callers have to test for it.
Gradient* TGradientEditor::Edited() const
{
    return m_working ? m_working->GetGradient(m_index) : nullptr;
}

void TGradientEditor::FormShow()
{
    m_working = std::make_unique<Gradients>(m_library.get());
    m_removed = std::make_unique<Gradients>(nullptr);
    // The index was set from outside and may not fit: 7 with three gradients becomes 2, and an
    // empty library gives 0.
    m_index = std::clamp(m_index, 0, std::max(0, m_working->GetCount() - 1));
    FillGrid();
    UpdateStopControls();
    Redraw();
    // Set last, after the grid has its rows, so that selections made by the fill are not taken for
    // the user's.
    m_ready = true;
}

void TGradientEditor::FillGrid()
{
    // The former value is put back at the end rather than true, because FormShow calls this before
    // the editor is ready.
    const bool ready = m_ready;
    m_ready = false;
    const int count = m_working ? m_working->GetCount() : 0;
    GradientGrid->SetRowCount(count + 1);
    GradientGrid->Cells(0, 0) = LoadRStrGString(kColorGradient).GetData();
    GradientGrid->Cells(1, 0) = LoadRStrGString(kName).GetData();
    for (int i = 0; i < count; ++i)
        GradientGrid->Cells(1, i + 1) = m_working->GetGradient(i)->name;
    GradientGrid->SetRow(m_index + 1);
    GradientGrid->Invalidate();
    m_ready = ready;
}

// The grid is repainted with the strip because its preview cell shows the same gradient. The
// transparency and colour controls are not touched; a caller that changes the selection has to
// call UpdateStopControls too.
void TGradientEditor::Redraw()
{
    Editor->Invalidate();
    GradientGrid->Invalidate();
    UpdateStatus();
}

void TGradientEditor::DrawEditor()
{
    TCanvas* canvas = Editor->GetCanvas();
    const int w = kStripWidth, h = kStripHeight;
    canvas->GetBrush()->SetColor(ColorVCL::ToTColor(g_skinColors[kDialogBgColor]));
    canvas->FillRect(TRect(0, 0, w, h));
    const Gradient* gradient = Edited();
    if (!gradient)
        return;
    const unsigned char* gamma = MonitorGammaTable.data();
    const TColor shadow = clBtnShadow, highlight = clBtnHighlight;
    auto line = [canvas](TColor color, int x1, int y1, int x2, int y2)
    {
        canvas->GetPen()->SetColor(color);
        canvas->MoveTo(x1, y1);
        canvas->LineTo(x2, y2);
    };
    auto triangle = [canvas](TColor color, TPoint a, TPoint b, TPoint c)
    {
        canvas->GetPen()->SetColor(color);
        canvas->GetBrush()->SetColor(color);
        const TPoint points[] = {a, b, c};
        canvas->Polygon(points);
    };
    for (const GradientStop* stop = gradient->firstStop; stop; stop = stop->next)
    {
        // XOf gives the middle of the marker and the drawing starts at its left edge, so the tip
        // at x + 4 falls on the stop's position.
        const int x = XOf(stop->position) - 4;
        // The tab with the stop's colour over a black tip.
        line(highlight, x, 10, x, 0);
        line(highlight, x, 0, x + 9, 0);
        line(shadow, x + 9, 0, x + 9, 10);
        line(shadow, x + 9, 10, x, 10);
        // The low 24 bits are in TColor order, with red lowest. They are swapped for the channel
        // tables and swapped back for the brush; the top byte, the opacity, plays no part here.
        const uint32_t rgb = ApplyChannelTables(SwapRedBlue(stop->color & 0xffffff), gamma);
        canvas->GetBrush()->SetColor(static_cast<TColor>(SwapRedBlue(rgb)));
        canvas->FillRect(TRect(x + 1, 1, x + 9, 10));
        triangle(clBlack, TPoint(x + 1, 11), TPoint(x + 4, 16), TPoint(x + 7, 11));
        if (stop == gradient->selectedStop)
        {
            triangle(clRed, TPoint(x + 2, 12), TPoint(x + 4, 15), TPoint(x + 6, 12));
            line(clRed, x + 4, 15, x + 4, 12);
        }
        if (const GradientStop* next = stop->next)
        {
            // The midpoint is a fraction of the way to the next stop, with 0xffff for the whole of
            // it. Stops at 16384 and 49152 with a midpoint of 32768 give 16384 + 32768 * 32768 /
            // 65535 = 32768. The stops must be in rising order, or the unsigned difference would
            // wrap.
            const uint32_t at = stop->position + (next->position - stop->position) * stop->midpoint / 0xffffu;
            const int mx = XOf(at) - 4;
            triangle(clBlack, TPoint(mx + 4, h - 8), TPoint(mx + 1, h - 2), TPoint(mx + 7, h - 2));
            // A segment is known by the stop it starts from, so the last stop has no midpoint
            // marker.
            if (stop == gradient->selectedSegment)
            {
                triangle(clRed, TPoint(mx + 4, h - 6), TPoint(mx + 2, h - 3), TPoint(mx + 6, h - 3));
                line(clRed, mx + 4, h - 6, mx + 4, h - 3);
            }
        }
    }
    // The bar: a sunken edge, a black frame and the preview inside.
    line(highlight, 2, h - 8, w - 2, h - 8);
    line(highlight, w - 2, h - 8, w - 2, 18);
    line(shadow, w - 2, 18, 2, 18);
    line(shadow, 2, 18, 2, h - 8);
    canvas->GetBrush()->SetColor(clBlack);
    canvas->FrameRect(TRect(3, 19, w - 2, h - 8));
    m_working->PaintPreview(m_index, canvas->GetHandle(), 4, 20, w - 3, h - 9, gamma, gamma + 256,
                            gamma + 512);
}

void TGradientEditor::UpdateStopControls()
{
    const Gradient* gradient = Edited();
    const GradientStop* stop = gradient ? gradient->selectedStop : nullptr;
    // Setting the field raises its change event, which would write the rounded percentage back
    // into the stop: an opacity of 128 shows as 50 and would return as 127. SetTransparency does
    // nothing while this flag is on.
    m_showingControls = true;
    TranspEdit->SetEnabled(stop != nullptr);
    TranspEditA->SetEnabled(stop != nullptr);
    ColorSwatch->SetEnabled(stop != nullptr);
    if (stop)
    {
        // Rounded to the nearest percent: 127 * 100 / 255 is 49.8 and shows as 50. A percentage
        // stored by SetTransparency therefore reads back as the same number.
        const int percent = static_cast<int>(std::trunc((stop->color >> 24) * 100.0 / 255.0 + 0.5));
        TranspEdit->SetPosition(percent);
        TranspEditA->SetPosition(percent);
        ColorSwatch->SetColor(
            ApplyChannelTables(SwapRedBlue(stop->color & 0xffffff), MonitorGammaTable.data()));
    }
    m_showingControls = false;
}

// A selected stop goes before a selected midpoint, and with neither the line is emptied. The
// percentages are cut, not rounded, so only 0xffff itself shows as 100.
void TGradientEditor::UpdateStatus()
{
    const Gradient* gradient = Edited();
    GString text;
    if (gradient && gradient->selectedStop)
        text.Format("Position color tag: %u %%", gradient->selectedStop->position * 100 / 0xffffu);
    else if (gradient && gradient->selectedSegment)
        text.Format("Position center tag: %u %%", gradient->selectedSegment->midpoint * 100 / 0xffffu);
    Status->SetCaption(text.GetData());
}

void TGradientEditor::EditorMouseDown(int x, int y)
{
    Gradient* gradient = Edited();
    if (!gradient)
        return;
    // Typing in the field ends with the click on the strip.
    if (TranspEdit->Focused())
        GradientGrid->SetFocus();
    // Both selections are cleared first, so that a click on the bar between the two marker rows
    // selects nothing and the test for a stop below sees only what this click found.
    gradient->selectedStop = gradient->selectedSegment = nullptr;
    const uint32_t t = PositionAt(x);
    if (y <= kStopRowBottom)
    {
        m_working->SelectStopNear(m_index, t);
        // No stop near the click means a new one is wanted there, placed in the segment that holds
        // the position. The cast is needed because FindSegment gives a const pointer and
        // InsertStop changes the list.
        if (!gradient->selectedStop)
            Gradients::InsertStop(gradient, const_cast<GradientStop*>(Gradients::FindSegment(gradient, t)),
                                  t);
    }
    else if (y >= kStripHeight - 12)
        m_working->SelectMidpointNear(m_index, t);
    Redraw();
    UpdateStopControls();
}

// Drags whatever the press selected. A stop pulled above the strip is deleted and its colour
// remembered; when the pointer comes back down, a new stop with that colour is inserted at the new
// place. Releasing the button while above leaves it deleted.
void TGradientEditor::EditorMouseMove(int x, int y)
{
    Gradient* gradient = Edited();
    if (!gradient)
        return;
    const uint32_t t = PositionAt(x);
    // m_lifted is tested too, since the stop being dragged is out of the list for as long as the
    // pointer stays above.
    if (gradient->selectedStop || m_lifted)
    {
        if (m_lifted && y < 0)
            return;
        // With only two stops none can be lifted, so the pull upwards falls through to the last
        // branch and just moves the stop sideways.
        if (!m_lifted && y < 0 && Gradients::GetStopCount(gradient) > 2)
        {
            m_liftedColor = gradient->selectedStop->color;
            Gradients::DeleteStop(gradient, gradient->selectedStop);
            m_lifted = true;
        }
        else if (m_lifted)
        {
            GradientStop* segment = const_cast<GradientStop*>(Gradients::FindSegment(gradient, t));
            // Relies on InsertStop selecting the stop it makes, which is how the colour reaches
            // the right one and how the drag goes on with the next move.
            if (Gradients::InsertStop(gradient, segment, t))
                gradient->selectedStop->color = m_liftedColor;
            m_lifted = false;
        }
        else
            m_working->MoveSelectedStop(m_index, t);
    }
    else if (gradient->selectedSegment)
        m_working->MoveSelectedMidpoint(m_index, t);
    Redraw();
}

void TGradientEditor::EditorMouseUp()
{
    // Ends a lift: a stop still above the strip is not brought back by later moves. The controls
    // are refreshed here because EditorMouseMove leaves them alone during the drag.
    m_lifted = false;
    UpdateStopControls();
    UpdateStatus();
}

void TGradientEditor::EditorDblClick()
{
    Gradient* gradient = Edited();
    if (!gradient)
        return;
    POINT cursor;
    // The double-click event carries no coordinates, so they come from the cursor. The paint box
    // has no window of its own; the point is converted for its parent and then shifted by the
    // strip's corner.
    GetCursorPos(&cursor);
    ::ScreenToClient(Editor->GetParent()->GetHandle(), &cursor);
    const int x = cursor.x - kStripLeft, y = cursor.y - kStripTop;
    const uint32_t t = PositionAt(x);
    if (y <= kStopRowBottom)
    {
        m_working->SelectStopNear(m_index, t);
        UpdateStopControls();
        Redraw();
        // The first press of the double click may have inserted this stop, so a double click on a
        // free place makes a stop and asks for its colour at once.
        if (gradient->selectedStop)
            ColorClick(ColorSwatch.get());
    }
    else if (y >= kStripHeight - 12)
    {
        m_working->SelectMidpointNear(m_index, t);
        Redraw();
    }
}

void TGradientEditor::ColorClick(GcButton*)
{
    Gradient* gradient = Edited();
    GradientStop* stop = gradient ? gradient->selectedStop : nullptr;
    if (!stop)
        return;
    // The colour dialog works on the colour itself; the swatch shows it corrected again after.
    ColorSwatch->SetColor(SwapRedBlue(stop->color & 0xffffff));
    ColorSwatch->Choose();
    // Only the low 24 bits are replaced; the top byte keeps the opacity.
    stop->color = (stop->color & 0xff000000u) | SwapRedBlue(ColorSwatch->GetColor() & 0xffffff);
    gradient->modified = true;
    UpdateStopControls();
    Redraw();
}

// Writes a percentage into the top byte of the selected stop's colour, cutting the fraction: 50
// becomes 127 and 100 becomes 255. The clamp keeps the value within one byte, whatever was typed
// in the field.
void TGradientEditor::SetTransparency(int percent)
{
    Gradient* gradient = Edited();
    GradientStop* stop = gradient ? gradient->selectedStop : nullptr;
    if (!stop || m_showingControls)
        return;
    percent = std::clamp(percent, 0, 100);
    stop->color = (stop->color & 0xffffff) | static_cast<uint32_t>(percent * 255 / 100) << 24;
    gradient->modified = true;
    Redraw();
}

void TGradientEditor::TranspEditChange()
{
    // The arrows take over the typed value, so that their next step starts from it.
    TranspEditA->SetPosition(TranspEdit->GetPosition());
    SetTransparency(TranspEdit->GetPosition());
}

void TGradientEditor::TranspArrowClick()
{
    const int shown = TranspEditA->GetPosition();
    // Setting the field may already bring the value to the stop through TranspEditChange; the call
    // below then writes the same number again.
    TranspEdit->SetPosition(shown);
    SetTransparency(shown);
}

// An empty name is refused without a message. The length must stay below the size of the name
// array, which leaves room for the terminator. Names are compared with those in the working copy
// only, so the name of a gradient removed in this session is free again, while in a rename the
// gradient's present name still counts as taken.
bool TGradientEditor::CheckName(const GString& name)
{
    if (name.GetLength() == 0)
        return false;
    if (!Gradients::IsPlainName(name.GetData()) ||
        name.GetLength() >= static_cast<int>(sizeof(Gradient::name)))
    {
        ShowMessageBox(LoadRStrGString(kInadmissible), MsgButtonsOk, MsgIconWarning, false, GString());
        return false;
    }
    for (int i = 0; m_working && i < m_working->GetCount(); ++i)
        if (SameLowerCase(m_working->GetGradient(i)->name, name.GetData()))
        {
            ShowMessageBox(LoadRStrGString(kExists), MsgButtonsOk, MsgIconWarning, false, GString());
            return false;
        }
    return true;
}

// The answer stays in force for later editors until another is set; an empty one brings the dialog
// back.
void TGradientEditor::SetNameAnswerForTests(NameAnswer answer)
{
    s_nameAnswer = std::move(answer);
}

// Asks until CheckName accepts, offering the refused text again each time. An empty result means
// cancelled, and the callers then change nothing. A set answer function has to give a different
// name or an empty one after a refusal, or the loop does not end.
GString TGradientEditor::AskName(int caption, const GString& text)
{
    GString label = LoadRStrGString(kName);
    label += ":";
    GString name = text;
    for (;;)
    {
        if (s_nameAnswer)
        {
            name = s_nameAnswer(caption, name);
            if (name.GetLength() == 0)
                return GString();
        }
        else
        {
            TEditDlg dialog(this, label, LoadRStrGString(caption));
            dialog.SetText(name);
            if (dialog.RunModal() != 1)
                return GString();
            name = dialog.GetText();
        }
        if (CheckName(name))
            return name;
    }
}

// Hands the gradient over from one library to the other instead of freeing it, because FormClose
// needs it to find its file. Nothing on disk changes until then.
void TGradientEditor::MoveToRemoved(int index)
{
    if (Gradient* gradient = m_working->RemoveAt(index))
        m_removed->Append(gradient);
}

void TGradientEditor::NewButtonClick(GcButton*)
{
    if (!m_working)
        return;
    const GString name = AskName(kNewGradient, GString());
    if (name.GetLength() == 0)
        return;
    Gradient* gradient = Gradients::CreateDefault();
    std::strncpy(gradient->name, name.GetData(), sizeof(gradient->name) - 1);
    m_working->Append(gradient);
    // The place is looked up after the append, so the code does not depend on where the library
    // puts a new gradient.
    m_index = m_working->IndexOf(gradient);
    FillGrid();
    Redraw();
    UpdateStopControls();
}

void TGradientEditor::CopyButtonClick(GcButton*)
{
    if (!Edited())
        return;
    const GString name = AskName(kCopyGradient, GString());
    if (name.GetLength() == 0)
        return;
    Gradient* gradient = Gradients::CopyGradient(Edited());
    // The copy brings the old name with it, and strncpy below never writes the last byte. Clearing
    // the array first makes sure that even the longest allowed name is terminated.
    std::memset(gradient->name, 0, sizeof(gradient->name));
    std::strncpy(gradient->name, name.GetData(), sizeof(gradient->name) - 1);
    gradient->modified = true;
    m_working->Append(gradient);
    m_index = m_working->IndexOf(gradient);
    FillGrid();
    Redraw();
    UpdateStopControls();
}

void TGradientEditor::DeleteButtonClick(GcButton*)
{
    // The last gradient cannot be deleted, so the working copy does not become empty here.
    if (!m_working || m_working->GetCount() < 2)
        return;
    if (ShowMessageBox(LoadRStrGString(kReallyDelete), MsgButtonsOkCancel, MsgIconWarning, false,
                       GString()) != MsgAnswerOk)
        return;
    MoveToRemoved(m_index);
    // The index stays and now shows the gradient that followed; after deleting the last of four,
    // index 3 becomes 2.
    m_index = std::min(m_index, m_working->GetCount() - 1);
    FillGrid();
    Redraw();
    UpdateStopControls();
}

// A rename is a copy under the new name plus a removal of the old gradient. On OK the old file is
// therefore deleted and the copy, marked as modified, is written under its new name.
void TGradientEditor::RenameButtonClick(GcButton*)
{
    Gradient* old = Edited();
    if (!old)
        return;
    const GString name = AskName(kRenameGradient, GString(old->name));
    if (name.GetLength() == 0)
        return;
    Gradient* gradient = Gradients::CopyGradient(old);
    std::memset(gradient->name, 0, sizeof(gradient->name));
    std::strncpy(gradient->name, name.GetData(), sizeof(gradient->name) - 1);
    gradient->modified = true;
    // Has to come before m_index changes, as it still points at the old gradient here.
    MoveToRemoved(m_index);
    m_working->Append(gradient);
    m_index = m_working->IndexOf(gradient);
    FillGrid();
    Redraw();
    UpdateStopControls();
}

void TGradientEditor::OkButtonClick(GcButton*)
{
    // Nothing is saved at this point; FormClose does the work when it finds this result.
    SetModalResult(1);
}

void TGradientEditor::CancelButtonClick(GcButton*)
{
    SetModalResult(2);
}

// With OK, deletes the files of removed gradients, writes the modified ones and replaces the
// program's library. With another result it only drops the working copy, and the library and its
// files stay as they were. m_index survives, so the caller can still read it.
void TGradientEditor::FormClose()
{
    m_ready = false;
    if (GetModalResult() == 1 && m_working)
    {
        for (int i = 0; i < m_removed->GetCount(); ++i)
        {
            // Deleted before the writes, so a gradient made again under a removed name keeps its
            // new file.
            const GFileName path = m_working->GetFilePath(m_removed->GetGradient(i));
            // A gradient made and removed in the same session has no file yet, so there may be
            // nothing to delete.
            if (path.GetLength() > 0 && path.FileExists())
                path.Delete();
        }
        m_working->SaveModified();
        // A gradient that could not be written stays modified in the new library, so the next OK
        // tries it again.
        auto replacement = std::make_unique<Gradients>(m_working.get());
        for (int i = 0; i < replacement->GetCount(); ++i)
            replacement->GetGradient(i)->modified = m_working->GetGradient(i)->modified;
        // This frees the former library, so the current gradient is set right after it, to one in
        // the new library. m_index still fits because the replacement has the same order as the
        // working copy.
        m_library = std::move(replacement);
        Gradients::SetCurrentGradient(m_library->GetGradient(m_index));
    }
    m_working.reset();
    m_removed.reset();
}
