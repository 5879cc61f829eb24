// Windows Bitmap files.
#pragma once
#include "GStreamImageLoader.h"

class GImageLoaderBMP : public GStreamImageLoader
{
public:
    GImageLoaderBMP();

    GImageFormat GetFormat() const override { return ImageFormatBMP; }
    GString GetDescription() const override { return "Windows Bitmap"; }
    GString GetExtensions() const override { return "bmp;dib;rle"; }
    bool SupportsAlpha() const override { return true; }
    bool HasDecodeOptions() const override { return true; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return true; }
};
