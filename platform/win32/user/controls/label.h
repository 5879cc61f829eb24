// The text of a control as the classic controls draw it.
#pragma once
#include "dc.h"

#include <string_view>

namespace win32::controls
{

// DrawTextA in the DC's text colour and transparent background; a disabled control's text is
// grey over a light copy one pixel down and right, as if embossed. hideAccel leaves the
// mnemonic's underline out. Returns DrawTextA's height.
int DrawControlText(HDC hdc, std::string_view text, RECT rect, UINT format, bool enabled, bool hideAccel);

} // namespace win32::controls
