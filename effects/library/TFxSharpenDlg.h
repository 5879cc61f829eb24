// The parameter panel of the sharpen effect: a three-position bar, slightly to strong.
#pragma once
#include "InternEffectPanel.h"

class FxSharpen;
class TLabel;
class TTrackBar;

class TFxSharpenDlg : public InternEffectPanel
{
  public:
    explicit TFxSharpenDlg(FxSharpen* effect);

    TTrackBar* SharpenBar = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
};
