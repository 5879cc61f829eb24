// Plain text on the clipboard (CF_TEXT), as the text controls copy and paste it.
#pragma once
#include "wintypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace win32::controls
{
// Puts the text on the clipboard in place of what was there; false when the clipboard could not
// be opened or the memory not had.
bool PutClipboardText(HWND owner, std::string_view text);
// The clipboard's text up to its first NUL (never past the block); nothing when the clipboard
// cannot be opened or holds no text.
std::optional<std::string> ClipboardText(HWND owner);
} // namespace win32::controls
