/*
 * Implements Windows-style module calls on top of the Linux dynamic loader. A name is first tried
 * as a built-in module, then turned into a path beside the program, and the library there is
 * either opened with dlopen or read as a data file for its resource block. Library handles are
 * load base addresses obtained through dladdr, so a handle from loading, from a name search or
 * from a symbol's address compares equal for the same library. One mutex-guarded table keeps the
 * reference counts, and FreeLibrary must balance successful loads. Lookups by name or address add
 * no reference.
 */
#include "module.h"
#include "builtinmodule.h"

#include "error.h"
#include "resource.h"

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// A library opened through LoadLibraryExA. Its count is the number of loads not yet matched by
// FreeLibrary, and the loader holds one reference of its own for each of them.
struct LoadedLibrary
{
    void* dl = nullptr;
    int references = 0;
};

// Modules loaded as data files: their resource block, read from disk, under a handle whose low
// bit is set (as Windows marks data-file handles), so it never equals a load address.
struct DataFileModule
{
    // The handle and the registered resource block both point into this storage. Moving the record
    // into the map moves the pointer but not the bytes, so both stay valid.
    std::unique_ptr<std::uint8_t[]> block;
    std::size_t size = 0;
    int references = 0;
    // The resolved path, compared as text to find an earlier load. Two spellings of one file count
    // as two modules.
    std::string path;
};

// Both maps are read and changed under the lock. It is not recursive, so no code that may call
// back into these functions may run while it is held.
struct ModuleTable
{
    std::mutex lock;
    std::map<HMODULE, LoadedLibrary> libraries;
    std::map<HMODULE, DataFileModule> dataFiles;
};

ModuleTable& Table()
{
    // Never destroyed: libraries may still be released by static destructors at exit.
    static ModuleTable* table = new ModuleTable;
    return *table;
}

// Load addresses are page aligned and so have a clear low bit, which makes this test enough to
// tell the two kinds of handle apart.
bool IsDataFileHandle(HMODULE h)
{
    return (reinterpret_cast<uintptr_t>(h) & 1) != 0;
}

// Resolves symbolic links and dot segments so that two spellings of one file compare equal. A path
// that cannot be resolved, such as that of a missing file, comes back unchanged.
std::string RealPath(const std::string& path)
{
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf))
        return buf;
    return path;
}

// The path of a loaded module ("" when none has that handle). The program's own entry has an
// empty name in the loader's list; its path comes from /proc.
std::string PathOfModule(HMODULE handle)
{
    if (!handle)
        return {};
    // The loader's list is read first and looked up afterwards: asking dladdr from within
    // dl_iterate_phdr takes the loader's locks in the order opposite to a dlopen on another thread,
    // and the two threads wait for each other for ever.
    struct Entry
    {
        const void* start;
        std::string name;
        bool isProgram;
    };
    std::vector<Entry> entries;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int
        {
            auto* list = static_cast<std::vector<Entry>*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                if (info->dlpi_phdr[i].p_type != PT_LOAD)
                    continue;
                // One address inside the module is enough, since dladdr maps it to the load base.
                // The loader reports the program first, so the entry added while the list is still
                // empty is the program's.
                list->push_back({reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr),
                                 info->dlpi_name ? info->dlpi_name : "", list->empty()});
                break;
            }
            return 0;
        },
        &entries);
    for (const Entry& entry : entries)
        if (win32::ModuleHandleOfAddress(entry.start) == handle)
            return entry.isProgram ? win32::ProgramPath() : entry.name;
    return {};
}

// Folds ASCII capitals in s but not in the suffix, so the suffix must be given in lower case.
bool EndsWithNoCase(const std::string& s, const char* suffix)
{
    size_t n = std::strlen(suffix);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        char a = s[s.size() - n + i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (a != suffix[i])
            return false;
    }
    return true;
}

// The file is read before the lock is taken, so a slow disk does not hold up other callers. If the
// path is already in the table, the fresh bytes are dropped and the first block gains a reference.
HMODULE LoadDataFile(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    if (!win32::ReadResourceBlockFromFile(path, bytes))
        return nullptr;
    ModuleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    for (auto& [handle, module] : t.dataFiles)
        if (module.path == path)
        {
            ++module.references;
            return handle;
        }
    DataFileModule module;
    module.size = bytes.size();
    module.block.reset(new std::uint8_t[bytes.size() + 1]);
    std::memcpy(module.block.get(), bytes.data(), bytes.size());
    module.references = 1;
    module.path = path;
    // Storage from new is aligned to more than one byte, so its low bit is free to carry the mark:
    // a block at 0x5000 gets the handle 0x5001.
    auto handle = reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(module.block.get()) | 1);
    // On failure the local record frees the block as it goes out of scope, and the table has not
    // been touched yet.
    if (!win32::RegisterResourceBlock(handle, module.block.get(), module.size))
    {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    t.dataFiles.emplace(handle, std::move(module));
    return handle;
}

} // namespace

namespace win32
{

// Read once and kept for the life of the process; empty when the link cannot be read. readlink
// writes no terminator, so the string is built from the returned length.
const std::string& ProgramPath()
{
    static const std::string path = []
    {
        char buf[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }();
    return path;
}

// "/opt/app/prog" gives "/opt/app" and "/prog" gives "/". When the program path is unknown the
// current directory "." stands in.
const std::string& ProgramDir()
{
    static const std::string dir = []
    {
        const std::string& p = ProgramPath();
        size_t slash = p.rfind('/');
        if (slash == std::string::npos)
            return std::string(".");
        return slash == 0 ? std::string("/") : p.substr(0, slash);
    }();
    return dir;
}

// Maps a Windows module name to a file beside the program. With the program in /opt/app, "Foo.DLL"
// gives /opt/app/libFoo.so, "foo" gives /opt/app/libfoo.so, "foo." gives /opt/app/foo and
// "foo.bin" gives /opt/app/foo.bin. A relative name with a slash is only prefixed, and an absolute
// or empty one is returned as it is.
std::string ResolveModulePath(const char* name)
{
    std::string n = name ? name : "";
    if (n.empty() || n[0] == '/')
        return n;
    std::string dir = ProgramDir();
    if (dir != "/")
        dir += '/';
    if (n.find('/') != std::string::npos)
        return dir + n;
    if (n.back() == '.')
        return dir + n.substr(0, n.size() - 1);
    if (EndsWithNoCase(n, ".dll"))
        return dir + "lib" + n.substr(0, n.size() - 4) + ".so";
    if (n.find('.') == std::string::npos)
        return dir + "lib" + n + ".so";
    return dir + n;
}

// The common source of library handles here: any address inside a loaded module yields the same
// base. Returns null for an address that belongs to no module.
HMODULE ModuleHandleOfAddress(const void* address)
{
    Dl_info info;
    if (!address || !dladdr(address, &info))
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

} // namespace win32

HMODULE GetModuleHandleA(LPCSTR lpModuleName)
{
    if (!lpModuleName)
    {
        // The program headers of the program itself lie in its first mapping.
        static const HMODULE program =
            win32::ModuleHandleOfAddress(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
        return program;
    }
    if (HMODULE builtin = win32::BuiltinModule(lpModuleName))
    {
        if (win32::BuiltinModuleInstalled(builtin))
            return builtin;
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // The program has an empty name in the loader's list and the walk below skips such entries, so
    // it has to be recognised by its path first.
    std::string wanted = RealPath(win32::ResolveModulePath(lpModuleName));
    if (wanted == RealPath(win32::ProgramPath()))
        return GetModuleHandleA(nullptr);
    // The address is looked up after the walk (see PathOfModule).
    struct Search
    {
        std::string wanted;
        const void* start = nullptr;
    } search{wanted};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int
        {
            auto* s = static_cast<Search*>(data);
            if (!info->dlpi_name || !*info->dlpi_name || RealPath(info->dlpi_name) != s->wanted)
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i)
                if (info->dlpi_phdr[i].p_type == PT_LOAD)
                {
                    s->start = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                    // A nonzero result ends the walk at the first match.
                    return 1;
                }
            return 0;
        },
        &search);
    const HMODULE found = search.start ? win32::ModuleHandleOfAddress(search.start) : nullptr;
    if (!found)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return found;
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    std::string path;
    if (const char* builtin = win32::BuiltinModuleName(hModule))
        path = builtin;
    else if (!hModule || hModule == GetModuleHandleA(nullptr))
        path = win32::ProgramPath();
    else if (!IsDataFileHandle(hModule))
        path = PathOfModule(hModule);
    if (path.empty())
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!lpFilename || nSize == 0)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The terminator must fit too: a path of 10 characters needs nSize 11. With nSize 10, 9
    // characters and a terminator are written and 10 is returned with ERROR_INSUFFICIENT_BUFFER,
    // so a result equal to nSize means the path was cut.
    if (path.size() < nSize)
    {
        std::memcpy(lpFilename, path.c_str(), path.size() + 1);
        return static_cast<DWORD>(path.size());
    }
    std::memcpy(lpFilename, path.data(), nSize - 1);
    lpFilename[nSize - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

HMODULE LoadLibraryA(LPCSTR lpLibFileName)
{
    return LoadLibraryExA(lpLibFileName, nullptr, 0);
}

HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE, DWORD dwFlags)
{
    if (!lpLibFileName || !*lpLibFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The system's modules are the platform's own, never a file found on a path.
    if (HMODULE builtin = win32::BuiltinModule(lpLibFileName))
    {
        if (win32::LoadBuiltinModule(builtin))
            return builtin;
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::string path = win32::ResolveModulePath(lpLibFileName);
    struct stat st;
    // The resolved path always contains a slash, so dlopen below opens exactly this file and does
    // not search the system's library folders.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (dwFlags &
        (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
        return LoadDataFile(path);

    // Runs without the table lock, because the library's constructors may call back into these
    // functions. RTLD_NOW makes an unresolved symbol fail the load here instead of at a later
    // call.
    void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl)
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    link_map* map = nullptr;
    HMODULE handle = nullptr;
    // l_ld points at the library's dynamic section, which lies inside its mapping, so dladdr turns
    // it into the same base address the other lookups give.
    if (dlinfo(dl, RTLD_DI_LINKMAP, &map) == 0 && map)
        handle = win32::ModuleHandleOfAddress(map->l_ld);
    if (!handle)
    {
        dlclose(dl);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ModuleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    // A repeated load finds the existing entry. dlopen returned the same dl value and raised the
    // loader's count, so storing it again changes nothing and only our count grows.
    LoadedLibrary& lib = t.libraries[handle];
    lib.dl = dl;
    ++lib.references;
    return handle;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    // By ordinal: only the platform's own modules number their exports.
    if (hModule && lpProcName && IS_INTRESOURCE(lpProcName) && win32::IsBuiltinModule(hModule))
    {
        FARPROC proc =
            win32::BuiltinOrdinal(hModule, static_cast<WORD>(reinterpret_cast<uintptr_t>(lpProcName)));
        if (!proc)
            SetLastError(ERROR_PROC_NOT_FOUND);
        return proc;
    }
    if (!hModule || !lpProcName || IS_INTRESOURCE(lpProcName) || IsDataFileHandle(hModule))
    {
        // A null module is reported as a bad handle; an ordinal or a data file, which has no code
        // to look in, as a missing procedure.
        SetLastError(hModule ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (win32::IsBuiltinModule(hModule))
    {
        FARPROC proc = win32::BuiltinExport(hModule, lpProcName);
        if (!proc)
            SetLastError(ERROR_PROC_NOT_FOUND);
        return proc;
    }
    void* dl = nullptr;
    bool ownReference = false;
    {
        ModuleTable& t = Table();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.libraries.find(hModule);
        if (it != t.libraries.end())
            dl = it->second.dl;
    }
    if (!dl)
    {
        std::string path = hModule == GetModuleHandleA(nullptr) ? std::string() : PathOfModule(hModule);
        if (path.empty() && hModule != GetModuleHandleA(nullptr))
        {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        // The module was not loaded through this table, for example the program itself or a linked
        // dependency. RTLD_NOLOAD takes a reference only if it is already in memory, and a null
        // path means the program. That reference is given back after the lookup.
        dl = dlopen(path.empty() ? nullptr : path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        ownReference = dl != nullptr;
    }
    void* symbol = dl ? dlsym(dl, lpProcName) : nullptr;
    if (ownReference)
        dlclose(dl);
    // dlsym also searches the libraries the module uses; GetProcAddress knows only the module's own.
    if (!symbol || win32::ModuleHandleOfAddress(symbol) != hModule)
    {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    if (win32::IsBuiltinModule(hLibModule))
        return TRUE; // never unloaded
    ModuleTable& t = Table();
    std::unique_lock<std::mutex> guard(t.lock);
    if (IsDataFileHandle(hLibModule))
    {
        auto it = t.dataFiles.find(hLibModule);
        if (it == t.dataFiles.end())
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--it->second.references == 0)
        {
            // The registration points into the block, so it is removed before erasing the entry
            // frees that memory.
            win32::UnregisterResourceBlock(hLibModule);
            t.dataFiles.erase(it);
        }
        return TRUE;
    }
    auto it = t.libraries.find(hLibModule);
    if (it == t.libraries.end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Copied out first, because erasing the entry invalidates the iterator. dlclose runs on every
    // call, not just the last, to match the dlopen made by each load.
    void* dl = it->second.dl;
    if (--it->second.references == 0)
        t.libraries.erase(it);
    guard.unlock();
    // Outside the lock: the library's static destructors may call back into this layer.
    dlclose(dl);
    return TRUE;
}
