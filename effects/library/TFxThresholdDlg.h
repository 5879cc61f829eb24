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

    // Sets the controls only: a threshold of 256 stays 256 although its edit shows 255.
    void UpdateControls() override;

    void MinBarChange();
    void MinEditChange();
    void MaxBarChange();
    void MaxEditChange();
    void ThresholdBarChange();
    void ThresholdEditChange();

    TLabel* Label1 = nullptr;
    TTrackBar* MinBar = nullptr;
    TIntEdit* MinEdit = nullptr;
    TLabel* Label2 = nullptr;
    TTrackBar* MaxBar = nullptr;
    TIntEdit* MaxEdit = nullptr;
    TLabel* ThresholdLabel = nullptr;
    TTrackBar* ThresholdBar = nullptr;
    TIntEdit* ThresholdEdit = nullptr;

  private:
    void BarChange(TTrackBar* bar, TIntEdit* edit, int& value);
    void EditChange(TIntEdit* edit, TTrackBar* bar, int& value);

    FxThreshold* m_effect;
    // Set while the panel moves its own controls, so that their events write nothing.
    bool m_updating = false;
};
