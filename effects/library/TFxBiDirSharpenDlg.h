// The parameter panel of the bidirectional sharpen effect: one bar from soft focus to sharpen.
#pragma once
#include "InternEffectPanel.h"

class FxBiDirSharpen;
class TLabel;
class TTrackBar;

class TFxBiDirSharpenDlg : public InternEffectPanel
{
  public:
    explicit TFxBiDirSharpenDlg(FxBiDirSharpen* effect);

    TTrackBar* SharpenBar = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label3 = nullptr;
};
