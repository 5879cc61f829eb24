// The unsharp mask on a 6000 x 4000 picture, one thread, beside libvips sharpening the same
// picture with one thread (file to file, as a process; its plain copy is timed too, so that the
// operation itself can be told apart) and ImageMagick's unsharp mask. Our figures include Apply's
// copy of the rectangle that lets a cancelled render be undone.
#include "BenchScratch.h"
#include "FxUnsharpMask.h"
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
        std::memset(destination->GetBits(), 0xFF, size_t(destination->GetByteSize()));
        // Smooth gradients with a little noise, more like a photo than pure noise.
        uint32_t s = 1;
        for (int y = 0; y < kH; ++y)
        {
            uint32_t* row = source->GetPixelPtr(0, y);
            for (int x = 0; x < kW; ++x)
            {
                s = s * 1664525u + 1013904223u;
                const uint32_t noise = s >> 28;
                row[x] = 0xFF000000u | ((x / 24 + noise) & 0xFF) << 16 | ((y / 16 + noise) & 0xFF) << 8 |
                         ((x + y) / 40 & 0xFF);
            }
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
    return benchscratch::ScratchFolder("unsharp-bench");
}

using benchscratch::Run;

// The same picture as raw RGBA and as a three-band libvips image, written once.
bool PrepareFiles()
{
    static int done = -1;
    if (done >= 0)
        return done == 1;
    done = 0;
    if (Scratch().empty())
        return false;
    const PixMapARGB32& source = *Shared().source;
    FILE* f = std::fopen((Scratch() + "in.raw").c_str(), "wb");
    if (!f)
        return false;
    const size_t size = size_t(source.GetByteSize());
    const bool ok = std::fwrite(source.GetBits(), 1, size, f) == size;
    done = std::fclose(f) == 0 && ok ? 1 : 0;
    if (done && Run("command -v vips >/dev/null 2>&1"))
        Run("vips rawload " + Scratch() + "in.raw " + Scratch() + "in4.v " + std::to_string(kW) + " " +
            std::to_string(kH) + " 4 >/dev/null 2>&1 && vips extract_band " + Scratch() + "in4.v " + Scratch() +
            "in.v 0 --n 3 >/dev/null 2>&1 && vips copy " + Scratch() + "in.v " + Scratch() +
            "srgb.v --interpretation srgb >/dev/null 2>&1");
    return done == 1;
}

void TimeUnsharp(benchmark::State& state, float sigma)
{
    Pictures& p = Shared();
    FxUnsharpMask effect;
    effect.InitParams(false);
    effect.Sigma = sigma;
    for (auto _ : state)
    {
        const int result = effect.Apply(GRect(0, 0, kW, kH), *p.destination, *p.source, nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}

// Radius 2: a standard deviation of 5 / 6.6 = 0.76 pixels.
void BM_UnsharpMaskRadius2(benchmark::State& state)
{
    TimeUnsharp(state, 2.0f);
}
BENCHMARK(BM_UnsharpMaskRadius2)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Radius 5: a standard deviation of 11 / 6.6 = 1.67 pixels.
void BM_UnsharpMaskRadius5(benchmark::State& state)
{
    TimeUnsharp(state, 5.0f);
}
BENCHMARK(BM_UnsharpMaskRadius5)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void RunVips(benchmark::State& state, const std::string& operation)
{
    if (!PrepareFiles() || !Run("test -f " + Scratch() + "srgb.v"))
    {
        state.SkipWithError("vips is not available");
        return;
    }
    const std::string cmd = "VIPS_CONCURRENCY=1 vips " + operation + " " + Scratch() + "srgb.v " + Scratch() +
                            "out.v";
    for (auto _ : state)
        if (!Run(cmd + " >/dev/null 2>&1"))
            state.SkipWithError("vips failed");
}

void BM_VipsSharpenSigma076(benchmark::State& state)
{
    RunVips(state, "sharpen --sigma 0.76");
}
BENCHMARK(BM_VipsSharpenSigma076)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_VipsSharpenSigma167(benchmark::State& state)
{
    RunVips(state, "sharpen --sigma 1.67");
}
BENCHMARK(BM_VipsSharpenSigma167)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// What reading and writing the file costs libvips without any operation.
void BM_VipsCopy(benchmark::State& state)
{
    RunVips(state, "copy");
}
BENCHMARK(BM_VipsCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickUnsharpSigma076(benchmark::State& state)
{
    if (!PrepareFiles() || !Run("command -v convert-im6.q16 >/dev/null 2>&1"))
    {
        state.SkipWithError("convert-im6.q16 is not available");
        return;
    }
    const std::string cmd = "convert-im6.q16 -limit thread 1 -size " + std::to_string(kW) + "x" +
                            std::to_string(kH) + " -depth 8 rgba:" + Scratch() + "in.raw -unsharp 0x0.76+1+0" +
                            " -depth 8 rgba:" + Scratch() + "out.raw";
    for (auto _ : state)
        if (!Run(cmd))
            state.SkipWithError("convert-im6.q16 failed");
}
BENCHMARK(BM_ImageMagickUnsharpSigma076)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
