/*
 * Brings up the main window first, since console and brush dialog are made only once MainForm is
 * set, and takes down brush dialog, window and console in that order.
 */
#include "CreateMainForms.h"

#include "Core.h"
#include "TApplication.h"
#include "TConsole.h"
#include "TMainForm.h"

bool CreateMainForms(const MainFormServices& services)
{
    if (!Application)
        return false;
    Application->CreateForm(MainForm, services);
    if (!MainForm)
        return false;
    Console = new TConsole(nullptr);
    Core::CreateBrushDialog();
    return true;
}

void FreeMainForms()
{
    // It lives in a panel of the main window.
    Core::DeleteBrushDialog();
    delete MainForm;
    MainForm = nullptr;
    delete Console;
    Console = nullptr;
}
