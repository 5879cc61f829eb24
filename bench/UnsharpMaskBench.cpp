// The unsharp mask on a 6000 x 4000 picture, one thread, beside libvips sharpening the same
// picture with one thread (file to file, as a process; its plain copy is timed too, so that the
// operation itself can be told apart) and ImageMagick's unsharp mask. Our figures include Apply's
// copy of the rectangle that lets a cancelled render be undone.
#include "EffectBench.h"
#include "FxUnsharpMask.h"

namespace
{

using namespace effectbench;
using benchscratch::Run;

// The picture as a three-band sRGB libvips image, written once.
bool PrepareVips()
{
    static int done = -1;
    if (done < 0)
        done = WriteVips(Random(), "in4") &&
               Run("vips extract_band " + Scratch() + "in4.v " + Scratch() +
                   "in3.v 0 --n 3 >/dev/null 2>&1 && " + "vips copy " + Scratch() + "in3.v " + Scratch() +
                   "srgb.v --interpretation srgb >/dev/null 2>&1");
    return done == 1;
}

void TimeUnsharp(benchmark::State& state, float sigma)
{
    FxUnsharpMask effect;
    effect.InitParams(false);
    effect.Sigma = sigma;
    TimeApply(state, effect);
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
    if (!PrepareVips())
    {
        state.SkipWithError("vips is not available");
        return;
    }
    const std::string cmd =
        "VIPS_CONCURRENCY=1 vips " + operation + " " + Scratch() + "srgb.v " + Scratch() + "out.v";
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

void BM_ImageMagickUnsharpSigma076(benchmark::State& state)
{
    TimeConvert(state, "-unsharp 0x0.76+1+0");
}
BENCHMARK(BM_ImageMagickUnsharpSigma076)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
