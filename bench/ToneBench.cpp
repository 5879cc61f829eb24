// The tone effects on a 6000 x 4000 picture, one thread, beside the ImageMagick operation that does
// the same with one thread on the same picture. ImageMagick's figures include reading and writing
// the raw RGBA file in the temporary folder; its plain copy of the file is timed too, so that the
// operation itself can be told apart. Our figures include Apply's copy of the rectangle that lets
// a cancelled render be undone.
#include "EffectBench.h"
#include "FxBrightContrast.h"
#include "FxGamma.h"
#include "FxNegative.h"
#include "FxPosterize.h"
#include "FxThreshold.h"

namespace
{

using namespace effectbench;

void BM_BrightContrast(benchmark::State& state)
{
    FxBrightContrast effect;
    effect.InitParams(false);
    effect.Brightness = 20;
    effect.Contrast = 30;
    effect.Gamma = 1.4f;
    TimeApply(state, effect);
}
BENCHMARK(BM_BrightContrast)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_BrightContrastRenderOnly(benchmark::State& state)
{
    BareRender<FxBrightContrast> effect;
    effect.InitParams(false);
    effect.Brightness = 20;
    effect.Contrast = 30;
    effect.Gamma = 1.4f;
    TimeRender(state, effect);
}
BENCHMARK(BM_BrightContrastRenderOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_Gamma(benchmark::State& state)
{
    FxGamma effect;
    effect.InitParams(false);
    effect.Red = effect.Green = effect.Blue = 1.7f;
    TimeApply(state, effect);
}
BENCHMARK(BM_Gamma)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_Posterize(benchmark::State& state)
{
    FxPosterize effect;
    effect.InitParams(false);
    effect.Levels = 4;
    TimeApply(state, effect);
}
BENCHMARK(BM_Posterize)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_Threshold(benchmark::State& state)
{
    FxThreshold effect;
    effect.InitParams(false);
    TimeApply(state, effect);
}
BENCHMARK(BM_Threshold)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_Negative(benchmark::State& state)
{
    FxNegative effect;
    effect.InitParams(false);
    TimeApply(state, effect);
}
BENCHMARK(BM_Negative)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The render alone, without Apply's copy for undoing a cancel: how much of the figures above is the
// lookup itself.
class BarePosterize : public FxPosterize
{
  public:
    int RenderOnly(PixMapARGB32& destination, const PixMapARGB32& source)
    {
        return Render(GRect(0, 0, kW, kH), destination, source, nullptr);
    }
};

void BM_PosterizeRenderOnly(benchmark::State& state)
{
    Pictures& p = Random();
    BarePosterize effect;
    effect.InitParams(false);
    effect.Levels = 4;
    for (auto _ : state)
        benchmark::DoNotOptimize(effect.RenderOnly(*p.destination, *p.source));
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
BENCHMARK(BM_PosterizeRenderOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_ImageMagickBrightnessContrastGamma(benchmark::State& state)
{
    TimeConvert(state, "-brightness-contrast 8x20 -gamma 1.4");
}
BENCHMARK(BM_ImageMagickBrightnessContrastGamma)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickGamma(benchmark::State& state)
{
    TimeConvert(state, "-gamma 1.7");
}
BENCHMARK(BM_ImageMagickGamma)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickPosterize(benchmark::State& state)
{
    TimeConvert(state, "-posterize 4");
}
BENCHMARK(BM_ImageMagickPosterize)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickThreshold(benchmark::State& state)
{
    TimeConvert(state, "-threshold 50%");
}
BENCHMARK(BM_ImageMagickThreshold)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickNegate(benchmark::State& state)
{
    TimeConvert(state, "-negate");
}
BENCHMARK(BM_ImageMagickNegate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Reading and writing the raw file only: ImageMagick's share that is not the operation.
void BM_ImageMagickCopy(benchmark::State& state)
{
    TimeConvert(state, "");
}
BENCHMARK(BM_ImageMagickCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
