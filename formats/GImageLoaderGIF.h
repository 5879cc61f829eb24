// CompuServe GIF files.
// Not readable yet: the codec comes with a later step; the format is registered so that its
// options and answers are in place.
#pragma once
#include "GFileImageLoader.h"

class GImageLoaderGIF : public GFileImageLoader
{
public:
    GImageLoaderGIF();

    GImageFormat GetFormat() const override { return ImageFormatGIF; }
    GString GetDescription() const override { return "CompuServe GIF"; }
    GString GetExtensions() const override { return "gif"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return true; }
};
