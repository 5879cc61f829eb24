// The main window's view and zoom commands.
#include "TMainForm.h"

// Filled in by view.
void TMainForm::OnZoomChanged(TPicFrame*) {}
