// The parameter panel of the zoom blur: the strength as a slider with its numeric edit, and the
// mode list.
#pragma once
#include "InternEffectPanel.h"

class FxZoomBlur;
class TComboBox;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxZoomBlurDlg : public InternEffectPanel
{
  public:
    explicit TFxZoomBlurDlg(FxZoomBlur* effect);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TTrackBar* DistBar = nullptr;
    TIntEdit* DistEdit = nullptr;
    TComboBox* ModeBox = nullptr;
};
