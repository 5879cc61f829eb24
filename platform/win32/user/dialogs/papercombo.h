// The paper list of the print and page setup dialogs: a drop-down of the known sizes.
#pragma once
#include "devmode.h"
#include "windows.h"

namespace win32
{

// Fills the combo with the paper names (each item's data its paper code) and selects the settings' paper;
// a size of no listed paper shows as "Custom".
void FillPaperCombo(HWND combo, const PageSettings& settings);

// Takes the combo's selected paper into the settings (code and size); a selection of no known paper
// ("Custom") leaves them as they are.
void TakeSelectedPaper(HWND combo, PageSettings& settings);

} // namespace win32
