// The bevel highlight on a 6000 x 4000 picture, one thread, beside ImageMagick's shading of a relief
// (one thread) and its plain copy of the same file, so that the lighting itself can be told apart.
#include "EffectBench.h"
#include "FxHighlight.h"

namespace
{

using namespace effectbench;

// Argument: the bevel width.
void BM_Highlight(benchmark::State& state)
{
    FxHighlight effect{GFileName()};
    effect.InitParams(false);
    effect.BevelW = int(state.range(0));
    TimeApply(state, effect);
}
BENCHMARK(BM_Highlight)->Arg(10)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickShade(benchmark::State& state)
{
    TimeConvert(state, "-shade 135x30");
}
BENCHMARK(BM_ImageMagickShade)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickCopy(benchmark::State& state)
{
    TimeConvert(state, "");
}
BENCHMARK(BM_ImageMagickCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
