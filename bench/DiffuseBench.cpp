// Diffuse on a 6000 x 4000 picture, one thread, beside ImageMagick's spread with one thread on
// the same picture. ImageMagick's figure includes reading and writing the raw RGBA file in the
// temporary folder; its plain copy of the same file is timed too, so that the spread itself can be
// told apart.
#include "BenchScratch.h"
#include "FxRandomize.h"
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

struct DiffusePictures
{
    MemSrv memory;
    std::unique_ptr<PixMapARGB32> source, destination;
    DiffusePictures()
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

DiffusePictures& Shared()
{
    static DiffusePictures pictures;
    return pictures;
}

const std::string& Scratch()
{
    return benchscratch::ScratchFolder("diffuse-bench");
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

// The effect as the program applies it, both reaches equal to the argument. The figure includes
// Apply's copy of the rectangle that lets a cancelled render be undone.
void BM_Diffuse(benchmark::State& state)
{
    DiffusePictures& p = Shared();
    FxRandomize effect;
    effect.InitParams(false);
    effect.X = int(state.range(0));
    effect.Y = int(state.range(0));
    for (auto _ : state)
    {
        const int result = effect.Apply(GRect(0, 0, kW, kH), *p.destination, *p.source, nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
BENCHMARK(BM_Diffuse)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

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

void BM_ImageMagickSpread(benchmark::State& state)
{
    RunConvert(state, "-spread " + std::to_string(state.range(0)));
}
BENCHMARK(BM_ImageMagickSpread)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Reading and writing the raw file only: ImageMagick's share that is not the spread.
void BM_ImageMagickDiffuseCopy(benchmark::State& state)
{
    RunConvert(state, "");
}
BENCHMARK(BM_ImageMagickDiffuseCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
