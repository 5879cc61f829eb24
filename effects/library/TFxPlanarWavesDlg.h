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

    void UpdateControls() override;

    void HorzBarChange();
    void HorzABarChange();
    void HorzOffsetBarChange();
    void VertBarChange();
    void VertABarChange();
    void VertOffsetBarChange();
    void HorzEditChange();
    void HorzAEditChange();
    void HorzOffsetEditChange();
    void VertEditChange();
    void VertAEditChange();
    void VertOffsetEditChange();
    void BorderPixelsChange();
    void HQBoxClick();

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

  private:
    // A bar moved: the parameter takes its position, the edit shows it.
    void BarChanged(TTrackBar* bar, TIntEdit* edit, int& value);
    // An edit the user typed in: the parameter takes its value, the bar moves to it.
    void EditChanged(TIntEdit* edit, TTrackBar* bar, int& value);

    FxPlanarWaves* m_effect;
};
