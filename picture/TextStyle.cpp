#include "TextStyle.h"

#include "GStream.h"

#include <bit>
#include <cstring>

// The block is stored as it lies in memory, and its stored form is little-endian.
static_assert(std::endian::native == std::endian::little);

bool WriteStyleBlock(const TextStyle& block, GStream& stream)
{
    return stream.Write(&block, sizeof block) == int(sizeof block);
}

bool ReadStyleBlock(TextStyle& block, GStream& stream)
{
    TextStyle read;
    if (stream.Read(&read, sizeof read) != int(sizeof read))
        return false;
    std::memcpy(&block, &read, sizeof block);
    return true;
}
