// The main window's menu tree and the texts of its items.
#include "TMainForm.h"

void TMainForm::CreateMainMenu()
{
}

void TMainForm::SetMenuTexts()
{
}

void TMainForm::SetTutorMenuTags()
{
}

void TMainForm::SetServiceMenuItems()
{
}

void TMainForm::EnableScanMenuItems(bool)
{
}

TMenuItem* TMainForm::FindMenuItem(const AnsiString&) const
{
    return nullptr;
}
