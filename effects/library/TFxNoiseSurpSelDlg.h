// The parameter panel of selective noise reduction: the strength as a slider with its edit, and the
// switch to the larger neighbourhood.
#pragma once
#include "InternEffectPanel.h"

class FxNoiseSurpSel;
class TCheckBox;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxNoiseSurpSelDlg : public InternEffectPanel
{
  public:
    explicit TFxNoiseSurpSelDlg(FxNoiseSurpSel* effect);

    TLabel* Label1 = nullptr;
    TTrackBar* AmountBar = nullptr;
    TIntEdit* AmountEdit = nullptr;
    TCheckBox* HighBox = nullptr;
};
