#include "GImageLoaderJPG.h"

#include "ExifResolution.h"
#include "ExifTags.h"
#include "GImage.h"
#include "GImageLoader.h"
#include "GStream.h"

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
    // The tags are read from the start of the stream, which is where a file's JPEG begins.
    const bool atStart = source.Tell() == 0;
    std::unique_ptr<ExifTags> tags;
    if (keepExif || request)
    {
        tags = std::make_unique<ExifTags>();
        tags->ReadFromJpeg(source);
    }
    const unsigned char result =
        ReadJpegHeader(source, image, request, true, tags ? tags.get() : image.GetExifTags());
    if (result == LoaderOk && image.GetHorizontalResolution() == 0 && image.GetVerticalResolution() == 0 &&
        atStart)
    {
        // No JFIF density: a file that keeps EXIF data gives its resolution there.
        if (!tags)
        {
            const int position = source.Tell();
            tags = std::make_unique<ExifTags>();
            tags->ReadFromJpeg(source);
            source.Seek(position, GStream::SeekStart);
        }
        uint32_t horizontal = 0, vertical = 0;
        if (ReadExifResolution(tags->GetRawBlock(), tags->GetRawLength(), horizontal, vertical))
            image.SetResolution(horizontal, vertical);
    }
    // The caller takes the tags over only from a header that was read and when it asked for them.
    if (result == LoaderOk && keepExif && tags)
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
