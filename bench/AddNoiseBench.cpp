// Add noise on a 6000 x 4000 picture, one thread, beside ImageMagick's uniform noise with one
// thread on the same picture. ImageMagick's figure includes reading and writing the raw RGBA file
// in the temporary folder; its plain copy of the same file is timed too, so that the noise
// itself can be told apart.
#include "EffectBench.h"
#include "FxAddNoise.h"

namespace
{

using namespace effectbench;

// The effect as the program applies it: Amount 100, Density 50 (and 100), coloured noise. The
// figure includes Apply's copy of the rectangle that lets a cancelled render be undone.
void BM_AddNoise(benchmark::State& state)
{
    FxAddNoise effect;
    effect.InitParams(false);
    effect.Amount = 100;
    effect.Density = int(state.range(0));
    effect.Color = true;
    TimeApply(state, effect);
}
BENCHMARK(BM_AddNoise)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_ImageMagickNoiseUniform(benchmark::State& state)
{
    TimeConvert(state, "+noise Uniform");
}
BENCHMARK(BM_ImageMagickNoiseUniform)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Reading and writing the raw file only: ImageMagick's share that is not noise.
void BM_ImageMagickCopy(benchmark::State& state)
{
    TimeConvert(state, "");
}
BENCHMARK(BM_ImageMagickCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
