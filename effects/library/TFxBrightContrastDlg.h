// The parameter panel of brightness, contrast and gamma: three sliders, each with its numeric edit.
#pragma once
#include "InternEffectPanel.h"

class FxBrightContrast;
class TFloatEdit;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxBrightContrastDlg : public InternEffectPanel
{
  public:
    explicit TFxBrightContrastDlg(FxBrightContrast* effect);

    // The wired controls, then the gamma's bar and edit.
    void UpdateControls() override;

    TLabel* Label1 = nullptr;
    TTrackBar* BrightBar = nullptr;
    TIntEdit* BrightEdit = nullptr;
    TLabel* Label2 = nullptr;
    TTrackBar* ContrastBar = nullptr;
    TIntEdit* ContrastEdit = nullptr;
    TLabel* Label3 = nullptr;
    TTrackBar* GammaBar = nullptr;
    TFloatEdit* GammaEdit = nullptr;

  private:
    // The gamma's bar shows hundredths, its edit the value as typed.
    void GammaBarChange();
    void GammaEditChange();

    FxBrightContrast* m_effect;
};
