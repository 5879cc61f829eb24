#pragma once
// Between a combo box and the list box it drops down.
#include "wintypes.h"

namespace win32::controls
{

// Sent by a "ComboLBox" to its combo box when a click ends the drop-down: wParam TRUE when an
// item was chosen, FALSE when the click fell outside the list.
constexpr UINT kComboListDone = 0x01E0;

} // namespace win32::controls
