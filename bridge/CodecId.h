// A 16-byte identifier of the codec engine's vocabulary (sessions, items, settings, interfaces).
// Passed by value; compared byte by byte.
#pragma once
#include <cstdint>
#include <cstring>

struct CodecId
{
    uint8_t bytes[16];

    friend bool operator==(const CodecId& a, const CodecId& b)
    {
        return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
    }
};

static_assert(sizeof(CodecId) == 16);
