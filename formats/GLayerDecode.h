// The steps every decode into the first layer description shares. The description must be the
// buffer for the picture the header describes now: the header is read again at decoding, and a file
// that changed since ReadHeader must not overrun a buffer made for another size. Then the rows, each
// reported to the progress listener.
#pragma once
#include "GImageLoader.h"

#include <cstddef>
#include <cstdint>

class GImage;
class GProgressListener;

// The codes a decoder gives when the caller's first description is not the buffer it fills.
struct GDecodeTargetCodes
{
    unsigned char noLayer = LoaderNoBuffer;    // no description at all
    unsigned char noBuffer = LoaderNoBuffer;   // no pixel buffer
    unsigned char wrongDepth = LoaderOk;       // not 32 bits per pixel; LoaderOk leaves it unchecked
    unsigned char wrongSize = LoaderBadHeader; // another size than the header read gave
};

class GLayerDecode
{
  public:
    explicit GLayerDecode(GImage& image, const GDecodeTargetCodes& codes = {});

    // The description alone, for the formats that look at it before reading the file.
    unsigned char CheckTarget() const;
    // The description against the size the header read again gives.
    unsigned char CheckTarget(uint32_t width, uint32_t height) const;

    // Valid once a check passed.
    unsigned char* Pixels() const;
    unsigned char* Row(uint32_t y) const { return Pixels() + size_t(y) * Stride(); }

    // decodeRow(index) for every index below height, in order, each reported as a progress step
    // once it succeeded; the first result other than LoaderOk ends the decode with it.
    template <class DecodeRow> unsigned char Rows(uint32_t height, DecodeRow decodeRow) const
    {
        Begin(height);
        for (uint32_t index = 0; index < height; ++index)
        {
            if (const unsigned char result = decodeRow(index); result != LoaderOk)
                return result;
            Step(index);
        }
        return LoaderOk;
    }

  private:
    size_t Stride() const;
    void Begin(uint32_t height) const;
    void Step(uint32_t index) const;

    GLayerDescs& m_descs;
    GDecodeTargetCodes m_codes;
    GProgressListener* m_listener;
};
