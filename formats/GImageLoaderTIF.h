// Tagged Image File Format files.
// Not readable yet: the codec comes with a later step; the format is registered so that its
// options and answers are in place.
#pragma once
#include "GFileImageLoader.h"

class GImageLoaderTIF : public GFileImageLoader
{
public:
    GImageLoaderTIF();

    GImageFormat GetFormat() const override { return ImageFormatTIF; }
    GString GetDescription() const override { return "Tagged Image File Format"; }
    GString GetExtensions() const override { return "tif;tiff"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return true; }
};
