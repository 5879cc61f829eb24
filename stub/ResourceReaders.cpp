/*
 * Loads a module as plain data, then copies out one RCDATA resource or collects resource names by
 * prefix. Both functions hold the module in a DataModule, so what they return must be copied
 * before it is freed.
 */
#include "ResourceReaders.h"

#include <cstring>

namespace cptlib
{
namespace
{
// Frees the data-file module on every way out.
struct DataModule
{
    explicit DataModule(LPCSTR file)
        : handle(file ? LoadLibraryEx(file, nullptr, LOAD_LIBRARY_AS_DATAFILE) : nullptr)
    {
    }
    ~DataModule()
    {
        if (handle)
            FreeLibrary(handle);
    }
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;
    // Null when no file was given or loading failed; owned by this object.
    HMODULE handle;
};

BOOL CALLBACK CollectPrefixed(HMODULE, LPCSTR, LPSTR name, LONG_PTR param)
{
    // The number test must come first: a numbered resource has no text behind name, so strncmp
    // would read an invalid address.
    if (!IS_INTRESOURCE(name) && std::strncmp(name, "NVX", 3) == 0)
        reinterpret_cast<std::vector<CString>*>(param)->push_back(CString(name));
    return TRUE;
}
} // namespace

int ReadResourceData(LPCSTR file, LPCSTR name, CStringA* data, DWORD* size)
{
    DataModule module(file);
    if (!module.handle)
        return 1;
    HRSRC info = FindResource(module.handle, name, RT_RCDATA);
    if (!info)
        return 2;
    HGLOBAL loaded = LoadResource(module.handle, info);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return 2;
    const DWORD count = SizeofResource(module.handle, info);
    // The bytes belong to the module, which is freed on return. The explicit count keeps zero
    // bytes inside the data.
    if (data)
        *data = CStringA(static_cast<const char*>(bytes), static_cast<int>(count));
    if (size)
        *size = count;
    return 0;
}

int EnumPrefixedResourceNames(LPCSTR file, std::vector<CString>& names)
{
    DataModule module(file);
    if (!module.handle)
        return 1;
    if (!EnumResourceNames(module.handle, RT_RCDATA, CollectPrefixed, reinterpret_cast<LONG_PTR>(&names)))
        return 2;
    return 0;
}
} // namespace cptlib
