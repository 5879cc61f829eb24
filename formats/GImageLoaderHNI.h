// Norvane Brovista Image files: the program's own layered format. A 13-byte header (signature,
// background size, resolution), the background's pixels, then one block per object layer (head,
// 64-byte name, pixels) and an end byte 0. Pixels are stored uncompressed with their alpha, so a
// picture comes back exactly as it was saved.
#pragma once
#include "GImageLoader.h"

#include <cstdint>

class GStreamReader;

inline constexpr GImageFormat ImageFormatHNI = 7;

class GImageLoaderHNI : public GImageLoader
{
  public:
    bool IsStreamLoader() const override { return true; }
    GImageLoaderHNI();

    GImageFormat GetFormat() const override { return ImageFormatHNI; }
    GString GetDescription() const override { return "Norvane Brovista Image"; }
    bool SupportsAlpha() const override { return true; }
    bool CanStoreLayers() const override { return true; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return false; }

    unsigned char ReadHeader(const GLoaderFile& source, GImage& image, GPreviewRequest* request) override;
    unsigned char Decode(const GLoaderFile& source, GImage& image) override;
    unsigned char Encode(const GLoaderFile& target, GImage& image) override;

    // Sizes of the fixed parts of a file.
    static constexpr int HeaderSize = 13;
    static constexpr int NameSize = 64;
    // Marker, size, position, transparency, mix operation, hidden flag and name.
    static constexpr int BlockHeadSize = 12 + NameSize;

  private:
    // Composites a scaled thumbnail from the file: descs[i]'s pixels start at pixelOffsets[i].
    static unsigned char RenderLayeredPreview(GStreamReader& reader, const GLayerDesc* descs,
                                              const int64_t* pixelOffsets, size_t count,
                                              GPreviewRequest& request);
};
