/*
 * Gives loaders their shared behaviour: a layer check, extension queries answered from the format
 * table, and default operations that refuse with a code. The extension helpers go through the
 * virtual GetExtensions, so an override there changes them too.
 */
#include "GImageLoader.h"

#include "GImage.h"
#include "GImageFormatTable.h"

unsigned char CheckSingleLayer(const GLayerDescs& descs, bool othersAllowed)
{
    // Emptiness is refused even with othersAllowed, which keeps descs[0] below valid; two
    // descriptions pass only with the flag.
    if (descs.empty() || (descs.size() != 1 && !othersAllowed))
        return LoaderLayerCount;
    const GLayerDesc& desc = descs[0];
    if (desc.bitsPerPixel != 32)
        return LoaderBitsPerPixel;
    if (!desc.pixels)
        return LoaderNoBuffer;
    return LoaderOk;
}

void GImageLoader::AddEncodingLimits(GImage&, GEncodingLimits&) {}

GString GImageLoader::GetExtensions() const
{
    const GImageFormatEntry* entry = FindImageFormat(GetFormat());
    return entry ? GString(entry->extensions) : GString();
}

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
    // Counted from the image's current descriptions, so they must be set before this call; one
    // layer adds no flatten limit.
    if (!CanStoreLayers() && image.GetLayerDescs().size() >= 2)
        limits.push_back({GEncodingLimit::KindFlatten, 0});
}

unsigned char GImageLoader::ReadHeader(const GLoaderFile&, GImage&, GPreviewRequest*)
{
    return LoaderNoHeader;
}
unsigned char GImageLoader::Decode(const GLoaderFile&, GImage&)
{
    return LoaderNoDecode;
}
unsigned char GImageLoader::Encode(const GLoaderFile&, GImage&)
{
    return LoaderNoEncode;
}
