// A libFuzzer target for the resources of module files: each input is a module file (an ELF file
// with a ".brovista.rsrc" section, as the build makes them) in the private folder. Its resource
// block is read from disk as the version functions read it, then entered as a module's resources
// and walked as the program walks them: every resource of the common types enumerated, found,
// loaded and measured, and the strings of every string block loaded into buffers of two sizes.
//
// Beyond what the sanitizers catch, findings are: an enumerated resource that cannot be found or
// loaded, resource bytes outside the block, and a string that does not fit its buffer's rules.
#include "FuzzSupport.h"
#include "resource.h"
#include "winver.h"

#include <string>
#include <vector>

namespace
{
const std::string& ModulePath()
{
    static const std::string path = fuzz::PrivateFolder() + "/libFuzzModule.so";
    return path;
}

// Any handle value no real module has.
const HMODULE kModule = reinterpret_cast<HMODULE>(uintptr_t(0xF022F000));
constexpr size_t kMaxNames = 16;

struct Item
{
    bool named = false;
    std::string name;
    WORD id = 0;
};

BOOL CALLBACK Collect(HMODULE, LPCSTR, LPSTR name, LONG_PTR param)
{
    auto* items = reinterpret_cast<std::vector<Item>*>(param);
    if (IS_INTRESOURCE(name))
        items->push_back({false, std::string(), LOWORD(name)});
    else
        items->push_back({true, std::string(name), 0});
    return items->size() < kMaxNames;
}

void CheckString(UINT id, int size)
{
    std::vector<char> buffer(size_t(size) + 1, '\x7f');
    const int n = LoadStringA(kModule, id, buffer.data(), size);
    if (buffer[size_t(size)] != '\x7f')
        fuzz::Finding("string %u wrote past its buffer of %d", id, size);
    if (n < 0 || n >= size || buffer[size_t(n)] != 0)
        fuzz::Finding("string %u: %d characters do not fit the buffer of %d", id, n, size);
}

void WalkType(const std::vector<uint8_t>& block, LPCSTR type, bool strings)
{
    std::vector<Item> items;
    EnumResourceNamesA(kModule, type, Collect, reinterpret_cast<LONG_PTR>(&items));
    for (const Item& item : items)
    {
        // A name "#<digits>" asks for the id, as on Windows: such a name is not found by itself.
        // Nor is an id 0, which no compiler writes: MAKEINTRESOURCE(0) is a null name.
        if ((item.named && item.name[0] == '#') || (!item.named && item.id == 0))
            continue;
        const LPCSTR name = item.named ? item.name.c_str() : MAKEINTRESOURCEA(item.id);
        HRSRC info = FindResourceA(kModule, name, type);
        if (!info)
            fuzz::Finding("an enumerated resource cannot be found");
        const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(kModule, info)));
        const DWORD size = SizeofResource(kModule, info);
        if (!bytes || bytes < block.data() || bytes > block.data() + block.size() ||
            size > size_t(block.data() + block.size() - bytes))
            fuzz::Finding("a resource of %u bytes lies outside its block", unsigned(size));
        // Every string of a block of 16, and one past them.
        if (strings && !item.named && item.id != 0)
            for (UINT k = 0; k <= 16; ++k)
            {
                const UINT id = UINT(item.id - 1) * 16 + k;
                CheckString(id, 4096);
                CheckString(id, 3);
            }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteFile(ModulePath(), data, size);
    DWORD handle = 0;
    if (const DWORD versionSize = GetFileVersionInfoSizeA(ModulePath().c_str(), &handle))
    {
        std::vector<uint8_t> version(versionSize);
        GetFileVersionInfoA(ModulePath().c_str(), handle, versionSize, version.data());
    }

    std::vector<uint8_t> block;
    if (!win32::ReadResourceBlockFromFile(ModulePath(), block))
        return 0;
    // Exactly the section's bytes, so that a read past them stops in AddressSanitizer.
    block.shrink_to_fit();
    if (!win32::RegisterResourceBlock(kModule, block.data(), block.size()))
        fuzz::Finding("a block read from a module file cannot be entered");
    static const LPCSTR kTypes[] = {RT_STRING, RT_VERSION, RT_BITMAP, RT_DIALOG, RT_RCDATA,
                                    RT_CURSOR, RT_MENU,    RT_HTML,   "PIPL",    "#10"};
    for (LPCSTR type : kTypes)
        WalkType(block, type, type == RT_STRING);
    CheckString(0, 64);
    CheckString(65535, 64);
    win32::UnregisterResourceBlock(kModule);
    return 0;
}
