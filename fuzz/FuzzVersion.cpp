// A libFuzzer target for the version block of module files: each input is a version block, which
// the target puts into a module file of the private folder (ModuleFile.h). The block is read as
// the program reads it: its size, a copy into a buffer of exactly that size, then lookups of the
// fixed information, the translations and the strings of each translation.
//
// Beyond what the sanitizers catch (a lookup reading past the copy), findings are: a value that
// does not lie within the copy, and a text that does not end within its value.
#include "FuzzSupport.h"
#include "ModuleFile.h"
#include "winver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const std::string& ModulePath()
{
    static const std::string path = fuzz::PrivateFolder() + "/libFuzzModule.so";
    return path;
}

const char* const kStringNames[] = {"CompanyName",  "FileDescription", "FileVersion",
                                    "InternalName", "LegalCopyright",  "OriginalFilename",
                                    "ProductName",  "ProductVersion",  "Comments"};

// Looks the path up and checks that the value lies in the block; true when found.
bool Query(const std::vector<uint8_t>& block, const std::string& path, bool text, const void** value,
           UINT* length)
{
    LPVOID found = nullptr;
    UINT n = 0;
    if (!VerQueryValueA(block.data(), path.c_str(), &found, &n))
        return false;
    const auto* p = static_cast<const uint8_t*>(found);
    if (!p || p < block.data() || p > block.data() + block.size() ||
        n > size_t(block.data() + block.size() - p))
        fuzz::Finding("the value of \"%s\" (%u bytes) lies outside the block", path.c_str(), n);
    if (text && (n == 0 || p[n - 1] != 0))
        fuzz::Finding("the text of \"%s\" does not end within its value", path.c_str());
    *value = found;
    *length = n;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A resource holds at most 4 GB; the block's own lengths are 16-bit.
    if (size > (1u << 20))
        return -1;
    const std::vector<uint8_t> file = fuzz::ModuleFileOf(fuzz::ResourceBlockOf(data, size));
    fuzz::WriteFile(ModulePath(), file.data(), file.size());

    DWORD handle = 1;
    const DWORD blockSize = GetFileVersionInfoSizeA(ModulePath().c_str(), &handle);
    if (blockSize == 0)
        return 0;
    if (blockSize != size)
        fuzz::Finding("the version block has %u bytes, the resource %zu", unsigned(blockSize), size);
    // Exactly the size asked for, as the program allocates it.
    std::vector<uint8_t> block(blockSize);
    if (!GetFileVersionInfoA(ModulePath().c_str(), handle, blockSize, block.data()))
        return 0;
    // The copy is the resource as it stands, but for the root's length, which is kept within the
    // resource so that no walk of the block reaches past it.
    const size_t lengthBytes = std::min<size_t>(size, 2);
    if (std::memcmp(block.data() + lengthBytes, data + lengthBytes, size - lengthBytes) != 0)
        fuzz::Finding("the version block was not copied as it is");
    if (size >= 2)
    {
        const size_t stored = size_t(data[0]) | size_t(data[1]) << 8;
        const size_t copied = size_t(block[0]) | size_t(block[1]) << 8;
        if (copied != std::min(stored, size))
            fuzz::Finding("the root length %zu became %zu in a resource of %zu bytes", stored, copied, size);
    }

    const void* value = nullptr;
    UINT length = 0;
    Query(block, "\\", false, &value, &length);
    Query(block, "/", false, &value, &length);
    std::vector<std::string> tables = {"040904E4", "040904B0"};
    if (Query(block, "\\VarFileInfo\\Translation", false, &value, &length))
    {
        const auto* pairs = static_cast<const uint8_t*>(value);
        for (UINT i = 0; i + 4 <= length && tables.size() < 6; i += 4)
        {
            char table[16];
            std::snprintf(table, sizeof table, "%04X%04X", unsigned(pairs[i] | pairs[i + 1] << 8),
                          unsigned(pairs[i + 2] | pairs[i + 3] << 8));
            tables.push_back(table);
        }
    }
    for (const std::string& table : tables)
        for (const char* name : kStringNames)
            Query(block, "\\StringFileInfo\\" + table + "\\" + name, true, &value, &length);
    return 0;
}
