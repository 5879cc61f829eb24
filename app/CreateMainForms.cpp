#include "CreateMainForms.h"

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
    return true;
}

void FreeMainForms()
{
    delete MainForm;
    MainForm = nullptr;
    delete Console;
    Console = nullptr;
}
