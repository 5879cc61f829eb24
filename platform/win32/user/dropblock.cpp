/*
 * Converts between a list of names and the flat bytes of a drop block. Reading copies the header
 * out, checks its offset, then walks the names until an empty one or the end of the data, turning
 * wide names into UTF-8. Writing produces the 8-bit form, which the reader can take back.
 */
#include "dropblock.h"

#include "dropfiles.h"
#include "utf8.h"

#include <cstring>

namespace win32::dropfiles
{

std::vector<std::string> NamesOfDropBlock(const void* data, size_t size)
{
    std::vector<std::string> names;
    if (!data || size < sizeof(DROPFILES))
        return names;
    DROPFILES header;
    // Copied rather than cast, since data need not be aligned for a DROPFILES.
    std::memcpy(&header, data, sizeof header);
    if (header.pFiles < sizeof(DROPFILES) || header.pFiles >= size)
        return names;
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t at = header.pFiles;
    if (header.fWide)
    {
        for (;;)
        {
            std::u16string name;
            while (at + 1 < size)
            {
                // The low byte comes first: 41 00 gives 0x0041. A lone last byte is not read.
                const char16_t c = char16_t(bytes[at] | bytes[at + 1] << 8);
                at += 2;
                if (c == 0)
                    break;
                name += c;
            }
            if (name.empty())
                break;
            names.push_back(win32::utf8::Utf16ToUtf8(name));
            if (at + 1 >= size)
                break;
        }
        return names;
    }
    while (at < size)
    {
        const void* end = std::memchr(bytes + at, 0, size - at);
        const size_t length = end ? size_t(static_cast<const unsigned char*>(end) - (bytes + at)) : size - at;
        if (length == 0)
            break;
        names.emplace_back(reinterpret_cast<const char*>(bytes + at), length);
        at += length + 1;
    }
    return names;
}

std::string DropBlockOfNames(const std::vector<std::string>& names)
{
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    std::string block(reinterpret_cast<const char*>(&header), sizeof header);
    for (const std::string& name : names)
    {
        // An empty name would read back as the end of the list and hide the names after it.
        if (name.empty() || name.find('\0') != std::string::npos)
            continue;
        block += name;
        block.push_back('\0');
    }
    block.push_back('\0');
    return block;
}

} // namespace win32::dropfiles
