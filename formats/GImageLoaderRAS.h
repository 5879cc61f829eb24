// Sun Rasterfile files.
#pragma once
#include "GStreamImageLoader.h"

class GImageLoaderRAS : public GStreamImageLoader
{
public:
    GImageLoaderRAS();

    GImageFormat GetFormat() const override { return ImageFormatRAS; }
    GString GetDescription() const override { return "Sun Rasterfile"; }
    GString GetExtensions() const override { return "ras;rast;sun"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return false; }
};
