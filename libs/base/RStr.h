// Texts of the program's string tables, looked up by id in the module stored by InitModule. A
// text of exactly "XXX" stands for the empty text (a translation's way to leave a place empty).
#pragma once
#include "GString.h"

#include "AnsiString.h"

#include <functional>

// The text of the id, at most 1023 characters. A missing id gives the empty text and is written
// to the log (stderr) the first time it is asked for.
AnsiString LoadRStr(int id);
// The same lookup; a missing id silently gives the empty text.
GString LoadRStrGString(int id);
// The text of the id used as a printf format with the argument's characters for its one "%s";
// cut at 1023 characters. A text holding any other conversion is returned as it stands.
GString FormatRStr(int id, const GString& argument);
// The diagnostic hook for internal inconsistencies; the user sees nothing of it. It only reaches
// the listener, when one is set.
void DebugTrace(const GString& message, const char* sourceFile, int line);
// The listener of DebugTrace, for tests and diagnostics; an empty one removes it.
void SetDebugTraceListener(std::function<void(const GString& message)> listener);
