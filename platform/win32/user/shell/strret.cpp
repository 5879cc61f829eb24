/*
 * Converts between plain text and the forms a STRRET can take. The reading functions share one
 * path: TextOf brings the record to UTF-8, FreeWide releases a wide string, and the text is then
 * cut into a buffer or copied into a new block. The making functions fill a record that this path
 * can read back. A wide string belongs to the record until one of the readers consumes it.
 */
#include "shell/strret.h"

#include "shell/taskallocator.h"
#include "utf8.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

// The 8-bit text of the record; false for a form it cannot have.
bool TextOf(const STRRET* pstr, PCUITEMID_CHILD pidl, std::string& text)
{
    switch (pstr->uType)
    {
    case STRRET_WSTR:
        if (!pstr->pOleStr)
            return false;
        text = win32::utf8::Utf16ToUtf8(std::u16string(pstr->pOleStr));
        return true;
    case STRRET_CSTR:
        // The bounded length keeps the read inside the array even when the text has no terminating
        // zero.
        text.assign(pstr->cStr, strnlen(pstr->cStr, sizeof pstr->cStr));
        return true;
    case STRRET_OFFSET:
    {
        if (!pidl)
            return false;
        // An item begins with its own size in bytes, and memcpy reads it without needing the item
        // to be aligned.
        USHORT cb;
        std::memcpy(&cb, pidl, sizeof cb);
        // The offset must land inside the item, and the name must end within it.
        if (pstr->uOffset >= cb)
            return false;
        const char* start = reinterpret_cast<const char*>(pidl) + pstr->uOffset;
        // With a size of 20 and an offset of 14 there is room for 6 bytes, so the name may have at
        // most 5 before its zero. The check above keeps this subtraction from wrapping.
        const size_t room = cb - pstr->uOffset;
        const size_t length = strnlen(start, room);
        if (length == room)
            return false;
        text.assign(start, length);
        return true;
    }
    default:
        return false;
    }
}

void FreeWide(STRRET* pstr)
{
    if (pstr->uType == STRRET_WSTR)
    {
        // Clearing the pointer afterwards keeps a second conversion of the same record from
        // freeing it twice; TextOf then refuses the record.
        CoTaskMemFree(pstr->pOleStr);
        pstr->pOleStr = nullptr;
    }
}

// Cuts the text to at most limit bytes without splitting a UTF-8 sequence.
size_t CutUtf8(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    // If the first byte left out is a continuation byte, the cut would split a character, so it
    // moves back to that character's lead byte. For the bytes 61 C3 A9 and a limit of 2, n goes
    // from 2 to 1 and only the first letter stays.
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace

HRESULT StrRetToBufA(STRRET* pstr, PCUITEMID_CHILD pidl, LPSTR pszBuf, UINT cchBuf)
{
    if (!pstr || !pszBuf || cchBuf == 0)
        return E_INVALIDARG;
    std::string text;
    const bool ok = TextOf(pstr, pidl, text);
    // The text is already copied, so the wide string can go before the result is checked, on
    // success and failure alike.
    FreeWide(pstr);
    if (!ok)
    {
        pszBuf[0] = '\0';
        return E_INVALIDARG;
    }
    const size_t n = CutUtf8(text, cchBuf - 1);
    std::memcpy(pszBuf, text.data(), n);
    pszBuf[n] = '\0';
    return S_OK;
}

HRESULT StrRetToBufW(STRRET* pstr, PCUITEMID_CHILD pidl, LPWSTR pszBuf, UINT cchBuf)
{
    if (!pstr || !pszBuf || cchBuf == 0)
        return E_INVALIDARG;
    std::string text;
    const bool ok = TextOf(pstr, pidl, text);
    FreeWide(pstr);
    if (!ok)
    {
        pszBuf[0] = 0;
        return E_INVALIDARG;
    }
    const std::u16string wide = win32::utf8::Utf8ToUtf16(text);
    // The limit counts UTF-16 units. A lone surrogate pair and a buffer of 2 give n = 1, which the
    // next step lowers to 0.
    size_t n = std::min<size_t>(wide.size(), cchBuf - 1);
    if (n > 0 && n < wide.size() && wide[n - 1] >= 0xD800 && wide[n - 1] < 0xDC00)
        --n; // never leave half a surrogate pair
    std::copy_n(wide.data(), n, pszBuf);
    pszBuf[n] = 0;
    return S_OK;
}

HRESULT StrRetToStrA(STRRET* pstr, PCUITEMID_CHILD pidl, LPSTR* ppsz)
{
    if (!pstr || !ppsz)
        return E_INVALIDARG;
    *ppsz = nullptr;
    std::string text;
    const bool ok = TextOf(pstr, pidl, text);
    FreeWide(pstr);
    if (!ok)
        return E_INVALIDARG;
    auto* copy = static_cast<char*>(CoTaskMemAlloc(text.size() + 1));
    if (!copy)
        return E_OUTOFMEMORY;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    *ppsz = copy;
    return S_OK;
}

namespace win32::shell
{

HRESULT MakeStrRetWide(std::string_view text, STRRET* out)
{
    const std::u16string wide = utf8::Utf8ToUtf16(text);
    auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
    if (!copy)
        return E_OUTOFMEMORY;
    std::copy_n(wide.c_str(), wide.size() + 1, copy);
    out->uType = STRRET_WSTR;
    out->pOleStr = copy;
    return S_OK;
}

HRESULT MakeStrRetInPlace(std::string_view text, STRRET* out)
{
    // The zero needs a place too: MAX_PATH - 1 bytes still fit in the record, and one byte more
    // goes to the wide form.
    if (text.size() >= sizeof out->cStr)
        return MakeStrRetWide(text, out);
    out->uType = STRRET_CSTR;
    std::memcpy(out->cStr, text.data(), text.size());
    out->cStr[text.size()] = '\0';
    return S_OK;
}

HRESULT MakeStrRetOffset(PCUITEMID_CHILD item, STRRET* out)
{
    ItemView view;
    if (!ReadItem(&item->mkid, view))
        return E_INVALIDARG;
    out->uType = STRRET_OFFSET;
    // Counted from the start of the item, the same base TextOf adds it to, so the record can only
    // be read together with this item.
    out->uOffset = static_cast<UINT>(view.name.data() - reinterpret_cast<const char*>(item));
    return S_OK;
}

} // namespace win32::shell
