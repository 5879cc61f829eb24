// The user filter with a full 5 x 5 matrix and find edges on a 6000 x 4000 picture, one thread,
// beside ImageMagick's correlation and inner edge with one thread on the same picture. ImageMagick's
// figures include reading and writing the raw RGBA file; its plain copy of the file is timed too.
#include "EffectBench.h"
#include "FxConvolution.h"
#include "FxEdges.h"

#include <cstring>

namespace
{

using namespace effectbench;

// Every weight in use, some negative, as a user's sharpening filter has them.
constexpr int kKernel[25] = {-1, -1, -1, -1, -1, -1, 2,  2,  2,  -1, -1, 2, 8,
                             2,  -1, -1, 2,  2,  2,  -1, -1, -1, -1, -1, -1};

// As the program applies it, Apply's copy for a cancel included.
void BM_Convolution5x5(benchmark::State& state)
{
    FxConvolution effect{GFileName()};
    effect.InitParams(false);
    std::memcpy(effect.Kernel, kKernel, sizeof(kKernel));
    effect.Divisor = 8;
    effect.Bias = 10;
    TimeApply(state, effect);
}
BENCHMARK(BM_Convolution5x5)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_FindEdges7x7(benchmark::State& state)
{
    FxEdges effect;
    effect.InitParams(false);
    effect.Intensity = 50;
    TimeApply(state, effect);
}
BENCHMARK(BM_FindEdges7x7)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_ImageMagickCorrelate5x5(benchmark::State& state)
{
    std::string kernel = "'5x5:";
    for (int i = 0; i < 25; ++i)
        kernel += (i ? "," : " ") + std::to_string(kKernel[i] / 8.0);
    TimeConvert(state, "-define convolve:bias=3.92% -morphology Correlate " + kernel + "'");
}
BENCHMARK(BM_ImageMagickCorrelate5x5)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickEdgeIn7x7(benchmark::State& state)
{
    TimeConvert(state, "-virtual-pixel edge -morphology EdgeIn Rectangle:7x7");
}
BENCHMARK(BM_ImageMagickEdgeIn7x7)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
