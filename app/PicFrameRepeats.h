// What a picture window repeats on its own while a button rests: the scroll at its border during a
// tool's drag, and the dabs of a spraying brush while the pointer stands still.
#pragma once
#include "GPoint.h"

#include <cstdint>
#include <memory>

class GTimer;
class TPicFrame;
class ToolModeSrv;

class PicFrameRepeats
{
  public:
    static constexpr int kAutoScrollInterval = 50;
    static constexpr int kSprayInterval = 5;
    static constexpr int kAutoScrollBorder = 30;

    PicFrameRepeats(TPicFrame& frame, ToolModeSrv* tools);
    ~PicFrameRepeats();
    PicFrameRepeats(const PicFrameRepeats&) = delete;
    PicFrameRepeats& operator=(const PicFrameRepeats&) = delete;

    // A move during a tool's drag: within the border band the window scrolls towards the pointer
    // until the pointer leaves the band; elsewhere it stops.
    void PointerMoved(const GPoint& window, bool toolDragging);
    void StopAutoScroll();
    bool IsAutoScrolling() const;
    void AutoScrollTick();

    void SetSprayRepeat(bool on);
    bool IsSprayRepeating() const;
    void SprayRepeatTick();
    // The time of the last move, from which a resting pointer's dabs are counted.
    void NoteMove(uint32_t time) { m_lastMoveTime = time; }

  private:
    void AutoScrollTimer(GTimer* timer);
    void SprayTimer(GTimer* timer);

    TPicFrame& m_frame;
    ToolModeSrv* m_tools;
    GPoint m_autoScrollPoint;
    uint32_t m_lastMoveTime = 0;
    std::unique_ptr<GTimer> m_autoScrollTimer;
    std::unique_ptr<GTimer> m_sprayTimer;
};
