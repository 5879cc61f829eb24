/*
 * Docks an owned skinned form in a container and shows it at layout.
 */
#include "GcFormContainer.h"

#include "SkinForm.h"

GcFormContainer::GcFormContainer(GcComponent* owner, SkinForm* form)
    : GcContainer(owner, nullptr, 0), m_form(form)
{
    SetPreferredSize(m_form->GetSize());
    AddControl(m_form.get());
}

GcFormContainer::~GcFormContainer()
{
    // Undocked first, while the form still exists.
    RemoveControl(m_form.get());
    m_form.reset();
}

void GcFormContainer::DoLayout()
{
    m_form->SetVisible(true);
    m_form->SetBoundsRect(GetClientRect());
}
