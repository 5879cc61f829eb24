// Portable Bitmap files.
#pragma once
#include "GImageLoaderPNM.h"

// Read only: Encode keeps the base answer, 4.
class GImageLoaderPBM : public GImageLoaderPNM
{
public:
    GImageLoaderPBM();

    GImageFormat GetFormat() const override { return ImageFormatPBM; }
    GString GetDescription() const override { return "Portable Bitmap"; }
    GString GetExtensions() const override { return "pbm"; }
    bool CanSave() const override { return false; }
    bool HasEncodeOptions() const override { return true; }
};
