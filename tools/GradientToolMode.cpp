#include "GradientToolMode.h"

#include "Core.h"
#include "Effect.h"
#include "Layer.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "RStr.h"
#include "SkinForm.h"
#include "ToolView.h"

#include <algorithm>

namespace
{
GradientToolMode::PanelFactory& TheFactory()
{
    static GradientToolMode::PanelFactory factory;
    return factory;
}
} // namespace

void GradientToolMode::SetPanelFactory(PanelFactory factory)
{
    TheFactory() = std::move(factory);
}

GradientToolMode::GradientToolMode()
{
    if (TheFactory())
        m_panel.reset(TheFactory()(this));
    m_line.SetVisible(false);
    GetOverlays().push_back(&m_line);
}

GradientToolMode::~GradientToolMode()
{
    OverlayObjectVector& overlays = GetOverlays();
    overlays.erase(std::remove(overlays.begin(), overlays.end(), &m_line), overlays.end());
}

ToolParamsDlg* GradientToolMode::GetParamsDialog() const
{
    return m_panel ? m_panel->GetDialog() : nullptr;
}

void GradientToolMode::OnMouseDown(ToolView*, const GPoint&, const GPoint& picture, ShiftState, int button)
{
    if (button != ButtonLeft)
        return;
    BeginDrag();
    m_line.SetLine(picture, picture);
}

void GradientToolMode::OnMouseMove(ToolView* view, const GPoint&, const GPoint& picture, ShiftState)
{
    const BV::Picture* pic = view ? view->GetPicture() : nullptr;
    // The fill always goes into the current layer: elsewhere the cursor says so.
    const bool onCurrent = pic && pic->GetObjectIndexAt(picture) == pic->GetCurrentLayerIndex();
    SkinForm::SetMouseCursor(static_cast<GMouseCursorIcon>(onCurrent ? kCursor : kNotAllowedCursor));
    GString status = GetBaseStatusText(picture);
    if (Core::IsEffectSessionActive())
    {
        status += " ";
        status += LoadRStrGString(kSessionHintId);
    }
    SetStatusText(status);
    if (IsDragging())
        m_line.SetEnd(picture);
}

void GradientToolMode::OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState,
                                 int button)
{
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (button == ButtonLeft)
    {
        SetStatusText(GetBaseStatusText(picture));
        if (IsDragging() && pic)
            Fill(*pic, m_line.GetStart(), picture);
    }
    else if (button == ButtonRight && view)
        view->ShowLayerMenu(window, false);
    // A drag that another button ended leaves no line behind.
    m_line.SetVisible(false);
    EndDrag();
}

void GradientToolMode::Fill(BV::Picture& picture, const GPoint& start, const GPoint& end) const
{
    if (!m_panel)
        return;
    const int index = picture.GetCurrentLayerIndex();
    const bool inSession = Core::IsEffectSessionActive();
    EffectId effectId = kEffectIdPaint;
    if (inSession)
    {
        // The gradient becomes the transparency of the effect on the layer; a layer without one
        // (the session runs on another) has nothing to take it.
        BV::Layer* layer = picture.GetLayer(index);
        Effect* effect = layer ? layer->GetEffect() : nullptr;
        if (!effect)
            return;
        effectId = effect->GetId();
    }
    // The action reads the fill while it is recorded; the copy lives until then.
    const GradientFill fill = m_panel->GetFill();
    // The field is the opacity; the effect takes a transparency.
    PictureCommands::FillGradient(picture, index, effectId, inSession ? 1 : 0, start, end, &fill,
                                  static_cast<signed char>(m_panel->GetMixOp()),
                                  100 - m_panel->GetMixTransp());
}
