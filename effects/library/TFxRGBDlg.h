// The parameter panel of the red/green/blue adjustment: a slider and a numeric edit per channel.
#pragma once
#include "InternEffectPanel.h"

class FxRGB;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxRGBDlg : public InternEffectPanel
{
  public:
    explicit TFxRGBDlg(FxRGB* effect);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TTrackBar* RedBar = nullptr;
    TTrackBar* GreenBar = nullptr;
    TTrackBar* BlueBar = nullptr;
    TIntEdit* RedEdit = nullptr;
    TIntEdit* GreenEdit = nullptr;
    TIntEdit* BlueEdit = nullptr;
};
