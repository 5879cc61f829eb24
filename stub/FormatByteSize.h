// A byte count as the installer shows it: kilobytes to terabytes with the locale's decimal mark.
#pragma once
#include "afxwin.h"

#include <vector>

namespace cptlib
{
// units: the names of KB, MB, GB and TB (missing ones are empty, extra ones ignored).
CString FormatByteSize(ULONGLONG size, std::vector<CString> units);
} // namespace cptlib
