#include "GImageLoaderJPG.h"

#include "ExifTags.h"
#include "GImage.h"

#include <memory>

GImageLoaderJPG::GImageLoaderJPG()
{
    m_encodeOptions.SetInt("Quality", 95);
}

unsigned char GImageLoaderJPG::ReadHeader(GStream& source, GImage& image, GPreviewRequest* request)
{
    const bool keepExif = image.GetReadExif() != 0;
    if (!keepExif && !request)
        return ReadJpegHeader(source, image, request, true);

    ExifTags* before = image.GetExifTags();
    std::unique_ptr<ExifTags> tags(new ExifTags);
    tags->ReadFromJpeg(source);
    image.SetExifTags(tags.get());
    unsigned char result;
    try
    {
        result = ReadJpegHeader(source, image, request, true);
    }
    catch (...)
    {
        image.SetExifTags(before);
        throw;
    }
    // The caller takes the tags over only from a header that was read and when it asked for them.
    if (result == LoaderOk && keepExif)
        tags.release();
    else
        image.SetExifTags(before);
    return result;
}

unsigned char GImageLoaderJPG::Decode(GStream& source, GImage& image)
{
    return DecodeJpeg(source, image);
}

unsigned char GImageLoaderJPG::Encode(GStream& target, GImage& image)
{
    return EncodeJpeg(target, image);
}
