// TIFF files made by the tests themselves for what no tool writes: little-endian, the directory
// first, one strip at the end, whatever tags are given.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tiff_test
{
struct Tag
{
    uint16_t id;
    uint16_t type; // 3 SHORT, 4 LONG, 5 RATIONAL
    std::vector<uint32_t> values;
};

inline std::string Le16(uint32_t v)
{
    return std::string{char(v & 0xff), char(v >> 8 & 0xff)};
}
inline std::string Le32(uint32_t v)
{
    return Le16(v & 0xffff) + Le16(v >> 16);
}

// Rationals are given as numerator, denominator pairs. StripOffsets and StripByteCounts are added
// for the data; byteCount replaces the data's own length.
inline std::string HandMadeTiff(std::vector<Tag> tags, const std::string& data,
                                uint32_t byteCount = 0xffffffff)
{
    tags.push_back({273, 4, {0}});
    tags.push_back({279, 4, {byteCount == 0xffffffff ? uint32_t(data.size()) : byteCount}});
    std::sort(tags.begin(), tags.end(), [](const Tag& a, const Tag& b) { return a.id < b.id; });
    auto payloadOf = [](const Tag& t)
    {
        std::string payload;
        for (uint32_t v : t.values)
            payload += t.type == 3 ? Le16(v) : Le32(v);
        return payload;
    };
    const uint32_t tailStart = 8 + 2 + uint32_t(tags.size()) * 12 + 4;
    uint32_t tailSize = 0;
    for (const Tag& t : tags)
        if (payloadOf(t).size() > 4)
            tailSize += uint32_t(payloadOf(t).size());
    const uint32_t dataOffset = tailStart + tailSize;
    std::string entries, tail;
    for (Tag& t : tags)
    {
        if (t.id == 273)
            t.values = {dataOffset};
        const std::string payload = payloadOf(t);
        const uint32_t count = t.type == 5 ? uint32_t(t.values.size() / 2) : uint32_t(t.values.size());
        entries += Le16(t.id) + Le16(t.type) + Le32(count);
        if (payload.size() <= 4)
            entries += payload + std::string(4 - payload.size(), '\0');
        else
        {
            entries += Le32(tailStart + uint32_t(tail.size()));
            tail += payload;
        }
    }
    std::string out("II*\0", 4);
    out += Le32(8) + Le16(uint32_t(tags.size())) + entries + Le32(0) + tail + data;
    return out;
}

inline std::vector<Tag> RgbTags(uint32_t width, uint32_t height, uint32_t compression = 1)
{
    return {{256, 4, {width}}, {257, 4, {height}}, {258, 3, {8, 8, 8}}, {259, 3, {compression}},
            {262, 3, {2}},     {277, 3, {3}},      {278, 4, {height}}};
}
} // namespace tiff_test
