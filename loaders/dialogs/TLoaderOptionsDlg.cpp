/*
 * Runs the fixed sequence of an option dialog through the virtual steps of the derived class. A
 * static answer shared by all dialogs can take the place of the window.
 */
#include "TLoaderOptionsDlg.h"

#include "TLoaderOptionsForm.h"

namespace
{
TModalResult s_answer = mrNone;
}

TLoaderOptionsDlg::TLoaderOptionsDlg(GParamSet& options) : m_options(options) {}

TLoaderOptionsDlg::~TLoaderOptionsDlg() = default;

TModalResult TLoaderOptionsDlg::ShowModal()
{
    ReadOptions();
    if (s_answer != mrNone)
    {
        m_modalResult = s_answer;
        if (m_modalResult == mrOk)
            WriteOptions();
        return m_modalResult;
    }
    m_form = BuildForm();
    ShowInControls();
    m_modalResult = m_form->RunModal();
    if (m_modalResult == mrOk)
    {
        // Has to come before the form is reset, because the controls it reads belong to the form.
        TakeFromControls();
        WriteOptions();
    }
    // The controls go with the window.
    m_form.reset();
    ForgetControls();
    return m_modalResult;
}

void TLoaderOptionsDlg::SetAnswerForTests(TModalResult answer)
{
    s_answer = answer;
}
