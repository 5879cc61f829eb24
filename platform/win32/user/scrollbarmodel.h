// One scroll bar's state (range, page, position, disabled arrows, the thumb being dragged) and
// its classic look: the layout of arrows, track and thumb inside the bar's rectangle, which
// part a point is on, and the drawing. Shared by the window's own bars and the control.
#pragma once
#include "scroll.h"
#include "window.h"

namespace win32::wnd
{

enum class ScrollPart
{
    None,
    LineUp, // the left or top arrow
    PageUp,
    Thumb,
    PageDown,
    LineDown,
};

struct ScrollBarLayout
{
    RECT bar{}, up{}, down{}, thumb{}; // in the coordinates of the bar's rectangle
    bool vertical = false;
    bool hasThumb = false;
    int trackStart = 0, trackEnd = 0; // along the axis
    int thumbLength = 0;
};

class ScrollBarModel
{
  public:
    int min = 0, max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool tracking = false;   // the thumb is being dragged: it is drawn at trackPos
    UINT disabledArrows = 0; // ESB_ bits

    // Applies the fields of fMask; returns the position afterwards.
    int Set(const SCROLLINFO& si);
    void Get(SCROLLINFO& si) const;
    // The highest position the page allows.
    int MaxPos() const;
    int Clamp(int p) const;
    // The range is larger than the page: there is something to scroll.
    bool Scrollable() const;

    ScrollBarLayout Layout(const RECT& bar, bool vertical, bool enabled) const;
    // The position whose thumb starts `offset` pixels into the track.
    int PosFromThumbOffset(const ScrollBarLayout& l, int offset) const;
    static ScrollPart HitTest(const ScrollBarLayout& l, POINT p);
    // Draws at the bar's rectangle, offset by `origin` in the DC; `track` fills the track.
    void Paint(HDC hdc, const ScrollBarLayout& l, POINT origin, bool enabled, ScrollPart pressed,
               HBRUSH track) const;
};

// The classic track: a fine checker of the highlight and the scroll bar colour.
HBRUSH DefaultScrollTrackBrush();

// Draws a size grip (the diagonal ridges of a window's sizing corner) filling `r`.
void PaintSizeGrip(HDC hdc, const RECT& r);

} // namespace win32::wnd
