// The median family and noise reduction on a 6000 x 4000 picture, one thread, beside libvips's
// median as rank (VIPS_CONCURRENCY=1) and ImageMagick's median statistic (one thread), both as processes
// from and to files in the temporary folder; their plain copies of the same files are timed too, so
// that the filtering itself can be told apart. Two pictures: smooth gradients with a little noise
// (as in a photograph), and random bytes, where the median jumps most from pixel to pixel.
#include "BenchScratch.h"
#include "FxMaximum.h"
#include "FxMedian.h"
#include "FxMinimum.h"
#include "FxNoiseSurp.h"
#include "FxNoiseSurpSel.h"
#include "FxRemoveSpots.h"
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
    std::unique_ptr<PixMapARGB32> photo, random, destination;
    Pictures()
    {
        PixMapARGB32::SetMemSrv(&memory);
        PixChannel::SetMemSrv(&memory);
        photo = std::make_unique<PixMapARGB32>(GPoint(kW, kH));
        random = std::make_unique<PixMapARGB32>(GPoint(kW, kH));
        destination = std::make_unique<PixMapARGB32>(GPoint(kW, kH));
        // Touched once here, so that the first timed render does not pay for fresh pages.
        std::memset(destination->GetBits(), 0xFF, size_t(destination->GetByteSize()));
        uint32_t s = 1;
        uint32_t* p = reinterpret_cast<uint32_t*>(photo->GetBits());
        uint32_t* r = reinterpret_cast<uint32_t*>(random->GetBits());
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
            {
                s = s * 1664525u + 1013904223u;
                const size_t i = size_t(y) * kW + size_t(x);
                r[i] = s | 0xFF000000u;
                const uint32_t noise = s >> 28;
                const uint32_t red = (uint32_t(x) * 230 / kW + noise) & 0xFF;
                const uint32_t green = (uint32_t(y) * 230 / kH + noise) & 0xFF;
                const uint32_t blue = (uint32_t(x + y) * 120 / (kW + kH) + 60 + (s >> 24 & 7)) & 0xFF;
                p[i] = 0xFF000000u | red << 16 | green << 8 | blue;
            }
    }
    const PixMapARGB32& Source(int which) const { return which == 0 ? *photo : *random; }
};

Pictures& Shared()
{
    static Pictures pictures;
    return pictures;
}

const std::string& Scratch()
{
    return benchscratch::ScratchFolder("median-bench");
}

// The pictures as raw RGBA for ImageMagick and in libvips's own format, written once.
bool PrepareFiles()
{
    static int done = -1;
    if (done >= 0)
        return done == 1;
    done = 0;
    if (Scratch().empty())
        return false;
    for (int which = 0; which < 2; ++which)
    {
        const PixMapARGB32& source = Shared().Source(which);
        const std::string raw = Scratch() + "in" + std::to_string(which) + ".raw";
        FILE* f = std::fopen(raw.c_str(), "wb");
        if (!f)
            return false;
        const size_t size = size_t(source.GetByteSize());
        const bool ok = std::fwrite(source.GetBits(), 1, size, f) == size;
        if (std::fclose(f) != 0 || !ok)
            return false;
        benchscratch::Run("vips rawload " + raw + " " + Scratch() + "in" + std::to_string(which) + ".v " +
                          std::to_string(kW) + " " + std::to_string(kH) + " 4 >/dev/null 2>&1");
    }
    done = 1;
    return true;
}

template <class Fx, class Set> void RunEffect(benchmark::State& state, Set set)
{
    Pictures& p = Shared();
    Fx effect;
    effect.InitParams(false);
    set(effect);
    for (auto _ : state)
    {
        const int result =
            effect.Apply(GRect(0, 0, kW, kH), *p.destination, p.Source(int(state.range(0))), nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}

// Argument: 0 the photograph-like picture, 1 random bytes.
void BM_Median5x5(benchmark::State& state)
{
    RunEffect<FxMedian>(state, [](FxMedian& e) { e.RadiusX = e.RadiusY = 2; });
}
BENCHMARK(BM_Median5x5)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Median3x3(benchmark::State& state)
{
    RunEffect<FxMedian>(state, [](FxMedian& e) { e.RadiusX = e.RadiusY = 1; });
}
BENCHMARK(BM_Median3x3)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Minimum5x5(benchmark::State& state)
{
    RunEffect<FxMinimum>(state, [](FxMinimum& e) { e.RadiusX = e.RadiusY = 2; });
}
BENCHMARK(BM_Minimum5x5)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RemoveSpots(benchmark::State& state)
{
    RunEffect<FxRemoveSpots>(state, [](FxRemoveSpots& e) { e.Radius = 2; });
}
BENCHMARK(BM_RemoveSpots)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_NoiseSurp(benchmark::State& state)
{
    RunEffect<FxNoiseSurp>(state, [](FxNoiseSurp& e) { e.Amount = 80; });
}
BENCHMARK(BM_NoiseSurp)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_NoiseSurpSelective(benchmark::State& state)
{
    RunEffect<FxNoiseSurpSel>(state, [](FxNoiseSurpSel& e) { e.HQ = false; });
}
BENCHMARK(BM_NoiseSurpSelective)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void RunTool(benchmark::State& state, const std::string& command)
{
    if (!PrepareFiles())
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    for (auto _ : state)
        if (!benchscratch::Run(command))
            state.SkipWithError("the tool failed");
}

std::string Convert(int which, const std::string& operation)
{
    const std::string dir = Scratch();
    return "convert-im6.q16 -limit thread 1 -size " + std::to_string(kW) + "x" + std::to_string(kH) +
           " -depth 8 rgba:" + dir + "in" + std::to_string(which) + ".raw " + operation +
           " -depth 8 rgba:" + dir + "out.raw";
}

std::string Vips(int which, const std::string& operation)
{
    const std::string dir = Scratch();
    return "VIPS_CONCURRENCY=1 vips " + operation + " " + dir + "in" + std::to_string(which) + ".v " + dir +
           "out.v";
}

void BM_ImageMagickMedian5x5(benchmark::State& state)
{
    RunTool(state, Convert(int(state.range(0)), "-statistic Median 5x5"));
}
// The photograph-like picture only: on random bytes ImageMagick takes about seven minutes.
BENCHMARK(BM_ImageMagickMedian5x5)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ImageMagickCopy(benchmark::State& state)
{
    RunTool(state, Convert(int(state.range(0)), ""));
}
BENCHMARK(BM_ImageMagickCopy)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// vips_median(5) as the command line offers it: the 13th smallest of 5 x 5.
void BM_VipsMedian5(benchmark::State& state)
{
    RunTool(state, Vips(int(state.range(0)), "rank") + " 5 5 12");
}
BENCHMARK(BM_VipsMedian5)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_VipsCopy(benchmark::State& state)
{
    RunTool(state, Vips(int(state.range(0)), "copy"));
}
BENCHMARK(BM_VipsCopy)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
