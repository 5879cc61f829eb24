// The parameter panel of colour balance: three sliders and edits showing the red, green and blue
// shifts of the selected tonal range, a switch that moves the channels together, the range and the
// keep-brightness switch.
#pragma once
#include "InternEffectPanel.h"

#include <memory>

class FxColorBalance;
class GcCheckBox;
class TCheckBox;
class TGroupBox;
class TIntEdit;
class TLabel;
class TRadioButton;
class TTrackBar;

class TFxColorBalanceDlg : public InternEffectPanel
{
  public:
    explicit TFxColorBalanceDlg(FxColorBalance* effect);
    ~TFxColorBalanceDlg() override;

    void UpdateControls() override;

    // Selects the range of the radio button; changes no parameter.
    void ShadowRadioClick(int range);

    TGroupBox* GroupBox = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TTrackBar* RedBar = nullptr;
    TTrackBar* GreenBar = nullptr;
    TTrackBar* BlueBar = nullptr;
    TIntEdit* RedEdit = nullptr;
    TIntEdit* GreenEdit = nullptr;
    TIntEdit* BlueEdit = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TRadioButton* ShadowRadio = nullptr;
    TRadioButton* MediumRadio = nullptr;
    TRadioButton* LightsRadio = nullptr;
    TCheckBox* BrightBox = nullptr;

    // The switch that moves all three channels by the same step.
    GcCheckBox* GetLinkBox() const { return m_linkBox.get(); }

  private:
    void BarChanged(int channel);
    void EditChanged(int channel);
    // Moves the other channels by d when linked, then stores the channel and reports the change.
    void Link(int channel, int d);

    FxColorBalance* m_effect;
    TTrackBar* m_bars[3] = {};
    TIntEdit* m_edits[3] = {};
    std::unique_ptr<GcCheckBox> m_linkBox;
    bool m_updating = false;
};
