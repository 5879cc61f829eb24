// Truevision (Targa) files: colour-mapped, true-colour and grey pictures, raw or run-length coded,
// in any of the four origins; saved as 24- or 32-bit true colour, raw or run-length coded.
#pragma once
#include "GImageLoader.h"

class GStreamReader;
class GStreamWriter;
class StateRLE;

inline constexpr GImageFormat ImageFormatTGA = 17;

class GImageLoaderTGA : public GImageLoader
{
  public:
    bool IsStreamLoader() const override { return true; }
    GImageLoaderTGA();

    GImageFormat GetFormat() const override { return ImageFormatTGA; }
    GString GetDescription() const override { return "Truevision (Targa)"; }
    bool CanSave() const override { return true; }
    bool HasEncodeOptions() const override { return true; }

    unsigned char ReadHeader(const GLoaderFile& source, GImage& image, GPreviewRequest* request) override;
    unsigned char Decode(const GLoaderFile& source, GImage& image) override;
    // "Compression" 1 writes run-length data; any other value raw data.
    unsigned char Encode(const GLoaderFile& target, GImage& image) override;
};

// Fills a row of count pixels of bytesPerPixel (1 to 4) bytes from run-length packets; a packet
// that runs past the row is kept in the state for the next row. Returns the bytes placed: fewer
// than asked when the data ended.
int TgaReadRlePixels(GStreamReader& source, unsigned char* row, int bytesPerPixel, int count,
                     StateRLE& state);

// Writes a row of count pixels of bytesPerPixel (1 to 4) bytes as run-length packets that end
// with the row. Returns the bytes written, 0 when writing failed.
int TgaWriteRlePixels(GStreamWriter& target, const unsigned char* row, int bytesPerPixel, int count);
