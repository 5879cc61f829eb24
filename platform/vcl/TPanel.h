// The panel as forms use it.
#pragma once
#include "TCustomPanel.h"

class TPanel : public TCustomPanel
{
  public:
    explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
    AnsiString ClassName() const override { return "TPanel"; }
};
