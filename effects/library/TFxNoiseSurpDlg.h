// The parameter panel of noise reduction: the strength as a slider with its edit.
#pragma once
#include "InternEffectPanel.h"

class FxNoiseSurp;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxNoiseSurpDlg : public InternEffectPanel
{
  public:
    explicit TFxNoiseSurpDlg(FxNoiseSurp* effect);

    TLabel* Label1 = nullptr;
    TTrackBar* AmountBar = nullptr;
    TIntEdit* AmountEdit = nullptr;
};
