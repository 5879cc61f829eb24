// The parameter panel of the median family: horizontal and vertical value, each a slider with its
// edit. It reaches the effect only through MedianEffect's four value operations.
#pragma once
#include "InternEffectPanel.h"

class MedianEffect;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxMinMaxMedDlg : public InternEffectPanel
{
  public:
    explicit TFxMinMaxMedDlg(MedianEffect* effect);

    TLabel* Label2 = nullptr;
    TTrackBar* HorzBar = nullptr;
    TIntEdit* HorzEdit = nullptr;
    TLabel* Label1 = nullptr;
    TTrackBar* VertBar = nullptr;
    TIntEdit* VertEdit = nullptr;
};
