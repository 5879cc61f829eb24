// Kodak Photo CD files.
#pragma once
#include "GFileImageLoader.h"

class GImageLoaderPCD : public GFileImageLoader
{
public:
    GImageLoaderPCD();

    GImageFormat GetFormat() const override { return ImageFormatPCD; }
    GString GetDescription() const override { return "Kodak Photo CD"; }
    GString GetExtensions() const override { return "pcd"; }
    bool HasDecodeOptions() const override { return true; }
    bool CanSave() const override { return false; }
    bool HasEncodeOptions() const override { return false; }
};
