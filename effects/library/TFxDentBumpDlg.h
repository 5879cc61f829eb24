// The parameter panel of dent and bump: one strength slider from bump to dent with its numeric
// edit, and the high-quality switch.
#pragma once
#include "InternEffectPanel.h"

class FxDentBump;
class TCheckBox;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxDentBumpDlg : public InternEffectPanel
{
  public:
    explicit TFxDentBumpDlg(FxDentBump* effect);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TTrackBar* FaktorBar = nullptr;
    TIntEdit* FaktorEdit = nullptr;
    TCheckBox* HQBox = nullptr;
};
