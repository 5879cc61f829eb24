// What the pipette and the white-balance tool ask of the program: their panel, the drawing colour
// shown in the main window's colour field, the clipboard, and the white point of the tone-curve
// and levels effects with their panels' white-point buttons.
#pragma once

// Called by InstallHosts, before the tool service makes the tools.
void InstallPickToolHosts();
// Empties the hooks again.
void RemovePickToolHosts();
