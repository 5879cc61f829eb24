// The parameter panel of the red/green/blue adjustment: a slider and a numeric edit per channel.
#pragma once
#include "InternEffectPanel.h"

class FxRGB;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxRGBDlg : public InternEffectPanel
{
  public:
    explicit TFxRGBDlg(FxRGB* effect);

    void UpdateControls() override;

    void RedBarChange();
    void GreenBarChange();
    void BlueBarChange();
    void RedEditChange();
    void GreenEditChange();
    void BlueEditChange();

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TTrackBar* RedBar = nullptr;
    TTrackBar* GreenBar = nullptr;
    TTrackBar* BlueBar = nullptr;
    TIntEdit* RedEdit = nullptr;
    TIntEdit* GreenEdit = nullptr;
    TIntEdit* BlueEdit = nullptr;

  private:
    // The bar's position into the member and the edit beside it.
    void BarChanged(TTrackBar* bar, TIntEdit* edit, int& member);
    // The typed value into the member and the bar beside it.
    void EditChanged(TIntEdit* edit, TTrackBar* bar, int& member);

    FxRGB* m_effect;
};
