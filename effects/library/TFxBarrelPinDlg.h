// The parameter panel of the barrel and pincushion correction: the strength as a slider with its
// numeric edit, the switch that lets borders show, and the background colour.
#pragma once
#include "InternEffectPanel.h"

class FxBarrelPin;
class TBitBtn;
class TCheckBox;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxBarrelPinDlg : public InternEffectPanel
{
  public:
    explicit TFxBarrelPinDlg(FxBarrelPin* effect);

    TLabel* Label5 = nullptr;
    TTrackBar* HorzBar = nullptr;
    TIntEdit* HorzEdit = nullptr;
    TCheckBox* BorderBox = nullptr;
    TLabel* Label7 = nullptr;
    TBitBtn* BackButton = nullptr;
};
