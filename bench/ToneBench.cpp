// The tone effects on a 6000 x 4000 picture, one thread, beside the ImageMagick operation that does
// the same with one thread on the same picture. ImageMagick's figures include reading and writing
// the raw RGBA file in the temporary folder; its plain copy of the file is timed too, so that the
// operation itself can be told apart. Our figures include Apply's copy of the rectangle that lets
// a cancelled render be undone.
#include "BenchScratch.h"
#include "FxBrightContrast.h"
#include "FxGamma.h"
#include "FxNegative.h"
#include "FxPosterize.h"
#include "FxThreshold.h"
#include "GRect.h"
#include "MemSrv.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{

constexpr int kW = 6000;
constexpr int kH = 4000;

struct Pictures
{
    MemSrv memory;
    std::unique_ptr<PixMapARGB32> source, destination;
    Pictures()
    {
        PixMapARGB32::SetMemSrv(&memory);
        PixChannel::SetMemSrv(&memory);
        source = std::make_unique<PixMapARGB32>(GPoint(kW, kH));
        destination = std::make_unique<PixMapARGB32>(GPoint(kW, kH));
        // Touched once here, so that the first timed render does not pay for fresh pages.
        std::memset(destination->GetBits(), 0xFF, size_t(destination->GetByteSize()));
        uint32_t s = 1;
        uint32_t* p = reinterpret_cast<uint32_t*>(source->GetBits());
        for (size_t i = 0; i < size_t(kW) * kH; ++i)
        {
            s = s * 1664525u + 1013904223u;
            p[i] = s | 0xFF000000u;
        }
    }
};

Pictures& Shared()
{
    static Pictures pictures;
    return pictures;
}

const std::string& Scratch()
{
    return benchscratch::ScratchFolder("tone-bench");
}

// The same picture as raw RGBA for ImageMagick, written once.
bool PrepareRaw()
{
    static int done = -1;
    if (done >= 0)
        return done == 1;
    done = 0;
    if (Scratch().empty() || !benchscratch::Run("command -v convert-im6.q16 >/dev/null 2>&1"))
        return false;
    const PixMapARGB32& source = *Shared().source;
    FILE* f = std::fopen((Scratch() + "in.raw").c_str(), "wb");
    if (!f)
        return false;
    const size_t size = size_t(source.GetByteSize());
    const bool ok = std::fwrite(source.GetBits(), 1, size, f) == size;
    done = std::fclose(f) == 0 && ok ? 1 : 0;
    return done == 1;
}

void Time(benchmark::State& state, Effect& effect)
{
    Pictures& p = Shared();
    for (auto _ : state)
    {
        const int result = effect.Apply(GRect(0, 0, kW, kH), *p.destination, *p.source, nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}

void BM_BrightContrast(benchmark::State& state)
{
    FxBrightContrast effect;
    effect.InitParams(false);
    effect.Brightness = 20;
    effect.Contrast = 30;
    effect.Gamma = 1.4f;
    Time(state, effect);
}
BENCHMARK(BM_BrightContrast)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_Gamma(benchmark::State& state)
{
    FxGamma effect;
    effect.InitParams(false);
    effect.Red = effect.Green = effect.Blue = 1.7f;
    Time(state, effect);
}
BENCHMARK(BM_Gamma)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_Posterize(benchmark::State& state)
{
    FxPosterize effect;
    effect.InitParams(false);
    effect.Levels = 4;
    Time(state, effect);
}
BENCHMARK(BM_Posterize)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_Threshold(benchmark::State& state)
{
    FxThreshold effect;
    effect.InitParams(false);
    Time(state, effect);
}
BENCHMARK(BM_Threshold)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_Negative(benchmark::State& state)
{
    FxNegative effect;
    effect.InitParams(false);
    Time(state, effect);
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
    Pictures& p = Shared();
    BarePosterize effect;
    effect.InitParams(false);
    effect.Levels = 4;
    for (auto _ : state)
        benchmark::DoNotOptimize(effect.RenderOnly(*p.destination, *p.source));
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
BENCHMARK(BM_PosterizeRenderOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void RunConvert(benchmark::State& state, const std::string& operation)
{
    if (!PrepareRaw())
    {
        state.SkipWithError("convert-im6.q16 is not available");
        return;
    }
    const std::string dir = Scratch();
    const std::string cmd = "convert-im6.q16 -limit thread 1 -size " + std::to_string(kW) + "x" +
                            std::to_string(kH) + " -depth 8 rgba:" + dir + "in.raw " + operation +
                            " -depth 8 rgba:" + dir + "out.raw";
    for (auto _ : state)
        if (!benchscratch::Run(cmd))
            state.SkipWithError("convert-im6.q16 failed");
}

void BM_ImageMagickBrightnessContrastGamma(benchmark::State& state)
{
    RunConvert(state, "-brightness-contrast 8x20 -gamma 1.4");
}
BENCHMARK(BM_ImageMagickBrightnessContrastGamma)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickGamma(benchmark::State& state)
{
    RunConvert(state, "-gamma 1.7");
}
BENCHMARK(BM_ImageMagickGamma)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickPosterize(benchmark::State& state)
{
    RunConvert(state, "-posterize 4");
}
BENCHMARK(BM_ImageMagickPosterize)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickThreshold(benchmark::State& state)
{
    RunConvert(state, "-threshold 50%");
}
BENCHMARK(BM_ImageMagickThreshold)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickNegate(benchmark::State& state)
{
    RunConvert(state, "-negate");
}
BENCHMARK(BM_ImageMagickNegate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Reading and writing the raw file only: ImageMagick's share that is not the operation.
void BM_ImageMagickCopy(benchmark::State& state)
{
    RunConvert(state, "");
}
BENCHMARK(BM_ImageMagickCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
