// The parameter panel of the unsharp mask effect: radius and threshold bars with their numeric
// edits.
#pragma once
#include "InternEffectPanel.h"

class FxUnsharpMask;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxUnsharpMaskDlg : public InternEffectPanel
{
  public:
    explicit TFxUnsharpMaskDlg(FxUnsharpMask* effect);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TTrackBar* ValueBar = nullptr;
    TTrackBar* ThresBar = nullptr;
    TIntEdit* ValueEdit = nullptr;
    TIntEdit* ThresEdit = nullptr;
};
