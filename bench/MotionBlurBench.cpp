// Motion blur on a 6000 x 4000 picture, one thread, beside ImageMagick's motion blur of the same
// length with one thread; rotation blur beside its rotational blur over the same angle, and the zoom
// blur alone. ImageMagick's figures include reading and writing the raw RGBA file in the temporary
// folder; its plain copy of the same file is timed too, so that the blur itself can be told apart.
#include "EffectBench.h"
#include "FxMotionBlur.h"
#include "FxRotationBlur.h"
#include "FxZoomBlur.h"

namespace
{

using namespace effectbench;

// Distance 9 and 27 (the built-in preset's), along a row and at 30 degrees.
void BM_MotionBlur(benchmark::State& state)
{
    FxMotionBlur effect;
    effect.InitParams(false);
    effect.Distance = int(state.range(0));
    effect.Degree = int(state.range(1));
    TimeApply(state, effect);
}
BENCHMARK(BM_MotionBlur)
    ->Args({9, 0})
    ->Args({27, 270})
    ->Args({27, 30})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

void BM_MotionBlurRenderOnly(benchmark::State& state)
{
    BareRender<FxMotionBlur> effect;
    effect.InitParams(false);
    effect.Distance = int(state.range(0));
    effect.Degree = int(state.range(1));
    TimeRender(state, effect);
}
BENCHMARK(BM_MotionBlurRenderOnly)
    ->Args({9, 0})
    ->Args({27, 270})
    ->Args({27, 30})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// Amount 58 (the built-in preset's): 6.5 degrees to each side.
void BM_RotationBlur(benchmark::State& state)
{
    FxRotationBlur effect;
    effect.InitParams(false);
    effect.Distance = 58;
    TimeApply(state, effect);
}
BENCHMARK(BM_RotationBlur)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ZoomBlur(benchmark::State& state)
{
    FxZoomBlur effect;
    effect.InitParams(false);
    effect.Distance = 20;
    TimeApply(state, effect);
}
BENCHMARK(BM_ZoomBlur)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// vips' integer box convolution of 27 x 1 on one thread: the nearest work to a blur of 27 along a
// row. Its figure includes starting the program and reading and writing its own file format.
void BM_VipsBox27(benchmark::State& state)
{
    const std::string mask = Scratch() + "box27.mat";
    if (FILE* f = std::fopen(mask.c_str(), "w"))
    {
        std::fprintf(f, "27 1 27 0\n");
        for (int i = 0; i < 27; ++i)
            std::fprintf(f, "1 ");
        std::fprintf(f, "\n");
        std::fclose(f);
    }
    TimeVips(state, "conv", mask + " --precision integer");
}
BENCHMARK(BM_VipsBox27)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A kernel of 2 × radius + 1 taps: 9 and 27 as above.
void BM_ImageMagickMotionBlur9(benchmark::State& state)
{
    TimeConvert(state, "-motion-blur 4x2+0");
}
BENCHMARK(BM_ImageMagickMotionBlur9)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ImageMagickMotionBlur27(benchmark::State& state)
{
    TimeConvert(state, "-motion-blur 13x6+270");
}
BENCHMARK(BM_ImageMagickMotionBlur27)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ImageMagickRotationalBlur13(benchmark::State& state)
{
    TimeConvert(state, "-rotational-blur 13");
}
BENCHMARK(BM_ImageMagickRotationalBlur13)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
