#include "GImageLoaderJPG.h"

#include "ExifResolution.h"
#include "ExifTags.h"
#include "GImage.h"
#include "GImageLoader.h"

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
    // Read also when not kept: a file without a JFIF density may give its resolution there.
    auto tags = std::make_unique<ExifTags>();
    tags->ReadFromJpeg(source);
    const unsigned char result = ReadJpegHeader(source, image, request, true, tags.get());
    uint32_t horizontal = 0, vertical = 0;
    if (result == LoaderOk && image.GetHorizontalResolution() == 0 && image.GetVerticalResolution() == 0 &&
        ReadExifResolution(tags->GetRawBlock(), tags->GetRawLength(), horizontal, vertical))
        image.SetResolution(horizontal, vertical);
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
    // The EXIF data written takes the place of the JFIF header, and with it carries the picture's
    // resolution.
    bool holdExif = false;
    m_encodeOptions.GetBool("HoldExif", holdExif);
    if (ExifTags* tags = image.GetExifTags(); holdExif && tags && tags->GetRawBlock())
        WriteExifResolution(tags->RawBlock(), tags->GetRawLength(), image.GetHorizontalResolution(),
                            image.GetVerticalResolution());
    return EncodeJpeg(target, image);
}
