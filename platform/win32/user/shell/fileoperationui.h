// The window system's side of the shell's file operations: the question before a file is
// replaced (Yes, Yes to all, No, Cancel), the question before a deletion, and the progress window
// with its Cancel button. A person answers the questions; the scripted answers (scripted.h) answer
// them in tests; with neither, no file is replaced and the deletion goes ahead as asked for.
#pragma once
#include "shell.h"

namespace win32
{

// The ids the overwrite question ends with.
constexpr int kIdYesToAll = 100;

// Puts the window system's questions and progress in place for SHFileOperation.
void InstallFileOperationUi();

// The overwrite question's answer for an end code of its dialog.
OverwriteAnswer OverwriteAnswerOf(INT_PTR result);

} // namespace win32
