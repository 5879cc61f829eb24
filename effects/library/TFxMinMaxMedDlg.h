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

    void UpdateControls() override;

    void HorzBarChange();
    void HorzEditChange();
    void VertBarChange();
    void VertEditChange();

    TLabel* Label2 = nullptr;
    TTrackBar* HorzBar = nullptr;
    TIntEdit* HorzEdit = nullptr;
    TLabel* Label1 = nullptr;
    TTrackBar* VertBar = nullptr;
    TIntEdit* VertEdit = nullptr;

  private:
    MedianEffect* m_effect;
    // Set while the panel moves its own controls, so that their events write nothing.
    bool m_updating = false;
};
