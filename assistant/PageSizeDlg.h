// Task page 19, "Change page size": the new canvas size, typed or computed for a standard aspect
// ratio around the picture (borders) or inside it (cropped), and where the picture sits on it. The
// page's session hands it the picture's size when it opens and reads size and placement when the
// page is applied.
#pragma once
#include "GPoint.h"
#include "TutorPageDlg.h"

#include <cstdint>

class GcCheckBox;
class GcComboBox;
class GcNumEdit;
class GcTextBlock;

class PageSizeDlg : public TutorPageDlg
{
  public:
    static constexpr int kFormatCount = 9;
    static constexpr int kCentrePlacement = 4;

    // Raises ExGcDialogTemplateError when the template lacks one of the controls.
    PageSizeDlg(GcContainer* parent, const char* templateName, Tutor* tutor);
    ~PageSizeDlg() override;

    int GetPageId() const override { return 19; }

    // Shows the size as the original and fills the fields with it; format and check box stay.
    void SetOriginalSize(const GPoint& size);
    // The pixel fields' values.
    GPoint GetNewSize() const;
    // The placement's index 0 to 8 (3 × column + row).
    int GetPlacement() const;
    GPoint GetOriginalSize() const { return GPoint(m_originalWidth, m_originalHeight); }
    // The width-to-height ratio of a format line; 0 for an index outside the list.
    static double FormatRatio(int index);

    GcTextBlock* TbOriginalSize = nullptr;
    GcComboBox* CbPlacement = nullptr;
    GcNumEdit* NeWidthPixel = nullptr;
    GcNumEdit* NeHeightPixel = nullptr;
    GcComboBox* CbFormats = nullptr;
    GcCheckBox* ChCutBorders = nullptr;

  private:
    void OnFormatChange(GcComboBox*);
    void OnCutBordersChange(GcCheckBox*);
    void OnWidthChange(GcNumEdit*);
    void OnHeightChange(GcNumEdit*);
    void ApplyFormat();

    int32_t m_originalWidth = 0;
    int32_t m_originalHeight = 0;
};
