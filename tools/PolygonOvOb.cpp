/*
 * Holds an open path of picture points and draws it as joined lines over the picture's window. The
 * editing methods change the points first and then call Update(false), so the update already finds
 * the new path. Points stay in picture coordinates and are converted to window coordinates only
 * for bounds and drawing.
 */
#include "PolygonOvOb.h"

#include "OverlayView.h"
#include "PixMapARGB32.h"

#include <algorithm>

void PolygonOvOb::AddPoint(const GPoint& point)
{
    m_points.push_back(point);
    Update(false);
}

void PolygonOvOb::InsertPoints(const_iterator first, const_iterator last)
{
    // A copy first: the range may lie in this polygon.
    const GPolygon added(first, last);
    m_points.insert(m_points.end(), added.begin(), added.end());
    Update(false);
}

// The position must come from this polygon's own points; GetPointsEnd() removes nothing.
void PolygonOvOb::EraseFrom(const_iterator position)
{
    m_points.erase(position, m_points.cend());
    Update(false);
}

void PolygonOvOb::SetLastPoint(const GPoint& point)
{
    if (m_points.empty())
        return;
    m_points.back() = point;
    Update(false);
}

void PolygonOvOb::Clear()
{
    m_points.clear();
    Update(false);
}

void PolygonOvOb::SetPolygon(const GPolygon& polygon)
{
    m_points = polygon;
    Update(false);
}

GRect PolygonOvOb::GetBounds() const
{
    const OverlayView* view = GetView();
    if (!view || m_points.empty())
        return GRect();
    // Starting from the first point needs no dummy limits: points (5,9) and (2,4) give the box
    // 2,4,5,9.
    GRect box(m_points.front(), m_points.front());
    for (const GPoint& p : m_points)
    {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return view->PictureRectToWindow(box, true);
}

void PolygonOvOb::Draw(const OverlayDrawContext& context)
{
    const OverlayView* view = GetView();
    if (!view || !context.target || m_points.size() < 2)
        return;
    // Each converted end serves as the next start, so three points give two lines. Subtracting the
    // origin turns window coordinates into the target's.
    GPoint from = view->PictureToWindow(m_points.front()) - context.origin;
    for (size_t k = 1; k < m_points.size(); ++k)
    {
        const GPoint to = view->PictureToWindow(m_points[k]) - context.origin;
        context.target->DrawLine(from, to);
        from = to;
    }
}
