/*
 * Lets the pointer edit a four-cornered frame. A press picks the first zone that contains the
 * point and stores the current shape as the start shape; each dragging move then goes to that
 * zone, which works from the start shape and the pointer. Drag with a button held therefore needs
 * a HitTest before it. The frame's kind decides what the corners and edges do. Corner indexes from
 * -1 to 6 are passed, so the code relies on LayerDeformation taking them round the four corners.
 */
#include "DeformationOvOb.h"

#include "ClipRect.h"
#include "GColor.h"
#include "GLine2D.h"
#include "OverlayView.h"
#include "PixMapARGB32.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
// Half the side of the square a corner or the reference point is grabbed in, window pixels.
constexpr int kGrabReach = 10;

GPoint Truncated(const P2D& p)
{
    return GPoint(int(std::trunc(p.x)), int(std::trunc(p.y)));
}

bool WithinReach(const GPoint& centre, const GPoint& p)
{
    // Half-open on both axes: a centre at 100 accepts 90 to 109, so the area is 20 pixels wide.
    return centre.x - kGrabReach <= p.x && p.x < centre.x + kGrabReach && centre.y - kGrabReach <= p.y &&
           p.y < centre.y + kGrabReach;
}

// The crossing of the two lines; false (nothing written) for parallel lines or equal segments.
bool Cross(const P2D& a0, const P2D& a1, const P2D& b0, const P2D& b1, P2D& at)
{
    return GLine2D(a0, a1).Intersect(GLine2D(b0, b1), at) == GLine2D::Crossing;
}
} // namespace

// ---- GripperZone

void GripperZone::DrawGrip(const OverlayDrawContext& context, const GPoint& window)
{
    if (!context.target)
        return;
    // The point is in window coordinates; subtracting the origin gives the position in the target
    // bitmap.
    const GRect r(window.x - 3 - context.origin.x, window.y - 3 - context.origin.y,
                  window.x + 4 - context.origin.x, window.y + 4 - context.origin.y);
    context.target->FillRect(r, GColor(255, 128, 0, 255));
}

unsigned char GripperZone::CursorForAngle(double degrees)
{
    // A resize cursor looks the same both ways, so angles half a turn apart are folded together.
    // One fold suffices for -180 to 360: 225 becomes 45 and gives GripSizeNESW, -45 becomes 135
    // and gives GripSizeNWSE.
    if (degrees > 180)
        degrees -= 180;
    if (degrees < 0)
        degrees += 180;
    // The straight cursors get 20 degrees each (170 to 10 and 80 to 100), the diagonal ones the 70
    // degrees between.
    if (degrees <= 10)
        return DeformationOvOb::GripSizeNS;
    if (degrees < 80)
        return DeformationOvOb::GripSizeNESW;
    if (degrees < 100)
        return DeformationOvOb::GripSizeWE;
    if (degrees < 170)
        return DeformationOvOb::GripSizeNWSE;
    return DeformationOvOb::GripSizeNS;
}

double GripperZone::AngleOf(const P2D& v)
{
    // Measured from v towards the origin, hence the angle of -v; CursorForAngle gives opposite
    // directions the same code, so the sign doesn't matter there.
    return GetLineAngle(v, P2D(0, 0)) * 180.0 / kPi;
}

// ---- OutsideGZ

unsigned char OutsideGZ::GetCursor(const DeformationOvOb&) const
{
    return DeformationOvOb::GripOutside;
}

// ---- InsideGZ

bool InsideGZ::HitTest(const DeformationOvOb& overlay, const GPoint& window) const
{
    // Even-odd rule: count the edges crossing the point's row at or right of it.
    int crossings = 0;
    for (int k = 0; k < 4; ++k)
    {
        const P2D a = overlay.GetCornerInView(k), b = overlay.GetCornerInView(k + 1);
        // Skips edges wholly on one side of the row. This also drops horizontal edges, so the
        // division below never has a zero divisor, and a corner lying on the row isn't counted
        // twice when the outline passes through it.
        if ((a.y > window.y) == (b.y > window.y))
            continue;
        const double x = a.x + (window.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x >= window.x)
            ++crossings;
    }
    return (crossings & 1) != 0;
}

unsigned char InsideGZ::GetCursor(const DeformationOvOb&) const
{
    return DeformationOvOb::GripInside;
}

void InsideGZ::Drag(DeformationOvOb&, LayerDeformation& current, const LayerDeformation& start, const P2D& p,
                    unsigned char)
{
    // The offset is the whole way from the grab point, so it must be applied to the start shape;
    // added to the current one it would pile up with every move.
    current = start;
    current.Translate(p - m_grab);
}

// ---- CornerGZ

bool CornerGZ::HitTest(const DeformationOvOb& overlay, const GPoint& window) const
{
    return WithinReach(Truncated(overlay.GetCornerInView(m_index)), window);
}

unsigned char CornerGZ::GetCursor(const DeformationOvOb& overlay) const
{
    switch (overlay.GetKind())
    {
    case DeformationOvOb::KindScale:
    {
        const P2D k = overlay.GetCorner(m_index);
        const P2D u1 = GLine2D(k, overlay.GetCorner(m_index + 1)).Direction();
        const P2D u2 = GLine2D(k, overlay.GetCorner(m_index - 1)).Direction();
        // The mean of the directions to both neighbours points into the frame. For an upright
        // frame's top left corner it is (0.5, 0.5), whose opposite is 315 degrees, folded to 135:
        // GripSizeNWSE.
        return CursorForAngle(AngleOf((u1 + u2) * 0.5));
    }
    case DeformationOvOb::KindRotate:
    {
        static const unsigned char kCodes[9] = {4, 5, 6, 7, 8, 9, 10, 11, 4};
        double a = GetLineAngle(overlay.GetRefPoint(), overlay.GetCorner(m_index)) * 180.0 / kPi;
        if (a < 0)
            a += 360;
        // Rounds to the nearest of eight directions. 100 degrees gives 122.5 / 45, index 2, code
        // 6; 350 degrees gives index 8, which repeats code 4 because it is north again.
        const int index = std::clamp(int(std::trunc((a + 22.5) / 45)), 0, 8);
        return kCodes[index];
    }
    default:
        return DeformationOvOb::GripFree;
    }
}

GRect CornerGZ::GetBounds(const DeformationOvOb& overlay) const
{
    const GPoint c = Truncated(overlay.GetCornerInView(m_index));
    // Encloses the square that DrawGrip paints, which reaches 3 pixels to each side of the centre.
    return GRect(c.x - 4, c.y - 4, c.x + 4, c.y + 4);
}

void CornerGZ::Draw(const DeformationOvOb& overlay, const OverlayDrawContext& context) const
{
    DrawGrip(context, Truncated(overlay.GetCornerInView(m_index)));
}

void CornerGZ::BeginDrag(DeformationOvOb& overlay, const P2D& p)
{
    m_grab = p;
    // Taken in window coordinates like the angle in Drag; the two are subtracted, so both must
    // come from the same space.
    m_startAngle = GetLineAngle(overlay.PictureToView(overlay.GetRefPoint()), overlay.PictureToView(p));
}

void CornerGZ::Drag(DeformationOvOb& overlay, LayerDeformation& current, const LayerDeformation& start,
                    const P2D& p, unsigned char flags)
{
    const int i = m_index;
    switch (overlay.GetKind())
    {
    case DeformationOvOb::KindScale:
    {
        const P2D c = start.GetCorner(i), a = start.GetCorner(i - 1), e = start.GetCorner(i + 1),
                  o = start.GetCorner(i + 2);
        // Shift keeps the proportions: the corner slides along the diagonal.
        const P2D q = (flags & 0x01) ? GLine2D(c, o).Project(p) : p;
        // Lines through the new corner, parallel to the two old edges, are cut with the two edges
        // that meet at the opposite corner, which stays put. With c (0,0), a (0,100), e (200,0), o
        // (200,100) and the pointer at (20,30), x1 is (20,100) and x2 is (200,30).
        P2D x1, x2;
        // Without a crossing, as in a frame collapsed to a line, the corners of the previous move
        // stay.
        if (!Cross(q, q + (a - c), a, o, x1) || !Cross(q, q + (e - c), e, o, x2))
            return;
        current.SetCorners(i - 1, x1, q, x2);
        break;
    }
    case DeformationOvOb::KindRotate:
    {
        // The point is read from the current corners, yet it doesn't wander during the drag: as
        // the pivot of the turn it stays where it is, even when it is tied to a corner or an edge
        // middle.
        const P2D centre = overlay.GetRefPoint();
        const double a = GetLineAngle(overlay.PictureToView(centre), overlay.PictureToView(p));
        current = start;
        current.Rotate(a - m_startAngle, centre);
        break;
    }
    case DeformationOvOb::KindSkew:
    case DeformationOvOb::KindPerspective:
    {
        const bool perspective = overlay.GetKind() == DeformationOvOb::KindPerspective;
        const P2D prev = start.GetCorner(i - 1), c = start.GetCorner(i), next = start.GetCorner(i + 1);
        const GLine2D before(prev, c), after(c, next);
        // The nearer edge slides along itself (in perspective its far end the other way).
        if (before.Distance(p) < after.Distance(p))
        {
            // Only the movement along the edge counts, measured between the projections of the
            // grab point and the pointer; movement across it is ignored.
            const P2D d = before.Project(p) - before.Project(m_grab);
            // In perspective, moving the corner by 10 moves its neighbour by -10, so the edge
            // grows or shrinks by 20 about its middle.
            current.SetCorners(i - 1, perspective ? prev - d : prev + d, c + d);
        }
        else
        {
            const P2D d = after.Project(p) - after.Project(m_grab);
            current.SetCorners(i, c + d, perspective ? next - d : next + d);
        }
        break;
    }
    case DeformationOvOb::KindDistort:
        current.SetCorner(i, p);
        break;
    default:
        break;
    }
}

// ---- BorderGZ

bool BorderGZ::HitTest(const DeformationOvOb& overlay, const GPoint& window) const
{
    // Edges can't be grabbed while rotating; a point on them falls through to the inside or
    // outside zone.
    if (overlay.GetKind() == DeformationOvOb::KindRotate)
        return false;
    const P2D a = overlay.GetCornerInView(m_index), b = overlay.GetCornerInView(m_index + 1);
    const P2D m = a + (b - a) * 0.5;
    // A vertical edge would divide by zero, so it gets its quarter turn directly.
    const double angle = b.x == a.x ? kPi / 2 : std::atan((b.y - a.y) / (b.x - a.x));
    // Turning the edge level about its middle makes the test a plain rectangle check. For an edge
    // from (100,50) to (300,50) the half length h is 100, and x from 100 to 299 with y from 40 to
    // 59 hits.
    const int h = std::abs(int(std::trunc((a - m).Rotated(angle).x)));
    const P2D r = (P2D(window) - m).Rotated(angle);
    const int qx = int(std::trunc(r.x)), qy = int(std::trunc(r.y));
    return -h <= qx && qx < h && -kGrabReach <= qy && qy < kGrabReach;
}

unsigned char BorderGZ::GetCursor(const DeformationOvOb& overlay) const
{
    const P2D a = overlay.GetCornerInView(m_index), b = overlay.GetCornerInView(m_index + 1);
    switch (overlay.GetKind())
    {
    case DeformationOvOb::KindScale:
        // Scaling moves an edge across itself, so the cursor follows the normal; skewing moves it
        // along itself, so there it follows the edge.
        return CursorForAngle(AngleOf(GLine2D(a, b).Normal()));
    case DeformationOvOb::KindSkew:
        return CursorForAngle(AngleOf(b - a));
    case DeformationOvOb::KindDistort:
    case DeformationOvOb::KindPerspective:
        return DeformationOvOb::GripFree;
    default:
        return DeformationOvOb::GripSizeNS;
    }
}

void BorderGZ::Draw(const DeformationOvOb& overlay, const OverlayDrawContext& context) const
{
    if (!context.target)
        return;
    const P2D a = overlay.GetCornerInView(m_index), b = overlay.GetCornerInView(m_index + 1);
    const GPoint from = Truncated(a), to = Truncated(b);
    context.target->DrawLine(from.x - context.origin.x, from.y - context.origin.y, to.x - context.origin.x,
                             to.y - context.origin.y);
    // Rotate and perspective show the bare line without a middle grip.
    const unsigned char kind = overlay.GetKind();
    if (kind == DeformationOvOb::KindScale || kind == DeformationOvOb::KindSkew ||
        kind == DeformationOvOb::KindDistort)
        DrawGrip(context, Truncated(a + (b - a) * 0.5));
}

void BorderGZ::Drag(DeformationOvOb& overlay, LayerDeformation& current, const LayerDeformation& start,
                    const P2D& p, unsigned char flags)
{
    const int i = m_index;
    const P2D c0 = start.GetCorner(i), c1 = start.GetCorner(i + 1);
    switch (overlay.GetKind())
    {
    case DeformationOvOb::KindScale:
        if (!(flags & 0x01))
        {
            // The edge follows the pointer keeping its direction; its ends slide on the
            // neighbouring edges' lines.
            P2D x0, x1;
            // With c0 (0,0), c1 (200,0) and the opposite edge at y = 100, a pointer at (50,20)
            // puts the ends at (0,20) and (200,20); its x has no effect.
            if (!Cross(p, p + (c1 - c0), c0, start.GetCorner(i - 1), x0) ||
                !Cross(p, p + (c1 - c0), c1, start.GetCorner(i + 2), x1))
                return;
            current.SetCorners(i, x0, x1);
        }
        else
        {
            // Proportional: the whole frame scales about the middle of the opposite edge; past that
            // edge it mirrors instead of turning.
            const P2D c2 = start.GetCorner(i + 2), c3 = start.GetCorner(i + 3);
            const P2D m1 = (c0 + c1) * 0.5, m2 = (c2 + c3) * 0.5;
            P2D x;
            // Moves the pointer parallel to the edge onto the line joining the two edge middles,
            // so sideways movement doesn't change the scale.
            if (!Cross(m1, m2, p, p + (c1 - c0), x))
                return;
            const P2D toX = x - m2, toM1 = m1 - m2;
            const double length = toM1.Length();
            // Edges whose middles coincide give no length to scale against, and the division below
            // would fail.
            if (length == 0)
                return;
            // With middles (100,0) and (100,100) and the pointer at y = 20, the lengths 80 and 100
            // give 0.8, and the corner (0,0) goes to (20,20).
            double r = toX.Length() / length;
            // Lengths carry no sign; a component pointing the other way shows that the pointer has
            // passed the opposite edge.
            if (toX.x * toM1.x < 0 || toX.y * toM1.y < 0)
                r = -r;
            const P2D n0 = m2 + (c0 - m2) * r, n1 = m2 + (c1 - m2) * r, n2 = m2 + (c2 - m2) * r,
                      n3 = m2 + (c3 - m2) * r;
            // A negative factor alone would turn the frame by 180 degrees; swapping the ends of
            // both edges keeps left and right in place.
            if (r >= 0)
                current.SetCorners(i, n0, n1, n2, n3);
            else
                current.SetCorners(i, n1, n0, n3, n2);
        }
        break;
    case DeformationOvOb::KindSkew:
    case DeformationOvOb::KindPerspective:
    {
        const GLine2D edge(c0, c1);
        // The edge slides only along its own line, and both ends move equally, in perspective too.
        const P2D d = edge.Project(p) - edge.Project(m_grab);
        current.SetCorners(i, c0 + d, c1 + d);
        break;
    }
    case DeformationOvOb::KindDistort:
    {
        // No projection here: the edge follows the pointer in any direction, keeping its length
        // and slope.
        const P2D d = p - m_grab;
        current.SetCorners(i, c0 + d, c1 + d);
        break;
    }
    default:
        break;
    }
}

// ---- RefPointGZ

P2D RefPointGZ::PositionOfMode(const DeformationOvOb& overlay, unsigned char mode) const
{
    const P2D k0 = overlay.GetCorner(0), k1 = overlay.GetCorner(1), k2 = overlay.GetCorner(2),
              k3 = overlay.GetCorner(3);
    // Modes 2 to 9 go round the frame, corners on even numbers and edge middles on odd ones. All
    // but mode 0 are worked out from the current corners, so the point moves with the frame.
    switch (mode)
    {
    case 0:
        return m_free;
    case 1:
        return (k0 + k1 + k2 + k3) * 0.25;
    case 2:
        return k0;
    case 3:
        return (k0 + k1) * 0.5;
    case 4:
        return k1;
    case 5:
        return (k1 + k2) * 0.5;
    case 6:
        return k2;
    case 7:
        return (k2 + k3) * 0.5;
    case 8:
        return k3;
    case 9:
        return (k0 + k3) * 0.5;
    default:
        return P2D(0, 0);
    }
}

P2D RefPointGZ::GetViewPosition(const DeformationOvOb& overlay) const
{
    return overlay.PictureToView(GetPosition(overlay));
}

bool RefPointGZ::HitTest(const DeformationOvOb& overlay, const GPoint& window) const
{
    return WithinReach(Truncated(GetViewPosition(overlay)), window);
}

unsigned char RefPointGZ::GetCursor(const DeformationOvOb&) const
{
    return DeformationOvOb::GripRefPoint;
}

GRect RefPointGZ::GetBounds(const DeformationOvOb& overlay) const
{
    const GPoint v = Truncated(GetViewPosition(overlay));
    // Leaves room for the marker's arms, which reach 8 pixels from the centre.
    return GRect(v.x - 9, v.y - 9, v.x + 9, v.y + 9);
}

void RefPointGZ::Draw(const DeformationOvOb& overlay, const OverlayDrawContext& context) const
{
    if (!context.target)
        return;
    // A cross with 8-pixel arms and a circle of radius 4; each pixel inverted once.
    static const std::vector<GPoint> kMarker = []
    {
        std::vector<GPoint> points{GPoint(0, 0)};
        for (int d = 1; d <= 8; ++d)
        {
            points.emplace_back(-d, 0);
            points.emplace_back(d, 0);
            points.emplace_back(0, -d);
            points.emplace_back(0, d);
        }
        // One quarter of the circle, mirrored by the signs below. The points on the axes are left
        // out because the arms already hold them, and a second inversion would make them vanish.
        static const int kRing[5][2] = {{1, -4}, {2, -4}, {3, -3}, {4, -2}, {4, -1}};
        for (const auto& r : kRing)
            for (int sx : {1, -1})
                for (int sy : {1, -1})
                    points.emplace_back(sx * r[0], sy * r[1]);
        return points;
    }();
    const GPoint v = Truncated(GetViewPosition(overlay) - P2D(context.origin));
    for (const GPoint& d : kMarker)
        context.target->InvertPixel(v.x + d.x, v.y + d.y);
}

void RefPointGZ::Drag(DeformationOvOb& overlay, LayerDeformation&, const LayerDeformation&, const P2D& p,
                      unsigned char)
{
    const GPoint w = Truncated(overlay.PictureToView(p));
    // Snaps to a corner, an edge middle or the centre in reach; later candidates win.
    static const unsigned char kCandidates[] = {2, 4, 6, 8, 3, 5, 7, 9, 1};
    // Mode 0 stands unless a candidate is in reach. On a frame so small that all of them are, the
    // centre wins, being last in the list.
    m_mode = 0;
    for (unsigned char m : kCandidates)
        if (WithinReach(Truncated(overlay.PictureToView(PositionOfMode(overlay, m))), w))
            m_mode = m;
    // Stored even when the point snapped, but read only in mode 0.
    m_free = p;
}

// ---- DeformationOvOb

DeformationOvOb::DeformationOvOb() : m_active(&m_outside)
{
    // The order is the hit-test priority: corners before the edges they end, both before the
    // inside, and the outside last because it accepts every point. The list points at this
    // object's own members, so a member-wise copy would refer to the zones of its source.
    for (auto& corner : m_corners)
        m_zones.push_back(&corner);
    for (auto& border : m_borders)
        m_zones.push_back(&border);
    m_zones.push_back(&m_inside);
    m_zones.push_back(&m_outside);
}

void DeformationOvOb::SetKind(unsigned char kind)
{
    if (kind == m_kind)
        return;
    const bool wasRotate = m_kind == KindRotate;
    m_kind = kind;
    if (wasRotate == (kind == KindRotate))
        return;
    // Put first so that it can still be grabbed when it sits on a corner, as in mode 2.
    if (kind == KindRotate)
        m_zones.insert(m_zones.begin(), &m_refPoint);
    else
        m_zones.erase(std::remove(m_zones.begin(), m_zones.end(), &m_refPoint), m_zones.end());
    // A zone no longer in the list must not stay active, or it would go on receiving drags.
    if (m_active == &m_refPoint)
        m_active = &m_outside;
    Update(false);
}

void DeformationOvOb::SetDeformation(const LayerDeformation& deformation)
{
    m_current = deformation;
    Update(false);
}

unsigned char DeformationOvOb::HitTest(const GPoint& window, const GPoint& picture, bool forceInside)
{
    // Saved before the drag begins, since the zones compute from this shape and RestoreIfInvalid
    // returns to it.
    m_start = m_current;
    m_active = forceInside ? &m_inside : ZoneAt(window);
    m_active->BeginDrag(*this, P2D(picture));
    const unsigned char code = m_active->GetCursor(*this);
    // Any other code, the outside one included, counts as a grip drag; the outside zone's own Drag
    // changes nothing.
    m_dragMode = code == GripRefPoint ? DragRefPoint : code == GripInside ? DragMove : DragGrip;
    return code;
}

unsigned char DeformationOvOb::Drag(const GPoint& window, const GPoint& picture, bool dragging,
                                    unsigned char flags, LayerDeformation& out)
{
    // The active zone stays fixed while dragging, even when the pointer leaves it; out is written
    // only in this branch.
    if (dragging)
    {
        m_active->Drag(*this, m_current, m_start, P2D(picture), flags);
        out = m_current;
        Update(false);
    }
    else
        m_active = ZoneAt(window);
    // Checked after the move, so the caller already has the shape in out when it is told that it
    // is invalid.
    if (!m_current.IsValid())
        return GripInvalid;
    return m_active->GetCursor(*this);
}

void DeformationOvOb::RestoreIfInvalid()
{
    if (!m_current.IsValid())
        m_current = m_start;
}

GripperZone* DeformationOvOb::ZoneAt(const GPoint& window) const
{
    // The first hit wins, so where zones overlap their order in the list decides.
    for (GripperZone* zone : m_zones)
        if (zone->HitTest(*this, window))
            return zone;
    return const_cast<OutsideGZ*>(&m_outside);
}

P2D DeformationOvOb::PictureToView(const P2D& p) const
{
    const OverlayView* view = GetView();
    if (!view)
        return p;
    const GPoint w = view->PictureToWindow(p.x, p.y);
    return P2D(w.x, w.y);
}

GRect DeformationOvOb::GetBounds() const
{
    ClipRect bounds;
    // Edges report no area of their own; their lines and middle grips lie within the area spanned
    // by the corners' rectangles.
    for (const GripperZone* zone : m_zones)
        bounds.Unite(ClipRect(zone->GetBounds(*this)));
    return bounds;
}

void DeformationOvOb::Draw(const OverlayDrawContext& context)
{
    // Backwards through the hit-test order, so that the zone grabbed first is also drawn on top:
    // corner grips over edges, the reference point over both.
    for (auto it = m_zones.rbegin(); it != m_zones.rend(); ++it)
        (*it)->Draw(*this, context);
}
