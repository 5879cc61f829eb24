/*
 * Turns a plug-in's resource bytes into a Description: its names, modes, filter cases and the name
 * of its entry point. ReadPiPL walks a list of tagged properties, while ReadPIMI takes one text
 * from behind the data and fills in fixed values for the rest. Both reset the result first and
 * check lengths before reading. IsUsable then decides whether enough was found.
 */
#include "PiPLReader.h"

#include <cstring>

namespace
{

constexpr size_t kPiPLHeader = 10;
constexpr size_t kPropertyHeader = 16;

// Assembled byte by byte, lowest first, so the data needs no alignment.
uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A length byte and that many characters, all inside the property's data; empty otherwise.
GString PascalText(const uint8_t* data, size_t length)
{
    // With a length of 5 the count byte may be at most 4.
    if (length < 1 || size_t(data[0]) > length - 1)
        return GString();
    return GString(std::string(reinterpret_cast<const char*>(data + 1), data[0]).c_str());
}

} // namespace

// Returns false only for a kind property that is too short or not a filter. Truncated data ends
// the walk with true and keeps what was read, so the caller needs IsUsable as well.
bool PiPLReader::ReadPiPL(const uint8_t* data, size_t size, Description& out)
{
    out = Description();
    if (!data || size < kPiPLHeader)
        return true;
    const uint32_t count = ReadU32(data + 6);
    size_t at = kPiPLHeader;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The position never passes size, because each step is checked first, so this subtraction
        // cannot wrap.
        if (size - at < kPropertyHeader)
            break;
        const uint32_t key = ReadU32(data + at + 4);
        const uint32_t length = ReadU32(data + at + 12);
        at += kPropertyHeader;
        // A property longer than what is left of the resource ends the walk.
        if (length > size - at)
            break;
        const uint8_t* value = data + at;
        switch (key)
        {
        case PIKindProperty:
            if (length < 4 || ReadU32(value) != PIFilterKind)
                return false;
            break;
        case PICategoryProperty:
            out.info.category = PascalText(value, length);
            break;
        case PINameProperty:
            out.info.name = PascalText(value, length);
            break;
        case PIModeProperty:
            if (length >= 4)
                std::memcpy(out.info.mode, value, 4);
            break;
        case PIVersionProperty:
            // Points into the caller's data, which must outlive any use of it.
            out.info.version = value;
            break;
        case PIWin32X86CodeProperty:
            // Only a name that ends within the property is taken.
            if (const void* end = std::memchr(value, 0, length))
                out.entryName.assign(reinterpret_cast<const char*>(value),
                                     static_cast<const uint8_t*>(end) - value);
            break;
        case PIFilterCaseInfoProperty:
            // All seven cases are copied or none, so a short property leaves them zero.
            if (length >= sizeof out.info.cases)
                std::memcpy(out.info.cases, value, sizeof out.info.cases);
            break;
        default:
            break;
        }
        at += length;
    }
    return true;
}

bool PiPLReader::ReadPIMI(const uint8_t* section, size_t sectionSize, size_t offset, size_t size, unsigned id,
                          Description& out)
{
    out = Description();
    // Subtracting after the offset check avoids the overflow that offset + size could have. A size
    // of 10 is then rounded to 12, which puts the text at offset + 14.
    if (!section || offset > sectionSize || size > sectionSize - offset)
        return false;
    // The text after the data, at its start + its size rounded up to 4 + 2, up to the section's end.
    const size_t rounded = size + (4 - size % 4) % 4;
    if (rounded < size || rounded > sectionSize - offset || sectionSize - offset - rounded < 2)
        return false;
    const size_t textAt = offset + rounded + 2;
    const void* end = std::memchr(section + textAt, 0, sectionSize - textAt);
    if (!end)
        return false;
    const std::string text(reinterpret_cast<const char*>(section + textAt),
                           static_cast<const uint8_t*>(end) - (section + textAt));
    out.info.name = text.c_str();
    out.info.category = text.c_str();
    out.info.mode[0] = PIModeRGBColorBit;
    for (FilterCaseInfo& entry : out.info.cases)
        entry = FilterCaseInfo{1, 1, 0, 0};
    // An id of 1 gives ENTRYPOINT1.
    out.entryName = "ENTRYPOINT";
    out.entryName += static_cast<char>('0' + (id & 0xFF));
    return true;
}

bool PiPLReader::IsUsable(const Description& description)
{
    return !description.entryName.empty() && !description.info.name.IsEmpty() &&
           (description.info.mode[0] & PIModeRGBColorBit) != 0;
}
