// MessageBeep: the sound a control makes when it refuses input. There is no sound device behind
// the platform, so a beep is counted; tests read the count to see that a refusal was heard.
#pragma once
#include "wintypes.h"

#define MB_SIMPLEBEEP 0xFFFFFFFFu

BOOL MessageBeep(UINT uType);

namespace win32
{
// How many beeps the process has made.
unsigned BeepCount();
} // namespace win32
