// Shared helpers of the picture-format tests: decoding and encoding through a pool the way the
// loader service does, ImageMagick as the oracle, and the truncation and bit-flip sweep.
#pragma once
#include "GImageFormat.h"
#include "GLayerDesc.h"
#include "GProgressListener.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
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
                         const GParamSet* options = nullptr, uint32_t hResolution = 0,
                         uint32_t vResolution = 0);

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
// Files for the tests: big-endian fields and reproducible noise.
std::string BigEndian16(uint32_t value);
std::string BigEndian32(uint32_t value);
std::string RandomBytes(size_t count, unsigned seed);
// A P6 picture of the given number of random colours laid in runs of 1 to maxRun pixels, so that
// run-length coders have repeats and literals to write.
std::string RunsPpm(uint32_t width, uint32_t height, unsigned seed, int colours, int maxRun);

// Every corpus file (at least minSize bytes) decodes before it is damaged; then it is swept.
void SweepSoundFiles(const std::vector<std::string>& files, GImageFormat format, const std::string& extension,
                     size_t minSize = 0);

// Hands run the bytes cut at every step-th length, then count copies with one to three bytes
// changed, half of the changes within the first window bytes.
void DamagedCopies(const std::string& bytes, std::mt19937& random, size_t step, int count, size_t window,
                   const std::function<void(const std::string&)>& run);
// Reads a preview of the bytes into a box of maxWidth x maxHeight and checks that it fits. With
// readExif 0 or 1 the tags are asked for (or not) and freed afterwards.
void PreviewFits(GImageLoaderPool& pool, std::string data, GImageFormat format, uint32_t maxWidth,
                 uint32_t maxHeight, int readExif = -1);
// The same from a file at path holding the bytes, for loaders that read files.
void PreviewFileFits(GImageLoaderPool& pool, const std::string& path, const std::string& data,
                     uint32_t maxWidth, uint32_t maxHeight);
// 150 previews of 7 x 5 from cut copies and copies with three bytes changed (every other one
// within the first window bytes); a preview that is read must fit the box.
void SmallPreviewsOfDamagedCopies(const std::string& bytes, GImageFormat format, std::mt19937& random,
                                  size_t window);
// Reads a preview of the file into a box of maxWidth x maxHeight filled with 0x77: it must be
// previewWidth x previewHeight, each pixel's colour the nearest sample of the picture's bgra
// (width x height), alpha and the box outside the preview untouched.
::testing::AssertionResult PreviewSamples(const std::string& file, GImageFormat format, uint32_t maxWidth,
                                          uint32_t maxHeight, uint32_t previewWidth, uint32_t previewHeight,
                                          const std::vector<unsigned char>& bgra, uint32_t width,
                                          uint32_t height);
// Runs a shell command with its error output discarded; true on exit status 0.
bool RunTool(const std::string& command);
// Previews of at most maxWidth x maxHeight from the bytes cut at growing lengths, then from 150
// copies with three bytes changed (about half the changes within the first window bytes); every
// case must end in a result code.
void CutAndDamagedPreviews(const std::string& bytes, GImageFormat format, unsigned seed, uint32_t maxWidth,
                           uint32_t maxHeight, size_t window);
// Records the progress reports: each begin's total, each step's index, and the ends.
class ProgressRecorder : public GProgressListener
{
  public:
    void progressBegin(int total) override { begins.push_back(total); }
    bool progressStep(int index) override
    {
        steps.push_back(index);
        return true;
    }
    void progressEnd() override { ++ends; }
    std::vector<int> begins, steps;
    int ends = 0;
};
// Records the progress reports as one sequence: -1000 - total for a begin, the index of each
// step, -1 for an end.
class ProgressSequence : public GProgressListener
{
  public:
    void progressBegin(int total) override { calls.push_back(-1000 - total); }
    bool progressStep(int index) override
    {
        calls.push_back(index);
        return true;
    }
    void progressEnd() override { calls.push_back(-1); }
    std::vector<int> calls;
};
} // namespace fmt_test
