// The program's start-up and shut-down: either hand the command line to the instance that runs
// already, or become that instance: splash, Core, main window, the own command line, the message
// loop, and everything taken down again.
#pragma once
#include "GString.h"
#include "windows.h"

// Runs the program for the command line, split into arguments first (blanks outside double
// quotes separate them, the quotes are removed). 0 when it ended normally or handed every argument
// over; 1 after a failure, which it has shown in one message (on stderr when there is no display).
// recordName names the single-instance record; empty takes the program's own.
int WinMain(HINSTANCE instance, const GString& commandLine, const GString& recordName = GString());

// The same for arguments that are split already, as the system hands them to a program: each one
// is a whole argument as it stands, double quotes and blanks included.
int WinMain(HINSTANCE instance, const GStringVector& args, const GString& recordName = GString());

// The program's arguments (argv[1] on) as the argument list, each one unchanged.
GStringVector ProgramArguments(int argc, const char* const* argv);
