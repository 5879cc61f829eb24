// The tone curve on a 6000 x 4000 picture, one thread, beside ImageMagick's -clut with a 256-entry
// table of the same curves (its -fx would be far too slow to be a fair figure). ImageMagick's
// figure includes reading and writing the raw RGBA file in the temporary folder; its plain copy of
// the same file is timed too, so that the table lookup itself can be told apart.
#include "BenchScratch.h"
#include "FxToneCurve.h"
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

struct CurvePictures
{
    MemSrv memory;
    std::unique_ptr<PixMapARGB32> source, destination;
    CurvePictures()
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

CurvePictures& Pictures()
{
    static CurvePictures pictures;
    return pictures;
}

// An S-curve on the master channel and a lifted red, as a user would set them.
void SetCurves(FxToneCurve& effect)
{
    effect.InitParams(false);
    effect.Channels[0].points.assign({GPoint(0, 0), GPoint(64, 40), GPoint(192, 215), GPoint(255, 255)});
    effect.Channels[0].ComputeTable(CurveChannel::ModeSpline);
    effect.Channels[1].points.assign({GPoint(0, 0), GPoint(120, 150), GPoint(255, 255)});
    effect.Channels[1].ComputeTable(CurveChannel::ModeSpline);
}

const std::string& Scratch()
{
    return benchscratch::ScratchFolder("curve-bench");
}

// The picture as raw RGBA and the curves as a 256 x 1 RGB table for ImageMagick, written once.
bool PrepareFiles()
{
    static int done = -1;
    if (done >= 0)
        return done == 1;
    done = 0;
    if (Scratch().empty() || !benchscratch::Run("command -v convert-im6.q16 >/dev/null 2>&1"))
        return false;
    const PixMapARGB32& source = *Pictures().source;
    FILE* f = std::fopen((Scratch() + "in.raw").c_str(), "wb");
    if (!f)
        return false;
    const size_t size = size_t(source.GetByteSize());
    bool ok = std::fwrite(source.GetBits(), 1, size, f) == size;
    ok = std::fclose(f) == 0 && ok;
    FxToneCurve effect;
    SetCurves(effect);
    unsigned char clut[256 * 3];
    const auto& t = effect.Channels;
    for (int v = 0; v < 256; ++v)
    {
        clut[v * 3] = t[0].table[t[1].table[size_t(v)]];
        clut[v * 3 + 1] = t[0].table[t[2].table[size_t(v)]];
        clut[v * 3 + 2] = t[0].table[t[3].table[size_t(v)]];
    }
    FILE* c = std::fopen((Scratch() + "clut.raw").c_str(), "wb");
    if (!c)
        return false;
    ok = std::fwrite(clut, 1, sizeof clut, c) == sizeof clut && ok;
    done = std::fclose(c) == 0 && ok ? 1 : 0;
    return done == 1;
}

// The effect as the program applies it; the figure includes Apply's copy of the rectangle that
// lets a cancelled render be undone.
void BM_ToneCurve(benchmark::State& state)
{
    CurvePictures& p = Pictures();
    FxToneCurve effect;
    SetCurves(effect);
    for (auto _ : state)
    {
        const int result = effect.Apply(GRect(0, 0, kW, kH), *p.destination, *p.source, nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
BENCHMARK(BM_ToneCurve)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The render alone, without Apply's copy for undoing a cancelled render.
class CurveRender : public FxToneCurve
{
  public:
    using FxToneCurve::Render;
};

void BM_ToneCurveRender(benchmark::State& state)
{
    CurvePictures& p = Pictures();
    CurveRender effect;
    SetCurves(effect);
    for (auto _ : state)
    {
        const int result = effect.Render(GRect(0, 0, kW, kH), *p.destination, *p.source, nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
BENCHMARK(BM_ToneCurveRender)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void RunCurveConvert(benchmark::State& state, const std::string& operation)
{
    if (!PrepareFiles())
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

void BM_ImageMagickClut(benchmark::State& state)
{
    RunCurveConvert(state, "-channel RGB \\( -size 256x1 -depth 8 rgb:" + Scratch() + "clut.raw \\) -clut");
}
BENCHMARK(BM_ImageMagickClut)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Reading and writing the raw file only: ImageMagick's share that is not the table lookup.
void BM_ImageMagickCurveCopy(benchmark::State& state)
{
    RunCurveConvert(state, "");
}
BENCHMARK(BM_ImageMagickCurveCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
