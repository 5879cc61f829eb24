// The platform's save file dialog as a component: TOpenDialog's properties; with
// ofOverwritePrompt it asks before a file that exists is replaced.
#pragma once
#include "TOpenDialog.h"

class TSaveDialog : public TOpenDialog
{
  public:
    explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}
    AnsiString ClassName() const override { return "TSaveDialog"; }

  protected:
    BOOL RunDialog(OPENFILENAMEA& ofn) override;
};
