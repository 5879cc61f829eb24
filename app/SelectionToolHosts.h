// What the selection tools ask of the program: their option panels and the clipboard.
#pragma once

// Called by InstallHosts, before the tool service makes the tools.
void InstallSelectionToolHosts();
// Empties the hooks again.
void RemoveSelectionToolHosts();
