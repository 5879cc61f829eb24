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

    void UpdateControls() override;

    void AmountBarChange();
    void AmountEditChange();
    void HighBoxClick();

    TLabel* Label1 = nullptr;
    TTrackBar* AmountBar = nullptr;
    TIntEdit* AmountEdit = nullptr;
    TCheckBox* HighBox = nullptr;

  private:
    FxNoiseSurpSel* m_effect;
    // Set while the panel moves its own controls, so that their events write nothing.
    bool m_updating = false;
};
