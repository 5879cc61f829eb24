// Task page 14, "Emboss": the light source and the surface of the emboss effect that the page's
// session has started on the current layer, one slider per parameter.
#pragma once
#include "TutorPageDlg.h"

class EmbossDlg : public TutorPageDlg
{
  public:
    // Raises ExGcDialogTemplateError when the template lacks one of the sliders.
    EmbossDlg(GcContainer* parent, const char* templateName, Tutor* tutor);
    ~EmbossDlg() override;

    int GetPageId() const override { return 14; }

    GcTrackBar* TbDirection = nullptr;
    GcTrackBar* TbInclination = nullptr;
    GcTrackBar* TbEnvLight = nullptr;
    GcTrackBar* TbGlanz = nullptr;
    GcTrackBar* TbDepth = nullptr;
    GcTrackBar* TbSmooth = nullptr;
    GcTrackBar* TbMetal = nullptr;
};
