// The parameter panel of the fish-eye perspective: the strength as a slider with its numeric edit.
#pragma once
#include "InternEffectPanel.h"

class FxFishEye;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxFishEyeDlg : public InternEffectPanel
{
  public:
    explicit TFxFishEyeDlg(FxFishEye* effect);

    void UpdateControls() override;

    TLabel* Label5 = nullptr;
    TTrackBar* HorzBar = nullptr;
    TIntEdit* HorzEdit = nullptr;

  private:
    FxFishEye* m_effect;
};
