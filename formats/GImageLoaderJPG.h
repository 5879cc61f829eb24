// JPEG Image files.
// Not readable yet: the codec comes with a later step; the format is registered so that its
// options and answers are in place.
#pragma once
#include "GStreamImageLoader.h"

class GImageLoaderJPG : public GStreamImageLoader
{
public:
    GImageLoaderJPG();

    GImageFormat GetFormat() const override { return ImageFormatJPG; }
    GString GetDescription() const override { return "JPEG Image"; }
    GString GetExtensions() const override { return "jpg;jpe;jpeg;jfif"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return true; }
};
