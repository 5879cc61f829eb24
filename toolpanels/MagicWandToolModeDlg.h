// The option group of the colour-similarity fills (magic wand, flood fill): a colour model, RGB or
// HSB, and three tolerances. Each model keeps its own last three values across switches; a new
// group shows HSB 33, 33, 33 and the first switch to RGB shows 10, 10, 10.
#pragma once
#include "MagicWandParams.h"

#include <memory>

class GcComboBox;
class GcLabel;
class GcNumEdit;

class MagicWandToolModeDlg
{
  public:
    // Colour models, as the combo's indexes.
    enum : int
    {
        ModelRGB = 0,
        ModelHSB = 1
    };

    MagicWandToolModeDlg();
    MagicWandToolModeDlg(const MagicWandToolModeDlg&) = delete;
    MagicWandToolModeDlg& operator=(const MagicWandToolModeDlg&) = delete;
    virtual ~MagicWandToolModeDlg();

    // Called by the owning panel once it has listed the controls: HSB labels, the fields at 33,
    // and 10, 10, 10 kept for RGB.
    void InitDefaults();
    // Shows the model of the combo: the fields' values are kept for the model left and the
    // values kept for the model shown are loaded. Nothing for any other index, or when the
    // model shown already is the combo's.
    void ApplyColorModel();
    // The combo's change handler: ApplyColorModel, then the bar is laid out again (the labels
    // change width).
    void OnColorModelChanged(GcComboBox* combo);
    // Colour 0, the three fields rounded, hsb for index 1.
    MagicWandParams GetParams() const;
    void GetParams(MagicWandParams& params) const { params = GetParams(); }

  protected:
    // A panel lists: the "Tolerance" label, the model combo, then label and field 1, 2 and 3.
    std::unique_ptr<GcLabel> m_toleranceLabel;
    std::unique_ptr<GcComboBox> m_colorModelCombo;
    std::unique_ptr<GcLabel> m_labels[3];
    std::unique_ptr<GcNumEdit> m_edits[3];

  private:
    void ShowModel(int model);

    int m_rgbTolerances[3] = {0, 0, 0};
    int m_hsbTolerances[3] = {33, 33, 33};
    // The model the labels and fields show now.
    int m_shownModel = ModelHSB;
};
