// The user filter with a full 5 x 5 matrix and find edges on a 6000 x 4000 picture, one thread,
// beside ImageMagick's correlation and inner edge with one thread on the same picture. ImageMagick's
// figures include reading and writing the raw RGBA file; its plain copy of the file is timed too.
#include "BenchScratch.h"
#include "FxConvolution.h"
#include "FxEdges.h"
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
// Every weight in use, some negative, as a user's sharpening filter has them.
constexpr int kKernel[25] = {-1, -1, -1, -1, -1, -1, 2, 2, 2, -1, -1, 2, 8, 2, -1, -1, 2, 2, 2, -1, -1, -1, -1, -1, -1};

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
    return benchscratch::ScratchFolder("convolution-bench");
}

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

// As the program applies it, Apply's copy for a cancel included.
void BM_Convolution5x5(benchmark::State& state)
{
    Pictures& p = Shared();
    FxConvolution effect{GFileName()};
    effect.InitParams(false);
    std::memcpy(effect.Kernel, kKernel, sizeof(kKernel));
    effect.Divisor = 8;
    effect.Bias = 10;
    for (auto _ : state)
    {
        const int result = effect.Apply(GRect(0, 0, kW, kH), *p.destination, *p.source, nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
BENCHMARK(BM_Convolution5x5)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_FindEdges7x7(benchmark::State& state)
{
    Pictures& p = Shared();
    FxEdges effect;
    effect.InitParams(false);
    effect.Intensity = 50;
    for (auto _ : state)
    {
        const int result = effect.Apply(GRect(0, 0, kW, kH), *p.destination, *p.source, nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
BENCHMARK(BM_FindEdges7x7)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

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

void BM_ImageMagickCorrelate5x5(benchmark::State& state)
{
    std::string kernel = "'5x5:";
    for (int i = 0; i < 25; ++i)
        kernel += (i ? "," : " ") + std::to_string(kKernel[i] / 8.0);
    RunConvert(state, "-define convolve:bias=3.92% -morphology Correlate " + kernel + "'");
}
BENCHMARK(BM_ImageMagickCorrelate5x5)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickEdgeIn7x7(benchmark::State& state)
{
    RunConvert(state, "-virtual-pixel edge -morphology EdgeIn Rectangle:7x7");
}
BENCHMARK(BM_ImageMagickEdgeIn7x7)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Reading and writing the raw file only: ImageMagick's share that is not the filter.
void BM_ImageMagickCopy(benchmark::State& state)
{
    RunConvert(state, "");
}
BENCHMARK(BM_ImageMagickCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
