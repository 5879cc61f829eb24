// A folder path with the path separator at its end: the path as it is when it is empty or ends
// in one already. The separator is "/" (a ":" belongs to a name).
#pragma once
#include "AnsiString.h"

AnsiString AddTrailingBackslash(const AnsiString& path);
