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
    std::memcpy(lpWideCharStr, wide.data(), wide.size() * sizeof(WCHAR));
    return int(wide.size());
}
