/*
 * Behaviour shared by the tools: brush ownership, the drag flag, status text, pixel snapping and
 * picking the object under a point. A library brush arrives as a copy made through g_toolModeHost
 * and passes through SetBrush, which deletes the held brush before it tells the tool and the brush
 * dialog of the change.
 */
#include "ToolMode.h"

#include "Core.h"
#include "Layer.h"
#include "LayerBrush.h"
#include "Picture.h"
#include "ToolModeHost.h"
#include "ToolView.h"

#include <algorithm>

ToolMode::~ToolMode()
{
    delete m_brush;
}

void ToolMode::OnCurrentLayerChanged(ToolView* view)
{
    if (view)
        view->InvalidateAll();
}

void ToolMode::BeginDrag()
{
    if (m_brush)
        m_brush->BeginStroke();
    m_dragging = true;
}

void ToolMode::SetBrush(LayerBrush* brush)
{
    // Without this check, setting the held brush again would delete it and keep the dangling
    // pointer.
    if (brush == m_brush)
        return;
    delete m_brush;
    m_brush = brush;
    OnBrushChanged();
    Core::RefreshBrushDialog();
}

void ToolMode::SetBrushByName(const GString& name)
{
    if (LayerBrush* copy = g_toolModeHost.CloneLibraryBrush(name))
        SetBrush(copy);
}

void ToolMode::SetStatusText(const GString& text)
{
    g_toolModeHost.StatusText(text);
}

GString ToolMode::GetBaseStatusText(const GPoint& picture)
{
    GString text;
    text.Format("  (%d,%d)", picture.x, picture.y);
    return text;
}

GPoint ToolMode::SnapToPixel(ToolView* view, const GPoint& window, const GPoint& picture)
{
    GPoint p = picture;
    if (!view)
        return p;
    // With pixel 10 spanning window 80 to 88, a pointer at 85 gives 3 < 5 and so pixel 11; at 84
    // the tie keeps 10.
    const GPoint a = view->PictureToWindow(picture);
    const GPoint b = view->PictureToWindow(GPoint(picture.x + 1, picture.y + 1));
    // Nearer the next pixel's edge than this one's: the next pixel.
    if (b.x - window.x < window.x - a.x)
        ++p.x;
    if (b.y - window.y < window.y - a.y)
        ++p.y;
    if (const BV::Picture* shown = view->GetPicture())
    {
        const GPoint size = shown->GetSize();
        p.x = std::clamp(p.x, 0, std::max(size.x - 1, 0));
        p.y = std::clamp(p.y, 0, std::max(size.y - 1, 0));
    }
    return p;
}

BV::Layer* ToolMode::SelectObjectAt(BV::Picture* picture, const GPoint& point)
{
    if (!picture)
        return nullptr;
    BV::Layer* object = picture->FindObjectAt(point);
    if (object != picture->GetCurrentObject())
        picture->SetCurrentLayer(object ? picture->IndexOfLayer(object) : 0);
    return object;
}
