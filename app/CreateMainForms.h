// The program's main forms: the main window (the application's main form) and the console.
#pragma once

// Creates the main window through the application object, then the console. True when both
// exist. The brush dialog, object manager and the two browsers join the list with their windows.
bool CreateMainForms();
// Deletes the main window and the console and clears their global pointers.
void FreeMainForms();
