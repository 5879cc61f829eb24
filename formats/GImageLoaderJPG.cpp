#include "GImageLoaderJPG.h"

#include "ExifTags.h"
#include "GImage.h"

#include <memory>

GImageLoaderJPG::GImageLoaderJPG()
{
    m_encodeOptions.SetInt("Quality", 95);
}

unsigned char GImageLoaderJPG::ReadHeader(const GLoaderFile& sourceFile, GImage& image,
                                          GPreviewRequest* request)
{
    GStream& source = sourceFile.Stream();
    const bool keepExif = image.GetReadExif() != 0;
    if (!keepExif && !request)
        return ReadJpegHeader(source, image, request, true, image.GetExifTags());

    auto tags = std::make_unique<ExifTags>();
    tags->ReadFromJpeg(source);
    const unsigned char result = ReadJpegHeader(source, image, request, true, tags.get());
    // The caller takes the tags over only from a header that was read and when it asked for them.
    if (result == LoaderOk && keepExif)
        image.AdoptExifTags(std::move(tags));
    return result;
}

unsigned char GImageLoaderJPG::Decode(const GLoaderFile& sourceFile, GImage& image)
{
    GStream& source = sourceFile.Stream();
    return DecodeJpeg(source, image);
}

unsigned char GImageLoaderJPG::Encode(const GLoaderFile& targetFile, GImage& image)
{
    GStream& target = targetFile.Stream();
    return EncodeJpeg(target, image);
}
