// The Gaussian blur of radius 5 (and the box and selective blurs) on a 6000 x 4000 picture, one
// thread, beside vips' Gaussian blur with the matching standard deviation (11 / 6.6) on one
// thread. vips' figure includes starting the program and reading and writing its own file format
// in the temporary folder; its plain copy of the same file is timed too, so that the blur itself
// can be told apart.
#include "BenchScratch.h"
#include "FxBlur.h"
#include "FxGaussBlur.h"
#include "FxGaussBlurSel.h"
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
    return benchscratch::ScratchFolder("blur-bench");
}

// The same picture in vips' own format, written once.
bool PrepareVips()
{
    static int done = -1;
    if (done >= 0)
        return done == 1;
    done = 0;
    if (Scratch().empty() || !benchscratch::Run("command -v vips >/dev/null 2>&1"))
        return false;
    const PixMapARGB32& source = *Shared().source;
    const std::string raw = Scratch() + "in.raw";
    FILE* f = std::fopen(raw.c_str(), "wb");
    if (!f)
        return false;
    const size_t size = size_t(source.GetByteSize());
    const bool ok = std::fwrite(source.GetBits(), 1, size, f) == size;
    if (std::fclose(f) != 0 || !ok)
        return false;
    done = benchscratch::Run("vips rawload " + raw + " " + Scratch() + "in.v " + std::to_string(kW) + " " +
                             std::to_string(kH) + " 4 >/dev/null 2>&1")
               ? 1
               : 0;
    return done == 1;
}

template <class Fx, class Configure> void RunEffect(benchmark::State& state, Configure configure)
{
    Pictures& p = Shared();
    Fx effect;
    effect.InitParams(false);
    configure(effect);
    for (auto _ : state)
    {
        const int result = effect.Apply(GRect(0, 0, kW, kH), *p.destination, *p.source, nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}

// The effect as the program applies it; the figure includes Apply's copy of the rectangle that
// lets a cancelled render be undone.
void BM_GaussBlur(benchmark::State& state)
{
    RunEffect<FxGaussBlur>(state, [&](FxGaussBlur& fx) { fx.Sigma = float(state.range(0)); });
}
BENCHMARK(BM_GaussBlur)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_BoxBlur(benchmark::State& state)
{
    RunEffect<FxBlur>(state,
                      [&](FxBlur& fx)
                      {
                          fx.X = int(state.range(0));
                          fx.Y = int(state.range(0));
                      });
}
BENCHMARK(BM_BoxBlur)->Arg(3)->Arg(63)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_GaussBlurSel(benchmark::State& state)
{
    RunEffect<FxGaussBlurSel>(state, [&](FxGaussBlurSel& fx) { fx.Sigma = float(state.range(0)); });
}
BENCHMARK(BM_GaussBlurSel)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void RunVips(benchmark::State& state, const std::string& operation)
{
    if (!PrepareVips())
    {
        state.SkipWithError("vips is not available");
        return;
    }
    const std::string dir = Scratch();
    const std::string cmd = "VIPS_CONCURRENCY=1 vips " + operation + " " + dir + "in.v " + dir + "out.v";
    for (auto _ : state)
        if (!benchscratch::Run(cmd))
            state.SkipWithError("vips failed");
}

// The standard deviation of a window of 11 pixels spanning ±3.3 of them: 11 / 6.6.
void BM_VipsGaussBlurDefault(benchmark::State& state)
{
    if (!PrepareVips())
    {
        state.SkipWithError("vips is not available");
        return;
    }
    const std::string dir = Scratch();
    for (auto _ : state)
        if (!benchscratch::Run("VIPS_CONCURRENCY=1 vips gaussblur " + dir + "in.v " + dir + "out.v 1.6667"))
            state.SkipWithError("vips failed");
}
BENCHMARK(BM_VipsGaussBlurDefault)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// vips' kernel reaching as far as the effect's window (±3.3 standard deviations).
void BM_VipsGaussBlurFullWindow(benchmark::State& state)
{
    if (!PrepareVips())
    {
        state.SkipWithError("vips is not available");
        return;
    }
    const std::string dir = Scratch();
    for (auto _ : state)
        if (!benchscratch::Run("VIPS_CONCURRENCY=1 vips gaussblur " + dir + "in.v " + dir +
                               "out.v 1.6667 --min-ampl 0.004"))
            state.SkipWithError("vips failed");
}
BENCHMARK(BM_VipsGaussBlurFullWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Reading and writing the file only: vips' share that is not the blur.
void BM_VipsCopy(benchmark::State& state)
{
    RunVips(state, "copy");
}
BENCHMARK(BM_VipsCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
