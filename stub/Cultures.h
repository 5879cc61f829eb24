// The installer's 27 cultures: each has a block of 1000 string numbers in the string table, and
// the user's interface language picks one of those the setup package offers.
#pragma once
#include "CIniFile.h"
#include "afxwin.h"

#include <map>

namespace cptlib
{
// The culture's string offset (0, 1000, ...), or -1 for a name that is none of the codes.
int CultureIndexFromName(LPCSTR name);
// The culture's native display name, or empty text for an unknown code.
CString CultureTable(LPCSTR name);
// The codes of the table in its order (offset ÷ 1000).
int CultureCount();
LPCSTR CultureCode(int index);
// Splits at the first ch: true with the parts, false (left = the whole text) when ch is not there.
bool SplitAt(const CString& text, char ch, CString* left, CString* right, bool trim);
// Fills names with the package's cultures (sections "LANG_xx-yy") and their display names, and
// sets culture to the one that suits the user's interface language (unchanged when none does).
// False when the package offers no culture or the language cannot be converted.
bool ResolveUiCulture(const CIniFile& ini, std::map<CString, CString>& names, CString& culture);
} // namespace cptlib
