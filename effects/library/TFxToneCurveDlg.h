// The parameter panel of the tone-curve effect: the curve editor for one channel at a time, the
// channel and mode lists, buttons to reset and smooth the shown curve, and the white-point button
// that lends the mouse to the white-balance tool.
#pragma once
#include "InternEffectPanel.h"

#include <memory>

class FxToneCurve;
class GcButton;
class TButton;
class TComboBox;
class TCurveEdit;
class TGradientBar;
class TLabel;

class TFxToneCurveDlg : public InternEffectPanel
{
  public:
    // The white-balance tool's id.
    static constexpr unsigned char kWhiteBalanceTool = 200;

    explicit TFxToneCurveDlg(FxToneCurve* effect);
    ~TFxToneCurveDlg() override;

    // Shows the effect's curves in its mode as they stand: a refresh never recomputes a table.
    void UpdateControls() override;

    // Shows channel n (anything but 1..3 shows the master curve) in the current mode.
    void SelectChannel(int n);
    // The effect's mode, applied to the shown channel.
    void SetMode(int mode);
    int GetShownChannel() const { return m_shownChannel; }

    void CurveEditChange();
    void ChannelBoxChange();
    void ModeBoxChange();
    void DelButtonClick();
    void SmButtonClick();
    void WhitePointButtonClick(GcButton* button);
    // Puts the white-point button up; the white-balance tool calls it when it ends.
    void ReleaseWhitePointButton();

    TCurveEdit* CurveEdit = nullptr;
    // Grey ramps along the output (left) and input (bottom) axes of the curve.
    TGradientBar* OutputBar = nullptr;
    TGradientBar* InputBar = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TComboBox* ChannelBox = nullptr;
    TComboBox* ModeBox = nullptr;
    TButton* DelButton = nullptr;
    TButton* SmButton = nullptr;
    std::unique_ptr<GcButton> WhitePointButton;

  private:
    FxToneCurve* m_effect;
    int m_shownChannel = 0;
};
