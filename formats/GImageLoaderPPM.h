// Portable Pixmap files.
#pragma once
#include "GImageLoaderPNM.h"

class GImageLoaderPPM : public GImageLoaderPNM
{
public:
    GImageLoaderPPM();

    GImageFormat GetFormat() const override { return ImageFormatPPM; }
    GString GetDescription() const override { return "Portable Pixmap"; }
    GString GetExtensions() const override { return "ppm"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return true; }
    unsigned char Encode(GStream& target, GImage& image) override;
};
