// Asks for the name under which the painting effect's parameters are saved as a preset.
#pragma once
#include "SettingsNameDialog.h"

class TFxCanvoriaSaveDlg : public SettingsNameDialog
{
  public:
    // The longest name the edit takes.
    static constexpr int kMaxNameLength = 64;

    explicit TFxCanvoriaSaveDlg(TComponent* owner);
    AnsiString ClassName() const override { return "TFxCanvoriaSaveDlg"; }
};
