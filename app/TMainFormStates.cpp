// Command states of the menus, tool bars and panels.
#include "TMainForm.h"

// Filled in by states.
void TMainForm::UpdateCommandStates(TPicFrame* frame, bool closing)
{
    RefreshSessionState(frame, closing);
    UpdateUndoRedoButtons();
}

// Filled in by states.
void TMainForm::UpdateMenuStates()
{
}
