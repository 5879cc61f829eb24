// The parameter panel of the concentric waves: wavelength and amplitude sliders with their numeric
// edits, and the high-quality switch.
#pragma once
#include "InternEffectPanel.h"

class FxConcentricWaves;
class TCheckBox;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxConcentricWavesDlg : public InternEffectPanel
{
  public:
    explicit TFxConcentricWavesDlg(FxConcentricWaves* effect);

    TLabel* Label1 = nullptr;
    TTrackBar* WaveBar = nullptr;
    TIntEdit* WaveEdit = nullptr;
    TLabel* Label2 = nullptr;
    TTrackBar* AmpBar = nullptr;
    TIntEdit* AmpEdit = nullptr;
    TCheckBox* HQBox = nullptr;
};
