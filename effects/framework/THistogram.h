// A passive drawing of the red, green and blue histograms of a picture and of their mean: the
// owner fills the table of counts and repaints. Each curve can be hidden or drawn as filled bars;
// all are scaled so that the highest colour count reaches the top. The histogram window and the
// level-balance panel use it.
#pragma once
#include "TGraphicControl.h"

class THistogram : public TGraphicControl
{
  public:
    // Curves in drawing order.
    enum Curve : int
    {
        CurveGray = 0,
        CurveRed,
        CurveGreen,
        CurveBlue
    };

    explicit THistogram(TComponent* owner);
    AnsiString ClassName() const override { return "THistogram"; }

    // Red levels 0 to 255, green 256 to 511, blue 512 to 767; the owner fills them.
    int Counts[768] = {};
    // The highest red, green and blue count, recomputed by each painting.
    int Maxima[3] = {};

    // Called after the control has drawn itself, so that the owner can draw over the curves.
    TNotifyEvent OnPaint;

    bool GetRed() const { return m_show[CurveRed]; }
    bool GetGreen() const { return m_show[CurveGreen]; }
    bool GetBlue() const { return m_show[CurveBlue]; }
    bool GetGray() const { return m_show[CurveGray]; }
    // Each stores the flag and repaints.
    void SetRed(bool value) { SetShown(CurveRed, value); }
    void SetGreen(bool value) { SetShown(CurveGreen, value); }
    void SetBlue(bool value) { SetShown(CurveBlue, value); }
    void SetGray(bool value) { SetShown(CurveGray, value); }
    // Each repaints only when the flag changes.
    void SetSolidRed(bool value) { SetSolid(CurveRed, value); }
    void SetSolidGreen(bool value) { SetSolid(CurveGreen, value); }
    void SetSolidBlue(bool value) { SetSolid(CurveBlue, value); }
    void SetSolidGray(bool value) { SetSolid(CurveGray, value); }

    // The channel level that plot column x (0 to width - 3) shows; plots wider than 256 columns repeat
    // level 0 in their first columns instead of reading before the table.
    int LevelAt(int column) const;
    // The curve's height in pixels at plot column x; grey is the integer mean of the three counts.
    int CurveHeight(Curve curve, int column) const;

  protected:
    void Paint() override;

  private:
    void SetShown(Curve curve, bool value);
    void SetSolid(Curve curve, bool value);
    int CountAt(Curve curve, int level) const;
    int FullScale() const;

    bool m_show[4] = {true, true, true, true};
    bool m_solid[4] = {false, false, false, false};
};
