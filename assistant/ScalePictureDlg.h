// Task page 18, "Scale image": the new picture size in pixels and in percent of the original, the
// two kept in step and, when asked, in the original's aspect ratio. The page's session hands it the
// picture's size when it opens and reads the new size when the page is applied.
#pragma once
#include "GPoint.h"
#include "TutorPageDlg.h"

#include <cstdint>

class GcCheckBox;
class GcNumEdit;
class GcTextBlock;

class ScalePictureDlg : public TutorPageDlg
{
  public:
    // Raises ExGcDialogTemplateError when the template lacks one of the controls.
    ScalePictureDlg(GcContainer* parent, const char* templateName, Tutor* tutor);
    ~ScalePictureDlg() override;

    int GetPageId() const override { return 18; }

    // Shows the size as the original and fills the fields with it, at 100 %.
    void SetOriginalSize(const GPoint& size);
    // The pixel fields' values.
    GPoint GetNewSize() const;
    GPoint GetOriginalSize() const { return GPoint(m_originalWidth, m_originalHeight); }

    GcTextBlock* TbOriginalSize = nullptr;
    GcNumEdit* NeWidthPixel = nullptr;
    GcNumEdit* NeHeightPixel = nullptr;
    GcNumEdit* NeWidthPercent = nullptr;
    GcNumEdit* NeHeightPercent = nullptr;
    GcCheckBox* ChKeepRatio = nullptr;

  private:
    void OnWidthPixelChange(GcNumEdit*);
    void OnHeightPixelChange(GcNumEdit*);
    void OnWidthPercentChange(GcNumEdit*);
    void OnHeightPercentChange(GcNumEdit*);
    void OnKeepRatioChange(GcCheckBox*);
    void HeightFromWidth();
    void WidthFromHeight();
    // Before the size is handed over there is nothing to compute from.
    bool HasOriginal() const { return m_originalWidth > 0 && m_originalHeight > 0; }

    int32_t m_originalWidth = 0;
    int32_t m_originalHeight = 0;
};
