// A request for a scaled preview instead of the full picture (file browser, open dialog), and the
// box fitting shared by every loader that renders previews.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

struct GPreviewRequest
{
    uint32_t maxWidth = 0;
    uint32_t maxHeight = 0;
    // maxWidth * maxHeight 32-bit pixels; rows are maxWidth pixels apart.
    unsigned char* pixels = nullptr;
    // Filled by the loader; 0 x 0 when it renders no preview.
    uint32_t width = 0;
    uint32_t height = 0;
};

// Fits a width x height source into the request's box (never enlarging, each side 1 to the box
// side) and stores the preview size in the request.
void FitPreviewBox(uint32_t width, uint32_t height, GPreviewRequest& request);

// Fits the box, then scales a full 32-bit top-down buffer of width x height into the request's
// buffer at its stride. Result code 0, 12 when memory runs out, 10 for a buffer that is no image.
unsigned char RenderPreview(const unsigned char* pixels, uint32_t width, uint32_t height,
                            GPreviewRequest& request);

// Nearest-pixel sampling of a width x height picture whose rows are read top first, into the box
// FitPreviewBox set. fetch(row) brings picture row `row` (never less than the one asked before)
// into pixels (width 32-bit pixels) and gives a result code; a code other than 0 ends the
// sampling with it. Blue, green and red are copied, alpha is left as it was. Places beyond the
// picture (one without rows or columns) are made black, with alpha 0 when clearAlpha.
template <class Fetch>
unsigned char SamplePreviewRows(uint32_t width, uint32_t height, const unsigned char* pixels, bool clearAlpha,
                                GPreviewRequest& request, Fetch&& fetch)
{
    const uint32_t pw = request.width, ph = request.height;
    // 16.16 steps through the picture.
    const uint64_t stepX = (uint64_t(width) << 16) / pw;
    const uint64_t stepY = (uint64_t(height) << 16) / ph;
    const size_t blank = clearAlpha ? 4 : 3;
    for (uint32_t y = 0; y < ph; ++y)
    {
        unsigned char* out = request.pixels + size_t(y) * request.maxWidth * 4;
        const uint64_t source = (y * stepY) >> 16;
        if (source >= height)
        {
            for (uint32_t x = 0; x < pw; ++x)
                memset(out + size_t(x) * 4, 0, blank);
            continue;
        }
        if (const unsigned char result = fetch(source); result != 0)
            return result;
        for (uint32_t x = 0; x < pw; ++x)
        {
            const uint64_t column = (x * stepX) >> 16;
            if (column < width)
                memcpy(out + size_t(x) * 4, pixels + column * 4, 3);
            else
                memset(out + size_t(x) * 4, 0, blank);
        }
    }
    return 0;
}
