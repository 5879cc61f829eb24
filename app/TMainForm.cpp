#include "TMainForm.h"

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(TComponent*) {}

TMainForm::~TMainForm()
{
    if (MainForm == this)
        MainForm = nullptr;
}

int TMainForm::NextUntitledNumber()
{
    return m_untitledCounter++;
}
