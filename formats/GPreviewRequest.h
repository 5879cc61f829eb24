// A request for a scaled preview instead of the full picture (file browser, open dialog), and the
// box fitting shared by every loader that renders previews.
#pragma once
#include <cstdint>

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
