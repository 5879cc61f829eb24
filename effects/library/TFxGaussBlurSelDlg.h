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

    void UpdateControls() override;

    void ValueBarChange();
    void ValueEditChange();
    void ThresBarChange();
    void ThresEditChange();

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TTrackBar* ValueBar = nullptr;
    TTrackBar* ThresBar = nullptr;
    TIntEdit* ValueEdit = nullptr;
    TIntEdit* ThresEdit = nullptr;

  private:
    FxGaussBlurSel* m_effect;
};
