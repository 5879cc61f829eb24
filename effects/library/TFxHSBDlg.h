// The parameter panel of hue, saturation and brightness: a slider and a numeric edit for each.
#pragma once
#include "InternEffectPanel.h"

class FxHSB;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxHSBDlg : public InternEffectPanel
{
  public:
    explicit TFxHSBDlg(FxHSB* effect);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TTrackBar* HueBar = nullptr;
    TTrackBar* SatBar = nullptr;
    TTrackBar* BrightBar = nullptr;
    TIntEdit* HueEdit = nullptr;
    TIntEdit* SatEdit = nullptr;
    TIntEdit* BrightEdit = nullptr;
};
