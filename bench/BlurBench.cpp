// The Gaussian blur of radius 5 (and the box and selective blurs) on a 6000 x 4000 picture, one
// thread, beside vips' Gaussian blur with the matching standard deviation (11 / 6.6) on one
// thread. vips' figure includes starting the program and reading and writing its own file format
// in the temporary folder; its plain copy of the same file is timed too, so that the blur itself
// can be told apart.
#include "EffectBench.h"
#include "FxBlur.h"
#include "FxGaussBlur.h"
#include "FxGaussBlurSel.h"

namespace
{

using namespace effectbench;

template <class Fx, class Configure> void RunEffect(benchmark::State& state, Configure configure)
{
    Fx effect;
    effect.InitParams(false);
    configure(effect);
    TimeApply(state, effect);
}

// The effect as the program applies it; the figure includes Apply's copy of the rectangle that
// lets a cancelled render be undone.
void BM_GaussBlur(benchmark::State& state)
{
    RunEffect<FxGaussBlur>(state, [&](FxGaussBlur& fx) { fx.Sigma = float(state.range(0)); });
}
BENCHMARK(BM_GaussBlur)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_GaussBlurRenderOnly(benchmark::State& state)
{
    BareRender<FxGaussBlur> effect;
    effect.InitParams(false);
    effect.Sigma = float(state.range(0));
    TimeRender(state, effect);
}
BENCHMARK(BM_GaussBlurRenderOnly)->Arg(5)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_BoxBlur(benchmark::State& state)
{
    RunEffect<FxBlur>(state,
                      [&](FxBlur& fx)
                      {
                          fx.X = int(state.range(0));
                          fx.Y = int(state.range(0));
                      });
}
BENCHMARK(BM_BoxBlur)->Arg(3)->Arg(63)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_GaussBlurSel(benchmark::State& state)
{
    RunEffect<FxGaussBlurSel>(state, [&](FxGaussBlurSel& fx) { fx.Sigma = float(state.range(0)); });
}
BENCHMARK(BM_GaussBlurSel)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The standard deviation of a window of 11 pixels spanning ±3.3 of them: 11 / 6.6.
void BM_VipsGaussBlurDefault(benchmark::State& state)
{
    TimeVips(state, "gaussblur", "1.6667");
}
BENCHMARK(BM_VipsGaussBlurDefault)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// vips' kernel reaching as far as the effect's window (±3.3 standard deviations).
void BM_VipsGaussBlurFullWindow(benchmark::State& state)
{
    TimeVips(state, "gaussblur", "1.6667 --min-ampl 0.004");
}
BENCHMARK(BM_VipsGaussBlurFullWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Reading and writing the file only: vips' share that is not the operation, for every vips figure
// of this program.
void BM_VipsCopy(benchmark::State& state)
{
    TimeVips(state, "copy");
}
BENCHMARK(BM_VipsCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
