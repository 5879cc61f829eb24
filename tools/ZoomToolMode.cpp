/*
 * Turns mouse input in the picture into zoom changes of the view. A left press anchors a rubber
 * band, moves stretch it, and the release either steps the zoom (a click) or fits the dragged area
 * to the window; a right release opens the view menu. The band is an overlay registered for the
 * life of the tool. The static zoom commands go through one shared table of function pointers that
 * SetCommands fills.
 */
#include "ZoomToolMode.h"

#include "Core.h"
#include "GObsBool.h"
#include "SkinForm.h"
#include "ToolView.h"

#include <algorithm>
#include <cstdlib>

namespace
{

ZoomToolMode::Commands s_commands;

void Run(void (*command)())
{
    // A command left null is skipped, so the zoom call that uses it does nothing.
    if (command)
        command();
}

// The main window's option to fit a restored window to the zoomed picture.
bool AdaptWindowSize()
{
    Core* core = Core::GetCore();
    return core && core->GetAdaptWindowSize().Get();
}

} // namespace

void ZoomToolMode::SetCommands(const Commands& commands)
{
    s_commands = commands;
}

ZoomToolMode::ZoomToolMode()
{
    GetOverlays().push_back(&m_band);
}

ZoomToolMode::~ZoomToolMode()
{
    OverlayObjectVector& overlays = GetOverlays();
    // The list holds the bare address of a member, so the entry must go before m_band is
    // destroyed.
    overlays.erase(std::remove(overlays.begin(), overlays.end(), &m_band), overlays.end());
}

// Relies on kZoomSteps ascending. The strict comparison moves a zoom that already sits on a step
// to the next one; at or above the last step the result is the last.
double ZoomToolMode::StepIn(double zoom)
{
    for (const double step : kZoomSteps)
        if (step > zoom)
            return step;
    return kZoomSteps.back();
}

double ZoomToolMode::StepOut(double zoom)
{
    for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
        if (*it < zoom)
            return *it;
    return kZoomSteps.front();
}

void ZoomToolMode::Zoom100()
{
    Run(s_commands.zoom100);
}

void ZoomToolMode::ZoomWholePic()
{
    Run(s_commands.zoomWholePic);
}

void ZoomToolMode::ZoomToSelection()
{
    Run(s_commands.zoomToSelection);
}

void ZoomToolMode::ZoomToObject()
{
    Run(s_commands.zoomToObject);
}

void ZoomToolMode::OnMouseDown(ToolView*, const GPoint&, const GPoint& picture, unsigned char, int button)
{
    if (button != ButtonLeft)
        return;
    BeginDrag();
    m_band.SetRect(GRect::FromPoint(picture));
}

void ZoomToolMode::OnMouseMove(ToolView*, const GPoint&, const GPoint& picture, unsigned char)
{
    SkinForm::SetMouseCursor(kCursor);
    if (!IsDragging())
        return;
    GRect band = m_band.GetRect();
    // Left and top stay at the anchor. With the anchor at 10, pointer 14 gives right 15, taking in
    // the pixel under it, while pointer 6 gives right 6, below left.
    band.right = picture.x >= band.left ? picture.x + 1 : picture.x;
    band.bottom = picture.y >= band.top ? picture.y + 1 : picture.y;
    m_band.SetRect(band);
}

void ZoomToolMode::OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                             int button)
{
    if (button == ButtonLeft && view)
    {
        const GRect band = m_band.GetRect();
        const GPoint a = view->PictureToWindow(GPoint(band.left, band.top));
        const GPoint b = view->PictureToWindow(GPoint(band.right, band.bottom));
        // Hidden before the drag test, so the band goes even if the drag has already ended.
        m_band.SetVisible(false);
        if (IsDragging())
        {
            const double zoom = view->GetZoom();
            // Measured in window pixels, so the click tolerance is the same at any zoom.
            if (std::abs(b.x - a.x) <= kClickDistance && std::abs(b.y - a.y) <= kClickDistance)
                view->SetZoom(shift & ShiftKey ? StepOut(zoom) : StepIn(zoom), picture, AdaptWindowSize());
            else
            {
                const int left = std::min(band.left, picture.x), right = std::max(band.left, picture.x);
                const int top = std::min(band.top, picture.y), bottom = std::max(band.top, picture.y);
                const int w = right - left, h = bottom - top;
                const GPoint client = view->GetSkinClientSize();
                // Example: at zoom 2, a 200 x 100 drag in an 800 x 600 client gives factors 2 and
                // 3; the smaller keeps the whole area in view, at zoom 4. A zero extent counts as
                // factor 10, which avoids the division.
                const double fx = zoom * w != 0 ? client.x / (zoom * w) : 10;
                const double fy = zoom * h != 0 ? client.y / (zoom * h) : 10;
                view->SetZoom(zoom * std::min(fx, fy), GPoint(left + w / 2, top + h / 2), AdaptWindowSize());
            }
        }
    }
    else if (button == ButtonRight && view)
        view->ShowViewMenu(window);
    EndDrag();
}
