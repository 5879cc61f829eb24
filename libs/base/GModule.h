// The program's module: the instance handle stored at start-up, whose resources (string tables,
// version block) the program reads, and its file name.
#pragma once
#include "GFileName.h"
#include "GString.h"

#include "wintypes.h"

// Stores the handle; called first thing at program start on the user-interface thread.
void InitModule(HINSTANCE instance);
// Called once at the end of the program.
void ExitModule();
// The handle stored by InitModule; null before.
HINSTANCE GetModuleInstance();
// The stored module's file name as the system reports it; with false only its last component,
// extension included.
GFileName GetModulePath(bool full);
// The product version of the stored module's file from its version block, with 1 to 4 parts:
// "A", "A.B", "A.B.C" or "A.B.C.D". Empty for any other part count and when the file has no
// version block or the block no fixed part.
GString GetModuleVersionText(int parts);
