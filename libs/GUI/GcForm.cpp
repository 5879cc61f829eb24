/*
 * Docks an owned form in a container, taking the form's size as the preferred one.
 */
#include "GcForm.h"

#include "TForm.h"

GcForm::GcForm(GcComponent* owner, TForm* form) : GcContainer(owner, nullptr, 0), m_form(form)
{
    m_form->SetAlign(alClient);
    SetPreferredSize(GPoint(m_form->GetWidth(), m_form->GetHeight()));
    AddControl(m_form.get());
}

GcForm::~GcForm()
{
    // Undocked first, while the form still exists.
    RemoveControl(m_form.get());
    m_form.reset();
}

void GcForm::DoLayout()
{
    m_form->Show();
    m_form->SetBounds(0, 0, GetWidth(), GetHeight());
}
