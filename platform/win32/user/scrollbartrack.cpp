/*
 * Runs the modal loop that follows a mouse press on a scroll bar until the button comes up or
 * capture ends. Arrows and track send their request at once and repeat it by timer; the thumb
 * sends SB_THUMBTRACK whenever its position changes and SB_THUMBPOSITION on release. The bar is
 * read again through the target's callbacks as the loop goes, because handlers may change it. A
 * handler may also destroy the owner, so each notification reports whether it still exists.
 */
#include "scrollbartrack.h"
#include "captureloop.h"

#include "cursor.h"
#include "input.h"
#include "message.h"
#include "mouse.h"
#include "sysmetrics.h"
#include "timer.h"

#include <algorithm>

namespace win32::wnd
{

namespace
{

constexpr UINT_PTR kRepeatTimer = 0xFFF5;

WPARAM CodeOf(ScrollPart part)
{
    switch (part)
    {
    case ScrollPart::LineUp:
        return SB_LINEUP;
    case ScrollPart::LineDown:
        return SB_LINEDOWN;
    case ScrollPart::PageUp:
        return SB_PAGEUP;
    // Reached for PageDown alone: TrackScrollBar never asks for None or Thumb.
    default:
        return SB_PAGEDOWN;
    }
}

} // namespace

ScrollRepeatDelays GetScrollRepeatDelays()
{
    UINT delay = 1, speed = 31;
    SystemParametersInfoA(SPI_GETKEYBOARDDELAY, 0, &delay, 0);
    SystemParametersInfoA(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
    delay = std::min(delay, 3u);
    speed = std::min(speed, 31u);
    // Delay 0..3 is 250..1000 ms; speed 0..31 is about 2.5..30 repeats a second.
    const double perSecond = 2.5 + speed * (30.0 - 2.5) / 31.0;
    // Delay 1 and speed 31 give 500 ms before the first repeat and 33 ms between later ones; speed
    // 0 gives 400 ms.
    return ScrollRepeatDelays{(delay + 1) * 250, static_cast<UINT>(1000.0 / perSecond)};
}

void TrackScrollBar(const ScrollBarTarget& t, POINT start)
{
    ScrollBarModel model;
    // Compared directly with start and with each message's pt, so t.read must give it in the same
    // coordinates as those.
    RECT bar{};
    bool enabled = true;
    // A disabled bar, or one with nothing to scroll, does not respond.
    if (!t.read || !t.read(model, bar, enabled) || !enabled || !model.Scrollable() ||
        model.disabledArrows == ESB_DISABLE_BOTH)
        return;
    ScrollBarLayout layout = model.Layout(bar, t.vertical, enabled);
    const ScrollPart part = ScrollBarModel::HitTest(layout, start);
    if (part == ScrollPart::None)
        return;
    if ((part == ScrollPart::LineUp && (model.disabledArrows & ESB_DISABLE_LTUP)) ||
        (part == ScrollPart::LineDown && (model.disabledArrows & ESB_DISABLE_RTDN)))
        return;
    const HWND owner = t.owner;
    const UINT msg = t.vertical ? WM_VSCROLL : WM_HSCROLL;
    auto notify = [&](WPARAM code, int pos)
    {
        // The position has only 16 bits here: 70000 arrives as 4464.
        SendMessageA(t.notify, msg, MAKEWPARAM(code, static_cast<WORD>(pos)),
                     reinterpret_cast<LPARAM>(t.ctl));
        return IsWindow(owner) != FALSE;
    };
    auto along = [&](POINT p) { return t.vertical ? p.y - bar.top : p.x - bar.left; };

    SetCapture(owner);
    const ScrollRepeatDelays delays = GetScrollRepeatDelays();
    POINT pointer = start;
    int grab = 0; // where the thumb was taken, from its start
    // Starts at the current position, so a thumb released without moving reports where it was.
    int lastTrack = model.pos;
    bool alive = true;
    if (part == ScrollPart::Thumb)
    {
        grab = along(start) - (t.vertical ? layout.thumb.top - bar.top : layout.thumb.left - bar.left);
        if (t.setTrack)
            t.setTrack(true, model.pos);
        if (t.redraw)
            t.redraw(part);
    }
    else
    {
        if (t.redraw)
            t.redraw(part);
        alive = notify(CodeOf(part), 0);
        // Set after the first request has been handled, and only if the owner survived it.
        if (alive)
            SetTimer(owner, kRepeatTimer, delays.first, nullptr);
    }

    // Whether the pointer is still on the part that was pressed (a page stops when the thumb
    // reaches the pointer).
    auto stillOn = [&]()
    {
        // The request just handled may have moved the thumb, so the hit test needs a fresh model
        // and layout.
        if (!t.read(model, bar, enabled) || !enabled)
            return false;
        layout = model.Layout(bar, t.vertical, enabled);
        return ScrollBarModel::HitTest(layout, pointer) == part;
    };

    bool released = false;
    while (alive)
    {
        MSG m;
        const win32::CaptureStep step = win32::NextCapturedMessage(owner, m);
        // Gone skips the clean-up below, while Ended still goes through it but reports no final
        // thumb position.
        if (step == win32::CaptureStep::Gone)
        {
            alive = false;
            break;
        }
        if (step == win32::CaptureStep::Ended)
            break;
        if (m.message == WM_TIMER && m.hwnd == owner && m.wParam == kRepeatTimer)
        {
            if (part != ScrollPart::Thumb && stillOn())
            {
                if (t.redraw)
                    t.redraw(part);
                // Off the part, the bar is drawn unpressed but the timer keeps running, so coming
                // back resumes the repeats.
                alive = notify(CodeOf(part), 0);
            }
            else if (t.redraw)
                t.redraw(ScrollPart::None);
            if (alive)
                SetTimer(owner, kRepeatTimer, delays.next, nullptr);
            continue;
        }
        // Other messages are dispatched as usual, so painting and other timers go on during the
        // drag.
        if (!win32::IsMouseMessage(m.message))
        {
            TranslateMessage(&m);
            DispatchMessageA(&m);
            continue;
        }
        pointer = m.pt;
        // A button release counts as a last move too, so the final position is tracked before the
        // loop ends.
        if ((m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE || m.message == WM_LBUTTONUP ||
             m.message == WM_NCLBUTTONUP) &&
            part == ScrollPart::Thumb && t.read(model, bar, enabled))
        {
            layout = model.Layout(bar, t.vertical, enabled);
            if (layout.hasThumb)
            {
                // Far away across the bar, the thumb goes back to where it was taken.
                const int thick = t.vertical ? bar.right - bar.left : bar.bottom - bar.top;
                const int across = t.vertical ? pointer.x : pointer.y;
                const int lo = t.vertical ? bar.left : bar.top, hi = t.vertical ? bar.right : bar.bottom;
                // A vertical bar at x 100..116 is 16 thick, so the thumb snaps back left of 68 or
                // from 148 on.
                const bool away = across < lo - 2 * thick || across >= hi + 2 * thick;
                const int pos =
                    away ? model.pos
                         : model.PosFromThumbOffset(layout, along(pointer) - grab - layout.trackStart);
                if (pos != lastTrack)
                {
                    lastTrack = pos;
                    if (t.setTrack)
                        t.setTrack(true, pos);
                    if (t.redraw)
                        t.redraw(part);
                    alive = notify(SB_THUMBTRACK, pos);
                }
            }
        }
        if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP)
        {
            released = true;
            break;
        }
        if (m.message == WM_LBUTTONDOWN || m.message == WM_NCLBUTTONDOWN || m.message == WM_RBUTTONDOWN)
            break; // a new press: the release was lost
    }
    if (!alive || !IsWindow(owner))
        return; // the owner went away inside a notification: nothing of it is touched any more
    KillTimer(owner, kRepeatTimer);
    // A handler may have given the capture to another window, which must keep it.
    if (GetCapture() == owner)
        ReleaseCapture();
    if (part == ScrollPart::Thumb)
    {
        // The drag state is cleared only after this request, and not at all if its handler
        // destroyed the owner.
        if (released && !notify(SB_THUMBPOSITION, lastTrack))
            return;
        if (t.setTrack)
            t.setTrack(false, 0);
    }
    if (t.redraw)
        t.redraw(ScrollPart::None);
    notify(SB_ENDSCROLL, 0);
}

} // namespace win32::wnd
