#pragma once

#include "message.h"
#include "wintypes.h"

// The standard controls of the window system ("Button", "Static", "Edit", "ListBox", "ComboBox",
// "ScrollBar", …): system classes that register themselves the first time a window of theirs is
// made or their class is asked for.

namespace win32::controls
{

// Registers the built-in class of that name (compared without regard to case) when there is one;
// true when it is registered now or was before.
bool EnsureBuiltinClass(const char* name);

// Registers a control's class as a system class: its class style and window procedure, the arrow
// cursor (or the given one) and one pointer of window bytes for the control's state. True when the
// class is registered, now or before.
bool RegisterControlClass(const char* name, WNDPROC proc, UINT style, LPCSTR cursor = nullptr);

// One registrar per control, in the control's own file: registers its class once; true when the
// class is registered.
bool RegisterScrollBarClass();
bool RegisterEditClass();
bool RegisterButtonClass();
bool RegisterStaticClass();
bool RegisterListBoxClass();
bool RegisterComboListClass();
bool RegisterComboBoxClass();
bool RegisterTreeViewClass();
bool RegisterProgressClass();
bool RegisterTrackBarClass();
bool RegisterUpDownClass();
bool RegisterStatusBarClass();
bool RegisterHeaderClass();
bool RegisterToolTipClass();
bool RegisterTabControlClass();
bool RegisterRichEditClass(); // when its module is loaded, not by name
bool RegisterDateTimePickerClass();
bool RegisterListViewClass();

} // namespace win32::controls
