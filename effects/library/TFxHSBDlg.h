// The parameter panel of hue, saturation and brightness: a slider and a numeric edit for each.
#pragma once
#include "InternEffectPanel.h"

class FxHSB;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxHSBDlg : public InternEffectPanel
{
  public:
    explicit TFxHSBDlg(FxHSB* effect);

    void UpdateControls() override;

    void HueBarChange();
    void SatBarChange();
    void BrightBarChange();
    void HueEditChange();
    void SatEditChange();
    void BrightEditChange();

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TTrackBar* HueBar = nullptr;
    TTrackBar* SatBar = nullptr;
    TTrackBar* BrightBar = nullptr;
    TIntEdit* HueEdit = nullptr;
    TIntEdit* SatEdit = nullptr;
    TIntEdit* BrightEdit = nullptr;

  private:
    // The bar's position into the member and the edit beside it.
    void BarChanged(TTrackBar* bar, TIntEdit* edit, int& member);
    // The typed value into the member and the bar beside it.
    void EditChanged(TIntEdit* edit, TTrackBar* bar, int& member);

    FxHSB* m_effect;
};
