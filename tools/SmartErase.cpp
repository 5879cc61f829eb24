/*
 * Paints over an unwanted object or line with strokes of the clone effect that read from beside
 * it. EraseObject and EraseLine store what to erase and call Run, which pushes the clone tool and
 * a modal session, picks one stroke pattern, commits and tidies up. The patterns share one order
 * of calls: SetBrush, then SetSource, then Stroke, which turns the last source into an offset from
 * the stroke's start. The helpers work on the picture, layer, effect and brush that Run sets for
 * the length of one run, and Stroke paints nothing without them.
 */
#include "SmartErase.h"

#include "BrushToolMode.h"
#include "CloneToolMode.h"
#include "Core.h"
#include "GParamSet.h"
#include "Layer.h"
#include "LayerBrush.h"
#include "PaintModalSession.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "ProgramRandom.h"
#include "RStr.h"
#include "ToolModeHost.h"
#include "ToolView.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

namespace
{
// One shaper for all erasers; while it is empty, SetBrush leaves the brush as the library gave it.
SmartErase::BrushShaper& TheShaper()
{
    static SmartErase::BrushShaper shaper;
    return shaper;
}

// Cuts towards zero, so -2.7 gives -2 and not -3.
int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

double Distance(const GPoint& a, const GPoint& b)
{
    return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

// The pressure of the object patterns' and the path's strokes, and of the soft strokes.
constexpr int kObjectPressure = 45;
constexpr int kPathPressure = 40;
constexpr int kSoftPressure = 20;
} // namespace

void SmartErase::SetBrushShaper(BrushShaper shaper)
{
    TheShaper() = std::move(shaper);
}

SmartErase::SmartErase() = default;

SmartErase::~SmartErase() = default;

// Gives 1 to maximum for a non-negative random number, never 0. A maximum below 1 counts as 1,
// which keeps the remainder from dividing by zero.
int SmartErase::Jitter(int maximum)
{
    return ProgramRandom::Next() % std::max(1, maximum) + 1;
}

// x is the length of an end piece, y how far its source is shifted along the path, and u the
// straight distance between the path's ends. 91 gives the fixed (40, 30), 90 gives (37, 30), 60
// gives (22, 15) and 20 gives (7, 0).
GPoint SmartErase::EndPieceLengths(double u)
{
    if (u > 90)
        return GPoint(40, 30);
    // Very short paths would get a negative reach (the sources would lie on the path itself):
    // the reach stops at 0 and the pieces keep a length of 7.
    const int w = std::max(0, Trunc(u * 0.5 - 15));
    return GPoint(w + 7, w);
}

void SmartErase::EraseLine(const GPolygon& path, int level, bool blur)
{
    m_lineMode = true;
    m_path = path;
    m_blur = blur;
    // With all four sides cleared, Run falls through to the path pattern.
    m_fromLeft = m_fromTop = m_fromRight = m_fromBottom = false;
    Run(level);
}

void SmartErase::EraseObject(const GRect& rect, double turn, bool jitter, bool fromLeft, bool fromTop,
                             bool fromRight, bool fromBottom)
{
    m_rect = rect;
    m_dirA = GPoint();
    m_dirB = GPoint();
    if (turn != 0)
    {
        // turn is a fraction of a full turn, clockwise from straight up: 0.25 points right, as
        // (1000, 0).
        const double theta = turn * 2 * std::numbers::pi;
        const GPoint dir(Trunc(std::sin(theta) * 1000), Trunc(-std::cos(theta) * 1000));
        // A direction to the right goes into m_dirB, any other into m_dirA, so m_dirB - m_dirA
        // never points left. 0.25 puts (1000, 0) in B and 0.75 puts (-1000, 0) in A, and the
        // difference is (1000, 0) both times. When both stay zero, the left and right patterns run
        // level.
        if (dir.x > 0)
            m_dirB = dir;
        else
            m_dirA = dir;
    }
    m_lineMode = false;
    m_jitter = jitter;
    m_fromLeft = fromLeft;
    m_fromTop = fromTop;
    m_fromRight = fromRight;
    m_fromBottom = fromBottom;
    Run(0);
}

// Without a picture it returns before anything is pushed; once the tool mode is pushed, each path
// reaches the matching pop.
void SmartErase::Run(int level)
{
    ToolView* view = g_toolModeHost.GetActiveView();
    BV::Picture* picture = view ? view->GetPicture() : nullptr;
    if (!picture)
        return;
    m_width = m_rect.right - m_rect.left;
    m_height = m_rect.bottom - m_rect.top;
    // The brush for upright strokes is two fifths of the width, the one for level strokes two
    // sevenths of the height, both at most 50: 100 by 70 gives 40 and 20. A side under 20 takes
    // 12.
    m_sizeX = m_width < 20 ? 12 : std::min(50, Trunc(m_width * 0.4));
    m_sizeY = m_height < 20 ? 12 : std::min(50, Trunc(m_height * 2.0 / 7));

    Core::PushToolMode(kCloneTool);
    const BrushToolMode::Library& library = BrushToolMode::GetLibrary();
    m_brush.reset(library.cloneToolBrush ? library.cloneToolBrush(0) : nullptr);
    // -1 matches no size a pattern asks for, so the first SetBrush shapes the new brush.
    m_brushSize = m_brushPressure = -1;
    BV::Layer* layer = picture->GetCurrentLayer();
    auto* session =
        m_brush && layer
            ? new (std::nothrow)
                  PaintModalSession(picture, layer, kCloneEffect, GParamSet(), m_brush.get(),
                                    LoadRStrGString(m_lineMode ? kRemoveLineId : kRemoveObjectId), 0, 0)
            : nullptr;
    // A refused session is deleted by the picture.
    if (session && picture->PushModalSession(session))
    {
        m_picture = picture;
        m_layer = picture->GetCurrentLayer();
        m_cloneEffect = m_layer->GetEffect();
        const CloneToolMode::SourceWriter& writer = CloneToolMode::GetSourceWriter();
        if (m_cloneEffect && writer)
            writer(m_cloneEffect, m_layer, GPoint());
        // The copy must be taken before the first stroke. If it fails nothing is painted, but the
        // session is still closed below.
        std::unique_ptr<PixMapARGB32> backup(PixMapARGB32::Clone(*m_layer->GetPixels()));
        if (m_cloneEffect && backup)
        {
            // Opposite pairs come first, so with top, bottom and left set, left is ignored.
            if (m_fromTop && m_fromBottom)
                CloneFromTopAndBottom();
            else if (m_fromLeft && m_fromRight)
                CloneFromLeftAndRight();
            else if (m_fromTop)
                CloneFromTop();
            else if (m_fromBottom)
                CloneFromBottom();
            else if (m_fromLeft)
                CloneFromLeft();
            else if (m_fromRight)
                CloneFromRight();
            else if (m_lineMode)
            {
                // The picture's shorter side is divided, so a smaller divisor means a wider brush;
                // a tiny picture still gets a brush of 1.
                const int divisor = kLineDivisors[std::clamp(level, 0, 3)];
                CloneAlongPath(std::max(1, std::min(picture->GetWidth(), picture->GetHeight()) / divisor));
            }
        }
        // The step's undo data shows the layer as it was before the run, whatever the re-attached
        // effects froze in between.
        if (backup)
            if (PixMapARGB32* before = m_layer->GetPixels(true))
                before->Copy(*backup);
        picture->PopModalSession(BV::Picture::PopCommit);
    }
    m_picture = nullptr;
    m_layer = nullptr;
    m_cloneEffect = nullptr;
    Core::PopToolMode();
    // The session was given the bare brush pointer, so the brush goes only after the session is
    // closed.
    m_brush.reset();
}

// The point is where the start of the next stroke reads from. An unchanged point returns early, so
// a repeated stroke does not re-attach the effect.
void SmartErase::SetSource(const GPoint& point)
{
    if (point == m_lastSource)
        return;
    m_lastSource = point;
    if (!m_layer || !m_cloneEffect)
        return;
    // Re-attached, the effect clones from the picture as painted so far.
    Effect* effect = m_cloneEffect;
    m_layer->DetachEffect(true, false, false);
    // If the effect cannot be attached again, the pointer becomes null and the later strokes of
    // this run paint nothing.
    m_cloneEffect = m_layer->AttachEffect(effect, 1) ? effect : nullptr;
}

// The offset is the last source minus from, so SetSource must come first. With from (10, 100) and
// the source (10, 40) it is (0, -60), and a stroke ending at (10, 150) reads its last pixels
// around (10, 90).
void SmartErase::Stroke(const GPoint& from, const GPoint& to)
{
    if (!m_picture || !m_cloneEffect || !m_brush)
        return;
    const CloneToolMode::SourceWriter& writer = CloneToolMode::GetSourceWriter();
    if (writer)
        writer(m_cloneEffect, m_layer, GPoint(m_lastSource.x - from.x, m_lastSource.y - from.y));
    const int dx = to.x - from.x, dy = to.y - from.y;
    // About one piece for each 4 pixels: a length of 50 gives n = 12 and so 11 pieces, the last
    // ending exactly at to. The minimum of 2 keeps n - 1 above zero when both ends coincide.
    const int n = std::max(2, Trunc(std::sqrt(double(dx) * dx + double(dy) * dy)) / 4);
    LayerBrush* brush = m_brush.get();
    brush->BeginStroke();
    m_picture->DrawLine(from, from, brush, LayerBrush::DabPaint);
    m_picture->DrawLine(from, from, brush, LayerBrush::DabPaint);
    GPoint last = from;
    for (int i = 1; i < n; ++i)
    {
        const GPoint next(from.x + i * dx / (n - 1), from.y + i * dy / (n - 1));
        m_picture->DrawLine(last, next, brush, LayerBrush::DabPaint);
        last = next;
    }
    m_picture->DrawLine(to, to, brush, LayerBrush::DabPaint);
    if (ToolView* view = g_toolModeHost.GetActiveView())
        view->FlushDamagedRect();
}

void SmartErase::SetBrush(int size, int pressure)
{
    // Shaping is skipped while size and pressure stay the same, so the patterns can ask for their
    // brush again at no cost.
    if (!m_brush || (size == m_brushSize && pressure == m_brushPressure))
        return;
    m_brushSize = size;
    m_brushPressure = pressure;
    if (TheShaper())
        TheShaper()(m_brush.get(), size, pressure);
}

// ---- Object patterns

void SmartErase::CloneFromTop()
{
    const int l = m_rect.left, t = m_rect.top, r = m_rect.right, b = m_rect.bottom, h = m_height;
    // Columns lie a quarter of a brush apart and so overlap: a width of 100 gives a brush of 40, a
    // step of 10 and ten strokes, from l to l + 90.
    const int qx = std::max(1, m_sizeX / 4);
    SetBrush(m_sizeX, kObjectPressure);
    const int J = std::max(1, Trunc(0.2 * h));
    int j = 0;
    for (int i = 0;; ++i)
    {
        const int x = l + i * qx;
        // The first column is not shifted. Each later one draws a new shift, up to a fifth of the
        // height, so that the strokes do not start in one straight row.
        if (i > 0 && m_jitter && x < r)
            j = Jitter(J);
        // Source and stroke move up by the same j, so the distance stays at 1.2 heights. With t =
        // 100, h = 50 and j = 0 the stroke paints 100 to 150 and reads 40 to 90, ending a fifth of
        // the height above the rectangle.
        SetSource(GPoint(x, Trunc(t - 1.2 * h - j)));
        Stroke(GPoint(x, t - j), GPoint(x, b - j));
        if (l + (i + 1) * qx >= r)
            break;
    }
}

void SmartErase::CloneFromBottom()
{
    const int l = m_rect.left, t = m_rect.top, r = m_rect.right, b = m_rect.bottom, h = m_height;
    const int qx = std::max(1, m_sizeX / 4);
    SetBrush(m_sizeX, kObjectPressure);
    const int J = std::max(1, Trunc(0.2 * h));
    int j = 0;
    for (int i = 0;; ++i)
    {
        const int x = l + i * qx;
        if (i > 0 && m_jitter && x < r)
            j = Jitter(J);
        SetSource(GPoint(x, Trunc(b + 1.2 * h + j)));
        // Here the shift lengthens the stroke at both ends. With t = 100, b = 150 and the largest
        // shift, 10, it runs from 160 up to 90 and reads from 220 to 150, which just reaches the
        // rectangle's bottom edge.
        Stroke(GPoint(x, b + j), GPoint(x, t - j));
        if (l + (i + 1) * qx >= r)
            break;
    }
}

void SmartErase::CloneFromLeft()
{
    // CloneAngled clears both directions before it calls here for a level one, so this test then
    // lets it through to the plain rows.
    if (m_dirA != m_dirB)
    {
        CloneFromLeftAngled();
        return;
    }
    const int l = m_rect.left, t = m_rect.top, r = m_rect.right, b = m_rect.bottom, w = m_width;
    const int qy = std::max(1, m_sizeY / 4);
    SetBrush(m_sizeY, kObjectPressure);
    const int J = std::max(1, Trunc(0.2 * w));
    int j = 0;
    for (int i = 0;; ++i)
    {
        const int y = t + i * qy;
        if (i > 0 && m_jitter && y < b)
            j = Jitter(J);
        // The column pattern turned on its side: rows a quarter of m_sizeY apart, read from 1.2
        // widths to the left.
        SetSource(GPoint(Trunc(l - 1.2 * w - j), y));
        Stroke(GPoint(l - j, y), GPoint(r - j, y));
        if (t + (i + 1) * qy >= b)
            break;
    }
}

void SmartErase::CloneFromRight()
{
    if (m_dirA != m_dirB)
    {
        CloneFromRightAngled();
        return;
    }
    const int l = m_rect.left, t = m_rect.top, r = m_rect.right, b = m_rect.bottom, w = m_width;
    const int qy = std::max(1, m_sizeY / 4);
    SetBrush(m_sizeY, kObjectPressure);
    const int J = std::max(1, Trunc(0.2 * w));
    int j = 0;
    for (int i = 0;; ++i)
    {
        const int y = t + i * qy;
        if (i > 0 && m_jitter && y < b)
            j = Jitter(J);
        SetSource(GPoint(Trunc(r + 1.2 * w + j), y));
        // As from the bottom, the shift lengthens the row at both ends, from r + j to l - j.
        Stroke(GPoint(r + j, y), GPoint(l - j, y));
        if (t + (i + 1) * qy >= b)
            break;
    }
}

void SmartErase::CloneFromTopAndBottom()
{
    const int l = m_rect.left, t = m_rect.top, r = m_rect.right, b = m_rect.bottom, h = m_height;
    const int qx = std::max(1, m_sizeX / 4);
    SetBrush(m_sizeX, kObjectPressure);
    const int J = std::max(1, Trunc(0.2 * h));
    // Each pass covers 0.6 of the height, the top one first, so the two overlap in the middle
    // fifth. With t = 100, h = 50 and no jitter they paint 100 to 130 and then 150 to 120. The
    // sources are 0.7 heights away, which leaves a tenth of the height between what is read and
    // the rectangle.
    for (int pass = 0; pass < 2; ++pass)
    {
        int j = 0;
        for (int i = 0;; ++i)
        {
            const int x = l + i * qx;
            if (i > 0 && m_jitter && x < r)
                j = Jitter(J);
            if (pass == 0)
            {
                SetSource(GPoint(x, Trunc(t - 0.7 * h - j)));
                Stroke(GPoint(x, t - j), GPoint(x, Trunc(t + 0.6 * h - j)));
            }
            else
            {
                SetSource(GPoint(x, Trunc(b + 0.7 * h + j)));
                Stroke(GPoint(x, b + j), GPoint(x, Trunc(b - (0.6 * h + j))));
            }
            if (l + (i + 1) * qx >= r)
                break;
        }
    }
}

void SmartErase::CloneFromLeftAndRight()
{
    const int l = m_rect.left, t = m_rect.top, r = m_rect.right, b = m_rect.bottom, w = m_width;
    const int qy = std::max(1, m_sizeY / 4);
    SetBrush(m_sizeY, kObjectPressure);
    const int J = std::max(1, Trunc(0.2 * w));
    // From the left first, then from the right over it: with l = 0, w = 100 and no jitter the rows
    // run 0 to 60 and then 100 to 40.
    for (int pass = 0; pass < 2; ++pass)
    {
        int j = 0;
        for (int i = 0;; ++i)
        {
            const int y = t + i * qy;
            if (i > 0 && m_jitter && y < b)
                j = Jitter(J);
            if (pass == 0)
            {
                SetSource(GPoint(Trunc(l - 0.7 * w - j), y));
                Stroke(GPoint(l - j, y), GPoint(Trunc(l + 0.6 * w - j), y));
            }
            else
            {
                SetSource(GPoint(Trunc(r + 0.7 * w + j), y));
                Stroke(GPoint(r + j, y), GPoint(Trunc(r - 0.6 * w + j), y));
            }
            if (t + (i + 1) * qy >= b)
                break;
        }
    }
}

void SmartErase::CloneAngled(bool fromLeft)
{
    const GPoint d(m_dirB.x - m_dirA.x, m_dirB.y - m_dirA.y);
    const double length = std::hypot(double(d.x), double(d.y));
    if (length == 0)
        return;
    // (s, c) is the unit vector of the stored direction. Strokes run along it when cloning from
    // the left and against it when cloning from the right.
    const double c = d.y / length, s = d.x / length;
    // The straight cases are the plain patterns.
    if (c == 1 || c == -1 || s == 1)
    {
        if (s == 1)
        {
            const GPoint a = m_dirA, b = m_dirB;
            // Cleared for the call and put back after it, because CloneFromLeft and CloneFromRight
            // turn to the angled pattern while the two differ.
            m_dirA = m_dirB = GPoint();
            fromLeft ? CloneFromLeft() : CloneFromRight();
            m_dirA = a;
            m_dirB = b;
        }
        else if ((c == 1) == fromLeft)
            CloneFromTop();
        else
            CloneFromBottom();
        return;
    }
    // Every other slope: parallel strokes along d (away from the chosen side) a quarter brush
    // apart across the whole rectangle. Each starts where its line enters the rectangle and ends
    // where it leaves it; its source lies back along the line, beyond the stroke's length and a
    // fifth of the width more, so that it clones only from outside the rectangle.
    const double ux = fromLeft ? s : -s, uy = fromLeft ? c : -c;
    // The normal of the lines and the rectangle's extent along it.
    const double nx = -uy, ny = ux;
    const double l = m_rect.left, t = m_rect.top, r = m_rect.right, b = m_rect.bottom;
    const double corners[4][2] = {{l, t}, {r, t}, {l, b}, {r, b}};
    double lo = 1e300, hi = -1e300;
    // lo to hi is the band the lines must cover. For a square from (0, 0) to (100, 100) and
    // strokes running up and right at 45 degrees, the corners give 0, 70.7, 70.7 and 141.4; a step
    // of 10 then makes 15 lines, at 0 to 140.
    for (const auto& p : corners)
    {
        const double o = p[0] * nx + p[1] * ny;
        lo = std::min(lo, o);
        hi = std::max(hi, o);
    }
    const int qx = std::max(1, m_sizeX / 4);
    SetBrush(m_sizeX, kObjectPressure);
    const int J = std::max(1, Trunc(0.1 * m_width));
    for (int i = 0;; ++i)
    {
        const double o = lo + i * qx;
        // The line o = x nx + y ny through the rectangle: the parameter range along u inside it,
        // from the point on the line nearest the origin.
        const double px = o * nx, py = o * ny;
        double enter = -1e300, leave = 1e300;
        const auto clip = [&](double p, double u, double low, double high)
        {
            // A line parallel to this pair of edges either lies between them and gets no limit, or
            // lies outside, where the huge enter makes the chord negative and the line is dropped.
            if (std::fabs(u) < 1e-12)
            {
                if (p < low || p > high)
                    enter = 1e300;
                return;
            }
            double a = (low - p) / u, z = (high - p) / u;
            // With a negative u the line meets the high edge first, so the two are put in order.
            if (a > z)
                std::swap(a, z);
            enter = std::max(enter, a);
            leave = std::min(leave, z);
        };
        clip(px, ux, l, r);
        clip(py, uy, t, b);
        // Drops lines that miss the rectangle or only touch a corner, as the line at 0 does in the
        // square above.
        if (leave - enter >= 1)
        {
            const int j = m_jitter ? Jitter(J) : 0;
            const double chord = leave - enter;
            // In the square above, without jitter, the line at 70 is inside from -70 to 70: the
            // chord is 140, back is 160 and the source starts at -230. The stroke reads up to -90,
            // 20 short of where the line enters. j moves stroke and source alike, so the distance
            // between them does not change.
            const double back = chord + 0.2 * m_width + j;
            const double sx = px + (enter - j) * ux, sy = py + (enter - j) * uy;
            SetSource(GPoint(Trunc(px + (enter - back) * ux), Trunc(py + (enter - back) * uy)));
            Stroke(GPoint(Trunc(sx), Trunc(sy)),
                   GPoint(Trunc(px + (leave - j) * ux), Trunc(py + (leave - j) * uy)));
        }
        if (lo + (i + 1) * qx >= hi)
            break;
    }
}

// ---- Path pattern

void SmartErase::PathPiece(const GPoint& s0, const GPoint& s1, double dx, double dy, const GPoint& shift,
                           int a, const GPoint& extension, bool pullStart, bool pullEnd)
{
    const int ex = extension.x, ey = extension.y;
    // (dx, dy) must be a unit vector; (dy, -dx) is its normal. With a = 20 and a path running
    // right, side is (0, -4): the first two strokes run 4 above the path, the next two 4 below.
    const GPoint side(Trunc(0.2 * a * dy), Trunc(-0.2 * a * dx));
    SetBrush(a, kPathPressure);
    // The second round has the same source, so the effect is not re-attached and the same stroke
    // is laid once more to cover better.
    for (int k = 0; k < 2; ++k)
    {
        // The source lies about 1.25 brushes out on the stroke's own side. shift moves it along
        // the path, so that an end piece reads from beside the path's inner part.
        SetSource(GPoint(Trunc(s0.x + 1.25 * a * dy + shift.x - ex),
                         Trunc(s0.y - 1.2345679 * a * dx + shift.y - ey)));
        Stroke(GPoint(s0.x + side.x - ex, s0.y + side.y - ey),
               GPoint(s1.x + side.x + ex, s1.y + side.y + ey));
    }
    for (int k = 0; k < 2; ++k)
    {
        SetSource(
            GPoint(Trunc(s0.x - 1.25 * a * dy + shift.x - ex), Trunc(s0.y + 1.25 * a * dx + shift.y - ey)));
        Stroke(GPoint(s0.x - side.x - ex, s0.y - side.y - ey),
               GPoint(s1.x - side.x + ex, s1.y - side.y + ey));
    }
    if (!m_blur)
        return;
    // Wide soft strokes over both edges, their ends pulled into the path at its ends.
    const double sx0 = s0.x + (pullStart ? 5 * dx : 0), sy0 = s0.y + (pullStart ? 5 * dy : 0);
    const double sx1 = s1.x - (pullEnd ? 5 * dx : 0), sy1 = s1.y - (pullEnd ? 5 * dy : 0);
    // With a = 20 this brush is 60 wide at half the pressure; it reads from 60 beside the path and
    // paints 10 beside it.
    SetBrush(3 * a, kSoftPressure);
    for (int sign = -1; sign <= 1; sign += 2)
    {
        SetSource(
            GPoint(Trunc(s0.x + shift.x + sign * 3 * a * dy), Trunc(s0.y + shift.y - sign * 3 * a * dx)));
        const double ox = sign * 0.5 * a * dy, oy = -sign * 0.5 * a * dx;
        Stroke(GPoint(Trunc(sx0 + ox), Trunc(sy0 + oy)), GPoint(Trunc(sx1 + ox), Trunc(sy1 + oy)));
    }
}

// Paints one piece between the end pieces, reading from straight beside the path with no shift
// along it. extension moves the start back and the end on, so that the strokes of neighbouring
// pieces overlap at a bend; the soft strokes are not extended.
void SmartErase::PathMiddle(const GPoint& cur, const GPoint& nxt, double dx, double dy, int a,
                            const GPoint& extension)
{
    const double ex = extension.x, ey = extension.y;
    SetBrush(a, kPathPressure);
    // Each side twice: the stroke a fifth of the brush beside the path, its source 1.25 brushes.
    for (int sign = 1; sign >= -1; sign -= 2)
        for (int k = 0; k < 2; ++k)
        {
            SetSource(
                GPoint(Trunc(cur.x + sign * 1.25 * a * dy - ex), Trunc(cur.y - sign * 1.25 * a * dx - ey)));
            Stroke(GPoint(Trunc(cur.x + sign * 0.2 * a * dy - ex), Trunc(cur.y - sign * 0.2 * a * dx - ey)),
                   GPoint(Trunc(nxt.x + sign * 0.2 * a * dy + ex), Trunc(nxt.y - sign * 0.2 * a * dx + ey)));
        }
    if (!m_blur)
        return;
    SetBrush(3 * a, kSoftPressure);
    for (int sign = -1; sign <= 1; sign += 2)
    {
        SetSource(GPoint(Trunc(cur.x + sign * 3 * a * dy), Trunc(cur.y - sign * 3 * a * dx)));
        const double ox = sign * 0.5 * a * dy, oy = -sign * 0.5 * a * dx;
        Stroke(GPoint(Trunc(cur.x + ox), Trunc(cur.y + oy)), GPoint(Trunc(nxt.x + ox), Trunc(nxt.y + oy)));
    }
}

// a is the brush size. The start piece is painted first, then the middle, then the end piece. A
// path of fewer than two points paints nothing.
void SmartErase::CloneAlongPath(int a)
{
    const size_t m = m_path.size();
    if (m < 2)
        return;
    const GPoint F = m_path[0], L = m_path[m - 1];
    // Measured straight between the ends, not along the path, so a closed path gets the smallest
    // pieces, v = 7 and w = 0.
    const GPoint vw = EndPieceLengths(Distance(F, L));
    const int v = vw.x, w = vw.y;

    // The path without its tiny steps: a run of points closer than 5 to each other becomes one
    // piece once it reaches 15.
    std::vector<GPoint> points{F};
    for (size_t i = 1; i + 1 < m; ++i)
    {
        const GPoint& p = m_path[i];
        // Points 2 apart on a straight line fail the first test and pass the second at each eighth
        // one, 16 from the last point kept.
        if (Distance(m_path[i - 1], p) >= 5 || Distance(points.back(), p) >= 15)
            points.push_back(p);
    }
    if (L != points.back())
        points.push_back(L);
    if (points.size() < 2)
        return;

    // The end pieces: v long, along the path from where it leaves a circle of radius v around the
    // end (or towards the other end when it never does).
    const auto endDirection = [&](bool atStart, double& dx, double& dy)
    {
        const GPoint& end = atStart ? F : L;
        GPoint towards = atStart ? L : F;
        const size_t n = points.size();
        for (size_t k = 1; k < n; ++k)
        {
            // Walks forwards from F or backwards from L; the last point tried is the other end.
            const GPoint& p = points[atStart ? k : n - 1 - k];
            if (Distance(end, p) >= v)
            {
                towards = p;
                break;
            }
        }
        const double len = Distance(end, towards);
        // When both ends coincide and no point lies v away, len is 0; a level direction is used
        // instead of dividing by it.
        dx = len > 0 ? (double(towards.x) - end.x) / len : 1;
        dy = len > 0 ? (double(towards.y) - end.y) / len : 0;
        // Measured from L the direction points back into the path; turned round, both directions
        // run from start to end.
        if (!atStart)
        {
            dx = -dx;
            dy = -dy;
        }
    };
    double d0x, d0y, d1x, d1y;
    endDirection(true, d0x, d0y);
    endDirection(false, d1x, d1y);
    // For a straight path from (0, 0) to (200, 0), v is 40 and w is 30: the start piece covers 0
    // to 40 with its source shifted by 30, the end piece 160 to 200 shifted by -30, and the middle
    // 40 to 160.
    const GPoint startEnd(F.x + Trunc(v * d0x), F.y + Trunc(v * d0y));
    const GPoint endStart(L.x - Trunc(v * d1x), L.y - Trunc(v * d1y));

    // The start piece clones from further along the path, the end piece from further back.
    PathPiece(F, startEnd, d0x, d0y, GPoint(Trunc(w * d0x), Trunc(w * d0y)), a, GPoint(), true, false);

    // The middle: the points farther than v from both ends, between the two end pieces.
    std::vector<GPoint> middle{startEnd};
    for (size_t k = 1; k + 1 < points.size(); ++k)
        if (Distance(points[k], F) > v && Distance(points[k], L) > v)
            middle.push_back(points[k]);
    middle.push_back(endStart);
    // The path between the end pieces is stroked whenever the path is longer than both of them:
    // measured along the path, so that a loop or a U whose ends come close still gets its middle.
    double along = 0;
    for (size_t k = 0; k + 1 < points.size(); ++k)
        along += Distance(points[k], points[k + 1]);
    double px = 0, py = 0; // the previous piece's direction
    // A straight path of 10 has v = 7, and 10 is not over 14: its end pieces already overlap and
    // no middle is needed.
    if (along > 2 * v)
        for (size_t k = 0; k + 1 < middle.size(); ++k)
        {
            const GPoint& cur = middle[k];
            const GPoint& nxt = middle[k + 1];
            const double len = Distance(cur, nxt);
            // Too short to give a usable direction; px and py keep that of the last piece painted.
            if (len < 1)
                continue;
            // A quarter of a brush along the piece before, and zero for the first one: with a = 20
            // after a piece running right it is (5, 0).
            const GPoint extension(Trunc(a / 4.0 * px), Trunc(a / 4.0 * py));
            const double dx = (double(nxt.x) - cur.x) / len, dy = (double(nxt.y) - cur.y) / len;
            PathMiddle(cur, nxt, dx, dy, a, extension);
            px = dx;
            py = dy;
        }

    // The negative shift sends the source back along the path, and only the end at L is pulled in
    // for the soft strokes.
    PathPiece(endStart, L, d1x, d1y, GPoint(Trunc(-w * d1x), Trunc(-w * d1y)), a, GPoint(), false, true);
}
