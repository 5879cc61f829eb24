// One category of the task assistant's menu: a dialog built from its template holding one text
// link per task page; a click on a link starts that page on the active picture. The link's tag
// holds its page number.
#pragma once
#include "GcDialog.h"

class GcContainer;
class GcTextLink;
class Tutor;

class CategoryDlg : public GcDialog
{
  public:
    // Builds the dialog of the template resource under the parent; raises ExGcDialogTemplateError
    // when the resource is missing or no dialog template. The assistant is not owned.
    CategoryDlg(GcContainer* parent, const char* templateName, Tutor* tutor);
    ~CategoryDlg() override;

    // Enabling the dialog leaves the links of pages not built yet disabled.
    void EnabledChanged() override;

    // Stores the page in the link's tag and makes LinkClick its handler. A page that is not built
    // yet leaves its link disabled.
    void BindLink(GcTextLink* link, int page);
    // Starts the page of the link's tag.
    void LinkClick(GcTextLink* link);

    Tutor* GetTutor() const { return m_tutor; }

  protected:
    // Stores the registered links into their members; raises ExGcDialogTemplateError when the
    // template lacks one (the missing name went to the diagnostic hook).
    void BindOrThrow(const char* templateName);

  private:
    Tutor* m_tutor;
};
