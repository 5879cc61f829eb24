// A container that wraps one VCL form and stretches it over its own area.
#pragma once
#include "GcContainer.h"

#include <memory>

class TForm;

class GcForm : public GcContainer
{
  public:
    // Takes the form.
    GcForm(GcComponent* owner, TForm* form);
    ~GcForm() override;
    void DoLayout() override;
    TForm* GetForm() const { return m_form.get(); }

  private:
    std::unique_ptr<TForm> m_form;
};
