// The median family and noise reduction on a 6000 x 4000 picture, one thread, beside libvips's
// median as rank (VIPS_CONCURRENCY=1) and ImageMagick's median statistic (one thread), both as processes
// from and to files in the temporary folder; their plain copies of the same files are timed too, so
// that the filtering itself can be told apart. Two pictures: smooth gradients with a little noise
// (as in a photograph), and random bytes, where the median jumps most from pixel to pixel.
#include "EffectBench.h"
#include "FxMaximum.h"
#include "FxMedian.h"
#include "FxMinimum.h"
#include "FxNoiseSurp.h"
#include "FxNoiseSurpSel.h"
#include "FxRemoveSpots.h"

namespace
{

using namespace effectbench;

// Smooth gradients with a little noise, as in a photograph.
void FillPhotograph(uint32_t* p)
{
    uint32_t s = 1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            s = s * 1664525u + 1013904223u;
            const uint32_t noise = s >> 28;
            const uint32_t red = (uint32_t(x) * 230 / kW + noise) & 0xFF;
            const uint32_t green = (uint32_t(y) * 230 / kH + noise) & 0xFF;
            const uint32_t blue = (uint32_t(x + y) * 120 / (kW + kH) + 60 + (s >> 24 & 7)) & 0xFF;
            p[size_t(y) * kW + size_t(x)] = 0xFF000000u | red << 16 | green << 8 | blue;
        }
}

// 0: the photograph-like picture, 1: random bytes; and the name of its files for the tools.
Pictures& Source(int which)
{
    static Pictures photograph(FillPhotograph);
    return which == 0 ? photograph : Random();
}

std::string FileName(int which)
{
    return which == 0 ? "photograph" : "in";
}

template <class Fx, class Set> void RunEffect(benchmark::State& state, Set set)
{
    Fx effect;
    effect.InitParams(false);
    set(effect);
    TimeApply(state, effect, Source(int(state.range(0))));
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

void BM_ImageMagickMedian5x5(benchmark::State& state)
{
    const int which = int(state.range(0));
    TimeConvert(state, "-statistic Median 5x5", Source(which), FileName(which) + ".raw");
}
// The photograph-like picture only: on random bytes ImageMagick takes about seven minutes.
BENCHMARK(BM_ImageMagickMedian5x5)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// vips_median(5) as the command line offers it: the 13th smallest of 5 x 5.
void BM_VipsMedian5(benchmark::State& state)
{
    const int which = int(state.range(0));
    TimeVips(state, "rank", "5 5 12", Source(which), FileName(which));
}
BENCHMARK(BM_VipsMedian5)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
