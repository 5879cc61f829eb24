// The parameter panel of the tilting effect: the tilt as a vertical slider with its edit, the
// direction as two radio buttons and the background colour button.
#pragma once
#include "InternEffectPanel.h"

class FxPerspective;
class TBitBtn;
class TIntEdit;
class TLabel;
class TRadioButton;
class TTrackBar;

class TFxPerspectiveDlg : public InternEffectPanel
{
  public:
    explicit TFxPerspectiveDlg(FxPerspective* effect);

    // The wired controls, then the direction.
    void UpdateControls() override;

    TTrackBar* RBar = nullptr;
    TIntEdit* REdit = nullptr;
    TLabel* Label1 = nullptr;
    TRadioButton* FrontRadio = nullptr;
    TRadioButton* BackRadio = nullptr;
    TLabel* Label7 = nullptr;
    TBitBtn* BackButton = nullptr;

  private:
    FxPerspective* m_effect;
};
