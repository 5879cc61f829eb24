/*
 * Drives two timers that keep a tool working while the pointer rests: one scrolls the window
 * during a drag near its border, the other repeats a spraying brush's dabs. PointerMoved stores
 * the pointer's position and starts or stops the scroll timer, and AutoScrollTick scrolls by that
 * stored position. SprayRepeatTick measures its pause from the last noted move or its own last
 * dab. Both ticks finish with a simulated mouse move, so the tool works through its usual move
 * handling.
 */
#include "PicFrameRepeats.h"

#include "Brush.h"
#include "GTimer.h"
#include "TPicFrame.h"
#include "ToolMode.h"
#include "ToolModeSrv.h"

#include <cstdlib>

namespace
{

// Left and top edges count as inside, right and bottom do not.
bool Inside(const GRect& r, const GPoint& p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

GRect Shrunk(const GRect& r, int by)
{
    return GRect(r.left + by, r.top + by, r.right - by, r.bottom - by);
}

} // namespace

PicFrameRepeats::PicFrameRepeats(TPicFrame& frame, ToolModeSrv* tools)
    : m_frame(frame), m_tools(tools),
      m_autoScrollTimer(std::make_unique<GTimer>(
          new GFunctor1_void<PicFrameRepeats, GTimer*>(this, &PicFrameRepeats::AutoScrollTimer),
          kAutoScrollInterval)),
      m_sprayTimer(std::make_unique<GTimer>(
          new GFunctor1_void<PicFrameRepeats, GTimer*>(this, &PicFrameRepeats::SprayTimer), kSprayInterval))
{
}

PicFrameRepeats::~PicFrameRepeats() = default;

void PicFrameRepeats::PointerMoved(const GPoint& window, bool toolDragging)
{
    if (!toolDragging)
        return;
    const GRect client = m_frame.GetSkinClientRect();
    if (Inside(client, window) && !Inside(Shrunk(client, kAutoScrollBorder), window))
    {
        m_autoScrollPoint = window;
        m_autoScrollTimer->Start();
    }
    else
        m_autoScrollTimer->Stop();
}

void PicFrameRepeats::StopAutoScroll()
{
    m_autoScrollTimer->Stop();
}

bool PicFrameRepeats::IsAutoScrolling() const
{
    return m_autoScrollTimer && m_autoScrollTimer->IsRunning();
}

bool PicFrameRepeats::IsSprayRepeating() const
{
    return m_sprayTimer && m_sprayTimer->IsRunning();
}

void PicFrameRepeats::SetSprayRepeat(bool on)
{
    if (on)
        m_sprayTimer->Start();
    else
        m_sprayTimer->Stop();
}

void PicFrameRepeats::AutoScrollTimer(GTimer*)
{
    AutoScrollTick();
}

void PicFrameRepeats::SprayTimer(GTimer*)
{
    SprayRepeatTick();
}

void PicFrameRepeats::AutoScrollTick()
{
    // The scroll timer ends itself here once no tool is dragging, even if StopAutoScroll was not
    // called.
    ToolMode* tool = m_tools ? m_tools->GetCurrentMode(false) : nullptr;
    if (!tool || !tool->IsDragging())
    {
        m_autoScrollTimer->Stop();
        return;
    }
    const GRect inner = Shrunk(m_frame.GetSkinClientRect(), kAutoScrollBorder);
    const GPoint& p = m_autoScrollPoint;
    // The distance past the inner rectangle is also the scroll step, so scrolling speeds up
    // towards the edge. With a client 800 wide starting at 0, inner runs from 30 to 770: x = 10
    // gives -20, x = 785 gives 15, and x = 400 gives 0.
    const int dx = p.x < inner.left ? p.x - inner.left : p.x < inner.right ? 0 : p.x - inner.right;
    const int dy = p.y < inner.top ? p.y - inner.top : p.y < inner.bottom ? 0 : p.y - inner.bottom;
    const auto inBand = [](int d) { return std::abs(d) >= 1 && std::abs(d) <= kAutoScrollBorder; };
    if (!inBand(dx) && !inBand(dy))
        return;
    const GPoint positions = m_frame.GetScrollPositions();
    m_frame.ScrollTo(GPoint(positions.x + dx, positions.y + dy));
    m_frame.UpdateWindow();
    m_frame.InvalidateAll();
    m_frame.DrawOverlays();
    m_frame.SimulateMouseMove(true);
}

void PicFrameRepeats::SprayRepeatTick()
{
    ToolMode* tool = m_tools ? m_tools->GetCurrentMode(false) : nullptr;
    // The spray value belongs to the panels' brushes; a brush of another kind never repeats.
    Brush* brush = tool ? dynamic_cast<Brush*>(tool->GetToolBrush()) : nullptr;
    if (!m_frame.GetPicture() || !brush)
        return;
    const TShiftState buttons = GetShiftState();
    if (!buttons.Contains(ssLeft) && !buttons.Contains(ssRight))
        return;
    const int spray = brush->GetSpray();
    if (spray == 0)
        return;
    // The pause in milliseconds falls with the square of the spray value: 10 gives 100 ms, 50
    // gives 4 ms. Zero has already returned, so the division is defined, and the 64-bit product
    // cannot overflow.
    const auto interval = uint32_t(10000 / (int64_t(spray) * spray));
    const uint32_t now = ::GetTickCount();
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps round to zero.
    if (now - m_lastMoveTime < interval)
        return;
    m_lastMoveTime = now;
    brush->ResetStrokePos();
    m_frame.SimulateMouseMove(true);
}
