// Base of the loaders whose files the imaging kit reads and writes (GIF, ICO, WMF): the kit
// reads the whole file at the header, keeps the picture in the GImage, and draws it into the
// layer's buffer (or a preview) at decoding.
#pragma once
#include "GImageLoader.h"

#include <cstdint>

class CxImage;
class GProgressListener;

class GCxImageLoader : public GImageLoader
{
  public:
    bool IsStreamLoader() const override { return false; }
    bool DecodesOpaque() const override { return true; }
    bool CanSave() const override { return true; }
    bool IsListedForOpen() const override { return true; }

    unsigned char ReadHeader(const GLoaderFile& source, GImage& image, GPreviewRequest* request) override;
    unsigned char Decode(const GLoaderFile& source, GImage& image) override;
    // Writes the first layer with the kit as GetCxImageType: 0, or 19 when the kit fails.
    unsigned char Encode(const GLoaderFile& target, GImage& image) override;

    // The kit's type code of the format.
    virtual uint32_t GetCxImageType() const = 0;

  protected:
    // The kit image of the GImage's state, or none.
    static CxImage* KitImageOf(GImage& image);
    // A kit image of the first layer (bottom row first, as the kit keeps it), or a result code.
    unsigned char MakeKitImage(GImage& image, CxImage& kit);
};

// Puts the kit image into destination (width x height pixels) as drawing it over black shows it,
// every alpha byte 255: palette pictures without an alpha plane index by index, the others drawn
// into a 32-bit top-down DIB and copied. With a request, scales the drawing into the request's
// buffer, every alpha byte 0. Result code 0, or 12 when memory or GDI objects run out.
unsigned char CxImageToPixels(const CxImage& kit, unsigned char* destination, GPreviewRequest* request,
                              GProgressListener* listener = nullptr);
