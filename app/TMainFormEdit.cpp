// Edit, selection and undo commands of the main window.
#include "TMainForm.h"

// Filled in by edit.
void TMainForm::CutItemClick(TObject*) {}
void TMainForm::EditCopy1Execute(TObject*) {}
void TMainForm::EditPaste1Execute(TObject*) {}
void TMainForm::PastePicItemClick(TObject*) {}
void TMainForm::PastePicObjItemClick(TObject*) {}
