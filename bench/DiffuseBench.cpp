// Diffuse on a 6000 x 4000 picture, one thread, beside ImageMagick's spread with one thread on
// the same picture. ImageMagick's figure includes reading and writing the raw RGBA file in the
// temporary folder; its plain copy of the same file is timed too, so that the spread itself can be
// told apart.
#include "EffectBench.h"
#include "FxRandomize.h"

namespace
{

using namespace effectbench;

// The effect as the program applies it, both reaches equal to the argument. The figure includes
// Apply's copy of the rectangle that lets a cancelled render be undone.
void BM_Diffuse(benchmark::State& state)
{
    FxRandomize effect;
    effect.InitParams(false);
    effect.X = int(state.range(0));
    effect.Y = int(state.range(0));
    TimeApply(state, effect);
}
BENCHMARK(BM_Diffuse)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_ImageMagickSpread(benchmark::State& state)
{
    TimeConvert(state, "-spread " + std::to_string(state.range(0)));
}
BENCHMARK(BM_ImageMagickSpread)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Reading and writing the raw file only: ImageMagick's share that is not the operation, for every
// ImageMagick figure of this program.
void BM_ImageMagickCopy(benchmark::State& state)
{
    TimeConvert(state, "");
}
BENCHMARK(BM_ImageMagickCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
