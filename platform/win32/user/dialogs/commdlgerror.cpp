#include "commdlgerror.h"

namespace
{
// Per thread, as each thread runs its own dialogs.
thread_local DWORD g_lastError = 0;
} // namespace

DWORD CommDlgExtendedError()
{
    return g_lastError;
}

namespace win32
{
void SetCommDlgError(DWORD code)
{
    g_lastError = code;
}
} // namespace win32
