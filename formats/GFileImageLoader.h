// Base of the loaders whose codec opens the file itself: they are given the file name.
#pragma once
#include "GImageLoader.h"

class GFileImageLoader : public GImageLoader
{
public:
    bool IsStreamLoader() const final { return false; }

    virtual unsigned char ReadHeader(const GString& fileName, GImage& image, GPreviewRequest* request);
    virtual unsigned char Decode(const GString& fileName, GImage& image);
    virtual unsigned char Encode(const GString& fileName, GImage& image);
};
