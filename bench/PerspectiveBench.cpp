// The tilt, mosaic and page flip on a 6000 x 4000 picture, one thread, beside ImageMagick's
// four-point distortion and its point sampling scaled back up (one thread, from and to raw files;
// the plain copy of the same files tells reading and writing apart).
#include "EffectBench.h"
#include "FxFlipPage.h"
#include "FxPerspective.h"
#include "FxPixelize.h"

namespace
{

using namespace effectbench;

void BM_Perspective(benchmark::State& state)
{
    FxPerspective effect;
    effect.InitParams(false);
    effect.Depth = 30;
    effect.ToFront = state.range(0) != 0;
    TimeApply(state, effect);
}
BENCHMARK(BM_Perspective)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Pixelize8x8(benchmark::State& state)
{
    FxPixelize effect;
    effect.InitParams(false);
    effect.X = effect.Y = 8;
    TimeApply(state, effect);
}
BENCHMARK(BM_Pixelize8x8)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FlipPage(benchmark::State& state)
{
    FxFlipPage effect;
    effect.InitParams(false);
    TimeApply(state, effect);
}
BENCHMARK(BM_FlipPage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickCopy(benchmark::State& state)
{
    TimeConvert(state, "");
}
BENCHMARK(BM_ImageMagickCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The top edge narrowed to three quarters of the width, the bottom edge kept.
void BM_ImageMagickPerspective(benchmark::State& state)
{
    TimeConvert(state,
                "-virtual-pixel background -background white -interpolate bilinear -distort Perspective "
                "'0,0 750,1000 6000,0 5250,1000 0,4000 0,4000 6000,4000 6000,4000'");
}
BENCHMARK(BM_ImageMagickPerspective)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ImageMagickSample8x8(benchmark::State& state)
{
    TimeConvert(state, "-define sample:offset=1 -sample 12.5% -scale 800%");
}
BENCHMARK(BM_ImageMagickSample8x8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
