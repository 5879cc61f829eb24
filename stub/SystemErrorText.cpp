/*
 * Fetches the system's text for an error code, trims it and can add the number.
 */
#include "SystemErrorText.h"

namespace cptlib
{
CString GetSystemErrorText(DWORD code)
{
    char buffer[256] = {};
    const DWORD n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                  MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, 255, nullptr);
    if (n == 0)
        return CString();
    CString text(buffer, static_cast<int>(n));
    text.TrimRight();
    return text;
}

CString GetSystemErrorTextWithCode(DWORD code)
{
    CString text = GetSystemErrorText(code);
    // Printed as signed: 0x80004005 appears as " (-2147467259)".
    text.AppendFormat(" (%d)", static_cast<int>(code));
    return text;
}
} // namespace cptlib
