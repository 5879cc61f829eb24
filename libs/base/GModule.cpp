/*
 * Keeps the program's instance handle and derives the module's path and version text from it.
 * InitModule has to run before the other calls, because they read the stored handle. ExitModule
 * balances its OLE start-up and belongs on the same thread.
 */
#include "GModule.h"

#include "module.h"
#include "ole.h"
#include "winver.h"

#include <vector>

namespace
{
HINSTANCE g_instance = nullptr;
}

void InitModule(HINSTANCE instance)
{
    g_instance = instance;
    // Drag and drop runs on the user-interface thread, the one that starts the module.
    OleInitialize(nullptr);
}

void ExitModule()
{
    OleUninitialize();
}

HINSTANCE GetModuleInstance()
{
    return g_instance;
}

GFileName GetModulePath(bool full)
{
    char buffer[520];
    // On failure the path is made from an empty text.
    if (GetModuleFileNameA(g_instance, buffer, sizeof buffer) == 0)
        buffer[0] = '\0';
    GFileName path(buffer);
    if (full)
        return path;
    // For example "C:\dir\app.exe" becomes "app.exe".
    return GFileName(path.GetFileName(true));
}

GString GetModuleVersionText(int parts)
{
    if (parts < 1 || parts > 4)
        return GString();
    const GFileName path = GetModulePath(true);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.GetData(), &handle);
    if (size == 0)
        return GString();
    // info points into this block, so the block has to live until the numbers are read.
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoA(path.GetData(), handle, size, block.data()))
        return GString();
    void* root = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\", &root, &length) || !root || length < sizeof(VS_FIXEDFILEINFO))
        return GString();
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(root);
    // Each 32-bit half holds two 16-bit parts, the high word first: 0x00020005 gives a = 2 and b =
    // 5.
    const int a = HIWORD(info->dwProductVersionMS);
    const int b = LOWORD(info->dwProductVersionMS);
    const int c = HIWORD(info->dwProductVersionLS);
    const int d = LOWORD(info->dwProductVersionLS);
    GString text;
    switch (parts)
    {
    case 1:
        text.Format("%i", a);
        break;
    case 2:
        text.Format("%i.%i", a, b);
        break;
    case 3:
        text.Format("%i.%i.%i", a, b, c);
        break;
    default:
        text.Format("%i.%i.%i.%i", a, b, c, d);
        break;
    }
    return text;
}
