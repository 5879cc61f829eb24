// The program's main forms: the main window (the application's main form) and the console.
#pragma once
#include "MainFormServices.h"

// Creates the main window through the application object, with the services it uses, then the
// console. True when both exist. The brush dialog, object manager and the two browsers join the
// list with their windows.
bool CreateMainForms(const MainFormServices& services);
// Deletes the main window and the console and clears their global pointers.
void FreeMainForms();
