// The program's command line cut into its arguments.
#pragma once
#include "GString.h"

// Appends the arguments of commandLine to args. A command line that as a whole names an existing
// file or folder is one argument; otherwise blanks outside double quotes separate arguments (two
// blanks give an empty one between them) and the quotes are removed.
void SplitCommandLine(const GString& commandLine, GStringVector& args);
