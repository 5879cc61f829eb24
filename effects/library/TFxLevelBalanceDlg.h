// The parameter panel of the level-balance effect: the channel choice, the input and output
// ranges as edits with arrows and as markers around the histogram, the gamma as a logarithmic
// slider with its edit, and the button that picks a white point in the picture.
#pragma once
#include "InternEffectPanel.h"

#include <memory>

class FxLevelBalance;
class GcButton;
class TBevel;
class TComboBox;
class TFloatEdit;
class TGradientBar;
class THiLoBar;
class THistogram;
class TIntEdit;
class TLabel;
class TTrackBar;
class TUpDown;

class TFxLevelBalanceDlg : public InternEffectPanel
{
  public:
    // The white-balance picking tool.
    static constexpr int kWhiteBalanceTool = 200;

    explicit TFxLevelBalanceDlg(FxLevelBalance* effect);
    ~TFxLevelBalanceDlg() override;

    // Sets every control from the slot of the shown channel.
    void UpdateControls() override;

    // Gamma 10^(p / 100) / 10 for slider position p (0.1 at 0, 1 at 100, 10 at 200), and back.
    static double GammaOfPosition(int position);
    static int PositionOfGamma(double gamma);

    void InLowEditChange();
    void InHiEditChange();
    void OutLowEditChange();
    void OutHiEditChange();
    void InLowEditAClick();
    void InHiEditAClick();
    void OutLowEditAClick();
    void OutHiEditAClick();
    void InBarChange();
    void OutBarChange();
    void GammaBarChange();
    void GammaEditChange();
    void ChannelChange();
    // Down: the white-balance tool takes the mouse; up: the previous tool comes back.
    void WhitePointButtonClick(GcButton* button);
    // Called by the white-balance tool when it ends.
    void ReleaseWhitePointButton();

    TLabel* Label1 = nullptr;
    TComboBox* Channel = nullptr;
    TBevel* Bevel1 = nullptr;
    TLabel* Label2 = nullptr;
    TUpDown* InLowEditA = nullptr;
    TUpDown* InHiEditA = nullptr;
    TLabel* Label3 = nullptr;
    TUpDown* OutLowEditA = nullptr;
    TUpDown* OutHiEditA = nullptr;
    TLabel* GammaLabel = nullptr;
    TTrackBar* GammaBar = nullptr;
    TIntEdit* InLowEdit = nullptr;
    TIntEdit* InHiEdit = nullptr;
    TIntEdit* OutHiEdit = nullptr;
    TIntEdit* OutLowEdit = nullptr;
    TFloatEdit* GammaEdit = nullptr;
    TGradientBar* GradientBar = nullptr;
    THiLoBar* InBar = nullptr;
    THiLoBar* OutBar = nullptr;
    THistogram* Histogram = nullptr;
    std::unique_ptr<GcButton> WhitePointButton;

  private:
    int Slot() const;
    // A value the user typed: only when the edit was changed by typing, which then counts once.
    bool TakeTyped(TIntEdit* edit, int& value);

    FxLevelBalance* m_effect;
    // Set while the controls are being set from the parameters: their change events must not
    // write back (a gamma off the slider's grid would snap to it).
    bool m_updating = false;
};
