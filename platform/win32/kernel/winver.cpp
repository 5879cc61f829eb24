#include "winver.h"

#include "error.h"
#include "module.h"
#include "resource.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

std::size_t Read16(const std::uint8_t* p, std::size_t at)
{
    return p[at] | static_cast<std::size_t>(p[at + 1]) << 8;
}

// Reads the version resource (RT_VERSION, id 1) of a module file.
bool ReadVersionBlock(LPCSTR fileName, std::vector<std::uint8_t>& version)
{
    if (!fileName || !*fileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::vector<std::uint8_t> block;
    if (!win32::ReadResourceBlockFromFile(win32::ResolveModulePath(fileName), block))
        return false;
    const void* data = nullptr;
    std::size_t size = 0;
    if (!win32::FindResourceInBlock(block.data(), block.size(), MAKEINTRESOURCEA(1), RT_VERSION, &data,
                                    &size) ||
        size < 6)
    {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return false;
    }
    auto* p = static_cast<const std::uint8_t*>(data);
    version.assign(p, p + size);
    // VerQueryValueA is handed the block alone and walks it by the root's own length: a root that
    // claims more than the resource holds would lead it past the end of the caller's copy.
    if (Read16(version.data(), 0) > size)
    {
        version[0] = static_cast<std::uint8_t>(size & 0xFF);
        version[1] = static_cast<std::uint8_t>(size >> 8);
    }
    return true;
}

// One node of the version block: its length (children included), value length, type (1 for
// text), zero-terminated key, then, each at a 4-byte boundary, its value and its children.
struct Node
{
    std::size_t start = 0;
    std::size_t end = 0;
    const char* key = nullptr;
    std::size_t value = 0;
    std::size_t valueLength = 0;
    bool text = false;
    std::size_t children = 0;
};

std::size_t Align4(std::size_t n)
{
    return (n + 3) & ~std::size_t(3);
}

bool ReadNode(const std::uint8_t* p, std::size_t limit, std::size_t at, Node& node)
{
    if (at > limit || limit - at < 6)
        return false;
    std::size_t length = Read16(p, at);
    if (length < 6 || length > limit - at)
        return false;
    node.start = at;
    node.end = at + length;
    node.valueLength = Read16(p, at + 2);
    node.text = Read16(p, at + 4) == 1;
    const void* keyEnd = std::memchr(p + at + 6, 0, length - 6);
    if (!keyEnd)
        return false;
    node.key = reinterpret_cast<const char*>(p + at + 6);
    node.value = Align4(static_cast<const std::uint8_t*>(keyEnd) - p + 1);
    if (node.valueLength > 0 && (node.value > node.end || node.valueLength > node.end - node.value))
        return false;
    node.children = Align4(node.value + node.valueLength);
    return true;
}

bool KeyEquals(const char* key, const std::string& wanted)
{
    if (std::strlen(key) != wanted.size())
        return false;
    for (std::size_t i = 0; i < wanted.size(); ++i)
    {
        char a = key[i], b = wanted[i];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

} // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle)
{
    if (lpdwHandle)
        *lpdwHandle = 0;
    std::vector<std::uint8_t> version;
    if (!ReadVersionBlock(lptstrFilename, version))
        return 0;
    return static_cast<DWORD>(version.size());
}

BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData)
{
    if (!lpData)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::uint8_t> version;
    if (!ReadVersionBlock(lptstrFilename, version))
        return FALSE;
    if (dwLen < version.size())
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpData, version.data(), version.size());
    return TRUE;
}

BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen)
{
    if (lplpBuffer)
        *lplpBuffer = nullptr;
    if (puLen)
        *puLen = 0;
    if (!pBlock || !lpSubBlock || !lplpBuffer)
        return FALSE;
    auto* p = static_cast<const std::uint8_t*>(pBlock);
    Node node;
    if (!ReadNode(p, Read16(p, 0), 0, node))
        return FALSE;
    std::string path = lpSubBlock;
    std::size_t pos = 0;
    // Callers read what lies below "StringFileInfo" as zero-terminated text, whatever its type says.
    bool strings = false;
    while (pos < path.size())
    {
        std::size_t next = path.find_first_of("\\/", pos);
        if (next == std::string::npos)
            next = path.size();
        std::string key = path.substr(pos, next - pos);
        pos = next + 1;
        if (key.empty())
            continue;
        Node child;
        bool found = false;
        for (std::size_t at = node.children; at < node.end; at = Align4(child.end))
        {
            if (!ReadNode(p, node.end, at, child))
                return FALSE;
            if (KeyEquals(child.key, key))
            {
                found = true;
                break;
            }
        }
        if (!found)
            return FALSE;
        strings = strings || KeyEquals(child.key, "StringFileInfo");
        node = child;
    }
    // A node without a value has nothing to point at; a text must end within its value.
    if (node.valueLength == 0 || ((node.text || strings) && p[node.value + node.valueLength - 1] != 0))
        return FALSE;
    *lplpBuffer = const_cast<std::uint8_t*>(p + node.value);
    if (puLen)
        *puLen = static_cast<UINT>(node.valueLength);
    return TRUE;
}
