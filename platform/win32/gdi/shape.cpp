// Filled shapes (declared in draw.h).
#include "draw.h"

#include "error.h"
#include "outline.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <optional>
#include <vector>

using win32::DCOf;
using win32::DeviceContext;
using win32::DPoint;
using win32::Outline;
using win32::PenDraw;

namespace
{

// Shapes farther than this outside what can be drawn are clipped before they are filled.
constexpr int kShapeMargin = 1 << 16;

// The surface rectangle of a logical one, normalised.
raster::Rect SurfaceBox(const DeviceContext& dc, int left, int top, int right, int bottom)
{
    // The corners are mapped first and put in order afterwards, because a mapping that flips an
    // axis swaps them: a logical top can end up below the logical bottom on the surface.
    const raster::Point a = win32::ToSurface(dc, POINT{left, top});
    const raster::Point b = win32::ToSurface(dc, POINT{right, bottom});
    return raster::Rect(a.x, a.y, b.x, b.y).Normalized();
}

// What every shape does once its parts are known: fill the interior with the brush (less what
// the outline paints, so no pixel is drawn twice), then the outline with the pen.
void Finish(HDC hdc, DeviceContext& dc, win32::Painter& painter, const PenDraw& pen,
            const raster::Region& interior, const Outline& outline)
{
    const win32::BrushFill fill = win32::ResolveBrush(static_cast<HBRUSH>(dc.State().brush.Get()), hdc);
    // In OPAQUE mode the gaps of a styled line are painted as well, so the pixels the brush must
    // leave out depend on the background mode. Painting a pixel twice would show with a raster
    // operation that reads the destination, such as R2_XORPEN.
    if (!interior.IsEmpty())
        painter.Brush(interior.Subtract(outline.Covered(dc.State().bkMode == OPAQUE)), fill);
    win32::PaintOutline(painter, dc.State(), pen, outline);
}

// The ellipse through the given centre with the given radii as a closed path, from angle a0 to
// a1 (radial angles, counter-clockwise on the screen; a1 > a0), fine enough that its chords stay
// well within a pixel of the curve.
std::vector<DPoint> EllipsePath(DPoint c, double rx, double ry, double a0, double a1)
{
    const double span = a1 - a0;
    // About one step for each pixel of arc length, taken at the larger radius. Radii 100 and 50
    // over a full turn give ceil(628.3) = 629 steps and so 630 points; a quarter turn at radius 1
    // would give 2 and is raised to 8.
    const int steps = std::clamp(int(std::ceil(std::max(rx, ry) * span)), 8, 4096);
    std::vector<DPoint> path;
    path.reserve(size_t(steps) + 1);
    for (int i = 0; i <= steps; ++i)
    {
        // Both ends are included: i = 0 gives a0 and i = steps gives a1. The radial angle phi is
        // not the ellipse's parameter t, so it is converted: with radii 100 and 50 and phi 45°, t
        // is atan(2), about 63.4°, and the point (44.7, 44.7) from the centre does lie on the 45°
        // radial.
        const double phi = a0 + span * i / steps;
        // The ellipse point on the radial at phi.
        const double t = std::atan2(rx * std::sin(phi), ry * std::cos(phi));
        // The sine is subtracted because y grows downwards on the surface while the angles turn
        // counter-clockwise. With both radii 0 every point is the centre itself.
        path.push_back({c.x + rx * std::cos(t), c.y - ry * std::sin(t)});
    }
    return path;
}

// The path of a wide pen around a box: through the pixel centres of its outer pixels, or, for
// PS_INSIDEFRAME, half the pen's width inside its edges so the stroke stays inside. Returns the
// path's box in continuous coordinates.
struct PathBox
{
    // For a box that is not empty, left never exceeds right and top never exceeds bottom;
    // RoundRectWidePath relies on this for the upper limits of its clamps.
    double left, top, right, bottom;
};
PathBox WidePathBox(const raster::Rect& box, const PenDraw& pen)
{
    if (pen.insideFrame)
    {
        // The limits at the centre keep the path from turning inside out when the pen is wider
        // than the box. A box from 0 to 4 with a pen 10 wide gives h = 5, and both left and right
        // end at 2.
        const double h = pen.width / 2.0;
        const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
        return {std::min(box.left + h, cx), std::min(box.top + h, cy), std::max(box.right - h, cx),
                std::max(box.bottom - h, cy)};
    }
    // An odd width is centred on pixel centres and an even one on pixel edges, so the stroke's
    // straight sides fall on whole pixels. For a box from 10 to 20, width 3 runs from 10.5 to 19.5
    // and paints 9 to 21; width 4 runs from 10 to 19 and paints 8 to 21. The 1 is taken off
    // because right and bottom are exclusive.
    const double shift = pen.width % 2 ? 0.5 : 0.0;
    return {box.left + shift, box.top + shift, box.right - 1 + shift, box.bottom - 1 + shift};
}

// The one-pixel outline of a shape region and what lies inside it.
void SplitThin(const raster::Region& shape, raster::Region& outline, raster::Region& inside)
{
    // The outline is whatever the erosion took away, so the two results never overlap and the
    // brush and the pen can each have one of them.
    inside = win32::Erode4(shape);
    outline = shape.Subtract(inside);
}

// Ellipse-like shapes (ellipses and rounded rectangles): `shape` makes the region of a box.
// `widePath` makes the path of a wide pen from the path's box.
template <class Shape, class WidePath>
BOOL DrawRounded(HDC hdc, int left, int top, int right, int bottom, Shape&& shape, WidePath&& widePath)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    return win32::Guarded(
        [&]
        {
            win32::Painter painter(*dc);
            const raster::Rect box = SurfaceBox(*dc, left, top, right, bottom);
            // Nothing to draw on or an empty box is no failure: the lambda reports true and leaves
            // the surface alone.
            if (!painter.Ready() || box.IsEmpty())
                return true;
            const raster::Rect clip = win32::DrawBounds(painter);
            const PenDraw pen = win32::ResolvePen(*dc);
            const DPoint centre{(box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0};
            // Without a pen the shape loses its last column and row, so a box from 0 to 10 is
            // filled as one from 0 to 9. If no shape can be made from the smaller box, the fill is
            // taken as empty, whereas a missing shape for the full box below makes the lambda
            // return false.
            if (pen.null)
            {
                const std::optional<raster::Region> fill =
                    shape(raster::Rect(box.left, box.top, box.right - 1, box.bottom - 1));
                Finish(hdc, *dc, painter, pen, fill.value_or(raster::Region()), Outline());
                return true;
            }
            const std::optional<raster::Region> region = shape(box);
            if (!region)
                return false;
            if (!pen.wide)
            {
                raster::Region line, inside;
                SplitThin(*region, line, inside);
                Finish(hdc, *dc, painter, pen, inside, win32::TraceCurve(pen, line, centre));
                return true;
            }
            // The interior here is the full region, not an eroded one, since the stroke's inner
            // edge depends on the pen's width; Finish takes the stroke out of it.
            const std::vector<DPoint> path = widePath(WidePathBox(box, pen));
            Finish(hdc, *dc, painter, pen, *region, win32::StrokeOutline(pen, path, true, clip));
            return true;
        });
}

std::vector<DPoint> EllipseWidePath(const PathBox& p)
{
    // The centre comes from the path's box, which may differ from that of the surface box: for a
    // box from 0 to 10 it is 5 with a pen 3 wide but 4.5 with one 4 wide.
    const DPoint c{(p.left + p.right) / 2, (p.top + p.bottom) / 2};
    std::vector<DPoint> path =
        EllipsePath(c, (p.right - p.left) / 2, (p.bottom - p.top) / 2, 0, 2 * std::numbers::pi);
    path.pop_back(); // closed: the last point is the first
    return path;
}

// The corner ellipse runs through the pixel centres of the corner, as the path does.
std::vector<DPoint> RoundRectWidePath(const PathBox& p, int cornerWidth, int cornerHeight)
{
    // A corner width of 9 gives a radius of 4. The clamp turns a width of 1 or less into 0, which
    // makes square corners, and keeps two corners on one side from overlapping: width 100 on a
    // path 20 wide gives 10.
    const double rx = std::clamp(cornerWidth / 2.0 - 0.5, 0.0, (p.right - p.left) / 2);
    const double ry = std::clamp(cornerHeight / 2.0 - 0.5, 0.0, (p.bottom - p.top) / 2);
    std::vector<DPoint> path;
    // Corners counter-clockwise on the screen from the top right.
    const DPoint centres[4] = {{p.right - rx, p.top + ry},
                               {p.left + rx, p.top + ry},
                               {p.left + rx, p.bottom - ry},
                               {p.right - rx, p.bottom - ry}};
    // Quarter k covers the angles from k to k + 1 right angles, so the order of the centres must
    // match. The straight sides are not added: each is the jump from the end of one quarter to the
    // start of the next, and closing the path gives the right side.
    for (int k = 0; k < 4; ++k)
    {
        const std::vector<DPoint> quarter =
            EllipsePath(centres[k], rx, ry, k * std::numbers::pi / 2, (k + 1) * std::numbers::pi / 2);
        path.insert(path.end(), quarter.begin(), quarter.end());
    }
    return path;
}

// The polygons in surface points, clipped when they reach far outside what can be drawn.
std::vector<raster::Point> PolygonsToSurface(const DeviceContext& dc, const POINT* apt,
                                             std::span<const int> counts, const raster::Rect& clip,
                                             std::vector<int>& outCounts)
{
    std::vector<raster::Point> all;
    // Starts inside out so that the first point sets all four sides. The sides are the smallest
    // and largest coordinates themselves, so right and bottom are inclusive here, unlike in a
    // pixel rectangle.
    raster::Rect bounds(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    size_t total = 0;
    for (int n : counts)
        total += size_t(n);
    all.reserve(total);
    for (size_t i = 0; i < total; ++i)
    {
        const raster::Point p = win32::ToSurface(dc, apt[i]);
        bounds = raster::Rect(std::min(bounds.left, p.x), std::min(bounds.top, p.y),
                              std::max(bounds.right, p.x), std::max(bounds.bottom, p.y));
        all.push_back(p);
    }
    const raster::Rect limit(clip.left - kShapeMargin, clip.top - kShapeMargin, clip.right + kShapeMargin,
                             clip.bottom + kShapeMargin);
    outCounts.assign(counts.begin(), counts.end());
    // The usual case keeps the points untouched. With a clip from 0 to 800 the limit runs from
    // -65536 to 66336 in x, so a single point at 70000 sends all the polygons through the clipping
    // below.
    if (bounds.left >= limit.left && bounds.top >= limit.top && bounds.right <= limit.right &&
        bounds.bottom <= limit.bottom)
        return all;
    std::vector<raster::Point> clipped;
    size_t at = 0;
    // Each polygon is clipped by itself, because clipping can change its number of points. The
    // position in the source moves on by the old count while outCounts receives the new one, which
    // keeps the joined points and their counts in step.
    for (size_t k = 0; k < counts.size(); ++k)
    {
        const std::vector<raster::Point> part =
            win32::ClipPolygon(std::span<const raster::Point>(all.data() + at, size_t(counts[k])), limit);
        clipped.insert(clipped.end(), part.begin(), part.end());
        outCounts[k] = int(part.size());
        at += size_t(counts[k]);
    }
    return clipped;
}

// Takes counts its callers have already checked; apt must hold as many points as they add up to.
// Outlines are traced polygon by polygon, but the fill is made from all of them at once.
BOOL DrawPolygons(HDC hdc, const POINT* apt, std::span<const int> counts)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    return win32::Guarded(
        [&]
        {
            win32::Painter painter(*dc);
            if (!painter.Ready())
                return true;
            const raster::Rect clip = win32::DrawBounds(painter);
            const PenDraw pen = win32::ResolvePen(*dc);
            // The outline follows the points as given (lines clip themselves).
            Outline outline;
            size_t at = 0;
            for (int n : counts)
            {
                // Every polygon is traced as a closed path of its own, so no line joins one to the
                // next. The parts are then gathered into one outline, which lets Finish take all
                // the edges out of the fill before it paints.
                std::vector<raster::Point> path;
                for (int i = 0; i < n; ++i)
                    path.push_back(win32::ToSurface(*dc, apt[at + size_t(i)]));
                at += size_t(n);
                Outline part = win32::TracePath(pen, path, true, clip);
                outline.region |= part.region;
                outline.on.insert(outline.on.end(), part.on.begin(), part.on.end());
                outline.off.insert(outline.off.end(), part.off.begin(), part.off.end());
            }
            std::vector<int> fillCounts;
            const std::vector<raster::Point> points = PolygonsToSurface(*dc, apt, counts, clip, fillCounts);
            const raster::FillRule rule =
                dc->State().polyFillMode == WINDING ? raster::FillRule::Winding : raster::FillRule::Alternate;
            // Filling them together lets the polygons act on each other: under the alternate rule,
            // one lying inside another leaves a hole. Any stored mode other than WINDING counts as
            // alternate.
            const std::optional<raster::Region> fill = raster::Region::FromPolygons(points, fillCounts, rule);
            if (!fill)
                return false;
            // The points may still reach kShapeMargin beyond the clip, so the fill is cut to what
            // can be drawn before the outline is subtracted from it.
            Finish(hdc, *dc, painter, pen, fill->Intersect(clip), outline);
            return true;
        });
}

} // namespace

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    return win32::Guarded(
        [&]
        {
            win32::Painter painter(*dc);
            const raster::Rect box = SurfaceBox(*dc, left, top, right, bottom);
            if (!painter.Ready() || box.IsEmpty())
                return true;
            const raster::Rect clip = win32::DrawBounds(painter);
            const PenDraw pen = win32::ResolvePen(*dc);
            if (pen.null)
            {
                // A null pen still costs the last column and row: a 10 by 10 box fills 9 by 9
                // pixels.
                Finish(hdc, *dc, painter, pen,
                       raster::Region(raster::Rect(box.left, box.top, box.right - 1, box.bottom - 1)),
                       Outline());
                return true;
            }
            const raster::Region whole(box);
            if (pen.wide)
            {
                const PathBox p = WidePathBox(box, pen);
                const DPoint path[4] = {
                    {p.left, p.top}, {p.right, p.top}, {p.right, p.bottom}, {p.left, p.bottom}};
                Finish(hdc, *dc, painter, pen, whole, win32::StrokeOutline(pen, path, true, clip));
                return true;
            }
            // Tracing such a box would run along the same pixels there and back. Its outline is
            // built by hand instead, and so it has to be cut to the clip here, which the tracing
            // calls are given as an argument.
            if (box.Width() == 1 || box.Height() == 1)
            {
                // Too thin for a frame with an inside: the pen covers it all.
                Outline outline;
                outline.region = raster::Region(box).Intersect(clip);
                Finish(hdc, *dc, painter, pen, raster::Region(), outline);
                return true;
            }
            // The path goes through the border pixels themselves, hence the 1 taken off the
            // exclusive sides. With a solid pen a 10 by 10 box gets 36 border pixels, and Finish
            // leaves the brush the 64 inside.
            const raster::Point path[4] = {{box.left, box.top},
                                           {box.right - 1, box.top},
                                           {box.right - 1, box.bottom - 1},
                                           {box.left, box.bottom - 1}};
            Finish(hdc, *dc, painter, pen, whole, win32::TracePath(pen, path, true, clip));
            return true;
        });
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    return DrawRounded(
        hdc, left, top, right, bottom, [](const raster::Rect& r) { return raster::Region::FromEllipse(r); },
        EllipseWidePath);
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    // The corner size is scaled as a length, without the origin of the mapping, and has to be
    // known before DrawRounded runs, as both lambdas use it. They refer to these locals, which is
    // fine because DrawRounded calls them before it returns.
    const int w = dc->LengthToDeviceX(width), h = dc->LengthToDeviceY(height);
    return DrawRounded(
        hdc, left, top, right, bottom,
        [&](const raster::Rect& r) { return raster::Region::FromRoundRect(r, w, h); },
        [&](const PathBox& p) { return RoundRectWidePath(p, w, h); });
}

BOOL Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    return win32::Guarded(
        [&]
        {
            win32::Painter painter(*dc);
            const raster::Rect box = SurfaceBox(*dc, x1, y1, x2, y2);
            const PenDraw pen = win32::ResolvePen(*dc);
            // An arc has no interior, so without a pen there is nothing to paint.
            if (!painter.Ready() || box.IsEmpty() || pen.null)
                return true;
            const raster::Rect clip = win32::DrawBounds(painter);
            const DPoint centre{(box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0};
            // These two points only give directions from the centre; they need not lie on the
            // ellipse.
            const raster::Point s = win32::ToSurface(*dc, POINT{x3, y3});
            const raster::Point e = win32::ToSurface(*dc, POINT{x4, y4});
            const double a0 = win32::ScreenAngle(centre, {double(s.x), double(s.y)});
            const double a1 = win32::ScreenAngle(centre, {double(e.x), double(e.y)});
            const bool clockwise = dc->State().arcDirection == AD_CLOCKWISE;
            // The sweep from the start radial to the end radial the arc's way; a full turn when
            // they agree. With a y-up mapping the screen's way is the other way round.
            const win32::DCState& st = dc->State();
            // An axis is flipped when its two extents differ in sign. Flipping one axis mirrors
            // the picture and reverses the turning direction, while flipping both is a half turn
            // and keeps it, so the two flags are compared rather than combined with "or".
            const bool flipX = (st.viewportExt.cx < 0) != (st.windowExt.cx < 0);
            const bool flipY = (st.viewportExt.cy < 0) != (st.windowExt.cy < 0);
            const bool flipped = flipX != flipY;
            const bool screenClockwise = clockwise != flipped;
            double sweep = screenClockwise ? a0 - a1 : a1 - a0;
            // fmod keeps the sign of its first argument, so two full turns are added to make it
            // positive. Counter-clockwise from 350° to 10°, the difference is -340°, which becomes
            // 380° and then a sweep of 20°.
            sweep = std::fmod(sweep + 4 * std::numbers::pi, 2 * std::numbers::pi);
            if (sweep == 0)
                sweep = 2 * std::numbers::pi;
            // How far the arc has travelled from its start when it reaches angle a, from 0 up to
            // but not including a full turn. With the start at 350° and a sweep of 20°
            // counter-clockwise, 5° is 15° along and is kept, while 340° is 350° along and is
            // dropped. A full sweep keeps everything.
            const auto along = [&](double a)
            {
                double d = screenClockwise ? a0 - a : a - a0;
                d = std::fmod(d + 4 * std::numbers::pi, 2 * std::numbers::pi);
                return d;
            };
            if (!pen.wide)
            {
                const std::optional<raster::Region> region = raster::Region::FromEllipse(box);
                if (!region)
                    return false;
                raster::Region line, inside;
                SplitThin(*region, line, inside);
                // Keep the pixels whose angle lies within the sweep.
                std::vector<raster::Point> keep;
                // Cutting to the clip first limits the pixel by pixel test to what can be drawn.
                // Angles are taken at pixel centres, hence the 0.5.
                line.Intersect(clip).ForEachRect(
                    [&](const raster::Rect& r)
                    {
                        for (int y = r.top; y < r.bottom; ++y)
                            for (int x = r.left; x < r.right; ++x)
                                if (along(win32::ScreenAngle(centre, {x + 0.5, y + 0.5})) <= sweep)
                                    keep.push_back({x, y});
                    });
                win32::PaintOutline(painter, dc->State(), pen,
                                    win32::TraceCurve(pen, win32::RegionFromPixels(std::move(keep)), centre,
                                                      a0, screenClockwise));
                return true;
            }
            const PathBox p = WidePathBox(box, pen);
            const DPoint c{(p.left + p.right) / 2, (p.top + p.bottom) / 2};
            // EllipsePath runs counter-clockwise only, so a clockwise arc is built from its end: a
            // start of 90° with a sweep of 60° gives the path from 30° to 90°. It is stroked as an
            // open path, so its ends are not joined.
            const double from = screenClockwise ? a0 - sweep : a0;
            const std::vector<DPoint> path =
                EllipsePath(c, (p.right - p.left) / 2, (p.bottom - p.top) / 2, from, from + sweep);
            win32::PaintOutline(painter, dc->State(), pen, win32::StrokeOutline(pen, path, false, clip));
            return true;
        });
}

namespace
{
// Pie and Chord: the part of the ellipse cut off by the two radials (a pie) or by the chord
// between the arc's ends, filled with the brush and outlined by the arc and the straight edges.
BOOL DrawCutEllipse(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, bool pie)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    return win32::Guarded(
        [&]
        {
            win32::Painter painter(*dc);
            const raster::Rect box = SurfaceBox(*dc, x1, y1, x2, y2);
            if (!painter.Ready() || box.IsEmpty())
                return true;
            const raster::Rect clip = win32::DrawBounds(painter);
            const PenDraw pen = win32::ResolvePen(*dc);
            const DPoint centre{(box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0};
            const raster::Point s = win32::ToSurface(*dc, POINT{x3, y3});
            const raster::Point e = win32::ToSurface(*dc, POINT{x4, y4});
            const double a0 = win32::ScreenAngle(centre, {double(s.x), double(s.y)});
            const double a1 = win32::ScreenAngle(centre, {double(e.x), double(e.y)});
            // The arc's way on the screen, as Arc takes it.
            const win32::DCState& st = dc->State();
            const bool flipped = ((st.viewportExt.cx < 0) != (st.windowExt.cx < 0)) !=
                                 ((st.viewportExt.cy < 0) != (st.windowExt.cy < 0));
            const bool screenClockwise = (st.arcDirection == AD_CLOCKWISE) != flipped;
            double sweep = screenClockwise ? a0 - a1 : a1 - a0;
            sweep = std::fmod(sweep + 4 * std::numbers::pi, 2 * std::numbers::pi);
            if (sweep == 0)
                sweep = 2 * std::numbers::pi;
            const double from = screenClockwise ? a0 - sweep : a0;
            const double rx = box.Width() / 2.0, ry = box.Height() / 2.0;

            // The cut: the wedge (or the segment) reaching beyond the ellipse, then cut to it.
            const std::optional<raster::Region> ellipse = raster::Region::FromEllipse(box);
            if (!ellipse)
                return false;
            // The extra 2 pixels keep the polygon's curved side outside the ellipse in spite of
            // its chords and the rounding to whole points. The intersection below then takes its
            // curved edge from the ellipse and only the straight edges from the polygon.
            std::vector<DPoint> outer = EllipsePath(centre, rx + 2, ry + 2, from, from + sweep);
            std::vector<raster::Point> cut;
            // Starting at the centre makes the polygon a wedge, since it closes from the arc's
            // last point back to here. Without the centre, that closing edge is the chord.
            if (pie)
                cut.push_back({int(std::lround(centre.x)), int(std::lround(centre.y))});
            else
            {
                // The chord runs between the arc's ends on the ellipse itself.
                const std::vector<DPoint> ends = EllipsePath(centre, rx, ry, from, from + sweep);
                // Left 2 pixels out, the end points would shift the chord away from the place
                // where it meets the ellipse.
                outer.front() = ends.front();
                outer.back() = ends.back();
            }
            for (const DPoint& p : outer)
                cut.push_back({int(std::lround(p.x)), int(std::lround(p.y))});
            const int count = int(cut.size());
            const std::optional<raster::Region> wedge =
                raster::Region::FromPolygons(cut, std::span<const int>(&count, 1), raster::FillRule::Winding);
            if (!wedge)
                return false;
            const raster::Region inside = ellipse->Intersect(*wedge).Intersect(clip);
            if (pen.null)
            {
                Finish(hdc, *dc, painter, pen, inside, Outline());
                return true;
            }
            if (pen.wide)
            {
                const PathBox p = WidePathBox(box, pen);
                const DPoint c{(p.left + p.right) / 2, (p.top + p.bottom) / 2};
                std::vector<DPoint> path =
                    EllipsePath(c, (p.right - p.left) / 2, (p.bottom - p.top) / 2, from, from + sweep);
                // The path is closed, so after the arc it runs to the centre and back to the
                // start; for a chord, the closing line alone is the straight edge.
                if (pie)
                    path.push_back(c);
                Finish(hdc, *dc, painter, pen, inside, win32::StrokeOutline(pen, path, true, clip));
                return true;
            }
            // Thin: the ellipse's outline pixels within the sweep, and the straight edges through
            // the pixel centres of the arc's ends.
            raster::Region line, unused;
            SplitThin(*ellipse, line, unused);
            const auto along = [&](double a)
            {
                double d = screenClockwise ? a0 - a : a - a0;
                return std::fmod(d + 4 * std::numbers::pi, 2 * std::numbers::pi);
            };
            std::vector<raster::Point> keep;
            line.Intersect(clip).ForEachRect(
                [&](const raster::Rect& r)
                {
                    for (int y = r.top; y < r.bottom; ++y)
                        for (int x = r.left; x < r.right; ++x)
                            if (along(win32::ScreenAngle(centre, {x + 0.5, y + 0.5})) <= sweep)
                                keep.push_back({x, y});
                });
            Outline outline =
                win32::TraceCurve(pen, win32::RegionFromPixels(std::move(keep)), centre, a0, screenClockwise);
            // These coordinates number pixels rather than edges: a box from 0 to 10 has its centre
            // at 4.5 and a radius of 4.5, so the ends range over pixels 0 to 9 and rounding gives
            // a pixel inside the box.
            const DPoint pc{(box.left + box.right - 1) / 2.0, (box.top + box.bottom - 1) / 2.0};
            const std::vector<DPoint> ends =
                EllipsePath(pc, (box.Width() - 1) / 2.0, (box.Height() - 1) / 2.0, from, from + sweep);
            auto pixel = [](const DPoint& p) {
                return raster::Point{int(std::lround(p.x)), int(std::lround(p.y))};
            };
            std::vector<raster::Point> edges{pixel(ends.front())};
            if (pie)
                edges.push_back(pixel(pc));
            edges.push_back(pixel(ends.back()));
            // Traced as an open path, because the arc already connects the two ends. The result is
            // merged into the arc's outline so that Finish paints both together and keeps the
            // brush off both.
            const Outline straight = win32::TracePath(pen, edges, false, clip);
            outline.region |= straight.region;
            outline.on.insert(outline.on.end(), straight.on.begin(), straight.on.end());
            outline.off.insert(outline.off.end(), straight.off.begin(), straight.off.end());
            Finish(hdc, *dc, painter, pen, inside, outline);
            return true;
        });
}
} // namespace

BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2)
{
    return DrawCutEllipse(hdc, left, top, right, bottom, xr1, yr1, xr2, yr2, true);
}

BOOL Chord(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return DrawCutEllipse(hdc, x1, y1, x2, y2, x3, y3, x4, y4, false);
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt)
{
    // Two points are the least that is accepted, and they make a line there and back. The address
    // of the count then serves as a list of one polygon.
    if (!apt || cpt < 2)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return DrawPolygons(hdc, apt, std::span<const int>(&cpt, 1));
}

BOOL PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz)
{
    if (!apt || !asz || csz <= 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // All counts are checked before anything is drawn, so one bad polygon refuses the whole call
    // and leaves no partial picture. It also rules out negative counts, which DrawPolygons casts
    // to size_t.
    for (int i = 0; i < csz; ++i)
        if (asz[i] < 2)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    return DrawPolygons(hdc, apt, std::span<const int>(asz, size_t(csz)));
}
