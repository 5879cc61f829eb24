// What the gradient and flood-fill tools ask of the program: their option panels.
#pragma once

// Called by InstallHosts, before the tool service makes the tools.
void InstallFillToolHosts();
// Empties the hooks again.
void RemoveFillToolHosts();
