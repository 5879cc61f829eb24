// Portable Greymap files.
#pragma once
#include "GStreamImageLoader.h"

class GImageLoaderPGM : public GStreamImageLoader
{
public:
    GImageLoaderPGM();

    GImageFormat GetFormat() const override { return ImageFormatPGM; }
    GString GetDescription() const override { return "Portable Greymap"; }
    GString GetExtensions() const override { return "pgm"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return true; }
};
