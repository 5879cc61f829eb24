/*
 * Passes the clicks and slider moves of a task page's controls on to the assistant. Each control
 * carries its command number in its tag, so one handler per kind of control serves them all. A
 * page's controls have to be bound to its members first, as the helpers that set tag and handler
 * use the pointer unchecked.
 */
#include "TutorPageDlg.h"

#include "ExGcDialogTemplateError.h"
#include "GFunctor.h"
#include "GcButton.h"
#include "GcTrackBar.h"
#include "Tutor.h"

TutorPageDlg::TutorPageDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : GcDialog(parent, templateName), m_tutor(tutor)
{
}

TutorPageDlg::~TutorPageDlg() = default;

void TutorPageDlg::BindOrThrow(const char* templateName)
{
    if (!BindComponents())
        throw ExGcDialogTemplateError(GString("The dialog template ") + templateName +
                                      " lacks a control of its page.");
}

void TutorPageDlg::BindCommandButton(GcButton* button, int command)
{
    button->SetTag(command);
    button->SetOnClick(new GFunctor1_void<TutorPageDlg, GcButton*>(this, &TutorPageDlg::CommandButtonClick));
}

void TutorPageDlg::BindParamTrackBar(GcTrackBar* bar, int command)
{
    bar->SetTag(command);
    bar->SetOnChange(
        new GFunctor2_void<TutorPageDlg, GcTrackBar*, bool>(this, &TutorPageDlg::ParamTrackBarChange));
}

void TutorPageDlg::CommandButtonClick(GcButton* button)
{
    // Only the low byte counts: a tag of 0x105 would run command 5, so command numbers must stay
    // within 255.
    if (m_tutor && button)
        m_tutor->RunPageCommand(button->GetTag() & 0xFF);
}

void TutorPageDlg::ParamTrackBarChange(GcTrackBar* bar, bool)
{
    // Every step of a drag, the release and the double click alike.
    if (m_tutor && bar)
        m_tutor->RunPageParamCommand(bar->GetTag() & 0xFF, bar->GetPos());
}
