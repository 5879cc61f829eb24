// The style block of text: paragraph alignment, text colour, drop shadow and the lit relief of the
// letters ("3D highlighting", the bevel). The text tool holds the current one, every text object
// holds its own and writes it with itself. It is copied and stored as one 64-byte block, so the
// unused bytes after the byte fields travel along unchanged.
#pragma once
#include <cstdint>

class GStream;

struct TextStyle
{
    // 1 left, 2 centred, 3 right.
    uint8_t alignment;
    uint8_t unused1[3];
    // Colours are packed 0x00RRGGBB.
    int32_t textColor;
    uint8_t shadowOn;
    uint8_t unused2[3];
    int32_t shadowDistance;     // pixels
    int32_t shadowDirection;    // degrees, 0 up, 90 right
    int32_t shadowTransparency; // percent
    int32_t shadowColor;
    int32_t shadowBlur; // softness of the shadow's edge, pixels
    uint8_t bevelOn;
    uint8_t unused3[3];
    int32_t bevelShape;      // edge profile 0..6
    int32_t lightDirection;  // degrees
    int32_t bevelWidth;      // width of the lit edge, pixels, 1..32
    int32_t lightIncidence;  // degrees, 0..90
    int32_t bevelDepth;      // 1..100
    int32_t bevelShine;      // 0..1000
    int32_t bevelReflection; // 0..255
};

static_assert(sizeof(TextStyle) == 64, "the style block is stored as 64 bytes");

// The 64 bytes with one stream write; true exactly when all 64 were written.
bool WriteStyleBlock(const TextStyle& block, GStream& stream);
// 64 bytes with one stream read; true exactly when all 64 were read (the block is then
// replaced; otherwise it stays as it was).
bool ReadStyleBlock(TextStyle& block, GStream& stream);
