// The parameter panel of the diffuse effect: a track bar and a numeric edit for each reach.
#pragma once
#include "InternEffectPanel.h"

class FxRandomize;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxRandomizeDlg : public InternEffectPanel
{
  public:
    explicit TFxRandomizeDlg(FxRandomize* effect);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TTrackBar* HorzBar = nullptr;
    TTrackBar* VertBar = nullptr;
    TIntEdit* HorzEdit = nullptr;
    TIntEdit* VertEdit = nullptr;
};
