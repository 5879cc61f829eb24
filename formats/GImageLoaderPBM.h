// Portable Bitmap files.
#pragma once
#include "GStreamImageLoader.h"

class GImageLoaderPBM : public GStreamImageLoader
{
public:
    GImageLoaderPBM();

    GImageFormat GetFormat() const override { return ImageFormatPBM; }
    GString GetDescription() const override { return "Portable Bitmap"; }
    GString GetExtensions() const override { return "pbm"; }
    bool CanSave() const override { return false; }
    bool HasEncodeOptions() const override { return true; }
};
