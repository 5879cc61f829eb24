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

    void UpdateControls() override;

    void AmountBarChange();
    void AmountEditChange();

    TLabel* Label1 = nullptr;
    TTrackBar* AmountBar = nullptr;
    TIntEdit* AmountEdit = nullptr;

  private:
    FxNoiseSurp* m_effect;
    // Set while the panel moves its own controls, so that their events write nothing.
    bool m_updating = false;
};
