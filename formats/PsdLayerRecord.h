// One layer record of a Photoshop file as read: the layer's rectangle, its channels, blending and
// name. Photoshop files keep the records of all layers first and their channel data after them.
#pragma once
#include <cstdint>
#include <vector>

struct PsdChannelInfo
{
    // 0, 1, 2 the colour planes (or the index plane), -1 transparency, -2 and below masks.
    int16_t id = 0;
    // Bytes of the channel's data, its compression word included.
    uint32_t length = 0;
    // Where the data starts in the file; derived from the lengths of the channels before it.
    int64_t offset = 0;
};

struct PsdLayerRecord
{
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    uint16_t channelCount = 0;
    std::vector<PsdChannelInfo> channels;
    char blendKey[4] = {'n', 'o', 'r', 'm'};
    unsigned char opacity = 255;
    unsigned char clipping = 0;
    unsigned char flags = 0;
    // Zero-terminated; cut to NameLimit characters.
    char name[256] = {};

    static constexpr int NameLimit = 63;
    // Flag bit of a hidden layer.
    static constexpr unsigned char FlagHidden = 2;

    int64_t Width() const { return int64_t(right) - left; }
    int64_t Height() const { return int64_t(bottom) - top; }
    bool IsEmpty() const { return bottom == top || right == left; }
};
