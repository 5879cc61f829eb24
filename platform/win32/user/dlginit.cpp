// Dialog init data (RT_DLGINIT): the strings a resource puts into the list and combo boxes of a
// dialog, applied after the dialog is made.
#include "dialog.h"
#include "dialogimpl.h"

#include "error.h"

#include <string>

namespace
{
// The messages of the records: the 32-bit ones, and the 16-bit ones resource compilers still write.
constexpr WORD kListAddString = 0x0180;
constexpr WORD kComboAddString = 0x0143;
constexpr WORD kListAddString16 = 0x0401;
constexpr WORD kComboAddString16 = 0x0403;
} // namespace

namespace win32
{
BOOL ExecuteDialogInit(HWND hDlg, const void* data, size_t size)
{
    if (!data)
        return TRUE; // nothing to apply
    if (!IsWindow(hDlg))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    dlg::Reader r(static_cast<const BYTE*>(data), size);
    for (;;)
    {
        const WORD id = r.Word();
        if (!r.Ok())
            break;
        if (id == 0)
            return TRUE;
        const WORD msg = r.Word();
        const DWORD length = r.Dword();
        const BYTE* bytes = r.Here();
        r.Skip(length);
        if (!r.Ok())
            break;
        UINT send = 0;
        if (msg == kListAddString || msg == kListAddString16)
            send = kListAddString;
        else if (msg == kComboAddString || msg == kComboAddString16)
            send = kComboAddString;
        if (!send)
            continue; // records for other kinds of controls
        // The string ends at its zero or at the record's end, whichever comes first.
        size_t n = 0;
        while (n < length && bytes[n])
            ++n;
        const std::string text(reinterpret_cast<const char*>(bytes), n);
        HWND ctl = GetDlgItem(hDlg, id);
        if (ctl)
            SendMessageA(ctl, send, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (!IsWindow(hDlg)) // a control's answer may end the dialog
            return FALSE;
    }
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
}
} // namespace win32
