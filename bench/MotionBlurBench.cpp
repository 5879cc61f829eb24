// Motion blur on a 6000 x 4000 picture, one thread, beside ImageMagick's motion blur of the same
// length with one thread; rotation blur beside its rotational blur over the same angle, and the zoom
// blur alone. ImageMagick's figures include reading and writing the raw RGBA file in the temporary
// folder; its plain copy of the same file is timed too, so that the blur itself can be told apart.
#include "BenchScratch.h"
#include "FxMotionBlur.h"
#include "FxRotationBlur.h"
#include "FxZoomBlur.h"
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
    return benchscratch::ScratchFolder("motionblur-bench");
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

void Apply(benchmark::State& state, Effect& effect)
{
    Pictures& p = Shared();
    for (auto _ : state)
    {
        const int result = effect.Apply(GRect(0, 0, kW, kH), *p.destination, *p.source, nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}

// Distance 9 and 27 (the built-in preset's), along a row and at 30 degrees.
void BM_MotionBlur(benchmark::State& state)
{
    FxMotionBlur effect;
    effect.InitParams(false);
    effect.Distance = int(state.range(0));
    effect.Degree = int(state.range(1));
    Apply(state, effect);
}
BENCHMARK(BM_MotionBlur)
    ->Args({9, 0})
    ->Args({27, 270})
    ->Args({27, 30})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// Amount 58 (the built-in preset's): 6.5 degrees to each side.
void BM_RotationBlur(benchmark::State& state)
{
    FxRotationBlur effect;
    effect.InitParams(false);
    effect.Distance = 58;
    Apply(state, effect);
}
BENCHMARK(BM_RotationBlur)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ZoomBlur(benchmark::State& state)
{
    FxZoomBlur effect;
    effect.InitParams(false);
    effect.Distance = 20;
    Apply(state, effect);
}
BENCHMARK(BM_ZoomBlur)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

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

// A kernel of 2 × radius + 1 taps: 9 and 27 as above.
void BM_ImageMagickMotionBlur9(benchmark::State& state)
{
    RunConvert(state, "-motion-blur 4x2+0");
}
BENCHMARK(BM_ImageMagickMotionBlur9)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ImageMagickMotionBlur27(benchmark::State& state)
{
    RunConvert(state, "-motion-blur 13x6+270");
}
BENCHMARK(BM_ImageMagickMotionBlur27)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ImageMagickRotationalBlur13(benchmark::State& state)
{
    RunConvert(state, "-rotational-blur 13");
}
BENCHMARK(BM_ImageMagickRotationalBlur13)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Reading and writing the raw file only: ImageMagick's share that is not blur.
void BM_ImageMagickCopy(benchmark::State& state)
{
    RunConvert(state, "");
}
BENCHMARK(BM_ImageMagickCopy)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
