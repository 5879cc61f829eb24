#include "GImageLoader.h"

#include "GFileImageLoader.h"
#include "GImage.h"
#include "GStreamImageLoader.h"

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
