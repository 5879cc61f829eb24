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

    // Sets the controls only: a refresh never rewrites a parameter (the gamma bar shows hundredths).
    void UpdateControls() override;

    void BrightBarChange();
    void BrightEditChange();
    void ContrastBarChange();
    void ContrastEditChange();
    void GammaBarChange();
    void GammaEditChange();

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
    FxBrightContrast* m_effect;
    // Set while the panel moves its own controls, so that their events write nothing.
    bool m_updating = false;
};
