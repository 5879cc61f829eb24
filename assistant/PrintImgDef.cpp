/*
 * Answers for one picture's size and shape and manages its pixel block. isOpenPicture decides the
 * source of every size: the open picture itself, or the numbers in info. ReadFilePixels produces
 * the blocks, ReduceHeldPixels swaps a large one for an averaged copy, and ReadFullPixels fetches
 * the whole picture again without touching the held copy. That second read is checked against
 * info, so info has to keep the size the first read delivered.
 */
#include "PrintImgDef.h"

#include "Core.h"
#include "GFileName.h"
#include "JPX.h"
#include "LoaderSrv.h"
#include "Picture.h"
#include "PixMap.h"
#include "globalmem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

PrintImgDef::~PrintImgDef()
{
    // The blocks come from GlobalAlloc and so go back through GlobalFree; the open picture behind
    // an item is left alone.
    if (pixels)
        GlobalFree(pixels);
}

int PrintImgDef::SourceWidth() const
{
    if (isOpenPicture)
        return picture ? picture->GetWidth() : 0;
    return info.width;
}

int PrintImgDef::SourceHeight() const
{
    if (isOpenPicture)
        return picture ? picture->GetHeight() : 0;
    return info.height;
}

// Divides the pixel ratio by the resolution ratio: 600 x 400 pixels at 200 x 100 dpi cover 3 x 4
// inches, and 1.5 / 2 gives 0.75. An item without a size gives 1, so callers can divide by the
// result.
double PrintImgDef::AspectRatio() const
{
    double width = SourceWidth();
    double height = SourceHeight();
    double resolutionRatio = 1.0;
    if (isOpenPicture)
    {
        if (picture && picture->GetResolutionY() != 0)
            resolutionRatio = picture->GetResolutionX() / picture->GetResolutionY();
    }
    else if (info.horizontalResolution != 0 && info.verticalResolution != 0)
        resolutionRatio = info.horizontalResolution / info.verticalResolution;
    // A missing horizontal resolution of an open picture counts as equal resolutions too.
    if (!(resolutionRatio > 0) || !std::isfinite(resolutionRatio))
        resolutionRatio = 1.0;
    if (width <= 0 || height <= 0)
        return 1.0;
    return width / height / resolutionRatio;
}

bool PrintImgDef::HoldsFullPixels() const
{
    return pixels && pixelWidth == info.width && pixelHeight == info.height;
}

void PrintImgDef::ReduceHeldPixels()
{
    if (!pixels || pixelWidth <= 0 || pixelHeight <= 0)
        return;
    const int64_t area = int64_t(pixelWidth) * pixelHeight;
    if (area <= kHeldPixels)
        return;
    // The smallest factor that meets the limit wins. For 4000 x 3000 pixels, 6 still leaves 666 x
    // 500 = 333000, while 7 gives 571 x 428 = 244388, below 262144. The 3 columns and 4 rows left
    // over by the division are dropped.
    int factor = 2;
    while (int64_t(pixelWidth / factor) * (pixelHeight / factor) > kHeldPixels)
        ++factor;
    const int w = std::max(1, pixelWidth / factor);
    const int h = std::max(1, pixelHeight / factor);
    auto* reduced = static_cast<unsigned char*>(GlobalAlloc(GPTR, SIZE_T(int64_t(w) * h * 4)));
    if (!reduced)
        return;
    // Each held pixel is the mean of the factor x factor pixels it stands for.
    const size_t stride = size_t(pixelWidth) * 4;
    const uint32_t count = uint32_t(factor) * uint32_t(factor);
    std::vector<uint32_t> sums(size_t(w) * 3);
    for (int y = 0; y < h; ++y)
    {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int dy = 0; dy < factor; ++dy)
        {
            const unsigned char* in = pixels + size_t(y * factor + dy) * stride;
            for (int x = 0; x < w; ++x)
                for (int dx = 0; dx < factor; ++dx)
                {
                    const unsigned char* p = in + size_t(x * factor + dx) * 4;
                    sums[size_t(x) * 3] += p[0];
                    sums[size_t(x) * 3 + 1] += p[1];
                    sums[size_t(x) * 3 + 2] += p[2];
                }
        }
        unsigned char* out = reduced + size_t(y) * size_t(w) * 4;
        // Adding half of count rounds the mean to the nearest value. The fourth byte stays zero
        // from the allocation.
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                out[size_t(x) * 4 + c] = uint8_t((sums[size_t(x) * 3 + c] + count / 2) / count);
    }
    // The old block can go only now that all sums have been read from it; a failed allocation
    // above leaves it in use.
    GlobalFree(pixels);
    pixels = reduced;
    pixelWidth = w;
    pixelHeight = h;
}

unsigned char* PrintImgDef::ReadFilePixels(const GString& path, int width, int height, GPoint& size)
{
    size = GPoint(0, 0);
    LoaderService* loader = Core::GetLoaderSrv();
    // The block's size in 64 bits against the program's picture limit: a header may claim any
    // size.
    if (!loader || width <= 0 || height <= 0 || PixMap::ByteSizeFor(GPoint(width, height), 32) < 0)
        return nullptr;
    auto* block = static_cast<unsigned char*>(GlobalAlloc(GPTR, SIZE_T(int64_t(width) * height * 4)));
    if (!block)
        return nullptr;
    // A failed decode leaves the block zero, which prints black.
    Thumbnail decoded;
    loader->ReadImageInfo(GFileName(path), decoded, true, GPoint(width, height), block);
    size = GPoint(width, height);
    if (auto* service = dynamic_cast<LoaderSrv*>(loader); service && service->GetSettings().applyJPX)
    {
        const JPX jpx(GFileName(path), *service);
        GPoint jpxSize(width, height);
        // Both arguments may come back changed, so block and size are checked afresh before they
        // are handed on.
        if (jpx.ApplyToBuffer(jpxSize, block))
        {
            if (!block || jpxSize.x <= 0 || jpxSize.y <= 0 ||
                PixMap::ByteSizeFor(GPoint(jpxSize.x, jpxSize.y), 32) < 0)
            {
                if (block)
                    GlobalFree(block);
                size = GPoint(0, 0);
                return nullptr;
            }
            size = jpxSize;
        }
    }
    return block;
}

unsigned char* PrintImgDef::ReadFullPixels() const
{
    if (isOpenPicture || path.IsEmpty())
        return nullptr;
    Thumbnail header;
    LoaderService* loader = Core::GetLoaderSrv();
    if (!loader || !loader->ReadImageInfo(GFileName(path), header, false, GPoint(), nullptr))
        return nullptr;
    GPoint size;
    // Decoding starts from the header's size, not info's, because info already holds the size
    // after the JPX step.
    unsigned char* block = ReadFilePixels(path, header.width, header.height, size);
    // A file changed since the item was made no longer fits its rectangle's source rows.
    if (block && (size.x != info.width || size.y != info.height))
    {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}
