// What the open and save dialogs share: the filter as the system dialog takes it, the extension of
// one of its entries, and the mouse click that closed a dialog.
#pragma once
#include "GString.h"

#include <vector>

namespace filedlg
{

// The "|"-separated text with every "|" turned into a zero byte, followed by two zero bytes; empty
// for an empty text.
std::vector<char> ConvertFilter(const GString& text);
// The first pattern's extension of the 1-based entry (after its "*.", at most three characters),
// empty when the filter has no such entry.
GString EntryExtension(const std::vector<char>& converted, int index);
// Removes one pending mouse message, so that the click that closed a dialog does not reach the
// window below it.
void DropClosingClick();

} // namespace filedlg
