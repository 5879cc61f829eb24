// What the horizon tool asks of the program: its option panel.
#pragma once

// Called by InstallHosts, before the tool service makes the tools.
void InstallHorizonToolHosts();
// Empties the hook again.
void RemoveHorizonToolHosts();
