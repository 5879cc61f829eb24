// The parameter panel of the box blur: horizontal and vertical radius sliders with their numeric
// edits.
#pragma once
#include "InternEffectPanel.h"

class FxBlur;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxBlurDlg : public InternEffectPanel
{
  public:
    explicit TFxBlurDlg(FxBlur* effect);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TTrackBar* HorzBar = nullptr;
    TTrackBar* VertBar = nullptr;
    TIntEdit* HorzEdit = nullptr;
    TIntEdit* VertEdit = nullptr;
};
