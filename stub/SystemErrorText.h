// The system's message texts of error codes, as the installer shows them.
#pragma once
#include "afxwin.h"

namespace cptlib
{
// The message without its trailing line break, insert markers left as they are; empty when the
// system has no text for the code.
CString GetSystemErrorText(DWORD code);
// The same followed by " (code)".
CString GetSystemErrorTextWithCode(DWORD code);
} // namespace cptlib
