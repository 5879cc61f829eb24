// The parameter panel of the motion blur: distance and direction, each a slider with its numeric
// edit, and a dial that turns the direction with the mouse.
#pragma once
#include "InternEffectPanel.h"

class FxMotionBlur;
class TDirectionControl;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxMotionBlurDlg : public InternEffectPanel
{
  public:
    explicit TFxMotionBlurDlg(FxMotionBlur* effect);

    void UpdateControls() override;

    void DistBarChange();
    void DegBarChange();
    void DistEditChange();
    void DegEditChange();
    void DirectionChange();

    // The dial's direction (hundredths of a degree clockwise from straight up) of a blur direction
    // in degrees (0 right, 90 down), and back.
    static int DialOfDegree(int degree);
    static int DegreeOfDial(int direction);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TTrackBar* DistBar = nullptr;
    TTrackBar* DegBar = nullptr;
    TIntEdit* DistEdit = nullptr;
    TIntEdit* DegEdit = nullptr;
    TDirectionControl* Direction = nullptr;

  private:
    FxMotionBlur* m_effect;
};
