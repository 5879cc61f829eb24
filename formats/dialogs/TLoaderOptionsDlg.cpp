/*
 * Runs the dialog sequence: read the options, take the preset answer, and write back only on mrOk.
 */
#include "TLoaderOptionsDlg.h"

namespace
{
// Shared by all dialogs, so a changed answer lasts until it is set again.
TModalResult s_answer = mrOk;
}

TLoaderOptionsDlg::TLoaderOptionsDlg(GParamSet& options) : m_options(options) {}

TLoaderOptionsDlg::~TLoaderOptionsDlg() = default;

TModalResult TLoaderOptionsDlg::ShowModal()
{
    ReadOptions();
    m_modalResult = s_answer;
    if (m_modalResult == mrOk)
        WriteOptions();
    return m_modalResult;
}

void TLoaderOptionsDlg::SetAnswerForTests(TModalResult answer)
{
    s_answer = answer;
}
