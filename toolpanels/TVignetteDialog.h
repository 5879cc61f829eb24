// Asks for one width in pixels: the vignette of the selection and the growing and shrinking of it.
// The caller sets the group caption, the title where it wants another and the maximum, runs the
// dialog modally and reads GetPixels when it ends with OK.
#pragma once
#include "DialogSkinForm.h"

#include <memory>

class GcButton;
class GcNumEdit;
class TGroupBox;
class TLabel;

class TVignetteDialog : public DialogSkinForm
{
  public:
    // Titled "Vignette", the value 0 within 0..63.
    explicit TVignetteDialog(TComponent* owner);
    ~TVignetteDialog() override;
    AnsiString ClassName() const override { return "TVignetteDialog"; }

    // Kept within the range.
    void SetPixels(int pixels);
    // The value truncated to an integer.
    int GetPixels() const;
    // The upper end of the range; the value is not changed.
    void SetMaxPixels(int maximum);

    void OkClick(GcButton* button);
    void CancelClick(GcButton* button);

    TGroupBox* GroupBox = nullptr;
    TLabel* Label2 = nullptr;
    std::unique_ptr<GcNumEdit> PixelsEdit;
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;
};
