// What the screen capture and the scanner import ask of the program: the main window, its
// untitled pictures and picture windows, the numbered capture files, the scanning items and the
// console.
#pragma once

// Called by InstallHosts.
void InstallImportHost();
// Empties the hooks again.
void RemoveImportHost();
