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

    TLabel* Label1 = nullptr;
    TTrackBar* LevelsBar = nullptr;
    TIntEdit* LevelsEdit = nullptr;
};
