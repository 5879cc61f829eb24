/*
 * Selects the kit's icon format and reports when a picture is too large for it.
 */
#include "GImageLoaderICO.h"

#include "CxImage.h"
#include "GImage.h"

GImageLoaderICO::GImageLoaderICO() = default;

void GImageLoaderICO::AddEncodingLimits(GImage& image, GEncodingLimits& limits)
{
    const GLayerDescs& descs = image.GetLayerDescs();
    // Only layer 0 counts: 255 x 255 passes, 256 x 10 adds the limit.
    if (!descs.empty() && (descs[0].width > 255 || descs[0].height > 255))
        limits.push_back({GEncodingLimit::KindMaxSize255, 0});
}

uint32_t GImageLoaderICO::GetCxImageType() const
{
    return CXIMAGE_FORMAT_ICO;
}
