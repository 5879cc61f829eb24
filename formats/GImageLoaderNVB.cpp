#include "GImageLoaderNVB.h"

#include "GImage.h"
#include "GNVBStream.h"

GImageLoaderNVB::GImageLoaderNVB()
{
    m_encodeOptions.SetInt("Quality", 95);
}

unsigned char GImageLoaderNVB::ReadHeader(GStream& source, GImage& image, GPreviewRequest* request)
{
    GNVBStream stream(source, GStream::AccessRead);
    // Tags the GImage may carry belong to no NVB file: their thumbnail offsets are not this file's.
    ExifTags* tags = image.GetExifTags();
    image.SetExifTags(nullptr);
    const unsigned char result = ReadJpegHeader(stream, image, request, true);
    image.SetExifTags(tags);
    return result;
}

unsigned char GImageLoaderNVB::Decode(GStream& source, GImage& image)
{
    GNVBStream stream(source, GStream::AccessRead);
    return DecodeJpeg(stream, image);
}

unsigned char GImageLoaderNVB::Encode(GStream& target, GImage& image)
{
    GNVBStream stream(target, GStream::AccessRead);
    return EncodeJpeg(stream, image);
}
