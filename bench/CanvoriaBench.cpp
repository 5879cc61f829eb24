// The painting effect with its default preset ("Standard": the brush t_brush2, canvas paper,
// strokes of 18 to 24 pixels on cells of 10) on one thread: a 3000 x 2000 render, the goal being
// under 3 s, and the whole 6000 x 4000 picture.
#include "EffectBench.h"
#include "FxCanvoria.h"

namespace
{

using namespace effectbench;

// A smooth picture with colour in every direction, closer to a photo than random pixels.
Pictures& Smooth()
{
    static Pictures pictures(
        [](uint32_t* p)
        {
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                {
                    const uint32_t r = uint32_t(x * 255 / kW), g = uint32_t(y * 255 / kH);
                    const uint32_t b = uint32_t((x / 40 + y / 30) % 2 ? 200 : 60);
                    p[size_t(y) * kW + x] = 0xFF000000u | r << 16 | g << 8 | b;
                }
        });
    return pictures;
}

FxCanvoria& DefaultEffect()
{
    static FxCanvoria effect(GFileName(""), GFileName(BROVISTA_MEDIA_FX_DIR));
    static const bool ready = (effect.InitParams(false), effect.ResetParams(), true);
    (void)ready;
    return effect;
}

void BM_Canvoria3000x2000(benchmark::State& state)
{
    Pictures& p = Smooth();
    FxCanvoria& effect = DefaultEffect();
    const GRect rect(0, 0, 3000, 2000);
    for (auto _ : state)
    {
        const int result = effect.Apply(rect, *p.destination, *p.source, nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(3000) * 2000);
}
BENCHMARK(BM_Canvoria3000x2000)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_Canvoria6000x4000(benchmark::State& state)
{
    TimeApply(state, DefaultEffect(), Smooth());
}
BENCHMARK(BM_Canvoria6000x4000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
