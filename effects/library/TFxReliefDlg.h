// The parameter panel of the relief: depth and direction, each a slider with its edit, and the
// mode as a radio group.
#pragma once
#include "InternEffectPanel.h"

class FxRelief;
class TIntEdit;
class TLabel;
class TRadioGroup;
class TTrackBar;

class TFxReliefDlg : public InternEffectPanel
{
  public:
    explicit TFxReliefDlg(FxRelief* effect);

    TLabel* DistLabel = nullptr;
    TTrackBar* DistBar = nullptr;
    TIntEdit* DistEdit = nullptr;
    TLabel* DirLabel = nullptr;
    TTrackBar* DirBar = nullptr;
    TIntEdit* DirEdit = nullptr;
    TLabel* DegLabel = nullptr;
    TRadioGroup* ModeGroup = nullptr;
};
