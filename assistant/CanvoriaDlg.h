// Task page 12, "Transform into painting": the painting effect's presets, as its own panel lists
// them, and nine sliders for its brush, paper and colour parameters. The page's session hands it the
// effect it started; choosing a preset loads it through the effect's panel and the sliders follow.
#pragma once
#include "TutorPageDlg.h"

class Effect;
class GcComboBox;

class CanvoriaDlg : public TutorPageDlg
{
  public:
    // Raises ExGcDialogTemplateError when the template lacks one of the controls.
    CanvoriaDlg(GcContainer* parent, const char* templateName, Tutor* tutor);
    ~CanvoriaDlg() override;

    int GetPageId() const override { return 12; }

    // The effect of the page's session (not owned): its panel's presets fill the list, with the
    // panel's selection, and the sliders take its parameters.
    void SetEffect(Effect* effect);
    Effect* GetEffect() const { return m_effect; }
    void UpdateSliders();

    GcComboBox* CbPreset = nullptr;
    GcTrackBar* TbRelief = nullptr;
    GcTrackBar* TbDensity = nullptr;
    GcTrackBar* TbMinSize = nullptr;
    GcTrackBar* TbMaxSize = nullptr;
    GcTrackBar* TbMinDir = nullptr;
    GcTrackBar* TbMaxDir = nullptr;
    GcTrackBar* TbColVarColor = nullptr;
    GcTrackBar* TbColVarSaturation = nullptr;
    GcTrackBar* TbColVarBrightness = nullptr;

  private:
    void OnPresetChange(GcComboBox*);

    Effect* m_effect = nullptr;
};
