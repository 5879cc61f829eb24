// The parameter panel of the page-flip effect: four corner buttons, the direction, the extent of
// the turned corner along the width and the height, and the two colour buttons.
#pragma once
#include "InternEffectPanel.h"

class FxFlipPage;
class TBitBtn;
class TIntEdit;
class TLabel;
class TRadioButton;
class TSpeedButton;
class TTrackBar;

class TFxFlipPageDlg : public InternEffectPanel
{
  public:
    explicit TFxFlipPageDlg(FxFlipPage* effect);

    // The corner and the direction, around the wired controls.
    void UpdateControls() override;

    // Serves all four corner buttons.
    void LTButtonClick(TSpeedButton* button);
    // Serves both radio buttons.
    void HorzRadioClick();

    TLabel* Label3 = nullptr;
    TSpeedButton* LTButton = nullptr;
    TSpeedButton* RTButton = nullptr;
    TSpeedButton* LBButton = nullptr;
    TSpeedButton* RBButton = nullptr;
    TLabel* Label4 = nullptr;
    TRadioButton* HorzRadio = nullptr;
    TRadioButton* VertRadio = nullptr;
    TLabel* Label5 = nullptr;
    TTrackBar* HorzBar = nullptr;
    TIntEdit* HorzEdit = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label6 = nullptr;
    TTrackBar* VertBar = nullptr;
    TIntEdit* VertEdit = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label7 = nullptr;
    TBitBtn* BackButton = nullptr;
    TLabel* Label8 = nullptr;
    TBitBtn* PaperButton = nullptr;

  private:
    TSpeedButton* MakeCornerButton(int left, int top, int edge);
    TRadioButton* MakeRadio(int top, int width, int stringId);

    FxFlipPage* m_effect;
};
