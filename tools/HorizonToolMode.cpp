/*
 * Measures the slope of a dragged line and rotates the picture by the resulting angle. The press
 * stores the start, moves redraw the line and show the angle, and the release computes it again
 * from the stored start and the release point. The overlay list refers to the tool's own line from
 * construction to destruction.
 */
#include "HorizonToolMode.h"

#include "Picture.h"
#include "PictureCommands.h"
#include "RStr.h"
#include "SkinForm.h"
#include "ToolView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
HorizonToolMode::PanelFactory& TheFactory()
{
    static HorizonToolMode::PanelFactory factory;
    return factory;
}
} // namespace

void HorizonToolMode::SetPanelFactory(PanelFactory factory)
{
    TheFactory() = std::move(factory);
}

HorizonToolMode::HorizonToolMode()
{
    // The factory is asked only here, so one set later does not reach this tool.
    if (TheFactory())
        m_panel.reset(TheFactory()(this));
    m_line.SetVisible(false);
    GetOverlays().push_back(&m_line);
}

HorizonToolMode::~HorizonToolMode()
{
    OverlayObjectVector& overlays = GetOverlays();
    // The list holds a pointer to the member, which must be gone before m_line is destroyed.
    overlays.erase(std::remove(overlays.begin(), overlays.end(), &m_line), overlays.end());
}

ToolParamsDlg* HorizonToolMode::GetParamsDialog() const
{
    return m_panel ? m_panel->GetDialog() : nullptr;
}

double HorizonToolMode::LevellingAngle(const GPoint& start, const GPoint& end)
{
    constexpr double pi = std::numbers::pi;
    // The right end minus the left one; a vertical line's right end is its start.
    const bool endIsRight = end.x > start.x;
    const GPoint& right = endIsRight ? end : start;
    const GPoint& left = endIsRight ? start : end;
    const double dx = double(right.x) - left.x;
    const double dy = double(right.y) - left.y;
    // The additions below bring a into [0, 2 pi), so the result is never 0. A line from (0, 0) to
    // (100, 10) has a = 0.0997 and returns 6.1835; one to (100, -10) has a = 6.1835 and returns
    // 0.0997.
    double a = dx != 0 ? std::atan(dy / dx) : pi / 2;
    if (dy < 0 && dx > 0)
        a += 2 * pi;
    else if (dy < 0 && dx == 0)
        a += pi;
    return 2 * pi - a;
}

GString HorizonToolMode::TurnText(double angle)
{
    const double degrees = angle * 180 / std::numbers::pi;
    // LevellingAngle yields at most 90 degrees or at least 270, so 90 separates the two
    // directions: 354.29 is shown as 5.71.
    const bool right = degrees > 90;
    GString text = LoadRStrGString(right ? kRotateRightId : kRotateLeftId);
    text += ": ";
    text += GString(right ? 360 - degrees : degrees, 2);
    return text;
}

void HorizonToolMode::OnMouseDown(ToolView*, const GPoint&, const GPoint& picture, ShiftState, int button)
{
    if (button != ButtonLeft)
        return;
    BeginDrag();
    m_start = picture;
    m_line.SetLine(picture, picture);
    m_line.SetVisible(true);
}

void HorizonToolMode::OnMouseMove(ToolView*, const GPoint&, const GPoint& picture, ShiftState)
{
    SkinForm::SetMouseCursor(static_cast<GMouseCursorIcon>(kCursor));
    GString status = GetBaseStatusText(picture);
    if (IsDragging())
    {
        m_line.SetLine(m_start, picture);
        status += "   ";
        status += TurnText(LevellingAngle(m_start, picture));
        status += "°";
    }
    SetStatusText(status);
}

void HorizonToolMode::OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState,
                                int button)
{
    if (button == ButtonLeft)
    {
        SetStatusText(GetBaseStatusText(picture));
        m_line.SetVisible(false);
        BV::Picture* shown = view ? view->GetPicture() : nullptr;
        // Equal heights leave no slope to correct, which also keeps a plain click from turning the
        // picture.
        if (IsDragging() && picture.y != m_start.y && shown)
        {
            const bool noBorders = m_panel && m_panel->IsNoBorders();
            const bool keepAspect = m_panel && m_panel->IsKeepAspectRatio();
            PictureCommands::Rotate(*shown, noBorders ? 1 : 0, keepAspect ? 1 : 0,
                                    LevellingAngle(m_start, picture));
        }
    }
    else if (button == ButtonRight && view)
        view->ShowLayerMenu(window, false);
    // Any button's release ends the drag, but only after the test of IsDragging above.
    EndDrag();
}
