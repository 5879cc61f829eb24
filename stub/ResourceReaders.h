// Reading the resources of a module file (the installer's own, with its package appended)
// without running it.
#pragma once
#include "afxwin.h"

#include <vector>

namespace cptlib
{
// 0: the RCDATA resource's bytes went to data and their count to size (either may be null);
// 1: the file cannot be loaded as a data file; 2: it has no RCDATA resource of that name.
int ReadResourceData(LPCSTR file, LPCSTR name, CStringA* data, DWORD* size);
// Appends the names of the file's RCDATA resources that begin with "NVX" (case counts), in the
// order of the enumeration; numbered ones are skipped. 0 success, 1 the file cannot be loaded,
// 2 the enumeration failed.
int EnumPrefixedResourceNames(LPCSTR file, std::vector<CString>& names);
} // namespace cptlib
