/*
 * Turns a left click into one recorded flood fill: the press selects the object under the point,
 * reads the panel's settings and the picture's colour there, and hands both to PictureCommands.
 * The panel comes from a factory shared by the tool's instances, which has to be set before a tool
 * is constructed, as only the constructor calls it.
 */
#include "FloodFillToolMode.h"

#include "Picture.h"
#include "PictureCommands.h"
#include "SkinForm.h"
#include "ToolView.h"

namespace
{
FloodFillToolMode::PanelFactory& TheFactory()
{
    static FloodFillToolMode::PanelFactory factory;
    return factory;
}
} // namespace

void FloodFillToolMode::SetPanelFactory(PanelFactory factory)
{
    TheFactory() = std::move(factory);
}

FloodFillToolMode::FloodFillToolMode()
{
    // Calling an empty std::function would throw, so without a factory the panel stays null.
    if (TheFactory())
        m_panel.reset(TheFactory()(this));
}

FloodFillToolMode::~FloodFillToolMode() = default;

ToolParamsDlg* FloodFillToolMode::GetParamsDialog() const
{
    return m_panel ? m_panel->GetDialog() : nullptr;
}

void FloodFillToolMode::OnMouseDown(ToolView* view, const GPoint&, const GPoint& picture, ShiftState,
                                    int button)
{
    if (button != ButtonLeft)
        return;
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (!pic)
        return;
    // This runs before the bounds check, so a click outside the picture still reaches it.
    SelectObjectAt(pic, picture);
    MagicWandParams params = m_panel ? m_panel->GetParams() : MagicWandParams{};
    params.color = pic->GetColorAt(picture, false).GetARGB();
    // Around the picture there is nothing to fill, and no step to record.
    if (!pic->GetRect().Contains(picture))
        return;
    const int mixOp = m_panel ? m_panel->GetMixOp() : 0;
    // The field is the opacity; the fill takes a transparency.
    const int transparency = 100 - (m_panel ? m_panel->GetMixTransp() : 100);
    // A strength of 70 arrives here as transparency 30; without a panel it is 0.
    PictureCommands::FloodFill(*pic, true, picture, params, static_cast<signed char>(mixOp), transparency);
}

void FloodFillToolMode::OnMouseMove(ToolView*, const GPoint&, const GPoint& picture, ShiftState)
{
    SkinForm::SetMouseCursor(static_cast<GMouseCursorIcon>(kCursor));
    SetStatusText(GetBaseStatusText(picture));
}

void FloodFillToolMode::OnMouseUp(ToolView* view, const GPoint& window, const GPoint&, ShiftState, int button)
{
    if (button == ButtonRight && view)
        view->ShowLayerMenu(window, false);
}
