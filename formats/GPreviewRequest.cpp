/*
 * Shrinks a full picture into a preview box. RenderPreview lets FitPreviewBox store the preview
 * size in the request, then resamples into a tightly packed temporary. The rows are copied out one
 * by one because those of the request lie maxWidth pixels apart.
 */
#include "GPreviewRequest.h"

#include "GImageLoader.h"
#include "Resample.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

void FitPreviewBox(uint32_t width, uint32_t height, GPreviewRequest& request)
{
    uint64_t w = width, h = height;
    const uint64_t mw = request.maxWidth, mh = request.maxHeight;
    if (w > mw || h > mh)
    {
        // Cross products compare the proportions without rounding: 400 x 100 in a 100 x 100 box
        // gives 40000 against 10000, so the width is the limit and the height becomes 25.
        if (w * mh < h * mw)
        {
            w = h ? w * mh / h : 0;
            h = mh;
        }
        else
        {
            h = w ? h * mw / w : 0;
            w = mw;
        }
    }
    // A 1000 x 1 strip in a 100 x 100 box divides down to height 0, raised to 1 here.
    request.width = uint32_t(std::clamp<uint64_t>(w, 1, std::max<uint64_t>(mw, 1)));
    request.height = uint32_t(std::clamp<uint64_t>(h, 1, std::max<uint64_t>(mh, 1)));
}

unsigned char RenderPreview(const unsigned char* pixels, uint32_t width, uint32_t height,
                            GPreviewRequest& request)
{
    if (!pixels || !request.pixels || width == 0 || height == 0 || request.maxWidth == 0 ||
        request.maxHeight == 0)
        return LoaderBadHeader;
    FitPreviewBox(width, height, request);
    const uint32_t pw = request.width, ph = request.height;
    std::unique_ptr<unsigned char[]> scaled(new (std::nothrow) unsigned char[size_t(pw) * ph * 4]);
    if (!scaled)
        return LoaderNoMemory;
    if (!ResampleImage(pixels, scaled.get(), int(pw), int(ph), int(width), int(height), 4, 1, nullptr))
        return LoaderNoMemory;
    for (uint32_t y = 0; y < ph; ++y)
        memcpy(request.pixels + size_t(y) * request.maxWidth * 4, scaled.get() + size_t(y) * pw * 4,
               size_t(pw) * 4);
    return LoaderOk;
}
