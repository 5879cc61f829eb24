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

    // The wired controls, then the dial.
    void UpdateControls() override;

    // The dial's direction (hundredths of a degree clockwise from straight up) of a blur direction
    // in degrees (0 right, 90 down), and back.
    static int DialOfDegree(int degree);
    static int DegreeOfDial(int direction);

    TLabel* Label1 = nullptr;
    TTrackBar* DistBar = nullptr;
    TIntEdit* DistEdit = nullptr;
    TLabel* Label2 = nullptr;
    TTrackBar* DegBar = nullptr;
    TIntEdit* DegEdit = nullptr;
    TLabel* Label3 = nullptr;
    TDirectionControl* Direction = nullptr;

  private:
    // The dial turned by the user: the direction into the parameter and its bar and edit.
    void DirectionChange();

    FxMotionBlur* m_effect;
};
