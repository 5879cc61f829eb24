// The format record of a picture as the codec engine and the bridge exchange it. The first 8 bytes
// belong to the engine and are never touched by the bridge.
#pragma once
#include "CodecId.h"

#include <cstddef>
#include <cstdint>

struct ImageFormatRecord
{
    uint8_t engineData[8];
    int32_t reserved; // 0
    CodecId pixelFormat;
    int32_t width;
    int32_t height;
    int32_t width2;
    int32_t height2;
    int32_t bytesPerRow;
    int32_t rectLeft;
    int32_t rectTop;
    int32_t rectRight;
    int32_t rectBottom;
};

static_assert(offsetof(ImageFormatRecord, pixelFormat) == 12);
static_assert(offsetof(ImageFormatRecord, width) == 28);
static_assert(offsetof(ImageFormatRecord, height) == 32);
static_assert(offsetof(ImageFormatRecord, bytesPerRow) == 44);
static_assert(offsetof(ImageFormatRecord, rectLeft) == 48);
static_assert(sizeof(ImageFormatRecord) == 64);
