// The parameter panel of the posterize effect: the number of levels as a slider and an edit.
#pragma once
#include "InternEffectPanel.h"

class FxPosterize;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxPosterizeDlg : public InternEffectPanel
{
  public:
    explicit TFxPosterizeDlg(FxPosterize* effect);

    void UpdateControls() override;

    void LevelsBarChange();
    void LevelsEditChange();

    TLabel* Label1 = nullptr;
    TTrackBar* LevelsBar = nullptr;
    TIntEdit* LevelsEdit = nullptr;

  private:
    FxPosterize* m_effect;
    // Set while the panel moves its own controls, so that their events write nothing.
    bool m_updating = false;
};
