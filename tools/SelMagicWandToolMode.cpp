/*
 * A left press does one of two things: on an object it makes that object current and stops,
 * elsewhere inside the picture it reads the colour under the point and hands it with the panel's
 * settings to the flood fill. Moving only sets the cursor and the status text, and both handlers
 * look for an object at the point, so the cursor shows beforehand which of the two a click will
 * do. The panel comes from a factory shared by all wands.
 */
#include "SelMagicWandToolMode.h"

#include "Picture.h"
#include "PictureCommands.h"
#include "SkinForm.h"
#include "ToolView.h"

namespace
{
// Built on first use and empty until SetPanelFactory fills it.
SelMagicWandToolMode::PanelFactory& TheFactory()
{
    static SelMagicWandToolMode::PanelFactory factory;
    return factory;
}
} // namespace

void SelMagicWandToolMode::SetPanelFactory(PanelFactory factory)
{
    TheFactory() = std::move(factory);
}

// The factory is read only here, so it must be set before the tool is made.
SelMagicWandToolMode::SelMagicWandToolMode()
{
    if (TheFactory())
        m_panel.reset(TheFactory()(this));
}

SelMagicWandToolMode::~SelMagicWandToolMode() = default;

ToolParamsDlg* SelMagicWandToolMode::GetParamsDialog() const
{
    return m_panel ? m_panel->GetDialog() : nullptr;
}

void SelMagicWandToolMode::OnMouseDown(ToolView* view, const GPoint&, const GPoint& picture, ShiftState,
                                       int button)
{
    if (button != ButtonLeft)
        return;
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (!pic)
        return;
    if (SelectObjectAt(pic, picture))
    {
        EndDrag();
        SkinForm::SetMouseCursor(static_cast<GMouseCursorIcon>(kNotAllowedCursor));
        return;
    }
    // Outside the picture there is no seed colour: nothing is selected, and the selection stays.
    if (!pic->GetRect().Contains(picture))
        return;
    MagicWandParams params = m_panel ? m_panel->GetParams() : MagicWandParams{};
    // The clicked colour replaces whatever colour the panel's parameters carried.
    params.color = pic->GetColorAt(picture, true).GetARGB();
    // The wand has no subtract mode.
    const unsigned char mode = m_panel && m_panel->GetCombineMode() != 0 ? 1 : 0;
    PictureCommands::SelectFloodFill(*pic, mode, picture, params);
}

void SelMagicWandToolMode::OnMouseMove(ToolView* view, const GPoint&, const GPoint& picture, ShiftState)
{
    const BV::Picture* pic = view ? view->GetPicture() : nullptr;
    const bool onObject = pic && pic->FindObjectAt(picture);
    SkinForm::SetMouseCursor(static_cast<GMouseCursorIcon>(onObject ? kNotAllowedCursor : kCrossCursor));
    SetStatusText(GetBaseStatusText(picture));
}

void SelMagicWandToolMode::OnMouseUp(ToolView* view, const GPoint& window, const GPoint&, ShiftState,
                                     int button)
{
    if (button == ButtonRight && view)
        view->ShowLayerMenu(window, false);
}
