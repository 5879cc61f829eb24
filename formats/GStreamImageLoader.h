// Base of the loaders that read and write through a GStream.
#pragma once
#include "GImageLoader.h"

class GStreamImageLoader : public GImageLoader
{
public:
    bool IsStreamLoader() const final { return true; }

    virtual unsigned char ReadHeader(GStream& source, GImage& image, GPreviewRequest* request);
    virtual unsigned char Decode(GStream& source, GImage& image);
    virtual unsigned char Encode(GStream& target, GImage& image);
};
