// The row loop of the effects that compute each pixel from its own colour alone: progress once per
// row, the mask as a switch per pixel, the destination's alpha kept.
#pragma once
#include "Effect.h"
#include "GRect.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <cstddef>
#include <cstdint>

// step(row index in the rectangle) -> false to cancel; colour(0x..RRGGBB source) -> 0x00RRGGBB.
// The caller has begun the progress. Returns kEffectDone or kEffectCancelled.
template <class Step, class Colour>
int RenderPixels(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                 const PixChannel* mask, Step step, Colour colour)
{
    const size_t width = size_t(destination.GetWidth());
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!step(unsigned(y - rect.top)))
            return kEffectCancelled;
        const size_t row = size_t(y) * width;
        uint32_t* dr = d + row;
        const uint32_t* sr = s + row;
        if (!m)
        {
            for (int x = rect.left; x < rect.right; ++x)
                dr[x] = (dr[x] & 0xFF000000u) | (colour(sr[x]) & 0x00FFFFFFu);
            continue;
        }
        const unsigned char* mr = m + row;
        for (int x = rect.left; x < rect.right; ++x)
        {
            const uint32_t c = mr[x] ? colour(sr[x]) : sr[x];
            dr[x] = (dr[x] & 0xFF000000u) | (c & 0x00FFFFFFu);
        }
    }
    return kEffectDone;
}

// Three lookup tables, one per channel.
struct ChannelTables
{
    uint8_t red[256];
    uint8_t green[256];
    uint8_t blue[256];

    uint32_t operator()(uint32_t c) const
    {
        return uint32_t(red[c >> 16 & 0xFF]) << 16 | uint32_t(green[c >> 8 & 0xFF]) << 8 | blue[c & 0xFF];
    }
};
