// The source manager's "Select Source" dialog: the scanners SANE lists, one line each.
#pragma once
#include "wintypes.h"

#include <string>
#include <vector>

namespace twain
{

struct SourceChoice
{
    std::string device; // SANE's name of the device
    std::string label;  // the line shown
};

// Runs the dialog modally over `parent` with the line `chosen` selected (-1: the first); the index
// picked with "Select" (or a double click), -1 when cancelled or when there is nothing to pick.
int ChooseSource(HWND parent, const std::vector<SourceChoice>& sources, int chosen);

} // namespace twain
