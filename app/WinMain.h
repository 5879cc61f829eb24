// The program's start-up and shut-down: either hand the command line to the instance that runs
// already, or become that instance: splash, Core, main window, the own command line, the message
// loop, and everything taken down again.
#pragma once
#include "GString.h"
#include "windows.h"

// How long a new process waits for a running instance to show its main window before it gives up.
constexpr int kInstanceWaitMs = 3000;

// Runs the program for the command line. 0 when it ended normally or handed every argument over;
// 1 after a failure, which it has shown in one message (on stderr when there is no display).
// recordName names the single-instance record; empty takes the program's own.
int WinMain(HINSTANCE instance, const GString& commandLine, const GString& recordName = GString());

// Joins the program's arguments into one command line as WinMain takes it: each argument in
// double quotes, so blanks and empty arguments survive the split.
GString JoinCommandLine(int argc, const char* const* argv);
