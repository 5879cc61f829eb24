// Level balance and the colour-gradient mapping on a 6000 x 4000 picture, one thread, beside
// ImageMagick's -level and its brightness grey mapped through a colour table (-clut), with one
// thread on the same picture. ImageMagick's figure includes reading and writing the raw RGBA file in the
// temporary folder; its plain copy of the same file is timed too, so that the levels themselves
// can be told apart.
#include "EffectBench.h"
#include "FxColorGradient.h"
#include "FxLevelBalance.h"

namespace
{

using namespace effectbench;

// Input 20..230 to output 10..240 with gamma 1.4 on the master channel, as the program applies it;
// the figure includes Apply's copy of the rectangle that lets a cancelled render be undone.
void BM_LevelBalance(benchmark::State& state)
{
    FxLevelBalance effect;
    effect.InitParams(false);
    effect.InLow[FxLevelBalance::SlotMaster] = 20;
    effect.InHigh[FxLevelBalance::SlotMaster] = 230;
    effect.OutLow[FxLevelBalance::SlotMaster] = 10;
    effect.OutHigh[FxLevelBalance::SlotMaster] = 240;
    effect.Gamma[FxLevelBalance::SlotMaster] = 1.4;
    TimeApply(state, effect);
}
BENCHMARK(BM_LevelBalance)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_ImageMagickLevel(benchmark::State& state)
{
    TimeConvert(state, "-channel RGB -level 7.843137%,90.196078%,1.4 +level 3.921569%,94.117647%");
}
BENCHMARK(BM_ImageMagickLevel)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The gradient mapping by brightness and by hue, an orange-to-blue gradient.
void BM_ColorGradient(benchmark::State& state)
{
    FxColorGradient effect;
    effect.InitParams(false);
    for (uint32_t i = 0; i < 256; ++i)
        effect.Map[i] = i << 16 | (128 + i / 2) << 8 | (255 - i);
    effect.Mode = int(state.range(0));
    TimeApply(state, effect);
}
BENCHMARK(BM_ColorGradient)
    ->Arg(FxColorGradient::ModeBrightness)
    ->Arg(FxColorGradient::ModeHue)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

void BM_ImageMagickBrightnessClut(benchmark::State& state)
{
    const std::string table = Scratch() + "gradient.png";
    if (!Scratch().empty() &&
        !benchscratch::Run(
            "convert-im6.q16 -size 1x256 gradient:'rgb(255,128,0)'-'rgb(0,255,255)' -rotate 90 " + table +
            " >/dev/null 2>&1"))
    {
        state.SkipWithError("convert-im6.q16 cannot make the gradient");
        return;
    }
    TimeConvert(state, "-grayscale Brightness " + table + " -clut");
}
BENCHMARK(BM_ImageMagickBrightnessClut)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
