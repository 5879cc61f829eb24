// The parameter panel of the Gaussian blur: the radius slider with its numeric edit.
#pragma once
#include "InternEffectPanel.h"

class FxGaussBlur;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxGaussBlurDlg : public InternEffectPanel
{
  public:
    explicit TFxGaussBlurDlg(FxGaussBlur* effect);

    TLabel* RadiusLabel = nullptr;
    TTrackBar* ValueBar = nullptr;
    TIntEdit* ValueEdit = nullptr;
};
