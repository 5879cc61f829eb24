// The block a listener fills when the news-feed host asks for the program's paths: a size word
// followed by four zero-terminated path fields.
#pragma once
#include <cstdint>

struct NFCHostPaths
{
    static constexpr uint32_t kSize = 1044;
    static constexpr int kPathLength = 260;

    uint32_t size; // set by the host: kSize
    char paths[4][kPathLength];
};
static_assert(sizeof(NFCHostPaths) == NFCHostPaths::kSize);
