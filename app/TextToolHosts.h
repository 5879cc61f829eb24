// What the text tool asks of the program: its option panel, with the screen's font families.
#pragma once

// Called by InstallHosts, before the tool service makes the tools.
void InstallTextToolHosts();
// Empties the hook again.
void RemoveTextToolHosts();
