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

    TLabel* Label1 = nullptr;
    TBitBtn* ColorButton = nullptr;
};
