// Asks for the name under which the painting effect's parameters are saved as a preset: a skinned
// modal dialog with a name edit, OK (modal result 1) and Cancel (2).
#pragma once
#include "DialogSkinForm.h"
#include "GString.h"

#include <memory>

class GcButton;
class TEdit;
class TLabel;

class TFxCanvoriaSaveDlg : public DialogSkinForm
{
  public:
    // The longest name the edit takes.
    static constexpr int kMaxNameLength = 64;

    explicit TFxCanvoriaSaveDlg(TComponent* owner);
    ~TFxCanvoriaSaveDlg() override;
    AnsiString ClassName() const override { return "TFxCanvoriaSaveDlg"; }

    GString GetPresetName() const;

    TLabel* Label1 = nullptr;
    TEdit* PresetName = nullptr;
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;

  protected:
    // Enter answers OK and Escape Cancel, wherever the focus is.
    void WndProc(TMessage& message) override;

  private:
    void OkClicked(GcButton* button);
    void CancelClicked(GcButton* button);
};
