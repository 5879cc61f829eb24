// The parameter panel of the colour-gradient mapping: a button showing the gradient over a
// checkerboard that opens the gradient dialog, the reversal switch and the index mode.
#pragma once
#include "InternEffectPanel.h"

#include <cstdint>

class FxColorGradient;
class TBitBtn;
class TCheckBox;
class TComboBox;
class TLabel;

class TFxColorGradientDlg : public InternEffectPanel
{
  public:
    static constexpr int kGlyphWidth = 128;
    static constexpr int kGlyphHeight = 16;

    explicit TFxColorGradientDlg(FxColorGradient* effect);

    // The gradient's glyph, then the wired controls.
    void UpdateControls() override;

    // The glyph's pixel (0x00RRGGBB) for column x and row y: the first half of the gradient over an
    // 8 x 8 checkerboard of greys 136 and 255, as transparent as each entry is.
    uint32_t GlyphPixel(int x, int y);

    void GradientButtonClick();

    TLabel* Label1 = nullptr;
    TBitBtn* GradientButton = nullptr;
    TCheckBox* ReverseBox = nullptr;
    TLabel* Label2 = nullptr;
    TComboBox* ModeBox = nullptr;

  private:
    void DrawGlyph();

    FxColorGradient* m_effect;
};
