/*
 * Registers the built-in control classes on demand. EnsureBuiltinClass finds a class name in a
 * fixed table and runs the registrar beside it, while RegisterControlClass fills in and registers
 * the class record from a control's name, procedure and style.
 */
#include "controls/builtin.h"

#include "class.h"
#include "cursor.h"
#include "error.h"

#include <strings.h>

namespace win32::controls
{

namespace
{

struct Builtin
{
    const char* name;
    bool (*registrar)();
};

// One row per control file.
const Builtin kBuiltins[] = {
    {"ScrollBar", RegisterScrollBarClass},
    {"Edit", RegisterEditClass},
    {"Button", RegisterButtonClass},
    {"Static", RegisterStaticClass},
    {"ListBox", RegisterListBoxClass},
    {"ComboLBox", RegisterComboListClass},
    {"ComboBox", RegisterComboBoxClass},
    {"SysTreeView32", RegisterTreeViewClass},
    {"msctls_progress32", RegisterProgressClass},
    {"msctls_trackbar32", RegisterTrackBarClass},
    {"msctls_updown32", RegisterUpDownClass},
    {"msctls_statusbar32", RegisterStatusBarClass},
    {"SysHeader32", RegisterHeaderClass},
    {"tooltips_class32", RegisterToolTipClass},
    {"SysTabControl32", RegisterTabControlClass},
    {"SysDateTimePick32", RegisterDateTimePickerClass},
    {"SysListView32", RegisterListViewClass},
    {nullptr, nullptr},
};

} // namespace

bool RegisterControlClass(const char* name, WNDPROC proc, UINT style, LPCSTR cursor)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, cursor ? cursor : IDC_ARROW);
    wc.lpszClassName = name;
    // A class that already exists counts as success, so repeated registration does no harm.
    return win32::RegisterSystemClass(wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool EnsureBuiltinClass(const char* name)
{
    if (!name)
        return false;
    // The name test skips the closing null row, which strcasecmp must not be given. False means
    // either an unknown name or a registrar that failed.
    for (const Builtin& builtin : kBuiltins)
        if (builtin.name && strcasecmp(builtin.name, name) == 0)
            return builtin.registrar();
    return false;
}

} // namespace win32::controls
