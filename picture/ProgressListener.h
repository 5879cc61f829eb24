// Turns the steps of a scaling into the progress display, mapped onto a part of 0..100 so that
// several stages can share one bar.
#pragma once
#include "GPoint.h"
#include "GProgressListener.h"

class ProgressListener : public GProgressListener
{
  public:
    // Range 0 to 100.
    ProgressListener();

    // x is the start of the range, y its end.
    void SetRange(const GPoint& range);

    void progressBegin(int total) override;
    // Shows done * (end - start) / total + start of 100 when that value changed; never cancels.
    bool progressStep(int done) override;
    // Clears the display when the range ends at 100 (the last stage).
    void progressEnd() override;

  private:
    int m_start = 0;
    int m_end = 100;
    int m_total = 0;
    int m_last = 0;
};
