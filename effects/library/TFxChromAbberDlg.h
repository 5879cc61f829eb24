// The parameter panel of the chromatic aberration correction: the strength as a slider with its
// numeric edit.
#pragma once
#include "InternEffectPanel.h"

class FxChromAbber;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxChromAbberDlg : public InternEffectPanel
{
  public:
    explicit TFxChromAbberDlg(FxChromAbber* effect);

    TLabel* Label1 = nullptr;
    TTrackBar* ValBar = nullptr;
    TIntEdit* ValEdit = nullptr;
};
