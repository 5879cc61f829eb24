// A 256-step colour ramp, horizontal or vertical, shown beside level and curve editors. A
// horizontal bar runs from entry 0 at the left to entry 255 at the right, a vertical one from
// entry 255 at the top to entry 0 at the bottom.
#pragma once
#include "TCustomControl.h"
#include "windows.h"

#include <cstdint>

enum TGradientBarOrientation
{
    gbHorizontal = 0,
    gbVertical = 1
};

class TGradientBar : public TCustomControl
{
  public:
    // The message the bar sends itself to draw its ramp.
    static constexpr UINT kDrawRampMessage = WM_APP + 100;

    explicit TGradientBar(TComponent* owner);
    ~TGradientBar() override;
    AnsiString ClassName() const override { return "TGradientBar"; }

    TGradientBarOrientation GetOrientation() const { return m_orientation; }
    // Repaints when it changes.
    void SetOrientation(TGradientBarOrientation value);

    // The colour of each step as 0x00RRGGBB (blue in the low byte); a grey ramp from black to
    // white at first. The owner may change it and repaint.
    uint32_t Colors[256];

    // The table entry drawn at offset k (1 .. length - 2) along the bar; -1 outside the ramp.
    int EntryAt(int offset) const;

  protected:
    void Paint() override;
    void WndProc(TMessage& message) override;

  private:
    void DrawRamp();
    // Lines across the ramp, and the number of them.
    int RampLength() const;

    TGradientBarOrientation m_orientation = gbHorizontal;
};
