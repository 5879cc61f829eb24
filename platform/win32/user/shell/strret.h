// STRRET: a name handed back by a shell folder, as a wide string of the task allocator, as an
// offset of an 8-bit name inside the item, or as an 8-bit name in place.
#pragma once
#include "shell/itemidlist.h"
#include "wintypes.h"

#include <string_view>

#define STRRET_WSTR 0x0000
#define STRRET_OFFSET 0x0001
#define STRRET_CSTR 0x0002

struct STRRET
{
    UINT uType;
    union
    {
        LPWSTR pOleStr;
        UINT uOffset;
        char cStr[MAX_PATH];
    };
};
typedef STRRET* LPSTRRET;

// Copies the name into the buffer (cch characters, always ended by a zero, cut when longer) and
// frees a wide string of the record. E_INVALIDARG for an unknown form or no buffer.
HRESULT StrRetToBufA(STRRET* pstr, PCUITEMID_CHILD pidl, LPSTR pszBuf, UINT cchBuf);
HRESULT StrRetToBufW(STRRET* pstr, PCUITEMID_CHILD pidl, LPWSTR pszBuf, UINT cchBuf);
// The name as a new string of the task allocator; frees a wide string of the record.
HRESULT StrRetToStrA(STRRET* pstr, PCUITEMID_CHILD pidl, LPSTR* ppsz);

namespace win32::shell
{
// Fills the record in the given form; an offset names the name inside the item.
HRESULT MakeStrRetWide(std::string_view text, STRRET* out);
HRESULT MakeStrRetInPlace(std::string_view text, STRRET* out);
HRESULT MakeStrRetOffset(PCUITEMID_CHILD item, STRRET* out);
} // namespace win32::shell
