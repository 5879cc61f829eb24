/*
 * Turns the mouse gestures of a brush tool into one paint session per stroke. The press pushes a
 * session on the picture, moves draw segments from m_lastPoint to the pointer, and the release
 * pops the session with a commit. In line mode moves only stretch the m_line overlay, m_lastPoint
 * stays at the press, and the whole segment is painted at the release. Derived tools choose the
 * effect and can still refuse the stroke through PrepareEffect.
 */
#include "PaintToolMode.h"

#include "Layer.h"
#include "LayerBrush.h"
#include "PaintModalSession.h"
#include "Picture.h"
#include "RStr.h"
#include "SkinForm.h"
#include "ToolView.h"

#include <new>

PaintToolMode::PaintToolMode()
{
    const Library& library = GetLibrary();
    // The hook gets a tool whose derived part is not built yet, so it must not call
    // GetBrushEffectId, which is still pure virtual here.
    if (library.makePaintPanel)
        m_ownPanel = library.makePaintPanel(this);
    SetPanel(m_ownPanel);
}

PaintToolMode::~PaintToolMode()
{
    // The brush's listener calls into the panel: none from here on.
    SetPanel(nullptr);
    delete m_ownPanel;
}

ToolParamsDlg* PaintToolMode::GetParamsDialog() const
{
    return m_ownPanel ? m_ownPanel->GetDialog() : nullptr;
}

GString PaintToolMode::GetActionName() const
{
    return LoadRStrGString(GetToolModeId() == 14 ? kCrayonName : kPaintName);
}

bool PaintToolMode::IsLineMode() const
{
    return GetPanel() && GetPanel()->IsLineMode();
}

GString PaintToolMode::LineStatusText(const GPoint& start, const GPoint& end)
{
    GString text;
    // From (10,20) to (13,18) this gives "(10,20)->(13,18)  [3,-2]".
    text.Format("(%d,%d)->(%d,%d)  [%d,%d]", start.x, start.y, end.x, end.y, end.x - start.x,
                end.y - start.y);
    return text;
}

void PaintToolMode::ShowLineStatus(const GPoint& end) const
{
    SetStatusText(LineStatusText(m_lastPoint, end) + " " + GetStatusHint());
}

void PaintToolMode::OnMouseDown(ToolView* view, const GPoint&, const GPoint& picture, ShiftState shift,
                                int button)
{
    // A press while the other main button is held is ignored, so a running stroke keeps its one
    // session.
    if (button == ButtonMiddle || (button == ButtonRight && (shift & LeftButton)) ||
        (button == ButtonLeft && (shift & RightButton)) || !CanPaint())
        return;
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (!pic)
        return;
    BV::Layer* layer = pic->GetCurrentLayer();
    // A mix of 30 becomes transparency 70; without a panel the mix counts as 100, giving
    // transparency 0.
    const Panel* panel = GetPanel();
    // The mix field is the painted layer's opacity; the session takes a transparency.
    const int transparency = 100 - (panel ? panel->GetMixTransp() : 100);
    auto* session = new (std::nothrow) PaintModalSession(
        pic, layer, GetBrushEffectId(), GetBrushEffectParams(), GetToolBrush(), GetActionName(),
        static_cast<signed char>(panel ? panel->GetMixOp() : 0), transparency);
    // A refused session is deleted by the picture.
    if (!session || !pic->PushModalSession(session))
        return;
    BeginDrag();
    // Asked only after the push, when the layer carries the session's effect. A refusal must undo
    // both steps: the session is cancelled and the drag ended.
    if (!PrepareEffect(layer ? layer->GetEffect() : nullptr))
    {
        pic->PopModalSession(BV::Picture::PopCancel);
        EndDrag();
        return;
    }
    m_lastPoint = picture;
    if (IsLineMode())
    {
        m_line.SetLine(picture, picture);
        return;
    }
    const unsigned char mode = button == ButtonRight ? LayerBrush::DabErase : LayerBrush::DabPaint;
    // A segment of zero length, so that the press paints without waiting for a move.
    pic->DrawLine(picture, picture, GetToolBrush(), mode);
    view->SetPaintRepeat(true);
}

void PaintToolMode::OnMouseMove(ToolView* view, const GPoint&, const GPoint& picture, ShiftState shift)
{
    m_outline.SetPosition(P2D(picture.x, picture.y));
    SetStatusText(GetBaseStatusText(picture) + " " + GetStatusHint());
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (!pic)
        return;
    // The layer under the pointer is the topmost object there, else the background (index 0).
    const bool onCurrent = pic->GetObjectIndexAt(picture) == pic->GetCurrentLayerIndex();
    SkinForm::SetMouseCursor(onCurrent ? kCrossCursor : kNotAllowedCursor);
    if (!IsStroking())
        return;
    if (IsLineMode())
    {
        m_line.SetEnd(picture);
        ShowLineStatus(picture);
        return;
    }
    const bool left = (shift & LeftButton) != 0;
    const bool right = (shift & RightButton) != 0;
    // With both buttons down nothing is drawn, yet m_lastPoint still follows the pointer, so the
    // next segment does not bridge the gap.
    if (left != right)
        pic->DrawLine(m_lastPoint, picture, GetToolBrush(),
                      right ? LayerBrush::DabErase : LayerBrush::DabPaint);
    m_lastPoint = picture;
}

void PaintToolMode::OnMouseUp(ToolView* view, const GPoint&, const GPoint& picture, ShiftState shift,
                              int button)
{
    // While another main button is still down the stroke goes on; the last release ends it.
    if (button == ButtonMiddle || (shift & (LeftButton | RightButton)))
        return;
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (IsLineMode())
    {
        ShowLineStatus(picture);
        if (IsStroking() && pic)
        {
            m_line.SetVisible(false);
            pic->DrawLine(m_lastPoint, picture, GetToolBrush(),
                          button == ButtonRight ? LayerBrush::DabErase : LayerBrush::DabPaint);
        }
    }
    else if (view)
        view->SetPaintRepeat(false);
    if (!IsStroking())
        return;
    EndDrag();
    if (pic)
        pic->PopModalSession(BV::Picture::PopCommit);
}
