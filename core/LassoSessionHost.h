// What the lasso session needs of the tool that drives it and of the picture window it draws in:
// the window's zoom and mouse capture, the combine mode of the driving tool's panel, word that the
// outline changed (the tool draws it) or that the session ends (the tool forgets it), and the closed
// outline for a taker of drawn areas instead of a selection.
#pragma once
#include "GPolygon.h"

class LassoSessionHost
{
  public:
    LassoSessionHost() = default;
    LassoSessionHost(const LassoSessionHost&) = delete;
    LassoSessionHost& operator=(const LassoSessionHost&) = delete;
    virtual ~LassoSessionHost() = default;

    // The picture window's zoom factor, 1.0 for 100 %.
    virtual double GetZoom() const = 0;
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    // 0 a new selection, 1 add to it, 2 take from it.
    virtual unsigned char GetCombineMode() const = 0;
    // The outline or the segment being drawn changed.
    virtual void OutlineChanged() = 0;
    // The session is ending: the tool must not call it any more.
    virtual void DetachSession() = 0;
    // The committed, closed outline in picture pixels: true when someone took it as a drawn area, and
    // the session then makes no selection.
    virtual bool TakeDrawnOutline(const GPolygon&) { return false; }
};
