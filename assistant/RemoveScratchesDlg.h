// Task page 8, "Remove scratches and stains": the remove-spots effect painted with the brush tool,
// with the brush sizes and sliders for the effect's radius and threshold.
#pragma once
#include "BrushSelectTutorPageDlg.h"

class RemoveScratchesDlg : public BrushSelectTutorPageDlg
{
  public:
    // Raises ExGcDialogTemplateError when the template lacks one of the controls.
    RemoveScratchesDlg(GcContainer* parent, const char* templateName, Tutor* tutor);
    ~RemoveScratchesDlg() override;

    int GetPageId() const override { return 8; }

    GcTrackBar* TbRadius = nullptr;
    GcTrackBar* TbThreshold = nullptr;
};
