// The main window's Windows menu.
#include "TMainForm.h"

// Filled in by toolbars.
void TMainForm::UpdateWindowsMenu() {}
