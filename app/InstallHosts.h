// Fills in the hooks that the picture model and the editing core leave to the program around them:
// the core's answers to the picture, and the main window's, the console's, the progress window's,
// the message boxes' and the tool service's answers to both, and the save wizard's preview box.
#pragma once

// Called once at start-up, before any picture is made.
void InstallHosts();
// Empties the hooks again: the picture model and the core answer as without a program around them.
void RemoveHosts();
