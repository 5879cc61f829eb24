// Norvane Bitmap files: the program's JPEG files with every byte scrambled (GNVBStream).
#pragma once
#include "JPGLoader.h"

inline constexpr GImageFormat ImageFormatNVB = 6;

class GImageLoaderNVB : public JPGLoader
{
  public:
    GImageLoaderNVB();

    GImageFormat GetFormat() const override { return ImageFormatNVB; }
    GString GetDescription() const override { return "Norvane Bitmap"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return false; }

    // The JPEG logic over the unscrambled stream. No EXIF tags are read from NVB files, so a
    // preview always comes from the main image.
    unsigned char ReadHeader(const GLoaderFile& source, GImage& image, GPreviewRequest* request) override;
    unsigned char Decode(const GLoaderFile& source, GImage& image) override;
    // EXIF data the picture brought from a JPEG file is written (scrambled) with "HoldExif".
    unsigned char Encode(const GLoaderFile& target, GImage& image) override;
};
