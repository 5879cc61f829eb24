// Row and block sizes of 24-bit bitmaps, computed in 64 bits and kept within limits, so that no
// size handed in from outside can overflow into a short block.
#pragma once
#include <cstdint>

namespace dib24
{

// The largest picture side and pixel block the bridge handles.
inline constexpr int64_t kMaxSide = int64_t(1) << 16;
inline constexpr uint64_t kMaxBlock = uint64_t(1) << 30;

// Bytes per row: three per pixel, padded to a multiple of 4.
inline constexpr uint64_t Stride(int64_t width)
{
    return width <= 0 ? 0 : (uint64_t(width) * 3 + 3) & ~uint64_t(3);
}

// Stride × height when both sides lie in 1 .. kMaxSide and the block stays within kMaxBlock.
inline bool BlockSize(int64_t width, int64_t height, uint64_t* size)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    uint64_t bytes = Stride(width) * uint64_t(height);
    if (bytes > kMaxBlock)
        return false;
    *size = bytes;
    return true;
}

} // namespace dib24
