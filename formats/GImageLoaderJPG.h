// JPEG Image files, read and written through libjpeg (JPGLoader).
#pragma once
#include "JPGLoader.h"

inline constexpr GImageFormat ImageFormatJPG = 5;

class GImageLoaderJPG : public JPGLoader
{
  public:
    GImageLoaderJPG();

    GImageFormat GetFormat() const override { return ImageFormatJPG; }
    GString GetDescription() const override { return "JPEG Image"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return true; }

    // Reads the file's EXIF tags first when the GImage asks for them or a preview is wanted (the
    // preview may come from the EXIF thumbnail); the GImage keeps them only when it asked.
    unsigned char ReadHeader(const GLoaderFile& source, GImage& image, GPreviewRequest* request) override;
    unsigned char Decode(const GLoaderFile& source, GImage& image) override;
    unsigned char Encode(const GLoaderFile& target, GImage& image) override;
};
