/*
 * Advances a selection outline one phase per timer tick, redrawing only the outline's rectangle
 * from the back buffer. Start and Stop control the timer, and each tick passes through Timer to
 * Tick, which can also be called directly.
 */
#include "PicFrameOutline.h"

#include "GTimer.h"
#include "Layer.h"
#include "Picture.h"
#include "Selection.h"
#include "TPicFrame.h"

PicFrameOutline::PicFrameOutline(TPicFrame& frame)
    : m_frame(frame),
      m_timer(std::make_unique<GTimer>(
          new GFunctor1_void<PicFrameOutline, GTimer*>(this, &PicFrameOutline::Timer), kInterval))
{
}

PicFrameOutline::~PicFrameOutline() = default;

void PicFrameOutline::Start()
{
    m_timer->Start();
}

void PicFrameOutline::Stop()
{
    m_timer->Stop();
}

bool PicFrameOutline::IsAnimating() const
{
    return m_timer->IsRunning();
}

void PicFrameOutline::Timer(GTimer*)
{
    Tick();
}

void PicFrameOutline::Tick()
{
    const BV::Picture* picture = m_frame.GetPicture();
    if (!picture || !m_frame.HandleAllocated())
        return;
    // The current object takes precedence: the selection's bounds are used only when there is no
    // object.
    const BV::Layer* object = picture->GetCurrentObject();
    if (!object && !picture->HasSelection())
        return;
    GRect rect;
    if (object)
        rect = object->GetRect();
    else if (const Selection* selection = picture->GetSelection())
        rect = selection->GetBoundingRect();
    // The device context is only a probe: when none can be had, the step ends before the redraw
    // and the phase stays put.
    HDC probe = ::GetDC(m_frame.GetHandle());
    if (!probe)
        return;
    ::ReleaseDC(m_frame.GetHandle(), probe);
    m_frame.RedrawFromBackBuffer(m_frame.PictureRectToWindow(rect, true));
    ++m_phase;
}
