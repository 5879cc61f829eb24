// What smart erase asks of the program: shaping its brush (size, softened tip, pressure), which
// the brushes above the tools know how to do.
#pragma once

// Called by InstallHosts.
void InstallSmartEraseHost();
// Empties the hook again.
void RemoveSmartEraseHost();
