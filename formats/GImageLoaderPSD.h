// Adobe Photoshop files: bitmap, grey, indexed, duotone and RGB files of 8 bits a channel, read
// with their layers (or their merged image when they have none), and layered RGB files written.
#pragma once
#include "GImageLoader.h"

#include <cstdint>

inline constexpr GImageFormat ImageFormatPSD = 14;

class GImageLoaderPSD : public GImageLoader
{
  public:
    bool IsStreamLoader() const override { return true; }
    GImageLoaderPSD();

    GImageFormat GetFormat() const override { return ImageFormatPSD; }
    GString GetDescription() const override { return "Adobe Photoshop"; }
    bool SupportsAlpha() const override { return true; }
    bool CanStoreLayers() const override { return true; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return true; }

    unsigned char ReadHeader(const GLoaderFile& source, GImage& image, GPreviewRequest* request) override;
    unsigned char Decode(const GLoaderFile& source, GImage& image) override;
    // "Compression" 0 writes raw data, any other value run-length (PackBits) data.
    unsigned char Encode(const GLoaderFile& target, GImage& image) override;
};

// Unpacks one PackBits-coded row of rowBytes bytes from the count bytes at src. Runs that would
// pass the row's end are cut there. Returns the bytes of the row produced: fewer than rowBytes
// when the data ended first.
int64_t PsdUnpackBitsRow(const unsigned char* src, int64_t count, unsigned char* row, int64_t rowBytes);

// Packs one row of count bytes into dst, which must hold PsdPackBitsBound(count) bytes; packets
// never reach into the next row. Returns the bytes written.
int64_t PsdPackBitsRow(const unsigned char* row, int64_t count, unsigned char* dst);
// The most bytes a row of count bytes packs into: a lone byte between runs of two costs two
// bytes, so up to a third more, and one byte for every literal of 128.
inline int64_t PsdPackBitsBound(int64_t count)
{
    return count + (count + 2) / 3 + count / 128 + 1;
}
