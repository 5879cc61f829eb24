// The name dialog of the bevel settings list: a name (preset "Unnamed") and OK or Cancel. OK ends
// the modal run with 1, Cancel with 2.
#pragma once
#include "DialogSkinForm.h"
#include "GString.h"

#include <memory>

class GcButton;
class TEdit;
class TLabel;

class TPSaveDialog : public DialogSkinForm
{
  public:
    explicit TPSaveDialog(TComponent* owner);
    ~TPSaveDialog() override;
    AnsiString ClassName() const override { return "TPSaveDialog"; }

    GString GetPresetName();
    void SetPresetName(const GString& text);

    TLabel* Label1 = nullptr;
    TEdit* PresetName = nullptr;
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;

  private:
    void OkClicked(GcButton* button);
    void CancelClicked(GcButton* button);
};
