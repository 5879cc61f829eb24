// The VCL edit inside a GcEdit: no border, no auto-select, no auto-size. It hooks its own window
// procedure so that the component sees the keys first and may consume them.
#pragma once
#include "TEdit.h"

class GcEdit;

class XEdit : public TEdit
{
  public:
    explicit XEdit(GcEdit* edit);
    ~XEdit() override;
    AnsiString ClassName() const override { return "XEdit"; }

    GcEdit* GetEdit() const { return m_edit; }

  private:
    void HookedWindowProc(TMessage& message);

    GcEdit* m_edit;
    TWndMethod m_previousWindowProc;
};
