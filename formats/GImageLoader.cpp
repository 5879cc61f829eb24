#include "GImageLoader.h"

#include "GFileImageLoader.h"
#include "GImage.h"
#include "GStreamImageLoader.h"

unsigned char CheckSingleLayer(const GLayerDescs& descs, bool othersAllowed)
{
    if (descs.empty() || (descs.size() != 1 && !othersAllowed))
        return LoaderLayerCount;
    const GLayerDesc& desc = descs[0];
    if (desc.bitsPerPixel != 32)
        return LoaderBitsPerPixel;
    if (!desc.pixels)
        return LoaderNoBuffer;
    return LoaderOk;
}

unsigned char CheckDecodeTarget(const GLayerDescs& descs, const GDecodeTargetCodes& codes)
{
    if (descs.empty())
        return codes.noLayer;
    if (!descs[0].pixels)
        return codes.noBuffer;
    if (codes.wrongDepth != LoaderOk && descs[0].bitsPerPixel != 32)
        return codes.wrongDepth;
    return LoaderOk;
}

unsigned char CheckDecodeTarget(const GLayerDescs& descs, uint32_t width, uint32_t height,
                                const GDecodeTargetCodes& codes)
{
    if (const unsigned char result = CheckDecodeTarget(descs, codes); result != LoaderOk)
        return result;
    if (descs[0].width != width || descs[0].height != height)
        return codes.wrongSize;
    return LoaderOk;
}

void GImageLoader::AddEncodingLimits(GImage&, GEncodingLimits&) {}

bool GImageLoader::HasExtension(const GString& extension) const
{
    for (const GString& entry : GetExtensions().Split(";"))
        if (entry == extension)
            return true;
    return false;
}

GString GImageLoader::GetFirstExtension() const
{
    GStringVector entries = GetExtensions().Split(";");
    return entries.empty() ? GString() : entries[0];
}

void GImageLoader::GetEncodingLimits(GImage& image, GEncodingLimits& limits)
{
    AddEncodingLimits(image, limits);
    if (!CanStoreLayers() && image.GetLayerDescs().size() >= 2)
        limits.push_back({GEncodingLimit::KindFlatten, 0});
}

unsigned char GStreamImageLoader::ReadHeader(GStream&, GImage&, GPreviewRequest*) { return LoaderNoHeader; }
unsigned char GStreamImageLoader::Decode(GStream&, GImage&) { return LoaderNoDecode; }
unsigned char GStreamImageLoader::Encode(GStream&, GImage&) { return LoaderNoEncode; }

unsigned char GFileImageLoader::ReadHeader(const GString&, GImage&, GPreviewRequest*) { return LoaderNoHeader; }
unsigned char GFileImageLoader::Decode(const GString&, GImage&) { return LoaderNoDecode; }
unsigned char GFileImageLoader::Encode(const GString&, GImage&) { return LoaderNoEncode; }
