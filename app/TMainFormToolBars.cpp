// The main window's six tool bars and their buttons.
#include "TMainForm.h"

void TMainForm::CreateToolBars()
{
}

void TMainForm::CreateToolButtons()
{
}

void TMainForm::SetToolButtonDown(unsigned char)
{
}
