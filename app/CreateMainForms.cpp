#include "CreateMainForms.h"

#include "TApplication.h"
#include "TConsole.h"
#include "TMainForm.h"

bool CreateMainForms()
{
    if (!Application)
        return false;
    Application->CreateForm(MainForm);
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
