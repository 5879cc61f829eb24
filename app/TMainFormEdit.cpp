// The main window's edit, selection and undo commands.
#include "TMainForm.h"

// Filled in by edit.
void TMainForm::UpdateUndoRedoButtons() {}

// Filled in by edit.
void TMainForm::UpdateUndoRedoMenuItems() {}
