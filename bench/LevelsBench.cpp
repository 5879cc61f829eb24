// Level balance and the colour-gradient mapping on a 6000 x 4000 picture, one thread, beside
// ImageMagick's -level and its brightness grey mapped through a colour table (-clut), with one
// thread on the same picture. ImageMagick's figure includes reading and writing the raw RGBA file in the
// temporary folder; its plain copy of the same file is timed too, so that the levels themselves
// can be told apart.
#include "BenchScratch.h"
#include "FxColorGradient.h"
#include "FxLevelBalance.h"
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

struct LevelsPictures
{
    MemSrv memory;
    std::unique_ptr<PixMapARGB32> source, destination;
    LevelsPictures()
    {
        PixMapARGB32::SetMemSrv(&memory);
        PixChannel::SetMemSrv(&memory);
        source = std::make_unique<PixMapARGB32>(GPoint(kW, kH));
        destination = std::make_unique<PixMapARGB32>(GPoint(kW, kH));
        // Touched once here, so that the first timed render does not pay for fresh pages.
        std::memset(destination->GetBits(), 0xFF, size_t(destination->GetByteSize()));
        uint32_t s = 7;
        uint32_t* p = reinterpret_cast<uint32_t*>(source->GetBits());
        for (size_t i = 0; i < size_t(kW) * kH; ++i)
        {
            s = s * 1664525u + 1013904223u;
            p[i] = s | 0xFF000000u;
        }
    }
};

LevelsPictures& LevelsShared()
{
    static LevelsPictures pictures;
    return pictures;
}

const std::string& LevelsScratch()
{
    return benchscratch::ScratchFolder("levels-bench");
}

// The same picture as raw RGBA for ImageMagick, written once.
bool PrepareLevelsRaw()
{
    static int done = -1;
    if (done >= 0)
        return done == 1;
    done = 0;
    if (LevelsScratch().empty() || !benchscratch::Run("command -v convert-im6.q16 >/dev/null 2>&1"))
        return false;
    const PixMapARGB32& source = *LevelsShared().source;
    FILE* f = std::fopen((LevelsScratch() + "in.raw").c_str(), "wb");
    if (!f)
        return false;
    const size_t size = size_t(source.GetByteSize());
    const bool ok = std::fwrite(source.GetBits(), 1, size, f) == size;
    done = std::fclose(f) == 0 && ok ? 1 : 0;
    return done == 1;
}

// Input 20..230 to output 10..240 with gamma 1.4 on the master channel, as the program applies it;
// the figure includes Apply's copy of the rectangle that lets a cancelled render be undone.
void BM_LevelBalance(benchmark::State& state)
{
    LevelsPictures& p = LevelsShared();
    FxLevelBalance effect;
    effect.InitParams(false);
    effect.InLow[FxLevelBalance::SlotMaster] = 20;
    effect.InHigh[FxLevelBalance::SlotMaster] = 230;
    effect.OutLow[FxLevelBalance::SlotMaster] = 10;
    effect.OutHigh[FxLevelBalance::SlotMaster] = 240;
    effect.Gamma[FxLevelBalance::SlotMaster] = 1.4;
    for (auto _ : state)
    {
        const int result = effect.Apply(GRect(0, 0, kW, kH), *p.destination, *p.source, nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
BENCHMARK(BM_LevelBalance)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void RunLevelsConvert(benchmark::State& state, const std::string& operation)
{
    if (!PrepareLevelsRaw())
    {
        state.SkipWithError("convert-im6.q16 is not available");
        return;
    }
    const std::string dir = LevelsScratch();
    const std::string cmd = "convert-im6.q16 -limit thread 1 -size " + std::to_string(kW) + "x" +
                            std::to_string(kH) + " -depth 8 rgba:" + dir + "in.raw " + operation +
                            " -depth 8 rgba:" + dir + "out.raw";
    for (auto _ : state)
        if (!benchscratch::Run(cmd))
            state.SkipWithError("convert-im6.q16 failed");
}

void BM_ImageMagickLevel(benchmark::State& state)
{
    RunLevelsConvert(state, "-channel RGB -level 7.843137%,90.196078%,1.4 +level 3.921569%,94.117647%");
}
BENCHMARK(BM_ImageMagickLevel)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The gradient mapping by brightness and by hue, an orange-to-blue gradient.
void BM_ColorGradient(benchmark::State& state)
{
    LevelsPictures& p = LevelsShared();
    FxColorGradient effect;
    effect.InitParams(false);
    for (uint32_t i = 0; i < 256; ++i)
        effect.Map[i] = i << 16 | (128 + i / 2) << 8 | (255 - i);
    effect.Mode = int(state.range(0));
    for (auto _ : state)
    {
        const int result = effect.Apply(GRect(0, 0, kW, kH), *p.destination, *p.source, nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
BENCHMARK(BM_ColorGradient)
    ->Arg(FxColorGradient::ModeBrightness)
    ->Arg(FxColorGradient::ModeHue)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

void BM_ImageMagickBrightnessClut(benchmark::State& state)
{
    const std::string table = LevelsScratch() + "gradient.png";
    if (!LevelsScratch().empty() &&
        !benchscratch::Run(
            "convert-im6.q16 -size 1x256 gradient:'rgb(255,128,0)'-'rgb(0,255,255)' -rotate 90 " + table +
            " >/dev/null 2>&1"))
    {
        state.SkipWithError("convert-im6.q16 cannot make the gradient");
        return;
    }
    RunLevelsConvert(state, "-grayscale Brightness " + table + " -clut");
}
BENCHMARK(BM_ImageMagickBrightnessClut)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Reading and writing the raw file only: ImageMagick's share that is not levels.
void BM_ImageMagickLevelsCopy(benchmark::State& state)
{
    RunLevelsConvert(state, "");
}
BENCHMARK(BM_ImageMagickLevelsCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
