// Concentric waves, dent and bump, and even waves on a 6000 x 4000 picture, one thread, beside
// ImageMagick's nearest relatives (one thread): its sine wave, its implode and its plain copy,
// as processes from and to raw files in the scratch folder.
#include "EffectBench.h"
#include "FxConcentricWaves.h"
#include "FxDentBump.h"
#include "FxPlanarWaves.h"

namespace
{

using namespace effectbench;

// Argument: 1 high quality, 0 the nearest pixel.
void BM_ConcentricWaves(benchmark::State& state)
{
    FxConcentricWaves effect;
    effect.InitParams(false);
    effect.HQ = state.range(0) != 0;
    TimeApply(state, effect);
}
BENCHMARK(BM_ConcentricWaves)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DentBump(benchmark::State& state)
{
    FxDentBump effect;
    effect.InitParams(false);
    effect.Faktor = -92;
    effect.HQ = state.range(0) != 0;
    TimeApply(state, effect);
}
BENCHMARK(BM_DentBump)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PlanarWaves(benchmark::State& state)
{
    FxPlanarWaves effect;
    effect.InitParams(false);
    effect.HQ = state.range(0) != 0;
    TimeApply(state, effect);
}
BENCHMARK(BM_PlanarWaves)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ImageMagick's plain copy of the same files: its share of reading and writing.
void BM_ImageMagickCopy(benchmark::State& state)
{
    TimeConvert(state, "");
}
BENCHMARK(BM_ImageMagickCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A sine wave of rows, bilinear: the relative of the even waves.
void BM_ImageMagickWave(benchmark::State& state)
{
    TimeConvert(state, "-interpolate bilinear -wave 20x400");
}
BENCHMARK(BM_ImageMagickWave)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A radial push inside the centred circle, bilinear: the relative of dent and bump.
void BM_ImageMagickImplode(benchmark::State& state)
{
    TimeConvert(state, "-interpolate bilinear -implode 0.6");
}
BENCHMARK(BM_ImageMagickImplode)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
