// The parameter panel of the add-noise effect: strength and density sliders with their numeric
// edits, and the coloured-noise switch.
#pragma once
#include "InternEffectPanel.h"

class FxAddNoise;
class TCheckBox;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxAddNoiseDlg : public InternEffectPanel
{
  public:
    explicit TFxAddNoiseDlg(FxAddNoise* effect);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TTrackBar* AmountBar = nullptr;
    TTrackBar* DensityBar = nullptr;
    TIntEdit* AmountEdit = nullptr;
    TIntEdit* DensityEdit = nullptr;
    TCheckBox* ColorBox = nullptr;
};
