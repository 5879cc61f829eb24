// The parameter panel of the even waves: frequency, amplitude and phase of the horizontal and of the
// vertical waves, each a slider with its numeric edit, the border mode and the high-quality switch.
#pragma once
#include "InternEffectPanel.h"

class FxPlanarWaves;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxPlanarWavesDlg : public InternEffectPanel
{
  public:
    explicit TFxPlanarWavesDlg(FxPlanarWaves* effect);

    TGroupBox* GroupBox1 = nullptr;
    TLabel* Horizontal = nullptr;
    TTrackBar* HorzBar = nullptr;
    TIntEdit* HorzEdit = nullptr;
    TLabel* Label2 = nullptr;
    TTrackBar* HorzABar = nullptr;
    TIntEdit* HorzAEdit = nullptr;
    TLabel* Label5 = nullptr;
    TTrackBar* HorzOffsetBar = nullptr;
    TIntEdit* HorzOffsetEdit = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TLabel* Label1 = nullptr;
    TTrackBar* VertBar = nullptr;
    TIntEdit* VertEdit = nullptr;
    TLabel* Label3 = nullptr;
    TTrackBar* VertABar = nullptr;
    TIntEdit* VertAEdit = nullptr;
    TLabel* Offset = nullptr;
    TTrackBar* VertOffsetBar = nullptr;
    TIntEdit* VertOffsetEdit = nullptr;
    TLabel* Label4 = nullptr;
    TComboBox* BorderPixels = nullptr;
    TCheckBox* HQBox = nullptr;
};
