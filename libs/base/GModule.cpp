#include "GModule.h"

#include "module.h"

namespace
{
HINSTANCE g_instance = nullptr;
}

void InitModule(HINSTANCE instance)
{
    g_instance = instance;
}

void ExitModule() {}

HINSTANCE GetModuleInstance()
{
    return g_instance;
}

GFileName GetModulePath(bool full)
{
    char buffer[520];
    if (GetModuleFileNameA(g_instance, buffer, sizeof buffer) == 0)
        buffer[0] = '\0';
    GFileName path(buffer);
    if (full)
        return path;
    return GFileName(path.GetFileName(true));
}
