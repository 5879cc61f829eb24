// The ways of the toolkit's gradient picker and of the effects' gradient choice to the program's
// gradient library and its dialog: the main window installs them for the library it holds.
#pragma once
#include <cstdint>
#include <memory>

class Gradients;
class TComponent;

// The holder stays the library's owner; the dialogs' editor may replace the library in it. The
// owner is the dialogs' owner.
void InstallGradientHooks(std::unique_ptr<Gradients>* holder, TComponent* owner);
// Takes them away again (before the holder goes).
void RemoveGradientHooks();

// Runs the gradient dialog; on OK the chosen gradient as a 256-entry colour table (entry i the
// colour at i * 257 on the scale 0..0xffff). False without library or when cancelled; the current
// gradient is not changed.
bool PickGradientTable(uint32_t* table);
