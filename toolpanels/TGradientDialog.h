// The gradient picker: a list of the program's gradients with previews and names; OK or a double
// click chooses one, "Edit..." opens the gradient editor on the highlighted one.
#pragma once
#include "DialogSkinForm.h"
#include "Gradients.h"

#include <memory>

class GcButton;
class TStringGrid;

class TGradientDialog : public DialogSkinForm
{
  public:
    // library: the holder of the program's library, which the editor may replace.
    TGradientDialog(TComponent* owner, std::unique_ptr<Gradients>& library);
    ~TGradientDialog() override;
    AnsiString ClassName() const override { return "TGradientDialog"; }

    // The gradient of the highlighted row; null when there is none.
    Gradient* GetSelectedGradient() const;

    void EditButtonClick(GcButton* button);

    TStringGrid* GradientGrid = nullptr;
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> EditButton;
    std::unique_ptr<GcButton> CancelButton;

  private:
    void OkClick(GcButton* button);
    void CancelClick(GcButton* button);
    void FillGrid();

    std::unique_ptr<Gradients>& m_library;
};

// Draws a gradient list's preview cell: a black frame inset 2 pixels left and right and 1 at the
// top and bottom, and the preview of the library's gradient inside it.
void DrawGradientCell(TStringGrid* grid, Gradients* library, int index, const TRect& rect);
