#include "controls/builtin.h"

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
    {"ScrollBar", RegisterScrollBarClass}, {"Edit", RegisterEditClass},
    {"Button", RegisterButtonClass},       {"Static", RegisterStaticClass},
    {"ListBox", RegisterListBoxClass},     {"ComboLBox", RegisterComboListClass},
    {"ComboBox", RegisterComboBoxClass},   {nullptr, nullptr},
};

} // namespace

bool EnsureBuiltinClass(const char* name)
{
    if (!name)
        return false;
    for (const Builtin& builtin : kBuiltins)
        if (builtin.name && strcasecmp(builtin.name, name) == 0)
            return builtin.registrar();
    return false;
}

} // namespace win32::controls
