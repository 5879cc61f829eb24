// The marching outline of a picture window's selection or current object: a timer that, while the
// window is active, redraws the outline's rectangle one phase further.
#pragma once
#include <memory>

class GTimer;
class TPicFrame;

class PicFrameOutline
{
  public:
    static constexpr int kInterval = 150;

    explicit PicFrameOutline(TPicFrame& frame);
    ~PicFrameOutline();
    PicFrameOutline(const PicFrameOutline&) = delete;
    PicFrameOutline& operator=(const PicFrameOutline&) = delete;

    void Start();
    void Stop();
    bool IsAnimating() const;
    // One step: redraws the outline's rectangle from the back buffer with the next phase.
    void Tick();
    int GetPhase() const { return m_phase; }

  private:
    void Timer(GTimer* timer);

    TPicFrame& m_frame;
    int m_phase = 0;
    std::unique_ptr<GTimer> m_timer;
};
