/*
 * Turns mouse strokes into dabs on the selection mask. A press takes a snapshot of the selection
 * and clears the stroke record, moves paint in freehand or stretch a line in line mode, and the
 * release records the stroke as an undo step and drops the snapshot. IsStroking ties the three
 * together: a move or release paints nothing unless a press began the stroke. The panel supplies
 * line mode and the combine mode, and without one the tool works freehand and makes new
 * selections.
 */
#include "SelPaintToolMode.h"

#include "Layer.h"
#include "LayerBrush.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "SkinForm.h"
#include "ToolView.h"

namespace
{
constexpr size_t kLibraryBrush = 0;

void SetCursor(int cursor)
{
    SkinForm::SetMouseCursor(static_cast<GMouseCursorIcon>(cursor));
}
} // namespace

SelPaintToolMode::SelPaintToolMode()
{
    const Library& library = GetLibrary();
    if (library.makeSelPaintPanel)
        m_ownPanel = library.makeSelPaintPanel(this);
    // Stays null when the panel does not implement CombinePanel; GetCombineMode then answers 0.
    m_combine = dynamic_cast<CombinePanel*>(m_ownPanel);
    SetPanel(m_ownPanel);
    TakeLibraryBrush(kLibraryBrush);
    if (m_ownPanel)
        m_ownPanel->SyncBrushCombo();
}

SelPaintToolMode::~SelPaintToolMode()
{
    // The brush's listener calls into the panel: none from here on.
    SetPanel(nullptr);
    delete m_ownPanel;
}

ToolParamsDlg* SelPaintToolMode::GetParamsDialog() const
{
    return m_ownPanel ? m_ownPanel->GetDialog() : nullptr;
}

bool SelPaintToolMode::IsLineMode() const
{
    return m_ownPanel && m_ownPanel->IsLineMode();
}

int SelPaintToolMode::GetCombineMode() const
{
    return m_combine ? m_combine->GetCombineMode() : 0;
}

// The right button subtracts in each combine mode; the left one adds in modes 0 and 1.
unsigned char SelPaintToolMode::DabMode(bool rightButton) const
{
    return rightButton || GetCombineMode() == 2 ? LayerBrush::DabSubtractSelection
                                                : LayerBrush::DabAddSelection;
}

void SelPaintToolMode::OnMouseDown(ToolView* view, const GPoint&, const GPoint& picture, ShiftState,
                                   int button)
{
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (!pic || button == ButtonMiddle)
        return;
    BeginDrag();
    // The lookup runs in line mode too, but there a hit does not stop the stroke.
    const bool onObject = SelectObjectAt(pic, picture) != nullptr;
    const bool newMode = GetCombineMode() == 0;
    if (!IsLineMode() && onObject)
    {
        EndDrag();
        SetCursor(kNotAllowedCursor);
        return;
    }
    // Every stroke keeps the selection as it was before the press, whatever the mode, so that its
    // undo step brings back the area the stroke touched.
    pic->TakeSelectionSnapshot();
    pic->GetBrushStroke().clear();
    if (!IsLineMode())
    {
        // A right press in the new mode keeps the old selection, since it is there to take away
        // from it.
        if (newMode && button == ButtonLeft)
        {
            // A running effect's preview was limited by the old selection: it starts again from the
            // pixels before the effect.
            if (BV::Layer* layer = pic->GetCurrentLayer())
                layer->RevertEffectPreview();
            pic->ClearSelectionNow();
            view->InvalidateAll();
        }
        // A line of no length, so that a click without a move still paints.
        pic->DrawLine(picture, picture, GetToolBrush(), DabMode(button == ButtonRight));
        view->SetPaintRepeat(true);
    }
    else
    {
        // Here either button clears the selection, unlike in freehand.
        if (newMode)
        {
            if (BV::Layer* layer = pic->GetCurrentLayer())
                layer->RevertEffectPreview();
            pic->ClearSelectionNow();
        }
        m_line.SetLine(picture, picture);
    }
    // Freehand moves this point along with each segment; line mode leaves it as the fixed start of
    // the line.
    m_lastPoint = picture;
}

void SelPaintToolMode::OnMouseMove(ToolView* view, const GPoint&, const GPoint& picture, ShiftState shift)
{
    m_outline.SetPosition(P2D(picture.x, picture.y));
    SetStatusText(GetBaseStatusText(picture));
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (!pic)
        return;
    const bool held = (shift & (LeftButton | RightButton)) != 0;
    if (!IsLineMode())
    {
        if (held && !pic->GetCurrentObject() && IsStroking())
        {
            SetCursor(kCrossCursor);
            pic->DrawLine(m_lastPoint, picture, GetToolBrush(), DabMode((shift & RightButton) != 0));
            m_lastPoint = picture;
            return;
        }
    }
    else if (held && IsStroking())
    {
        SetCursor(kCrossCursor);
        m_line.SetEnd(picture);
        GString text;
        text.Format("(%d,%d)->(%d,%d)  [%d,%d]", m_lastPoint.x, m_lastPoint.y, picture.x, picture.y,
                    picture.x - m_lastPoint.x, picture.y - m_lastPoint.y);
        SetStatusText(text);
        return;
    }
    // Reached with a button held only when no painting is going on, hence the not-allowed cursor.
    SetCursor(pic->FindObjectAt(picture) || held ? kNotAllowedCursor : kCrossCursor);
}

void SelPaintToolMode::OnMouseUp(ToolView* view, const GPoint&, const GPoint& picture, ShiftState, int button)
{
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (!pic)
        return;
    if (!IsLineMode())
        view->SetPaintRepeat(false);
    else
    {
        SetCursor(pic->FindObjectAt(picture) ? kNotAllowedCursor : kCrossCursor);
        SetStatusText(GetBaseStatusText(picture));
        m_line.SetVisible(false);
        // Line mode paints nothing until now; the whole line goes down at once from the press
        // point to the release.
        if (IsStroking() && button != ButtonMiddle)
            pic->DrawLine(m_lastPoint, picture, GetToolBrush(), DabMode(button == ButtonRight));
    }
    if (!IsStroking())
        return;
    EndDrag();
    LayerBrush* brush = GetToolBrush();
    BrushStroke& stroke = pic->GetBrushStroke();
    // A stroke that left no dabs, or whose bounds lie wholly outside the picture, gets no undo
    // step.
    if (brush && !stroke.empty() && !stroke.GetBounds(*brush).Intersect(pic->GetRect()).IsEmpty())
        PictureCommands::PaintSelection(*pic, pic->GetCurrentLayerIndex(), stroke, brush, 0);
    // Dropped only after the step is recorded, as the step brings back the selection from before
    // the press.
    pic->DropSelectionSnapshot();
    stroke.clear();
}
