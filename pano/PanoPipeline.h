// The stitching itself, handed to OpenCV's stitching module: features with ratio-test matching
// and RANSAC, focal length and bundle adjustment, cylindrical warping (inputs related by pure
// shifts take the affine path without a projection), gain compensation, seams and multi-band
// blending; then the cut to the largest rectangle the pictures cover. The only file of the
// library that sees OpenCV.
#pragma once
#include <cstdint>
#include <vector>

// One input: rows of width pixels, 3 bytes each (blue, green, red), top row first.
struct PanoImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;
};

// The result: width x height pixels, bytes blue, green, red, alpha (255), top row first.
struct PanoResult
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// How the pipeline tells its steps; a false answer (a cancel) stops it before the step.
class PanoSteps
{
  public:
    virtual ~PanoSteps() = default;
    // The step about to run: its text id and the picture numbers (1-based) it names.
    virtual bool Step(int textId, int first, int second) = 0;
};

// How many steps the pipeline tells for n inputs.
int PanoStepCount(int n);

// False when the inputs do not join into one panorama, on a failure of the library, or when a
// step was refused.
bool RunPanoPipeline(const std::vector<PanoImage>& images, PanoSteps& steps, PanoResult& result);
