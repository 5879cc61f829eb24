// The parameter panel of the threshold effect: minimum, maximum and threshold, each a slider with
// its edit.
#pragma once
#include "InternEffectPanel.h"

class FxThreshold;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxThresholdDlg : public InternEffectPanel
{
  public:
    explicit TFxThresholdDlg(FxThreshold* effect);

    TLabel* Label1 = nullptr;
    TTrackBar* MinBar = nullptr;
    TIntEdit* MinEdit = nullptr;
    TLabel* Label2 = nullptr;
    TTrackBar* MaxBar = nullptr;
    TIntEdit* MaxEdit = nullptr;
    TLabel* ThresholdLabel = nullptr;
    TTrackBar* ThresholdBar = nullptr;
    TIntEdit* ThresholdEdit = nullptr;
};
