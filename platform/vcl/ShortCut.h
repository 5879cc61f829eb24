// Keyboard shortcuts as 16-bit codes: the virtual key in the low byte, and the modifier bits
// scShift, scCtrl and scAlt above it. 0 is no shortcut.
#pragma once
#include "AnsiString.h"
#include "TShiftState.h"

#include <cstdint>

using TShortCut = uint16_t;

constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// The code of the key with the Shift, Ctrl and Alt of the state (the mouse flags are ignored);
// 0 for a key above 255.
TShortCut ShortCut(uint16_t key, TShiftState shift);
// The key (low byte) and the Shift, Ctrl and Alt of the code.
void ShortCutToKey(TShortCut shortCut, uint16_t& key, TShiftState& shift);
// "Ctrl+Shift+Alt+" before the key's name ("S", "F1", "Del", "Num +"); empty for 0 and for a key
// without a name.
AnsiString ShortCutToText(TShortCut shortCut);
// The code of such a text; the modifiers may come in any order and any case. 0 when the text
// names no key.
TShortCut TextToShortCut(const AnsiString& text);
