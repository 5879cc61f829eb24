/*
 * Turns a template's text links into starters of task pages. A derived constructor registers its
 * links, calls BindOrThrow to fill them and then BindLink for each; from there the link's tag
 * carries the page number to LinkClick and EnabledChanged.
 */
#include "CategoryDlg.h"

#include "ExGcDialogTemplateError.h"
#include "GFunctor.h"
#include "GcTextLink.h"
#include "Tutor.h"
#include "TutorPageTable.h"

CategoryDlg::CategoryDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : GcDialog(parent, templateName), m_tutor(tutor)
{
    // As large as its links ask for.
    SetFixedSizeAdaption(false);
}

CategoryDlg::~CategoryDlg() = default;

void CategoryDlg::BindOrThrow(const char* templateName)
{
    if (!BindComponents())
        throw ExGcDialogTemplateError(GString("The dialog template ") + templateName +
                                      " lacks a link of its category.");
}

void CategoryDlg::BindLink(GcTextLink* link, int page)
{
    link->SetTag(page);
    link->SetOnClick(new GFunctor1_void<CategoryDlg, GcTextLink*>(this, &CategoryDlg::LinkClick));
    // A link bound while the dialog is disabled starts disabled too, even if its page is built.
    link->SetEnabled(IsEnabled() && IsTutorPageBuilt(page));
}

void CategoryDlg::EnabledChanged()
{
    GcDialog::EnabledChanged();
    if (!IsEnabled())
        return;
    // Runs after the base call, so a link enabled there is disabled again when its page is not
    // built.
    for (GcComponent* child : GetChildren())
        if (auto* link = dynamic_cast<GcTextLink*>(child); link && !IsTutorPageBuilt(link->GetTag()))
            link->SetEnabled(false);
}

void CategoryDlg::LinkClick(GcTextLink* link)
{
    if (m_tutor && link)
        m_tutor->StartPage(link->GetTag());
}
