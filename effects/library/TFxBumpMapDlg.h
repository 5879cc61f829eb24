// The parameter panel of bump map lighting: the light's position as two sliders around a note,
// the beam's width and height, unevenness, intensity, the metallic switch and the light colour.
#pragma once
#include "InternEffectPanel.h"

class FxBumpMap;
class TBitBtn;
class TCheckBox;
class TGroupBox;
class TLabel;
class TTrackBar;

class TFxBumpMapDlg : public InternEffectPanel
{
  public:
    explicit TFxBumpMapDlg(FxBumpMap* effect);

    // The wired controls, then whether the colour can be chosen.
    void UpdateControls() override;

    TGroupBox* PositionBox = nullptr;
    TGroupBox* PropBox = nullptr;
    TTrackBar* VertBar = nullptr;
    TTrackBar* HorzBar = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    // The two-line note between the position sliders: read-only, without border or tab stop.
    TLabel* Memo1 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label8 = nullptr;
    TTrackBar* WidthBar = nullptr;
    TTrackBar* HeightBar = nullptr;
    TTrackBar* RoughBar = nullptr;
    TTrackBar* IntensBar = nullptr;
    TCheckBox* MetallicBox = nullptr;
    TLabel* Lichtfarbe = nullptr;
    TBitBtn* ColorButton = nullptr;

  private:
    // The colour is only chosen for metallic surfaces.
    void EnableColour();

    FxBumpMap* m_effect;
};
