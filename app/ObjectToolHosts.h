// What the object and crop tools ask of the program: their panels and the drag of an object out
// of its picture window.
#pragma once

// Called by InstallHosts, before the tool service makes the tools.
void InstallObjectToolHosts();
// Empties the hooks again.
void RemoveObjectToolHosts();
