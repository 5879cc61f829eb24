// The parameter panel of gamma correction: a slider and an edit per channel, and the switch that
// links the channels so that moving one moves the others by the same amount.
#pragma once
#include "InternEffectPanel.h"

class FxGamma;
class TCheckBox;
class TFloatEdit;
class TLabel;
class TTrackBar;

class TFxGammaDlg : public InternEffectPanel
{
  public:
    explicit TFxGammaDlg(FxGamma* effect);

    // Sets the controls only: a refresh never rewrites a gamma.
    void UpdateControls() override;

    TLabel* Label1 = nullptr;
    TTrackBar* RedBar = nullptr;
    TFloatEdit* RedEdit = nullptr;
    TLabel* Label2 = nullptr;
    TTrackBar* GreenBar = nullptr;
    TFloatEdit* GreenEdit = nullptr;
    TLabel* Label3 = nullptr;
    TTrackBar* BlueBar = nullptr;
    TFloatEdit* BlueEdit = nullptr;
    TCheckBox* Channels = nullptr;

  private:
    enum Channel
    {
        kRed,
        kGreen,
        kBlue
    };
    float& Gamma(int channel);
    TTrackBar* Bar(int channel);
    TFloatEdit* Edit(int channel);
    void BarChange(int channel);
    void EditChange(int channel);
    // With the channels linked, the other two move by the change of this one.
    void MoveLinked(int channel, float change);

    // Nothing in the picture depends on the link, so no change is reported.
    void ChannelsClick();

    FxGamma* m_effect;
};
