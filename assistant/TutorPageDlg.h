// The base of the task assistant's pages: a dialog built from the page's template, whose named
// controls the page binds to its members and whose buttons and sliders send the main window's
// numbered task commands, each control's command number kept in its tag.
#pragma once
#include "GcDialog.h"

class GcButton;
class GcContainer;
class GcTrackBar;
class Tutor;

class TutorPageDlg : public GcDialog
{
  public:
    // Builds the dialog of the template resource under the parent; raises ExGcDialogTemplateError
    // when the resource is missing or no dialog template. The assistant is not owned.
    TutorPageDlg(GcContainer* parent, const char* templateName, Tutor* tutor);
    ~TutorPageDlg() override;

    // The page's number, 1 to 19.
    virtual int GetPageId() const = 0;

    // A command button's click: the page command of its tag (its low byte).
    void CommandButtonClick(GcButton* button);
    // A parameter slider's change, while dragged and after: the parameter command of its tag with
    // the slider's position.
    void ParamTrackBarChange(GcTrackBar* bar, bool dragging);

    Tutor* GetTutor() const { return m_tutor; }

  protected:
    // Stores the registered controls into their members; raises ExGcDialogTemplateError when the
    // template lacks one (the missing name went to the diagnostic hook).
    void BindOrThrow(const char* templateName);
    // Tag and click handler of a command button.
    void BindCommandButton(GcButton* button, int command);
    // Tag and change handler of a parameter slider.
    void BindParamTrackBar(GcTrackBar* bar, int command);

  private:
    Tutor* m_tutor;
};
