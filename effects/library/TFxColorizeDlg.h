// The parameter panel of colorize: the dye colour as a swatch button that opens the colour dialog.
#pragma once
#include "InternEffectPanel.h"

class FxColorize;
class TBitBtn;
class TLabel;

class TFxColorizeDlg : public InternEffectPanel
{
  public:
    explicit TFxColorizeDlg(FxColorize* effect);

    void UpdateControls() override;

    void ColorButtonClick();

    TLabel* Label1 = nullptr;
    TBitBtn* ColorButton = nullptr;

  private:
    // The swatch of the colour, through the monitor gamma curves.
    void DrawSwatch();

    FxColorize* m_effect;
};
