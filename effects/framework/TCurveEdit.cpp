/*
 * Turns presses and drags into edits of the bound channel and paints the grid, histogram, curve
 * and point handles. WndProc unpacks the mouse position; Press and MoveTo convert it with
 * CurvePointAt, then write table entries directly in freehand mode or move a control point through
 * MovePoint. m_selected and m_dragIndex carry a point drag from message to message: the first is
 * the held point, the second the place of a point taken out while past a neighbour. Points must
 * stay in ascending x, because selecting and checking them compares neighbours only.
 */
#include "TCurveEdit.h"

#include "CurveChannel.h"
#include "TCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
// 221 in each colour channel. Paint averages the same 221 into the histogram bars, so the two must
// change together.
constexpr TColor kBackground = static_cast<TColor>(0xDDDDDD);
// Counted in curve levels, not pixels, so the reach on screen grows with the control.
constexpr int kNear = 8;

int ClampLevel(int v)
{
    return std::clamp(v, 0, 255);
}
} // namespace

TCurveEdit::TCurveEdit(TComponent* owner) : TCustomControl(owner)
{
    SetDoubleBuffered(true);
}

// The channel is the effect's.
TCurveEdit::~TCurveEdit() = default;

void TCurveEdit::SetChannel(CurveChannel* channel)
{
    m_channel = channel;
    SetMode(m_mode);
}

void TCurveEdit::ShowChannel(CurveChannel* channel, int mode)
{
    m_channel = channel;
    m_mode = mode;
    if (HandleAllocated())
        Repaint();
}

void TCurveEdit::SetMode(int mode)
{
    // Without a channel the requested mode is not stored either.
    if (!m_channel)
        return;
    m_mode = mode;
    if (mode == ModeFreehand)
        m_channel->RestoreSavedEntry();
    else if (!m_channel->TableStands())
        m_channel->ComputeTable(mode);
    if (HandleAllocated())
        Repaint();
}

POINT TCurveEdit::CurvePointAt(int x, int y) const
{
    // Inverse of the mapping in Paint, with the width setting the scale of both axes. At a width
    // of 256, client (1, 1) is level 0 with output 255, and (256, 256) is level 255 with output 0.
    // Client 0 gives x = -1 or y = 256, just outside the table, so callers clamp or test the
    // result before indexing.
    const double s = GetWidth() / 256.0;
    return POINT{LONG(std::trunc(x / s)) - 1, 256 - LONG(std::trunc(y / s))};
}

bool TCurveEdit::IsNear(POINT a, POINT b)
{
    return std::abs(long(a.x) - long(b.x)) <= kNear && std::abs(long(a.y) - long(b.y)) <= kNear;
}

bool TCurveEdit::IsNearAnyPoint(POINT p) const
{
    if (!m_channel)
        return false;
    for (const GPoint& q : m_channel->points)
        if (IsNear(p, POINT{q.x, q.y}))
            return true;
    return false;
}

void TCurveEdit::SelectPointAt(POINT p)
{
    const auto& points = m_channel->points;
    const int n = int(points.size());
    if (n == 0)
        return;
    auto nearAt = [&](int i) { return IsNear(p, POINT{points[size_t(i)].x, points[size_t(i)].y}); };
    // Left of the first point or right of the last there is just one candidate. In between, the
    // two ends of the segment holding p.x are tried. The result is -1 when the candidates are out
    // of reach.
    if (p.x <= points.front().x)
    {
        m_selected = nearAt(0) ? 0 : -1;
        return;
    }
    if (p.x >= points.back().x)
    {
        m_selected = nearAt(n - 1) ? n - 1 : -1;
        return;
    }
    for (int i = 0; i + 1 < n; ++i)
    {
        const GPoint& a = points[size_t(i)];
        const GPoint& b = points[size_t(i + 1)];
        if (a.x > p.x || p.x > b.x)
            continue;
        m_selected = -1;
        // The nearer of the two in x first; the right one on a tie.
        const bool rightFirst = std::abs(long(b.x) - p.x) <= std::abs(long(a.x) - p.x);
        const int first = rightFirst ? i + 1 : i;
        const int second = rightFirst ? i : i + 1;
        if (nearAt(first))
            m_selected = first;
        else if (nearAt(second))
            m_selected = second;
    }
}

void TCurveEdit::AddPoint(POINT p)
{
    // At the limit the point is silently dropped; Press notices because its second SelectPointAt
    // finds nothing. The position is stored unclamped here, and MovePoint clamps it right after.
    auto& points = m_channel->points;
    if (int(points.size()) >= kMaxPoints)
        return;
    points.emplace_back(int(p.x), int(p.y));
    std::stable_sort(points.begin(), points.end(),
                     [](const GPoint& a, const GPoint& b) { return a.x < b.x; });
}

void TCurveEdit::ValidatePoint(int index)
{
    auto& points = m_channel->points;
    const int n = int(points.size());
    if (index < 0 || index >= n)
        return;
    // With two points the held one may cross the other instead of being taken out, so the curve
    // keeps both ends. With points at 50 and 100, dragging the second to 50 puts it at 49; the
    // pair is then swapped and m_selected goes from 1 to 0, still naming the held point.
    if (n == 2)
    {
        const int other = 1 - index;
        if (points[0].x == points[1].x)
            points[size_t(index)].x -= 1;
        if (points[0].x > points[1].x)
        {
            std::swap(points[0], points[1]);
            if (m_selected == index)
                m_selected = other;
        }
        return;
    }
    if (n < 2)
        return;
    // With three or more points x must rise strictly, so sharing a neighbour's x already counts as
    // past it. The first and last points are checked on one side only.
    const int x = points[size_t(index)].x;
    const bool afterPrevious = index == 0 || points[size_t(index - 1)].x < x;
    const bool beforeNext = index == n - 1 || x < points[size_t(index + 1)].x;
    if (afterPrevious && beforeNext)
        return;
    // Taken out while it is past a neighbour; ReinsertDraggedPoint brings it back.
    points.erase(points.begin() + index);
    // With no selection but a drag index, the following moves go to ReinsertDraggedPoint.
    m_selected = -1;
    m_dragIndex = index;
}

void TCurveEdit::ReinsertDraggedPoint(POINT p)
{
    // k is the index the point had before it was taken out, so its old neighbours are now at k - 1
    // and k. With points 0, 100 and 200 and the middle one out, k is 1 and the pointer must return
    // strictly between 0 and 200. Otherwise the curve stays without the point.
    auto& points = m_channel->points;
    const int k = m_dragIndex;
    const int n = int(points.size());
    if (k < 0 || k > n || n == 0)
        return;
    const bool fits = (k == 0 && p.x < points[0].x) ||
                      (k > 0 && k < n && points[size_t(k - 1)].x < p.x && p.x < points[size_t(k)].x) ||
                      (k == n && points[size_t(n - 1)].x < p.x);
    if (!fits)
        return;
    points.insert(points.begin() + k, GPoint(int(p.x), int(p.y)));
    m_selected = k;
}

void TCurveEdit::UpdateCursor(POINT p)
{
    SetCursor(m_mode != ModeFreehand && IsNearAnyPoint(p) ? crCross : crDefault);
}

void TCurveEdit::DrawLine(POINT from, POINT to)
{
    // The loop runs left to right, so a stroke drawn leftwards has its ends swapped first.
    if (from.x > to.x)
        std::swap(from, to);
    const long long x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
    // 16.16 fixed point, as the freehand pen always drew.
    const long long slope = x1 == x0 ? 0 : ((y0 - y1) * 65536) / (x1 - x0);
    // Columns outside the table are skipped, but the slope comes from the unclipped ends, so a
    // stroke that leaves the control keeps its angle up to the edge.
    for (long long i = std::max<long long>(x0, 0); i <= x1 && i <= 255; ++i)
    {
        const auto step = std::int16_t(((x0 - i) * slope) >> 16);
        m_channel->table[size_t(i)] = std::uint8_t(ClampLevel(int(y0 + step)));
    }
}

void TCurveEdit::MovePoint(POINT p)
{
    // m_selected must be a valid index here. The clamp comes before the order check, since
    // clamping can give the point the same x as a neighbour.
    m_channel->points[size_t(m_selected)] = GPoint(ClampLevel(int(p.x)), ClampLevel(int(p.y)));
    ValidatePoint(m_selected);
    // Computed after ValidatePoint, so the table follows the points in their final order, or
    // without the held point if it was taken out. TableStands is not asked here, unlike in
    // SetMode, so an edit replaces a stored table.
    m_channel->ComputeTable(m_mode);
}

void TCurveEdit::Press(int x, int y)
{
    m_dragging = true;
    // Forgets a point that the previous drag took out and did not put back.
    m_dragIndex = -1;
    const POINT p = CurvePointAt(x, y);
    m_last = p;
    if (m_mode == ModeFreehand)
    {
        // A press sets a single entry; the moves that follow join it to the next positions with
        // DrawLine.
        if (p.x >= 0 && p.x <= 255)
            m_channel->table[size_t(p.x)] = std::uint8_t(ClampLevel(int(p.y)));
    }
    else
    {
        SelectPointAt(p);
        if (m_selected < 0)
        {
            AddPoint(p);
            // Looked up again because the sort in AddPoint decides the new point's index.
            SelectPointAt(p);
        }
        if (m_selected >= 0)
            MovePoint(p);
    }
    UpdateCursor(p);
    // With the capture, a drag that leaves the control still sends its moves and the button
    // release here.
    SetMouseCapture(true);
    Repaint();
}

void TCurveEdit::MoveTo(int x, int y, bool leftHeld)
{
    const POINT p = CurvePointAt(x, y);
    UpdateCursor(p);
    if (!leftHeld)
    {
        m_dragging = false;
        return;
    }
    // Kept before m_last is overwritten: mouse moves arrive with gaps, and the line from the
    // previous position fills the columns between.
    const POINT start = m_last;
    m_last = p;
    if (m_mode == ModeFreehand)
        DrawLine(start, p);
    else
    {
        // Clamped for points only; DrawLine needs the raw position to keep the slope.
        const POINT clamped{ClampLevel(int(p.x)), ClampLevel(int(p.y))};
        if (m_selected >= 0 && m_selected < int(m_channel->points.size()))
            MovePoint(clamped);
        else if (m_dragIndex >= 0)
        {
            ReinsertDraggedPoint(clamped);
            // Until the point fits again the points are unchanged, and the table with them.
            if (m_selected >= 0)
                m_channel->ComputeTable(m_mode);
        }
    }
    Repaint();
}

void TCurveEdit::Release()
{
    SetMouseCapture(false);
    m_selected = -1;
}

void TCurveEdit::WndProc(TMessage& message)
{
    // The cast to short restores the sign: during a captured drag, x = -5 arrives as 65531.
    const int x = static_cast<short>(LOWORD(message.LParam));
    const int y = static_cast<short>(HIWORD(message.LParam));
    const bool leftHeld = (message.WParam & MK_LBUTTON) != 0;
    bool changed = false;
    if (m_channel)
    {
        if (message.Msg == WM_LBUTTONDOWN && leftHeld)
        {
            Press(x, y);
            changed = true;
        }
        else if (message.Msg == WM_MOUSEMOVE)
        {
            MoveTo(x, y, leftHeld);
            changed = leftHeld;
        }
    }
    if (message.Msg == WM_LBUTTONUP)
        Release();
    if (changed && OnChange)
    {
        // The handler may destroy the control. The local copy keeps the flag readable, and after a
        // false one no member may be touched.
        const std::shared_ptr<bool> alive = m_alive;
        OnChange(this);
        if (!*alive)
            return;
    }
    TCustomControl::WndProc(message);
}

void TCurveEdit::Paint()
{
    const int w = GetWidth();
    const int h = GetHeight();
    const double s = w / 256.0;
    TCanvas* canvas = GetCanvas();
    TPen* pen = canvas->GetPen();
    TBrush* brush = canvas->GetBrush();
    brush->SetStyle(bsSolid);
    brush->SetColor(kBackground);
    canvas->FillRect(TRect(0, 0, w, h));

    pen->SetMode(pmCopy);
    pen->SetWidth(1);
    pen->SetStyle(psDot);
    pen->SetColor(clBtnShadow);
    for (int k = 1; k <= 3; ++k)
    {
        // The same offsets serve both directions, so the grid is laid out from the width: at 258
        // the lines lie at 64, 128 and 192.
        const int at = (w - 2) / 4 * k;
        canvas->MoveTo(1, at);
        canvas->LineTo(w - 1, at);
        canvas->MoveTo(at, 1);
        canvas->LineTo(at, h - 1);
    }
    pen->SetStyle(psSolid);

    // Bars of the shown channel's counts (their sum for the master curve), paled towards the
    // background.
    const int channel = m_channel ? m_channel->GetChannel() : 0;
    // Entry 0 holds the peak of the three counts summed, entries 1 to 3 the peak of a single
    // colour, so the shown histogram is scaled to its own highest bar.
    long long largest[4] = {};
    for (int i = 0; i < 256; ++i)
    {
        long long sum = 0;
        for (int c = 0; c < 3; ++c)
        {
            largest[c + 1] = std::max<long long>(largest[c + 1], Histograms[c][i]);
            sum += Histograms[c][i];
        }
        largest[0] = std::max(largest[0], sum);
    }
    const uint32_t barColors[4] = {0x000000, 0x0000FF, 0x008000, 0xFF0000}; // as TColor, 0x00BBGGRR
    const int shown = channel >= 0 && channel <= 3 ? channel : 0;
    const uint32_t bar = barColors[shown];
    // Averages each colour byte with 221. Red 0x0000FF becomes 0x6E6EEE: (255 + 221) / 2 = 238 and
    // (0 + 221) / 2 = 110.
    const uint32_t pale = (((bar & 0xFF) + 221) >> 1) | ((((bar >> 8) & 0xFF) + 221) >> 1) << 8 |
                          ((((bar >> 16) & 0xFF) + 221) >> 1) << 16;
    pen->SetColor(static_cast<TColor>(pale));
    for (int c = 1; c <= w - 2; ++c)
    {
        // Spreads the 256 levels over the w - 2 inner columns: at a width of 258, column 1 shows
        // level 0 and column 256 level 255. A narrower control skips levels. Below a width of 3
        // the loop does not run, so w - 2 is not a zero divisor.
        const int index = std::clamp(c * 256 / (w - 2) - 1, 0, 255);
        long long count = 0;
        if (shown == 0)
            for (int k = 0; k < 3; ++k)
                count += Histograms[k][index];
        else
            count = Histograms[shown - 1][index];
        // An empty histogram has a peak of 0, which must not become the divisor.
        const int barHeight = largest[shown] > 0 ? int(count * (h - 2) / largest[shown]) : 0;
        canvas->MoveTo(c, h - 1);
        canvas->LineTo(c, h - barHeight - 2);
    }

    if (m_channel)
    {
        std::vector<TPoint> curve(256);
        for (int i = 0; i < 256; ++i)
            curve[size_t(i)] = TPoint(int(std::trunc((i + 1) * s)),
                                      int(std::trunc((256 - m_channel->table[size_t(i)]) * s)));
        pen->SetColor(CurveColor);
        canvas->Polyline(curve);
    }

    // Drawn after the bars and the curve, so the frame covers what reaches the edge; the handles
    // come later still and lie on top of it.
    pen->SetColor(clBtnShadow);
    canvas->MoveTo(0, h - 1);
    canvas->LineTo(0, 0);
    canvas->LineTo(w, 0);
    pen->SetColor(clBtnHighlight);
    canvas->MoveTo(w - 1, 1);
    canvas->LineTo(w - 1, h - 1);
    canvas->LineTo(0, h - 1);

    if (m_channel && m_mode != ModeFreehand)
    {
        pen->SetColor(CurveColor);
        for (size_t i = 0; i < m_channel->points.size(); ++i)
        {
            const GPoint& p = m_channel->points[i];
            // The offsets centre the 4 by 4 box on the curve. At a scale of 1, the point (100,
            // 100) is drawn by the curve at (101, 156), and its box runs from (99, 154) to (103,
            // 158).
            const int left = int(std::trunc(p.x * s - 1));
            const int top = int(std::trunc(s * (253 - p.y) + 1));
            if (int(i) == m_selected)
            {
                brush->SetStyle(bsSolid);
                brush->SetColor(clRed);
            }
            else
                brush->SetStyle(bsClear);
            canvas->Rectangle(left, top, left + 4, top + 4);
        }
        brush->SetStyle(bsSolid);
    }
}
