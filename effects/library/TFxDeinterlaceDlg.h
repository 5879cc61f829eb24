// The parameter panel of the deinterlace effect: which rows are replaced, and how.
#pragma once
#include "InternEffectPanel.h"

class FxDeinterlace;
class TRadioGroup;

class TFxDeinterlaceDlg : public InternEffectPanel
{
  public:
    explicit TFxDeinterlaceDlg(FxDeinterlace* effect);

    TRadioGroup* Lines = nullptr;
    TRadioGroup* Interpol = nullptr;
};
