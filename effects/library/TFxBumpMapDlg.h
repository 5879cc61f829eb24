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

    void UpdateControls() override;

    void VertBarChange();
    void HorzBarChange();
    void WidthBarChange();
    void HeightBarChange();
    void RoughBarChange();
    void IntensBarChange();
    void MetallicBoxClick();
    void ColorButtonClick();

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
    // The swatch of the light colour, through the monitor gamma curves; the colour is only
    // chosen for metallic surfaces.
    void DrawSwatch();
    void EnableColour();

    FxBumpMap* m_effect;
    // Set while the refresh moves the controls, so that their events report nothing.
    bool m_updating = false;
};
