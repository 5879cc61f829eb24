// The parameter panel of the selective Gaussian blur: radius and threshold sliders with their
// numeric edits.
#pragma once
#include "InternEffectPanel.h"

class FxGaussBlurSel;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxGaussBlurSelDlg : public InternEffectPanel
{
  public:
    explicit TFxGaussBlurSelDlg(FxGaussBlurSel* effect);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TTrackBar* ValueBar = nullptr;
    TTrackBar* ThresBar = nullptr;
    TIntEdit* ValueEdit = nullptr;
    TIntEdit* ThresEdit = nullptr;
};
