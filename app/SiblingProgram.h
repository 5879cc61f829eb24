// Starting the sibling graphics program with the active picture and a start option. The picture
// goes as a temporary PNG copy; the program gets its arguments one by one, so a file name holding
// blanks or quotes arrives whole.
#pragma once
#include "GString.h"

#include <vector>

class TMainForm;

// A command line that the platform's shell splits back into exactly these arguments (blanks and
// quotes quoted, backslashes before quotes doubled).
GString QuoteArguments(const std::vector<GString>& arguments);

// Saves the active picture (if any) as a temporary PNG, deleted when the program ends, and starts
// the sibling program with it and the option's words, followed by "-showTip 79" when there is an
// option. The main window is minimised while the program starts and restored when it cannot be
// started. True when it was started.
bool StartMasterApp(TMainForm& form, const GString& option);
