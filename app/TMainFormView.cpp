// View commands, zoom steps and window fitting of the main window.
#include "TMainForm.h"

// Filled in by view.
void TMainForm::ViewAllItemClick(TObject*) {}
void TMainForm::Zoom100ButtonClick(TObject*) {}
void TMainForm::ZoomInItemClick(TObject*) {}
void TMainForm::ZoomOutItemClick(TObject*) {}
