// The parameter panel of the rotation blur: the amount as a slider with its numeric edit, and the
// mode list.
#pragma once
#include "InternEffectPanel.h"

class FxRotationBlur;
class TComboBox;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxRotationBlurDlg : public InternEffectPanel
{
  public:
    explicit TFxRotationBlurDlg(FxRotationBlur* effect);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TTrackBar* DistBar = nullptr;
    TIntEdit* DistEdit = nullptr;
    TComboBox* ModeBox = nullptr;
};
