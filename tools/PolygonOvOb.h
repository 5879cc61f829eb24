// An open path through picture points: the lasso's polygon while it is drawn. No closing segment;
// the last point's own pixel is not drawn.
#pragma once
#include "GPolygon.h"
#include "OverlayObject.h"

#include <cstddef>

class PolygonOvOb : public OverlayObject
{
  public:
    using const_iterator = GPolygon::const_iterator;

    // These change the points and show the path.
    void AddPoint(const GPoint& point);
    // Appends the points of the range after the last point.
    void InsertPoints(const_iterator first, const_iterator last);
    // Removes the points from the position to the end.
    void EraseFrom(const_iterator position);
    // Replaces the last point; nothing when there is none.
    void SetLastPoint(const GPoint& point);
    void Clear();
    void SetPolygon(const GPolygon& polygon);
    // Replaces the points without showing the path.
    void AssignPolygon(const GPolygon& polygon) { m_points = polygon; }

    size_t GetPointCount() const { return m_points.size(); }
    // The list must not be empty.
    GPoint GetFirstPoint() const { return m_points.front(); }
    GPoint GetLastPoint() const { return m_points.back(); }
    const_iterator GetPoints() const { return m_points.begin(); }
    const_iterator GetPointsEnd() const { return m_points.end(); }
    const GPolygon& GetPolygon() const { return m_points; }

    GRect GetBounds() const override;
    void Draw(const OverlayDrawContext& context) override;

  private:
    GPolygon m_points;
};
