// Portable Bitmap files.
#pragma once
#include "GImageLoaderPNM.h"

// Read only: Encode keeps the base answer, 4.
inline constexpr GImageFormat ImageFormatPBM = 13;

class GImageLoaderPBM : public GImageLoaderPNM
{
  public:
    GImageLoaderPBM();

    GImageFormat GetFormat() const override { return ImageFormatPBM; }
    GString GetDescription() const override { return "Portable Bitmap"; }
    bool CanSave() const override { return false; }
    bool HasEncodeOptions() const override { return true; }
};
