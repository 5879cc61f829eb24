// The name dialog of the bevel settings list.
#pragma once
#include "SettingsNameDialog.h"

class TPSaveDialog : public SettingsNameDialog
{
  public:
    // The name field of a settings record holds 63 characters and its terminator.
    static constexpr int kMaxNameLength = 63;

    explicit TPSaveDialog(TComponent* owner);
    AnsiString ClassName() const override { return "TPSaveDialog"; }
};
