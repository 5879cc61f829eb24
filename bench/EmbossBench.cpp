// Emboss on a 6000 x 4000 picture, one thread, beside ImageMagick's emboss (a convolution with a
// directional kernel) and its shade (lighting of the brightness as a height field, the nearer
// model), as processes from and to raw files in the temporary folder; ImageMagick's plain copy of
// the same file is timed too, so that its reading and writing can be told apart. Two pictures:
// random bytes, where every slope differs, and smooth gradients.
#include "EffectBench.h"
#include "FxEmboss.h"

namespace
{

using namespace effectbench;

void FillGradients(uint32_t* p)
{
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            const uint32_t red = uint32_t(x) * 255 / kW, green = uint32_t(y) * 255 / kH;
            const uint32_t blue = uint32_t((x / 40 + y / 30) % 2 ? 200 : 40);
            p[size_t(y) * kW + size_t(x)] = 0xFF000000u | red << 16 | green << 8 | blue;
        }
}

// 0: random bytes, 1: gradients; and the name of its files for ImageMagick.
Pictures& Source(int which)
{
    static Pictures gradients(FillGradients);
    return which == 0 ? Random() : gradients;
}

std::string FileName(int which)
{
    return which == 0 ? "in" : "gradients";
}

// Argument: the picture; the defaults (full smoothing) and, second, no smoothing.
void BM_Emboss(benchmark::State& state)
{
    FxEmboss effect;
    effect.InitParams(false);
    effect.Direction = 13500;
    TimeApply(state, effect, Source(int(state.range(0))));
}
BENCHMARK(BM_Emboss)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_EmbossRenderOnly(benchmark::State& state)
{
    BareRender<FxEmboss> effect;
    effect.InitParams(false);
    effect.Direction = 13500;
    TimeRender(state, effect, Source(int(state.range(0))));
}
BENCHMARK(BM_EmbossRenderOnly)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_EmbossSharp(benchmark::State& state)
{
    FxEmboss effect;
    effect.InitParams(false);
    effect.Smooth = 0;
    TimeApply(state, effect, Source(int(state.range(0))));
}
BENCHMARK(BM_EmbossSharp)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickEmboss1(benchmark::State& state)
{
    const int which = int(state.range(0));
    TimeConvert(state, "-emboss 1", Source(which), FileName(which) + ".raw");
}
BENCHMARK(BM_ImageMagickEmboss1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ImageMagickShade(benchmark::State& state)
{
    const int which = int(state.range(0));
    TimeConvert(state, "-shade 135x45", Source(which), FileName(which) + ".raw");
}
BENCHMARK(BM_ImageMagickShade)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ImageMagickCopy(benchmark::State& state)
{
    const int which = int(state.range(0));
    TimeConvert(state, "", Source(which), FileName(which) + ".raw");
}
BENCHMARK(BM_ImageMagickCopy)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
