// The parameter panel of the twirl: one slider from left to right rotation.
#pragma once
#include "InternEffectPanel.h"

class FxTwirl;
class TLabel;
class TTrackBar;

class TFxTwirlDlg : public InternEffectPanel
{
  public:
    explicit TFxTwirlDlg(FxTwirl* effect);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TTrackBar* FaktorBar = nullptr;
};
