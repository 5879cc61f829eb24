// Truevision (Targa) files.
#pragma once
#include "GStreamImageLoader.h"

class GImageLoaderTGA : public GStreamImageLoader
{
public:
    GImageLoaderTGA();

    GImageFormat GetFormat() const override { return ImageFormatTGA; }
    GString GetDescription() const override { return "Truevision (Targa)"; }
    GString GetExtensions() const override { return "tga"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return true; }
};
