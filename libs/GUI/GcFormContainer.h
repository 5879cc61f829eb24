// A container that wraps one skinned form and stretches it over its own area.
#pragma once
#include "GcContainer.h"

#include <memory>

class SkinForm;

class GcFormContainer : public GcContainer
{
  public:
    // Takes the form.
    GcFormContainer(GcComponent* owner, SkinForm* form);
    ~GcFormContainer() override;
    void DoLayout() override;
    SkinForm* GetForm() const { return m_form.get(); }

  private:
    std::unique_ptr<SkinForm> m_form;
};
