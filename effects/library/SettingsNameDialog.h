// The small modal dialog that asks for the name under which an effect's settings are saved: a name
// edit (preset "Unnamed"), OK (modal result 1) and Cancel (2); Enter answers OK and Escape Cancel,
// wherever the focus is. The effects' own name dialogs give its layout and the longest name.
#pragma once
#include "DialogSkinForm.h"
#include "GString.h"

#include <memory>

class GcButton;
class TEdit;
class TLabel;

class SettingsNameDialog : public DialogSkinForm
{
  public:
    // Where the controls stand in the 226 × 70 client area.
    struct Layout
    {
        int labelWidth;
        int editLeft;
        int editWidth;
        int buttonTop;
        int buttonWidth;
        int okLeft;
        int cancelLeft;
    };

    SettingsNameDialog(TComponent* owner, const Layout& layout, int maxNameLength);
    ~SettingsNameDialog() override;

    GString GetPresetName() const;
    void SetPresetName(const GString& text);

    TLabel* Label1 = nullptr;
    TEdit* PresetName = nullptr;
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;

  protected:
    void WndProc(TMessage& message) override;

  private:
    void OkClicked(GcButton* button);
    void CancelClicked(GcButton* button);
};
