// Editing an item's label in place, for the controls that allow it (tree view, list view).
#pragma once
#include "message.h"
#include "wintypes.h"

#include <string>

namespace win32::controls
{

// Called when the edit should end: Enter or losing the focus keep the text (cancel false), Escape
// drops it (cancel true). The owner reads the text, then destroys the edit.
using LabelEditEnd = void (*)(HWND owner, bool cancel);

// Creates and shows a bordered "Edit" child of the owner over the label, with the text selected,
// or null. The owner keeps the handle, then gives the edit the focus (so that a focus lost at once
// finds the edit known) and ends the edit through its own function.
HWND CreateLabelEdit(HWND owner, const RECT& rc, const std::string& text, HFONT font, LabelEditEnd end);

// The edit's text, whole.
std::string LabelEditText(HWND edit);

} // namespace win32::controls
