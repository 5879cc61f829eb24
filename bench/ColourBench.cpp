// The colour effects on a 6000 x 4000 picture, one thread, beside the nearest ImageMagick
// operation with one thread on the same picture. ImageMagick's figures include reading and
// writing the raw RGBA file in the temporary folder; its plain copy of the file is timed too, so
// that the operation itself can be told apart. The picture is a smooth gradient with grain, as a
// photo has, so that neighbouring pixels differ as they do in photos.
#include "EffectBench.h"
#include "FxColorBalance.h"
#include "FxColorize.h"
#include "FxHSB.h"
#include "FxRGB.h"

namespace
{

using namespace effectbench;

// A smooth gradient with grain, as a photo has.
void FillPhotoLike(uint32_t* p)
{
    uint32_t s = 1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            s = s * 1664525u + 1013904223u;
            const uint32_t grain = s >> 29;
            const uint32_t r = (uint32_t(x) * 255 / kW + grain) & 0xFF;
            const uint32_t g = (uint32_t(y) * 255 / kH + (grain >> 1)) & 0xFF;
            const uint32_t b = (uint32_t(x + y) * 127 / (kW + kH) + 64 + (s >> 30)) & 0xFF;
            p[size_t(y) * kW + size_t(x)] = 0xFF000000u | r << 16 | g << 8 | b;
        }
}

Pictures& PhotoLike()
{
    static Pictures pictures(FillPhotoLike);
    return pictures;
}

// The render alone, without Apply's copy of the rectangle that lets a cancelled render be undone.
template <class Fx> class RenderOnly : public Fx
{
  public:
    int RenderWhole(PixMapARGB32& destination, const PixMapARGB32& source)
    {
        return this->Render(GRect(0, 0, kW, kH), destination, source, nullptr);
    }
};

// Arg 0: the effect as the program applies it; 1: its render alone.
template <class Fx> void Run(benchmark::State& state, RenderOnly<Fx>& effect)
{
    Pictures& p = PhotoLike();
    const bool renderOnly = state.range(0) != 0;
    for (auto _ : state)
    {
        const int result = renderOnly ? effect.RenderWhole(*p.destination, *p.source)
                                      : effect.Apply(GRect(0, 0, kW, kH), *p.destination, *p.source, nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}

void BM_RGB(benchmark::State& state)
{
    RenderOnly<FxRGB> effect;
    effect.InitParams(false);
    effect.Red = 77;
    effect.Green = 10;
    effect.Blue = -148;
    Run(state, effect);
}
BENCHMARK(BM_RGB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_HSB(benchmark::State& state)
{
    RenderOnly<FxHSB> effect;
    effect.InitParams(false);
    effect.Hue = 40;
    effect.Saturation = -40;
    effect.Brightness = -30;
    Run(state, effect);
}
BENCHMARK(BM_HSB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_Colorize(benchmark::State& state)
{
    RenderOnly<FxColorize> effect;
    effect.InitParams(false);
    Run(state, effect);
}
BENCHMARK(BM_Colorize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BalanceShifts(FxColorBalance& effect)
{
    effect.InitParams(false);
    effect.LowRed = 30;
    effect.MedGreen = -20;
    effect.HighBlue = 40;
}

void BM_ColorBalance(benchmark::State& state)
{
    RenderOnly<FxColorBalance> effect;
    BalanceShifts(effect);
    Run(state, effect);
}
BENCHMARK(BM_ColorBalance)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_ColorBalanceKeepBrightness(benchmark::State& state)
{
    RenderOnly<FxColorBalance> effect;
    BalanceShifts(effect);
    effect.KeepLum = true;
    Run(state, effect);
}
BENCHMARK(BM_ColorBalanceKeepBrightness)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// An offset per channel.
void BM_ImageMagickEvaluateAdd(benchmark::State& state)
{
    TimeConvert(state,
                "-channel R -evaluate Add 30% -channel G -evaluate Add 4% -channel B -evaluate Subtract 58% "
                "+channel",
                PhotoLike(), "photo.raw");
}
BENCHMARK(BM_ImageMagickEvaluateAdd)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickModulateHSB(benchmark::State& state)
{
    TimeConvert(state, "-define modulate:colorspace=HSB -modulate 70,60,78", PhotoLike(), "photo.raw");
}
BENCHMARK(BM_ImageMagickModulateHSB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Mid tones towards one colour.
void BM_ImageMagickTint(benchmark::State& state)
{
    TimeConvert(state, "-fill '#80503C' -tint 100", PhotoLike(), "photo.raw");
}
BENCHMARK(BM_ImageMagickTint)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A level per channel: a table per channel, as the balance without keeping brightness.
void BM_ImageMagickChannelLevels(benchmark::State& state)
{
    TimeConvert(state,
                "-channel R +level 10%,100% -channel G -level 0%,95% -channel B +level 0%,90% +channel",
                PhotoLike(), "photo.raw");
}
BENCHMARK(BM_ImageMagickChannelLevels)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
