// The option group of the painting and filling tools: how the painted layer is mixed into the
// picture (one of the 19 mix operations) and how strongly.
//
// The strength field carries the tool tip "Transparency of drawing layer" and starts at 100, but
// its value is the painted layer's opacity: 100 paints at full strength, 30 paints 70 %
// transparent. The paint session takes a transparency, so a tool hands it GetEffectTransparency
// (100 minus the field) and nothing inverts it a second time.
#pragma once
#include <memory>

class GcComboBox;
class GcNumEdit;

class PaintFxModeDlg
{
  public:
    PaintFxModeDlg();
    PaintFxModeDlg(const PaintFxModeDlg&) = delete;
    PaintFxModeDlg& operator=(const PaintFxModeDlg&) = delete;
    virtual ~PaintFxModeDlg();

    // The index of the mix-operation list, 0..18 (0 "Normal").
    int GetMixOp() const;
    // The field's value rounded, 0..100: the painted layer's opacity.
    int GetMixTransp() const;
    // What a tool passes as the paint session's transparency: 100 - GetMixTransp.
    int GetEffectTransparency() const { return 100 - GetMixTransp(); }

  protected:
    // A panel lists these two last, after a divider.
    std::unique_ptr<GcComboBox> m_mixOpCombo;
    std::unique_ptr<GcNumEdit> m_transpEdit;
};
