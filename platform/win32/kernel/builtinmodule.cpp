#include "builtinmodule.h"

#include "uilanguage.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <strings.h>

namespace
{
// The system modules our platform stands in for.
const char* const kNames[] = {"kernel32.dll", "user32.dll",   "gdi32.dll", "shell32.dll", "msimg32.dll",
                              "advapi32.dll", "comctl32.dll", "ole32.dll", "shlwapi.dll", "version.dll",
                              "riched20.dll", "riched32.dll", "mlang.dll", "twain_32.dll"};
constexpr size_t kCount = sizeof kNames / sizeof kNames[0];
// Modules a program finds only where a higher layer installs them (names a loader): the TWAIN
// source manager is no part of every system.
bool InstalledOnly(size_t i)
{
    return strcasecmp(kNames[i], "twain_32.dll") == 0;
}
// One aligned cell per module: its address is the module's handle (aligned as real module bases
// are, so no tag bit of other handle kinds is set).
struct alignas(16) Tag
{
    char unused[16];
};
Tag g_tags[kCount];

int IndexOf(HMODULE module)
{
    const void* p = module;
    for (size_t i = 0; i < kCount; ++i)
        if (p == &g_tags[i])
            return static_cast<int>(i);
    return -1;
}

struct Exports
{
    std::mutex lock;
    std::map<std::pair<int, std::string>, FARPROC> table;
    std::map<std::pair<int, WORD>, FARPROC> ordinals;
    bool (*loaders[kCount])() = {};
};

Exports& Table()
{
    static Exports* exports = new Exports;
    return *exports;
}

// The kernel's own exports are there before anyone looks one up.
void EnsureKernelExports();
} // namespace

namespace win32
{
HMODULE BuiltinModule(const char* name)
{
    if (!name || std::strchr(name, '/') || std::strchr(name, '\\'))
        return nullptr;
    std::string n = name;
    if (!n.empty() && n.back() == '.') // "user32." names the file without an extension
        n.pop_back();
    if (n.find('.') == std::string::npos)
        n += ".dll";
    for (size_t i = 0; i < kCount; ++i)
        if (strcasecmp(kNames[i], n.c_str()) == 0)
            return static_cast<HMODULE>(static_cast<void*>(&g_tags[i]));
    return nullptr;
}

bool IsBuiltinModule(HMODULE module)
{
    return IndexOf(module) >= 0;
}

const char* BuiltinModuleName(HMODULE module)
{
    const int i = IndexOf(module);
    return i < 0 ? nullptr : kNames[i];
}

void RegisterBuiltinExport(const char* module, const char* name, FARPROC proc)
{
    const int i = IndexOf(BuiltinModule(module));
    if (i < 0 || !name)
        return;
    Exports& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.table[{i, name}] = proc;
}

FARPROC BuiltinExport(HMODULE module, const char* name)
{
    const int i = IndexOf(module);
    if (i < 0 || !name)
        return nullptr;
    EnsureKernelExports();
    Exports& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.table.find({i, name});
    return it == t.table.end() ? nullptr : it->second;
}

void RegisterBuiltinOrdinal(const char* module, WORD ordinal, FARPROC proc)
{
    const int i = IndexOf(BuiltinModule(module));
    if (i < 0)
        return;
    Exports& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.ordinals[{i, ordinal}] = proc;
}

FARPROC BuiltinOrdinal(HMODULE module, WORD ordinal)
{
    const int i = IndexOf(module);
    if (i < 0)
        return nullptr;
    Exports& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.ordinals.find({i, ordinal});
    return it == t.ordinals.end() ? nullptr : it->second;
}

void SetBuiltinModuleLoader(const char* module, bool (*loader)())
{
    const int i = IndexOf(BuiltinModule(module));
    if (i < 0)
        return;
    Exports& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.loaders[i] = loader;
}

bool LoadBuiltinModule(HMODULE module)
{
    const int i = IndexOf(module);
    if (i < 0)
        return false;
    bool (*loader)() = nullptr;
    {
        Exports& t = Table();
        std::lock_guard<std::mutex> guard(t.lock);
        loader = t.loaders[i];
    }
    if (!loader)
        return !InstalledOnly(static_cast<size_t>(i));
    return loader();
}

bool BuiltinModuleInstalled(HMODULE module)
{
    const int i = IndexOf(module);
    if (i < 0)
        return false;
    Exports& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.loaders[i] || !InstalledOnly(static_cast<size_t>(i));
}
} // namespace win32

namespace
{
void EnsureKernelExports()
{
    static std::once_flag once;
    std::call_once(once, win32::RegisterKernelExports);
}
} // namespace
