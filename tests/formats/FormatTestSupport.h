// Shared helpers of the picture-format tests: decoding and encoding through a pool the way the
// loader service does, ImageMagick as the oracle, and the truncation and bit-flip sweep.
#pragma once
#include "GImageFormat.h"
#include "GLayerDesc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class GImageLoaderPool;
class GParamSet;

namespace fmt_test
{
struct Layer
{
    GLayerDesc desc; // desc.pixels points into pixels
    std::vector<unsigned char> pixels;
};

struct Decoded
{
    unsigned char headerResult = 255;
    unsigned char decodeResult = 255;
    // The header asked for more pixels than the program accepts; nothing was allocated.
    bool insaneSize = false;
    GImageFormat format = 0;
    uint32_t hResolution = 0, vResolution = 0;
    int16_t pixelFormat = 0;
    std::vector<Layer> layers;
    bool Ok() const { return headerResult == 0 && decodeResult == 0; }
};

// ReadHeader, buffers for every description, Decode.
Decoded DecodeFile(const std::string& path, GImageLoaderPool* pool = nullptr);
// The same from bytes, through the stream loader of the format.
Decoded DecodeBytes(const std::string& bytes, GImageFormat format);

// A one-layer picture of the given pixels (B, G, R, A), or layers as described.
Layer MakeLayer(uint32_t width, uint32_t height, const std::vector<unsigned char>& bgra);
// Encodes through GImage::Encode with a new loader of the format; options replace its encode options.
unsigned char EncodeFile(const std::string& path, GImageFormat format, std::vector<Layer>& layers,
                         const GParamSet* options = nullptr, uint32_t hResolution = 0, uint32_t vResolution = 0);

bool HaveTool(const std::string& name);
// Single-quoted for /bin/sh.
std::string Quote(const std::string& text);
// ImageMagick's 8-bit "rgba:" (channels 4) or "rgb:" (channels 3) pixels of a file; empty on failure.
std::string Oracle(const std::string& path, int channels, const std::string& extraArgs = "");
// Runs convert-im6.q16 with the arguments; true on exit status 0.
bool Convert(const std::string& args);

// Compares a decoded layer with oracle bytes (RGB or RGBA), each channel within the tolerance;
// alpha is compared only when channels is 4.
::testing::AssertionResult PixelsMatch(const Layer& layer, const std::string& oracle, int channels,
                                       int tolerance = 0);

// Feeds the format's decoder the data cut at many lengths and with flipped bytes. Every case must
// end with a result code; returns the number of cases run. Sizes the header asks for beyond the
// program's limit count as failures of the test.
int RobustnessSweep(const std::string& bytes, GImageFormat format, const std::string& extension,
                    unsigned seed = 1);
} // namespace fmt_test
