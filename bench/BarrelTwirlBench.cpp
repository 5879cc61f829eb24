// Barrel correction and twirl on a 6000 x 4000 picture, one thread, beside ImageMagick's barrel
// distortion with the matching coefficients and its swirl (the nearest it has to the twirl), both
// one thread as processes from and to raw files; their plain copy of the same file is timed too, so
// that the operation itself can be told apart.
#include "EffectBench.h"
#include "FxBarrelPin.h"
#include "FxTwirl.h"

#include <cstdio>
#include <string>

namespace
{

using namespace effectbench;

void BM_Barrel50(benchmark::State& state)
{
    FxBarrelPin effect;
    effect.InitParams(false);
    effect.Value = 50;
    TimeApply(state, effect);
}
BENCHMARK(BM_Barrel50)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Twirl100(benchmark::State& state)
{
    FxTwirl effect;
    effect.InitParams(false);
    effect.Factor = 100;
    TimeApply(state, effect);
}
BENCHMARK(BM_Twirl100)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Value 50: s = 50 / 750 and R half the smaller side, so B = s, D = 1 - s; the centre half a pixel
// on, where ImageMagick's pixel centres lie.
void BM_ImageMagickBarrel(benchmark::State& state)
{
    const double s = 50.0 / 750;
    char operation[200];
    std::snprintf(operation, sizeof operation,
                  "-background white -virtual-pixel background -distort Barrel '0 %.12f 0 %.12f %.1f %.1f'",
                  s, 1 - s, kW * 0.5 + 0.5, kH * 0.5 + 0.5);
    TimeConvert(state, operation);
}
BENCHMARK(BM_ImageMagickBarrel)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ImageMagickSwirl(benchmark::State& state)
{
    TimeConvert(state, "-swirl 180");
}
BENCHMARK(BM_ImageMagickSwirl)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ImageMagickCopy(benchmark::State& state)
{
    TimeConvert(state, "");
}
BENCHMARK(BM_ImageMagickCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
