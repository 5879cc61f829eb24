// X key symbols to Windows virtual-key codes and typed text. Pure functions over the X keysym
// numbers, so they are tested without an X server.
#pragma once
#include <cstdint>
#include <string>

namespace display
{

// The virtual-key code of a key. `base` is the key's unshifted keysym (its first one), `effective`
// the keysym its modifiers chose (for the keypad, where Num Lock decides between digits and
// movement), `keycode` the X keycode (evdev numbering + 8), the last resort for punctuation keys
// whose symbols a non-US layout changed. Sets `extended` for the keyboard's extended keys. 0 for a
// key without a code.
uint32_t VkFromKeysym(unsigned long base, unsigned long effective, unsigned keycode, bool& extended);

// The keyboard's own (set 1) scan code of a key by its X keycode (evdev numbering + 8), with
// `extended` set for the keys that send the extended prefix. 0 for a keycode without one.
uint32_t ScanFromKeycode(unsigned keycode, bool& extended);

// The text a keysym types (UTF-8): Latin-1 and Unicode keysyms, keypad characters, and the
// control characters of Backspace, Tab, Return and Escape. Empty for keys that type nothing.
std::string KeysymText(unsigned long keysym);

// Appends the UTF-8 form of a Unicode code point (nothing for an invalid one).
void AppendUtf8(std::string& out, uint32_t codePoint);

} // namespace display
