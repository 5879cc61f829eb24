/*
 * Converts between UTF-8 and UTF-16, ignoring the code page and flags. Both directions check the
 * arguments, settle the source length, convert into a temporary string and only then compare its
 * size with the caller's buffer, so a result that does not fit leaves the buffer untouched.
 */
#include "codepage.h"

#include "error.h"
#include "utf8.h"

#include <cstring>

int MultiByteToWideChar(UINT, DWORD, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar)
{
    if (!lpMultiByteStr || cbMultiByte < -1 || cbMultiByte == 0 || cchWideChar < 0 ||
        (cchWideChar > 0 && !lpWideCharStr))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminator is converted too, so that the answer counts it.
    const size_t n = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : size_t(cbMultiByte);
    const std::u16string wide = win32::utf8::Utf8ToUtf16(std::string_view(lpMultiByteStr, n));
    if (cchWideChar == 0)
        return int(wide.size());
    if (wide.size() > size_t(cchWideChar))
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // No terminator is added: the output has one only if the source length covered it. "é" with -1
    // is 3 bytes including the zero and gives 2 characters; with length 2 it gives 1,
    // unterminated.
    std::memcpy(lpWideCharStr, wide.data(), wide.size() * sizeof(WCHAR));
    return int(wide.size());
}

int WideCharToMultiByte(UINT, DWORD, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar)
{
    (void)lpDefaultChar;
    if (!lpWideCharStr || cchWideChar < -1 || cchWideChar == 0 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !lpMultiByteStr))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = 0;
    if (cchWideChar == -1)
    {
        while (lpWideCharStr[n])
            ++n;
        // Counts the terminator, so that it is converted and included in the answer.
        ++n;
    }
    else
        n = size_t(cchWideChar);
    const std::string bytes = win32::utf8::Utf16ToUtf8(std::u16string(lpWideCharStr, n));
    // Set before the size checks, so a size query or a buffer that is too small also gets this
    // answer.
    if (lpUsedDefaultChar)
        *lpUsedDefaultChar = FALSE;
    if (cbMultiByte == 0)
        return int(bytes.size());
    if (bytes.size() > size_t(cbMultiByte))
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpMultiByteStr, bytes.data(), bytes.size());
    return int(bytes.size());
}
