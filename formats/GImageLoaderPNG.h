// Portable Network Graphics files.
// Not readable yet: the codec comes with a later step; the format is registered so that its
// options and answers are in place.
#pragma once
#include "GFileImageLoader.h"

class GImageLoaderPNG : public GFileImageLoader
{
public:
    GImageLoaderPNG();

    GImageFormat GetFormat() const override { return ImageFormatPNG; }
    GString GetDescription() const override { return "Portable Network Graphics"; }
    GString GetExtensions() const override { return "png"; }
    bool SupportsAlpha() const override { return true; }
    bool HasDecodeOptions() const override { return true; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return true; }
};
